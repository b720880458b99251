// The frame report: with BEATLANES_FRAME_FILE set, the game keeps in that file the moment of the
// song shown by the frame last put on screen, so that a test (or a player filing a bug) can tell
// what a screenshot shows without timing it against the wall clock.
#pragma once
#include "game/world.h"

// Opens the file named by BEATLANES_FRAME_FILE, if set; one line on standard error if it cannot.
void startFrameReport();
// After each buffer swap: one line, rewritten in place,
// "frame <n> song <seconds> beat <index> menu <0|1> lead <ms> clock <ms> end <n>", the clock being
// the moment the frame's step ended, in milliseconds of the song recording's clock. A line whose
// two frame numbers differ was read while it was being rewritten.
void reportShownFrame(const World& w, long frame);
