// Bitmap font and text: the glyph table, the layout of a text into quads, and the thin OpenGL
// drawing of those quads. Text is drawn in immediate mode every frame, except glowing text that
// stays put: nine blended copies of every glyph are most of what a menu frame costs the software
// renderer, so such text is drawn once into a texture and then shown as one quad a frame.
#include "render/text.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include "render/kept_pictures.h"
#include "render/textures.h"

namespace {

static_assert(sizeof(GlyphOrder) - 1 == GlyphCells, "the order string names every cell once");

// Texture margin left out of each cell on the left and right, as a fraction of the cell, so
// filtering never pulls in the neighbouring characters. Vertically the whole strip is used.
constexpr float CellMargin = 1.0f / 32.0f;
constexpr float OutlineOffset = 2;  // overlay units, whatever the scale

const Glyph& glyphFor(const World& w, char c) {
    return w.glyphTable[static_cast<unsigned char>(c)];
}

GlyphQuad quadAt(const Glyph& glyph, float x, float y, float scale) {
    return {glyph.s0, glyph.t0, glyph.s1, glyph.t1, x, y, GlyphAdvance * scale, -GlyphHeight * scale};
}

const float GlowOutline[3] = {1.0f, 1.0f, 1.0f};
const float GlowLetters[3] = {0.2f, 0.2f, 1.0f};

void emitCorners(const GlyphQuad& q) {
    glTexCoord2f(q.s0, q.t0);
    glVertex2f(q.x, q.y);
    glTexCoord2f(q.s0, q.t1);
    glVertex2f(q.x, q.y + q.h);
    glTexCoord2f(q.s1, q.t1);
    glVertex2f(q.x + q.w, q.y + q.h);
    glTexCoord2f(q.s1, q.t0);
    glVertex2f(q.x + q.w, q.y);
}

// Whether a clear texel leaves the pixel under it exactly as it was: blending on, with the
// colour's source factor the source alpha and both destination factors one minus it (the
// overlay's blending, and the glow pictures' painting).
bool clearTexelsLeavePixels() {
    if (!glIsEnabled(GL_BLEND)) return false;
    GLint sourceRgb = 0, sourceAlpha = 0, destinationRgb = 0, destinationAlpha = 0;
    glGetIntegerv(GL_BLEND_SRC_RGB, &sourceRgb);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &sourceAlpha);
    glGetIntegerv(GL_BLEND_DST_RGB, &destinationRgb);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &destinationAlpha);
    return sourceRgb == GL_SRC_ALPHA && (sourceAlpha == GL_SRC_ALPHA || sourceAlpha == GL_ONE) &&
           destinationRgb == GL_ONE_MINUS_SRC_ALPHA && destinationAlpha == GL_ONE_MINUS_SRC_ALPHA;
}

// Binds the font even for an empty text, then draws one quad per character, or per character the
// eight outline copies as one batch. Where clear texels change nothing, each quad is cut down to
// its glyph's ink: most of a cell is clear, and the software renderer shades every pixel of it.
void drawFormatted(const World& w, float scale, float x, float y, const char* text, bool outline) {
    if (w.textTap) w.textTap(text, scale, x, y, outline);
    glBindTexture(GL_TEXTURE_2D, w.fontTexture);
    glEnable(GL_TEXTURE_2D);
    if (!*text) return;
    const bool cut = w.fontTexture != 0 && w.fontTexelsWide > 0 && clearTexelsLeavePixels();
    auto shaped = [&](const GlyphQuad& q, char c) {
        return cut ? inkQuad(q, w.glyphInk[static_cast<unsigned char>(c)], w.fontTexelsWide, w.fontTexelsHigh) : q;
    };
    if (!outline) {
        size_t i = 0;
        for (const GlyphQuad& whole : textQuads(w, scale, x, y, text)) {
            const GlyphQuad q = shaped(whole, text[i++]);
            if (q.w != 0.0f) drawGlyphQuad(q.s0, q.t0, q.s1, q.t1, q.x, q.y, q.w, q.h);
        }
        return;
    }
    const std::vector<GlyphQuad> quads = outlineQuads(w, scale, x, y, text);
    for (size_t first = 0; first < quads.size(); first += 8) {
        const char c = text[first / 8];
        if (shaped(quads[first], c).w == 0.0f) continue;  // nothing to draw in any of the eight
        glBegin(GL_QUADS);
        for (size_t i = first; i < first + 8; ++i) emitCorners(shaped(quads[i], c));
        glEnd();
    }
}

// Formats into a bounded buffer (a failed format draws nothing rather than garbage) and draws.
void drawFormattedV(const World& w, float scale, float x, float y, bool outline, const char* format,
                    va_list arguments) {
    char text[TextCapacity];
    if (!format || std::vsnprintf(text, sizeof text, format, arguments) < 0) text[0] = '\0';
    drawFormatted(w, scale, x, y, text, outline);
}

// The two passes of a glow, straight to the current target. The text goes through the same
// bounded formatting as any other, as a plain argument.
void drawGlowPasses(const World& w, float scale, float x, float y, const char* text, float alpha) {
    glColor4f(GlowOutline[0], GlowOutline[1], GlowOutline[2], alpha);
    drawTextOutline(w, scale, x, y, "%s", text);
    glColor4f(GlowLetters[0], GlowLetters[1], GlowLetters[2], alpha);
    drawText(w, scale, x, y, "%s", text);
}

// ---- glowing text drawn once ----

// Taller or wider pictures than this are not made; the text is drawn directly instead.
constexpr int32_t LargestGlowPicture = 4096;

// The window pixels a glowing text can touch: its glyphs, the outline's two units around them
// and one pixel more, so that nothing the direct drawing would touch falls outside.
void glowPictureBox(GlowPicture& p, size_t length) {
    const float left = p.x - OutlineOffset;
    const float right = p.x + static_cast<float>(length) * GlyphAdvance * p.scale + OutlineOffset;
    const float top = p.y + OutlineOffset;
    const float bottom = p.y - GlyphHeight * p.scale - OutlineOffset;
    p.left = static_cast<int32_t>(std::floor(left)) - 1;
    p.bottom = static_cast<int32_t>(std::floor(bottom)) - 1;
    p.width = static_cast<int32_t>(std::ceil(right)) + 1 - p.left;
    p.height = static_cast<int32_t>(std::ceil(top)) + 1 - p.bottom;
}

// A texture for the picture of that box, sampled texel for pixel; holding those pixels, or
// undefined ones to be drawn into.
GLuint newGlowTexture(const GlowPicture& p, const uint8_t* pixels) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, p.width, p.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    return texture;
}

// Draws the glow into a cleared texture laid over exactly those window pixels, so every glyph
// lands on the same pixels with the same coverage and filtering as when drawn on screen. Colour
// blends as on screen; coverage accumulates as (one, one minus source alpha), which leaves the
// colour premultiplied and the alpha the share of the background still showing through.
uint32_t paintGlowPicture(const World& w, const GlowPicture& p) {
    GLuint texture = newGlowTexture(p, nullptr), framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &texture);
        return 0;
    }

    glPushAttrib(GL_VIEWPORT_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT | GL_SCISSOR_BIT);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, p.width, p.height);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(p.left, p.left + p.width, p.bottom, p.bottom + p.height, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    drawGlowPasses(w, p.scale, p.x, p.y, p.text.c_str(), p.alpha);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    return texture;
}

// Everything the picture's pixels depend on besides the program and the driver: the font, the
// text and where, how large and how strong it is drawn. Floats in hexadecimal, exactly.
std::string glowPictureKey(const GlowPicture& p) {
    const std::string start = keptPictureKey(FontPicture);
    if (start.empty()) return start;
    char drawing[192];
    std::snprintf(drawing, sizeof drawing, "glow scale %a at %a %a alpha %a, box %d %d %d x %d\ntext ",
                  static_cast<double>(p.scale), static_cast<double>(p.x), static_cast<double>(p.y),
                  static_cast<double>(p.alpha), p.left, p.bottom, p.width, p.height);
    return start + drawing + p.text;
}

// The picture as an earlier run drew it, or 0 when none was kept.
uint32_t keptGlowPicture(const World& w, const GlowPicture& p) {
    if (w.keptPicturesDir.empty()) return 0;
    std::vector<uint8_t> pixels;
    if (!readKeptPicture(w.keptPicturesDir, glowPictureKey(p), p.width, p.height, pixels)) return 0;
    return newGlowTexture(p, pixels.data());
}

// Read back from the renderer and written: once, the first time a picture is drawn on a machine.
void keepGlowPicture(const World& w, GlowPicture& p) {
    p.unkept = false;
    std::vector<uint8_t> pixels(size_t(p.width) * size_t(p.height) * 4);
    glBindTexture(GL_TEXTURE_2D, p.texture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    keepPicture(w.keptPicturesDir, glowPictureKey(p), p.width, p.height, pixels);
}

// The picture of this glow, made now if there is room for it; none when it cannot be made.
const GlowPicture* glowPictureFor(World& w, float scale, float x, float y, const char* text, float alpha) {
    for (int i = 0; i < w.glowPictureCount; ++i) {
        const GlowPicture& p = w.glowPictures[i];
        if (p.scale == scale && p.x == x && p.y == y && p.alpha == alpha && p.text == text)
            return p.texture ? &p : nullptr;
    }
    if (w.glowPictureCount == GlowPictureCapacity) return nullptr;  // a full table draws directly

    GlowPicture& p = w.glowPictures[w.glowPictureCount++];
    p = GlowPicture{text, scale, x, y, alpha};
    glowPictureBox(p, std::strlen(text));
    // Remembered even when it cannot be made, so that we do not try again every frame.
    if (p.width <= LargestGlowPicture && p.height <= LargestGlowPicture && framebufferObjectsAvailable()) {
        p.texture = keptGlowPicture(w, p);
        if (p.texture) return &p;
        // Painting is not showing: whoever watches the text hears of it when it is shown.
        auto tap = std::move(w.textTap);
        w.textTap = nullptr;
        p.texture = paintGlowPicture(w, p);
        w.textTap = std::move(tap);
        p.unkept = p.texture != 0 && !w.keptPicturesDir.empty();
        if (p.unkept && w.keepPicturesAsDrawn) keepGlowPicture(w, p);
    }
    return p.texture ? &p : nullptr;
}

// The picture is shown only where it gives the same pixels as drawing the glow: over the
// overlay's blending.
bool overlayBlending() {
    GLint source = 0, destination = 0;
    glGetIntegerv(GL_BLEND_SRC, &source);
    glGetIntegerv(GL_BLEND_DST, &destination);
    return glIsEnabled(GL_BLEND) && source == GL_SRC_ALPHA && destination == GL_ONE_MINUS_SRC_ALPHA;
}

void showGlowPicture(const GlowPicture& p) {
    glBindTexture(GL_TEXTURE_2D, p.texture);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    const float left = static_cast<float>(p.left), bottom = static_cast<float>(p.bottom);
    drawGlyphQuad(0.0f, 0.0f, 1.0f, 1.0f, left, bottom, static_cast<float>(p.width), static_cast<float>(p.height));
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

// ---- glowing text that moves ----
//
// A caption that sways, wobbles and pulses is a new picture every frame, so it cannot be kept.
// What makes it dear is that every glyph is sampled nine times through the font's mipmaps, eight
// of them for the outline. Instead the letters are sampled once per frame into a coverage
// picture laid over the window's pixels (the alpha each letter pixel blends with, exactly as the
// letters would blend it), and the glow is then shown from that picture in two passes: the
// outline reads its eight shifted copies through eight texture units at once (each copy is the
// same coverage moved by whole pixels), the letters read it once. A frame's glows can have their
// coverage drawn before anything else (prepareGlowTexts).

constexpr int32_t CoverageMargin = 8;  // pixels around the window: room for text that pokes out
constexpr int OutlineCopies = 8;

bool coverageCanBeUsed() {
    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    if (units < OutlineCopies || !framebufferObjectsAvailable()) return false;
    return glFeatureAvailable(3, 3, {"GL_ARB_texture_swizzle", "GL_EXT_texture_swizzle"});  // texture swizzles
}

// The coverage picture for a window of this size: one channel, read back as alpha, in bands one
// above the other, each the window and its margin, so that glows that overlap on screen do not
// overlap in the picture. Only the rows drawn into take memory.
bool haveCoverage(World& w, int32_t width, int32_t height) {
    if (w.glowCoverageUnavailable) return false;
    if (w.glowCoverageTexture && w.glowCoverageWidth == width && w.glowCoverageHeight == height) return true;
    if (!w.glowCoverageTexture) {
        if (!coverageCanBeUsed()) {
            w.glowCoverageUnavailable = true;
            return false;
        }
        GLuint texture = 0, framebuffer = 0;
        glGenTextures(1, &texture);
        glGenFramebuffers(1, &framebuffer);
        w.glowCoverageTexture = texture;
        w.glowCoverageFramebuffer = framebuffer;
    }
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, w.glowCoverageTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width + 2 * CoverageMargin, CoverageBands * (height + 2 * CoverageMargin), 0,
                 GL_RED, GL_UNSIGNED_BYTE, nullptr);
    glBindFramebuffer(GL_FRAMEBUFFER, w.glowCoverageFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, w.glowCoverageTexture, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    if (!complete) {
        w.glowCoverageUnavailable = true;
        return false;
    }
    w.glowCoverageWidth = width;
    w.glowCoverageHeight = height;
    return true;
}

void combine(GLenum function, GLenum rgbSource, GLenum alphaSource, GLenum alphaOperand) {
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_REPLACE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, rgbSource);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, function);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, alphaSource);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, alphaOperand);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

// The glyphs' quads as the letters are drawn on screen: cut to their ink where the font's ink is
// measured, and none for a glyph without ink.
std::vector<GlyphQuad> letterQuads(const World& w, const GlowPicture& p) {
    std::vector<GlyphQuad> quads;
    const bool cut = w.fontTexelsWide > 0;
    const char* c = p.text.c_str();
    for (const GlyphQuad& whole : textQuads(w, p.scale, p.x, p.y, c)) {
        const unsigned char code = static_cast<unsigned char>(*c++);
        const GlyphQuad q = cut ? inkQuad(whole, w.glyphInk[code], w.fontTexelsWide, w.fontTexelsHigh) : whole;
        if (q.w != 0.0f && q.h != 0.0f) quads.push_back(q);
    }
    return quads;
}

// The letters' alpha at every pixel of each box (and two pixels around it, which the outline
// reads), in the box's band, drawn with the window's own transformation moved into the band,
// from the same quads the letters are drawn with on screen. The channel holds the colour's alpha
// times the font's, which is what blending the letter would take as its source alpha. All of a
// frame's glows are drawn in one visit to the picture: every change of the target has the
// software renderer hand over what was drawn before it.
void paintCoverage(const World& w, const GlowPicture* glows, int count, int32_t width, int32_t height) {
    glBindFramebuffer(GL_FRAMEBUFFER, w.glowCoverageFramebuffer);
    glPushAttrib(GL_VIEWPORT_BIT | GL_COLOR_BUFFER_BIT | GL_SCISSOR_BIT | GL_ENABLE_BIT | GL_TEXTURE_BIT |
                 GL_CURRENT_BIT);
    glEnable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glDisable(GL_BLEND);
    GLfloat projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glScalef(static_cast<float>(width) / static_cast<float>(width + 2 * CoverageMargin),
             static_cast<float>(height) / static_cast<float>(height + 2 * CoverageMargin), 1.0f);
    glMultMatrixf(projection);
    glMatrixMode(GL_MODELVIEW);

    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, w.fontTexture);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_PRIMARY_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_ALPHA);
    const GLint reach = static_cast<GLint>(OutlineOffset);
    for (int i = 0; i < count; ++i) {
        const GlowPicture& p = glows[i];
        const GLint bandBottom = p.band * (height + 2 * CoverageMargin);
        glViewport(0, bandBottom, width + 2 * CoverageMargin, height + 2 * CoverageMargin);
        glScissor(p.left - reach + CoverageMargin, bandBottom + p.bottom - reach + CoverageMargin,
                  p.width + 2 * reach, p.height + 2 * reach);
        glClear(GL_COLOR_BUFFER_BIT);
        glColor4f(1.0f, 1.0f, 1.0f, p.alpha);
        glBegin(GL_QUADS);
        for (const GlyphQuad& q : letterQuads(w, p)) emitCorners(q);
        glEnd();
    }

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Whole pixels, left and bottom included, right and top not.
struct PixelSpan {
    int32_t from = 0, to = 0;
};

struct PixelBox {
    PixelSpan columns, rows;
};

// The pixels a quad reaches, widened by some pixels on every side.
PixelBox quadPixels(const GlyphQuad& q, int32_t widen) {
    return {{static_cast<int32_t>(std::floor(std::min(q.x, q.x + q.w))) - widen,
             static_cast<int32_t>(std::ceil(std::max(q.x, q.x + q.w))) + widen},
            {static_cast<int32_t>(std::floor(std::min(q.y, q.y + q.h))) - widen,
             static_cast<int32_t>(std::ceil(std::max(q.y, q.y + q.h))) + widen}};
}

// Boxes that hold every pixel the letters' quads reach, widened by some pixels on every side, and
// that do not overlap (a pixel must be blended once). Split where any quad begins or ends, each
// stretch of columns gets the rows of the quads over it: a lower-case letter's glow is not shaded
// up to the capitals' height, and a line's box is a third smaller.
std::vector<PixelBox> coveredBoxes(const std::vector<GlyphQuad>& quads, int32_t widen) {
    std::vector<PixelBox> reached;
    std::vector<int32_t> edges;
    for (const GlyphQuad& q : quads) {
        reached.push_back(quadPixels(q, widen));
        edges.push_back(reached.back().columns.from);
        edges.push_back(reached.back().columns.to);
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    std::vector<PixelBox> boxes;
    for (size_t i = 0; i + 1 < edges.size(); ++i) {
        const PixelSpan columns{edges[i], edges[i + 1]};
        bool any = false;
        PixelSpan rows;
        for (const PixelBox& r : reached) {
            if (r.columns.from >= columns.to || r.columns.to <= columns.from) continue;
            rows = any ? PixelSpan{std::min(rows.from, r.rows.from), std::max(rows.to, r.rows.to)} : r.rows;
            any = true;
        }
        if (!any) continue;
        PixelBox* last = boxes.empty() ? nullptr : &boxes.back();
        if (last && last->columns.to == columns.from && last->rows.from == rows.from && last->rows.to == rows.to)
            last->columns.to = columns.to;
        else
            boxes.push_back({columns, rows});
    }
    return boxes;
}

// Rectangles of pixels, each corner with one coverage coordinate per shifted copy.
void emitCoverageBoxes(const std::vector<PixelBox>& boxes, int32_t width, int32_t height, int32_t band,
                       const float (*shifts)[2], int copies) {
    const float wide = static_cast<float>(width + 2 * CoverageMargin);
    const float high = static_cast<float>(CoverageBands * (height + 2 * CoverageMargin));
    const float bandBottom = static_cast<float>(band * (height + 2 * CoverageMargin));
    glBegin(GL_QUADS);
    for (const PixelBox& box : boxes) {
        const float left = static_cast<float>(box.columns.from), right = static_cast<float>(box.columns.to);
        const float bottom = static_cast<float>(box.rows.from), top = static_cast<float>(box.rows.to);
        const float corners[4][2] = {{left, bottom}, {left, top}, {right, top}, {right, bottom}};
        for (const auto& corner : corners) {
            for (int i = 0; i < copies; ++i)
                glMultiTexCoord2f(GL_TEXTURE0 + static_cast<GLenum>(i),
                                  (corner[0] - shifts[i][0] + CoverageMargin) / wide,
                                  (bandBottom + corner[1] - shifts[i][1] + CoverageMargin) / high);
            glVertex2f(corner[0], corner[1]);
        }
    }
    glEnd();
}

// Shows the glow from the coverage over the overlay's blending, only over the pixels the
// letters or their outline reach. The outline's alpha is what is left of the background under
// all eight copies, (1 - a1) ... (1 - a8), so it is blended the other way round; the letters
// blend their coverage as they would have.
void showFromCoverage(const World& w, const GlowPicture& p, int32_t width, int32_t height) {
    const std::vector<GlyphQuad> quads = letterQuads(w, p);
    if (quads.empty()) return;
    float shifts[OutlineCopies][2];
    int copies = 0;
    for (float dy = -OutlineOffset; dy <= OutlineOffset; dy += OutlineOffset)
        for (float dx = -OutlineOffset; dx <= OutlineOffset; dx += OutlineOffset)
            if (dx != 0 || dy != 0) {
                shifts[copies][0] = dx;
                shifts[copies][1] = dy;
                ++copies;
            }
    for (int i = 0; i < OutlineCopies; ++i) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
        glBindTexture(GL_TEXTURE_2D, w.glowCoverageTexture);
        glEnable(GL_TEXTURE_2D);
        if (i == 0)
            combine(GL_REPLACE, GL_PRIMARY_COLOR, GL_TEXTURE, GL_ONE_MINUS_SRC_ALPHA);
        else
            combine(GL_MODULATE, GL_PREVIOUS, GL_PREVIOUS, GL_SRC_ALPHA);
    }
    glColor4f(GlowOutline[0], GlowOutline[1], GlowOutline[2], 1.0f);
    glBlendFunc(GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA);
    const int32_t reach = static_cast<int32_t>(OutlineOffset);
    emitCoverageBoxes(coveredBoxes(quads, reach), width, height, p.band, shifts, OutlineCopies);
    for (int i = OutlineCopies - 1; i > 0; --i) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_TEXTURE_2D);
    }
    glActiveTexture(GL_TEXTURE0);

    combine(GL_REPLACE, GL_PRIMARY_COLOR, GL_TEXTURE, GL_SRC_ALPHA);
    glColor4f(GlowLetters[0], GlowLetters[1], GlowLetters[2], 1.0f);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const float unshifted[1][2] = {{0.0f, 0.0f}};
    emitCoverageBoxes(coveredBoxes(quads, 0), width, height, p.band, unshifted, 1);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBindTexture(GL_TEXTURE_2D, w.fontTexture);
}

// The window's size, from the viewport, where the coverage picture can serve: else false.
bool coverageViewport(const World& w, int32_t& width, int32_t& height) {
    if (w.fontTexture == 0 || w.glowCoverageUnavailable || !overlayBlending()) return false;
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    if (viewport[0] != 0 || viewport[1] != 0 || viewport[2] <= 0 || viewport[3] <= 0) return false;
    width = viewport[2];
    height = viewport[3];
    return true;
}

// The glow's box, and whether it lies close enough to the window for the picture's margin.
bool coverageBox(GlowPicture& p, int32_t width, int32_t height) {
    glowPictureBox(p, p.text.size());
    const int32_t reach = CoverageMargin - static_cast<int32_t>(OutlineOffset);
    return p.left >= -reach && p.bottom >= -reach && p.left + p.width <= width + reach &&
           p.bottom + p.height <= height + reach;
}

bool boxesOverlap(const GlowPicture& a, const GlowPicture& b) {
    const int32_t reach = static_cast<int32_t>(OutlineOffset);  // the cleared rim around each box
    return a.left - reach < b.left + b.width + reach && b.left - reach < a.left + a.width + reach &&
           a.bottom - reach < b.bottom + b.height + reach && b.bottom - reach < a.bottom + a.height + reach;
}

// The first band in which the glow's box overlaps none of this frame's prepared glows; -1 when
// every band is taken there.
int32_t freeBand(const World& w, const GlowPicture& p) {
    for (int32_t band = 0; band < CoverageBands; ++band) {
        bool taken = false;
        for (int i = 0; i < w.preparedGlowCount && !taken; ++i)
            taken = w.preparedGlows[i].band == band && boxesOverlap(w.preparedGlows[i], p);
        if (!taken) return band;
    }
    return -1;
}

const GlowPicture* preparedGlow(const World& w, float scale, float x, float y, const char* text, float alpha) {
    for (int i = 0; i < w.preparedGlowCount; ++i) {
        const GlowPicture& p = w.preparedGlows[i];
        if (p.scale == scale && p.x == x && p.y == y && p.alpha == alpha && p.text == text) return &p;
    }
    return nullptr;
}

// Draws the glow through the coverage picture where that gives the pixels of drawing it: from
// its prepared coverage, or from coverage drawn now. False where it cannot (no font, not the
// overlay's blending, a text reaching far out of the window, no free band, a driver without what
// it needs), and nothing is drawn.
bool drawGlowThroughCoverage(World& w, float scale, float x, float y, const char* text, float alpha) {
    int32_t width = 0, height = 0;
    if (!*text || !coverageViewport(w, width, height)) return false;
    const GlowPicture* prepared = preparedGlow(w, scale, x, y, text, alpha);
    GlowPicture now;
    if (!prepared || w.glowCoverageWidth != width || w.glowCoverageHeight != height) {
        now = GlowPicture{text, scale, x, y, alpha};
        if (!coverageBox(now, width, height) || !haveCoverage(w, width, height)) return false;
        now.band = freeBand(w, now);
        if (now.band < 0) return false;
        paintCoverage(w, &now, 1, width, height);
        prepared = &now;
    }
    if (w.textTap) {
        w.textTap(text, scale, x, y, true);
        w.textTap(text, scale, x, y, false);
    }
    showFromCoverage(w, *prepared, width, height);
    glColor4f(GlowLetters[0], GlowLetters[1], GlowLetters[2], alpha);
    return true;
}

}  // namespace

void buildGlyphTable(World& w) {
    for (Glyph& glyph : w.glyphTable) glyph = Glyph();
    for (int i = 0; i < GlyphCells; ++i) {
        Glyph& glyph = w.glyphTable[static_cast<unsigned char>(GlyphOrder[i])];
        glyph.s0 = (i + CellMargin) / GlyphCells;
        glyph.t0 = 0;
        glyph.s1 = (i + 1 - CellMargin) / GlyphCells;
        glyph.t1 = 1;
    }
}

void buildFont(World& w) {
    w.fontTexture = loadFontTexture(FontPicture);
    if (w.fontTexture) setWrapClampClamp(w.fontTexture);
    buildGlyphTable(w);
    measureGlyphInk(w);
}

namespace {

// The columns of one row of the font, from `first` up to `last`, that hold ink: the first inked
// one and one past the last; from == to when none does. Most of a cell is clear, so eight texels
// are looked at a time: start-up measures every glyph before the first frame, and texel by texel
// that took 2 ms.
struct InkedSpan {
    int from, to;
};

bool eightClear(const unsigned char* texels) {
    uint64_t eight;
    std::memcpy(&eight, texels, sizeof eight);
    return eight == 0;
}

InkedSpan inkedSpan(const unsigned char* row, int first, int last) {
    int from = first;
    while (from + 8 <= last && eightClear(row + from)) from += 8;
    while (from < last && row[from] == 0) ++from;
    if (from == last) return {last, last};
    int to = last;
    while (to - 8 >= from && eightClear(row + to - 8)) to -= 8;
    while (row[to - 1] == 0) --to;
    return {from, to};
}

}  // namespace

void measureGlyphInk(World& w) {
    w.fontTexelsWide = w.fontTexelsHigh = 0;
    if (w.fontTexture == 0) return;
    glBindTexture(GL_TEXTURE_2D, w.fontTexture);
    GLint wide = 0, high = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &wide);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &high);
    if (wide <= 0 || high <= 0) return;
    std::vector<unsigned char> alpha(static_cast<size_t>(wide) * static_cast<size_t>(high));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_ALPHA, GL_UNSIGNED_BYTE, alpha.data());

    for (int code = 0; code < GlyphTableSize; ++code) {
        const Glyph& glyph = w.glyphTable[code];
        GlyphInk& ink = w.glyphInk[code];
        ink = GlyphInk{};
        if (!(glyph.s1 > glyph.s0)) continue;  // no cell: its quad stays whole
        const int first = std::max(0, static_cast<int>(std::floor(glyph.s0 * static_cast<float>(wide))));
        const int last = std::min(wide, static_cast<int>(std::ceil(glyph.s1 * static_cast<float>(wide))));
        ink = {last, high, first, 0};  // grows to the ink found; stays empty without
        for (int row = 0; row < high; ++row) {
            const InkedSpan span = inkedSpan(&alpha[static_cast<size_t>(row) * static_cast<size_t>(wide)], first, last);
            if (span.from == span.to) continue;
            ink.left = std::min(ink.left, span.from);
            ink.right = std::max(ink.right, span.to);
            ink.top = std::min(ink.top, row);
            ink.bottom = std::max(ink.bottom, row + 1);
        }
    }
    w.fontTexelsWide = wide;
    w.fontTexelsHigh = high;
}

GlyphQuad inkQuad(const GlyphQuad& quad, const GlyphInk& ink, int32_t texelsWide, int32_t texelsHigh) {
    const float spanS = quad.s1 - quad.s0, spanT = quad.t1 - quad.t0;
    if (texelsWide <= 0 || texelsHigh <= 0 || !(spanS > 0.0f) || !(spanT > 0.0f) || quad.w == 0.0f || quad.h == 0.0f)
        return quad;
    GlyphQuad cut = quad;
    if (ink.right <= ink.left || ink.bottom <= ink.top) {
        cut.w = 0.0f;
        return cut;
    }
    // Texels per pixel along the steeper axis picks the levels sampled: the finer one, floor(lod),
    // and the next; bilinear filtering in that next level reaches 3 x 2^floor(lod) texels of the
    // top level from the sample. Half a level more allows for the renderer's estimate of the lod.
    const float texelsPerPixel = std::max(spanS * static_cast<float>(texelsWide) / std::fabs(quad.w),
                                          spanT * static_cast<float>(texelsHigh) / std::fabs(quad.h));
    const float lod = std::max(0.0f, std::log2(texelsPerPixel));
    const float reach = 4.0f * std::exp2(std::floor(lod + 0.5f));

    const float s0 = std::max(quad.s0, (static_cast<float>(ink.left) - reach) / static_cast<float>(texelsWide));
    const float s1 = std::min(quad.s1, (static_cast<float>(ink.right) + reach) / static_cast<float>(texelsWide));
    const float t0 = std::max(quad.t0, (static_cast<float>(ink.top) - reach) / static_cast<float>(texelsHigh));
    const float t1 = std::min(quad.t1, (static_cast<float>(ink.bottom) + reach) / static_cast<float>(texelsHigh));
    if (!(s1 > s0) || !(t1 > t0)) {
        cut.w = 0.0f;
        return cut;
    }
    cut.s0 = s0;
    cut.s1 = s1;
    cut.t0 = t0;
    cut.t1 = t1;
    cut.x = quad.x + quad.w * (s0 - quad.s0) / spanS;
    cut.w = quad.w * (s1 - s0) / spanS;
    cut.y = quad.y + quad.h * (t0 - quad.t0) / spanT;
    cut.h = quad.h * (t1 - t0) / spanT;
    return cut;
}

std::vector<GlyphQuad> textQuads(const World& w, float scale, float x, float y, const char* text) {
    std::vector<GlyphQuad> quads;
    float penX = x;
    for (const char* c = text ? text : ""; *c; ++c) {
        quads.push_back(quadAt(glyphFor(w, *c), penX, y, scale));
        penX += GlyphAdvance * scale;
    }
    return quads;
}

std::vector<GlyphQuad> outlineQuads(const World& w, float scale, float x, float y, const char* text) {
    std::vector<GlyphQuad> quads;
    for (const GlyphQuad& place : textQuads(w, scale, x, y, text)) {
        for (float dy = -OutlineOffset; dy <= OutlineOffset; dy += OutlineOffset) {
            for (float dx = -OutlineOffset; dx <= OutlineOffset; dx += OutlineOffset) {
                if (dx == 0 && dy == 0) continue;
                GlyphQuad shifted = place;
                shifted.x += dx;
                shifted.y += dy;
                quads.push_back(shifted);
            }
        }
    }
    return quads;
}

void drawText(const World& w, float scale, float x, float y, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    drawFormattedV(w, scale, x, y, false, format, arguments);
    va_end(arguments);
}

void drawTextOutline(const World& w, float scale, float x, float y, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    drawFormattedV(w, scale, x, y, true, format, arguments);
    va_end(arguments);
}

void drawGlowText(World& w, float scale, float x, float y, const char* text, float alpha) {
    if (!text) text = "";
    if (!drawGlowThroughCoverage(w, scale, x, y, text, alpha)) drawGlowPasses(w, scale, x, y, text, alpha);
}

void prepareGlowTexts(World& w, const GlowText* texts, int count) {
    w.preparedGlowCount = 0;
    int32_t width = 0, height = 0;
    if (!coverageViewport(w, width, height)) return;
    for (int i = 0; i < count && w.preparedGlowCount < PreparedGlowCapacity; ++i) {
        const GlowText& t = texts[i];
        if (!t.text || !*t.text) continue;
        GlowPicture p{t.text, t.scale, t.x, t.y, t.alpha};
        if (!coverageBox(p, width, height)) continue;
        p.band = freeBand(w, p);
        if (p.band >= 0) w.preparedGlows[w.preparedGlowCount++] = p;
    }
    if (w.preparedGlowCount == 0) return;
    if (!haveCoverage(w, width, height)) {
        w.preparedGlowCount = 0;
        return;
    }
    paintCoverage(w, w.preparedGlows, w.preparedGlowCount, width, height);
}

int keepGlowPictures(World& w) {
    int kept = 0;
    for (int i = 0; i < w.glowPictureCount; ++i)
        if (w.glowPictures[i].unkept) {
            keepGlowPicture(w, w.glowPictures[i]);
            ++kept;
        }
    return kept;
}

std::vector<std::string> glowPictureKeys(const World& w) {
    std::vector<std::string> keys;
    for (int i = 0; i < w.glowPictureCount; ++i)
        if (w.glowPictures[i].texture) keys.push_back(glowPictureKey(w.glowPictures[i]));
    return keys;
}

void drawStillGlowText(World& w, float scale, float x, float y, const char* text, float alpha) {
    if (!text) text = "";
    const GlowPicture* picture = *text && overlayBlending() ? glowPictureFor(w, scale, x, y, text, alpha) : nullptr;
    if (!picture) {
        drawGlowPasses(w, scale, x, y, text, alpha);
        return;
    }
    // Whoever watches the text sees both passes, as if they had been drawn.
    if (w.textTap) {
        w.textTap(text, scale, x, y, true);
        w.textTap(text, scale, x, y, false);
    }
    showGlowPicture(*picture);
    glColor4f(GlowLetters[0], GlowLetters[1], GlowLetters[2], alpha);
}

void drawGlyphQuad(float s0, float t0, float s1, float t1, float x, float y, float w, float h) {
    glBegin(GL_QUADS);
    emitCorners({s0, t0, s1, t1, x, y, w, h});
    glEnd();
}
