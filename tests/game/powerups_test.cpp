// Powerups: durations, granting and regranting, and the slow-time factor.
#include <gtest/gtest.h>

#include <memory>

#include "game/powerups.h"

namespace {

// Slow time's 12.8 s is 64 beats of 0.2 s.
TEST(Powerups, GrantRunsForItsDurationFromAgeZero) {
    struct Case {
        PowerupKind kind;
        float seconds;
    };
    for (const Case c : {Case{TimeSlow, 12.8f}, Case{SoulHarvester, 24.4f}}) {
        auto w = std::make_unique<World>();
        grantPowerup(*w, c.kind);
        EXPECT_NEAR(w->powerupTimer[c.kind], c.seconds, 1e-5) << c.kind;
        EXPECT_EQ(w->powerupAge[c.kind], 0) << c.kind;
        // A new world starts both timers at -9 and both ages at 9, so these values show that the
        // grant wrote only its own kind's entries.
        const PowerupKind other = c.kind == TimeSlow ? SoulHarvester : TimeSlow;
        EXPECT_EQ(w->powerupTimer[other], -9.0f) << "the other powerup is untouched";
        EXPECT_EQ(w->powerupAge[other], 9.0f);
    }
}

TEST(Powerups, RegrantingWhileRunningRestartsFromFullLength) {
    auto w = std::make_unique<World>();
    grantPowerup(*w, TimeSlow);
    // With 3 s left and an age of 9.8 s, both ramps are out of reach and the factor holds at 0.8.
    // The regrant replaces the remaining time, giving 12.8 and not 15.8.
    w->powerupTimer[TimeSlow] = 3.0f;
    w->powerupAge[TimeSlow] = 9.8f;
    ASSERT_FLOAT_EQ(timeSlowFactor(*w), 0.8f);
    grantPowerup(*w, TimeSlow);
    EXPECT_NEAR(w->powerupTimer[TimeSlow], 12.8f, 1e-5);
    EXPECT_EQ(w->powerupAge[TimeSlow], 0);
    EXPECT_FLOAT_EQ(timeSlowFactor(*w), 1.0f) << "the factor jumps back to 1 and eases in again";
}

TEST(Powerups, SlowTimeFactorEasesInHoldsAndEasesOut) {
    struct Case {
        float timer, age, factor;
    };
    // Age drives the ease-in and the timer the ease-out, each linear over two seconds and 0.2
    // deep: age 1 gives 1 - 0.2 * 1/2 = 0.9, timer 0.5 gives 1 - 0.2 * 0.5/2 = 0.95.
    const Case cases[] = {
        // timer   age    factor
        {1.0f,     5.0f,  0.9f},   // last two seconds: easing back out
        {12.8f,    0.0f,  1.0f},   // just granted
        {12.8f,    1.0f,  0.9f},   // easing in
        {11.0f,    2.0f,  0.8f},   // fully slowed
        {6.0f,     6.8f,  0.8f},
        {0.5f,     12.3f, 0.95f},
        {0.0f,     12.8f, 1.0f},   // over
        {-9.0f,    9.0f,  1.0f},   // start of play: never granted
    };
    for (const Case& c : cases) {
        auto w = std::make_unique<World>();
        w->powerupTimer[TimeSlow] = c.timer;
        w->powerupAge[TimeSlow] = c.age;
        EXPECT_NEAR(timeSlowFactor(*w), c.factor, 1e-6) << "timer " << c.timer << " age " << c.age;
    }
}

TEST(Powerups, SoulHarvesterDoesNotSlowTime) {
    auto w = std::make_unique<World>();
    grantPowerup(*w, SoulHarvester);
    // At age 0 even slow time has a factor of 1, so the age must move past the ease-in for this
    // check to tell the two kinds apart.
    w->powerupAge[SoulHarvester] = 5;
    EXPECT_EQ(timeSlowFactor(*w), 1.0f);
}

}  // namespace
