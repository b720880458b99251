// MIDI output: the synthesizer behind the game, the instrument slots and the three short messages.
//
// startMidi opens the embedded synthesizer (see midi_backend.h); setupChannels gives the seven
// channels their instruments. Channel numbers are 0-based, as in the status byte's low nibble.
// When start-up fails, a report goes to the console and the game plays on silently: every send
// still reaches the tap and the song recording, and nothing else.
//
// Every message has a musical time: the instant, on the frame clock (the platform timer), at
// which the music meant it. A note of a beat is due when the beat fell inside the frame's step,
// not when the frame got round to it. The synthesizer plays each message a lead L after its
// musical time, on its own sample clock, so that notes keep the beat grid however unevenly the
// frames come; L follows the frame times so that it covers a slow frame (see updateMidiTiming).
#pragma once
#include <cstdint>
#include <functional>

struct World;

// Sees a copy of every short message the game sends, whether or not a synthesizer is running,
// with the time it plays (frame clock seconds, musical time + L). Tests use it to read the song.
using MidiTap = std::function<void(uint32_t message)>;
using TimedMidiTap = std::function<void(uint32_t message, double playTime)>;
void setMidiTap(World& w, MidiTap tap);
void setMidiTap(World& w, TimedMidiTap tap);

// Opens the synthesizer and its audio output. Never fails from the caller's point of view: a
// failure is reported on the console (and waits for a key when standard input is a terminal),
// and the game runs on silently. Starts the song recording when BEATLANES_RECORD_MIDI is set.
void startMidi(World& w);
// The same without any audio output, for rendering sound offline (tests and benchmarks).
void startMidiOffline(World& w);
// Loads the six instruments and sends the seven program changes.
void setupChannels(World& w);
// The program slot holding the instrument with this collection index, taken on first use;
// -1 once all InstrumentSlotCapacity slots are in use.
int32_t loadInstrument(World& w, int32_t collectionIndex);
void sendProgramChange(World& w, int32_t channel, int32_t program);
void sendNoteOn(World& w, int32_t channel, int32_t note, int32_t velocity);
void sendNoteOff(World& w, int32_t channel, int32_t note);
// Status byte OR channel in bits 0-7, data1 in bits 8-15, data2 in bits 16-23; each field is
// masked to 8 bits.
uint32_t packShortMessage(int32_t status, int32_t channel, int32_t data1, int32_t data2);
// The musical time of a message sent now: the moment the music is at, on the frame clock. On a
// beat it is the instant the beat fell; for everything else the time of the frame.
double musicalTime(const World& w);
// Once a frame, before the frame's update: notes the frame's length, moves the lead L toward
// what the recent frame times need, and lets the mapping onto the synthesizer's clock follow.
void updateMidiTiming(World& w);
// The lead L, seconds.
float audioLead(const World& w);
// Ends output at program end: the audio output stops (a WAV being written is completed) and a
// song recording, if one was asked for, is completed on disk. Sends after it are silent.
void stopMidi(World& w);
