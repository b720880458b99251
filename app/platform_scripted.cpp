// Scripted platform seam for headless runs.
#include "app/platform.h"
#include "app/platform_scripted.h"

ScriptedPlatform& scriptedPlatform() {
    static ScriptedPlatform platform;
    return platform;
}

bool isKeyDown(Key key) {
    const ScriptedPlatform& p = scriptedPlatform();
    switch (key) {
        case Key::Escape: return p.escape;
        case Key::S: return p.keyS;
        case Key::F: return p.keyF;
    }
    return false;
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
