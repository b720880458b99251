// A hidden window with a legacy OpenGL context for the texture and text tests, made once per test
// suite. Under CTest these run inside Xvfb, so failing to get a context is a real failure.
#pragma once
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "support/gl_window.h"

class HiddenGlWindow : public ::testing::Test {
protected:
    static constexpr int Width = 256;
    static constexpr int Height = 256;

    static void SetUpTestSuite() {
        window = openHiddenGlWindow(Width, Height, "texture and text tests");
    }
    static void TearDownTestSuite() {
        closeHiddenGlWindow(window);
    }
    void SetUp() override {
        ASSERT_NE(window, nullptr) << "no OpenGL window; these tests run under Xvfb";
        glfwMakeContextCurrent(window);
        glViewport(0, 0, Width, Height);
    }

    static inline GLFWwindow* window = nullptr;
};
