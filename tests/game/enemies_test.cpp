// Enemies: the fly-in and its arrival on the beat, behaviour in every state, bombs, and what a
// killed enemy leaves behind.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <vector>

#include "game/enemies.h"
#include "game/shots.h"
#include "support/harness.h"
#include "support/play_world.h"

namespace {

constexpr float Frame = 1.0f / 60.0f;
constexpr uint32_t Seed = 31;  // every world here starts its random draws from this

struct Quantized {
    int32_t channel, note, velocity;
    bool operator==(const Quantized& o) const {
        return channel == o.channel && note == o.note && velocity == o.velocity;
    }
};

std::ostream& operator<<(std::ostream& out, const Quantized& q) {
    return out << "{" << q.channel << ", " << q.note << ", " << q.velocity << "}";
}

// Notes held for the next beat (every test here runs late in a beat, so none sounds at once).
std::vector<Quantized> heldNotes(const World& w) {
    std::vector<Quantized> notes;
    for (int i = 0; i < w.queuedCount; ++i) notes.push_back({w.queued[i].channel, w.queued[i].note, w.queued[i].velocity});
    return notes;
}

size_t countDebris(const World& w, DebrisType type) {
    size_t n = 0;
    for (const EntityRef& e : w.entities) n += e->kind == Debris && e->type == type;
    return n;
}

TEST(SpawnEnemy, FillsTheSlotAndTheEnemyByType) {
    struct Case {
        EnemyType type;
        int32_t hitPoints;
        float yawSpin, rollSpin;
    };
    const Case cases[] = {
        // type    hp  yaw   roll
        {Spinner,  10, 0,    0},
        {Pair,     10, 0,    0},
        {Hemi,     1,  0,    0},
        {Capsule,  1,  1.0f, 1.414f},
        {Dualtop,  10, 0,    0},
    };
    for (const Case& c : cases) {
        for (int32_t offset : {0, -4, 3}) {
            auto w = playWorld(Seed);
            w->beatPhase = 0.13f;
            const size_t before = w->entities.size();
            IncomingSlot* slot = spawnEnemy(*w, 7, c.type, offset);
            ASSERT_NE(slot, nullptr);
            ASSERT_EQ(w->entities.size(), before + 1);
            const EntityRef& e = w->entities.back();
            EXPECT_EQ(slot->enemy, e);
            EXPECT_EQ(w->incoming.count, 1);
            EXPECT_EQ(e->kind, Enemy);
            EXPECT_EQ(e->type, c.type);
            EXPECT_EQ(e->state, Approaching);
            EXPECT_EQ(e->hitPoints, c.hitPoints);
            EXPECT_FLOAT_EQ(e->radius, 2.0f);
            EXPECT_FLOAT_EQ(e->position.x, -500);
            EXPECT_FLOAT_EQ(e->spin.y, c.yawSpin);
            EXPECT_FLOAT_EQ(e->spin.z, c.rollSpin);
            EXPECT_EQ(e->powerup, TimeSlow);
            const float arrival = float(offset + 32) * 0.2f + 0.13f;
            EXPECT_FLOAT_EQ(slot->timeToArrival, arrival);
            EXPECT_EQ(slot->lane, 7);
            EXPECT_FLOAT_EQ(slot->approachY, 120 + 50 * arrival + 3);
            EXPECT_FLOAT_EQ(slot->approachYSpeed, -50);
            EXPECT_FLOAT_EQ(slot->sideAmplitudes[2], 9);
            EXPECT_FLOAT_EQ(slot->heightAmplitudes[2], 48);
            EXPECT_FLOAT_EQ(slot->startTimes[1], 1);
        }
    }
}

TEST(SpawnEnemy, AFullTableCreatesNothing) {
    auto w = playWorld(Seed);
    for (int i = 0; i < IncomingCapacity; ++i) ASSERT_NE(spawnEnemy(*w, 4 + i % 8, Hemi, 0), nullptr);
    const size_t listed = w->entities.size();
    EXPECT_EQ(spawnEnemy(*w, 5, Spinner, 0), nullptr);
    EXPECT_EQ(w->incoming.count, IncomingCapacity);
    EXPECT_EQ(w->entities.size(), listed);
}

// In the running game: the enemy must land on the far end of its lane in the very frame of its
// beat, offset + 32 beats after the next beat, and ripple the field there.
TEST(FlyIn, LandsExactlyOnItsBeat) {
    struct Case {
        EnemyType type;
        int32_t offset;
        float dt;
        float speed;
    };
    const Case cases[] = {
        {Hemi,    0,  1.0f / 61, 20},
        {Spinner, 5,  1.0f / 73, 20},
        {Capsule, -4, 0.013f,    55},
        {Dualtop, 2,  1.0f / 47, 20},
    };
    for (const Case& c : cases) {
        HarnessOptions options;
        options.frameStep = c.dt;
        Harness h(options);
        h.startPlay();
        h.step(7);  // somewhere inside beat 0
        World& w = h.w;
        const int32_t due = w.beatIndex + 1 + c.offset + 32;
        spawnEnemy(w, 9, c.type, c.offset);
        EntityRef e = w.entities.back();
        float lowest = 1e9f, highest = -1e9f;
        int frames = 0;
        while (e->state == Approaching && frames < 5000) {
            const int32_t beatBefore = w.beatIndex;
            h.step();
            if (e->state == Approaching) {
                lowest = std::min(lowest, e->position.z);
                highest = std::max(highest, e->position.z);
                EXPECT_GT(e->position.y, 120) << "type " << c.type;
            } else {
                EXPECT_EQ(w.beatIndex, beatBefore + 1) << "type " << c.type << ": not the frame of a beat";
                bool rippled = false;
                for (int r = 0; r < w.rippleCount; ++r)
                    rippled |= w.ripples[r].age == 0 && w.ripples[r].x == 9 * w.laneWidth && w.ripples[r].y == 120;
                EXPECT_TRUE(rippled) << "type " << c.type;
            }
            ++frames;
        }
        EXPECT_EQ(w.beatIndex, due) << "type " << c.type;
        // Moved once by its velocity in the frame it arrived, after the fly-in placed it.
        EXPECT_FLOAT_EQ(e->position.x, 9);
        EXPECT_FLOAT_EQ(e->position.y, 120 - c.speed * c.dt);
        EXPECT_FLOAT_EQ(e->position.z, 0);
        EXPECT_FLOAT_EQ(e->velocity.y, -c.speed);
        EXPECT_EQ(e->state, Descending);
        EXPECT_EQ(e.use_count(), 2);  // the list and this test; the slot let go
        // It swings around 15 above the lane plane by up to 63 either way.
        EXPECT_GT(lowest, 15 - 64) << "type " << c.type;
        EXPECT_LT(highest, 15 + 64) << "type " << c.type;
    }
}

// Arrival on its own: the far end exactly, the speed of its type, the ripple.
TEST(FlyIn, ArrivesOnTheFarEnd) {
    auto w = playWorld(Seed);
    IncomingSlot* slot = spawnEnemy(*w, 9, Capsule, 0);
    EntityRef e = slot->enemy;
    slot->timeToArrival = 0.001f;
    updateIncoming(*w, Frame);
    EXPECT_FLOAT_EQ(e->position.x, 9);
    EXPECT_FLOAT_EQ(e->position.y, 120);
    EXPECT_FLOAT_EQ(e->position.z, 0);
    EXPECT_FLOAT_EQ(e->velocity.y, -55);
    EXPECT_FLOAT_EQ(e->timer, 0.5f);
    EXPECT_EQ(w->incoming.count, 0);
    ASSERT_EQ(w->rippleCount, 1);
    EXPECT_FLOAT_EQ(w->ripples[0].x, 9 * w->laneWidth);
    EXPECT_FLOAT_EQ(w->ripples[0].y, 120);
    EXPECT_FLOAT_EQ(w->ripples[0].strength, 0.5f);
}

// The swing is read from the slot, so the wave spawner may change phases and start times.
TEST(FlyIn, SwingsAlongTheSlotsHarmonics) {
    auto w = playWorld(Seed);
    IncomingSlot* slot = spawnEnemy(*w, 5, Spinner, 0);
    slot->timeToArrival = 2.6f;
    slot->approachY = 300;
    slot->sidePhases[1] = 0.5f;
    slot->heightPhases[2] = 1.0f;
    slot->startTimes[0] = 2.4f;
    updateIncoming(*w, 0.1f);
    const double t = 2.5;
    const double fade[3] = {std::min(1.0, (t - 2.4) / 0.5), 1.0, 0.25};
    const double x = 5 + fade[0] * 1 * std::sin(t * 4.0) + fade[1] * 3 * std::sin(t * 1.0 + 0.5) +
                     fade[2] * 9 * std::sin(t * 0.055);
    const double z = t * 0.5 + 15 + fade[0] * 3 * std::sin(t * 7.83) + fade[1] * 12 * std::sin(t * 0.93) +
                     fade[2] * 48 * std::sin(t * 0.075 + 1.0);
    const Entity& e = *slot->enemy;
    EXPECT_NEAR(e.position.x, x, 1e-4);
    EXPECT_NEAR(e.position.y, 300 - 5, 1e-4);
    EXPECT_NEAR(e.position.z, z, 1e-4);
}

// Arrival removes a slot by moving the last one into its place, and that slot is looked at in
// the same pass: every enemy due in the frame arrives, and the others stay in flight.
TEST(FlyIn, EveryArrivalOfOneFrame) {
    auto w = playWorld(Seed);
    const float times[] = {0.01f, 2.0f, 0.005f, 0.012f, 3.0f};
    EntityRef made[5];
    for (int i = 0; i < 5; ++i) {
        IncomingSlot* slot = spawnEnemy(*w, 4 + i, Hemi, 0);
        slot->timeToArrival = times[i];
        made[i] = slot->enemy;
    }
    updateIncoming(*w, Frame);
    EXPECT_EQ(w->incoming.count, 2);
    for (int i = 0; i < 5; ++i) {
        const bool due = times[i] < Frame;
        EXPECT_EQ(made[i]->state, due ? Descending : Approaching) << i;
        if (due) {
            EXPECT_FLOAT_EQ(made[i]->position.x, float(4 + i));
        }
    }
    for (int s = 0; s < 2; ++s) EXPECT_EQ(w->incoming.slots[s].enemy->state, Approaching);
    EXPECT_EQ(w->incoming.slots[2].enemy, nullptr);
}

// Killed on its way in: swept out of the list, held by its slot until its time, then released.
TEST(FlyIn, KilledInFlightIsHeldUntilItsArrival) {
    auto w = playWorld(Seed);
    IncomingSlot* slot = spawnEnemy(*w, 6, Hemi, 0);
    slot->timeToArrival = 0.1f;
    std::weak_ptr<Entity> watch = slot->enemy;
    slot->enemy->dead = true;
    sweepDeadEntities(*w);
    const size_t listed = w->entities.size();
    for (const EntityRef& e : w->entities) EXPECT_NE(e, watch.lock());
    for (int i = 0; i < 5; ++i) updateIncoming(*w, Frame);
    ASSERT_FALSE(watch.expired());
    EXPECT_EQ(w->incoming.count, 1);
    EXPECT_EQ(w->rippleCount, 0);
    for (int i = 0; i < 2 && !watch.expired(); ++i) updateIncoming(*w, Frame);
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(w->rippleCount, 1);  // its arrival still ripples the far end
    EXPECT_EQ(w->incoming.count, 0);
    EXPECT_EQ(w->entities.size(), listed);
}

TEST(Capsule, CaughtOnlyInTheCannonsLaneAtTheCrossingFrame) {
    struct Case {
        const char* name;
        int32_t laneAtCrossing, laneAfter;
        bool caught;
    };
    const Case cases[] = {
        {"cannon in the lane",          6, 6, true},
        {"cannon one lane over",        7, 7, false},
        {"cannon arrives a frame late", 7, 6, false},
        {"cannon leaves a frame late",  6, 7, true},
    };
    for (const Case& c : cases) {
        auto w = playWorld(Seed);
        EntityRef capsule = addEnemy(*w, Capsule, {6, -2.5f, 0}, Descending, {0, -55, 0});
        capsule->powerup = SoulHarvester;
        w->playerLane = c.laneAtCrossing;
        updateEntities(*w, Frame);  // crosses y = -3 in this frame's move
        EXPECT_TRUE(capsule->dead) << c.name;
        w->playerLane = c.laneAfter;
        updateEntities(*w, Frame);
        EXPECT_EQ(countDebris(*w, Spark), c.caught ? 25u : 0u) << c.name;
        EXPECT_EQ(countDebris(*w, Glint), c.caught ? 0u : 5u) << c.name;
        const Quantized sound = c.caught ? Quantized{10, 49, 90} : Quantized{10, 52, 60};
        EXPECT_EQ(heldNotes(*w), std::vector<Quantized>{sound}) << c.name;
        EXPECT_EQ(w->powerupTimer[SoulHarvester] > 0, c.caught) << c.name;
        EXPECT_LT(w->powerupTimer[TimeSlow], 0) << c.name;
    }
}

TEST(Spinner, BombsBelowNinetyWhenItsTimerRunsOut) {
    struct Case {
        float y, timer;
        bool bombs;
        int32_t loudness;  // louder the nearer the player
    };
    const Case cases[] = {
        {90.0f,  -0.01f, false, 0},
        {89.99f, -0.01f, true,  35},
        {89.99f, 0.02f,  false, 0},  // timer still above 0 after the step
        {30.0f,  -0.5f,  true,  65},
        {0.0f,   -1.0f,  true,  80},
    };
    for (const Case& c : cases) {
        auto w = playWorld(Seed);
        EntityRef spinner = addEnemy(*w, Spinner, {6, c.y, 0}, Descending);
        spinner->timer = c.timer;
        const size_t before = w->entities.size();
        updateEnemy(*w, *spinner, 0.01f);
        ASSERT_EQ(w->entities.size(), before + (c.bombs ? 1 : 0)) << "y " << c.y;
        EXPECT_FLOAT_EQ(spinner->angles.z, 0.09f);
        if (!c.bombs) {
            EXPECT_EQ(w->queuedCount, 0);
            continue;
        }
        EXPECT_EQ(heldNotes(*w), (std::vector<Quantized>{{10, 56, c.loudness}})) << "y " << c.y;
        EXPECT_FLOAT_EQ(spinner->timer, (c.y + 10) * 0.0125f);
        const Entity& bomb = *w->entities.back();
        EXPECT_EQ(bomb.kind, Debris);
        EXPECT_EQ(bomb.type, Bomb);
        EXPECT_FLOAT_EQ(bomb.lifetime, 5.0f);
        EXPECT_FLOAT_EQ(bomb.position.y, c.y);
        EXPECT_GE(bomb.velocity.x, -9);
        EXPECT_LT(bomb.velocity.x, 9);
        EXPECT_GE(bomb.velocity.y, 30);
        EXPECT_LT(bomb.velocity.y, 150);
        EXPECT_FLOAT_EQ(bomb.velocity.z, -150);
    }
}

// Left alone from y = 90, a spinner bombs faster and faster as it comes down, every bomb costs
// 4 000 000 five seconds after it leaves, and the spinner's fall onto the Earth 20 000 000 more.
TEST(Spinner, LeftAloneCostsItsBombsAndItsFall) {
    auto w = playWorld(Seed);
    EntityRef spinner = addEnemy(*w, Spinner, {6, 90.5f, 0}, Descending, {0, -20, 0});
    const double start = w->population;
    int bombs = 0, frames = 0;
    while (!spinner->dead && frames < 60 * 120) {
        updateEntities(*w, Frame);
        sweepDeadEntities(*w);
        for (const EntityRef& e : w->entities) bombs += e->type == Bomb && e->lifetime == 5.0f - Frame;
        ++frames;
    }
    ASSERT_TRUE(spinner->dead);
    for (int i = 0; i < 60 * 6; ++i) {  // let the last fuses run out
        updateEntities(*w, Frame);
        sweepDeadEntities(*w);
    }
    // From 90 down at 20 per second with gaps of (y + 10) / 80 s: 4 ln 10, about 9 bombs.
    EXPECT_GE(bombs, 8);
    EXPECT_LE(bombs, 11);
    EXPECT_DOUBLE_EQ(w->population, start - bombs * 4000000.0 - 20000000.0);
}

TEST(EnemyBehaviour, PastTheNearEndItFallsToTheEarth) {
    auto w = playWorld(Seed);
    EntityRef hemi = addEnemy(*w, Hemi, {6, -2.9f, 0}, Descending, {0, -20, 0});
    const double start = w->population;
    updateEntities(*w, Frame);
    EXPECT_EQ(hemi->state, Falling);
    EXPECT_EQ(heldNotes(*w), (std::vector<Quantized>{{10, 58, 80}}));
    EXPECT_GE(hemi->velocity.y, -5);
    EXPECT_LT(hemi->velocity.y, 25);
    EXPECT_GE(hemi->velocity.x, -10);
    EXPECT_LT(hemi->velocity.x, 10);
    EXPECT_FLOAT_EQ(hemi->velocity.z, -20);
    int frames = 0;
    while (!hemi->dead && frames < 60 * 60) {
        const float vz = hemi->velocity.z;
        updateEntities(*w, Frame);
        if (!hemi->dead) {
            EXPECT_FLOAT_EQ(hemi->velocity.z, vz - 40 * Frame);
        }
        ++frames;
    }
    EXPECT_TRUE(hemi->dead);
    EXPECT_LT(hemi->position.z, -900);
    EXPECT_EQ(w->population, start - 20000000.0);
    EXPECT_EQ(countDebris(*w, Blast), 25u);
}

// Drum invaders and released spinners drop onto the lane plane: they land at z <= 0, kicks and
// snares ripple the field, and the bomb timer starts by where they landed.
TEST(EnemyBehaviour, LandsOnTheLanePlane) {
    struct Case {
        float z;
        int32_t drumNote;
        float y;
        bool lands;
        float timer;
    };
    const Case cases[] = {
        // z        drum  y     lands  timer
        {0.0f,      36,   120,  true,  130 * 0.0125f},
        {-0.4f,     38,   80,   true,  90 * 0.0125f},
        {0.0f,      42,   59,   true,  0},
        {-2.0f,     0,    30,   true,  0},
        {0.001f,    36,   120,  false, 0},
    };
    for (const Case& c : cases) {
        auto w = playWorld(Seed);
        EntityRef e = addEnemy(*w, DrumInvader, {2, c.y, c.z}, Landing, {0, -85, -31.25f});
        e->drumNote = c.drumNote;
        e->timer = 0.3f;
        updateEnemy(*w, *e, Frame);
        EXPECT_EQ(e->state, c.lands ? Descending : Landing) << "z " << c.z;
        if (!c.lands) continue;
        EXPECT_FLOAT_EQ(e->position.z, 0);
        EXPECT_FLOAT_EQ(e->velocity.z, 0);
        EXPECT_FLOAT_EQ(e->velocity.y, -85);
        EXPECT_FLOAT_EQ(e->timer, c.timer) << "y " << c.y;
        const bool ripples = c.drumNote == 36 || c.drumNote == 38;
        ASSERT_EQ(w->rippleCount, ripples ? 1 : 0) << "drum " << c.drumNote;
        if (ripples) {
            EXPECT_FLOAT_EQ(w->ripples[0].x, 2 * w->laneWidth);
            EXPECT_FLOAT_EQ(w->ripples[0].y, c.y);
            EXPECT_FLOAT_EQ(w->ripples[0].strength, 2.0f);
        }
    }
}

TEST(Children, APairSplitsIntoHalvesThatStopOnTheirLanes) {
    auto w = playWorld(Seed);
    EntityRef pair = addEnemy(*w, Pair, {8, 40, 0}, Descending, {0, -20, 0});
    const size_t before = w->entities.size();
    spawnChildren(*w, *pair);
    pair->dead = true;
    ASSERT_EQ(w->entities.size(), before + 2);
    EntityRef left = w->entities[before], right = w->entities[before + 1];
    struct Expect {
        EntityRef half;
        float x, target, vx, yaw;
    };
    const Expect halves[] = {
        {left,  7.85f, 7, -4, 1.570796f},
        {right, 8.15f, 9, 4,  -1.570796f},
    };
    for (const Expect& h : halves) {
        EXPECT_EQ(h.half->type, PairHalf);
        EXPECT_EQ(h.half->state, Sliding);
        EXPECT_EQ(h.half->hitPoints, 10);
        EXPECT_FLOAT_EQ(h.half->radius, 2);
        EXPECT_FLOAT_EQ(h.half->position.x, h.x);
        EXPECT_FLOAT_EQ(h.half->targetX, h.target);
        EXPECT_FLOAT_EQ(h.half->velocity.x, h.vx);
        EXPECT_FLOAT_EQ(h.half->velocity.y, -20);
        EXPECT_FLOAT_EQ(h.half->angles.y, h.yaw);
        EXPECT_FLOAT_EQ(h.half->spin.y, -h.yaw * 4.2f);
    }
    int frames = 0;
    while ((left->state == Sliding || right->state == Sliding) && frames < 60) {
        updateEntities(*w, Frame);
        ++frames;
    }
    EXPECT_EQ(frames, 13);  // 0.85 lanes at 4 lanes a second: just over a fifth of a second
    for (const Expect& h : halves) {
        EXPECT_EQ(h.half->state, Descending);
        EXPECT_EQ(h.half->position.x, h.target);
        EXPECT_FLOAT_EQ(h.half->velocity.x, 0);
        EXPECT_FLOAT_EQ(h.half->angles.y, 0);
        EXPECT_FLOAT_EQ(h.half->spin.y, 0);
    }
}

TEST(Children, ADualtopReleasesALandingSpinner) {
    auto w = playWorld(Seed);
    EntityRef dualtop = addEnemy(*w, Dualtop, {5, 50, 0}, Descending, {0, -20, 0});
    dualtop->angles = {0.1f, 0.2f, 0.3f};
    dualtop->spin = {0, 2, 0};
    spawnChildren(*w, *dualtop);
    const Entity& spinner = *w->entities.back();
    EXPECT_EQ(spinner.type, Spinner);
    EXPECT_EQ(spinner.state, Landing);
    EXPECT_EQ(spinner.hitPoints, 10);
    EXPECT_FLOAT_EQ(spinner.position.z, 3.5f);
    EXPECT_FLOAT_EQ(spinner.velocity.y, -20);
    EXPECT_FLOAT_EQ(spinner.velocity.z, -20);
    EXPECT_FLOAT_EQ(spinner.angles.z, 0.3f);
    EXPECT_FLOAT_EQ(spinner.spin.y, 2);

    const size_t listed = w->entities.size();
    for (EnemyType type : {Spinner, Hemi, Capsule, DrumInvader, PairHalf}) {
        EntityRef e = addEnemy(*w, type, {5, 50, 0}, Descending);
        spawnChildren(*w, *e);
        EXPECT_EQ(w->entities.size(), listed + 1) << "type " << type;
        e->dead = true;
        sweepDeadEntities(*w);
    }
}

}  // namespace
