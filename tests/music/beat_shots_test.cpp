// Shots on the beat: clicks latched and fired on beats or at once early in a beat, the notes and
// lengths of every shot, the ghost's echoes, the population spent and the sparks thrown.
//
// The frames are driven in the beat sequencer's order for the shot steps: notes, buttons, song
// time, then either the beat (flush, pair step, shots on the beat) or late fire, then the glide.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/platform_scripted.h"
#include "app/startup.h"
#include "music/beat_shots.h"
#include "music/midi_out.h"
#include "music/note_scheduler.h"

namespace {

constexpr float Frame = 1.0f / 128.0f;  // a beat is 25.6 frames: beats never fall on a frame edge

struct NoteOn {
    int channel, note, velocity;
    int32_t beat;
    bool onTheBeat;  // sent in the frame in which the beat came
    double time;
};

struct Press {
    float at;          // song time of the press, s
    const char* keys;  // "L", "R" or "LR"
    float hold;        // seconds held
};

struct ShotScene {
    std::unique_ptr<World> world = std::make_unique<World>();
    World& w = *world;
    std::vector<NoteOn> notes;
    std::vector<Press> presses;
    bool beatFrame = false;

    explicit ShotScene(int32_t lane = 7) {
        scriptedPlatform() = ScriptedPlatform{};
        seedRandom(w, 2024);
        createFixedEntities(w);
        w.playerLane = lane;
        w.cannon->position = {float(lane), -2.25f, 0};
        setMidiTap(w, [this](uint32_t m) {
            if ((m & 0xf0) != 0x90) return;
            notes.push_back({int(m & 0x0f), int((m >> 8) & 0xff), int((m >> 16) & 0xff), w.beatIndex,
                             beatFrame, w.songTime});
        });
    }
    ~ShotScene() { scriptedPlatform() = ScriptedPlatform{}; }

    bool held(char key, double t) const {
        for (const Press& p : presses)
            if (std::string(p.keys).find(key) != std::string::npos && p.at <= t && t < p.at + p.hold)
                return true;
        return false;
    }

    void frame(float dt = Frame) {
        dt = limitBeatStep(w, dt);
        const double end = w.songTime + dt;
        scriptedPlatform().left = held('L', end);
        scriptedPlatform().right = held('R', end);
        updateNotes(w, dt);
        const ShotButtons buttons = shotButtonStep(w);
        advanceSongTime(w, dt);
        const int32_t lane = w.playerLane - w.firstPlayerLane;
        beatFrame = advanceBeatPhase(w, dt);
        if (beatFrame) {
            flushQueuedNotes(w);
            shotPairStep(w);
            shotsOnBeat(w, lane, buttons);
        } else {
            lateFire(w, lane);
        }
        glideGhost(w);
        beatFrame = false;
        updateEntities(w, dt);
        sweepDeadEntities(w);
    }

    void runUntil(double t) {
        while (w.songTime < t) frame();
    }

    // The shots heard, in order: P power (channel 3), W weak (a chord on channel 5), G ghost
    // (channel 4), each with its beat and "+" when it left between beats.
    std::string shots() const {
        std::ostringstream out;
        for (size_t i = 0; i < notes.size(); ++i) {
            const NoteOn& n = notes[i];
            const char* kind = n.channel == 3 ? "P" : n.channel == 4 ? "G" : n.channel == 5 ? "W" : nullptr;
            if (!kind) continue;
            if (n.channel == 5 && i > 0 && notes[i - 1].channel == 5 && notes[i - 1].time == n.time) continue;
            if (out.tellp() > 0) out << ' ';
            out << kind << n.beat << (n.onTheBeat ? "" : "+");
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

const NoteOn* firstOn(const std::vector<NoteOn>& notes, int channel) {
    for (const NoteOn& n : notes)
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
        if (harvester) scene.w.powerupTimer[SoulHarvester] = 30;
        scene.presses = {{0.75f, "L", 0.03f}};
        scene.runUntil(0.8);  // the frame of beat 4
        const NoteOn* power = firstOn(scene.notes, 3);
        ASSERT_NE(power, nullptr);
        EXPECT_EQ(power->note, 59);
        EXPECT_EQ(power->velocity, 70);
        EXPECT_FLOAT_EQ(soundingLeft(scene.w, 3, 59), harvester ? 0.37f : 0.4f);

        // The ghost walks off to another lane; the echo still comes from lane 3's sample.
        scene.w.playerLane = 10;
        scene.w.cannon->position.x = 10;
        scene.runUntil(1.4);  // beat 7
        const NoteOn* echo = firstOn(scene.notes, 4);
        if (!harvester) {
            EXPECT_EQ(echo, nullptr);
            continue;
        }
        ASSERT_NE(echo, nullptr);
        EXPECT_EQ(echo->note, 59);
        EXPECT_EQ(echo->velocity, 65);
        EXPECT_EQ(echo->beat, 7);
        EXPECT_FLOAT_EQ(soundingLeft(scene.w, 4, 59), 0.37f);
        bool ghostShot = false;
        for (const EntityRef& e : scene.w.entities)
            if (e->kind == Shot && e->hitPoints == 11) {
                ghostShot = true;
                EXPECT_FLOAT_EQ(e->position.x, 7);
                EXPECT_FLOAT_EQ(e->velocity.y, 100);
            }
        EXPECT_TRUE(ghostShot);
    }
}

// A weak shot plays a chord: the harmony's note, then the lane's own. Harmony 2 rules the
// opening beats; in lane 0 that is 57 over 54.
TEST(ShotsOnTheBeat, WeakShotChord) {
    struct Case {
        int32_t lane;
        int first, second;
    };
    const Case cases[] = {{0, 57, 54}, {3, 63, 59}, {7, 69, 66}};
    for (const Case& c : cases) {
        ShotScene scene(4 + c.lane);
        scene.presses = {{0.75f, "R", 0.03f}};
        scene.runUntil(0.8);
        ASSERT_EQ(scene.notes.size(), 2u) << "lane " << c.lane;
        EXPECT_EQ(scene.notes[0].channel, 5);
        EXPECT_EQ(scene.notes[0].note, c.first) << "lane " << c.lane;
        EXPECT_EQ(scene.notes[1].note, c.second) << "lane " << c.lane;
        EXPECT_EQ(scene.notes[0].velocity + scene.notes[1].velocity, 120);
        EXPECT_FLOAT_EQ(soundingLeft(scene.w, 5, c.first), 0.26f);
        EXPECT_FLOAT_EQ(soundingLeft(scene.w, 5, c.second), 0.26f);
        size_t shots = 0;
        for (const EntityRef& e : scene.w.entities) {
            if (e->kind == Shot) {
                ++shots;
                EXPECT_EQ(e->hitPoints, 2);
                EXPECT_FLOAT_EQ(e->position.x, float(4 + c.lane));
            }
            EXPECT_NE(e->kind, Debris);  // no sparks
        }
        EXPECT_EQ(shots, 1u);
    }
}

TEST(ShotsOnTheBeat, PopulationSpentPerShot) {
    ShotScene scene;
    const double start = scene.w.population;
    scene.presses = {{0.75f, "L", 0.03f}};
    scene.runUntil(0.8);
    EXPECT_LE(scene.w.population, start - 500000);
    EXPECT_GE(scene.w.population, start - 532767);
    const double afterPower = scene.w.population;
    scene.presses = {{0.95f, "R", 0.03f}};
    scene.runUntil(1.1);
    EXPECT_EQ(scene.shots(), "P4 W5");
    EXPECT_EQ(scene.w.population, afterPower);
}

// One minute of the left button held: 150 power shots, one every 0.4 s. With the soul harvester
// running, the echoes cost as much again.
TEST(ShotsOnTheBeat, AMinuteOfHeldFire) {
    for (bool harvester : {false, true}) {
        ShotScene scene;
        if (harvester) scene.w.powerupTimer[SoulHarvester] = 1000;
        scene.presses = {{0.0f, "L", 60.0f}};
        const double start = scene.w.population;
        scene.runUntil(60.0);
        int power = 0, echoes = 0;
        double lastPower = -1;
        for (const NoteOn& n : scene.notes) {
            if (n.channel == 3) {
                if (lastPower >= 0) {
                    EXPECT_NEAR(n.time - lastPower, 0.4, Frame);
                }
                lastPower = n.time;
                ++power;
            }
            echoes += n.channel == 4;
        }
        EXPECT_EQ(power, 150);
        const double spent = start - scene.w.population;
        if (!harvester) {
            EXPECT_EQ(echoes, 0);
            EXPECT_GE(spent, 75000000.0);
            EXPECT_LE(spent, 150 * 532767.0);
        } else {
            EXPECT_EQ(echoes, 149);  // the last shot's echo falls after the minute
            EXPECT_GE(spent, 299 * 500000.0);
            EXPECT_LE(spent, 299 * 532767.0);
        }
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
        scene.w.powerupTimer[SoulHarvester] = c.harvester;
        scene.w.beatIndex = 4;
        firePowerShot(scene.w, 3);
        EXPECT_FLOAT_EQ(soundingLeft(scene.w, 3, 59), c.noteLength) << "harvester " << c.harvester;
        int sparks = 0;
        for (const EntityRef& e : scene.w.entities) {
            if (e->kind != Debris) continue;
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
