// A world in play without the harness, for tests and benchmarks of the entity walk, enemies and
// shots: the four fixed entities, the cannon in its lane, and enemies and shots put straight onto
// the field as the game makes them, without their fly-in or their beat.
#pragma once

#include <memory>

#include "app/startup.h"
#include "game/enemies.h"
#include "game/shots.h"

// The fixed entities where play puts them (the cannon in cannonLane, the ghost behind lane 9,
// the base on lane 1), the random generator seeded. No models are built: entities draw as
// markers and find no model.
inline std::unique_ptr<World> playWorld(uint32_t seed, int32_t cannonLane = 6) {
    auto w = std::make_unique<World>();
    seedRandom(*w, seed);
    createFixedEntities(*w);
    w->playerLane = cannonLane;
    w->cannon->position = {static_cast<float>(cannonLane), -2.25f, 0};
    w->ghost->position = {9, -8, 0};
    w->base->position = {1, -3, 0};
    return w;
}

// An enemy of that type as the game makes it (its row's radius and hit points), in the list, in
// the given state and moving at velocity. Its behaviour timer is 0, so a spinner may bomb at once.
inline EntityRef addEnemy(World& w, EnemyType type, Vec3 at, EnemyState state = Descending,
                          Vec3 velocity = {}) {
    EntityRef e = createEnemy(w, type, at, state);
    e->velocity = velocity;
    addEntity(w, e);
    return e;
}

// A shot of that type flying straight up its lane at speed, in the list, with its full 4 s.
inline EntityRef addShot(World& w, Vec3 at, ShotType type = PowerShot, float speed = 100) {
    EntityRef s = createEntity(Shot, at.x, at.y, at.z);
    s->type = type;
    s->hitPoints = static_cast<int32_t>(shotInfo(type).power);
    s->velocity = {0, speed, 0};
    s->lifetime = 4;
    addEntity(w, s);
    return s;
}
