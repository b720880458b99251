// Particles: bursts and sprays of short-lived debris entities.
//
// Hits, kills, capsules, bombs, Earth impacts and power shots throw out debris. A particle is an
// ordinary Debris entity that flies straight at a constant velocity, never collides and dies when
// its lifetime runs out; the scene draws it as a glowing marker sized by its type.
#include "game/particles.h"

#include <algorithm>

// The big events ask for up to 150 particles; every particle takes part in the per-frame entity
// walk, so one burst never makes more than this.
constexpr int32_t BurstCap = 25;

static void addParticle(World& w, Vec3 position, Vec3 velocity, float lifetime, DebrisType type) {
    EntityRef e = createEntity(Debris, position.x, position.y, position.z);
    e->type = type;
    // Sideways speed is in lanes per second, so the cloud keeps its shape once drawn at lane width.
    velocity.x /= w.laneWidth;
    e->velocity = velocity;
    e->lifetime = lifetime;
    addEntity(w, e);
}

void burstDebris(World& w, Vec3 position, int32_t count, float spread, float lifetime, float zBoost,
                 DebrisType type) {
    const int32_t n = std::min(count, BurstCap);
    for (int32_t i = 0; i < n; ++i) {
        Vec3 velocity = randomVector(w, spread, spread, spread);
        velocity.z += zBoost;
        addParticle(w, position, velocity, lifetime, type);
    }
}

void sprayDebris(World& w, Vec3 position, int32_t count, Vec3 baseVelocity, float lifetime,
                 float spread, DebrisType type) {
    for (int32_t i = 0; i < count; ++i) {
        // Drawn in this order; the first draw goes to z and the last to x.
        const float a = randomSigned(w);
        const float b = randomSigned(w);
        const float c = randomSigned(w);
        const Vec3 velocity{baseVelocity.x + c * spread, baseVelocity.y + b * spread,
                            baseVelocity.z + a * spread};
        addParticle(w, position, velocity, lifetime, type);
    }
}
