// Particles: bursts and sprays of short-lived debris entities (bombs are made by dropBomb).
#pragma once
#include "game/world.h"

// Scatters at most 25 particles from position, each velocity component uniform in
// [-spread, spread) (x then in lanes per second), z raised by zBoost.
void burstDebris(World& w, Vec3 position, int32_t count, float spread, float lifetime, float zBoost,
                 DebrisType type);
// Throws count particles around baseVelocity, each component within +-spread; no cap. Note the
// argument order: lifetime before spread.
void sprayDebris(World& w, Vec3 position, int32_t count, Vec3 baseVelocity, float lifetime,
                 float spread, DebrisType type);
