// The beat sequencer: the conductor of the game. Once a frame of play it ends expired notes,
// moves the fly-ins, latches the mouse buttons and advances the beat clock; on every beat it plays
// what the song calls for: the drum steps whose invaders have landed, the banked bass notes (the
// base fires with each), the launch of new drum invaders, a chance of a random capsule, and the
// player's shots. Every frame it glides the base along the bass line.
//
// Drums, bass and the base's enemies are one mechanism: each active drum step launches a drum
// invader into the base lane of an upcoming bass note; it lands 16 beats later, on its own step,
// and only then does the step's drum sound and one bass note of that pitch get banked.
#pragma once
#include "game/world.h"

constexpr int DrumStepCount = 16;  // steps of the drum pattern, beatIndex mod 16

struct DrumStep {
    int32_t note;    // General MIDI percussion key: 36 kick, 38 snare, 42 closed hi-hat; 0 none
    int32_t pulse;   // beatPulse on its hit; a step with pulse 0 does nothing
    int32_t phrase;  // opens once songTime is past phrase x 16 beats
};
extern const DrumStep DrumSteps[DrumStepCount];

// dt: the frame's step after slow time. Called by updateFrame in play only.
void beatStep(World& w, float dt);

// The pieces of a beat, callable on their own by tests.
// The base's place along the bass line at this moment of the current beat.
void glideBase(World& w);
// The chance of a random slow-time capsule on this beat; true when one was sent.
bool rollRandomCapsule(World& w);
