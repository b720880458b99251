// Bitmap font and text: the glyph table, the layout of a text into quads, and the thin OpenGL
// drawing of those quads. Text is drawn in immediate mode every frame; the screen never holds more
// than a few dozen characters, so nothing is cached.
#include "render/text.h"

#include <cstdarg>
#include <cstdio>

#include <GL/gl.h>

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

// Formats into the fixed buffer; a failed format draws nothing rather than garbage.
void formatText(char (&buffer)[TextCapacity], const char* format, va_list arguments) {
    if (!format || std::vsnprintf(buffer, sizeof buffer, format, arguments) < 0) buffer[0] = '\0';
}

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

// Binds the font even for an empty text, then draws one quad per character, or per character the
// eight outline copies as one batch.
void drawFormatted(const World& w, float scale, float x, float y, const char* text, bool outline) {
    if (w.textTap) w.textTap(text, scale, x, y, outline);
    glBindTexture(GL_TEXTURE_2D, w.fontTexture);
    glEnable(GL_TEXTURE_2D);
    if (!*text) return;
    if (!outline) {
        for (const GlyphQuad& q : textQuads(w, scale, x, y, text))
            drawGlyphQuad(q.s0, q.t0, q.s1, q.t1, q.x, q.y, q.w, q.h);
        return;
    }
    const std::vector<GlyphQuad> quads = outlineQuads(w, scale, x, y, text);
    for (size_t first = 0; first < quads.size(); first += 8) {
        glBegin(GL_QUADS);
        for (size_t i = first; i < first + 8; ++i) emitCorners(quads[i]);
        glEnd();
    }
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
    w.fontTexture = loadFontTexture("font1.png");
    if (w.fontTexture) setWrapClampClamp(w.fontTexture);
    buildGlyphTable(w);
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
    char text[TextCapacity];
    va_list arguments;
    va_start(arguments, format);
    formatText(text, format, arguments);
    va_end(arguments);
    drawFormatted(w, scale, x, y, text, false);
}

void drawTextOutline(const World& w, float scale, float x, float y, const char* format, ...) {
    char text[TextCapacity];
    va_list arguments;
    va_start(arguments, format);
    formatText(text, format, arguments);
    va_end(arguments);
    drawFormatted(w, scale, x, y, text, true);
}

void drawGlowText(const World& w, float scale, float x, float y, const char* text, float alpha) {
    glColor4f(1.0f, 1.0f, 1.0f, alpha);
    drawTextOutline(w, scale, x, y, "%s", text ? text : "");
    glColor4f(0.2f, 0.2f, 1.0f, alpha);
    drawText(w, scale, x, y, "%s", text ? text : "");
}

void drawGlyphQuad(float s0, float t0, float s1, float t1, float x, float y, float w, float h) {
    glBegin(GL_QUADS);
    emitCorners({s0, t0, s1, t1, x, y, w, h});
    glEnd();
}
