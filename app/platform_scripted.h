// Scripted platform for tests and benchmarks: input is whatever the test sets here, the timer is
// whatever the test says, and the pointer keeps what the game writes back.
#pragma once

struct ScriptedPlatform {
    bool escape = false, keyS = false, keyF = false;
    bool left = false, right = false;
    int pointerX = 0, pointerY = 0;
    int width = 1024, height = 768;
    double timer = 0;
};

// The one scripted platform state the seam reads and writes.
ScriptedPlatform& scriptedPlatform();
