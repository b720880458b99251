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
// Moves the entity to target, resolving hits along the way in list order; an entity killed by a
// hit stays where it was, and a dead entity does not move. Called for every entry by
// updateEntities' walk, which it follows to look only at the mover's lane; any other call walks
// the whole list.
void moveWithCollisions(World& w, Entity& entity, const Vec3& target);
// Contact when other lies in mover's lane before and after the move, overlaps in height at the
// target, and lies within the stretch of lane swept, widened by both radii.
bool testCollision(const Entity& mover, const Vec3& target, const Entity& other);
// Only an enemy meeting a shot does anything: damage, and a kill or a burst of fragments.
void resolveHit(World& w, Entity& a, Entity& b);
// A bomb whose fuse ran out bursts and costs population.
void explodeBomb(World& w, Entity& bomb);
