// Keyboard and game pad through the pointer and the buttons: lane steps and their repeat, the
// fire keys and pad controls as the mouse buttons (heard as the shots' notes), the menu by keys
// and pad, Back, the stick's glide, the mouse taking over again, and a pad coming and going.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "app/input_devices.h"
#include "music/song_tables.h"
#include "support/harness.h"

namespace {

constexpr float Frame = 1.0f / 60.0f;

// A game started with the mouse and the cannon moved to `lane` with it.
void playFromLane(Harness& h, int lane) {
    h.startPlay();
    h.pointAtLane(lane);
    h.step();
    ASSERT_EQ(h.w.playerLane, lane);
}

int framesFor(float seconds) { return static_cast<int>(seconds / Frame + 0.5f); }

TEST(KeyRepeat, OneStepAtOnceThenAboutSixASecond) {
    EXPECT_EQ(stepsDueAfter(-1.0f), 0);
    EXPECT_EQ(stepsDueAfter(0.0f), 1);
    EXPECT_EQ(stepsDueAfter(RepeatDelay - 0.01f), 1);
    EXPECT_EQ(stepsDueAfter(RepeatDelay), 2);
    EXPECT_EQ(stepsDueAfter(1.0f), 6);
    EXPECT_EQ(stepsDueAfter(2.0f), 12);
}

TEST(KeyboardInPlay, LaneKeysStepTheCannonThroughThePointer) {
    struct Case {
        Key key;
        int fromLane;
        float heldSeconds;
        int toLane;
    };
    const Case cases[] = {
        // key          from  held    to
        {Key::Right,     6,   0.05f,   7},   // a tap: one lane
        {Key::D,         6,   0.05f,   7},
        {Key::Left,      6,   0.05f,   5},
        {Key::A,         6,   0.05f,   5},
        {Key::Right,     4,   0.2f,    5},   // still one lane before the repeat starts
        {Key::Right,     4,   1.0f,   10},   // held a second: six lanes
        {Key::Right,     9,   1.0f,   11},   // held against the last blue lane
        {Key::Left,      5,   1.0f,    4},   // and the first
    };
    for (const bool fullscreen : {true, false}) {
        for (const Case& c : cases) {
            HarnessOptions options;
            options.fullscreen = fullscreen;
            Harness h(options);
            playFromLane(h, c.fromLane);
            h.setKey(c.key, true);
            h.step(framesFor(c.heldSeconds));
            h.setKey(c.key, false);
            h.step();
            const std::string what = std::string(fullscreen ? "full screen" : "windowed") + ", lane " +
                                     std::to_string(c.fromLane) + " held " + std::to_string(c.heldSeconds);
            EXPECT_EQ(h.w.playerLane, c.toLane) << what;
            // The pointer itself moved: the aiming tube stands in the middle of the lane.
            EXPECT_NEAR(h.w.cursorMarker->position.x, c.toLane, 0.02) << what;
        }
    }
}

TEST(KeyboardInPlay, MouseMotionTakesOverAtOnce) {
    Harness h;
    playFromLane(h, 6);
    h.tapKey(Key::Right);
    EXPECT_EQ(h.w.playerLane, 7);
    // The mouse moves on from where the key left the pointer.
    h.pointAt(h.platform().pointerX - 1024 / 8, h.platform().pointerY);
    h.step();
    EXPECT_EQ(h.w.playerLane, 6);
}

TEST(KeyboardInPlay, FireKeysAreTheMouseButtons) {
    struct Case {
        Key key;
        int channel;         // 3 power shot, 5 weak shot
        int notesPerShot;
    };
    const Case cases[] = {
        {Key::Space, 3, 1},
        {Key::Z, 3, 1},
        {Key::X, 5, 2},
        {Key::LeftControl, 5, 2},
    };
    for (const Case& c : cases) {
        Harness h;
        playFromLane(h, 7);
        h.runToBeat(20);
        h.setKey(c.key, true);
        h.runBeats(20);
        h.setKey(c.key, false);
        h.runBeats(4);
        const auto shots = h.notes(c.channel);
        const int heldShots = c.channel == 3 ? 10 : 20;  // power on even beats, weak on every beat
        EXPECT_NEAR(static_cast<int>(shots.size()), heldShots * c.notesPerShot, c.notesPerShot)
            << "key " << static_cast<int>(c.key);
        for (const PlayedNote& n : shots) {
            if (c.channel == 3) {
                EXPECT_EQ(n.key, 54 + BaseScale[7 - 4]);
                EXPECT_EQ(n.beat % 2, 0) << "power shot off the even beats at beat " << n.beat;
            }
        }
        EXPECT_TRUE(h.notes(c.channel == 3 ? 5 : 3).empty()) << "the other shot sounded";
    }
}

TEST(KeyboardOnMenu, UpDownMoveAndEnterOrSpaceChooses) {
    struct Case {
        std::vector<Key> keys;
        bool expectInMenu;
        bool expectTutorial;
        bool expectExit;
    };
    const Case cases[] = {
        {{Key::Down, Key::Enter}, false, false, false},                    // "Play"
        {{Key::Down, Key::Space}, false, false, false},
        {{Key::Down, Key::Down, Key::Down, Key::Enter}, true, false, true},  // held at "Exit"
        {{Key::Down, Key::Up, Key::Up, Key::Enter}, false, true, false},     // and at "Tutorial"
        {{Key::Z}, true, false, false},                                    // Z does not choose
    };
    for (const bool fullscreen : {true, false}) {
        for (const Case& c : cases) {
            HarnessOptions options;
            options.fullscreen = fullscreen;
            Harness h(options);
            h.pointAtMenuItem(MenuTutorial);
            h.step();
            for (Key k : c.keys) h.tapKey(k);
            EXPECT_EQ(h.w.exitRequested, c.expectExit) << c.keys.size() << " keys";
            if (c.expectExit) continue;
            EXPECT_EQ(h.w.inMenu, c.expectInMenu) << c.keys.size() << " keys";
            if (!c.expectInMenu) {
                EXPECT_EQ(h.w.tutorialMode, c.expectTutorial);
            }
        }
    }
}

TEST(KeyboardOnMenu, AStepFromOffTheItemsLandsOnTheNearest) {
    HarnessOptions options;
    options.fullscreen = false;  // only in a window can the pointer leave the items
    for (const auto& [pointerY, key, item] : {std::tuple{100, Key::Down, 0}, std::tuple{100, Key::Up, 0},
                                              std::tuple{700, Key::Up, 2}, std::tuple{700, Key::Down, 2}}) {
        Harness h(options);
        h.pointAt(300, pointerY);
        h.step();
        ASSERT_TRUE(h.w.menuSelection < 0 || h.w.menuSelection > 2);
        h.tapKey(key);
        EXPECT_EQ(h.w.menuSelection, item) << "from " << pointerY;
    }
}

// ---- the game pad ----

TEST(Gamepad, DpadStepsTriggersAndButtonsFire) {
    struct Case {
        const char* what;
        void (*hold)(GamepadState&);
        int lane;      // where the cannon ends
        int channel;   // the shot heard, or -1 for none
    };
    const Case cases[] = {
        // what              held                                                     lane  shot
        {"d-pad right",      [](GamepadState& p) { p.buttons[PadRight] = true; },     11,   -1},  // 3 steps
        {"d-pad left",       [](GamepadState& p) { p.buttons[PadLeft] = true; },       5,   -1},
        {"right trigger",    [](GamepadState& p) { p.rightTrigger = 1.0f; },           8,    3},
        {"A",                [](GamepadState& p) { p.buttons[PadA] = true; },          8,    3},
        {"left trigger",     [](GamepadState& p) { p.leftTrigger = 1.0f; },            8,    5},
        {"X",                [](GamepadState& p) { p.buttons[PadX] = true; },          8,    5},
        {"half a trigger",   [](GamepadState& p) { p.rightTrigger = 0.4f; },           8,   -1},
    };
    for (const Case& c : cases) {
        Harness h;
        playFromLane(h, 8);
        GamepadState& pad = h.plugInPad();
        c.hold(pad);
        h.step(framesFor(0.5f));  // half a second: three lane steps, or two or three beats of shots
        pad = GamepadState();
        h.step();
        EXPECT_EQ(h.w.playerLane, c.lane) << c.what;
        EXPECT_EQ(h.notes(3).empty(), c.channel != 3) << c.what;
        EXPECT_EQ(h.notes(5).empty(), c.channel != 5) << c.what;
    }
}

TEST(Gamepad, StickDeflectionSetsTheSpeed) {
    struct Case {
        float deflection;
        float lanesASecond;
    };
    const Case cases[] = {
        {0.15f, 0.0f},    // inside the dead zone
        {-0.15f, 0.0f},
        {0.6f, 5.0f},     // half way past the dead zone: half speed
        {-0.6f, -5.0f},
        {1.0f, 10.0f},
    };
    for (const bool fullscreen : {true, false}) {
        for (const Case& c : cases) {
            HarnessOptions options;
            options.fullscreen = fullscreen;
            Harness h(options);
            playFromLane(h, 8);
            const float start = h.w.cursorMarker->position.x;
            h.plugInPad().leftStickX = c.deflection;
            h.step(framesFor(0.3f));
            EXPECT_NEAR(h.w.cursorMarker->position.x - start, 0.3f * c.lanesASecond, 0.1f)
                << (fullscreen ? "full screen" : "windowed") << ", deflection " << c.deflection;
        }
    }
}

TEST(Gamepad, MenuByDpadOrStickAndBackQuits) {
    Harness h;
    h.pointAtMenuItem(MenuTutorial);
    h.step();
    GamepadState& pad = h.plugInPad();
    pad.leftStickY = 0.9f;  // down a step, and held: repeats
    h.step(framesFor(0.1f));
    pad.leftStickY = 0;
    h.step();
    EXPECT_EQ(h.w.menuSelection, MenuPlay);
    pad.buttons[PadDown] = true;
    h.step();
    pad.buttons[PadDown] = false;
    h.step();
    EXPECT_EQ(h.w.menuSelection, MenuExit);
    pad.buttons[PadUp] = true;
    h.step();
    pad.buttons[PadUp] = false;
    h.step();
    pad.buttons[PadA] = true;
    h.step();
    pad.buttons[PadA] = false;
    h.step();
    EXPECT_FALSE(h.w.inMenu);
    EXPECT_FALSE(h.w.tutorialMode);
    EXPECT_FALSE(h.w.exitRequested);
    pad.buttons[PadBack] = true;
    h.step();
    EXPECT_TRUE(h.w.exitRequested);
}

TEST(Gamepad, PadPulledOutLetsGoAndOnePluggedInIsTakenUp) {
    Harness h;
    playFromLane(h, 6);
    h.runToBeat(20);
    h.plugInPad().rightTrigger = 1.0f;
    h.runBeats(10);
    const size_t whileHeld = h.notes(3).size();
    EXPECT_GE(whileHeld, 4u);
    h.platform().padConnected = false;  // pulled out with the trigger still pulled
    h.runBeats(10);
    EXPECT_LE(h.notes(3).size(), whileHeld + 1) << "the shots went on without the pad";
    h.plugInPad().rightTrigger = 1.0f;  // plugged in again
    h.runBeats(10);
    EXPECT_GE(h.notes(3).size(), whileHeld + 4);
}

}  // namespace
