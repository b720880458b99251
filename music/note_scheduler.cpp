// Note scheduler: placeholder until the scheduler lands.
#include "music/note_scheduler.h"

void playNote(World&, int32_t, int32_t, int32_t, float) {}
void updateNotes(World&, float) {}
void queueNote(World&, int32_t, int32_t, int32_t) {}
void flushQueuedNotes(World&) {}
void playHitSound(World&, const Entity&) {}
