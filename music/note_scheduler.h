// Notes with lengths, the beat quantizer, the tom fill for kills, and the beat clock's measure.
#pragma once
#include "game/world.h"

void playNote(World& w, int32_t channel, int32_t note, int32_t velocity, float duration);
void updateNotes(World& w, float dt);
void queueNote(World& w, int32_t channel, int32_t note, int32_t velocity);
void flushQueuedNotes(World& w);
void playHitSound(World& w, const Entity& killed);
