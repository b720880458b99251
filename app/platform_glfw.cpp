// Platform seam over GLFW 3: keys, buttons, the captured pointer, focus, game pads, window size and
// timer. Game pads go through GLFW's gamepad layer and the mapping database built into it.
#include <GLFW/glfw3.h>

#include <chrono>
#include <cmath>

#include "app/platform.h"
#include "app/platform_glfw.h"

static GLFWwindow* gameWindow = nullptr;

namespace {

// While the pointer is captured its position is the game's: where the game last wrote it, moved
// on by mouse motion. GLFW would also set it to the desktop pointer's place whenever the pointer
// enters the window, which happens each time the window grabs it (at start-up, and when play goes
// on after a pause). That one report is undone here.
struct CapturedPointer {
    double x = 0, y = 0;        // the position as the game knows it
    bool enterPending = false;  // an enter was reported; its position report comes next
};
CapturedPointer captured;

bool pointerIsCaptured() { return gameWindow && glfwGetInputMode(gameWindow, GLFW_CURSOR) == GLFW_CURSOR_DISABLED; }

// The focus as the window's events last said; asking the window system every frame would cost a
// round trip to it.
bool focused = false;

void onFocus(GLFWwindow*, int gained) { focused = gained == GLFW_TRUE; }

// The window's size as its events last said, likewise: a frame asks for it several times, and
// each answer from the X server was a wait for that process to be scheduled, which on two
// processors busy with the frame's rasterizing held the drawing up.
int windowWidth = 0, windowHeight = 0;

void onWindowSize(GLFWwindow*, int width, int height) {
    windowWidth = width;
    windowHeight = height;
}

void onCursorEnter(GLFWwindow*, int entered) {
    if (entered && pointerIsCaptured()) captured.enterPending = true;
}

void onCursorPos(GLFWwindow* window, double x, double y) {
    if (captured.enterPending) {
        captured.enterPending = false;
        glfwSetCursorPos(window, captured.x, captured.y);
        return;
    }
    if (!pointerIsCaptured()) return;  // the desktop's pointer, while the game has let it go
    captured.x = x;
    captured.y = y;
}

}  // namespace

void setPlatformWindow(GLFWwindow* window) {
    gameWindow = window;
    if (!window) return;
    glfwGetCursorPos(window, &captured.x, &captured.y);
    focused = glfwGetWindowAttrib(window, GLFW_FOCUSED);
    glfwSetWindowFocusCallback(window, onFocus);
    glfwGetWindowSize(window, &windowWidth, &windowHeight);
    glfwSetWindowSizeCallback(window, onWindowSize);
    glfwSetCursorEnterCallback(window, onCursorEnter);
    glfwSetCursorPosCallback(window, onCursorPos);
}

namespace {

struct KeyCode {
    Key key;
    int code;
    int alsoCode;  // a second key that means the same, or GLFW_KEY_UNKNOWN
};

const KeyCode KeyCodes[] = {
    // game key          GLFW key                GLFW key meaning the same
    {Key::Escape,        GLFW_KEY_ESCAPE,        GLFW_KEY_UNKNOWN},
    {Key::S,             GLFW_KEY_S,             GLFW_KEY_UNKNOWN},
    {Key::F,             GLFW_KEY_F,             GLFW_KEY_UNKNOWN},
    {Key::Left,          GLFW_KEY_LEFT,          GLFW_KEY_UNKNOWN},
    {Key::Right,         GLFW_KEY_RIGHT,         GLFW_KEY_UNKNOWN},
    {Key::Up,            GLFW_KEY_UP,            GLFW_KEY_UNKNOWN},
    {Key::Down,          GLFW_KEY_DOWN,          GLFW_KEY_UNKNOWN},
    {Key::A,             GLFW_KEY_A,             GLFW_KEY_UNKNOWN},
    {Key::D,             GLFW_KEY_D,             GLFW_KEY_UNKNOWN},
    {Key::Space,         GLFW_KEY_SPACE,         GLFW_KEY_UNKNOWN},
    {Key::Z,             GLFW_KEY_Z,             GLFW_KEY_UNKNOWN},
    {Key::X,             GLFW_KEY_X,             GLFW_KEY_UNKNOWN},
    {Key::LeftControl,   GLFW_KEY_LEFT_CONTROL,  GLFW_KEY_UNKNOWN},
    {Key::Enter,         GLFW_KEY_ENTER,         GLFW_KEY_KP_ENTER},
    {Key::P,             GLFW_KEY_P,             GLFW_KEY_UNKNOWN},
};

struct PadCode {
    PadButton button;
    int code;
};

const PadCode PadCodes[] = {
    // game pad button   GLFW gamepad button
    {PadA,               GLFW_GAMEPAD_BUTTON_A},
    {PadB,               GLFW_GAMEPAD_BUTTON_B},
    {PadX,               GLFW_GAMEPAD_BUTTON_X},
    {PadY,               GLFW_GAMEPAD_BUTTON_Y},
    {PadBack,            GLFW_GAMEPAD_BUTTON_BACK},
    {PadStart,           GLFW_GAMEPAD_BUTTON_START},
    {PadUp,              GLFW_GAMEPAD_BUTTON_DPAD_UP},
    {PadDown,            GLFW_GAMEPAD_BUTTON_DPAD_DOWN},
    {PadLeft,            GLFW_GAMEPAD_BUTTON_DPAD_LEFT},
    {PadRight,           GLFW_GAMEPAD_BUTTON_DPAD_RIGHT},
};

bool glfwKeyDown(int code) {
    return code != GLFW_KEY_UNKNOWN && glfwGetKey(gameWindow, code) == GLFW_PRESS;
}

// GLFW reports a trigger from -1 (released) to 1; the game counts from 0.
float triggerPull(float axis) { return (axis + 1.0f) * 0.5f; }

}  // namespace

bool isKeyDown(Key key) {
    if (!gameWindow) return false;
    for (const KeyCode& k : KeyCodes)
        if (k.key == key) return glfwKeyDown(k.code) || glfwKeyDown(k.alsoCode);
    return false;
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
    if (!gameWindow) return;
    glfwSetCursorPos(gameWindow, x, y);
    glfwGetCursorPos(gameWindow, &captured.x, &captured.y);  // unchanged while unfocused
}

void readWindowSize(int& width, int& height) {
    width = gameWindow ? windowWidth : 0;
    height = gameWindow ? windowHeight : 0;
}

// A steady clock of our own rather than GLFW's timer: start-up work on other threads reads it
// before the window system is up.
static const std::chrono::steady_clock::time_point programStart = std::chrono::steady_clock::now();

double readTimer() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - programStart).count();
}

bool windowHasFocus() { return gameWindow && focused; }

void capturePointer(bool capture) {
    if (!gameWindow) return;
    // Taking the pointer again starts it from the desktop pointer's place; the game's is kept.
    const double x = captured.x, y = captured.y;
    glfwSetInputMode(gameWindow, GLFW_CURSOR, capture ? GLFW_CURSOR_DISABLED : GLFW_CURSOR_NORMAL);
    if (capture) glfwSetCursorPos(gameWindow, x, y);
    captured.x = x;
    captured.y = y;
}

bool readGamepad(GamepadState& pad) {
    pad = GamepadState();
    for (int id = GLFW_JOYSTICK_1; id <= GLFW_JOYSTICK_LAST; ++id) {
        GLFWgamepadstate state;
        if (!glfwJoystickIsGamepad(id) || !glfwGetGamepadState(id, &state)) continue;
        for (const PadCode& p : PadCodes) pad.buttons[p.button] = state.buttons[p.code] == GLFW_PRESS;
        pad.leftStickX = state.axes[GLFW_GAMEPAD_AXIS_LEFT_X];
        pad.leftStickY = state.axes[GLFW_GAMEPAD_AXIS_LEFT_Y];
        pad.leftTrigger = triggerPull(state.axes[GLFW_GAMEPAD_AXIS_LEFT_TRIGGER]);
        pad.rightTrigger = triggerPull(state.axes[GLFW_GAMEPAD_AXIS_RIGHT_TRIGGER]);
        return true;
    }
    return false;
}
