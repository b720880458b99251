// The General MIDI sounds the game plays: its six instruments, named by the collection index the
// game gives them, and every percussion key it sends. One table for the MIDI output and for the
// build tool that cuts the installed SoundFont down to what the game plays (tools/).
#pragma once
#include <cstdint>

struct GameSound {
    int32_t collectionIndex;
    int32_t bank;
    int32_t program;
    const char* name;   // its General MIDI name
    bool drumKit;
};

inline constexpr GameSound GameSounds[] = {
    // index  bank  program  General MIDI sound         drum kit   what it plays
    {  75,     0,    38,     "Synth Bass 1",            false },  // bass line
    {  76,     0,    33,     "Fingered Bass",           false },  // bass line doubled
    { 101,     0,    80,     "Square Lead",             false },  // power shot and ghost echo
    {  13,     0,    13,     "Xylophone",               false },  // weak-shot chord
    { 226,   128,     0,     "Standard Drum Kit",       true  },  // all percussion
    { 184,     0,    14,     "Tubular Bells",           false },  // slow-time warning
};
inline constexpr int GameSoundCount = sizeof GameSounds / sizeof GameSounds[0];

// Every key the game sends to its percussion channel: the drum steps, the tom fill of kills, the
// soft hit of a drum invader's death, bombs, falls and the capsule.
inline constexpr int32_t PercussionKeys[] = {36, 38, 41, 42, 45, 47, 48, 49, 50, 52, 54, 56, 57, 58};
