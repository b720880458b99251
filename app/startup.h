// Start-up and the frame loop's logic: options, assets, the fixed entities and the time step.
// The window itself and the loop around these live in the GLFW front end (app/main.cpp).
#pragma once
#include "game/world.h"

// "-windowed" and "-fullscreen", compared whole and case-sensitively; the later one wins.
void readOptions(World& w, int argc, const char* const* argv);
// Seeds the generator, starts MIDI and gives the channels their instruments.
void startGame(World& w, uint32_t seed);
// Lane layout, glow texture, font, models, the four fixed entities and the Earth picture.
void loadAssets(World& w);
void createFixedEntities(World& w);
// The step of the frame whose timer reads now: 1/60 s on the first frame.
float nextFrameStep(World& w, double now);
