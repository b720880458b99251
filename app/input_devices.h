// Keyboard and game pad: both play through the mouse's pointer and buttons.
//
// Keys and pad buttons never reach the game rules themselves. Once a frame they are read with the
// mouse buttons; the lane and menu steps and the stick move the virtual pointer, and the fire and
// choose controls become the left and right buttons. The lane mapping, the aiming tube, the menu
// bands and everything downstream are therefore the mouse's. Whichever device moved last has the
// pointer where it left it, so a mouse motion after a key press takes over at once.
#pragma once
#include "game/world.h"

// Reads every key, both mouse buttons and the pad into w.controls (the last frame's go to
// w.controlsBefore), and sets leftButtonDown and rightButtonDown for the current mode.
void readControls(World& w);
// Lane steps in play, item steps on the menu, the stick's glide; realDt is the frame's step in
// wall-clock seconds (key repeat does not slow down with the game). Back on the pad asks to quit.
void steerPointer(World& w, float realDt);

// Puts the pointer in the middle of a menu item's band. The game opens with it on "Tutorial",
// the first item, so that a player at the keyboard starts at the top of the menu.
void pointAtMenuItem(World& w, int32_t item);

// Every key and button, of the mouse and the pad, as it was (the sticks and triggers may differ).
bool sameButtonsHeld(const ControlSample& a, const ControlSample& b);
bool keyPressed(const World& w, Key key);    // down now, up at the previous frame
bool keyReleased(const World& w, Key key);
bool padPressed(const World& w, PadButton button);

// Key repeat: the first step at the press, the next after RepeatDelay, then one every
// RepeatInterval: about six lanes a second while held.
constexpr float RepeatDelay = 0.25f;
constexpr float RepeatInterval = 1.0f / 6.0f;
// Steps due after a direction has been held this many seconds.
int32_t stepsDueAfter(float held);
