// A hidden window with a legacy OpenGL context for the texture and text tests, made once per test
// suite. Under CTest these run inside Xvfb, so failing to get a context is a real failure.
#pragma once
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

class HiddenGlWindow : public ::testing::Test {
protected:
    static constexpr int Width = 256;
    static constexpr int Height = 256;

    static void SetUpTestSuite() {
        if (!glfwInit()) return;
        glfwDefaultWindowHints();
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        glfwWindowHint(GLFW_ALPHA_BITS, 8);
        window = glfwCreateWindow(Width, Height, "texture and text tests", nullptr, nullptr);
    }
    static void TearDownTestSuite() {
        if (window) glfwDestroyWindow(window);
        window = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(window, nullptr) << "no OpenGL window; these tests run under Xvfb";
        glfwMakeContextCurrent(window);
        glViewport(0, 0, Width, Height);
    }

    static inline GLFWwindow* window = nullptr;
};
