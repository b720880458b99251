// Powerups: the two kinds a capsule can carry, how long each runs, granting one, and the factor by
// which slow time eases the whole game.
//
// The clocks live in the World (powerupTimer, powerupAge) and are advanced by the player-lane step
// with the slowed step. Other units read them: the frame update scales its step, the shot steps
// echo power shots through the ghost, the scene fades the ghost in and out, the HUD shows banners.
#pragma once
#include "game/world.h"

// Beats each powerup runs once collected, by PowerupKind.
extern const int32_t PowerupDurations[PowerupKindCount];

// Starts (or restarts from its full length) the powerup and its banner.
void grantPowerup(World& w, PowerupKind kind);
// 0.8..1: how fast the game runs while slow time is on; eases in and out over two seconds.
float timeSlowFactor(const World& w);
