// What the powerups change in the running game, played through the headless harness: slow time
// slows music and play together while ripples age at full speed, random capsules wait for the
// slow-time threshold, the ghost's echoes stop with the soul harvester while the ghost stays in
// sight one more second, and the HUD's cue note sounds once near the end of slow time.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "game/powerups.h"
#include "render/hud.h"
#include "render/lane_field.h"
#include "render/scene.h"
#include "support/harness.h"

namespace {

constexpr int PowerChannel = 3;
constexpr int GhostChannel = 4;

// The ripple added with this strength, wherever the table keeps it; none once it is gone.
const Ripple* findRipple(const World& w, float strength) {
    for (int i = 0; i < w.rippleCount; ++i)
        if (w.ripples[i].strength == strength) return &w.ripples[i];
    return nullptr;
}

TEST(PowerupEffects, SlowTimeSlowsMusicAndPlayButNotTheRipples) {
    Harness h;
    h.startPlay();
    h.runBeats(20);
    grantPowerup(h.w, TimeSlow);
    h.runToSongTime(h.w.songTime + 2.5);  // past the ease-in: the factor holds at 0.8

    const float marker = 0.123f;
    addRipple(h.w, 6, 60, marker);
    const double song = h.w.songTime;
    const float timer = h.w.powerupTimer[TimeSlow];
    const int32_t beat = h.w.beatIndex;
    h.step(60);  // one second of frames
    EXPECT_NEAR(h.w.songTime - song, 0.8, 1e-3) << "the music runs at 80 %";
    EXPECT_NEAR(timer - h.w.powerupTimer[TimeSlow], 0.8, 1e-3) << "so do the powerup clocks";
    EXPECT_EQ(h.w.beatIndex - beat, 4) << "four beats of 0.2 s in 0.8 s of song";
    const Ripple* ripple = findRipple(h.w, marker);
    ASSERT_NE(ripple, nullptr);
    EXPECT_NEAR(ripple->age, 1.0, 1e-3) << "ripples age with the unscaled step";

    // Once it has run out the game is back at full speed.
    h.runToSongTime(h.w.songTime + 12);
    ASSERT_LT(h.w.powerupTimer[TimeSlow], 0);
    const double after = h.w.songTime;
    h.step(60);
    EXPECT_NEAR(h.w.songTime - after, 1.0, 1e-3);
}

TEST(PowerupEffects, SlowTimeLastsItsBeatsOfGameTime) {
    Harness h;
    h.startPlay();
    h.runBeats(8);
    grantPowerup(h.w, TimeSlow);
    const int32_t granted = h.w.beatIndex;
    long frames = 0;
    while (h.w.powerupTimer[TimeSlow] > 0 && frames < 5000) {
        h.step();
        ++frames;
    }
    EXPECT_NEAR(h.w.beatIndex - granted, 64, 1) << "64 beats of the slowed music";
    EXPECT_GT(frames * h.frameStep, 12.8f + 1.5f) << "a little longer in real time";
}

TEST(PowerupEffects, RandomCapsulesWaitForTheSlowTimeThreshold) {
    HarnessOptions options;
    options.frameStep = 0.05f;
    options.seed = 77;
    Harness h(options);
    h.startPlay();
    std::set<const Entity*> known;
    int seen = 0;
    double first = -1;
    float threshold = h.w.capsuleThreshold;
    for (int frame = 0; frame < 4000 && h.w.songTime < 150 && !HasFailure(); ++frame) {
        h.step();
        // A new capsule carrying slow time is a random one: waves send only soul-harvester
        // capsules in a normal game.
        for (int i = 0; i < h.w.incoming.count; ++i) {
            const Entity* e = h.w.incoming.slots[i].enemy.get();
            if (e->type != Capsule || e->powerup != TimeSlow || !known.insert(e).second) continue;
            ++seen;
            if (first < 0) first = h.w.songTime;
            EXPECT_LT(h.w.powerupTimer[TimeSlow], threshold) << "at song time " << h.w.songTime;
            EXPECT_NE(h.w.capsuleThreshold, threshold) << "a new threshold is drawn after each";
            EXPECT_GE(h.w.capsuleThreshold, -80.0f);
            EXPECT_LE(h.w.capsuleThreshold, -50.0f);
        }
        threshold = h.w.capsuleThreshold;
    }
    ASSERT_GE(seen, 1) << "a random capsule comes within 150 s";
    EXPECT_GE(first, 51.0) << "not before the timer, -9 at the start, is below -60";
}

TEST(PowerupEffects, GhostShowsUntilOneSecondAfterTheHarvesterEnds) {
    struct Case {
        float timer, age;
        bool visible;
    };
    const Case cases[] = {
        {-9.0f,  9.0f,  false},  // start of play
        {24.4f,  0.0f,  true},   // just granted (fading in: alpha 0)
        {10.0f,  14.4f, true},
        {0.0f,   24.4f, true},
        {-0.5f,  24.9f, true},   // fading out
        {-1.0f,  25.4f, true},
        {-1.01f, 25.41f, false},
    };
    for (const Case& c : cases) {
        auto w = std::make_unique<World>();
        w->powerupTimer[SoulHarvester] = c.timer;
        w->powerupAge[SoulHarvester] = c.age;
        const GhostLook look = ghostLook(*w);
        EXPECT_EQ(look.visible, c.visible) << "timer " << c.timer;
        if (c.age == 0) {
            EXPECT_EQ(look.alpha, 0) << "fades in from nothing";
        }
    }
}

TEST(PowerupEffects, EchoesStopWhenTheHarvesterRunsOut) {
    Harness h;
    h.startPlay();
    h.runBeats(10);
    grantPowerup(h.w, SoulHarvester);
    h.w.powerupTimer[SoulHarvester] = 3.0f;  // a short harvest: 15 beats
    const double start = h.w.songTime;
    const double end = start + 3.0;
    h.holdOverLane(MouseButton::Left, 7, 40);

    const auto echoes = h.notes(GhostChannel);
    ASSERT_FALSE(echoes.empty());
    for (const PlayedNote& n : echoes) {
        EXPECT_GT(n.onTime, start);
        EXPECT_LE(n.onTime, end + h.frameStep) << "no echo once the timer has reached 0";
    }
    // The power shots' notes are shortened while the harvester runs, full length after.
    for (const PlayedNote& n : h.notes(PowerChannel)) {
        if (!n.ended()) continue;
        const double expected = (n.onTime < end - h.frameStep ? 1.85 : 2.0) * h.w.beatLength;
        if (std::fabs(n.onTime - end) < 2 * h.frameStep) continue;  // the frame it runs out
        EXPECT_NEAR(n.length(), expected, h.frameStep + 1e-4) << "at " << n.onTime;
    }
    EXPECT_TRUE(ghostLook(h.w).visible == (h.w.powerupTimer[SoulHarvester] >= -1));
}

TEST(PowerupEffects, CueNoteSoundsOnceOneSecondBeforeSlowTimeEnds) {
    for (float step : {1.0f / 60, 1.0f / 144, 0.1f}) {
        HarnessOptions options;
        options.frameStep = step;
        Harness h(options);
        h.startPlay();
        h.runBeats(4);
        grantPowerup(h.w, TimeSlow);
        double crossed = -1;
        for (int frame = 0; frame < 20000 && h.w.powerupTimer[TimeSlow] > -0.5f; ++frame) {
            const float before = h.w.powerupTimer[TimeSlow];
            h.step();
            if (before >= 1 && h.w.powerupTimer[TimeSlow] < 1) crossed = h.w.songTime;
            soundSlowTimeCue(h.w);  // the HUD's part of the frame
        }
        h.runToSongTime(h.w.songTime + 1.5);
        const auto cues = h.notes(11, 64);
        ASSERT_EQ(cues.size(), 1u) << "step " << step;
        EXPECT_EQ(cues[0].velocity, 127);
        EXPECT_NEAR(cues[0].onTime, crossed, 1e-6) << "in the frame the timer passes 1 s";
        EXPECT_NEAR(cues[0].length(), 1.0, step + 1e-3);
    }
}

}  // namespace
