// The fixture of the tests that draw: one hidden window per test suite, current for every test,
// its viewport the whole window.
//
// The GL tests run under a private Xvfb of their own (tests/with_xvfb.sh), so a window that cannot
// be had is a broken set-up and fails the test; it is never a reason to skip one.
#pragma once

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "support/gl_window.h"

template <int WindowWidth, int WindowHeight>
class GlWindowTest : public ::testing::Test {
protected:
    static constexpr int Width = WindowWidth;
    static constexpr int Height = WindowHeight;

    static void SetUpTestSuite() { window = openHiddenGlWindow(Width, Height, "beatlanes GL test"); }
    static void TearDownTestSuite() { closeHiddenGlWindow(window); }

    // A suite that needs more calls this first and returns when it failed.
    void SetUp() override {
        ASSERT_NE(window, nullptr) << "no OpenGL window; the GL tests run under Xvfb";
        glfwMakeContextCurrent(window);
        glViewport(0, 0, Width, Height);
    }

    static inline GLFWwindow* window = nullptr;
};
