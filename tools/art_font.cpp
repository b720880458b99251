// Rasterizes the font strip with stb_truetype. Every cell is drawn to one common
// baseline so a run of cells reads as a line of text; each glyph is centred in its cell
// and, where it is wider than the ink box, condensed horizontally and thickened a
// little so its stems keep the weight of the other letters. The outer 1/32 of each
// cell's width stays empty because the game cuts that margin off when it samples.
#include "art_font.h"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

const char fontCellOrder[fontCellCount + 1] =
    " 0123456789.ABCDEFGHI=KLMNOP:RSTUVW-Y,abcdefghijklmnopqrstuvwxyz";

namespace {

constexpr float emPixels = 100.0f;        // size of the em square in strip pixels
constexpr float baselineRow = 100.0f;     // rows from the cell top to the baseline
constexpr float naturalCondense = 0.86f;  // every glyph is this much narrower than drawn
constexpr float maxInkWidth = 50.0f;      // widest ink allowed in a 64-pixel cell

bool readFile(const std::string& path, std::vector<unsigned char>& bytes) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    unsigned char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
    bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok && !bytes.empty();
}

// Grey coverage of one glyph, ready to be placed in a cell.
struct GlyphImage {
    int width = 0, height = 0;    // pixels
    int left = 0, top = 0;        // position of the image inside the cell
    std::vector<float> coverage;  // 0..1, row-major
};

// Horizontal max-filter of `radius` pixels (fractional allowed) to restore stem weight.
void thicken(GlyphImage& glyph, float radius) {
    if (radius <= 0.0f) return;
    int whole = static_cast<int>(std::ceil(radius));
    int wideWidth = glyph.width + 2 * whole;
    std::vector<float> widened(static_cast<size_t>(wideWidth * glyph.height), 0.0f);
    for (int y = 0; y < glyph.height; ++y) {
        for (int x = 0; x < wideWidth; ++x) {
            float best = 0.0f;
            for (int d = -whole; d <= whole; ++d) {
                int sx = x - whole + d;
                if (sx < 0 || sx >= glyph.width) continue;
                float weight = std::min(1.0f, radius + 1.0f - static_cast<float>(std::abs(d)));
                best = std::max(best, glyph.coverage[static_cast<size_t>(y * glyph.width + sx)] * weight);
            }
            widened[static_cast<size_t>(y * wideWidth + x)] = best;
        }
    }
    glyph.coverage.swap(widened);
    glyph.width = wideWidth;
    glyph.left -= whole;
}

GlyphImage rasterize(const stbtt_fontinfo& font, int codepoint) {
    GlyphImage glyph;
    int bx0, by0, bx1, by1;
    if (!stbtt_GetCodepointBox(&font, codepoint, &bx0, &by0, &bx1, &by1)) return glyph;

    float scaleY = stbtt_ScaleForMappingEmToPixels(&font, emPixels);
    float scaleX = scaleY * naturalCondense;
    float inkWidth = static_cast<float>(bx1 - bx0) * scaleX;
    float extraBold = 0.0f;
    if (inkWidth > maxInkWidth) {
        float squeeze = maxInkWidth / inkWidth;
        // Condensing thins the vertical stems; give back part of the lost width,
        // which the squeeze itself has to make room for.
        extraBold = 0.5f * (1.0f - squeeze) * 14.0f;
        squeeze = (maxInkWidth - 2.0f * extraBold) / inkWidth;
        scaleX *= squeeze;
        inkWidth = static_cast<float>(bx1 - bx0) * scaleX;
    }

    // Pen position that centres the ink (plus any thickening) in the cell.
    float penX = (static_cast<float>(fontCellWidth) - inkWidth) * 0.5f - static_cast<float>(bx0) * scaleX;
    float penWhole = std::floor(penX);
    float shiftX = penX - penWhole;

    int x0, y0, x1, y1;
    stbtt_GetCodepointBitmapBoxSubpixel(&font, codepoint, scaleX, scaleY, shiftX, 0.0f, &x0, &y0, &x1, &y1);
    glyph.width = x1 - x0;
    glyph.height = y1 - y0;
    if (glyph.width <= 0 || glyph.height <= 0) return GlyphImage{};
    std::vector<unsigned char> bytes(static_cast<size_t>(glyph.width * glyph.height), 0);
    stbtt_MakeCodepointBitmapSubpixel(&font, bytes.data(), glyph.width, glyph.height, glyph.width, scaleX, scaleY,
                                      shiftX, 0.0f, codepoint);
    glyph.coverage.resize(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) glyph.coverage[i] = static_cast<float>(bytes[i]) / 255.0f;
    glyph.left = static_cast<int>(penWhole) + x0;
    glyph.top = static_cast<int>(baselineRow) + y0;
    thicken(glyph, extraBold);
    return glyph;
}

void placeInCell(Canvas& strip, int cell, const GlyphImage& glyph) {
    const int margin = fontCellWidth / 32;
    for (int y = 0; y < glyph.height; ++y) {
        int row = glyph.top + y;
        if (row < 0 || row >= fontCellHeight) continue;
        for (int x = 0; x < glyph.width; ++x) {
            int column = glyph.left + x;
            if (column < margin || column >= fontCellWidth - margin) continue;
            Colour& p = pixelAt(strip, cell * fontCellWidth + column, row);
            p.a = std::max(p.a, glyph.coverage[static_cast<size_t>(y * glyph.width + x)]);
        }
    }
}

}  // namespace

bool paintFontStrip(const std::string& fontPath, Canvas& strip, std::string& error) {
    std::vector<unsigned char> fontData;
    if (!readFile(fontPath, fontData)) {
        error = "cannot read font file " + fontPath;
        return false;
    }
    stbtt_fontinfo font;
    int offset = stbtt_GetFontOffsetForIndex(fontData.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&font, fontData.data(), offset)) {
        error = "cannot parse font file " + fontPath;
        return false;
    }
    strip = makeCanvas(fontCellWidth * fontCellCount, fontCellHeight, rgba(1.0f, 1.0f, 1.0f, 0.0f));
    for (int cell = 0; cell < fontCellCount; ++cell) {
        int codepoint = static_cast<unsigned char>(fontCellOrder[cell]);
        if (codepoint == ' ') continue;
        placeInCell(strip, cell, rasterize(font, codepoint));
    }
    return true;
}
