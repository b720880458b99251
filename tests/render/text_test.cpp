// The glyph table, the layout of text into quads and what each text call draws, without OpenGL:
// the quads come from the pure layout and the drawn texts reach the World's text tap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "render/text.h"

namespace {

// Checks text rendering in three steps: the table from characters to cells of a font strip, the
// quads laid out from that table, and the cutting of those quads to a glyph's ink. Each test
// builds its own World with a fresh glyph table, so nothing carries over between them. Layout
// tests compare returned quads with hand-worked positions. Drawing tests install a tap on the
// World before the first text call, then read back the recorded calls in order.
struct DrawnText {
    std::string text;
    float scale, x, y;
    bool outline;
};

// Layout looks glyphs up in the World's table, so it is built here before a test asks for quads.
std::unique_ptr<World> worldWithFont() {
    auto w = std::make_unique<World>();
    buildGlyphTable(*w);
    return w;
}

// The tap holds a reference to the vector, so the vector must outlive every text call made on this
// World. The text is copied into a string because the pointer may refer to a buffer that lasts
// only as long as the call.
void tapInto(World& w, std::vector<DrawnText>& drawn) {
    w.textTap = [&drawn](const char* text, float scale, float x, float y, bool outline) {
        drawn.push_back({text, scale, x, y, outline});
    };
}

// The strip has 64 equal cells, and the rectangle is inset by 1/32 of a cell on the left and right
// so that sampling keeps off the neighbours. For cell 12, s runs from 12.03125/64 to 12.96875/64,
// while t spans the full height.
void expectCell(const Glyph& g, int cell, const std::string& what) {
    EXPECT_FLOAT_EQ(g.s0, (cell + 1.0f / 32) / 64) << what;
    EXPECT_FLOAT_EQ(g.s1, (cell + 1 - 1.0f / 32) / 64) << what;
    EXPECT_EQ(g.t0, 0.0f) << what;
    EXPECT_EQ(g.t1, 1.0f) << what;
}

void expectNoCell(const Glyph& g, const std::string& what) {
    EXPECT_EQ(g.s0, 0.0f) << what;
    EXPECT_EQ(g.t0, 0.0f) << what;
    EXPECT_EQ(g.s1, 0.0f) << what;
    EXPECT_EQ(g.t1, 0.0f) << what;
}

TEST(GlyphTable, EachCharacterOfTheOrderGetsItsCell) {
    auto w = worldWithFont();
    struct Case {
        char c;
        int cell;
    };
    const Case cases[] = {
        {' ', 0},  {'0', 1},  {'9', 10}, {'.', 11}, {'A', 12}, {'I', 20}, {'=', 21}, {'K', 22},
        {'P', 27}, {':', 28}, {'R', 29}, {'W', 34}, {'-', 35}, {'Y', 36}, {',', 37}, {'a', 38},
        {'z', 63},
    };
    // The cast to unsigned char keeps the index from going negative for codes above 127 where char
    // is signed.
    for (const Case& c : cases) expectCell(w->glyphTable[static_cast<unsigned char>(c.c)], c.cell, std::string(1, c.c));
}

TEST(GlyphTable, CodesOutsideTheOrderHaveTheZeroRectangle) {
    auto w = worldWithFont();
    const std::string order = GlyphOrder;
    int withCell = 0;
    for (int code = 0; code < GlyphTableSize; ++code) {
        // Code 0 counts as outside the order, since it ends a string and is never a character in
        // one.
        const bool inOrder = code != 0 && order.find(static_cast<char>(code)) != std::string::npos;
        if (inOrder) {
            ++withCell;
            continue;
        }
        expectNoCell(w->glyphTable[code], std::to_string(code));
    }
    // The loop counts codes, not positions in the order, so a character listed twice would count
    // once and bring the total below 64.
    EXPECT_EQ(withCell, 64);
    for (char c : {'J', 'Q', 'X', 'Z', '%', '\n', '!'})
        expectNoCell(w->glyphTable[static_cast<unsigned char>(c)], std::string(1, c));
    expectNoCell(w->glyphTable[0xE9], "code 233");
}

TEST(TextLayout, PenAdvancesAFullCellPerCharacter) {
    auto w = worldWithFont();
    const std::vector<GlyphQuad> quads = textQuads(*w, 1, 100, 700, "TIME SLOW");
    ASSERT_EQ(quads.size(), 9u);
    for (size_t i = 0; i < quads.size(); ++i) {
        EXPECT_FLOAT_EQ(quads[i].x, 100 + 16.0f * i);
        EXPECT_FLOAT_EQ(quads[i].y, 700);
        EXPECT_FLOAT_EQ(quads[i].w, 16);
        // The height is negative because y is the top edge and the quad hangs below it: from 700
        // down to 668.
        EXPECT_FLOAT_EQ(quads[i].h, -32);
    }
    EXPECT_FLOAT_EQ(quads.back().x, 100 + 8 * 16);
    // The ninth character starts at 100 + 8 * 16 = 228 and ends 16 further on, at 244.
    EXPECT_FLOAT_EQ(quads.back().x + quads.back().w, 244);
    // The space is a cell like any other: drawn, and advanced over.
    EXPECT_FLOAT_EQ(quads[4].s0, w->glyphTable[static_cast<unsigned char>(' ')].s0);
}

TEST(TextLayout, LettersWithoutCellsStillTakeTheirPlace) {
    auto w = worldWithFont();
    const std::vector<GlyphQuad> quads = textQuads(*w, 1, 0, 100, "JAZZ");
    ASSERT_EQ(quads.size(), 4u);
    const Glyph& a = w->glyphTable[static_cast<unsigned char>('A')];
    EXPECT_FLOAT_EQ(quads[1].s0, a.s0);
    EXPECT_FLOAT_EQ(quads[1].s1, a.s1);
    EXPECT_FLOAT_EQ(quads[1].t1, 1);
    // J and both Zs have no cell, so they get the zero rectangle but keep their quads; the word is
    // still 4 * 16 = 64 wide.
    for (int i : {0, 2, 3}) {
        EXPECT_EQ(quads[i].s0, 0.0f);
        EXPECT_EQ(quads[i].t0, 0.0f);
        EXPECT_EQ(quads[i].s1, 0.0f);
        EXPECT_EQ(quads[i].t1, 0.0f);
    }
    EXPECT_FLOAT_EQ(quads[3].x + quads[3].w - quads[0].x, 64);
    // No special treatment of any character, the newline included.
    EXPECT_EQ(textQuads(*w, 1, 0, 0, "a\nb").size(), 3u);
}

TEST(TextLayout, ScaleTwoCoversThirtyTwoBySixtyFourBelowAndRight) {
    auto w = worldWithFont();
    const std::vector<GlyphQuad> quads = textQuads(*w, 2, 50, 400, "Ok");
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_FLOAT_EQ(quads[0].w, 32);
    EXPECT_FLOAT_EQ(quads[0].h, -64);
    EXPECT_FLOAT_EQ(quads[1].x, 82);
    EXPECT_FLOAT_EQ(quads[1].y, 400);
}

TEST(TextLayout, OutlineIsEightUnscaledShiftsAroundEachCharacter) {
    auto w = worldWithFont();
    const std::vector<GlyphQuad> quads = outlineQuads(*w, 3, 10, 20, "Hi");
    ASSERT_EQ(quads.size(), 16u);
    // Shifts run row by row from the lowest y, leaving out the centre. They stay at 2 units
    // although the scale is 3, while the quads themselves grow to 48 by 96.
    const float offsets[8][2] = {{-2, -2}, {0, -2}, {2, -2}, {-2, 0}, {2, 0}, {-2, 2}, {0, 2}, {2, 2}};
    const std::vector<GlyphQuad> places = textQuads(*w, 3, 10, 20, "Hi");
    for (int c = 0; c < 2; ++c) {
        for (int k = 0; k < 8; ++k) {
            // All eight copies of one character come before the next character's, so copy k of
            // character c is at c * 8 + k.
            const GlyphQuad& q = quads[c * 8 + k];
            EXPECT_FLOAT_EQ(q.x, places[c].x + offsets[k][0]) << c << " " << k;
            EXPECT_FLOAT_EQ(q.y, places[c].y + offsets[k][1]) << c << " " << k;
            EXPECT_FLOAT_EQ(q.w, 48);
            EXPECT_FLOAT_EQ(q.h, -96);
            EXPECT_FLOAT_EQ(q.s0, places[c].s0);
        }
    }
}

TEST(TextLayout, EmptyTextHasNoQuads) {
    auto w = worldWithFont();
    EXPECT_TRUE(textQuads(*w, 1, 0, 0, "").empty());
    EXPECT_TRUE(outlineQuads(*w, 1, 0, 0, "").empty());
}

TEST(TextDrawing, FormatsIntoTheBoundedBuffer) {
    auto w = worldWithFont();
    std::vector<DrawnText> drawn;
    tapInto(*w, drawn);
    drawText(*w, 1.5f, 12, 34, "Earth Population: %.0f", 9876543210.0);
    drawTextOutline(*w, 1, 0, 0, "%d%%", 80);
    drawText(*w, 1, 0, 0, "%s", std::string(2000, 'x').c_str());
    // An empty text still reaches the tap, although its layout has no quads.
    drawText(*w, 1, 0, 0, "%s", "");
    ASSERT_EQ(drawn.size(), 4u);
    EXPECT_EQ(drawn[0].text, "Earth Population: 9876543210");
    EXPECT_FLOAT_EQ(drawn[0].scale, 1.5f);
    EXPECT_FLOAT_EQ(drawn[0].x, 12);
    EXPECT_FLOAT_EQ(drawn[0].y, 34);
    EXPECT_FALSE(drawn[0].outline);
    EXPECT_EQ(drawn[1].text, "80%");
    EXPECT_TRUE(drawn[1].outline);
    // 2000 characters are cut to 999, which leaves room for the terminator in a buffer of 1000.
    EXPECT_EQ(drawn[2].text, std::string(999, 'x'));
    EXPECT_EQ(drawn[3].text, "");
}

TEST(TextDrawing, GlowTextIsDrawnVerbatimOutlineFirst) {
    auto w = worldWithFont();
    std::vector<DrawnText> drawn;
    tapInto(*w, drawn);
    // The percent signs must come through untouched. Used as a format, "%s" and "%n" would read
    // arguments that were never passed.
    const char* texts[] = {"TIME SLOW", "100% %s%n%d%%", "%", ""};
    for (const char* text : texts) {
        drawn.clear();
        drawGlowText(*w, 2, 300, 500, text, 0.5f);
        ASSERT_EQ(drawn.size(), 2u) << text;
        EXPECT_EQ(drawn[0].text, text);
        EXPECT_TRUE(drawn[0].outline);
        EXPECT_EQ(drawn[1].text, text);
        EXPECT_FALSE(drawn[1].outline);
        for (const DrawnText& d : drawn) {
            EXPECT_FLOAT_EQ(d.scale, 2);
            EXPECT_FLOAT_EQ(d.x, 300);
            EXPECT_FLOAT_EQ(d.y, 500);
        }
    }
}

}  // namespace

namespace {

// Texture coordinate (s, t) shown at overlay point (px, py) of a quad.
std::pair<float, float> texelAt(const GlyphQuad& q, float px, float py) {
    // Below the top edge both py - q.y and q.h are negative, so their ratio still runs from 0 to
    // 1. With y 500 and h -80, point 460 gives 0.5. The quad's width and height must not be zero.
    return {q.s0 + (q.s1 - q.s0) * (px - q.x) / q.w, q.t0 + (q.t1 - q.t0) * (py - q.y) / q.h};
}

}  // namespace

// A glyph's quad cut to its ink shows the same texture coordinate at every point it keeps, keeps
// every point within filtering reach of the ink at the levels its size samples, and lies inside
// the whole quad.
TEST(TextInk, CutQuadsKeepTheirMappingAndTheFilteringReach) {
    auto w = worldWithFont();
    const int wide = 4096, high = 128;  // the game's strip: cells of 64 x 128 texels
    const Glyph& a = w->glyphTable[static_cast<unsigned char>('A')];
    // The inset makes the product 12.03125, which truncates to cell 12.
    const int cell = static_cast<int>(a.s0 * 64);
    const GlyphInk ink = {cell * 64 + 6, 25, cell * 64 + 58, 102};
    struct Case {
        float scale;
        float reach;  // top-level texels kept beyond the ink on every side
    };
    const Case cases[] = {
        // scale  reach: 4 x 2^floor(lod + 1/2), lod = log2(4 / scale)
        {4.5f,    4},    // magnified
        {3.8f,    4},
        {2.5f,    8},    // lod 0.68: levels 0 and 1
        {2.0f,    8},
        {1.2f,    16},
        {0.5f,    32},   // lod 3: the whole cell is kept
    };
    for (const Case& c : cases) {
        const GlyphQuad whole = textQuads(*w, c.scale, 100.3f, 500.7f, "A")[0];
        const GlyphQuad cut = inkQuad(whole, ink, wide, high);
        const std::string what = "scale " + std::to_string(c.scale);
        EXPECT_GE(cut.s0, whole.s0) << what;
        EXPECT_LE(cut.s1, whole.s1) << what;
        EXPECT_GE(cut.t0, whole.t0) << what;
        EXPECT_LE(cut.t1, whole.t1) << what;
        EXPECT_NEAR(cut.s0, std::max(whole.s0, (ink.left - c.reach) / wide), 1e-6f) << what;
        // The bottom edge tells the reaches apart: 102 + 4, 8 and 16 give texels 106, 110 and 118,
        // and 134 is held to 128. On the left, 774 - 4 = 770 is already the whole quad's inset
        // edge, so larger reaches are clamped there.
        EXPECT_NEAR(cut.t1, std::min(whole.t1, (ink.bottom + c.reach) / high), 1e-6f) << what;
        // Both corners, and a point inside, show what the whole quad shows there.
        for (const auto& at : {std::pair<float, float>{cut.x, cut.y}, {cut.x + cut.w, cut.y + cut.h},
                               {cut.x + 0.3f * cut.w, cut.y + 0.6f * cut.h}}) {
            const auto fromCut = texelAt(cut, at.first, at.second);
            const auto fromWhole = texelAt(whole, at.first, at.second);
            // One texel is 1/4096 wide in s, about 0.00024, so this tolerance is far below a
            // texel.
            EXPECT_NEAR(fromCut.first, fromWhole.first, 1e-6f) << what;
            EXPECT_NEAR(fromCut.second, fromWhole.second, 1e-6f) << what;
        }
    }
    // Copy 3 is the one shifted by (-2, 0).
    const GlyphQuad outline = outlineQuads(*w, 2.5f, 10, 300, "A")[3];
    EXPECT_LT(std::fabs(inkQuad(outline, ink, wide, high).h), std::fabs(outline.h)) << "outline copies are cut too";
}

TEST(TextInk, BlankCellsVanishAndUnmeasuredOrCelllessGlyphsStayWhole) {
    auto w = worldWithFont();
    const GlyphQuad space = textQuads(*w, 2.5f, 10, 300, " ")[0];
    EXPECT_EQ(inkQuad(space, GlyphInk{}, 4096, 128).w, 0.0f) << "no ink: nothing to draw";
    const GlyphInk ink = {800, 20, 840, 100};
    const GlyphQuad a = textQuads(*w, 2.5f, 10, 300, "A")[0];
    // A strip size of 0 by 0 means the ink was not measured, so the quad comes back uncut whatever
    // ink is passed.
    const GlyphQuad unmeasured = inkQuad(a, ink, 0, 0);
    EXPECT_EQ(unmeasured.w, a.w);
    EXPECT_EQ(unmeasured.s0, a.s0);
    // With s0 equal to s1, strip texels cannot be mapped back to positions on the quad, so there
    // is nothing to cut by.
    const GlyphQuad j = textQuads(*w, 2.5f, 10, 300, "J")[0];  // the zero rectangle
    const GlyphQuad cellless = inkQuad(j, ink, 4096, 128);
    EXPECT_EQ(cellless.w, j.w);
    EXPECT_EQ(cellless.x, j.x);
}
