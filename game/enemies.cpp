// Enemies: placeholder until the enemy unit lands; enemies only move by their velocity.
#include "game/enemies.h"

IncomingSlot* spawnEnemy(World&, int32_t, EnemyType, int32_t) { return nullptr; }
void updateIncoming(World&, float) {}
void updateEnemy(World&, Entity&, float) {}
void dropBomb(World&, Entity&) {}
void spawnChildren(World&, Entity&) {}
