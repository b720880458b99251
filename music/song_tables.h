// The song's arrangement, bass notes and lane scales.
#pragma once
#include "game/world.h"

// Bass index (0..4) and harmony index (1..4) of beat b.
void lookupArrangement(const World& w, int32_t b, int32_t& bass, int32_t& harmony);
