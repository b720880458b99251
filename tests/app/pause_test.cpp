// Pause: what holds (clock, song, entities, powerup clocks), what ends (sounding notes) and what
// is let go (the pointer), the controls that pause and go on, and the song going on where it stood.
#include <gtest/gtest.h>

#include <string>

#include "app/game_flow.h"
#include "music/midi_out.h"
#include "support/harness.h"

namespace {

// A game some way into the song, the left button held over lane 7 so that notes are sounding.
void playIntoTheSong(Harness& h) {
    h.startPlay();
    h.pointAtLane(7);
    h.press(MouseButton::Left);
    h.runToBeat(41);
    h.step(3);
}

struct Frozen {
    int32_t beatIndex;
    float beatPhase;
    double songTime;
    float slowTimer, harvesterAge;
    size_t entities;
    Vec3 base;
    double population;
};

Frozen snapshot(const World& w) {
    return {w.beatIndex, w.beatPhase, w.songTime, w.powerupTimer[TimeSlow], w.powerupAge[SoulHarvester],
            w.entities.size(), w.base->position, w.population};
}

void expectSame(const Frozen& a, const Frozen& b) {
    EXPECT_EQ(a.beatIndex, b.beatIndex);
    EXPECT_EQ(a.beatPhase, b.beatPhase);
    EXPECT_EQ(a.songTime, b.songTime);
    EXPECT_EQ(a.slowTimer, b.slowTimer);
    EXPECT_EQ(a.harvesterAge, b.harvesterAge);
    EXPECT_EQ(a.entities, b.entities);
    EXPECT_EQ(a.base.x, b.base.x);
    EXPECT_EQ(a.population, b.population);
}

TEST(Pause, FocusLostHoldsEverythingAndEndsTheSoundingNotes) {
    Harness h;
    playIntoTheSong(h);
    ASSERT_GT(h.w.soundingCount, 0);
    const int sounding = h.w.soundingCount;
    const int pointerX = h.platform().pointerX;
    h.clearMidi();

    h.platform().focused = false;
    h.step();
    EXPECT_TRUE(h.w.paused);
    EXPECT_FALSE(h.platform().pointerCaptured);
    EXPECT_EQ(h.w.soundingCount, 0);
    ASSERT_EQ(static_cast<int>(h.midi.size()), sounding);
    for (const MidiEvent& e : h.midi) EXPECT_TRUE(e.isNoteOff());

    const Frozen before = snapshot(h.w);
    h.clearMidi();
    h.setKey(Key::F, true);  // not even fast forward moves it
    h.pointAt(900, 100);     // the desktop's pointer wanders over the window meanwhile
    h.step(600);
    h.setKey(Key::F, false);
    expectSame(before, snapshot(h.w));
    EXPECT_TRUE(h.midi.empty()) << "something was sent while paused";

    h.release(MouseButton::Left);  // the button held since before the pause, let go
    h.step();
    h.platform().focused = true;  // focus back alone does not go on
    h.step(10);
    EXPECT_TRUE(h.w.paused);
    h.press(MouseButton::Left);  // a click
    h.step();
    h.release(MouseButton::Left);
    h.step();
    EXPECT_FALSE(h.w.paused);
    EXPECT_TRUE(h.platform().pointerCaptured);
    EXPECT_EQ(h.platform().pointerX, pointerX) << "the cannon did not stay where it stood";
    expectSame(before, snapshot(h.w));

    // The song goes on with its next step: the next beat is the one after the pause's.
    h.runBeats(1);
    EXPECT_EQ(h.w.beatIndex, before.beatIndex + 1);
    EXPECT_NEAR(h.w.songTime, before.songTime + before.beatPhase, 1.0 / 60.0 + 1e-6);
    h.runBeats(40);
    EXPECT_FALSE(h.notesInBeats(before.beatIndex + 1, before.beatIndex + 40, 10).empty()) << "no drums after the pause";
    EXPECT_TRUE(h.notes(3).empty()) << "the click that went on fired a power shot";
}

TEST(Pause, WhatPausesAndWhatGoesOn) {
    enum How { FocusLost, KeyP, PadStartButton, ClickLeft, ClickRight, KeySpace, HeldLeftLetGo, PUnfocused, Nothing };
    struct Case {
        How pauseBy;
        How goOnBy;
        bool goesOn;
    };
    const Case cases[] = {
        {FocusLost,       ClickLeft,      true},
        {FocusLost,       ClickRight,     true},
        {KeyP,            KeyP,           true},
        {KeyP,            KeySpace,       true},
        {KeyP,            PadStartButton, true},
        {PadStartButton,  PadStartButton, true},
        {PadStartButton,  ClickLeft,      true},
        {KeyP,            HeldLeftLetGo,  false},  // letting go of a button held since before the pause
        {FocusLost,       PUnfocused,     false},  // nothing goes on while the focus is away
        {KeyP,            Nothing,        false},
    };
    for (const Case& c : cases) {
        Harness h;
        h.startPlay();
        h.runBeats(10);
        GamepadState& pad = h.plugInPad();
        if (c.goOnBy == HeldLeftLetGo) h.press(MouseButton::Left);
        switch (c.pauseBy) {
            case FocusLost: h.platform().focused = false; break;
            case KeyP: h.setKey(Key::P, true); break;
            case PadStartButton: pad.buttons[PadStart] = true; break;
            default: break;
        }
        h.step();
        const std::string what = "pause " + std::to_string(c.pauseBy) + ", go on " + std::to_string(c.goOnBy);
        ASSERT_TRUE(h.w.paused) << what;
        h.setKey(Key::P, false);
        pad.buttons[PadStart] = false;
        if (c.goOnBy != PUnfocused) h.platform().focused = true;
        h.step(5);
        ASSERT_TRUE(h.w.paused) << what << ": went on by itself";
        const auto tap = [&](auto set) {
            set(true);
            h.step();
            set(false);
            h.step();
        };
        switch (c.goOnBy) {
            case ClickLeft: tap([&](bool d) { h.platform().left = d; }); break;
            case ClickRight: tap([&](bool d) { h.platform().right = d; }); break;
            case KeyP: case PUnfocused: tap([&](bool d) { h.setKey(Key::P, d); }); break;
            case KeySpace: tap([&](bool d) { h.setKey(Key::Space, d); }); break;
            case PadStartButton: tap([&](bool d) { pad.buttons[PadStart] = d; }); break;
            case HeldLeftLetGo: h.release(MouseButton::Left); h.step(2); break;
            default: h.step(2); break;
        }
        EXPECT_EQ(h.w.paused, !c.goesOn) << what;
        if (c.goesOn) {
            const int32_t beat = h.w.beatIndex;
            h.runBeats(2);
            EXPECT_EQ(h.w.beatIndex, beat + 2) << what << ": the song did not go on";
        }
    }
}

TEST(Pause, TheMenuDoesNotPauseAndBackQuitsFromThePause) {
    Harness h;
    h.platform().focused = false;
    h.setKey(Key::P, true);
    h.step(5);
    EXPECT_FALSE(h.w.paused);
    h.setKey(Key::P, false);
    h.platform().focused = true;
    h.startPlay();
    h.tapKey(Key::P);
    ASSERT_TRUE(h.w.paused);
    h.plugInPad().buttons[PadBack] = true;
    h.step();
    EXPECT_TRUE(h.w.exitRequested);
}

TEST(Pause, TheWaitsOfAPauseDoNotLengthenTheLead) {
    Harness h;
    h.startPlay();
    h.runBeats(60);
    const float before = audioLead(h.w);
    h.tapKey(Key::P);
    ASSERT_TRUE(h.w.paused);
    h.frameStep = 0.5f;  // paused, the loop waits for input up to half a second a frame
    h.step(20);
    h.frameStep = 1.0f / 60.0f;
    h.tapKey(Key::P);
    ASSERT_FALSE(h.w.paused);
    // Had the waits counted, L would climb a millisecond a beat for the two seconds they are
    // looked at, and come down only afterwards.
    for (int beat = 0; beat < 15; ++beat) {
        h.runBeats(1);
        EXPECT_LE(audioLead(h.w), before + 0.0005f) << beat << " beats after the pause";
    }
}

}  // namespace
