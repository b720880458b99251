// Particles: how many a burst or spray makes, the ranges of their velocities, their lifetimes,
// and the order in which they draw from the shared random generator.
#include <gtest/gtest.h>

#include <memory>

#include "game/particles.h"

namespace {

std::unique_ptr<World> worldSeeded(uint32_t seed) {
    auto w = std::make_unique<World>();
    seedRandom(*w, seed);
    return w;
}

TEST(Particles, BurstIsCappedAt25) {
    struct Case {
        int32_t asked;
        size_t made;
    };
    const Case cases[] = {{30, 25}, {150, 25}, {25, 25}, {10, 10}, {1, 1}, {0, 0}, {-3, 0}};
    for (const Case& c : cases) {
        auto w = worldSeeded(7);
        burstDebris(*w, {6, 50, 1}, c.asked, 15, 0.75f, -10, Fragment);
        EXPECT_EQ(w->entities.size(), c.made) << "asked " << c.asked;
    }
}

TEST(Particles, SprayHasNoCap) {
    auto w = worldSeeded(7);
    sprayDebris(*w, {6, -4.25f, 0}, 40, {0, -10, 0}, 0.4f, 2.0f, Spark);
    EXPECT_EQ(w->entities.size(), 40u);
}

// Every effect of the game as it is called, with the velocity box each particle must fall in.
TEST(Particles, EveryEffectStaysInItsRanges) {
    struct Case {
        const char* name;
        bool spray;
        int32_t count;
        float spread, lifetime, zBoost;
        DebrisType type;
        size_t made;
        float zLow, zHigh;
    };
    const Case cases[] = {
        //  name                spray  count spread life  zBoost type      made zLow  zHigh
        {"kill",               false, 30,   15,    0.75f, -10,  Fragment, 25,  -25,  5},
        {"surviving hit",      false, 10,   10,    0.5f,  0,    Fragment, 10,  -10,  10},
        {"capsule collected",  false, 25,   50,    0.5f,  50,   Spark,    25,  0,    100},
        {"capsule lost",       false, 5,    50,    0.5f,  -50,  Glint,    5,   -100, 0},
        {"earth impact",       false, 150,  80,    2.5f,  80,   Blast,    25,  0,    160},
        {"bomb explodes",      false, 40,   90,    1.1f,  60,   Blast,    25,  -30,  150},
        {"power shot spray",   true,  20,   2.0f,  0.4f,  0,    Spark,    20,  -2,   2},
    };
    for (const Case& c : cases) {
        for (uint32_t seed : {1u, 99u, 123456u}) {
            auto w = worldSeeded(seed);
            const Vec3 at{7, 30, 2};
            if (c.spray)
                sprayDebris(*w, at, c.count, {0, -10, 0}, c.lifetime, c.spread, c.type);
            else
                burstDebris(*w, at, c.count, c.spread, c.lifetime, c.zBoost, c.type);
            ASSERT_EQ(w->entities.size(), c.made) << c.name;
            const float yCentre = c.spray ? -10.0f : 0.0f;
            for (const EntityRef& e : w->entities) {
                EXPECT_EQ(e->kind, Debris) << c.name;
                EXPECT_EQ(e->type, c.type) << c.name;
                EXPECT_FLOAT_EQ(e->lifetime, c.lifetime) << c.name;
                EXPECT_FLOAT_EQ(e->position.x, at.x) << c.name;
                EXPECT_FLOAT_EQ(e->position.y, at.y) << c.name;
                EXPECT_FLOAT_EQ(e->position.z, at.z) << c.name;
                EXPECT_GE(e->velocity.x, -c.spread / w->laneWidth) << c.name;
                EXPECT_LT(e->velocity.x, c.spread / w->laneWidth) << c.name;
                EXPECT_GE(e->velocity.y, yCentre - c.spread) << c.name;
                EXPECT_LT(e->velocity.y, yCentre + c.spread) << c.name;
                EXPECT_GE(e->velocity.z, c.zLow) << c.name;
                EXPECT_LT(e->velocity.z, c.zHigh) << c.name;
                EXPECT_FLOAT_EQ(e->spin.x + e->spin.y + e->spin.z, 0) << c.name;
                EXPECT_EQ(e->model, nullptr) << c.name;
            }
        }
    }
}

// A burst takes its velocity from randomVector; a spray gives its first draw to z and its last
// to x. Replaying the generator from the same seed must give the same velocities.
TEST(Particles, DrawOrderFromTheSharedGenerator) {
    auto w = worldSeeded(4242);
    auto replay = worldSeeded(4242);
    burstDebris(*w, {0, 0, 0}, 2, 15, 1, 5, Fragment);
    sprayDebris(*w, {0, 0, 0}, 2, {1, -10, 3}, 1, 2, Spark);
    for (int i = 0; i < 2; ++i) {
        const Vec3 v = randomVector(*replay, 15, 15, 15);
        const Vec3& got = w->entities[i]->velocity;
        EXPECT_FLOAT_EQ(got.x, v.x / w->laneWidth);
        EXPECT_FLOAT_EQ(got.y, v.y);
        EXPECT_FLOAT_EQ(got.z, v.z + 5);
    }
    for (int i = 2; i < 4; ++i) {
        const float a = randomSigned(*replay), b = randomSigned(*replay), c = randomSigned(*replay);
        const Vec3& got = w->entities[i]->velocity;
        EXPECT_FLOAT_EQ(got.x, (1 + c * 2) / w->laneWidth);
        EXPECT_FLOAT_EQ(got.y, -10 + b * 2);
        EXPECT_FLOAT_EQ(got.z, 3 + a * 2);
    }
    EXPECT_EQ(w->randomState, replay->randomState);
}

// Debris flies straight, lives while its lifetime is not below 0, and is gone the frame after.
TEST(Particles, FlyStraightAndDieWhenTheirTimeRunsOut) {
    auto w = worldSeeded(5);
    burstDebris(*w, {6, 20, 0}, 1, 10, 0.5f, 0, Fragment);
    Entity& p = *w->entities[0];
    const Vec3 start = p.position, v = p.velocity;
    updateEntities(*w, 0.25f);
    updateEntities(*w, 0.25f);  // lifetime exactly 0: still shown this frame
    EXPECT_FALSE(p.dead);
    EXPECT_FLOAT_EQ(p.position.x, start.x + v.x * 0.5f);
    EXPECT_FLOAT_EQ(p.position.y, start.y + v.y * 0.5f);
    EXPECT_FLOAT_EQ(p.velocity.z, v.z);
    updateEntities(*w, 1.0f / 60);
    EXPECT_TRUE(p.dead);
}

}  // namespace
