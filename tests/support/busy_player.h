// A busy player for sound-level runs: a normal game with the left button held all along and a
// right click every third beat (power and weak shots), the cannon following the nearest invader
// in the blue lanes, or a capsule on its way down, so that there are kills and slow time. The
// synthesizer renders offline, in step with the frames, so the sound is exactly what a player
// would hear, however fast the run goes. Needs no test framework (the benchmarks use it too).
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "game/world.h"

struct BusyPlay {
    std::unique_ptr<World> world;
    std::vector<float> left, right;  // the sound so far, 44100 frames a second
    double slowTimeSeconds = 0;      // play time spent in slow time
    int kills = 0;                   // tom-fill notes heard
    bool synthesizer = false;        // false when no SoundFont could be opened
};

// Starts a normal game with the synthesizer rendering offline.
BusyPlay startBusyPlay(uint32_t seed);
// Plays on for that many seconds of wall-clock time at 60 frames a second. With keepSound false
// the samples are looked at and dropped (peak only), for long runs.
void playBusily(BusyPlay& play, double seconds, bool keepSound, float* peak = nullptr);
