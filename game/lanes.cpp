// Lanes: the fixed layout (four green base lanes, eight blue player lanes) and the per-frame
// mapping of the pointer onto the player's lanes. The cannon jumps from lane to lane while the
// aiming tube glides with the pointer.
#include "game/lanes.h"

#include <algorithm>

void writeLaneLayout(World& w) {
    w.laneCount = 12;
    w.laneWidth = 25.0f / 6.0f;
    w.firstPlayerLane = 4;
    w.playerLaneEnd = 12;
    w.playerLaneCount = 8;
    w.fieldLength = 120.0f;
}

static void advancePowerupClocks(World& w, float dt) {
    for (int kind = 0; kind < PowerupKindCount; ++kind) {
        w.powerupAge[kind] += dt;
        w.powerupTimer[kind] -= dt;  // keeps falling below zero: "how long ago it ran out"
    }
}

// Integer arithmetic on purpose: the lane boundary belongs to the lane on its right.
static int32_t laneUnderPointer(const World& w) {
    const int64_t lane = static_cast<int64_t>(w.playerLaneCount) * w.mouseX / w.windowWidth + w.firstPlayerLane;
    if (lane < w.firstPlayerLane) return w.firstPlayerLane;
    if (lane >= w.playerLaneEnd) return w.playerLaneEnd - 1;
    return static_cast<int32_t>(lane);
}

void updatePlayerLane(World& w, float dt) {
    advancePowerupClocks(w, dt);
    // A window reporting no size (iconified, on some platforms) keeps the lane where it was.
    if (w.windowWidth <= 0 || w.windowHeight <= 0) return;

    w.playerLane = laneUnderPointer(w);
    const float tubeX =
        static_cast<float>(w.playerLaneCount) * w.mouseX / w.windowWidth + w.firstPlayerLane - 0.5f;
    w.cursorFraction = std::clamp(tubeX + 0.5f - w.playerLane, 0.0f, 1.0f);
    if (w.cursorMarker) w.cursorMarker->position = {tubeX, -4.0f, 0.0f};
    if (w.cannon) w.cannon->position = {static_cast<float>(w.playerLane), -2.25f, 0.0f};
}
