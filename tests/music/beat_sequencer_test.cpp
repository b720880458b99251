// The beat sequencer through the headless harness: drum invaders, drum steps and phrases, banked
// bass notes and the base's shots, the pulse, the base glide and the random capsule.
#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <string>
#include <vector>

#include "game/enemies.h"
#include "models/model_library.h"
#include "music/beat_sequencer.h"
#include "support/harness.h"

namespace {

bool isDrumStepNote(const PlayedNote& n) { return n.channel == 10 && (n.key == 36 || n.key == 38 || n.key == 42); }

TEST(BeatSequencer, BeatZeroLaunchesOneInvaderAndMovesTheCursorPastTheRest) {
    Harness h;
    h.startPlay();
    EXPECT_EQ(h.w.arrangementCursor, 17);
    h.step();
    ASSERT_EQ(h.w.beatIndex, 0);
    EXPECT_EQ(h.w.stepInvader[0], 2);
    EXPECT_EQ(h.w.arrangementCursor, 19) << "beat 18 is a rest";
    EXPECT_TRUE(h.played.empty()) << "nothing has landed yet";

    const auto invaders = h.entitiesOf(Enemy, DrumInvader);
    ASSERT_EQ(invaders.size(), 1u);
    const Entity& e = *invaders[0];
    const float dt = h.frameStep;  // moved once already, in the same frame
    EXPECT_FLOAT_EQ(e.position.x, 1.0f);
    EXPECT_FLOAT_EQ(e.position.y, 392.0f - 85.0f * dt);
    EXPECT_FLOAT_EQ(e.position.z, 100.0f - 31.25f * dt);
    EXPECT_FLOAT_EQ(e.velocity.y, -85.0f);
    EXPECT_FLOAT_EQ(e.velocity.z, -31.25f);
    EXPECT_EQ(e.state, Landing);
    EXPECT_EQ(e.hitPoints, 25);
    EXPECT_FLOAT_EQ(e.radius, 2.0f);
    EXPECT_EQ(e.drumNote, 36);
}

TEST(BeatSequencer, BeatSixteenSoundsTheKickThenTheBassOnBothChannels) {
    Harness h;
    h.startPlay();
    h.runToBeat(15);
    EXPECT_EQ(h.w.landedCount[2], 0);
    h.runToBeat(16);

    const auto notes = h.notesAtBeat(16);
    ASSERT_EQ(notes.size(), 3u);
    const int expected[3][3] = {{10, 36, 90}, {2, 30, 70}, {1, 30, 70}};  // channel, key, velocity
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(notes[i].channel, expected[i][0]) << i;
        EXPECT_EQ(notes[i].key, expected[i][1]) << i;
        EXPECT_EQ(notes[i].velocity, expected[i][2]) << i;
    }
    EXPECT_EQ(h.w.landedCount[2], 0) << "banked and played at once";
    EXPECT_FLOAT_EQ(h.w.beatPulse, 8.0f);

    // The base fires into the bass note's lane with the bass.
    const auto shots = h.entitiesOf(Shot);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0]->hitPoints, 50);
    EXPECT_FLOAT_EQ(shots[0]->position.x, 1.0f);

    // Kick 0.25 s, bass 1.25 beats = 0.25 s; the scheduler ends them within a frame of that.
    h.runToBeat(19);
    for (const PlayedNote& n : h.notesAtBeat(16)) {
        ASSERT_TRUE(n.ended());
        EXPECT_GE(n.length(), 0.25 - 1e-6);
        EXPECT_LE(n.length(), 0.25 + h.frameStep + 1e-6);
    }
}

TEST(BeatSequencer, EachDrumStepOpensWithItsPhraseAndThenSoundsEverySixteenBeats) {
    // First beat on which each step sounds at 60 frames a second: its invader is launched on the
    // first pass of the step after its phrase has opened and lands 16 beats later.
    struct Case {
        int step;
        int note;
        int firstBeat;  // 0: never sounds
    };
    const Case cases[] = {
        {0, 36, 16}, {1, 0, 0},   {2, 42, 34},  {3, 42, 83},  {4, 38, 68},  {5, 0, 0},   {6, 42, 38},  {7, 36, 87},
        {8, 0, 0},   {9, 36, 41}, {10, 42, 74}, {11, 42, 91}, {12, 38, 28}, {13, 0, 0}, {14, 42, 62}, {15, 38, 95},
    };
    const int lastBeat = 130;  // every step heard at least twice after its first
    Harness h;
    h.startPlay();
    h.runToBeat(lastBeat);

    std::map<int, std::vector<PlayedNote>> byBeat;
    for (const PlayedNote& n : h.notes(10))
        if (isDrumStepNote(n)) byBeat[n.beat].push_back(n);
    for (const Case& c : cases) {
        for (int beat = c.step; beat <= lastBeat; beat += 16) {
            const bool sounds = c.firstBeat != 0 && beat >= c.firstBeat;
            const auto& heard = byBeat[beat];
            ASSERT_EQ(heard.size(), sounds ? 1u : 0u) << "step " << c.step << " beat " << beat;
            if (sounds) {
                EXPECT_EQ(heard[0].key, c.note) << "step " << c.step << " beat " << beat;
                EXPECT_EQ(heard[0].velocity, 90);
            }
        }
    }
}

TEST(BeatSequencer, BassWaitsForALandingOfItsOwnIndex) {
    Harness h;
    h.startPlay();
    h.runToBeat(15);
    h.w.landedCount[1] = 1;  // an E1 banked before anything asks for it

    h.runToBeat(16);
    EXPECT_EQ(h.notesAtBeat(16, 2, 30).size(), 1u);
    const int shotsAfterSixteen = static_cast<int>(h.entitiesOf(Shot).size());

    h.runToBeat(17);  // bass index 2 again, but no second invader has landed
    EXPECT_TRUE(h.notesAtBeat(17, 2).empty());
    EXPECT_TRUE(h.notesAtBeat(17, 1).empty());
    EXPECT_EQ(static_cast<int>(h.entitiesOf(Shot).size()), shotsAfterSixteen) << "the base does not fire";

    h.runToBeat(32);
    EXPECT_TRUE(h.notesInBeats(0, 32, 2, 28).empty()) << "no beat up to 32 asks for bass index 1";
    EXPECT_GE(h.w.landedCount[1], 1);
    h.runToBeat(33);  // the first E1 of the song
    EXPECT_EQ(h.notesAtBeat(33, 2, 28).size(), 1u);
    EXPECT_EQ(h.notesAtBeat(33, 1, 28).size(), 1u);
}

TEST(BeatSequencer, AnInvaderKilledBeforeItLandsStillSoundsItsDrum) {
    Harness h;
    h.startPlay();
    h.step();
    auto invaders = h.entitiesOf(Enemy, DrumInvader);
    ASSERT_EQ(invaders.size(), 1u);
    invaders[0]->dead = true;
    h.step();
    for (const EntityRef& e : h.w.entities) EXPECT_NE(e, invaders[0]) << "swept at the end of the frame";

    h.runToBeat(16);
    EXPECT_EQ(h.notesAtBeat(16, 10, 36).size(), 1u);
    EXPECT_EQ(h.notesAtBeat(16, 2, 30).size(), 1u);
    EXPECT_EQ(h.notesAtBeat(16, 1, 30).size(), 1u);
}

TEST(BeatSequencer, PulseJumpsOnADrumHitAndHalvesItsDistanceEveryTenthOfASecond) {
    Harness h;
    h.frameStep = 0.025f;
    h.startPlay();
    h.runToBeat(16);
    ASSERT_FLOAT_EQ(h.w.beatPulse, 8.0f);
    h.step(4);  // 0.1 s, before the next drum hit at beat 18
    EXPECT_NEAR(h.w.beatPulse, 4.5f, 1e-4);
    h.step(4);
    EXPECT_NEAR(h.w.beatPulse, 2.75f, 1e-4);
}

TEST(BeatSequencer, HeldLeftButtonFiresOnEveryEvenBeatInTheCannonsLane) {
    Harness h;
    h.startPlay();
    h.holdOverLane(MouseButton::Left, 6, 40);  // beats 0 to 39
    const auto shots = h.notes(3);
    ASSERT_EQ(shots.size(), 20u);
    for (size_t i = 0; i < shots.size(); ++i) {
        EXPECT_EQ(shots[i].beat, static_cast<int32_t>(2 * i));
        EXPECT_EQ(shots[i].key, 57) << "F#3 plus lane 6's scale step";
    }
}

TEST(BaseGlide, FollowsTheBassLineAndHoldsOverRests) {
    struct Case {
        bool tutorial;
        int beat;
        float phase;  // seconds left in the beat
        float x;
    };
    const Case cases[] = {
        // tutorial beat  phase   x
        {false,    96,   0.2f,   0.0f},       // start of a beat: lane cur - 1 (E1, lane 0)
        {false,    96,   0.1f,   0.5f},       // halfway to F#1's lane
        {false,    96,   0.05f,  0.84375f},   // smoothstep at three quarters
        {false,    96,   0.0f,   1.0f},
        {false,    97,   0.1f,   1.0f},       // the next beat is a rest: hold
        {false,    98,   0.1f,   1.0f},       // on the rest: the last sounding note, toward the next
        {false,    99,   0.1f,   1.5f},       // F#1 to A1
        {false,   387,   0.1f,   0.5f},       // a rest between F#1 and E1
        {false,   311,   0.1f,   0.0f},       // first of two rests in a row
        {false,   312,   0.1f,   0.0f},       // second: looks two beats back
        {false,   300,   0.1f,   1.0f},       // play: F#1 to F#1
        {true,    300,   0.1f,   1.5f},       // tutorial still in its opening pattern: A1 to F#1
    };
    for (const Case& c : cases) {
        Harness h;
        h.w.tutorialMode = c.tutorial;
        h.w.beatIndex = c.beat;
        h.w.beatPhase = c.phase;
        glideBase(h.w);
        EXPECT_NEAR(h.w.base->position.x, c.x, 1e-5) << "beat " << c.beat << " phase " << c.phase;
        EXPECT_FLOAT_EQ(h.w.base->position.y, -3.0f);
        EXPECT_FLOAT_EQ(h.w.base->position.z, 0.0f);
    }
}

TEST(BaseGlide, NeverLeavesTheGreenLanesInPlay) {
    HarnessOptions options;
    options.frameStep = 1.0f / 30.0f;
    Harness h(options);
    h.startPlay();
    for (int i = 0; i < 30 * 25; ++i) {  // into the third pattern, which uses lanes 0 to 2
        h.step();
        ASSERT_GE(h.w.base->position.x, -1e-5f) << "beat " << h.w.beatIndex;
        ASSERT_LE(h.w.base->position.x, 3.0f + 1e-5f) << "beat " << h.w.beatIndex;
    }
}

// Seeds whose first draw of random01 is below and above the capsule chance.
uint32_t seedWithFirstDraw(bool low) {
    for (uint32_t seed = 1;; ++seed) {
        World probe;
        seedRandom(probe, seed);
        if ((random01(probe) < 0.125f) == low) return seed;
    }
}

int drawsBetween(uint32_t seed, uint32_t state) {
    World probe;
    seedRandom(probe, seed);
    for (int draws = 0; draws < 100; ++draws) {
        if (probe.randomState == state) return draws;
        randomInt(probe);
    }
    return -1;
}

TEST(RandomCapsule, AllFourConditions) {
    struct Case {
        const char* what;
        bool tutorial;
        double songTime;
        float timer, threshold, clock;
        bool lowDraw;
        bool comes;
        int draws;  // of the generator, when none comes
    };
    const Case cases[] = {
        // what                         tutorial  song    timer  thresh  clock  low    comes  draws
        {"all hold",                    false,   100.0,  -70,   -60,    25,    true,  true,  0},
        {"tutorial before 480 s",       true,    479.9,  -70,   -60,    25,    true,  false, 0},
        {"tutorial from 480 s",         true,    480.0,  -70,   -60,    25,    true,  true,  0},
        {"slow time not long enough over", false, 100.0, -60,   -60,    25,    true,  false, 0},
        {"the one-in-eight chance fails", false,  100.0,  -70,   -60,    25,    false, false, 1},
        {"too soon after the last",     false,   100.0,  -70,   -60,    20,    true,  false, 1},
    };
    for (const Case& c : cases) {
        const uint32_t seed = seedWithFirstDraw(c.lowDraw);
        Harness h;
        h.startPlay();
        seedRandom(h.w, seed);
        h.w.tutorialMode = c.tutorial;
        h.w.songTime = c.songTime;
        h.w.powerupTimer[TimeSlow] = c.timer;
        h.w.capsuleThreshold = c.threshold;
        h.w.capsuleClock = c.clock;
        const int incomingBefore = h.w.incoming.count;

        EXPECT_EQ(rollRandomCapsule(h.w), c.comes) << c.what;
        if (c.comes) {
            EXPECT_EQ(h.w.capsuleClock, 0.0f) << c.what;
            EXPECT_LE(h.w.capsuleThreshold, -50.0f) << c.what;
            EXPECT_GT(h.w.capsuleThreshold, -80.0f) << c.what;
            ASSERT_EQ(h.w.incoming.count, incomingBefore + 1) << c.what;
            const IncomingSlot& slot = h.w.incoming.slots[incomingBefore];
            EXPECT_EQ(slot.enemy->type, Capsule) << c.what;
            EXPECT_EQ(slot.enemy->powerup, TimeSlow) << c.what;
            EXPECT_GE(slot.lane, 4) << c.what;
            EXPECT_LE(slot.lane, 11) << c.what;
        } else {
            EXPECT_EQ(h.w.capsuleClock, c.clock) << c.what;
            EXPECT_EQ(h.w.capsuleThreshold, c.threshold) << c.what;
            EXPECT_EQ(h.w.incoming.count, incomingBefore) << c.what;
            EXPECT_EQ(drawsBetween(seed, h.w.randomState), c.draws) << c.what;
        }
    }
}

// Steps until the next random capsule (the capsule clock starts again from 0 then) and returns
// its song time, or -1 if none came before the song time `until`.
double nextRandomCapsule(Harness& h, double until) {
    float clockBefore = h.w.capsuleClock;
    while (h.w.songTime < until) {
        h.step();
        if (h.w.capsuleClock < clockBefore) return h.w.songTime;
        clockBefore = h.w.capsuleClock;
    }
    return -1;
}

TEST(RandomCapsule, ComesOnlyOnceSlowTimeIsLongOver) {
    Harness h;
    h.startPlay();
    h.step();
    h.w.capsuleClock = 100;
    h.w.powerupTimer[TimeSlow] = -55;  // five seconds to go before it is below the threshold
    const double start = h.w.songTime;
    const double at = nextRandomCapsule(h, start + 30);
    EXPECT_GT(at, start + 5);
    EXPECT_LT(at, start + 25) << "a chance of one in eight every beat";
    EXPECT_EQ(h.w.incoming.slots[h.w.incoming.count - 1].enemy->type, Capsule);
}

TEST(RandomCapsule, NoneInTheTutorialBefore480Seconds) {
    Harness h;
    h.startTutorial();
    h.step();
    // As late in the tutorial as the test can afford to skip to: everything else allows one.
    h.w.songTime = 470;
    h.w.capsuleClock = 400;
    h.w.powerupTimer[TimeSlow] = -400;
    const double at = nextRandomCapsule(h, 520);
    EXPECT_GE(at, 480.0);
    EXPECT_LT(at, 500.0);
}

TEST(DrumInvader, WearsTheModelOfItsDrum) {
    const std::pair<int, std::string> names[] = {{36, "box"}, {38, "snare"}, {42, "box2"}};
    for (const auto& c : names) EXPECT_EQ(drumInvaderModelName(c.first), c.second) << c.first;

    // Kick, snare and hi-hat invaders in flight once the first phrases have opened.
    HarnessOptions options;
    options.withModels = true;
    Harness h(options);
    h.startPlay();
    h.runToBeat(34);
    std::map<int, int> seen;
    for (const EntityRef& e : h.entitiesOf(Enemy, DrumInvader)) {
        ASSERT_NE(e->model, nullptr);
        EXPECT_EQ(e->model, findModel(h.w, drumInvaderModelName(e->drumNote))) << "drum " << e->drumNote;
        ++seen[e->drumNote];
    }
    EXPECT_GT(seen[36], 0);
    EXPECT_GT(seen[38], 0);
    EXPECT_GT(seen[42], 0);
}

}  // namespace
