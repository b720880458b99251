// Shots on the beat: mouse presses latched by the beat step and fired as notes and shots on beats.
// The beat sequencer calls these at their fixed places; lane is playerLane - firstPlayerLane (0..7).
#pragma once
#include "game/world.h"

struct ShotButtons {
    bool left = false;   // left button down now
    bool right = false;  // right button down now
};

// Reads the buttons, latches new presses and remembers the state for the next beat step.
ShotButtons shotButtonStep(World& w);
// On even beats: the ghost's lane samples and the power-shot flags move on. Nothing on odd beats.
void shotPairStep(World& w);
// On every beat, after the bass: the player's shots, then the ghost's echo.
void shotsOnBeat(World& w, int32_t lane, const ShotButtons& buttons);
// Between beats: presses in the first half of a beat fire at once (nothing in the second half).
void lateFire(World& w, int32_t lane);
// Every frame, after the beat or late-fire work: the ghost cannon glides between its lane samples.
void glideGhost(World& w);

// The lane's note on the power-shot channel, a power shot from the cannon, humans spent, sparks.
void firePowerShot(World& w, int32_t lane);
// A two-note chord on the weak-shot channel from the beat's harmony and a weak shot; costs nothing.
void fireWeakShot(World& w, int32_t lane, int32_t beat);
// The lane's note on the ghost-echo channel and an echo shot from the ghost into lane
// firstPlayerLane + lane; costs humans like the power shot it repeats.
void fireGhostEcho(World& w, int32_t lane);
