// Where the menu items and the tutorial captions go, without a display.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "render/menu.h"
#include "render/text.h"

namespace {

TEST(Menu, ItemCornersOnTheGameWindow) {
    struct Case {
        int index, selection;
        float scale, x, y;
    };
    // y grows upwards and the items stand 128 pixels apart, a sixth of the height. Selecting
    // "Play" raises its scale from 3.8 to 4.5, which moves its corner from 152 to 180 pixels left
    // of the centre and up by 11.2. Selections 9 and -1 match no item, so nothing is enlarged.
    const Case cases[] = {
        {1, 9, 3.8f, 360.0f, 460.8f},   // "Play", nothing under the pointer
        {1, 1, 4.5f, 332.0f, 472.0f},   // "Play" selected
        {0, 1, 3.8f, 253.6f, 588.8f},   // "Tutorial" beside a selected "Play"
        {0, 0, 4.5f, 206.0f, 600.0f},
        {2, -1, 3.8f, 360.0f, 332.8f},  // "Exit"
        {2, 2, 4.5f, 332.0f, 344.0f},
    };
    for (const Case& c : cases) {
        const TextPlacement p = menuItemPlacement(c.index, c.selection, 1024, 768);
        EXPECT_STREQ(p.text, MenuItems[c.index].text);
        EXPECT_FLOAT_EQ(p.scale, c.scale) << "item " << c.index << " selection " << c.selection;
        EXPECT_NEAR(p.x, c.x, 1e-3f) << "item " << c.index << " selection " << c.selection;
        EXPECT_NEAR(p.y, c.y, 1e-3f) << "item " << c.index << " selection " << c.selection;
        EXPECT_FLOAT_EQ(p.alpha, 0.8f);
    }
}

TEST(Menu, OddWindowSizesDivideInWholePixels) {
    // 3 * 767 / 4 = 575 and (767 / 2) / 3 = 127 in whole numbers; 1023 / 2 = 511.
    const TextPlacement p = menuItemPlacement(1, 9, 1023, 767);
    EXPECT_NEAR(p.x, 511.0f - 152.0f, 1e-3f);
    // Dividing in fractions would give 575.25 - 127.83 + 12.8, about 0.58 lower and far outside
    // the tolerance.
    EXPECT_NEAR(p.y, 575.0f - 127.0f + 12.8f, 1e-3f);
}

// The song time is set as well as the mode, because the tests expect the captions' pulse and sway
// to follow it.
std::unique_ptr<World> tutorialAt(double t) {
    auto w = std::make_unique<World>();
    w->tutorialMode = true;
    w->inMenu = false;
    w->songTime = t;
    return w;
}

// The buffer has room for the most lines there can be, and the returned count says how many were
// filled; only those are copied out.
std::vector<TextPlacement> captionsAt(const World& w, double t) {
    TextPlacement lines[MaxCaptionLines];
    const int count = tutorialCaptionLines(w, t, 1024, 768, lines);
    return std::vector<TextPlacement>(lines, lines + count);
}

// Compares the characters, not the pointers, and returns null when the line is not drawn. The
// result points into the caller's vector, which must outlive it.
const TextPlacement* findLine(const std::vector<TextPlacement>& lines, const char* text) {
    for (const TextPlacement& line : lines)
        if (std::strcmp(line.text, text) == 0) return &line;
    return nullptr;
}

// The brightness of a caption before its fade and its own factors. It swings between 0.375, where
// the sine is 1, and 0.75, where it is -1.
float fullAlphaAt(double t) { return (1.0f - (std::sin(4.0f * static_cast<float>(t)) + 1.0f) * 0.25f) * 0.75f; }

TEST(Tutorial, FirstCaptionHoldsThenFadesOut) {
    struct Case {
        double t;
        float fade;  // of "Move mouse sideways"; 0 means not drawn
    };
    // The caption holds for two seconds, then fades evenly over the third: at 2.5 half is left, at
    // 2.9 a tenth.
    const Case cases[] = {{0.0, 1.0f}, {1.0, 1.0f}, {2.0, 1.0f}, {2.5, 0.5f}, {2.9, 0.1f}, {3.0, 0.0f}, {3.5, 0.0f}};
    for (const Case& c : cases) {
        auto w = tutorialAt(c.t);
        const auto lines = captionsAt(*w, c.t);
        const TextPlacement* line = findLine(lines, "Move mouse sideways");
        // A caption that has faded out must be missing from the list, not present with an alpha of
        // 0.
        if (c.fade == 0.0f) {
            EXPECT_EQ(line, nullptr) << "T = " << c.t;
            continue;
        }
        ASSERT_NE(line, nullptr) << "T = " << c.t;
        EXPECT_NEAR(line->alpha, fullAlphaAt(c.t) * c.fade, 1e-4f) << "T = " << c.t;
    }
}

TEST(Tutorial, RowsOneAndTwoShowTogether) {
    auto w = tutorialAt(6.0);
    const auto lines = captionsAt(*w, 6.0);
    const TextPlacement* adb = findLine(lines, "ADB             ");
    const TextPlacement* base = findLine(lines, "Automatic Defense Base");
    ASSERT_NE(adb, nullptr);
    ASSERT_NE(base, nullptr);
    EXPECT_NE(findLine(lines, ""), nullptr);  // row 1's empty first line is drawn (as nothing)
    // The second line hangs 100 pixels under the first; the trailing spaces pull "ADB" well left
    // of the centre, under the long line's first words.
    EXPECT_FLOAT_EQ(base->y - adb->y, 100.0f);
    EXPECT_LT(adb->x + 3 * 40.0f * adb->scale / 2.5f, 512.0f - 150.0f);
    EXPECT_GT(adb->x, base->x);
}

TEST(Tutorial, PlacementPulseWobbleAndSway) {
    const double t = 31.0;  // row 8, "Hold down for" / "auto-repeat fire", with emphasis
    auto w = tutorialAt(t);
    const auto lines = captionsAt(*w, t);
    ASSERT_EQ(lines.size(), 2u);
    const float song = static_cast<float>(t);
    const float m = 1.0f + 0.05f * std::sin(3.0f * song);
    const float sx = 6.0f * std::sin(song / 8.0f), sy = 4.0f * std::cos(song / 8.0f);
    // Widths are cut to whole pixels and then halved in whole numbers. Here m is about 0.953, so
    // the first line is 495 wide and moves 247 left, not 247.5.
    const int w1 = static_cast<int>(40 * 13 * m), w2 = static_cast<int>(40 * 16 * m);

    EXPECT_STREQ(lines[0].text, "Hold down for");
    EXPECT_FLOAT_EQ(lines[0].scale, 2.5f * m);
    EXPECT_FLOAT_EQ(lines[0].x, 512.0f + sx - static_cast<float>(w1 / 2));
    EXPECT_FLOAT_EQ(lines[0].y, 768.0f - 150.0f + sy);  // raised by the emphasis
    EXPECT_NEAR(lines[0].alpha, fullAlphaAt(t) * 0.8f, 1e-5f);

    EXPECT_STREQ(lines[1].text, "auto-repeat fire");
    EXPECT_FLOAT_EQ(lines[1].x, 512.0f + sx - static_cast<float>(w2 / 2));
    // With emphasis the lines stand 150 pixels apart, where rows without it have 100.
    EXPECT_FLOAT_EQ(lines[1].y, 768.0f - 300.0f + sy);
    // The second line carries the row's factor of 0.8 and a further 0.7 of its own.
    EXPECT_NEAR(lines[1].alpha, fullAlphaAt(t) * 0.8f * 0.7f, 1e-5f);
}

TEST(Tutorial, EveryRowShowsForItsHoldAndTheSequenceEnds) {
    struct Case {
        double t;
        std::vector<std::string> shown;
    };
    // The lists are compared in drawing order, and an empty first line counts as an entry. The
    // times include a gap between rows (15.6) and several after the end, where nothing may start
    // again.
    const Case cases[] = {
        {4.5,   {"", "ADB             "}},
        {10.0,  {"Base defends green lanes"}},
        {14.4,  {"", "You defend blue lanes"}},
        {15.6,  {}},
        {113.0, {"GOOD LUCK"}},
        {116.0, {}},
        {199.0, {}},
        {200.5, {}},
    };
    for (const Case& c : cases) {
        auto w = tutorialAt(c.t);
        std::vector<std::string> shown;
        for (const TextPlacement& line : captionsAt(*w, c.t)) shown.push_back(line.text);
        EXPECT_EQ(shown, c.shown) << "T = " << c.t;
    }
}

TEST(Tutorial, NormalGameNeverShowsCaptions) {
    // Other tests find a caption at each of these times in tutorial mode, so the mode alone must
    // account for the empty lists.
    for (double t : {0.0, 2.0, 6.0, 31.0, 113.0}) {
        auto w = tutorialAt(t);
        w->tutorialMode = false;
        EXPECT_TRUE(captionsAt(*w, t).empty()) << "T = " << t;
    }
}

TEST(Tutorial, CaptionTextsUseOnlyCharactersOfTheFont) {
    // The font has no cells for J, Q, X and Z; a caption using one would show a blank box.
    const char* order = " 0123456789.ABCDEFGHI=KLMNOP:RSTUVW-Y,abcdefghijklmnopqrstuvwxyz";
    for (const TutorialCaption& row : TutorialCaptions)
        for (const char* line : {row.firstLine, row.secondLine}) {
            // A null line means the row has no such line, unlike an empty one, which is still
            // placed.
            if (!line) continue;
            for (const char* c = line; *c; ++c) EXPECT_NE(std::strchr(order, *c), nullptr) << line;
        }
    // The 13 spaces after "ADB" place it on the screen, so trimming them would move it.
    EXPECT_EQ(std::strlen(TutorialCaptions[1].secondLine), 16u);
}

TEST(Paused, TitleAndHintCentredOnScreenInTheFontsCharacters) {
    TextPlacement lines[PausedLineCount];
    pausedLines(1024, 768, lines);
    EXPECT_STREQ(lines[0].text, "Paused");
    for (const TextPlacement& line : lines) {
        // Every character takes one advance, spaces included, so the width follows from the length
        // alone.
        const float width = line.scale * GlyphAdvance * static_cast<float>(std::strlen(line.text));
        EXPECT_FLOAT_EQ(line.x + width / 2, 512.0f) << line.text;
        EXPECT_GE(line.x, 0.0f) << line.text;
        EXPECT_LE(line.x + width, 1024.0f) << line.text;
        for (const char* c = line.text; *c; ++c) EXPECT_NE(std::strchr(GlyphOrder, *c), nullptr) << line.text;
    }
    // The title's letters hang down from its y and end above the hint's top.
    EXPECT_GT(lines[0].y - lines[0].scale * GlyphHeight, lines[1].y);
    // 384 is the middle of the window: the title starts above it and the hint below.
    EXPECT_GT(lines[0].y, 384.0f);
    EXPECT_LT(lines[1].y, 384.0f);
}

}  // namespace
