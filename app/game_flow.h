// Game flow: the per-frame update with the time keys, the start menu and the play step.
// The frame loop calls updateFrame once a frame before drawing; it owns the menu/game/tutorial mode.
#pragma once
#include "game/world.h"

// dt is the measured frame step in seconds. On the menu only the menu pointer and selection move;
// releasing the left button over "Tutorial" or "Play" starts that game, over "Exit" it sets
// exitRequested. In play it runs ripples, lane, beat, entities, lane glow and sweep in that order.
// Play pauses when the window loses the focus or on P or the pad's Start: nothing moves, the
// sounding notes end and the pointer is let go; with the focus back, a click, P, Start or Space
// goes on from where it stood.
void updateFrame(World& w, float dt);
// Whether the next frame may be play: a game is on, or the button that chooses on the menu is held
// on "Tutorial" or "Play" (its release starts that game).
bool gameAboutToBegin(const World& w);
// Pauses play as losing the focus does (the window was minimised); nothing on the menu.
void pausePlay(World& w);
