// Lanes and the player's cannon: the lane layout and the pointer-to-lane mapping.
#pragma once
#include "game/world.h"

// The lane layout written once at start-up.
void writeLaneLayout(World& w);
void updatePlayerLane(World& w, float dt);
