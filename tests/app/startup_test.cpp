// Command-line options, the fixed entities and the frame step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "app/startup.h"

namespace {

TEST(Options, WindowModeHelpVersionAndUnknownOptions) {
    using A = CommandLine::Action;
    struct Case {
        std::vector<const char*> args;
        A action;
        bool fullscreen;
        const char* unknown;  // the argument named as unknown, if any
    };
    const Case cases[] = {
        // arguments                     action              fullscreen  unknown
        {{},                             A::Play,            true,       nullptr},
        {{"-windowed"},                  A::Play,            false,      nullptr},
        {{"-fullscreen"},                A::Play,            true,       nullptr},
        {{"-windowed", "-fullscreen"},   A::Play,            true,       nullptr},
        {{"-fullscreen", "-windowed"},   A::Play,            false,      nullptr},
        {{"--help"},                     A::ShowHelp,        true,       nullptr},
        {{"-h", "-windowed"},            A::ShowHelp,        false,      nullptr},
        {{"--version"},                  A::ShowVersion,     true,       nullptr},
        {{"--version", "--help"},        A::ShowVersion,     true,       nullptr},
        {{"-windowedx"},                 A::UnknownOption,   true,       "-windowedx"},
        {{"-Windowed"},                  A::UnknownOption,   true,       "-Windowed"},
        {{"windowed"},                   A::UnknownOption,   true,       "windowed"},
        {{"--windowed"},                 A::UnknownOption,   true,       "--windowed"},
        {{"-windowed", "junk", "-x"},    A::UnknownOption,   false,      "junk"},
        {{"--help", "-v"},               A::UnknownOption,   true,       "-v"},
        {{""},                           A::UnknownOption,   true,       ""},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv = {"beatlanes"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        auto w = std::make_unique<World>();
        const CommandLine line = readOptions(*w, static_cast<int>(argv.size()), argv.data());
        SCOPED_TRACE(testing::Message() << "arguments: " << c.args.size() << ", first: "
                                        << (c.args.empty() ? "(none)" : c.args[0]));
        EXPECT_EQ(line.action, c.action);
        EXPECT_EQ(w->fullscreen, c.fullscreen);
        if (c.unknown) {
            ASSERT_NE(line.unknownOption, nullptr);
            EXPECT_STREQ(line.unknownOption, c.unknown);
        } else {
            EXPECT_EQ(line.unknownOption, nullptr);
        }
    }
}

TEST(Startup, FixedEntitiesInTheirOrderAndPlaces) {
    auto w = std::make_unique<World>();
    loadAssets(*w);
    ASSERT_EQ(w->entities.size(), 4u);
    const EntityRef expected[] = {w->cursorMarker, w->cannon, w->ghost, w->base};
    const float xs[] = {-100, -100, 5, 1}, ys[] = {0, 0, -8, 0}, radii[] = {1, 1, 1, 2.5f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(w->entities[i], expected[i]);
        EXPECT_EQ(w->entities[i]->kind, Scenery);
        EXPECT_FLOAT_EQ(w->entities[i]->position.x, xs[i]);
        EXPECT_FLOAT_EQ(w->entities[i]->position.y, ys[i]);
        EXPECT_FLOAT_EQ(w->entities[i]->radius, radii[i]);
    }
    EXPECT_EQ(w->laneCount, 12);
    EXPECT_FLOAT_EQ(w->laneWidth, 4.1666665f);
    EXPECT_EQ(w->firstPlayerLane, 4);
    EXPECT_EQ(w->playerLaneEnd, 12);
    EXPECT_EQ(w->playerLaneCount, 8);
}

TEST(FrameStep, FirstFrameIsOneSixtiethWhateverTheTimer) {
    auto w = std::make_unique<World>();
    EXPECT_FLOAT_EQ(nextFrameStep(*w, 1234.5), 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(nextFrameStep(*w, 1234.55), 0.05f);
    EXPECT_FLOAT_EQ(nextFrameStep(*w, 1234.50), -0.05f);  // a backward timer; the update clamps it
}

// The frame loop's swaps against a simulated display: each frame takes `work` seconds before it
// is ready, waits for its deadline, then swaps. With vsync the swap returns at the first refresh
// after it was called (refreshes every `refresh` seconds from 0); without, `present` seconds after,
// or `slowPresent` on every `slowEvery`th frame (a busy machine).
struct PacedDisplay {
    double refresh;   // 0: the swap does not wait for the display
    double present;
    double slowPresent = 0;
    int slowEvery = 0;
};

std::vector<double> swapTimes(const PacedDisplay& display, double assumedPeriod,
                              const std::vector<double>& work) {
    FramePace pace;
    pace.period = assumedPeriod;
    std::vector<double> swaps;
    double now = 0.001;
    for (size_t frame = 0; frame < work.size(); ++frame) {
        now = std::max(now + work[frame], pace.deadline);
        const bool slow = display.slowEvery > 0 && frame % display.slowEvery == 0;
        if (display.refresh > 0)
            now = (std::floor(now / display.refresh) + 1) * display.refresh;
        else
            now += slow ? display.slowPresent : display.present;
        swaps.push_back(now);
        paceNextSwap(pace, now);
    }
    return swaps;
}

TEST(FramePacing, NeverOutrunsTheRefreshAndKeepsAnEvenPace) {
    const double period = 1.0 / 60;
    struct Case {
        const char* what;
        PacedDisplay display;
        double work;
        double shortest, longest;   // allowed swap intervals, in periods
        int repeats;                // intervals of two refreshes allowed (a frame shown twice)
    };
    const Case cases[] = {
        {"no vsync, quick frames",                  {0, 0.0005},            0.002, 0.999, 1.001, 0},
        {"no vsync, every presentation 4 ms",       {0, 0.004},             0.002, 0.999, 1.001, 0},
        {"no vsync, every 5th presentation 3 ms",   {0, 0.0005, 0.003, 5},  0.002, 0.8,   1.2,   0},
        {"vsync at the assumed rate",               {period, 0},            0.004, 0.999, 1.001, 0},
        {"vsync a little slower than assumed",      {period * 1.01, 0},     0.004, 1.009, 1.011, 0},
        {"vsync a little faster than assumed",      {period * 0.9997, 0},   0.004, 0.999, 2.0,   1},
        {"no vsync, frames longer than a period",   {0, 0.0005},            0.025, 1.52,  1.54,  0},
    };
    for (const Case& c : cases) {
        const std::vector<double> swaps = swapTimes(c.display, period, std::vector<double>(600, c.work));
        int repeats = 0;
        for (size_t i = 2; i < swaps.size(); ++i) {
            const double interval = (swaps[i] - swaps[i - 1]) / period;
            ASSERT_GE(interval, c.shortest) << c.what << ", frame " << i;
            ASSERT_LE(interval, c.longest) << c.what << ", frame " << i;
            repeats += interval > 1.5 && c.display.refresh > 0;
        }
        EXPECT_LE(repeats, c.repeats) << c.what;
        // Never more swaps than refreshes: those after the first span at least one period less
        // than their count.
        EXPECT_GE((swaps.back() - swaps[1]) / period, double(swaps.size() - 2) - 1.0) << c.what;
    }
}

TEST(FramePacing, AfterALongFrameThePaceStartsAgainWithoutABurst) {
    const double period = 1.0 / 60;
    std::vector<double> work(120, 0.002);
    work[60] = 0.5;   // the loop waited half a second for input, or the machine stalled
    for (const PacedDisplay& display : {PacedDisplay{0, 0.0005}, PacedDisplay{period, 0}}) {
        const std::vector<double> swaps = swapTimes(display, period, work);
        for (size_t i = 62; i < swaps.size(); ++i)
            EXPECT_NEAR(swaps[i] - swaps[i - 1], period, 1e-9) << "refresh " << display.refresh << ", frame " << i;
    }
}

}  // namespace
