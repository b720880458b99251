// Shots: placeholder until the shot unit lands; entities move without collisions.
#include "game/shots.h"

void fireShot(World&, const Entity&, float, float, int32_t) {}
void moveWithCollisions(World&, Entity& entity, const Vec3& target) { entity.position = target; }
bool testCollision(const Entity&, const Vec3&, const Entity&) { return false; }
void resolveHit(World&, Entity&, Entity&) {}
void explodeBomb(World&, Entity&) {}
