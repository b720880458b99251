// Shots on the beat: placeholder until the shot steps land; presses are seen but nothing fires.
#include "music/beat_shots.h"

#include "app/platform.h"

ShotButtons shotButtonStep(World&) {
    return {isMouseButtonDown(MouseButton::Left), isMouseButtonDown(MouseButton::Right)};
}
void shotPairStep(World&) {}
void shotsOnBeat(World&, int32_t, const ShotButtons&) {}
void lateFire(World&, int32_t) {}
void glideGhost(World&) {}
void firePowerShot(World&, int32_t) {}
void fireWeakShot(World&, int32_t, int32_t) {}
void fireGhostEcho(World&, int32_t) {}
