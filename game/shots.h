// Shots, bombs and collisions: firing up a lane, the swept lane test and hit resolution.
#pragma once
#include "game/world.h"

// Everything about one type of shot, as the shots table gives it.
struct ShotInfo {
    float speed;   // up the lane, units per second, added to the source's own velocity
    float power;   // damage dealt, kept as whole hit points; the exact value sets the spin
    float radius;  // collision and marker size
    float turn;    // +1, or -1 for a shot that spins the other way
};
// The row of a ShotType; any other value reads as a power shot, the type a new entity has.
const ShotInfo& shotInfo(int32_t type);

// A shot of that type from source up the given lane, 4 s to live.
void fireShot(World& w, const Entity& source, ShotType type, int32_t lane);
// The entity walk of updateEntities, as the collision test sees it: the walk begins, each move
// names its mover's list index (0, 1, 2, ... each once, nothing leaving the list), and the walk
// ends. In between, a lane index stands in for the whole list.
void beginCollisionWalk(World& w);
void endCollisionWalk(World& w);
// Moves the entity to target, resolving hits along the way in list order; an entity killed by a
// hit stays where it was, and a dead entity does not move. A move of the walk names its index and
// looks only at the mover's lane; any other move walks the whole list (and, made during a walk,
// ends it, as the lanes would no longer know where its entity stands).
void moveWithCollisions(World& w, Entity& entity, const Vec3& target, long walkIndex = NoWalkIndex);
// Contact when other lies in mover's lane before and after the move, overlaps in height at the
// target, and lies within the stretch of lane swept, widened by both radii.
bool testCollision(const Entity& mover, const Vec3& target, const Entity& other);
// Only an enemy meeting a shot does anything: damage, and a kill or a burst of fragments.
void resolveHit(World& w, Entity& a, Entity& b);
// A bomb whose fuse ran out bursts and costs population.
void explodeBomb(World& w, Entity& bomb);
