// X11 and GLX headers stay in this unit: their names (KeyCode, Glyph, ...) clash with the game's.
#include "app/window_driver.h"

#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GL/glx.h>
#include <GLFW/glfw3native.h>

void loadWindowDriver() {
    Display* display = glfwGetX11Display();
    int errorBase = 0, eventBase = 0;
    // Asked first, and answered by the server alone: a GLX call to a display without GLX is an
    // X error, which Xlib's default handler answers by ending the program.
    if (!display || !glXQueryExtension(display, &errorBase, &eventBase)) return;
    // Any GLX call that needs the screen's configurations sets up GLX for the display, which
    // opens the driver; this one is cheap beyond that.
    glXQueryExtensionsString(display, DefaultScreen(display));
}
