// Bitmap font and text drawing in the 2D overlay.
#pragma once
#include "game/world.h"

void buildFont(World& w);
