// Wave spawner: which enemies come, in which lanes, on which beats.
#pragma once
#include "game/world.h"

enum WaveMode : int32_t {
    Scripted      = -1,
    Formation     = 0,
    HemiBlock     = 1,
    DualtopGroups = 2,
    PairVolley    = 3,
};

void resetWaves(World& w);
void runSpawner(World& w, int32_t beat);
