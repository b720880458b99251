// The layout the game tables program hands to the end-to-end scenarios: the font strip's glyph
// order, the lanes' notes, and where the tutorial draws its caption lines at a song time, turned
// into screen rows.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "music/song_tables.h"
#include "render/menu.h"
#include "render/text.h"

namespace {

std::vector<std::string> printed(const std::string& args) {
    std::vector<std::string> lines;
    const std::string command = std::string("'") + std::getenv("BEATLANES_TABLES") + "' " + args + " 2>/dev/null";
    FILE* out = popen(command.c_str(), "r");
    if (!out) return lines;
    std::string line;
    for (int c; (c = std::fgetc(out)) != EOF;) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += static_cast<char>(c);
        }
    }
    pclose(out);
    return lines;
}

TEST(GameTablesLayout, GlyphOrderAndLaneNotesAreTheGames) {
    if (!std::getenv("BEATLANES_TABLES")) GTEST_SKIP() << "BEATLANES_TABLES is not set";
    EXPECT_EQ(printed("glyphs"), std::vector<std::string>{GlyphOrder});
    std::vector<std::string> notes;
    for (int32_t step : BaseScale) notes.push_back(std::to_string(ScaleRootNote + step));
    EXPECT_EQ(printed("lane-notes"), notes);
}

// What the scenarios rely on: tops counted down from the screen's top (an emphasised first line
// near 150, a second line near 300, give or take the sway), texts as drawn (the empty first line
// and the padded "ADB" included), the screen size honoured, nothing once the captions are over.
TEST(GameTablesLayout, CaptionLinesAreGivenInScreenRows) {
    if (!std::getenv("BEATLANES_TABLES")) GTEST_SKIP() << "BEATLANES_TABLES is not set";
    struct Line {
        float scale, x, top, alpha;
        std::string text;
    };
    auto lines = [](const std::string& args) {
        std::vector<Line> found;
        for (const std::string& row : printed("caption-lines " + args)) {
            Line l;
            char text[128] = "";
            if (std::sscanf(row.c_str(), "%f %f %f %f\t%127[^\n]", &l.scale, &l.x, &l.top, &l.alpha, text) >= 4)
                found.push_back({l.scale, l.x, l.top, l.alpha, text});
        }
        return found;
    };
    const std::vector<Line> emphasised = lines("30.5");
    ASSERT_EQ(emphasised.size(), 2u);
    EXPECT_EQ(emphasised[0].text, "Hold down for");
    EXPECT_NEAR(emphasised[0].top, 150, 5);
    EXPECT_EQ(emphasised[1].text, "auto-repeat fire");
    EXPECT_NEAR(emphasised[1].top, 300, 5);
    EXPECT_GT(emphasised[0].alpha, emphasised[1].alpha);

    const std::vector<Line> padded = lines("4.5");
    ASSERT_EQ(padded.size(), 2u);
    EXPECT_EQ(padded[0].text, "");
    EXPECT_EQ(padded[1].text, TutorialCaptions[1].secondLine);

    const std::vector<Line> small = lines("30.5 800 600");
    ASSERT_EQ(small.size(), 2u);
    EXPECT_NEAR(small[1].top, 300, 5);                       // the same distance from the top
    EXPECT_NEAR(small[0].x - emphasised[0].x, -112, 1);      // centred on the narrower screen

    EXPECT_TRUE(lines("150").empty());
}

}  // namespace
