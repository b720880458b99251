// Wave spawner: the wave cycle, the transition table, the patterns and the spacing rule, and what
// the spawner does with a full fly-in table.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "game/enemies.h"
#include "game/wave_spawner.h"

namespace {

// tutorialMode has to be set before resetWaves, which takes the opening mode and the first wave's
// beat from it. The beat passed in only moves the clock: nextWaveBeat stays at 32 or 64 from the
// reset until the spawner or the test changes it.
std::unique_ptr<World> gameAt(int32_t beat, bool tutorial = false, uint32_t seed = 1234) {
    auto w = std::make_unique<World>();
    w->inMenu = false;
    w->tutorialMode = tutorial;
    seedRandom(*w, seed);
    resetWaves(*w);
    w->beatIndex = beat;
    w->beatPhase = w->beatLength;  // just after the beat
    return w;
}

// The loop ends when spawnEnemy returns an empty result, which it does once the fly-in table has
// no free slot. Afterwards further spawns add nothing to the table or the entity list.
void fillFlyInTable(World& w) {
    while (spawnEnemy(w, w.firstPlayerLane, Hemi, 0)) {
    }
}

TEST(WaveSpawner, ResetStartsTheCycle) {
    auto game = gameAt(0, false);
    EXPECT_EQ(game->waveMode, Formation);
    EXPECT_EQ(game->nextWaveBeat, 32);
    auto tutorial = gameAt(0, true);
    EXPECT_EQ(tutorial->waveMode, Scripted);
    EXPECT_EQ(tutorial->nextWaveBeat, 64);
}

// A normal game counts difficulty straight from beat 0. The tutorial subtracts 544, so it is
// negative during the opening wave: at beat 64 it is 64 - 544 = -480.
TEST(WaveSpawner, DifficultyCountsFromTheEndOfTheTutorialsOpening) {
    EXPECT_EQ(difficultyBeat(*gameAt(700, false)), 700);
    EXPECT_EQ(difficultyBeat(*gameAt(544, true)), 0);
    EXPECT_EQ(difficultyBeat(*gameAt(64, true)), -480);
}

TEST(WaveSpawner, BeatsBeforeTheNextWaveChangeNothing) {
    for (bool tutorial : {false, true}) {
        auto w = gameAt(0, tutorial);
        const uint32_t state = w->randomState;
        // The limit is read again on each pass. A wave laid out too early would move nextWaveBeat,
        // and the checks after the loop would then see the changed beat, mode or table.
        for (int32_t beat = 0; beat < w->nextWaveBeat; ++beat) {
            w->beatIndex = beat;
            runSpawner(*w, beat);
        }
        EXPECT_EQ(w->randomState, state) << "not even a random draw";
        EXPECT_EQ(w->incoming.count, 0);
        EXPECT_EQ(w->nextWaveBeat, tutorial ? 64 : 32);
        EXPECT_EQ(w->waveMode, tutorial ? Scripted : Formation);
    }
}

TEST(WaveSpawner, ScriptedWaveIsFollowedByHemiBlockAt544WithoutADraw) {
    auto w = gameAt(64, true);
    const uint32_t state = w->randomState;
    runSpawner(*w, 64);
    EXPECT_EQ(w->randomState, state) << "the scripted wave and its successor draw nothing";
    EXPECT_EQ(w->nextWaveBeat, 544);
    EXPECT_EQ(w->waveMode, HemiBlock);
    // difficultyBeat reads beatIndex, so the clock is set by hand to the beat the spawner has just
    // scheduled, 64 + 480 = 544.
    w->beatIndex = 544;
    EXPECT_EQ(difficultyBeat(*w), 0);
}

TEST(WaveSpawner, NextModeIsEntryRandModElevenOfTheCurrentRow) {
    // The table's rows as the chances they give, in elevenths: Formation, HemiBlock,
    // DualtopGroups, PairVolley.
    const int chances[4][4] = {
        /* after Formation     */ {3, 6, 0, 2},
        /* after HemiBlock     */ {6, 0, 2, 3},
        /* after DualtopGroups */ {4, 7, 0, 0},
        /* after PairVolley    */ {3, 7, 1, 0},
    };
    // With 22000 draws a chance of 6/11 has a standard deviation of about 0.0034, so the tolerance
    // of 0.01 is roughly three of them. The seed is fixed, so the outcome is the same on each run.
    const int draws = 22000;
    for (int current = Formation; current <= PairVolley; ++current) {
        int counts[4] = {};
        auto w = gameAt(100);
        auto replay = std::make_unique<World>();
        for (int i = 0; i < draws; ++i) {
            // chooseNextMode overwrites waveMode with its choice, so the row under test must be
            // put back before each draw.
            w->waveMode = current;
            // The second world serves only as a copy of the random state. Drawing from it first
            // gives the number chooseNextMode is about to draw, and equal states afterwards show
            // that exactly one draw was taken.
            replay->randomState = w->randomState;
            const int entry = randomInt(*replay) % 11;
            chooseNextMode(*w, 100, 32);
            ASSERT_EQ(w->waveMode, modeTransition(static_cast<WaveMode>(current), entry));
            ASSERT_EQ(w->randomState, replay->randomState) << "one draw per choice";
            ++counts[w->waveMode];
        }
        for (int next = 0; next < 4; ++next) {
            const double expected = chances[current][next] / 11.0;
            EXPECT_NEAR(counts[next] / double(draws), expected, 0.01) << "from " << current << " to " << next;
        }
    }
}

TEST(WaveSpawner, ChooseNextModeSchedulesFromTheSpawnersBeat) {
    auto w = gameAt(200);
    chooseNextMode(*w, 200, 96);
    EXPECT_EQ(w->nextWaveBeat, 296);
}

TEST(WaveSpawner, SpacingRuleGapsByEndOffset) {
    struct Case {
        int32_t endOffset, gap;
    };
    // The cases stand on both sides of each threshold: 32, 60, 90 and 120. The first step is at 32
    // rather than 30, negative ends count as short waves, and the gap stays at 160 however late
    // the wave ends.
    const Case cases[] = {
        {-4, 32}, {0, 32}, {31, 32}, {32, 64}, {59, 64}, {60, 96},
        {89, 96}, {90, 128}, {119, 128}, {120, 160}, {300, 160},
    };
    for (const Case& c : cases) EXPECT_EQ(gapAfterEndOffset(c.endOffset), c.gap) << c.endOffset;
}

TEST(WaveSpawner, FormationPatternsHaveTheirSlotCounts) {
    const int slots[FormationPatternCount] = {13, 16, 15, 9,  11, 12, 16, 29, 11, 12, 13, 29, 27, 29, 29,
                                              29, 11, 61, 58, 13, 15, 13, 13, 23, 13, 13, 29, 15, 20, 15};
    for (int i = 0; i < FormationPatternCount; ++i) {
        const char* pattern = formationPattern(i);
        EXPECT_EQ(std::strlen(pattern), size_t(slots[i])) << "pattern " << i;
        // strspn stops at the first character outside 0 to 8, so equal lengths mean that the
        // pattern holds slot digits alone.
        EXPECT_EQ(std::strspn(pattern, "012345678"), std::strlen(pattern)) << "pattern " << i;
    }
    EXPECT_STREQ(formationPattern(0), "1030503054321");
    EXPECT_STREQ(formationPattern(29), "018283848586878");
}

TEST(WaveSpawner, PatternSeventeenEndsAtItsLastSlotWhateverTheTable) {
    struct Case {
        int32_t start, end, gap;
    };
    // Pattern 17 has 61 slots and ends at start + 122, so an earlier start brings the end forward
    // by as much. Starting at -4 gives 118, which falls below the threshold of 120 and shortens
    // the gap from 160 to 128.
    for (const Case& c : {Case{0, 122, 160}, Case{-2, 120, 160}, Case{-4, 118, 128}}) {
        auto w = gameAt(1500);
        EXPECT_EQ(layOutPattern(*w, 17, c.start), c.end);
        EXPECT_EQ(gapAfterEndOffset(c.end), c.gap);
        // A full table changes nothing about where the wave ends.
        auto full = gameAt(1500);
        fillFlyInTable(*full);
        EXPECT_EQ(layOutPattern(*full, 17, c.start), c.end);
    }
}

TEST(WaveSpawner, DriftIsLoExactlyWhenTheRangeIsEmpty) {
    auto w = gameAt(300);
    for (int32_t v : {-2, -1, 0, 1, 2}) {
        const uint32_t state = w->randomState;
        EXPECT_EQ(drawDrift(*w, v, v), v);
        EXPECT_EQ(w->randomState, state) << "no draw when lo = hi";
    }
    struct Range {
        int32_t lo, hi;
    };
    // The upper bound is excluded: {-2, 2} gives -2 to 1 and {0, 1} gives only 0. Adding 2 turns a
    // drift into an index of seen, and 400 draws are ample to meet each of at most four values.
    for (const Range r : {Range{-1, 1}, Range{-2, 2}, Range{0, 1}, Range{1, 2}, Range{-1, 0}, Range{-2, -1}}) {
        bool seen[5] = {};
        for (int i = 0; i < 400; ++i) {
            const int32_t v = drawDrift(*w, r.lo, r.hi);
            ASSERT_GE(v, r.lo);
            ASSERT_LT(v, r.hi);
            seen[v + 2] = true;
        }
        for (int32_t v = r.lo; v < r.hi; ++v) EXPECT_TRUE(seen[v + 2]) << v << " in [" << r.lo << ", " << r.hi << ")";
    }
}

TEST(WaveSpawner, FullTableLosesEnemiesButTheCycleGoesOn) {
    for (int mode = Formation; mode <= PairVolley; ++mode) {
        for (int32_t beat : {40, 900, 2500}) {
            auto w = gameAt(beat, false, 99u + beat + mode);
            fillFlyInTable(*w);
            const int count = w->incoming.count;
            const size_t entities = w->entities.size();
            // The reset left a formation due at beat 32. Setting both fields makes this mode due
            // on this very beat, so one call lays it out and schedules the next.
            w->waveMode = mode;
            w->nextWaveBeat = beat;
            runSpawner(*w, beat);
            EXPECT_EQ(w->incoming.count, count);
            EXPECT_EQ(w->entities.size(), entities) << "nothing is created";
            const int32_t gap = w->nextWaveBeat - beat;
            // The switch uses the loop's mode because waveMode already names the following wave by
            // now, while the gap belongs to the wave just laid out.
            switch (mode) {
                case HemiBlock:     EXPECT_TRUE(gap == 32 || gap == 64) << gap; break;
                case DualtopGroups: EXPECT_EQ(gap, 128); break;
                default:            EXPECT_TRUE(gap == 32 || gap == 64 || gap == 96 || gap == 128 || gap == 160) << gap;
            }
            EXPECT_GE(w->waveMode, Formation);
            EXPECT_LE(w->waveMode, PairVolley);
        }
    }
}

}  // namespace
