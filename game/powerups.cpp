// Powerups: placeholder until the powerup unit lands.
#include "game/powerups.h"

void grantPowerup(World&, PowerupKind) {}
float timeSlowFactor(const World&) { return 1.0f; }
