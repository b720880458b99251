// Platform seam over GLFW 3: keys, buttons, the captured pointer, window size and timer.
#include <GLFW/glfw3.h>

#include <chrono>
#include <cmath>

#include "app/platform.h"
#include "app/platform_glfw.h"

static GLFWwindow* gameWindow = nullptr;

void setPlatformWindow(GLFWwindow* window) { gameWindow = window; }

bool isKeyDown(Key key) {
    int code = GLFW_KEY_ESCAPE;
    if (key == Key::S) code = GLFW_KEY_S;
    if (key == Key::F) code = GLFW_KEY_F;
    return gameWindow && glfwGetKey(gameWindow, code) == GLFW_PRESS;
}

bool isMouseButtonDown(MouseButton button) {
    const int code = button == MouseButton::Left ? GLFW_MOUSE_BUTTON_LEFT : GLFW_MOUSE_BUTTON_RIGHT;
    return gameWindow && glfwGetMouseButton(gameWindow, code) == GLFW_PRESS;
}

void readPointer(int& x, int& y) {
    double px = 0, py = 0;
    if (gameWindow) glfwGetCursorPos(gameWindow, &px, &py);
    x = static_cast<int>(std::floor(px));
    y = static_cast<int>(std::floor(py));
}

void writePointer(int x, int y) {
    if (gameWindow) glfwSetCursorPos(gameWindow, x, y);
}

void readWindowSize(int& width, int& height) {
    width = height = 0;
    if (gameWindow) glfwGetWindowSize(gameWindow, &width, &height);
}

// A steady clock of our own rather than GLFW's timer: start-up work on other threads reads it
// before the window system is up.
static const std::chrono::steady_clock::time_point programStart = std::chrono::steady_clock::now();

double readTimer() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - programStart).count();
}
