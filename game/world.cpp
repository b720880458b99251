// The entity list's add, step and sweep rules, entity radii and orientation, and the shared random
// generator. Behaviour beyond plain motion lives in the enemy and shot units.
#include "game/world.h"

#include <cmath>

#include "game/enemies.h"
#include "game/shots.h"

EntityRef createEntity(EntityKind kind, float x, float y, float z) {
    auto entity = std::make_shared<Entity>();
    entity->kind = kind;
    entity->position = {x, y, z};
    return entity;
}

void addEntity(World& w, const EntityRef& entity) { w.entities.push_back(entity); }

void updateEntities(World& w, float dt) {
    // The length is read anew each step so that shots, children and debris made during the walk
    // are stepped in this same frame. Each step names its index, so that collisions can be looked
    // for in the mover's lane only.
    beginCollisionWalk(w);
    for (size_t i = 0; i < w.entities.size(); ++i) {
        EntityRef keep = w.entities[i];  // the walk may grow (and reallocate) the list
        updateEntity(w, *keep, dt, static_cast<long>(i));
    }
    endCollisionWalk(w);
}

static bool hasExpired(const World& w, const Entity& e) {
    return e.lifetime < 0.0f || (e.kind == Shot && e.position.y >= w.fieldLength);
}

void updateEntity(World& w, Entity& e, float dt, long walkIndex) {
    e.angles.x += e.spin.x * dt;
    e.angles.y += e.spin.y * dt;
    e.angles.z += e.spin.z * dt;

    Vec3 target{e.position.x + e.velocity.x * dt, e.position.y + e.velocity.y * dt,
                e.position.z + e.velocity.z * dt};
    moveWithCollisions(w, e, target, walkIndex);
    if (e.dead) return;

    if (e.kind == Enemy) {
        updateEnemy(w, e, dt);
    } else if (e.kind == Shot || e.kind == Debris) {
        e.lifetime -= dt;
        if (hasExpired(w, e)) {
            if (e.kind == Debris && e.type == Bomb) explodeBomb(w, e);
            e.dead = true;
        }
    }
}

void sweepDeadEntities(World& w) {
    auto& list = w.entities;
    size_t i = 0;
    while (i < list.size()) {
        if (list[i]->dead) {
            list[i] = std::move(list.back());
            list.pop_back();
        } else {
            ++i;
        }
    }
}

float entityRadius(const Entity& e) {
    switch (e.kind) {
        case Shot:
            return shotInfo(e.type).radius;
        case Debris:
            switch (e.type) {
                case Glint: return 0.15f;
                case Bomb: return 0.75f;
                case Blast: return 3.5f;
                case Spark: return 0.15f;
                case Fragment: return 0.25f;
                default: return 0.0f;
            }
        default:
            return e.radius;
    }
}

static void multiply(const float a[3][3], const float b[3][3], float out[3][3]) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out[r][c] = a[r][0] * b[0][c] + a[r][1] * b[1][c] + a[r][2] * b[2][c];
}

void orientationMatrix(const Entity& e, float m[3][3]) {
    const float cp = std::cos(e.angles.x), sp = std::sin(e.angles.x);
    const float cy = std::cos(e.angles.y), sy = std::sin(e.angles.y);
    const float cr = std::cos(e.angles.z), sr = std::sin(e.angles.z);
    const float rx[3][3] = {{1, 0, 0}, {0, cp, -sp}, {0, sp, cp}};
    const float ry[3][3] = {{cy, 0, sy}, {0, 1, 0}, {-sy, 0, cy}};
    const float rz[3][3] = {{cr, -sr, 0}, {sr, cr, 0}, {0, 0, 1}};
    float zx[3][3];
    multiply(rz, rx, zx);
    multiply(zx, ry, m);
}

void seedRandom(World& w, uint32_t seed) { w.randomState = seed; }

int32_t randomInt(World& w) {
    w.randomState = w.randomState * 214013u + 2531011u;
    return static_cast<int32_t>((w.randomState >> 16) & 0x7fff);
}

float random01(World& w) { return static_cast<float>(randomInt(w)) / 32768.0f; }

float randomSigned(World& w) { return static_cast<float>(randomInt(w)) / 16384.0f - 1.0f; }

Vec3 randomVector(World& w, float sx, float sy, float sz) {
    const float a = randomSigned(w);
    const float b = randomSigned(w);
    const float c = randomSigned(w);
    return {b * sx, a * sy, c * sz};
}
