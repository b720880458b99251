// Shots, bombs and collisions.
//
// Every shot flies straight up one lane. Collisions are found while entities move: the mover's
// path along its lane is swept against every other entity in list order, and a shot meeting an
// enemy deals its power as damage. Bombs are debris, so they never collide; they explode where
// they are when their fuse runs out.
#include "game/shots.h"

#include <algorithm>
#include <cmath>

#include "game/enemies.h"
#include "game/particles.h"
#include "game/population.h"
#include "music/note_scheduler.h"

namespace {

bool isCapsule(const Entity& e) { return e.kind == Enemy && e.type == Capsule; }

// Scenery, debris and capsules go where their velocity takes them and touch nothing.
bool neverCollides(const Entity& e) { return e.kind == Scenery || e.kind == Debris || isCapsule(e); }

void killEnemy(World& w, Entity& enemy) {
    spawnChildren(w, enemy);
    burstDebris(w, enemy.position, 30, 15, 0.75f, -10, Fragment);
    playHitSound(w, enemy);
    enemy.dead = true;
}

}  // namespace

void fireShot(World& w, const Entity& source, float speed, float power, int32_t lane) {
    EntityRef shot = createEntity(Shot, static_cast<float>(lane), source.position.y, source.position.z);
    shot->hitPoints = static_cast<int32_t>(power);

    // The source's own axis up the lane; the cannon, ghost and base never turn, so it is +y.
    float m[3][3];
    orientationMatrix(source, m);
    const Vec3 d{m[0][1], m[1][1], m[2][1]};
    shot->velocity = {d.x * speed + source.velocity.x, d.y * speed + source.velocity.y,
                      d.z * speed + source.velocity.z};

    // Start just clear of the source so the bolt does not appear inside it.
    const float clearance = entityRadius(*shot) * 1.15f + entityRadius(source) * 0.5f;
    shot->position.x += d.x * clearance;
    shot->position.y += d.y * clearance;
    shot->position.z += d.z * clearance;

    // Stronger shots turn faster; weak ones turn the other way.
    shot->spin.y = random01(w) * 3.0f + power / 3.0f + 4.0f;
    if (power < 10.0f) shot->spin = {-shot->spin.x, -shot->spin.y, -shot->spin.z};

    shot->lifetime = 4.0f;
    addEntity(w, shot);
}

void moveWithCollisions(World& w, Entity& a, const Vec3& target) {
    // A spent shot or a killed enemy is finished: it neither moves on nor hits anything again.
    if (a.dead) return;
    if (neverCollides(a)) {
        a.position = target;
        return;
    }
    // Hits may append children and debris, which this walk then reaches too; a kept reference
    // survives the list growing.
    for (size_t i = 0; i < w.entities.size(); ++i) {
        const EntityRef b = w.entities[i];
        if (b->dead || neverCollides(*b) || b.get() == &a) continue;
        if (a.kind == Shot && b->kind == Shot) continue;
        if (!testCollision(a, target, *b)) continue;
        resolveHit(w, a, *b);
        if (a.dead) return;  // stopped at the hit: it keeps its old position
    }
    a.position = target;
}

bool testCollision(const Entity& a, const Vec3& p, const Entity& b) {
    // Sideways this is a lane test, not a distance test; it comes first as the cheapest reject.
    if (!(std::fabs(a.position.x - b.position.x) < 0.1f)) return false;
    if (!(std::fabs(p.x - b.position.x) < 0.25f)) return false;
    const float r = entityRadius(a) + entityRadius(b);
    if (!(std::fabs(p.z - b.position.z) <= r)) return false;
    // The whole stretch swept this frame, so a fast shot cannot pass an enemy between frames.
    const float low = std::min(a.position.y, p.y) - r;
    const float high = std::max(a.position.y, p.y) + r;
    return low <= b.position.y && b.position.y <= high;
}

void resolveHit(World& w, Entity& a, Entity& b) {
    Entity& first = a.kind <= b.kind ? a : b;
    Entity& second = a.kind <= b.kind ? b : a;
    if (first.kind != Enemy || second.kind != Shot) return;
    Entity& enemy = first;
    Entity& shot = second;

    enemy.hitPoints -= shot.hitPoints;
    if (enemy.hitPoints < 1)
        killEnemy(w, enemy);
    else
        burstDebris(w, shot.position, 10, 10, 0.5f, 0, Fragment);
    shot.dead = true;
}

void explodeBomb(World& w, Entity& bomb) {
    burstDebris(w, bomb.position, 40, 90, 1.1f, 60, Blast);
    loseToBomb(w);
    bomb.dead = true;
}
