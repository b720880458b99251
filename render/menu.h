// The start menu and the tutorial captions, drawn in the scene's 2D overlay.
//
// The menu shows "Tutorial", "Play" and "Exit", enlarging the item under the pointer; the tutorial
// shows a timed table of captions on the song clock, each holding, fading, pulsing and swaying.
// Where each piece of text goes is worked out by plain functions (testable without a display);
// drawMenu and drawTutorial only hand the results to the text drawing.
#pragma once
#include "game/world.h"

struct MenuItem {
    const char* text;
    float widthFactor;  // half the text's width in glyphs, plus one, as the layout uses it
};

constexpr int MenuItemCount = 3;
extern const MenuItem MenuItems[MenuItemCount];

struct TutorialCaption {
    float start;             // seconds of song time
    const char* firstLine;   // "" draws nothing but counts as present; null marks the end
    const char* secondLine;  // null when there is none
    bool emphasis;           // dimmer, with the first line raised
};

constexpr int TutorialCaptionCount = 21;
extern const TutorialCaption TutorialCaptions[TutorialCaptionCount];

// One piece of overlay text: scale, top-left corner in overlay pixels (y up), and the alpha of a
// glowing caption line.
struct TextPlacement {
    const char* text = nullptr;
    float scale = 1;
    float x = 0;
    float y = 0;
    float alpha = 1;
};

constexpr int NoMenuItem = -1;  // a selection that picks out no item
// Where menu item `index` is drawn on a width x height overlay, given the item under the pointer.
TextPlacement menuItemPlacement(int index, int selection, int width, int height);
void drawMenu(World& w, int width, int height);

// The pause overlay: "Paused" at the menu's selected size in the middle of the screen, and under
// it a smaller line saying how to go on; glowing like the captions.
constexpr int PausedLineCount = 2;
extern const char* const PausedTitle;
extern const char* const PausedHint;
void pausedLines(int width, int height, TextPlacement lines[PausedLineCount]);
void drawPaused(World& w, int width, int height);

// Every caption line on screen at song time t, in drawing order; none unless in the tutorial.
constexpr int MaxCaptionLines = 2 * TutorialCaptionCount;
int tutorialCaptionLines(const World& w, double t, int width, int height,
                         TextPlacement lines[MaxCaptionLines]);
void drawTutorial(World& w, double t, int width, int height);
