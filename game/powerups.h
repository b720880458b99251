// Powerups: granting them and the slow-time factor.
#pragma once
#include "game/world.h"

void grantPowerup(World& w, PowerupKind kind);
// 0.8..1: how fast the game runs while slow time is on.
float timeSlowFactor(const World& w);
