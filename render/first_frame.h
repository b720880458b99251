// The menu's first frame, kept whole for the next start.
//
// With a software renderer the first frame is the dearest of all: before it can show anything the
// renderer sets itself up and compiles the shading of the frame's first triangles, some 15 to 20
// ms on two processors, and the frame itself takes as long again. Yet the menu's first frame is
// the same in every start (it is drawn at rest: see World::menuAtRest), so a start keeps it as
// drawn, and the next one copies it into the window instead, a copy of memory that draws nothing.
// The renderer then does that set-up in the second frame, which looks the same.
//
// The frame is found by a key that names everything its pixels depend on: the program, the
// driver, the pictures it is drawn from, the window's size and every text the overlay shows. It is
// read ahead (readKeptFirstFrameAhead), before there is a context to name the driver, so it is
// kept under a name of its own, and its key is compared once the first frame is due.
#pragma once
#include <string>

#include "game/world.h"

// Reads the first frame the last start kept in that directory, whatever it shows, for
// showKeptFirstFrame. Needs no OpenGL context: start-up's picture thread reads it while the
// window opens. The thread that calls showKeptFirstFrame must have joined the one that read it.
void readKeptFirstFrameAhead(const std::string& directory);

// The key of the frame the menu at rest shows now in a window of that size; "" where it is not
// kept (not the menu at rest, pictures without an identity, or a window larger than 1920x1200).
// Needs the context.
std::string firstFrameKey(const World& w, int width, int height);

// Copies the frame read ahead into the back buffer if it is the one this frame would draw, and
// says whether it did: the frame is then complete. Either way the frame read ahead is let go.
bool showKeptFirstFrame(World& w);

// After the menu's first frame at rest is drawn (and before it is presented): reads it back, so
// that keepNewPictures keeps it for the next start. Does nothing where it cannot be kept.
void readBackFirstFrame(World& w);

// Keeps the frame readBackFirstFrame read (keepNewPictures calls it); false when there was none
// or it could not be kept.
bool keepFirstFrame(World& w);
