// Wave spawner: which enemies come, in which lanes and on which beats.
//
// The beat sequencer calls runSpawner on every new beat. When the beat the spawner waits for has
// come it lays out one whole wave at once, handing every enemy to spawnEnemy with a beat offset so
// that the wave lands in rhythm over the following seconds, then fixes the beat and the mode of the
// next wave. Later waves are harder: the difficulty beat picks harder patterns, bigger blocks and
// groups and shorter gaps.
#pragma once
#include "game/world.h"

enum WaveMode : int32_t {
    Scripted      = -1,  // the tutorial's fixed opening wave
    Formation     = 0,   // one row of the formation patterns, spinners two beats apart
    HemiBlock     = 1,   // a drifting block of hemis, a hemi column, sometimes a pair
    DualtopGroups = 2,   // a soul-harvester capsule, then alternating groups of dualtops
    PairVolley    = 3,   // volleys of three pairs and one closing pair
};

constexpr int FormationPatternCount = 30;
constexpr int ModeTransitionCount = 11;

// Called once when a game starts, after tutorialMode is set.
void resetWaves(World& w);
// beat: the new beatIndex. Does nothing at all (not even a random draw) before nextWaveBeat.
void runSpawner(World& w, int32_t beat);
// The next wave comes gap beats after beat, in the mode drawn from the transition table.
void chooseNextMode(World& w, int32_t beat, int32_t gap);

// The beat index that sets the difficulty; the tutorial counts from the end of its opening wave.
int32_t difficultyBeat(const World& w);
// The gap to the next wave after a wave whose last slot ended at offset endOffset.
int32_t gapAfterEndOffset(int32_t endOffset);
// Pattern string by index 0..29; digits 1-8 are blue lanes, 0 an empty slot.
const char* formationPattern(int index);
// The mode that entry `entry` (0..10) of the current mode's transition row names.
WaveMode modeTransition(WaveMode current, int entry);

// The layouts of the five modes; each returns the gap to the next wave.
int32_t layOutFormation(World& w, int32_t d);
int32_t layOutHemiBlock(World& w, int32_t d);
int32_t layOutDualtopGroups(World& w, int32_t d);
int32_t layOutPairVolley(World& w, int32_t d);
int32_t layOutScripted(World& w);

// Lays out one formation pattern from startOffset; returns the offset after its last slot.
int32_t layOutPattern(World& w, int patternIndex, int32_t startOffset);
// One row's sideways drift of a hemi block, drawn from [lo, hi) (exactly lo when lo = hi).
int32_t drawDrift(World& w, int32_t lo, int32_t hi);
