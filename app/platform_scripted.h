// Scripted platform for tests and benchmarks: input is whatever the test sets here, the timer is
// whatever the test says, and the pointer keeps what the game writes back.
#pragma once
#include "app/platform.h"

struct ScriptedPlatform {
    bool keys[KeyCount] = {};
    bool left = false, right = false;
    int pointerX = 0, pointerY = 0;
    int width = 1024, height = 768;
    double timer = 0;
    bool focused = true;
    bool pointerCaptured = true;  // what the game last asked for
    bool padConnected = false;
    GamepadState pad;

    bool& key(Key k) { return keys[static_cast<int>(k)]; }
};

// The one scripted platform state the seam reads and writes.
ScriptedPlatform& scriptedPlatform();
