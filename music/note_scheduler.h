// Notes with lengths, the beat quantizer, the tom fill for kills, and the beat clock.
//
// Every note is started with its length and ended here when the length has run out; no caller
// ever sends a note off. The beat sequencer drives updateNotes and the clock once per frame of
// play; gameplay and the HUD start notes directly or through the quantizer.
#pragma once
#include "game/world.h"

// Sounds the note now and ends it after duration seconds. Note 0 is a rest: nothing happens.
// The same channel and note already sounding is restarted, not doubled. When all sounding
// entries are in use the new note is dropped unsent, so that no note can be left hanging.
void playNote(World& w, int32_t channel, int32_t note, int32_t velocity, float duration);
// Counts every sounding note down by dt and ends those whose time has gone below zero. With a
// beat falling beatLag before the end of the step, a note due after that beat is not ended yet:
// the beat may start it again, and its note off must not hold the new note on back. Once the
// beat has played, updateNotes(w, 0) ends what is still overdue.
void updateNotes(World& w, float dt, float beatLag = -1.0f);
// Ends every sounding note at once (the game pauses). Notes held back to the next beat stay held.
void endSoundingNotes(World& w);
// A 0.5 s note on the beat: at once in the first quarter of a beat, else held to the next beat
// (at most QueuedCapacity held; more are dropped).
void queueNote(World& w, int32_t channel, int32_t note, int32_t velocity);
// Sounds every held note in arrival order and empties the queue; called on every beat.
void flushQueuedNotes(World& w);
// The kill sound of an enemy: the next tom of the fill, or a soft hit for a drum invader.
void playHitSound(World& w, const Entity& killed);

// The ten drum notes that successive kills walk through.
constexpr int TomFillLength = 10;
extern const int32_t TomFill[TomFillLength];

// Beat clock, in the three steps the beat sequencer performs at its own places in a frame:
// the frame's step limited so that at most one beat falls into it (a longer step leaves the
// phase at half a beat),
float limitBeatStep(const World& w, float dt);
// the song time moved on,
void advanceSongTime(World& w, float dt);
// and the phase counted down; true when a beat has come (beatIndex is then the new beat).
bool advanceBeatPhase(World& w, float dt);
// All three in order, for callers that need nothing in between; true when a beat has come.
bool advanceBeatClock(World& w, float dt);

// The measure shown by the HUD: 8 beats a measure, counted from 0.
int32_t measureNumber(const World& w);
