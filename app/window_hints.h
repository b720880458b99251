// The game's window: 1024x768, RGBA 8/8/8/8, a 32-bit depth buffer, no stencil, not resizable.
// Shared with the bare-window program in bench/, which measures what opening this same window
// costs before the game does anything.
#pragma once
#include <GLFW/glfw3.h>

#include <initializer_list>

constexpr int GameWindowWidth = 1024;
constexpr int GameWindowHeight = 768;

inline void setGameWindowHints(int contextApi) {
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_RED_BITS, 8);
    glfwWindowHint(GLFW_GREEN_BITS, 8);
    glfwWindowHint(GLFW_BLUE_BITS, 8);
    glfwWindowHint(GLFW_ALPHA_BITS, 8);
    glfwWindowHint(GLFW_DEPTH_BITS, 32);
    glfwWindowHint(GLFW_STENCIL_BITS, 0);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
    glfwWindowHint(GLFW_CONTEXT_CREATION_API, contextApi);
}

// The context comes from GLX where the system has it, else from EGL. With Mesa's software
// renderer EGL opens the window some 40 ms sooner, but then writes every frame to the X server
// through its socket, where GLX hands it over in shared memory: 1.8 ms of CPU a swap against
// 0.05, which on two cores is the difference between 53 and 60 frames a second in play. A game
// is played for far longer than it takes to start. The OpenGL the game draws with is the same
// either way.
inline GLFWwindow* createGameWindow(GLFWmonitor* monitor) {
    for (const int api : {GLFW_NATIVE_CONTEXT_API, GLFW_EGL_CONTEXT_API}) {
        setGameWindowHints(api);
        if (GLFWwindow* window = glfwCreateWindow(GameWindowWidth, GameWindowHeight, "beatlanes", monitor, nullptr))
            return window;
    }
    return nullptr;
}
