// The font strip: 64 cells of 64 x 128 pixels in one row, white glyphs whose alpha
// carries the shape, rasterized from a TrueType font file.
#pragma once

#include "art_canvas.h"

#include <string>

constexpr int fontCellWidth = 64;
constexpr int fontCellHeight = 128;
constexpr int fontCellCount = 64;

// The characters of the cells, left to right. The capitals J, Q, X and Z have no cells;
// their places hold "=", ":", "-" and ",".
extern const char fontCellOrder[fontCellCount + 1];

// Fills `strip` (4096 x 128) and returns true, or returns false with `error` set when the
// font file cannot be read or parsed.
bool paintFontStrip(const std::string& fontPath, Canvas& strip, std::string& error);
