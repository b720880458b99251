// Shots on the beat: clicks latched and fired on beats or at once early in a beat, the notes and
// lengths of every shot, the ghost's echoes, the population spent and the sparks thrown.
//
// The scenarios play the real game through the headless harness: "Play" from the menu, the
// pointer over a lane, the buttons pressed and released at chosen song times.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/startup.h"
#include "music/beat_shots.h"
#include "music/note_scheduler.h"
#include "support/harness.h"

namespace {

constexpr float Frame = 1.0f / 128.0f;  // a beat is 25.6 frames: beats never fall on a frame edge

struct Press {
    float at;          // song time of the press, s
    const char* keys;  // "L", "R" or "LR"
    float hold;        // seconds held
};

HarnessOptions withFrameStep(float step) {
    HarnessOptions options;
    options.frameStep = step;
    return options;
}

struct ShotScene {
    Harness h;
    World& w;
    std::vector<Press> presses;

    explicit ShotScene(int lane = 7, float frameStep = Frame) : h(withFrameStep(frameStep)), w(h.w) {
        h.startPlay();
        h.pointAtLane(lane);
    }

    bool held(char key, double t) const {
        for (const Press& p : presses)
            if (std::string(p.keys).find(key) != std::string::npos && p.at <= t && t < p.at + p.hold)
                return true;
        return false;
    }

    // One frame, with the buttons as the presses have them at the end of it.
    void frame() {
        const double end = w.songTime + h.frameStep;
        h.platform().left = held('L', end);
        h.platform().right = held('R', end);
        h.step();
    }

    void runUntil(double t) {
        while (w.songTime < t) frame();
    }

    void moveTo(int lane) { h.pointAtLane(lane); }

    bool onTheBeat(const PlayedNote& n) const {
        // A beat's notes leave in the first frame after it; late fire comes frames later.
        return n.onTime - n.beat * double(w.beatLength) < h.frameStep + 1e-4;
    }

    // The shots heard, in order: P power (channel 3), W weak (a chord on channel 5), G ghost
    // (channel 4), each with its beat and "+" when it left between beats.
    std::string shots() const {
        std::ostringstream out;
        const std::vector<PlayedNote>& notes = h.played;
        for (size_t i = 0; i < notes.size(); ++i) {
            const PlayedNote& n = notes[i];
            const char* kind = n.channel == 3 ? "P" : n.channel == 4 ? "G" : n.channel == 5 ? "W" : nullptr;
            if (!kind) continue;
            if (n.channel == 5 && i > 0 && notes[i - 1].channel == 5 && notes[i - 1].onFrame == n.onFrame) continue;
            if (out.tellp() > 0) out << ' ';
            out << kind << n.beat << (onTheBeat(n) ? "" : "+");
        }
        return out.str();
    }
};

// Beat 4 starts at 0.8 s, beat 5 at 1.0 s, beat 6 at 1.2 s; half a beat is 0.1 s.
TEST(ShotsOnTheBeat, ClicksHeldButtonsAndDroppedPresses) {
    struct Case {
        const char* name;
        std::vector<Press> presses;
        bool soulHarvester;
        const char* heard;
    };
    const Case cases[] = {
        {"left 0.02 s into an even beat leaves at once",
         {{0.82f, "L", 0.03f}}, false, "P4+"},
        {"left 0.15 s into an even beat waits for the next even beat",
         {{0.95f, "L", 0.03f}}, false, "P6"},
        {"left early in an odd beat waits for the even beat",
         {{1.02f, "L", 0.03f}}, false, "P6"},
        {"left after a weak shot on that even beat is dropped, a latched right with it",
         {{0.78f, "R", 0.03f}, {0.83f, "LR", 0.03f}}, false, "W4"},
        {"right early in a beat on which a shot left is dropped",
         {{0.78f, "R", 0.03f}, {0.84f, "R", 0.03f}}, false, "W4"},
        {"right 0.02 s into a beat leaves at once",
         {{1.02f, "R", 0.03f}}, false, "W5+"},
        {"right late in a beat leaves on the next beat",
         {{0.95f, "R", 0.03f}}, false, "W5"},
        {"right late in a beat gives way to a power shot on the next beat",
         {{1.15f, "R", 0.02f}, {1.17f, "L", 0.02f}}, false, "P6"},
        {"left held fires on every even beat",
         {{0.81f, "L", 1.0f}}, false, "P4+ P6 P8"},
        {"right held fires on every beat",
         {{0.85f, "R", 0.5f}}, false, "W4+ W5 W6"},
        {"both held fire power shots on even beats and nothing between",
         {{0.75f, "LR", 0.7f}}, false, "P4 P6"},
        {"both held, a fresh right press fills an odd beat",
         {{0.75f, "L", 0.7f}, {0.75f, "R", 0.2f}, {1.05f, "R", 0.03f}}, false, "P4 W5+ P6"},
        {"a button down at the first frame of play is a press",
         {{0.0f, "L", 0.05f}}, false, "P0"},
        {"the ghost echoes each power shot three beats on",
         {{0.81f, "L", 0.03f}, {1.15f, "L", 0.03f}}, true, "P4+ P6 G7 G9"},
        {"weak shots are not echoed",
         {{0.85f, "R", 0.5f}}, true, "W4+ W5 W6"},
    };
    for (const Case& c : cases) {
        ShotScene scene;
        scene.presses = c.presses;
        if (c.soulHarvester) scene.w.powerupTimer[SoulHarvester] = 30;
        scene.runUntil(2.4);
        EXPECT_EQ(scene.shots(), c.heard) << c.name;
    }
}

const PlayedNote* firstOn(const Harness& h, int channel) {
    for (const PlayedNote& n : h.played)
        if (n.channel == channel) return &n;
    return nullptr;
}

float soundingLeft(const World& w, int channel, int note) {
    for (int i = 0; i < w.soundingCount; ++i)
        if (w.sounding[i].channel == channel && w.sounding[i].note == note) return w.sounding[i].remaining;
    return -1;
}

// A power shot in lane 3 plays note 59; with the soul harvester on it is shorter, and three
// beats later the ghost plays the same note and fires into that lane from its own cannon.
TEST(ShotsOnTheBeat, PowerShotAndEchoNotes) {
    for (bool harvester : {false, true}) {
        ShotScene scene(4 + 3);
        scene.runUntil(0.1);
        if (harvester) scene.w.powerupTimer[SoulHarvester] = 30;
        scene.presses = {{0.75f, "L", 0.03f}};
        scene.runUntil(0.8);  // the frame of beat 4
        const PlayedNote* power = firstOn(scene.h, 3);
        ASSERT_NE(power, nullptr);
        EXPECT_EQ(power->key, 59);
        EXPECT_EQ(power->velocity, 70);
        EXPECT_EQ(power->beat, 4);
        EXPECT_FLOAT_EQ(soundingLeft(scene.w, 3, 59), harvester ? 0.37f : 0.4f);

        // The cannon moves on; the echo still comes from the lane the shot was fired in.
        scene.moveTo(10);
        scene.runUntil(1.4);  // beat 7
        const PlayedNote* echo = firstOn(scene.h, 4);
        if (!harvester) {
            EXPECT_EQ(echo, nullptr);
            continue;
        }
        ASSERT_NE(echo, nullptr);
        EXPECT_EQ(echo->key, 59);
        EXPECT_EQ(echo->velocity, 65);
        EXPECT_EQ(echo->beat, 7);
        EXPECT_NEAR(soundingLeft(scene.w, 4, 59), 0.37f, 1e-6);
        int ghostShots = 0;
        for (const EntityRef& e : scene.h.entitiesOf(Shot)) {
            if (e->hitPoints != 11) continue;
            ++ghostShots;
            EXPECT_FLOAT_EQ(e->position.x, 7);
            EXPECT_FLOAT_EQ(e->velocity.y, 100);
        }
        EXPECT_EQ(ghostShots, 1);
    }
}

// A weak shot plays a chord: the harmony's note, then the lane's own. Harmony 2 rules the
// opening beats; in lane 0 that is 57 over 54. It costs nothing and throws no sparks.
TEST(ShotsOnTheBeat, WeakShotChord) {
    struct Case {
        int32_t lane;
        int first, second;
    };
    const Case cases[] = {{0, 57, 54}, {3, 63, 59}, {7, 69, 66}};
    for (const Case& c : cases) {
        ShotScene scene(4 + c.lane);
        scene.presses = {{0.75f, "R", 0.03f}};
        scene.runUntil(0.7);
        const double population = scene.w.population;
        scene.runUntil(0.8);
        const std::vector<PlayedNote> chord = scene.h.notes(5);
        ASSERT_EQ(chord.size(), 2u) << "lane " << c.lane;
        EXPECT_EQ(chord[0].key, c.first) << "lane " << c.lane;
        EXPECT_EQ(chord[1].key, c.second) << "lane " << c.lane;
        EXPECT_EQ(chord[0].onFrame, chord[1].onFrame);
        EXPECT_EQ(chord[0].velocity + chord[1].velocity, 120);
        EXPECT_FLOAT_EQ(soundingLeft(scene.w, 5, c.first), 0.26f);
        EXPECT_FLOAT_EQ(soundingLeft(scene.w, 5, c.second), 0.26f);
        EXPECT_EQ(scene.w.population, population);
        const std::vector<EntityRef> shots = scene.h.entitiesOf(Shot);
        int weak = 0;
        for (const EntityRef& e : shots) {
            if (e->hitPoints != 2) continue;
            ++weak;
            EXPECT_FLOAT_EQ(e->position.x, float(4 + c.lane));
            EXPECT_FLOAT_EQ(e->velocity.y, 50);
        }
        EXPECT_EQ(weak, 1);
        EXPECT_TRUE(scene.h.entitiesOf(Debris, Spark).empty());
    }
}

TEST(ShotsOnTheBeat, PopulationSpentPerPowerShot) {
    ShotScene scene;
    scene.presses = {{0.75f, "L", 0.03f}, {1.15f, "L", 0.03f}};
    for (double beat : {0.8, 1.2}) {
        scene.runUntil(beat - 0.01);
        const double before = scene.w.population;
        scene.runUntil(beat);
        EXPECT_LE(scene.w.population, before - 500000);
        EXPECT_GE(scene.w.population, before - 532767);
    }
    EXPECT_EQ(scene.shots(), "P4 P6");
}

// One minute of the left button held: 150 power shots, one every 0.4 s, each costing 500 000
// plus up to 32 767 people. With the soul harvester running every shot is echoed and costs the
// same again. Bombs and impacts (multiples of 4 000 000) are told apart frame by frame.
TEST(ShotsOnTheBeat, AMinuteOfHeldFire) {
    for (bool harvester : {false, true}) {
        ShotScene scene(9, 1.0f / 47);
        scene.presses = {{0.0f, "L", 61.0f}};
        double spentOnShots = 0;
        while (scene.w.songTime + scene.h.frameStep < 60.0) {  // the minute [0, 60)
            if (harvester) scene.w.powerupTimer[SoulHarvester] = 30;
            const double before = scene.w.population;
            scene.frame();
            const double lost = before - scene.w.population;
            spentOnShots += std::fmod(lost, 4000000.0);
        }
        int power = 0, echoes = 0;
        double lastPower = -1;
        for (const PlayedNote& n : scene.h.played) {
            if (n.channel == 3) {
                if (lastPower >= 0) {
                    EXPECT_NEAR(n.onTime - lastPower, 0.4, 1.0 / 47);
                }
                lastPower = n.onTime;
                ++power;
            }
            echoes += n.channel == 4;
        }
        EXPECT_EQ(power, 150);
        const int paid = power + echoes;
        EXPECT_EQ(echoes, harvester ? 149 : 0);  // the last shot's echo falls after the minute
        EXPECT_GE(spentOnShots, paid * 500000.0);
        EXPECT_LE(spentOnShots, paid * 532767.0);
    }
}

// The sparks below the cannon: their life tests the soul harvester against one beat, while the
// note's length tests it against 0.
TEST(ShotsOnTheBeat, PowerShotSparks) {
    struct Case {
        float harvester;
        float sparkLife, noteLength;
    };
    const Case cases[] = {
        // harvester  sparks  note
        {-9.0f,       1.0f,   0.4f},
        {0.1f,        1.0f,   0.37f},
        {0.2f,        0.4f,   0.37f},
        {5.0f,        0.4f,   0.37f},
    };
    for (const Case& c : cases) {
        ShotScene scene;
        scene.frame();  // the first frame of play puts the cannon in its lane
        scene.w.powerupTimer[SoulHarvester] = c.harvester;
        firePowerShot(scene.w, 3);
        EXPECT_FLOAT_EQ(soundingLeft(scene.w, 3, 59), c.noteLength) << "harvester " << c.harvester;
        int sparks = 0;
        for (const EntityRef& e : scene.h.entitiesOf(Debris)) {
            ++sparks;
            EXPECT_EQ(e->type, Spark);
            EXPECT_FLOAT_EQ(e->lifetime, c.sparkLife) << "harvester " << c.harvester;
            EXPECT_FLOAT_EQ(e->position.x, 7);
            EXPECT_FLOAT_EQ(e->position.y, -4.25f);
            EXPECT_GE(e->velocity.y, -12);
            EXPECT_LT(e->velocity.y, -8);
            EXPECT_LE(std::fabs(e->velocity.x), 2 / scene.w.laneWidth);
        }
        EXPECT_EQ(sparks, 20);
    }
}

// The ghost stands on its older lane sample through an even beat and eases to the newer one
// through the odd beat after it.
TEST(ShotsOnTheBeat, GhostGlide) {
    struct Case {
        int32_t beat;
        float phase;
        float x;
    };
    const Case cases[] = {
        // beat phase  x
        {6,    0.2f,   5},
        {6,    0.05f,  5},
        {7,    0.2f,   5},
        {7,    0.1f,   7},
        {7,    0.0f,   9},
        {7,    0.15f,  5 + 4 * 0.15625f},
    };
    for (const Case& c : cases) {
        ShotScene scene;
        scene.w.ghostLaneFrom = 5;
        scene.w.ghostLaneTo = 9;
        scene.w.beatIndex = c.beat;
        scene.w.beatPhase = c.phase;
        scene.w.ghost->position = {0, -8, 0};
        glideGhost(scene.w);
        EXPECT_FLOAT_EQ(scene.w.ghost->position.x, c.x) << "beat " << c.beat << " phase " << c.phase;
        EXPECT_FLOAT_EQ(scene.w.ghost->position.y, -8);
    }
}

}  // namespace
