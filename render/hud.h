// HUD: the text over the scene in the 2D overlay (pixels, origin at the bottom left, y up).
//
// Two status lines at the bottom left, the Earth's population at the top centre during play, and
// the glowing powerup banners near the bottom, which also sound the cue note one second before
// slow time ends. The texts, places and alphas are worked out by plain functions that tests call
// without a display; drawHud and drawBanners only hand them to the text drawing.
#pragma once
#include <string>
#include <vector>

#include "game/world.h"

// One piece of HUD text; its top-left corner at (x, y) in overlay pixels.
struct HudText {
    std::string text;
    float scale = 1;
    float x = 0;
    float y = 0;
    float alpha = 1;  // drawn white at this alpha; banners glow at it
};

// The population as groups of three digits, right-aligned to about fifteen columns. The text lives
// in one buffer that the next call overwrites.
const char* formatGrouped(double value);

// " Frame rate %5.1fms/frame " and " Measure: %d  Time: %6.0lf".
std::string frameTimeText(const World& w);
std::string songPositionText(const World& w);

// The frame-time line and the song-position line, in that order.
std::vector<HudText> statusLines(const World& w);
// "Earth Population" and the count, in play only.
std::vector<HudText> populationDisplay(const World& w);
// The banners showing now, in drawing order: "TIME SLOW", "TIME RESTORE", "SOUL HARVESTER".
std::vector<HudText> powerupBanners(const World& w);
// True in the frame in which slow time's remaining time passes 1 s (while "TIME RESTORE" shows).
bool slowTimeCueDue(const World& w);
// Sounds the cue note when it is due and remembers the timer for the next frame.
void soundSlowTimeCue(World& w);

// Overlay steps of the frame: drawHud draws the status lines and, in play, the population (and
// leaves the population colour set for what follows); drawBanners draws the powerup banners, on
// the menu and in play alike, and sounds the cue.
void drawHud(World& w);
void drawBanners(World& w);
