// The model library: every named model, built at start-up, found by name ignoring case.
#pragma once
#include "game/world.h"

void buildAllModels(World& w);
// The model of that name, or none.
const Model* findModel(const World& w, const char* name);
