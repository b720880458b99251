// Enemies: the fly-in table, per-frame enemy behaviour, bombs and what a killed enemy leaves.
#pragma once
#include "game/world.h"

// Everything about one type of enemy, as the enemy table gives it.
struct EnemyInfo {
    const char* model;     // registered model name; none for a drum invader, which wears its drum's
    float radius;          // collision size
    int32_t hitPoints;     // toughness: the damage that kills it
    float speed;           // down the lane once arrived, units per second
    float marker[4];       // r, g, b, alpha when drawn without its model
    int32_t leaveNote;     // drum key as it leaves the near end: a capsule missed, anything else falling
    int32_t leaveVelocity;
};
// The row of an EnemyType; any other value reads as a spinner, the type a new entity has.
const EnemyInfo& enemyInfo(int32_t type);

// A new enemy of that type with its row's model, radius and hit points; not yet in the list.
EntityRef createEnemy(World& w, EnemyType type, Vec3 at, EnemyState state);
// A drum invader launched by drumNote, landing; not yet in the list. Its flight is the beat
// sequencer's.
EntityRef createDrumInvader(World& w, Vec3 at, int32_t drumNote);
// The model a drum invader wears for its drum note.
const char* drumInvaderModelName(int32_t drumNote);

// Puts a new enemy into the fly-in table; it lands offset + 32 beats after the next beat.
// Returns none when the table is full (nothing is created then).
IncomingSlot* spawnEnemy(World& w, int32_t lane, EnemyType type, int32_t offset);
// Swings every enemy still flying in; those whose time has run out arrive on the far end.
void updateIncoming(World& w, float dt);
// The behaviour of one live enemy after its move, by its state.
void updateEnemy(World& w, Entity& enemy, float dt);
void dropBomb(World& w, Entity& spinner);
// What a killed enemy leaves: a dualtop its spinner, a pair its two halves.
void spawnChildren(World& w, Entity& enemy);
