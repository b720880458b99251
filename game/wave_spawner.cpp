// Wave spawner: placeholder until the spawner unit lands.
#include "game/wave_spawner.h"

void resetWaves(World&) {}
void runSpawner(World&, int32_t) {}
