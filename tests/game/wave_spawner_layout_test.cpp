// Wave layouts against the real fly-in table: which enemies each mode hands to the fly-in, in
// which lanes and at which beat offsets, with every random draw in its place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "game/enemies.h"
#include "game/wave_spawner.h"

namespace {

// One enemy as the spawner handed it over.
struct Spawned {
    // Zero-based within the player's own lanes. The hemi replay test builds the same value as
    // table lane minus 4, so table lane 6 reads as blue lane 2.
    int32_t blueLane;  // lane - firstPlayerLane
    int32_t offset;    // beats
    int32_t type;
    // Points into the world's own table, so it is usable only while that World lives. Expected
    // layouts leave it null, and sameLayout does not look at it.
    const IncomingSlot* slot;
};

// Sets up a running game at `beat` that is ready for one runSpawner call. Tests that want a
// particular mode overwrite waveMode and nextWaveBeat afterwards; the others take the first wave
// as resetWaves leaves it.
std::unique_ptr<World> gameAt(int32_t beat, bool tutorial, uint32_t seed) {
    auto w = std::make_unique<World>();
    w->inMenu = false;
    w->tutorialMode = tutorial;
    seedRandom(*w, seed);
    resetWaves(*w);
    w->beatIndex = beat;
    w->beatPhase = 0.13f;  // some time left to the next beat
    return w;
}

// Reads the fly-in table from slot `from` on, turning each slot's time to arrival back into the
// beat offset it was spawned with.
std::vector<Spawned> spawnedSince(const World& w, int from = 0) {
    // Expects to run straight after the spawner, before time moves on, because the offset is
    // recovered from the time still left to arrival.
    std::vector<Spawned> out;
    for (int i = from; i < w.incoming.count; ++i) {
        const IncomingSlot& s = w.incoming.slots[i];
        // Taking off the rest of the current beat leaves a whole number of beats, up to float
        // error, which lround removes. An enemy with offset -4 has 28 beats left here, and 28 - 32
        // gives -4 back.
        const float beats = (s.timeToArrival - w.beatPhase) / w.beatLength;
        out.push_back({s.lane - w.firstPlayerLane, int32_t(std::lround(beats)) - 32, s.enemy->type, &s});
    }
    return out;
}

// A second generator following the same seed, to check each draw where the rules put it.
struct Replay {
    // A World of its own, so drawing here leaves the tested game's state alone. Construct the
    // Replay before runSpawner: it copies the state once, and a later copy would start after the
    // wave's draws.
    std::unique_ptr<World> w = std::make_unique<World>();
    explicit Replay(const World& game) { w->randomState = game.randomState; }
    int rand() { return randomInt(*w); }
    float unit() { return random01(*w); }
};

// The spinners a pattern lays out from a start offset, in order.
std::vector<Spawned> patternSpinners(int pattern, int32_t start) {
    std::vector<Spawned> out;
    int32_t offset = start;
    // Each character takes two beats, and '0' is a rest that still advances the offset. "102" from
    // -2 gives lane 0 at offset -2 and lane 1 at offset 2.
    for (const char* c = formationPattern(pattern); *c; ++c, offset += 2)
        if (*c != '0') out.push_back({*c - '1', offset, Spinner, nullptr});
    return out;
}

// Order counts: two layouts with the same enemies in a different spawning order are not the same.
bool sameLayout(const std::vector<Spawned>& a, const std::vector<Spawned>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].blueLane != b[i].blueLane || a[i].offset != b[i].offset || a[i].type != b[i].type) return false;
    return true;
}

TEST(WaveLayout, FirstWaveIsAnEarlyFormationLandingAtBeat65PlusOffset) {
    std::set<int> patternsSeen;
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        auto w = gameAt(32, false, seed * 7919u);
        Replay replay(*w);
        runSpawner(*w, 32);
        const auto spawned = spawnedSince(*w);

        // Which pattern and start is this? It must be one of the early patterns.
        int found = -1;
        // The search stops at the first match. Comparing it with the replayed draws below
        // therefore also needs that no earlier pattern and start give the same spinners.
        int32_t start = 0;
        for (int p = 0; p < FormationPatternCount && found < 0; ++p)
            for (int32_t s : {0, -2, -4})
                if (sameLayout(spawned, patternSpinners(p, s))) {
                    found = p;
                    start = s;
                    break;
                }
        ASSERT_GE(found, 0) << "seed " << seed;
        ASSERT_LE(found, 6) << "seed " << seed;
        patternsSeen.insert(found);

        // The draws: pattern, start, one roll per spinner, then the next mode.
        EXPECT_EQ(found, (replay.rand() >> 3) % 7);
        // Gives 0, -2 or -4; a draw of 11 becomes 2 after the shift, so the start is -4.
        EXPECT_EQ(start, -2 * ((replay.rand() >> 2) % 3));
        for (const Spawned& s : spawned) {
            EXPECT_FLOAT_EQ(s.slot->enemy->angles.z, replay.unit() * 2 * 3.141592f);
            // Spawned on beat 32 with offset o: lands on beat 32 + 1 + 32 + o.
            const float landsAfter = s.slot->timeToArrival - w->beatPhase;
            EXPECT_NEAR(32 + 1 + landsAfter / w->beatLength, 65 + s.offset, 1e-3);
        }
        // One of eleven entries picks the mode that follows a formation. It is drawn after the
        // rolls, so its place in the sequence depends on how many spinners were spawned.
        const int entry = replay.rand() % 11;
        EXPECT_EQ(w->waveMode, modeTransition(Formation, entry));
        // Equal states mean the spawner consumed as many numbers as the replay did; an extra or
        // missing draw would show here even if the layout matched.
        EXPECT_EQ(w->randomState, replay.w->randomState) << "no other draws";
        // The end lies two beats past the last character, trailing rests included. Sixteen
        // characters from -2 would end at 30, and the gap to the next wave is computed from that.
        const int32_t end = start + 2 * int32_t(std::strlen(formationPattern(found)));
        EXPECT_EQ(w->nextWaveBeat, 32 + gapAfterEndOffset(end));
    }
    EXPECT_EQ(patternsSeen.size(), 7u) << "every early pattern comes up";
}

TEST(WaveLayout, LateFormationsUseTheHardPatterns) {
    std::set<int> seen;
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        auto w = gameAt(2400, false, seed);
        // Forces a formation that is due right now, in place of the opening wave.
        w->waveMode = Formation;
        w->nextWaveBeat = 2400;
        Replay replay(*w);
        runSpawner(*w, 2400);
        // The modulo binds before the addition, giving 15 to 29. A draw of 136 becomes 17, and 17
        // % 15 leaves 2, so pattern 17.
        const int index = 15 + (replay.rand() >> 3) % 15;
        const int32_t start = -2 * ((replay.rand() >> 2) % 3);
        EXPECT_TRUE(sameLayout(spawnedSince(*w), patternSpinners(index, start))) << "seed " << seed;
        seen.insert(index);
    }
    // The set is sorted, so these two lines check that both ends of the hard range are reached;
    // indices in between need not all come up.
    EXPECT_EQ(*seen.begin(), 15);
    EXPECT_EQ(*seen.rbegin(), 29);
}

TEST(WaveLayout, PatternSeventeenSpawnsEverySpinnerTwoBeatsApart) {
    for (int32_t start : {0, -4}) {
        auto w = gameAt(1500, false, 5);
        // Calls the layout step directly, without the spawner's draws. The returned value is the
        // end offset, which moves with the start: 122 from 0, 118 from -4.
        EXPECT_EQ(layOutPattern(*w, 17, start), start + 122);
        EXPECT_TRUE(sameLayout(spawnedSince(*w), patternSpinners(17, start)));
    }
}

TEST(WaveLayout, TutorialOpeningWaveIsTheScriptedTable) {
    // Every enemy of the opening wave as (offset, blue lane, type), in spawning order.
    const int S = Spinner, H = Hemi, C = Capsule, P = Pair;
    // Duplicates are intended: at offset 256 lanes 2 and 4 appear once in the row of seven and
    // again as the first step of the two columns that run to 266.
    const std::vector<std::vector<int>> expected = {
        {0, 3, S},   {16, 1, S},  {32, 6, S},
        {48, 4, S},  {52, 3, S},  {56, 2, S},
        {68, 2, S},  {70, 1, S},  {72, 0, S},
        {192, 7, H},
        {224, 2, H}, {224, 3, H}, {224, 4, H}, {224, 5, H},
        {240, 0, H}, {240, 1, H}, {240, 2, H}, {240, 3, H}, {240, 4, H}, {240, 5, H}, {240, 6, H},
        {256, 0, H}, {256, 1, H}, {256, 2, H}, {256, 3, H}, {256, 4, H}, {256, 5, H}, {256, 6, H},
        {256, 2, H}, {256, 4, H}, {258, 2, H}, {258, 4, H}, {260, 2, H}, {260, 4, H},
        {262, 2, H}, {262, 4, H}, {264, 2, H}, {264, 4, H}, {266, 2, H}, {266, 4, H},
        {268, 2, H}, {269, 2, H}, {270, 2, H},
        {271, 1, H}, {272, 1, H}, {273, 1, H},
        {274, 0, H}, {275, 0, H}, {276, 0, H},
        {332, 1, S}, {332, 2, S}, {332, 3, S}, {332, 4, S}, {332, 5, S}, {332, 6, S},
        {364, 0, S}, {367, 2, S}, {370, 4, S}, {373, 2, S}, {376, 0, S},
        {399, 5, C},
        {412, 5, P}, {420, 3, P}, {428, 1, P}, {436, 3, P},
    };
    auto w = gameAt(64, true, 77);
    // Remembered to show below that the scripted wave draws nothing, which makes the seed
    // irrelevant here.
    const uint32_t state = w->randomState;
    runSpawner(*w, 64);
    const auto spawned = spawnedSince(*w);
    // Must be an ASSERT, because the loop below indexes both lists with the same counter.
    ASSERT_EQ(spawned.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(spawned[i].offset, expected[i][0]) << "enemy " << i;
        EXPECT_EQ(spawned[i].blueLane, expected[i][1]) << "enemy " << i;
        EXPECT_EQ(spawned[i].type, expected[i][2]) << "enemy " << i;
        EXPECT_EQ(spawned[i].slot->enemy->angles.z, 0) << "scripted spinners keep roll 0";
    }
    for (const Spawned& s : spawned)
        if (s.type == Capsule) {
            EXPECT_EQ(s.slot->enemy->powerup, TimeSlow) << "the capsule brings slow time";
        }
    EXPECT_EQ(w->randomState, state);
    // That is 480 beats after the wave's start at 64, and 44 beats after the last pair's offset of
    // 436.
    EXPECT_EQ(w->nextWaveBeat, 544);
    EXPECT_EQ(w->waveMode, HemiBlock);
}

TEST(WaveLayout, HemiBlocksStayOnTheBlueLanes) {
    for (int32_t d : {0, 150, 300, 600, 2000}) {
        // Summed over the 300 seeds, because whether a single late block ends with a pair depends
        // on its draws.
        int pairs = 0;
        for (uint32_t seed = 1; seed <= 300; ++seed) {
            auto w = gameAt(d, false, seed * 31u + d);
            w->waveMode = HemiBlock;
            w->nextWaveBeat = d;
            runSpawner(*w, d);
            std::map<int32_t, std::vector<int32_t>> rows;  // block rows by offset
            std::set<int32_t> columnLanes;
            std::vector<int32_t> columnOffsets;
            for (const Spawned& s : spawnedSince(*w)) {
                ASSERT_GE(s.blueLane, 0) << "d " << d << " seed " << seed;
                ASSERT_LT(s.blueLane, 8) << "d " << d << " seed " << seed;
                if (s.type == Pair) {
                    ++pairs;
                    EXPECT_TRUE(s.blueLane == 1 || s.blueLane == 3 || s.blueLane == 5);
                    EXPECT_GE(s.offset, 40);
                    EXPECT_LT(s.offset, 48);
                    // A wave that ends with a pair has a fixed gap of 64 beats.
                    EXPECT_EQ(w->nextWaveBeat, d + 64);
                    continue;
                }
                ASSERT_EQ(s.type, Hemi);
                // Block hemis and column hemis share a type, so the first start time is what tells
                // them apart. Column hemis must not reach the row checks below, as they may sit on
                // odd offsets.
                if (s.slot->startTimes[0] == 2.0f) {  // the column
                    columnLanes.insert(s.blueLane);
                    columnOffsets.push_back(s.offset);
                    continue;
                }
                EXPECT_EQ(s.offset % 2, 0);
                // Rows are two beats apart, so offset 6 is row 3. A row whose cells were all
                // skipped has no entry in the map.
                rows[s.offset / 2].push_back(s.blueLane);
                for (float p : {s.slot->sidePhases[0], s.slot->sidePhases[1], s.slot->heightPhases[0]}) {
                    EXPECT_GE(p, 0);
                    EXPECT_LT(p, 6);
                }
            }
            EXPECT_EQ(columnLanes.size(), 1u);
            // These are table lanes 4, 6 and 11, the three choices replayed in the draw-order
            // test.
            EXPECT_TRUE(columnLanes.count(0) || columnLanes.count(2) || columnLanes.count(7));
            EXPECT_GE(columnOffsets.size(), 1u);
            EXPECT_LE(columnOffsets.size(), 3u);
            // The column's hemis follow one another on consecutive beats.
            for (size_t i = 1; i < columnOffsets.size(); ++i) EXPECT_EQ(columnOffsets[i], columnOffsets[0] + int(i));
            for (const auto& [row, lanes] : rows) {
                const auto [lo, hi] = std::minmax_element(lanes.begin(), lanes.end());
                // Compares the spread and not the count, since cells can be missing: lanes 2 and 5
                // alone still span a block four wide.
                EXPECT_LT(*hi - *lo, d == 0 ? 2 : 4) << "a row is at most the block's width";
                EXPECT_LT(row, d < 450 ? 7 : 15);
            }
            if (d == 0) {
                // Only an upper bound, because a row can come out empty.
                EXPECT_LE(rows.size(), 4u) << "four rows early in the game";
            }
        }
        if (d <= 450) {
            EXPECT_EQ(pairs, 0) << "only late blocks of more than ten rows end with a pair";
        }
        if (d == 2000) {
            EXPECT_GT(pairs, 0);
        }
    }
}

TEST(WaveLayout, EarlyHemiBlockDrawsInTheirOrder) {
    // d = 0: four rows of two lanes; replay every draw of the rules.
    for (uint32_t seed : {3u, 1000u, 65537u}) {
        auto w = gameAt(0, false, seed);
        w->waveMode = HemiBlock;
        w->nextWaveBeat = 0;
        Replay r(*w);
        runSpawner(*w, 0);

        // The factor 0 cancels the random part, but the draw still has to be made; leaving it out
        // would shift the rest of the replay.
        EXPECT_EQ(int(r.unit() * 0 * 3.2f + 4), 4);   // rows
        EXPECT_EQ(int(2 * r.unit() * 0 + 2.8f), 2);  // width
        // The left edge starts on table lane 4 to 9, with the block two lanes wide.
        int32_t left = 4 + r.rand() % 6, right = left + 1;
        // Range of the sideways step between rows. Near the left side the block holds or drifts
        // right, near the right side it holds or drifts left, and otherwise it may step -1 or 0.
        int32_t lo = -1, hi = 1;
        if (left < 7 && r.unit() < 0.5f) {
            // The && decides whether a number is drawn at all: with right at 7 there is no second
            // draw and the step is fixed at 1.
            lo = (right < 7 && r.unit() < 0.7f) ? 0 : 1;
        } else if (7 < right && r.unit() < 0.5f) {
            hi = (left > 7 && r.unit() < 0.7f) ? 0 : -1;
        }
        std::vector<Spawned> expected;
        for (int j = 0; j < 4; ++j) {
            for (int c = 0; c < 2; ++c) {
                // A skipped cell costs one draw, a spawned one costs four, so the sequence depends
                // on which cells are filled.
                if (r.unit() >= 0.75f) continue;
                expected.push_back({left + c - 4, 2 * j, Hemi, nullptr});
                for (int k = 0; k < 3; ++k) r.unit();  // the slot's phases
            }
            // No step is drawn after the last row.
            if (j == 3) break;
            // Equal bounds need no draw. Otherwise hi itself is not reached: from -1 to 1 a draw
            // of 24 becomes 3, 3 % 2 is 1, and the step is 0. With bounds 0 and 1 the result is
            // fixed at 0, yet a number is still drawn.
            const int32_t v = lo == hi ? lo : lo + (r.rand() >> 3) % (hi - lo);
            // A step that would leave table lanes 4 to 11 is dropped whole, and the block stays
            // where it is.
            if (left + v >= 4 && right + v < 12) {
                left += v;
                right += v;
            }
        }
        // Uses the edges after drifting. Left 5 gives lane 4; left 8 sums to 17, masked to 16, and
        // gives lane 6; left 9 masks to 18 and gives lane 11.
        const int32_t column = left > 5 ? (((left + right) & ~1) > 16 ? 11 : 6) : 4;
        // Starts at 14 to 19 with a second draw, or at 8 without one.
        const int32_t start = r.unit() < 0.7f ? r.rand() % 6 + 14 : 8;
        const int32_t length = r.unit() < 0.5f ? ((r.rand() >> 3) % 3) + 1 : 1;
        for (int j = 0; j < length; ++j) expected.push_back({column - 4, start + j, Hemi, nullptr});
        // The result is not needed, but the number has to be consumed for the states to match
        // below.
        r.rand();  // the next mode

        EXPECT_TRUE(sameLayout(spawnedSince(*w), expected)) << "seed " << seed;
        EXPECT_EQ(w->randomState, r.w->randomState) << "seed " << seed;
        EXPECT_EQ(w->nextWaveBeat, 32);
    }
}

TEST(WaveLayout, DualtopWaveSendsItsCapsuleFirstThenGroups) {
    for (int32_t d : {0, 600, 1500}) {
        for (uint32_t seed = 1; seed <= 200; ++seed) {
            auto w = gameAt(d, false, seed + 17u * d);
            w->waveMode = DualtopGroups;
            w->nextWaveBeat = d;
            runSpawner(*w, d);
            const auto spawned = spawnedSince(*w);
            ASSERT_GE(spawned.size(), 3u);
            EXPECT_EQ(spawned[0].type, Capsule);
            EXPECT_EQ(spawned[0].slot->enemy->powerup, SoulHarvester);
            // The capsule arrives four beats ahead of the wave's zero offset, before the first
            // group at 8 to 11.
            EXPECT_EQ(spawned[0].offset, -4);
            EXPECT_GE(spawned[0].blueLane, 1);
            EXPECT_LE(spawned[0].blueLane, 6);
            std::map<int32_t, std::set<int32_t>> groups;  // lanes by offset
            for (size_t i = 1; i < spawned.size(); ++i) {
                EXPECT_EQ(spawned[i].type, Dualtop);
                // insert reports false for a lane already in the set, which exposes two dualtops
                // on the same lane and beat.
                EXPECT_TRUE(groups[spawned[i].offset].insert(spawned[i].blueLane).second) << "lanes differ in a group";
            }
            // The map is sorted by offset, so begin is the first group and rbegin the last. At
            // least two dualtops follow the capsule, so it is not empty.
            EXPECT_GE(groups.begin()->first, 8);
            EXPECT_LE(groups.begin()->first, 11);
            EXPECT_LT(groups.rbegin()->first, 110) << "the last group starts before offset 110";
            for (const auto& [offset, lanes] : groups) {
                EXPECT_GE(lanes.size(), 1u);
                EXPECT_LE(lanes.size(), d == 0 ? 2u : 4u);
            }
            EXPECT_EQ(w->nextWaveBeat, d + 128);
        }
    }
}

TEST(WaveLayout, NearlyFullTableKeepsTheDualtopCapsule) {
    // The filler hemis leave one free slot. The capsule gets it because it is spawned before the
    // groups.
    auto w = gameAt(900, false, 4);
    while (w->incoming.count < IncomingCapacity - 1) spawnEnemy(*w, 4, Hemi, 0);
    w->waveMode = DualtopGroups;
    w->nextWaveBeat = 900;
    runSpawner(*w, 900);
    ASSERT_EQ(w->incoming.count, IncomingCapacity);
    const Entity& last = *w->incoming.slots[IncomingCapacity - 1].enemy;
    EXPECT_EQ(last.type, Capsule);
    EXPECT_EQ(last.powerup, SoulHarvester);
    // 900 + 128: the gap is the same as with room for the whole wave.
    EXPECT_EQ(w->nextWaveBeat, 1028);
}

TEST(WaveLayout, FullTableCutsAWaveShortButItsLayoutGoesOn) {
    // The same seed with and without room: the enemies that fit are the wave's first ones, and
    // the draws that do not depend on a slot (here: the pattern and start) stay where they were.
    auto roomy = gameAt(32, false, 2024);
    runSpawner(*roomy, 32);
    const auto whole = spawnedSince(*roomy);
    // The wave needs more than three spinners, or the three free slots below would not cut it.
    ASSERT_GT(whole.size(), 3u);

    // The fillers must not draw random numbers, or the wave would begin at another point of the
    // sequence than in the roomy game.
    auto cramped = gameAt(32, false, 2024);
    while (cramped->incoming.count < IncomingCapacity - 3) spawnEnemy(*cramped, 4, Hemi, 0);
    runSpawner(*cramped, 32);
    // Starts behind the fillers, so only the wave's own enemies are read.
    const auto cut = spawnedSince(*cramped, IncomingCapacity - 3);
    ASSERT_EQ(cut.size(), 3u);
    for (size_t i = 0; i < cut.size(); ++i) {
        EXPECT_EQ(cut[i].blueLane, whole[i].blueLane);
        EXPECT_EQ(cut[i].offset, whole[i].offset);
        // Rolls are drawn one per spinner in spawning order, so those that fit match exactly.
        EXPECT_EQ(cut[i].slot->enemy->angles.z, whole[i].slot->enemy->angles.z);
    }
    EXPECT_EQ(cramped->nextWaveBeat, roomy->nextWaveBeat) << "the gap comes from the last slot, spawned or not";
}

TEST(WaveLayout, PairVolleysEarlyKeepColumnsApart) {
    for (int32_t d : {0, 500, 1000}) {
        // Collected over all seeds of one d and checked only for the latest one.
        bool neighbours = false;
        for (uint32_t seed = 1; seed <= 300; ++seed) {
            auto w = gameAt(d, false, seed * 13u + d);
            w->waveMode = PairVolley;
            w->nextWaveBeat = d;
            runSpawner(*w, d);
            const auto spawned = spawnedSince(*w);
            ASSERT_GE(spawned.size(), 4u);
            // Three pairs per volley plus one closing pair: seven enemies make two volleys.
            ASSERT_EQ((spawned.size() - 1) % 3, 0u);
            const size_t volleys = (spawned.size() - 1) / 3;
            EXPECT_GE(volleys, 1u);
            EXPECT_LE(volleys, d == 0 ? 2u : 3u);
            const int32_t b0 = spawned[0].offset;
            EXPECT_TRUE(b0 == 2 || b0 == 0 || b0 == -2);
            for (size_t v = 0; v < volleys; ++v) {
                for (int j = 0; j < 3; ++j) {
                    const Spawned& s = spawned[3 * v + j];
                    EXPECT_EQ(s.type, Pair);
                    EXPECT_EQ(s.blueLane, spawned[j].blueLane) << "the columns repeat every volley";
                    // The three pairs of a volley are staggered by five beats: 0, 5 and 10 after
                    // its first.
                    EXPECT_EQ(s.offset, spawned[3 * v].offset + 5 * j);
                    EXPECT_GE(s.blueLane, 1);
                    EXPECT_LE(s.blueLane, 6);
                }
            }
            for (int j = 1; j < 3; ++j) {
                // Compares only pairs that follow each other; the first and third column may still
                // share a lane.
                const int apart = std::abs(spawned[j].blueLane - spawned[j - 1].blueLane);
                if (d == 0) {
                    EXPECT_GE(apart, 2) << "seed " << seed;
                }
                if (apart < 2) neighbours = true;
            }
            const Spawned& closing = spawned.back();
            EXPECT_EQ(closing.type, Pair);
            EXPECT_TRUE(closing.blueLane == 1 || closing.blueLane == 3 || closing.blueLane == 5);
            if (d == 0) {
                // Each volley takes 28 beats at this stage: from 2, two volleys put the closing
                // pair at 58.
                EXPECT_EQ(closing.offset, b0 + 28 * int32_t(volleys));
            }
            // The wave counts as ending eight beats after the closing pair, so a pair at 58 passes
            // 66 to the gap.
            EXPECT_EQ(w->nextWaveBeat, d + gapAfterEndOffset(closing.offset + 8));
        }
        if (d == 1000) {
            EXPECT_TRUE(neighbours) << "late in the game columns may be neighbours or equal";
        }
    }
}

}  // namespace
