// The glyph table, the layout of text into quads and what each text call draws, without OpenGL:
// the quads come from the pure layout and the drawn texts reach the World's text tap.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "render/text.h"

namespace {

struct DrawnText {
    std::string text;
    float scale, x, y;
    bool outline;
};

std::unique_ptr<World> worldWithFont() {
    auto w = std::make_unique<World>();
    buildGlyphTable(*w);
    return w;
}

void tapInto(World& w, std::vector<DrawnText>& drawn) {
    w.textTap = [&drawn](const char* text, float scale, float x, float y, bool outline) {
        drawn.push_back({text, scale, x, y, outline});
    };
}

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
    for (const Case& c : cases) expectCell(w->glyphTable[static_cast<unsigned char>(c.c)], c.cell, std::string(1, c.c));
}

TEST(GlyphTable, CodesOutsideTheOrderHaveTheZeroRectangle) {
    auto w = worldWithFont();
    const std::string order = GlyphOrder;
    int withCell = 0;
    for (int code = 0; code < GlyphTableSize; ++code) {
        const bool inOrder = code != 0 && order.find(static_cast<char>(code)) != std::string::npos;
        if (inOrder) {
            ++withCell;
            continue;
        }
        expectNoCell(w->glyphTable[code], std::to_string(code));
    }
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
        EXPECT_FLOAT_EQ(quads[i].h, -32);
    }
    EXPECT_FLOAT_EQ(quads.back().x, 100 + 8 * 16);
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
    const float offsets[8][2] = {{-2, -2}, {0, -2}, {2, -2}, {-2, 0}, {2, 0}, {-2, 2}, {0, 2}, {2, 2}};
    const std::vector<GlyphQuad> places = textQuads(*w, 3, 10, 20, "Hi");
    for (int c = 0; c < 2; ++c) {
        for (int k = 0; k < 8; ++k) {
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
    drawText(*w, 1, 0, 0, "%s", "");
    ASSERT_EQ(drawn.size(), 4u);
    EXPECT_EQ(drawn[0].text, "Earth Population: 9876543210");
    EXPECT_FLOAT_EQ(drawn[0].scale, 1.5f);
    EXPECT_FLOAT_EQ(drawn[0].x, 12);
    EXPECT_FLOAT_EQ(drawn[0].y, 34);
    EXPECT_FALSE(drawn[0].outline);
    EXPECT_EQ(drawn[1].text, "80%");
    EXPECT_TRUE(drawn[1].outline);
    EXPECT_EQ(drawn[2].text, std::string(999, 'x'));
    EXPECT_EQ(drawn[3].text, "");
}

TEST(TextDrawing, GlowTextIsDrawnVerbatimOutlineFirst) {
    auto w = worldWithFont();
    std::vector<DrawnText> drawn;
    tapInto(*w, drawn);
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
