// Command-line options, the fixed entities and the frame step.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/startup.h"

namespace {

TEST(Options, WindowModeFromTheCommandLine) {
    struct Case {
        std::vector<const char*> args;
        bool fullscreen;
    };
    const Case cases[] = {
        {{},                             true},
        {{"-windowed"},                  false},
        {{"-fullscreen"},                true},
        {{"-windowed", "-fullscreen"},   true},
        {{"-fullscreen", "-windowed"},   false},
        {{"-windowedx"},                 true},
        {{"-Windowed"},                  true},
        {{"windowed"},                   true},
        {{"--windowed"},                 true},
        {{"-windowed", "junk"},          false},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv = {"beatlanes"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        auto w = std::make_unique<World>();
        readOptions(*w, static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(w->fullscreen, c.fullscreen) << "argument count " << c.args.size();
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

}  // namespace
