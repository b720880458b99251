// Particles: placeholder until the particle unit lands.
#include "game/particles.h"

void burstDebris(World&, Vec3, int32_t, float, float, float, DebrisType) {}
void sprayDebris(World&, Vec3, int32_t, Vec3, float, float, DebrisType) {}
