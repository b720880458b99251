// Enemies: the fly-in table, per-frame enemy behaviour, bombs and what a killed enemy leaves.
#pragma once
#include "game/world.h"

// Puts a new enemy into the fly-in table; it lands offset + 32 beats after the next beat.
// Returns none when the table is full.
IncomingSlot* spawnEnemy(World& w, int32_t lane, EnemyType type, int32_t offset);
void updateIncoming(World& w, float dt);
void updateEnemy(World& w, Entity& enemy, float dt);
void dropBomb(World& w, Entity& spinner);
void spawnChildren(World& w, Entity& enemy);
