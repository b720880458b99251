// The song's arrangement, bass notes and lane scales: small constant tables from which the beat
// sequencer generates the song beat by beat, and from which the shots take their pitches.
#pragma once
#include "game/world.h"

// Lowest note of the lane scales (F#3); a lane's note is ScaleRootNote plus its scale offset.
constexpr int32_t ScaleRootNote = 54;
constexpr int BassNoteCount = 5;   // bass index 0 (a rest) to 4
constexpr int ScaleLength = 13;    // lanes counted from the first player lane
constexpr int HarmonyCount = 5;    // harmony index 0 (never chosen by the arrangement) to 4

// MIDI note per bass index; 0 is a rest.
extern const int32_t BassNotes[BassNoteCount];
// Semitones above ScaleRootNote per lane: the power shot's scale.
extern const int32_t BaseScale[ScaleLength];
// Semitones above ScaleRootNote per harmony index and lane: the weak shot's second note.
extern const int32_t HarmonyScales[HarmonyCount][ScaleLength];

// Bass index (0..4) and harmony index (1..4) of beat b. The tutorial holds the opening pattern
// 256 beats longer than play does.
void lookupArrangement(const World& w, int32_t b, int32_t& bass, int32_t& harmony);
