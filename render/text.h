// Bitmap font and text: one strip of 64 equal cells, a table from character code to cell, and
// formatted text drawn as one textured quad per character in the 2D overlay (pixels, origin at the
// bottom left, y up). Plain, outlined (eight shifted copies) and glowing (white outline, blue text).
//
// Layout is kept apart from drawing so it can be checked without an OpenGL context: the quads a text
// produces come from textQuads and outlineQuads, and the draw calls only hand them to OpenGL.
#pragma once
#include <vector>

#include "game/world.h"

#if defined(__GNUC__)
#define BEATLANES_PRINTF(formatIndex, firstArgument) \
    __attribute__((format(printf, formatIndex, firstArgument)))
#else
#define BEATLANES_PRINTF(formatIndex, firstArgument)
#endif

// Cell i of the strip shows character i of this string. J, Q, X and Z have no cells: their
// places in the capitals hold "=", ":", "-" and ",".
constexpr const char GlyphOrder[] = " 0123456789.ABCDEFGHI=KLMNOP:RSTUVW-Y,abcdefghijklmnopqrstuvwxyz";
constexpr int GlyphCells = 64;
constexpr const char FontPicture[] = "font1.png";
constexpr float GlyphAdvance = 16;   // overlay units the pen moves per character at scale 1
constexpr float GlyphHeight = 32;    // overlay units a character hangs below its y at scale 1
constexpr int TextCapacity = 1000;   // formatting buffer; longer texts are cut to 999 characters

// One textured quad: texture rectangle and the rectangle it covers. h is negative for glyphs,
// which hang downward from y.
struct GlyphQuad {
    float s0, t0, s1, t1;
    float x, y, w, h;
};

// Loads "font1.png" as an alpha-only font texture clamped at its edges, and fills the glyph table.
void buildFont(World& w);
// The glyph table alone: every character of GlyphOrder gets its cell, all other codes zero.
void buildGlyphTable(World& w);

// The quads of a text drawn plainly with its top-left corner at (x, y): one per character, the
// pen advancing a full cell each time, no kerning, no line breaks.
std::vector<GlyphQuad> textQuads(const World& w, float scale, float x, float y, const char* text);
// The outline's quads: per character eight copies shifted by 2 units (not scaled), dy = -2, 0, 2
// outside and dx = -2, 0, 2 inside, never the unshifted place.
std::vector<GlyphQuad> outlineQuads(const World& w, float scale, float x, float y, const char* text);

// The glyph's quad cut down to where its cell has ink, with room around it for the filtering of
// the mipmap levels a quad of this size samples: the pixels cut away would only have blended in
// clear texels, which leave the picture as it is. A cell without ink gives a quad of no width.
// Unmeasured ink (or the zero rectangle of a character without a cell) leaves the quad whole.
GlyphQuad inkQuad(const GlyphQuad& quad, const GlyphInk& ink, int32_t texelsWide, int32_t texelsHigh);
// Measures every glyph's ink from the font texture's top level (after buildFont's loading).
void measureGlyphInk(World& w);

// printf-style text in the current colour and blending, top-left corner at (x, y).
void drawText(const World& w, float scale, float x, float y, const char* format, ...) BEATLANES_PRINTF(5, 6);
// The same text as eight copies around its place, for outlines and glows.
void drawTextOutline(const World& w, float scale, float x, float y, const char* format, ...)
    BEATLANES_PRINTF(5, 6);
// The text verbatim (never a format): a white outline, then blue text on it, both with this alpha.
// Leaves the colour set to the blue. Under the overlay's blending the letters are sampled once
// into a coverage picture kept in the World and the glow is shown from it, which gives the
// pixels of drawing the nine copies to within the rounding of eight-bit blending.
void drawGlowText(World& w, float scale, float x, float y, const char* text, float alpha);
// A glowing text as drawGlowText is asked for it.
struct GlowText {
    const char* text;
    float scale, x, y, alpha;
};
// The glowing texts this frame will draw, named before anything is drawn: their letters'
// coverage is drawn now, so that drawGlowText only shows it. Drawn between the frame's other
// drawing, each would have the software renderer finish all that came before it. A text asked
// for later and not named here is drawn as before; those named and not asked for cost nothing
// more. Under the overlay's projection and blending, once a frame.
void prepareGlowTexts(World& w, const GlowText* texts, int count);
// The same glow for text that stays put for many frames (the menu items): drawn once into a
// texture the first time this text, scale, place and alpha are asked for, and from then on shown
// as one quad, the same pixels as drawGlowText over whatever is behind it. Only under the
// overlay's blending (source alpha, one minus source alpha); otherwise, or when the picture
// cannot be made, it draws as drawGlowText does. Such pictures are kept between runs in
// w.keptPicturesDir (render/kept_pictures.h): a picture kept by an earlier run is shown without
// being drawn.
void drawStillGlowText(World& w, float scale, float x, float y, const char* text, float alpha);
// Keeps every such picture drawn in this run and not yet kept; says how many.
int keepGlowPictures(World& w);
// The keys of this run's pictures, drawn or taken from those kept.
std::vector<std::string> glowPictureKeys(const World& w);
// One textured quad; corners in order (x, y) (x, y+h) (x+w, y+h) (x+w, y) with texture
// coordinates (s0, t0) (s0, t1) (s1, t1) (s1, t0). The Earth picture is drawn with it too.
void drawGlyphQuad(float s0, float t0, float s1, float t1, float x, float y, float w, float h);
