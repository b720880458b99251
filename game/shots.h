// Shots, bombs and collisions: firing up a lane, the swept lane test and hit resolution.
#pragma once
#include "game/world.h"

void fireShot(World& w, const Entity& source, float speed, float power, int32_t lane);
// Moves the entity to target, resolving hits along the way.
void moveWithCollisions(World& w, Entity& entity, const Vec3& target);
bool testCollision(const Entity& mover, const Vec3& target, const Entity& other);
void resolveHit(World& w, Entity& a, Entity& b);
// A bomb whose fuse ran out bursts and costs population.
void explodeBomb(World& w, Entity& bomb);
