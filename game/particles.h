// Particles: bursts and sprays of short-lived debris entities.
#pragma once
#include "game/world.h"

void burstDebris(World& w, Vec3 position, int32_t count, float spread, float lifetime, float zBoost,
                 DebrisType type);
void sprayDebris(World& w, Vec3 position, int32_t count, Vec3 baseVelocity, float lifetime,
                 float spread, DebrisType type);
