// Lanes and the player's cannon: the lane layout, the pointer-to-lane mapping, the aiming tube and
// the cannon, and the powerup clocks that run with the game's time.
#pragma once
#include "game/world.h"

// The lane layout written once at start-up.
void writeLaneLayout(World& w);
// Once a frame of play, after updateFrame has mapped the pointer into mouseX: advances the powerup
// clocks by dt, picks the cannon's lane and places the tube and the cannon.
void updatePlayerLane(World& w, float dt);
