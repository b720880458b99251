// The spawner in a played game, through the headless harness: two minutes of a normal game with
// the pointer sweeping the lanes and both buttons held bring waves of several modes, whose enemies
// fly in and land and are shot down to the tom fill; the tutorial lays out its opening wave and
// then goes on with a block of hemis at beat 544.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "game/wave_spawner.h"
#include "render/hud.h"
#include "support/harness.h"

namespace {

constexpr int DrumChannel = 10;
constexpr int TomVelocity = 90;

// The enemy type that tells a wave's mode by its fly-in.
int modeOfType(int type) {
    switch (type) {
        case Spinner: return Formation;
        case Hemi: return HemiBlock;
        case Dualtop: return DualtopGroups;
        case Pair: return PairVolley;
        default: return -100;
    }
}

struct PlayLog {
    std::vector<int> laidOut;           // modes in the order their waves were laid out
    std::set<int> arrivedModes;         // modes whose enemies finished their fly-in
    std::map<int, int> arrivalsByType;  // enemies that landed on the far end, by type
};

// Plays until the song time with both buttons held, moving the pointer one lane every beat.
PlayLog sweepAndFire(Harness& h, double until) {
    PlayLog log;
    std::map<const Entity*, int> flying;  // enemies in the fly-in table and their types
    h.press(MouseButton::Left);
    h.press(MouseButton::Right);
    int32_t lastBeat = h.w.beatIndex;
    int32_t lastNextWave = h.w.nextWaveBeat;
    int mode = h.w.waveMode;
    for (long frame = 0; h.w.songTime < until && frame < 100000; ++frame) {
        if (h.w.beatIndex != lastBeat) {
            lastBeat = h.w.beatIndex;
            const int k = ((lastBeat % 14) < 8) ? lastBeat % 14 : 14 - lastBeat % 14;  // 0..7..1
            h.pointAtLane(h.w.firstPlayerLane + k);
        }
        h.step();
        if (h.w.nextWaveBeat != lastNextWave) {
            log.laidOut.push_back(mode);
            lastNextWave = h.w.nextWaveBeat;
            mode = h.w.waveMode;
        }
        std::set<const Entity*> still;
        for (int i = 0; i < h.w.incoming.count; ++i) {
            const Entity* e = h.w.incoming.slots[i].enemy.get();
            still.insert(e);
            flying.emplace(e, e->type);
        }
        for (auto it = flying.begin(); it != flying.end();) {
            if (still.count(it->first)) {
                ++it;
                continue;
            }
            ++log.arrivalsByType[it->second];
            if (modeOfType(it->second) >= 0) log.arrivedModes.insert(modeOfType(it->second));
            it = flying.erase(it);
        }
    }
    h.release(MouseButton::Left);
    h.release(MouseButton::Right);
    return log;
}

TEST(WavesInPlay, TwoMinutesBringWavesOfAtLeastThreeModes) {
    for (uint32_t seed : {1u, 2u, 3u}) {
        HarnessOptions options;
        options.seed = seed;
        options.frameStep = 1.0f / 20;
        Harness h(options);
        h.startPlay();
        const PlayLog log = sweepAndFire(h, 120.0);

        ASSERT_GE(log.laidOut.size(), 4u) << "seed " << seed;
        EXPECT_EQ(log.laidOut[0], Formation) << "the first wave is a formation";
        EXPECT_GE(log.arrivedModes.size(), 3u) << "seed " << seed;
        // Every mode laid out early enough for its enemies to land has arrived, and nothing else.
        const std::set<int> laid(log.laidOut.begin(), log.laidOut.end() - 1);
        for (int m : laid) EXPECT_TRUE(log.arrivedModes.count(m)) << "mode " << m << " seed " << seed;
        for (int m : log.arrivedModes) {
            EXPECT_TRUE(std::count(log.laidOut.begin(), log.laidOut.end(), m)) << "mode " << m;
        }
        EXPECT_GT(h.notes(DrumChannel).size(), 0u);
        int kills = 0;
        for (const PlayedNote& n : h.notes(DrumChannel))
            if (n.velocity == TomVelocity) ++kills;
        EXPECT_GT(kills, 20) << "wave enemies are shot down to the tom fill, seed " << seed;
        // The HUD's song line agrees with the song time: 8 beats of 0.2 s a measure.
        EXPECT_EQ(songPositionText(h.w), " Measure: 75  Time:    120");
    }
}

TEST(WavesInPlay, TutorialOpensWithItsScriptedWaveThenAHemiBlock) {
    HarnessOptions options;
    options.frameStep = 1.0f / 20;
    Harness h(options);
    h.startTutorial();
    h.runToBeat(63);
    EXPECT_EQ(h.w.incoming.count, 0) << "nothing before beat 64 in the tutorial";
    h.runToBeat(64);
    EXPECT_EQ(h.w.incoming.count, 65) << "the whole opening wave at once";
    EXPECT_EQ(h.w.nextWaveBeat, 544);
    h.pointAtLane(h.w.firstPlayerLane + 5);  // under the slow-time capsule's lane
    h.runToBeat(543);
    EXPECT_GT(h.w.powerupAge[TimeSlow], 0);
    EXPECT_LT(h.w.powerupAge[TimeSlow], 9) << "the capsule at offset 399 was collected";
    const int before = h.w.incoming.count;
    h.runToBeat(544);
    EXPECT_GT(h.w.nextWaveBeat, 544) << "the block has been laid out";
    int hemis = 0;
    for (int i = 0; i < h.w.incoming.count; ++i) hemis += h.w.incoming.slots[i].enemy->type == Hemi;
    EXPECT_GE(h.w.incoming.count - before, 4) << "at least a few hemis of four rows of two lanes";
    EXPECT_GE(hemis, 4);
}

}  // namespace
