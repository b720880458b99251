// The hints the game's window is opened with: 1024x768, RGBA 8/8/8/8, a 32-bit depth buffer, no
// stencil, not resizable. Shared with the bare-window program in bench/, which measures what
// opening this same window costs before the game does anything.
#pragma once
#include <GLFW/glfw3.h>

constexpr int GameWindowWidth = 1024;
constexpr int GameWindowHeight = 768;

inline void setGameWindowHints() {
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_RED_BITS, 8);
    glfwWindowHint(GLFW_GREEN_BITS, 8);
    glfwWindowHint(GLFW_BLUE_BITS, 8);
    glfwWindowHint(GLFW_ALPHA_BITS, 8);
    glfwWindowHint(GLFW_DEPTH_BITS, 32);
    glfwWindowHint(GLFW_STENCIL_BITS, 0);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
}
