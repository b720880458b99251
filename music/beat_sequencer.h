// The beat sequencer: the conductor that advances the beat clock and plays the song each frame.
#pragma once
#include "game/world.h"

void beatStep(World& w, float dt);
