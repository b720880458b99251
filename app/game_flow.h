// Game flow: the per-frame update with the time keys, the start menu and the play step.
#pragma once
#include "game/world.h"

void updateFrame(World& w, float dt);
