// Lanes: the layout now; the pointer mapping arrives with the game-flow unit.
#include "game/lanes.h"

void writeLaneLayout(World& w) {
    w.laneCount = 12;
    w.laneWidth = 25.0f / 6.0f;
    w.firstPlayerLane = 4;
    w.playerLaneEnd = 12;
    w.playerLaneCount = 8;
}

void updatePlayerLane(World&, float) {}
