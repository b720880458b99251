// The channel plan: which MIDI channel plays what. Every note the game starts names its channel
// here; music/midi_out gives each channel its instrument at start-up (its table says which sound).
//
// Channel numbers are 0-based, as they stand in the status byte's low nibble. The drums are on
// channel 10 (the eleventh), which is not General MIDI's drum channel; the synthesizer back end
// makes it one. Channels 0, 6-9 and 12-15 stay silent.
#pragma once
#include <cstdint>

constexpr int32_t BassChannel       = 1;   // the bass line
constexpr int32_t BassDoubleChannel = 2;   // the same bass notes again, on a second bass sound
constexpr int32_t PowerShotChannel  = 3;   // the player's power shot, one note of the lane's scale
constexpr int32_t GhostEchoChannel  = 4;   // the ghost cannon's echo of a power shot
constexpr int32_t WeakShotChannel   = 5;   // the weak shot's two-note chord
constexpr int32_t DrumChannel       = 10;  // all percussion: drum steps, kills, bombs, falls, capsules
constexpr int32_t CueChannel        = 11;  // the bell one second before slow time ends
