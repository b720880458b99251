// A hidden GLFW window with a legacy OpenGL context, for the model tests that draw.
#pragma once

#include <GLFW/glfw3.h>

// Opens (once per test suite) a hidden window whose context offers the fixed-function pipeline,
// and makes it current. Returns none when no display or context is to be had.
inline GLFWwindow* openHiddenGlWindow(int width, int height, const char* title) {
    if (!glfwInit()) return nullptr;
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
    glfwWindowHint(GLFW_DEPTH_BITS, 24);
    GLFWwindow* window = glfwCreateWindow(width, height, title, nullptr, nullptr);
    if (window) glfwMakeContextCurrent(window);
    return window;
}

inline void closeHiddenGlWindow(GLFWwindow*& window) {
    if (window) {
        glfwMakeContextCurrent(nullptr);
        glfwDestroyWindow(window);
    }
    window = nullptr;
}
