// The OpenGL driver, loaded before the game's window asks for it.
#pragma once

// Loads the display's OpenGL driver (GLX's, for the display GLFW opened in glfwInit) now rather
// than inside the window's creation, which would load it first thing anyway: so that start-up
// knows when the dynamic loader is free again (see main). Does nothing where the display has no
// GLX; the window then takes its context from EGL, which loads its driver itself.
void loadWindowDriver();
