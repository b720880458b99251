// Ripples and the lane field: the wobbling, rippling surface of glowing lanes.
#pragma once
#include "game/world.h"

void addRipple(World& w, float lane, float y, float strength);
void ageRipples(World& w, float dt);
void refreshLaneGlow(World& w);
void buildLineGradientTexture(World& w);
