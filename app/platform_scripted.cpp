// Scripted platform seam for headless runs.
#include "app/platform.h"
#include "app/platform_scripted.h"

// Answers the seam's calls from one state object, built on the first call and kept until the
// program ends. A test sets its fields through this same reference; what the game writes, the
// pointer position and the capture request, lands there for the test to read back.
ScriptedPlatform& scriptedPlatform() {
    static ScriptedPlatform platform;
    return platform;
}

bool isKeyDown(Key key) {
    const int index = static_cast<int>(key);
    // Key::Count, 15, has no slot in the array, so it reads as not pressed.
    return index >= 0 && index < KeyCount && scriptedPlatform().keys[index];
}

bool isMouseButtonDown(MouseButton button) {
    return button == MouseButton::Left ? scriptedPlatform().left : scriptedPlatform().right;
}

void readPointer(int& x, int& y) {
    x = scriptedPlatform().pointerX;
    y = scriptedPlatform().pointerY;
}

void writePointer(int x, int y) {
    scriptedPlatform().pointerX = x;
    scriptedPlatform().pointerY = y;
}

void readWindowSize(int& width, int& height) {
    width = scriptedPlatform().width;
    height = scriptedPlatform().height;
}

double readTimer() { return scriptedPlatform().timer; }

bool windowHasFocus() { return scriptedPlatform().focused; }

void capturePointer(bool captured) { scriptedPlatform().pointerCaptured = captured; }

bool readGamepad(GamepadState& pad) {
    const ScriptedPlatform& p = scriptedPlatform();
    pad = p.padConnected ? p.pad : GamepadState();
    return p.padConnected;
}
