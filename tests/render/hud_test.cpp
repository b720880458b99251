// HUD: the grouped population count, the status lines, the population display, the banners'
// geometry and the slow-time cue, all worked out without a display.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "game/powerups.h"
#include "music/note_scheduler.h"
#include "render/hud.h"

namespace {

// A world in play with the given window size and everything else at its start values. Tests set
// the timers, ages or times they need on top of it, so no window or OpenGL context is involved.
std::unique_ptr<World> playWorld(int width = 1024, int height = 768) {
    auto w = std::make_unique<World>();
    w->inMenu = false;
    w->windowWidth = width;
    w->windowHeight = height;
    return w;
}

std::string spaces(int n) { return std::string(n, ' '); }

// A missing leading group leaves three spaces and no comma, so the text narrows with the commas:
// 15 characters with three of them, 14 with two, 13 for 5,000 and 12 for 123. A negative value
// skips the grouping and follows nine spaces, padded to at least three characters.
TEST(Hud, FormatGroupedWritesGroupsOfThree) {
    struct Case {
        double value;
        std::string text;
    };
    const Case cases[] = {
        {1.0e10,                  " 10,000,000,000"},
        {5000,                    spaces(8) + "5,000"},
        {123,                     spaces(9) + "123"},
        {0,                       spaces(11) + "0"},
        {1.0e10 - 500 * 2.0e7,    spaces(11) + "0"},          // after 500 Earth impacts
        {-5,                      spaces(9) + " -5"},
        {-20000000,               spaces(9) + "-20000000"},   // signed, without grouping
        {-3.5e9,                  spaces(9) + "-3500000000"}, // beyond 32 bits
        {1234567890,              "  1,234,567,890"},
        {9999999999,              "  9,999,999,999"},
        {1000000000,              "  1,000,000,000"},
        {999999999,               spaces(3) + "999,999,999"},
        {7000123,                 spaces(3) + "  7,000,123"},
        {1000,                    spaces(6) + "  1,000"},
        {999,                     spaces(9) + "999"},
        {42.9,                    spaces(9) + " 42"},         // the units are truncated
    };
    for (const Case& c : cases) EXPECT_EQ(formatGrouped(c.value), c.text) << c.value;
}

// Both arguments are char pointers, so EXPECT_EQ compares addresses, not text. A caller has to
// copy the first result before calling formatGrouped again: here "5,000" has already become "123".
TEST(Hud, FormatGroupedOverwritesOneBuffer) {
    const char* first = formatGrouped(5000);
    const char* second = formatGrouped(123);
    EXPECT_EQ(first, second);
    EXPECT_EQ(std::string(first), spaces(9) + "123");
}

TEST(Hud, StatusLinesShowFrameTimeMeasureAndSongTime) {
    auto w = playWorld();
    w->songTime = 100.0;
    w->rawFrameDt = 0.0167f;
    const auto lines = statusLines(*w);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, " Frame rate  16.7ms/frame ");
    EXPECT_EQ(lines[1].text, " Measure: 62  Time:    100");
    for (const HudText& line : lines) {
        EXPECT_EQ(line.scale, 0.5f);
        EXPECT_EQ(line.x, 10);
        EXPECT_EQ(line.alpha, 0.55f);
    }
    EXPECT_EQ(lines[0].y, 20);
    EXPECT_EQ(lines[1].y, 30);
}

// The expected numbers fit a measure of 1.6 s, cut down to whole measures: 1.5 / 1.6 is still 0,
// 1.7 / 1.6 gives 1, and 1999.9 / 1.6 = 1249.9 gives 1249. The time beside it is rounded instead,
// so 1.5 s reads 2 while the measure is still 0.
TEST(Hud, MeasureCountsEightBeatsAndTimeIsRounded) {
    struct Case {
        double songTime;
        int measure;
        const char* line;
    };
    const Case cases[] = {
        {0.0,      0,    " Measure: 0  Time:      0"},
        {1.5,      0,    " Measure: 0  Time:      2"},
        {1.7,      1,    " Measure: 1  Time:      2"},
        {120.1,    75,   " Measure: 75  Time:    120"},
        {1999.9,   1249, " Measure: 1249  Time:   2000"},
    };
    for (const Case& c : cases) {
        auto w = playWorld();
        w->songTime = c.songTime;
        EXPECT_EQ(measureNumber(*w), c.measure) << c.songTime;
        EXPECT_EQ(songPositionText(*w), c.line);
    }
}

// The number is padded to five characters and widens when it needs more, so 1000.0 takes six and
// pushes the unit one place to the right.
TEST(Hud, FrameTimeShowsTheRawStepWithTheTimeKeys) {
    auto w = playWorld();
    w->rawFrameDt = 1.0f;  // F held: shown before the clamp
    EXPECT_EQ(frameTimeText(*w), " Frame rate 1000.0ms/frame ");
    w->rawFrameDt = 0.001f;  // S held
    EXPECT_EQ(frameTimeText(*w), " Frame rate   1.0ms/frame ");
}

// On a window 768 high the title lies 10 pixels below the top edge and the count 40. On the menu
// the list is empty, not filled with invisible items.
TEST(Hud, PopulationIsShownAtTheTopCentreInPlayOnly) {
    auto w = playWorld(1024, 768);
    w->population = 5000;
    const auto items = populationDisplay(*w);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].text, "Earth Population");
    EXPECT_EQ(items[0].scale, 1.2f);
    EXPECT_EQ(items[0].x, 352);
    EXPECT_EQ(items[0].y, 758);
    EXPECT_EQ(items[1].text, spaces(8) + "5,000");
    EXPECT_EQ(items[1].scale, 2.0f);
    EXPECT_EQ(items[1].x, 252);
    EXPECT_EQ(items[1].y, 728);
    for (const HudText& item : items) EXPECT_EQ(item.alpha, 0.65f);

    w->inMenu = true;
    EXPECT_TRUE(populationDisplay(*w).empty());
}

// Scale is 3.5 + age and alpha is 0.5 - age / 4, so the text would reach alpha 0 just as it is
// dropped at age 2. With nine characters of 16 units, half the width is 72 * scale: 252 at the
// start and 324 at age 1, which moves x from 260 to 188.
TEST(Hud, SlowTimeBannerGrowsAndFadesOverTwoSeconds) {
    auto w = playWorld(1024, 768);
    grantPowerup(*w, TimeSlow);
    auto banners = powerupBanners(*w);
    ASSERT_EQ(banners.size(), 1u);
    EXPECT_EQ(banners[0].text, "TIME SLOW");
    EXPECT_EQ(banners[0].scale, 3.5f);
    EXPECT_EQ(banners[0].alpha, 0.5f);
    EXPECT_EQ(banners[0].x, 512 - 252);
    EXPECT_EQ(banners[0].y, 192);

    w->powerupAge[TimeSlow] = 1.0f;
    banners = powerupBanners(*w);
    ASSERT_EQ(banners.size(), 1u);
    EXPECT_EQ(banners[0].scale, 4.5f);
    EXPECT_EQ(banners[0].alpha, 0.25f);
    EXPECT_EQ(banners[0].x, 512 - 72 * 4.5f);

    w->powerupAge[TimeSlow] = 2.0f;
    EXPECT_TRUE(powerupBanners(*w).empty()) << "gone at age 2";
}

// Odd sizes show that the halves and quarters are taken in whole pixels: 1023 / 2 is 511 and 767 /
// 4 is 191. Half of the 14 characters is 112 units, so x is 511 - 392 = 119.
TEST(Hud, BannersAreCentredOnOddWindowSizes) {
    auto w = playWorld(1023, 767);
    grantPowerup(*w, SoulHarvester);
    const auto banners = powerupBanners(*w);
    ASSERT_EQ(banners.size(), 1u);
    EXPECT_EQ(banners[0].text, "SOUL HARVESTER");
    EXPECT_EQ(banners[0].x, 511 - 112 * 3.5f);  // W / 2 in whole pixels
    EXPECT_EQ(banners[0].y, 191);
    EXPECT_EQ(banners[0].alpha, 0.5f);
    // 14 characters of 16 units: the banner's middle is the window's middle.
    EXPECT_EQ(banners[0].x + 14 * 16 * banners[0].scale / 2, 511);
}

// This banner runs on the remaining time, not the age, and shows only strictly between 0 and 2 s.
// It shrinks as it gets clearer: scale is 3.5 + timer and alpha (2 - timer) / 8, so 1.5 s left
// gives 5.0 and 0.0625.
TEST(Hud, TimeRestoreShowsOverTheLastTwoSecondsOfSlowTime) {
    struct Case {
        float timer;
        bool shown;
        float scale, alpha;
    };
    const Case cases[] = {
        {2.0f,   false, 0, 0},
        {1.5f,   true,  5.0f, 0.0625f},
        {1.0f,   true,  4.5f, 0.125f},
        {0.5f,   true,  4.0f, 0.1875f},
        {0.0f,   false, 0, 0},
        {-1.0f,  false, 0, 0},
    };
    for (const Case& c : cases) {
        auto w = playWorld();
        w->powerupTimer[TimeSlow] = c.timer;
        // Keeps the age at 10.8 or more in these cases, well past 2, so that the starting banner
        // cannot add a second entry to the list.
        w->powerupAge[TimeSlow] = 12.8f - c.timer;
        const auto banners = powerupBanners(*w);
        ASSERT_EQ(banners.size(), c.shown ? 1u : 0u) << c.timer;
        if (!c.shown) continue;
        EXPECT_EQ(banners[0].text, "TIME RESTORE");
        EXPECT_EQ(banners[0].scale, c.scale);
        EXPECT_EQ(banners[0].alpha, c.alpha);
        EXPECT_EQ(banners[0].x, 512 - 96 * c.scale);
    }
}

// A young age alone is not enough: the timer must also be above zero, so a harvester that has run
// out shows nothing even at age 0.5.
TEST(Hud, HarvesterBannerNeedsTheHarvesterRunning) {
    auto w = playWorld();
    w->powerupAge[SoulHarvester] = 0.5f;
    w->powerupTimer[SoulHarvester] = 0.0f;
    EXPECT_TRUE(powerupBanners(*w).empty());
    w->powerupTimer[SoulHarvester] = 0.1f;
    EXPECT_EQ(powerupBanners(*w).size(), 1u);
}

// The grant leaves the age at the start of its banner while the timer is set into the last two
// seconds, so slow time contributes two banners at once. Later entries are drawn over earlier
// ones.
TEST(Hud, BannersComeInDrawingOrderWhenTheyOverlap) {
    auto w = playWorld();
    grantPowerup(*w, TimeSlow);
    grantPowerup(*w, SoulHarvester);
    w->powerupTimer[TimeSlow] = 1.5f;  // regranted late, so ending and start overlap
    const auto banners = powerupBanners(*w);
    ASSERT_EQ(banners.size(), 3u);
    EXPECT_EQ(banners[0].text, "TIME SLOW");
    EXPECT_EQ(banners[1].text, "TIME RESTORE");
    EXPECT_EQ(banners[2].text, "SOUL HARVESTER");
}

TEST(Hud, BannersShowOnTheMenuToo) {
    auto w = playWorld();
    w->inMenu = true;
    grantPowerup(*w, TimeSlow);
    EXPECT_EQ(powerupBanners(*w).size(), 1u);
    EXPECT_TRUE(powerupBanners(*playWorld()).empty()) << "nothing at the start values";
}

// Runs slow time down frame by frame the way play does (the timer falls by the slowed step) and
// counts the frames in which the cue is due.
int cueFrames(float rawStep) {
    auto w = playWorld();
    grantPowerup(*w, TimeSlow);
    int due = 0;
    // Runs one second past the end of slow time, to catch a cue that comes again after zero. The
    // frame limit ends the loop should the timer stop falling.
    for (int frame = 0; frame < 100000 && w->powerupTimer[TimeSlow] > -1; ++frame) {
        w->rawFrameDt = rawStep;
        // The clamp keeps a one-second raw step to 0.125 s, so even with F held the timer cannot
        // leap from above 1 s to below 0 and miss the ending banner.
        float dt = std::min(rawStep, 0.125f);
        // Decided on the timer before it falls, so the frame that ends slow time is still a slowed
        // one.
        if (w->powerupTimer[TimeSlow] > 0) dt *= timeSlowFactor(*w);
        w->powerupTimer[TimeSlow] -= dt;
        w->powerupAge[TimeSlow] += dt;
        // Asked after the timer has moved and before soundSlowTimeCue runs, so the answer compares
        // this frame's timer with the one seen last.
        if (slowTimeCueDue(*w)) {
            ++due;
            EXPECT_LT(w->powerupTimer[TimeSlow], 1.0f);
            // Adding dt back gives the timer before this frame, which must have been at least 1 s.
            // The small margin absorbs float rounding.
            EXPECT_GE(w->powerupTimer[TimeSlow] + dt, 1.0f - 1e-6f) << "due in the frame that crosses 1 s";
        }
        soundSlowTimeCue(*w);
    }
    return due;
}

TEST(Hud, CueIsDueOnceAsTheTimerPassesOneSecond) {
    for (float step : {0.0167f, 0.0163f, 0.001f, 0.05f, 1.0f /* F held */})
        EXPECT_EQ(cueFrames(step), 1) << "step " << step;
}

// Sets the last seen timer by hand to test both limits. From 1.2 to -0.5 the timer does pass 1 s,
// but slow time is already over. From 0.5 to 0.4 it is still running, but no crossing happens in
// this frame.
TEST(Hud, CueIsNotDueOutsideTheEndingBanner) {
    auto w = playWorld();
    w->hudSlowTimerSeen = 1.2f;
    w->powerupTimer[TimeSlow] = -0.5f;  // jumped past the end: no banner, no cue
    EXPECT_FALSE(slowTimeCueDue(*w));
    w->hudSlowTimerSeen = 0.5f;
    w->powerupTimer[TimeSlow] = 0.4f;  // already past 1 s
    EXPECT_FALSE(slowTimeCueDue(*w));
}

}  // namespace
