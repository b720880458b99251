// The per-frame update: time keys and clamp, the menu's pointer mappings and release-to-select,
// the play pointer mappings, slow time, and a window that reports no size.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "app/game_flow.h"
#include "game/powerups.h"
#include "support/harness.h"

namespace {

TEST(TimeKeys, StepAfterKeysAndClamp) {
    struct Case {
        bool s, f;
        float measured;
        float raw;       // rawFrameDt
        float advanced;  // what the game moved on by
    };
    const Case cases[] = {
        // S      F      measured  raw     advanced
        {false, false,  0.016f,  0.016f,  0.016f},
        {true,  false,  0.016f,  0.001f,  0.001f},
        {false, true,   0.016f,  1.0f,    0.125f},
        {true,  true,   0.016f,  1.0f,    0.125f},   // F wins
        {false, false, -0.05f,  -0.05f,   0.0f},     // a timer running backward
        {false, false,  0.5f,    0.5f,    0.125f},
        {false, false,  0.125f,  0.125f,  0.125f},
    };
    for (const Case& c : cases) {
        Harness h;
        h.startPlay();
        h.setKey(Key::S, c.s);
        h.setKey(Key::F, c.f);
        const float ageBefore = h.w.powerupAge[TimeSlow];
        h.frameStep = c.measured;
        h.step();
        EXPECT_FLOAT_EQ(h.w.rawFrameDt, c.raw) << "measured " << c.measured << " S " << c.s << " F " << c.f;
        EXPECT_NEAR(h.w.powerupAge[TimeSlow] - ageBefore, c.advanced, 2e-6)
            << "measured " << c.measured << " S " << c.s << " F " << c.f;
    }
}

TEST(Menu, NothingButThePointerMovesOnTheMenu) {
    Harness h;
    h.setKey(Key::F, true);
    h.step(100);
    EXPECT_TRUE(h.w.inMenu);
    EXPECT_FLOAT_EQ(h.w.rawFrameDt, 1.0f);
    EXPECT_EQ(h.w.songTime, 0.0);
    EXPECT_EQ(h.w.beatIndex, -1);
    EXPECT_FLOAT_EQ(h.w.powerupAge[TimeSlow], 9.0f);
    EXPECT_TRUE(h.midi.empty());
}

TEST(Menu, PointerMappingAndSelection) {
    struct Case {
        bool fullscreen;
        int pointerX, pointerY;
        int mouseX, mouseY;        // after the mapping
        int selection;
        int writtenX, writtenY;    // the pointer afterwards
    };
    // 1024 x 768: full screen spreads pointer heights 0..153 over 192..498; the items are the
    // bands 192..298.7, 298.7..405.3 and 405.3..512 from the top.
    const Case cases[] = {
        // full  in x   in y   mouseX mouseY  sel   written
        {true,   300,    0,     590,  192,    0,    300,   0},
        {true,   300,   53,     590,  298,    0,    300,  53},
        {true,   300,   54,     590,  300,    1,    300,  54},
        {true,   300,  106,     590,  404,    1,    300, 106},
        {true,   300,  107,     590,  406,    2,    300, 107},
        {true,   300,  153,     590,  498,    2,    300, 153},
        {true,   300,  -40,     590,  192,    0,    300,   0},    // held at the top
        {true,   300,  900,     590,  498,    2,    300, 153},    // and at the bottom
        {true,     0,   80,      10,  352,    1,     10,  80},    // x held to 10..512, then spread
        {true,   900,   80,    1014,  352,    1,    512,  80},
        {false,  300,  191,     300,  191,   -1,    300, 191},    // above the items
        {false,  300,  192,     300,  192,    0,    300, 192},
        {false,  300,  298,     300,  298,    0,    300, 298},
        {false,  300,  299,     300,  299,    1,    300, 299},
        {false,  300,  405,     300,  405,    1,    300, 405},
        {false,  300,  406,     300,  406,    2,    300, 406},
        {false,  300,  511,     300,  511,    2,    300, 511},
        {false,  300,  512,     300,  512,    3,    300, 512},    // below the items
        {false,  300, 5000,     300, 5000,   45,    300, 5000},   // the height is not limited
        {false,  900,  300,     512,  300,    1,    900, 300},    // not right of the centre...
        {false,    0,  300,      10,  300,    1,      0, 300},    // ...and never written back
    };
    for (const Case& c : cases) {
        HarnessOptions options;
        options.fullscreen = c.fullscreen;
        Harness h(options);
        h.pointAt(c.pointerX, c.pointerY);
        h.step();
        const std::string where = (c.fullscreen ? "full screen " : "windowed ") + std::to_string(c.pointerX) +
                                  "," + std::to_string(c.pointerY);
        EXPECT_EQ(h.w.mouseX, c.mouseX) << where;
        EXPECT_EQ(h.w.mouseY, c.mouseY) << where;
        EXPECT_EQ(h.w.menuPointerX, c.mouseX) << where;
        EXPECT_EQ(h.w.menuPointerY, 768 - c.mouseY) << where;
        EXPECT_EQ(h.w.menuSelection, c.selection) << where;
        EXPECT_EQ(h.platform().pointerX, c.writtenX) << where;
        EXPECT_EQ(h.platform().pointerY, c.writtenY) << where;
        EXPECT_TRUE(h.w.inMenu) << where;
    }
}

enum Outcome { StaysInMenu, StartsPlay, StartsTutorial, Exits };

// Press over one place, move, release over another; what the menu does.
Outcome pressMoveRelease(bool fullscreen, int pressItem, int releaseItem) {
    HarnessOptions options;
    options.fullscreen = fullscreen;
    Harness h(options);
    const auto pointTo = [&](int item) {
        if (item == Any)
            h.pointAt(300, 100);  // above the items (only reachable in a window)
        else
            h.pointAtMenuItem(item);
    };
    pointTo(pressItem);
    h.press(MouseButton::Left);
    h.step(3);
    pointTo(releaseItem);
    h.step(3);
    if (!h.w.inMenu || h.w.exitRequested) return Exits;  // acting before the release is wrong
    h.release(MouseButton::Left);
    h.step();
    if (h.w.exitRequested) return h.w.inMenu ? Exits : StaysInMenu;
    if (h.w.inMenu) return StaysInMenu;
    h.step(5);  // further frames are play and never go back to the menu
    if (h.w.inMenu) return StaysInMenu;
    return h.w.tutorialMode ? StartsTutorial : StartsPlay;
}

TEST(Menu, ReleaseSelects) {
    struct Case {
        int pressed, released;
        Outcome outcome;
    };
    const Case cases[] = {
        {MenuPlay,     MenuPlay,     StartsPlay},
        {MenuTutorial, MenuTutorial, StartsTutorial},
        {MenuExit,     MenuExit,     Exits},
        {MenuPlay,     MenuExit,     Exits},
        {MenuExit,     MenuPlay,     StartsPlay},
        {MenuTutorial, MenuPlay,     StartsPlay},
        {MenuPlay,     MenuTutorial, StartsTutorial},
    };
    for (bool fullscreen : {true, false})
        for (const Case& c : cases)
            EXPECT_EQ(pressMoveRelease(fullscreen, c.pressed, c.released), c.outcome)
                << (fullscreen ? "full screen" : "windowed") << ", pressed on " << c.pressed << ", released on "
                << c.released;
    // Only a window lets the pointer leave the items.
    EXPECT_EQ(pressMoveRelease(false, MenuPlay, Any), StaysInMenu);
    EXPECT_EQ(pressMoveRelease(false, Any, MenuPlay), StartsPlay);
}

// The frame loop has the renderer ready play's drawing while this holds (see gameAboutToBegin).
TEST(Menu, AGameIsAboutToBeginWhileTheChoiceIsHeldOnOne) {
    struct Case {
        int item;
        bool held;
        bool aboutToBegin;
    };
    const Case cases[] = {
        // item         held    about to begin
        {MenuTutorial,  true,   true},
        {MenuPlay,      true,   true},
        {MenuExit,      true,   false},
        {Any,           true,   false},  // above the items
        {MenuPlay,      false,  false},
    };
    for (const Case& c : cases) {
        HarnessOptions options;
        options.fullscreen = false;
        Harness h(options);
        if (c.item == Any)
            h.pointAt(300, 100);
        else
            h.pointAtMenuItem(c.item);
        if (c.held) h.press(MouseButton::Left);
        h.step(2);
        EXPECT_EQ(gameAboutToBegin(h.w), c.aboutToBegin) << "item " << c.item << " held " << c.held;
        h.release(MouseButton::Left);
        h.step();
        if (!h.w.inMenu) {
            EXPECT_TRUE(gameAboutToBegin(h.w)) << "in play, item " << c.item;
        }
    }
}

TEST(Menu, AButtonHeldFromStartUpActsOnlyOnRelease) {
    Harness h;
    h.press(MouseButton::Left);
    h.pointAtMenuItem(MenuPlay);
    h.step(30);
    EXPECT_TRUE(h.w.inMenu);
    h.release(MouseButton::Left);
    h.step();
    EXPECT_FALSE(h.w.inMenu);
    EXPECT_FALSE(h.w.tutorialMode);
    EXPECT_EQ(h.w.beatIndex, -1) << "the releasing frame is still a menu frame";
}

TEST(Play, PointerMapping) {
    struct Case {
        bool fullscreen;
        int width;
        int pointerX;
        int mouseX;               // mapped
        int writtenX, writtenY;   // pointer afterwards
    };
    const Case cases[] = {
        // full   width  in x   mouseX  written
        {true,    1024,     0,     10,     10,  80},
        {true,    1024,   -50,     10,     10,  80},
        {true,    1024,   500,    500,    500,  80},
        {true,    1024,  1014,   1014,   1014,  80},
        {true,    1024,  3000,   1014,   1014,  80},
        {false,   1024,     0,     59,    150, 384},   // the central band 150..874 ...
        {false,   1024,   150,     59,    150, 384},
        {false,   1024,   512,    512,    512, 384},
        {false,   1024,   874,    964,    874, 384},   // ... is stretched over 59..964
        {false,   1024,  3000,    964,    874, 384},
        {false,     20,   500,   -100,   -130,  10},   // a sliver of a window: held at -100
        {false,   4000,  9000,   4100,   3850,  10},   // a very wide one: held at W + 100
    };
    for (const Case& c : cases) {
        HarnessOptions options;
        options.fullscreen = c.fullscreen;
        options.width = c.width;
        Harness h(options);
        h.startPlay();
        h.platform().height = c.writtenY == 10 ? 20 : 768;
        h.pointAt(c.pointerX, 80);
        h.step();
        const std::string where =
            (c.fullscreen ? "full screen " : "windowed ") + std::to_string(c.width) + " x " + std::to_string(c.pointerX);
        EXPECT_EQ(h.w.mouseX, c.mouseX) << where;
        EXPECT_EQ(h.platform().pointerX, c.writtenX) << where;
        EXPECT_EQ(h.platform().pointerY, c.writtenY) << where;
    }
}

// Lane, then beat work, then entity steps, then the sweep, all within the one frame.
TEST(Play, StepsRunInTheirOrderWithinAFrame) {
    Harness h;
    h.startPlay();
    EntityRef finished = createEntity(Debris, 0, 0, 0);
    finished->lifetime = 10;
    finished->dead = true;
    addEntity(h.w, finished);

    h.pointAtLane(9);
    h.step();  // beat 0
    ASSERT_EQ(h.w.beatIndex, 0);
    EXPECT_EQ(h.w.ghostLaneTo, 9) << "the beat saw this frame's lane";
    const auto invaders = h.entitiesOf(Enemy, DrumInvader);
    ASSERT_EQ(invaders.size(), 1u);
    EXPECT_LT(invaders[0]->position.y, 392.0f) << "launched by the beat and moved in the same frame";
    for (const EntityRef& e : h.w.entities) EXPECT_NE(e, finished) << "swept before the frame ends";
}

TEST(Play, SlowTimeScalesTheGameButNotTheRawStep) {
    Harness h;
    h.startPlay();
    h.step();
    EntityRef mover = createEntity(Debris, 0, 0, 0);
    mover->velocity = {0, 10, 0};
    mover->lifetime = 100;
    addEntity(h.w, mover);

    h.w.ripples[0] = Ripple{0, 0, 1.0f, 1.0f};
    h.w.rippleCount = 1;
    h.w.powerupTimer[TimeSlow] = 1.0f;
    h.w.powerupAge[TimeSlow] = 5.0f;
    const float factor = timeSlowFactor(h.w);
    ASSERT_FLOAT_EQ(factor, 0.9f);
    const float step = 0.02f;
    const double songBefore = h.w.songTime;
    h.frameStep = step;
    h.step();
    EXPECT_FLOAT_EQ(h.w.powerupAge[TimeSlow], 5.0f + step * factor);
    EXPECT_FLOAT_EQ(h.w.powerupTimer[TimeSlow], 1.0f - step * factor);
    EXPECT_NEAR(mover->position.y, 10 * step * factor, 1e-5);
    EXPECT_NEAR(h.w.songTime - songBefore, step * factor, 1e-6);
    EXPECT_FLOAT_EQ(h.w.ripples[0].age, 1.0f + step) << "ripples age at full speed";
    EXPECT_FLOAT_EQ(h.w.rawFrameDt, step);
}

// Some platforms report a zero-sized window while it is iconified; nothing may divide by it.
TEST(NoWindowArea, LaneAndSelectionKeepTheirValues) {
    for (bool fullscreen : {true, false}) {
        HarnessOptions options;
        options.fullscreen = fullscreen;
        Harness h(options);
        h.pointAtMenuItem(MenuPlay);
        h.step();
        ASSERT_EQ(h.w.menuSelection, MenuPlay);
        h.press(MouseButton::Left);
        h.platform().height = 0;
        h.pointAt(5, 5000);
        h.step(3);
        EXPECT_EQ(h.w.menuSelection, MenuPlay);
        h.release(MouseButton::Left);
        h.step();
        ASSERT_FALSE(h.w.inMenu) << "releasing over the kept selection starts it";
        h.platform().height = 768;

        h.pointAtLane(9);
        h.step();
        ASSERT_EQ(h.w.playerLane, 9);
        const std::pair<int, int> sizes[] = {{0, 768}, {1024, 0}, {0, 0}, {-1, -1}};
        for (const auto& size : sizes) {
            h.platform().width = size.first;
            h.platform().height = size.second;
            h.pointAt(-400, 77);
            h.step(2);
            EXPECT_EQ(h.w.playerLane, 9) << size.first << " x " << size.second;
            EXPECT_FLOAT_EQ(h.w.cannon->position.x, 9.0f);
            EXPECT_EQ(h.platform().pointerX, -400) << "the pointer is left alone";
        }
        const int32_t beatBefore = h.w.beatIndex;
        h.platform().width = 1024;
        h.platform().height = 768;
        h.pointAtLane(5);
        h.step();
        EXPECT_EQ(h.w.playerLane, 5) << "follows the pointer again once the window has a size";
        EXPECT_GE(h.w.beatIndex, beatBefore);
    }
}

}  // namespace
