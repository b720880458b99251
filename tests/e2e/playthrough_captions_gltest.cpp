// The play-through's captions in their order: a tutorial started from the menu of the fully
// started game (real loadAssets in a hidden window), played for two minutes of song the way the
// captions say, drawn with renderFrame. What the overlay draws is read through the
// text tap, so the order in which the captions come up is known exactly; the play-through tests
// of the real binary look for each of them on screen.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/menu.h"
#include "render/scene.h"
#include "support/gl_test.h"
#include "support/harness.h"

namespace {

constexpr int Width = 1024, Height = 768;

// Caption lines glow at scale 2.5 with a wobble of 5 %; nothing else in the overlay is that size.
bool isCaptionScale(float scale) { return scale > 2.3f && scale < 2.7f; }

constexpr double PlayedSeconds = 120.0;  // of song

// What a player reads in the first two minutes of the tutorial, in order: every caption line
// with text, row by row, from the game's own caption table.
std::vector<std::string> tutorialReading() {
    std::vector<std::string> lines;
    for (const TutorialCaption& row : TutorialCaptions) {
        if (!row.firstLine || row.start >= PlayedSeconds) break;
        if (*row.firstLine) lines.push_back(row.firstLine);
        if (row.secondLine && *row.secondLine) lines.push_back(row.secondLine);
    }
    return lines;
}

class PlaythroughCaptions : public GlWindowTest<Width, Height> {
protected:
    // Plays menuItem for two minutes of song with F held, drawing the frames, doing what the
    // captions ask: sweep the lanes, tap and hold the left button, then the right, then both.
    // Returns the caption lines as they first came up.
    std::vector<std::string> playTwoMinutes(int menuItem) {
        HarnessOptions options;
        options.fullStartup = true;
        Harness h(options);
        std::vector<std::string> seen;
        h.w.textTap = [&seen](const char* text, float scale, float, float, bool outline) {
            if (outline || !isCaptionScale(scale) || !*text) return;
            for (const std::string& line : seen)
                if (line == text) return;
            seen.push_back(text);
        };
        h.selectMenuItem(menuItem);
        h.setKey(Key::F, true);
        int sweep = 0;
        while (h.w.songTime < PlayedSeconds) {
            const double t = h.w.songTime;
            h.pointAtLane(4 + (sweep++ / 4) % 8);
            const bool tapLeft = t >= 16 && t < 30 && sweep % 8 == 0;
            const bool tapRight = t >= 43 && t < 66 && sweep % 8 == 0;
            (tapLeft || (t >= 30 && t < 38) || t >= 83 ? h.press(MouseButton::Left) : h.release(MouseButton::Left));
            (tapRight || (t >= 66 && t < 79) || t >= 83 ? h.press(MouseButton::Right) : h.release(MouseButton::Right));
            h.step();
            // Every caption shows for three seconds or more: a frame drawn every half second
            // sees each one several times.
            if (sweep % 4) continue;
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            renderFrame(h.w);
        }
        glFinish();
        return seen;
    }
};

TEST_F(PlaythroughCaptions, TheTutorialShowsEveryCaptionInOrder) {
    const std::vector<std::string> reading = tutorialReading();
    ASSERT_FALSE(reading.empty());
    EXPECT_EQ(playTwoMinutes(MenuTutorial), reading);
}

TEST_F(PlaythroughCaptions, PlayShowsNone) { EXPECT_TRUE(playTwoMinutes(MenuPlay).empty()); }

}  // namespace
