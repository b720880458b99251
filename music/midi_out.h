// MIDI output: the synthesizer behind the game, the instrument slots and the three short messages.
#pragma once
#include <cstdint>
#include <functional>

struct World;

// Sees a copy of every short message the game sends, whether or not a synthesizer is running.
// Tests use it to read back the song; the game's own song recording hangs off the same point.
using MidiTap = std::function<void(uint32_t message)>;
void setMidiTap(World& w, MidiTap tap);

void startMidi(World& w);
void setupChannels(World& w);
int32_t loadInstrument(World& w, int32_t collectionIndex);
void sendProgramChange(World& w, int32_t channel, int32_t program);
void sendNoteOn(World& w, int32_t channel, int32_t note, int32_t velocity);
void sendNoteOff(World& w, int32_t channel, int32_t note);
uint32_t packShortMessage(int32_t status, int32_t channel, int32_t data1, int32_t data2);
// Ends output at program end: sounding notes are left to the synthesizer's own clean-up, and a
// song recording, if one was asked for, is completed on disk.
void stopMidi(World& w);
