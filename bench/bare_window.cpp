// The floor the game's start-up is measured against: a bare GLFW program that opens the game's
// window with the same hints, clears it and swaps, and nothing else. Its first frame and its
// resident memory are what the window system and the OpenGL driver cost before the game does
// anything. It then redraws whenever an event arrives until Escape or the window's closing.
//
//   bare_window [-windowed]      (full screen at 1024x768 by default, like the game)
#include <GLFW/glfw3.h>

#include <cstring>

#include "app/window_hints.h"

int main(int argc, char** argv) {
    bool fullscreen = true;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-windowed") == 0) fullscreen = false;
    if (!glfwInit()) return 1;
    GLFWwindow* window = createGameWindow(fullscreen ? glfwGetPrimaryMonitor() : nullptr);
    if (!window) return 1;
    glfwMakeContextCurrent(window);
    glfwSwapInterval(1);
    while (!glfwWindowShouldClose(window) && glfwGetKey(window, GLFW_KEY_ESCAPE) != GLFW_PRESS) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glfwSwapBuffers(window);
        glfwWaitEventsTimeout(0.5);
    }
    glfwTerminate();
    return 0;
}
