// Enemies: the fly-in table, per-frame enemy behaviour, bombs and what a killed enemy leaves.
#pragma once
#include "game/world.h"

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
