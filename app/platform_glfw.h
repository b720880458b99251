// The GLFW side of the platform seam: the game's one window.
#pragma once

struct GLFWwindow;

void setPlatformWindow(GLFWwindow* window);
