// Shots, bombs and collisions: what each source fires, the swept lane test, the hit rule with
// its list order, and bombs that cannot be shot down and explode when their fuse runs out.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "game/enemies.h"
#include "game/shots.h"
#include "support/play_world.h"

namespace {

constexpr float Frame = 1.0f / 60.0f;
constexpr uint32_t Seed = 77;  // every world here starts its random draws from this

// An enemy for the shots to meet, with the hit points the case needs; no spinner bombs unless a
// test asks for them.
EntityRef addTarget(World& w, EnemyType type, Vec3 at, int32_t hitPoints, Vec3 velocity = {},
                    EnemyState state = Descending) {
    EntityRef e = addEnemy(w, type, at, state, velocity);
    e->hitPoints = hitPoints;
    e->timer = 100;
    return e;
}

size_t countDebris(const World& w, DebrisType type) {
    size_t n = 0;
    for (const EntityRef& e : w.entities) n += e->kind == Debris && e->type == type && !e->dead;
    return n;
}

// Debris made during the walk is stepped in the same frame: where it started.
Vec3 burstOrigin(const Entity& particle) {
    const Vec3& p = particle.position;
    const Vec3& v = particle.velocity;
    return {p.x - v.x * Frame, p.y - v.y * Frame, p.z - v.z * Frame};
}

const Entity* lastShot(const World& w) {
    for (auto it = w.entities.rbegin(); it != w.entities.rend(); ++it)
        if ((*it)->kind == Shot) return it->get();
    return nullptr;
}

TEST(FireShot, EverySourceAndPower) {
    struct Case {
        const char* name;
        ShotType type;
        EntityRef World::*source;
        float speed, power;
        int32_t lane;
        int32_t hitPoints;
        float radius, startAhead;
        bool turnsBackward;
    };
    const Case cases[] = {
        //  name          type        source          speed power lane hp  radius ahead   backward
        {"power shot",   PowerShot,  &World::cannon,  100,  10,   6,   10, 1.0f,  1.65f,  false},
        {"weak shot",    WeakShot,   &World::cannon,  50,   2.5f, 6,   2,  0.7f,  1.305f, true},
        {"ghost echo",   GhostEcho,  &World::ghost,   100,  11,   9,   11, 1.0f,  1.65f,  false},
        {"base shot",    BaseShot,   &World::base,    100,  50,   1,   50, 1.3f,  2.745f, false},
    };
    for (const Case& c : cases) {
        auto w = playWorld(Seed);
        const Entity& source = *((*w).*c.source);
        fireShot(*w, source, c.type, c.lane);
        const Entity* s = lastShot(*w);
        ASSERT_NE(s, nullptr) << c.name;
        EXPECT_EQ(s->type, c.type) << c.name;
        EXPECT_EQ(s->hitPoints, c.hitPoints) << c.name;
        EXPECT_FLOAT_EQ(entityRadius(*s), c.radius) << c.name;
        EXPECT_FLOAT_EQ(s->position.x, float(c.lane)) << c.name;
        EXPECT_NEAR(s->position.y, source.position.y + c.startAhead, 1e-5) << c.name;
        EXPECT_FLOAT_EQ(s->position.z, source.position.z) << c.name;
        EXPECT_FLOAT_EQ(s->velocity.y, c.speed) << c.name;
        EXPECT_NEAR(s->velocity.x, 0, 1e-6) << c.name;
        EXPECT_FLOAT_EQ(s->lifetime, 4.0f) << c.name;
        const float slowest = c.power / 3 + 4;  // plus a random 0..3
        const float yawSpin = c.turnsBackward ? -s->spin.y : s->spin.y;
        EXPECT_GE(yawSpin, slowest) << c.name;
        EXPECT_LT(yawSpin, slowest + 3) << c.name;
        EXPECT_FLOAT_EQ(s->spin.x + s->spin.z, 0) << c.name;
    }
}

TEST(FireShot, AddsTheSourcesOwnVelocity) {
    auto w = playWorld(Seed);
    w->cannon->velocity = {0.5f, 3, 0};
    fireShot(*w, *w->cannon, PowerShot, 6);
    EXPECT_FLOAT_EQ(lastShot(*w)->velocity.x, 0.5f);
    EXPECT_FLOAT_EQ(lastShot(*w)->velocity.y, 103);
}

// The four conditions at their edges: a shot of radius 1 against an enemy of radius 2, R = 3.
TEST(Collision, LaneHeightAndSweptStretch) {
    struct Case {
        const char* name;
        Vec3 from, to, other;
        bool contact;
    };
    const Case cases[] = {
        //  name                          from              to                 other             contact
        {"same lane, inside the sweep",   {6, 0, 0},        {6, 1.6f, 0},      {6, 3, 0},        true},
        {"beyond the sweep by R",         {6, 0, 0},        {6, 1.6f, 0},      {6, 4.7f, 0},     false},
        {"at the far edge of the sweep",  {6, 0, 0},        {6, 2, 0},         {6, 5, 0},        true},
        {"at the near edge of the sweep", {6, 0, 0},        {6, 2, 0},         {6, -3, 0},       true},
        {"behind the sweep",              {6, 0, 0},        {6, 2, 0},         {6, -3.01f, 0},   false},
        {"far along the lane",            {6, 0, 0},        {6, 1.6f, 0},      {6, 60, 0},       false},
        {"next lane",                     {6, 0, 0},        {6, 1.6f, 0},      {7, 1, 0},        false},
        {"0.09 aside before the move",    {6.09f, 0, 0},    {6.09f, 1.6f, 0},  {6, 1, 0},        true},
        {"0.11 aside before the move",    {6.11f, 0, 0},    {6.11f, 1.6f, 0},  {6, 1, 0},        false},
        {"drifts 0.24 aside by the end",  {6, 0, 0},        {6.24f, 1.6f, 0},  {6, 1, 0},        true},
        {"drifts 0.25 aside by the end",  {6, 0, 0},        {6.25f, 1.6f, 0},  {6, 1, 0},        false},
        {"height apart by exactly R",     {6, 0, 0},        {6, 1.6f, 3},      {6, 1, 0},        true},
        {"height apart by more than R",   {6, 0, 0},        {6, 1.6f, 3.01f},  {6, 1, 0},        false},
        {"height taken at the target",    {6, 0, 10},       {6, 1.6f, 0},      {6, 1, 0},        true},
        {"sweep going down the lane",     {6, 5, 0},        {6, 3.3f, 0},      {6, 0.5f, 0},     true},
    };
    for (const Case& c : cases) {
        EntityRef shot = createEntity(Shot, c.from.x, c.from.y, c.from.z);
        shot->hitPoints = 10;
        EntityRef enemy = createEntity(Enemy, c.other.x, c.other.y, c.other.z);
        enemy->radius = 2;
        EXPECT_EQ(testCollision(*shot, c.to, *enemy), c.contact) << c.name;
    }
}

// Scenes from play, each stepped one frame through the entity walk.
TEST(Collision, ScenesFromPlay) {
    // A shot fired while a hemi stands right at the cannon hits it on its first move.
    {
        auto w = playWorld(Seed);
        EntityRef hemi = addTarget(*w, Hemi, {6, 0, 0}, 1, {0, -20, 0});
        fireShot(*w, *w->cannon, PowerShot, 6);
        updateEntities(*w, Frame);
        EXPECT_TRUE(hemi->dead);
        EXPECT_TRUE(lastShot(*w)->dead);
    }
    // A pair half still sliding sits between lanes and cannot be hit; once it stops it can.
    {
        auto w = playWorld(Seed);
        EntityRef pair = addTarget(*w, Pair, {6, 3, 0}, 10);
        spawnChildren(*w, *pair);
        pair->dead = true;
        EntityRef right = w->entities.back();
        ASSERT_EQ(right->type, PairHalf);
        right->velocity.y = 0;
        right->position.y = 8;
        EntityRef shot = addShot(*w, {7, 0, 0}, PowerShot, 0);
        shot->velocity = {0, 0.1f, 0};
        int frames = 0;
        while (right->state == Sliding && frames < 60) {
            updateEntities(*w, Frame);
            EXPECT_FALSE(shot->dead) << "hit while sliding, frame " << frames;
            EXPECT_EQ(right->hitPoints, 10);
            ++frames;
        }
        EXPECT_FLOAT_EQ(right->position.x, 7);
        shot->position.y = 7;
        updateEntities(*w, Frame);
        EXPECT_TRUE(shot->dead);
        EXPECT_EQ(right->hitPoints, 0);
    }
    // A shot passes through a capsule without touching it.
    {
        auto w = playWorld(Seed);
        EntityRef capsule = addTarget(*w, Capsule, {6, 1, 0}, 1);
        EntityRef shot = addShot(*w, {6, 0, 0}, PowerShot);
        updateEntities(*w, Frame);
        EXPECT_FALSE(shot->dead);
        EXPECT_FALSE(capsule->dead);
        EXPECT_EQ(capsule->hitPoints, 1);
        EXPECT_GT(shot->position.y, 1.6f);
    }
    // One move of a shot touches two enemies: only the first in list order is hit, even though
    // the other one is nearer, and the shot stops where it was.
    {
        auto w = playWorld(Seed);
        EntityRef shot = addShot(*w, {6, 0, 0}, PowerShot);
        EntityRef farther = addTarget(*w, Spinner, {6, 3, 0}, 10);
        EntityRef nearer = addTarget(*w, Spinner, {6, 2, 0}, 10);
        updateEntities(*w, Frame);
        EXPECT_TRUE(farther->dead);
        EXPECT_FALSE(nearer->dead);
        EXPECT_EQ(nearer->hitPoints, 10);
        EXPECT_TRUE(shot->dead);
        EXPECT_FLOAT_EQ(shot->position.y, 0);
    }
    // An enemy moving into a standing shot is hit just as if the shot had moved.
    {
        auto w = playWorld(Seed);
        EntityRef enemy = addTarget(*w, DrumInvader, {6, 13, 0}, 25, {0, -20, 0});
        EntityRef shot = addShot(*w, {6, 10, 0}, PowerShot, 0);
        updateEntity(*w, *enemy, Frame);
        EXPECT_TRUE(shot->dead);
        EXPECT_EQ(enemy->hitPoints, 15);
        EXPECT_FALSE(enemy->dead);
        EXPECT_FLOAT_EQ(enemy->position.y, 13 - 20 * Frame);
        EXPECT_EQ(countDebris(*w, Fragment), 10u);
    }
    // An enemy falling sideways past the near end is hit while within 0.1 of the shot's lane.
    for (float x : {5.95f, 6.08f, 6.12f}) {
        auto w = playWorld(Seed);
        EntityRef falling = addTarget(*w, Hemi, {x, -4, -1.5f}, 1, {0.5f, 5, -20}, Falling);
        EntityRef shot = addShot(*w, {6, -5, 0}, PowerShot);
        updateEntities(*w, Frame);
        const bool inLane = x > 5.9f && x < 6.1f;
        EXPECT_EQ(falling->dead, inLane) << "x " << x;
        EXPECT_EQ(shot->dead, inLane) << "x " << x;
    }
}

TEST(Collision, PowerShotsAgainstADrumInvader) {
    auto w = playWorld(Seed);
    EntityRef invader = addTarget(*w, DrumInvader, {6, 50, 0}, 25);
    const int32_t left[] = {15, 5, -5};
    for (int hit = 0; hit < 3; ++hit) {
        const size_t before = w->entities.size();
        EntityRef shot = addShot(*w, {6, 46.5f, 0}, PowerShot);
        updateEntities(*w, Frame);
        EXPECT_TRUE(shot->dead) << "hit " << hit;
        EXPECT_EQ(invader->hitPoints, left[hit]) << "hit " << hit;
        const size_t fragments = w->entities.size() - before - 1;
        if (hit < 2) {
            EXPECT_FALSE(invader->dead) << "hit " << hit;
            EXPECT_EQ(fragments, 10u) << "hit " << hit;
            // The surviving hit bursts at the shot, which stopped before the enemy.
            EXPECT_NEAR(burstOrigin(*w->entities.back()).y, 46.5f, 1e-4);
        } else {
            EXPECT_TRUE(invader->dead);
            EXPECT_EQ(fragments, 25u);
            EXPECT_NEAR(burstOrigin(*w->entities.back()).y, 50, 1e-4);
        }
        sweepDeadEntities(*w);
    }
}

TEST(Collision, HitsAndKillsByEveryShot) {
    struct Case {
        const char* name;
        ShotType shot;
        EnemyType type;
        int32_t hitPoints;
        int hitsToKill;
    };
    const Case cases[] = {
        //  name                      shot        type         hp  hits
        {"power shot, spinner",      PowerShot,  Spinner,     10, 1},
        {"power shot, hemi",         PowerShot,  Hemi,        1,  1},
        {"weak shot, hemi",          WeakShot,   Hemi,        1,  1},
        {"weak shot, dualtop",       WeakShot,   Dualtop,     10, 5},
        {"ghost echo, pair",         GhostEcho,  Pair,        10, 1},
        {"ghost echo, drum invader", GhostEcho,  DrumInvader, 25, 3},
        {"base shot, drum invader",  BaseShot,   DrumInvader, 25, 1},
    };
    for (const Case& c : cases) {
        auto w = playWorld(Seed);
        EntityRef enemy = addTarget(*w, c.type, {6, 30, 0}, c.hitPoints);
        int hits = 0;
        while (!enemy->dead && hits < 10) {
            EntityRef shot = addShot(*w, {6, 26.5f, 0}, c.shot);
            updateEntities(*w, Frame);
            ASSERT_TRUE(shot->dead) << c.name;
            ++hits;
        }
        EXPECT_EQ(hits, c.hitsToKill) << c.name;
    }
}

// A kill leaves its children before the fragments, and the same effects whichever way round the
// pair is handed over; two enemies touching do nothing.
// Kills are answered by the tom fill, in order through the quantizer; a drum invader's kill by a
// soft hit that still moves the fill on. Surviving hits are silent.
TEST(Collision, KillsPlayTheTomFillInOrder) {
    auto w = playWorld(Seed);
    const EnemyType killed[] = {Hemi, Spinner, DrumInvader, Pair, Hemi, Hemi, Dualtop, Hemi, Hemi, Hemi, Hemi, Hemi};
    const int32_t expected[][2] = {{50, 90}, {50, 90}, {54, 40}, {48, 90}, {48, 90}, {47, 90},
                                   {47, 90}, {45, 90}, {45, 90}, {41, 90}, {50, 90}, {50, 90}};
    for (EnemyType type : killed) {
        EntityRef enemy = addTarget(*w, type, {6, 30, 0}, type == DrumInvader ? 10 : 1);
        EntityRef survivor = addTarget(*w, DrumInvader, {7, 30, 0}, 25);
        addShot(*w, {6, 28, 0}, PowerShot);
        addShot(*w, {7, 28, 0}, PowerShot);
        updateEntities(*w, Frame);
        ASSERT_TRUE(enemy->dead);
        ASSERT_FALSE(survivor->dead);
        sweepDeadEntities(*w);
        for (const EntityRef& e : w->entities) e->dead = e->kind != Scenery;
        sweepDeadEntities(*w);
    }
    ASSERT_EQ(w->queuedCount, 12);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(w->queued[i].channel, 10) << i;
        EXPECT_EQ(w->queued[i].note, expected[i][0]) << i;
        EXPECT_EQ(w->queued[i].velocity, expected[i][1]) << i;
    }
}

TEST(Collision, ResolveHitOrdersThePairByKind) {
    for (bool shotFirst : {false, true}) {
        auto w = playWorld(Seed);
        EntityRef pair = addTarget(*w, Pair, {6, 30, 0}, 10);
        EntityRef shot = addShot(*w, {6, 28, 0}, PowerShot);
        const size_t before = w->entities.size();
        if (shotFirst)
            resolveHit(*w, *shot, *pair);
        else
            resolveHit(*w, *pair, *shot);
        EXPECT_TRUE(pair->dead);
        EXPECT_TRUE(shot->dead);
        ASSERT_EQ(w->entities.size(), before + 2 + 25);
        EXPECT_EQ(w->entities[before]->type, PairHalf);
        EXPECT_EQ(w->entities[before + 1]->type, PairHalf);
        EXPECT_EQ(w->entities[before + 2]->kind, Debris);
    }
    auto w = playWorld(Seed);
    EntityRef a = addTarget(*w, Spinner, {6, 30, 0}, 10);
    EntityRef b = addTarget(*w, Spinner, {6, 30, 0}, 10);
    const size_t before = w->entities.size();
    resolveHit(*w, *a, *b);
    EXPECT_EQ(a->hitPoints + b->hitPoints, 20);
    EXPECT_EQ(w->entities.size(), before);
}

// A shot spent on an enemy that moved into it earlier in the walk is finished: its own move later
// in the same walk must not hit a second enemy.
TEST(Collision, ASpentShotHitsNothingMore) {
    auto w = playWorld(Seed);
    EntityRef mover = addTarget(*w, DrumInvader, {6, 13, 0}, 25, {0, -20, 0});
    EntityRef shot = addShot(*w, {6, 10, 0}, PowerShot);
    EntityRef beyond = addTarget(*w, Spinner, {6, 12, 0}, 10);
    updateEntities(*w, Frame);
    EXPECT_TRUE(shot->dead);
    EXPECT_EQ(mover->hitPoints, 15);
    EXPECT_EQ(beyond->hitPoints, 10);
    EXPECT_FALSE(beyond->dead);
}

TEST(Bombs, CannotBeShotAndExplodeWhenTheirFuseRunsOut) {
    auto w = playWorld(Seed);
    EntityRef bomb = createEntity(Debris, 6, 5, 0);
    bomb->type = Bomb;
    bomb->lifetime = 5.0f;
    addEntity(*w, bomb);
    EntityRef shot = addShot(*w, {6, 3, 0}, PowerShot);
    const double start = w->population;
    updateEntities(*w, Frame);
    EXPECT_FALSE(shot->dead);
    EXPECT_FALSE(bomb->dead);

    bomb->velocity = {0, 90, -150};
    bomb->lifetime = 0.25f;
    for (int i = 0; i < 15; ++i) updateEntities(*w, Frame);  // 0.25 s: fuse at 0, not yet below
    EXPECT_FALSE(bomb->dead);
    EXPECT_EQ(w->population, start);
    updateEntities(*w, Frame);
    EXPECT_TRUE(bomb->dead);
    EXPECT_EQ(w->population, start - 4000000.0);
    EXPECT_EQ(countDebris(*w, Blast), 25u);
    for (const EntityRef& e : w->entities) {
        if (e->type != Blast || e->kind != Debris) continue;
        EXPECT_NEAR(burstOrigin(*e).z, bomb->position.z, 1e-3);
        EXPECT_FLOAT_EQ(e->lifetime, 1.1f - Frame);
    }
}

}  // namespace

namespace {

// A busy field: fly-ins, descending, falling, sliding and landing enemies, capsules and a stream
// of shots from the cannon, the ghost and the base, stepped for five seconds. The scene's own
// choices come from a generator of its own, so both runs see the same scene.
struct BusyField {
    std::unique_ptr<World> w;
    std::mt19937 scene;
    int kills = 0, hits = 0;

    explicit BusyField(uint32_t seed) : w(playWorld(seed)), scene(seed) {
        const EnemyType types[] = {Spinner, Pair, Hemi, Capsule, Dualtop};
        for (int i = 0; i < 120; ++i) spawnEnemy(*w, 4 + pick(8), types[pick(5)], pick(12) - 31);
        for (int i = 0; i < 80; ++i) {
            const EnemyState states[] = {Descending, Falling, Landing, Sliding};
            const EnemyState state = states[pick(4)];
            EntityRef e = addTarget(*w, types[pick(5)], {float(4 + pick(8)), float(pick(120)), 0}, 1 + pick(25),
                                   {0, -20, 0}, state);
            if (state == Falling) e->velocity = {float(pick(21) - 10), 5, -20};
            if (state == Landing) e->position.z = float(pick(30));
            if (state == Sliding) {
                e->targetX = e->position.x + (pick(2) ? 1.0f : -1.0f);
                e->position.x += (e->targetX - e->position.x) * 0.15f;
                e->velocity.x = (e->targetX - e->position.x) > 0 ? 4.0f : -4.0f;
            }
            e->timer = float(pick(3));
        }
    }

    int pick(int n) { return static_cast<int>(scene() % static_cast<uint32_t>(n)); }

    void frame(bool fullWalk) {
        const int lane = 4 + pick(8);
        w->playerLane = lane;
        w->cannon->position.x = float(lane);
        if (pick(3) == 0) fireShot(*w, *w->cannon, pick(2) ? PowerShot : WeakShot, lane);
        if (pick(8) == 0) fireShot(*w, *w->ghost, GhostEcho, 4 + pick(8));
        if (pick(8) == 0) fireShot(*w, *w->base, BaseShot, pick(4));
        if (pick(4) == 0) {
            // A shot drifting sideways crosses lane edges, where the lane index must look at both sides.
            EntityRef s = addShot(*w, {float(4 + pick(8)) + float(pick(9) - 4) * 0.05f, float(pick(100)), 0}, PowerShot);
            s->velocity.x = float(pick(13) - 6) * 0.5f;
        }
        updateIncoming(*w, Frame);
        if (fullWalk) {
            // Stepped one by one, every collision test walks the whole list.
            for (size_t i = 0; i < w->entities.size(); ++i) {
                EntityRef keep = w->entities[i];
                updateEntity(*w, *keep, Frame);
            }
        } else {
            updateEntities(*w, Frame);
        }
        for (const EntityRef& e : w->entities) {
            kills += e->kind == Enemy && e->dead && e->hitPoints < 1;
            hits += e->kind == Shot && e->dead && e->lifetime > 0 && e->position.y < w->fieldLength;
        }
        sweepDeadEntities(*w);
    }
};

TEST(CollisionWalk, TheLaneIndexHitsExactlyAsTheFullWalk) {
    for (uint32_t seed : {1u, 2u, 3u}) {
        BusyField indexed(seed), full(seed);
        for (int f = 0; f < 240; ++f) {
            indexed.frame(false);
            full.frame(true);
            ASSERT_EQ(indexed.w->entities.size(), full.w->entities.size()) << "seed " << seed << " frame " << f;
            for (size_t i = 0; i < indexed.w->entities.size(); ++i) {
                const Entity& a = *indexed.w->entities[i];
                const Entity& b = *full.w->entities[i];
                ASSERT_EQ(a.kind, b.kind) << "seed " << seed << " frame " << f << " entry " << i;
                ASSERT_EQ(a.hitPoints, b.hitPoints) << "seed " << seed << " frame " << f << " entry " << i;
                ASSERT_EQ(a.state, b.state) << "seed " << seed << " frame " << f << " entry " << i;
                ASSERT_EQ(a.position.x, b.position.x) << "seed " << seed << " frame " << f << " entry " << i;
                ASSERT_EQ(a.position.y, b.position.y) << "seed " << seed << " frame " << f << " entry " << i;
            }
            ASSERT_EQ(indexed.w->randomState, full.w->randomState);
            ASSERT_EQ(indexed.w->population, full.w->population);
            ASSERT_EQ(indexed.w->hitFillIndex, full.w->hitFillIndex);
        }
        EXPECT_EQ(indexed.kills, full.kills);
        EXPECT_EQ(indexed.hits, full.hits);
        EXPECT_GT(indexed.kills, 30) << "seed " << seed;
    }
}

}  // namespace

namespace {

// Entities that cross a lane edge during the walk must be found in their new lane by movers
// later in the same walk.
TEST(CollisionWalk, EntitiesCrossingALaneEdgeMidWalk) {
    struct Case {
        const char* name;
        float dt;
        bool shotFirst;
        Vec3 shotAt, shotVelocity;
        EnemyState enemyState;
        Vec3 enemyAt, enemyVelocity;
        float targetX;
    };
    const Case cases[] = {
        {"a shot drifts into the next lane and an enemy later in the list meets it",
         1.0f / 60, true, {6.45f, 10, 0}, {18, 0, 0}, Descending, {6.78f, 11, 0}, {0, 0, 0}, 0},
        {"a half overshoots into the next lane, snaps back, and a later shot meets it",
         0.125f, false, {6.15f, 20, 0}, {0, 100, 0}, Sliding, {6.1f, 25, 0}, {4, 0, 0}, 6.2f},
    };
    for (const Case& c : cases) {
        for (bool fullWalk : {false, true}) {
            auto w = playWorld(Seed);
            EntityRef shot, enemy;
            auto addTheShot = [&] {
                shot = addShot(*w, c.shotAt, PowerShot);
                shot->velocity = c.shotVelocity;
            };
            if (c.shotFirst) addTheShot();
            enemy = addTarget(*w, Hemi, c.enemyAt, 1, c.enemyVelocity, c.enemyState);
            enemy->targetX = c.targetX;
            if (!c.shotFirst) addTheShot();
            if (fullWalk) {
                for (size_t i = 0; i < w->entities.size(); ++i) {
                    EntityRef keep = w->entities[i];
                    updateEntity(*w, *keep, c.dt);
                }
            } else {
                updateEntities(*w, c.dt);
            }
            EXPECT_TRUE(enemy->dead) << c.name << (fullWalk ? ", full walk" : ", lane index");
            EXPECT_TRUE(shot->dead) << c.name << (fullWalk ? ", full walk" : ", lane index");
        }
    }
}

// A move that is not the walk's own (it names no index, or another entity's) ends the walk: the
// lanes would not know where it went, so later moves look through the whole list and still hit.
TEST(CollisionWalk, AMoveOutsideTheWalkEndsIt) {
    for (long named : {NoWalkIndex, 0L}) {
        auto w = playWorld(Seed);
        EntityRef hemi = addTarget(*w, Hemi, {6, 20, 0}, 1);
        EntityRef shot = addShot(*w, {7, 18, 0}, PowerShot);
        const long shotIndex = static_cast<long>(w->entities.size() - 1);
        beginCollisionWalk(*w);
        moveWithCollisions(*w, *hemi, {7, 20, 0}, named);  // into the shot's lane
        moveWithCollisions(*w, *shot, {7, 19.6f, 0}, shotIndex);
        endCollisionWalk(*w);
        EXPECT_TRUE(hemi->dead) << "named " << named;
        EXPECT_TRUE(shot->dead) << "named " << named;
    }
}

}  // namespace
