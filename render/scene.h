// Scene rendering: the Earth background, the 3D playfield and the 2D overlay of one frame.
#pragma once
#include "game/world.h"

void renderFrame(World& w);
