// Command-line options, the fixed entities and the frame step.
#include <gtest/gtest.h>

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

}  // namespace
