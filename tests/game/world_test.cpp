// The entity list's rules, entity radii and orientation, and the shared random generator.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "game/world.h"

namespace {

std::unique_ptr<World> freshWorld() { return std::make_unique<World>(); }

// The reference is returned so that a test can still compare or read the entity after the list has
// been updated or swept.
EntityRef addAt(World& w, EntityKind kind, float y, bool dead = false) {
    EntityRef e = createEntity(kind, 0, y, 0);
    e->dead = dead;
    addEntity(w, e);
    return e;
}

TEST(EntityList, NewEntityHasTheDefaults) {
    EntityRef e = createEntity(Enemy, 1, 2, 3);
    EXPECT_EQ(e->kind, Enemy);
    EXPECT_EQ(e->type, 0);
    EXPECT_EQ(e->powerup, 0);
    EXPECT_EQ(e->hitPoints, 100);
    EXPECT_FLOAT_EQ(e->position.y, 2);
    EXPECT_FLOAT_EQ(e->radius, 0);
    EXPECT_FLOAT_EQ(e->velocity.x + e->velocity.y + e->velocity.z, 0);
    EXPECT_FALSE(e->dead);
    EXPECT_EQ(e->model, nullptr);
    EXPECT_EQ(e->state, 0);
    EXPECT_EQ(e->drumNote, 0);
}

TEST(EntityList, SweepMovesTheLastIntoEachFreedPlace) {
    struct Case {
        const char* name;
        std::vector<bool> dead;
        std::vector<int> survivorsInOrder;  // original indexes, in list order after the sweep
    };
    // The entity moved into a freed place must be examined in its turn. With the last two of four
    // dead, freeing place 2 brings in the dead number 3, which has to go as well. With {dead,
    // live, live}, number 2 takes place 0 and number 1 stays put, hence the order 2, 1.
    const Case cases[] = {
        {"none dead",               {false, false, false},        {0, 1, 2}},
        {"first dead",              {true, false, false},         {2, 1}},
        {"two dead at the end",     {false, false, true, true},   {0, 1}},
        {"two dead side by side",   {false, true, true, false},   {0, 3}},
        {"all dead",                {true, true, true},           {}},
    };
    for (const Case& c : cases) {
        auto w = freshWorld();
        std::vector<EntityRef> made;
        for (size_t i = 0; i < c.dead.size(); ++i) made.push_back(addAt(*w, Enemy, float(i), c.dead[i]));
        sweepDeadEntities(*w);
        ASSERT_EQ(w->entities.size(), c.survivorsInOrder.size()) << c.name;
        for (size_t i = 0; i < c.survivorsInOrder.size(); ++i)
            EXPECT_EQ(w->entities[i], made[c.survivorsInOrder[i]]) << c.name << " at " << i;
    }
}

TEST(EntityList, StepMovesAndSpinsByTheStep) {
    auto w = freshWorld();
    EntityRef e = addAt(*w, Enemy, 10);
    e->type = Hemi;  // a spinner would also roll by its own behaviour
    e->velocity = {1, -20, 2};
    e->spin = {0.5f, 1, 2};
    // Each part changes by its rate times the step: y goes from 10 to 10 - 20 * 0.5 = 0, and the
    // roll from 0 to 2 * 0.5 = 1.
    updateEntities(*w, 0.5f);
    EXPECT_FLOAT_EQ(e->position.x, 0.5f);
    EXPECT_FLOAT_EQ(e->position.y, 0);
    EXPECT_FLOAT_EQ(e->position.z, 1);
    EXPECT_FLOAT_EQ(e->angles.x, 0.25f);
    EXPECT_FLOAT_EQ(e->angles.y, 0.5f);
    EXPECT_FLOAT_EQ(e->angles.z, 1);
}

TEST(EntityList, ShotsAndDebrisExpire) {
    struct Case {
        const char* name;
        EntityKind kind;
        float lifetime, y, dt;
        bool dies;
    };
    // A quarter and a half are exact in binary, so 0.25 - 0.25 is exactly 0 and shows that only a
    // lifetime below 0 kills. A step of 0 leaves lifetime and position alone, which isolates the
    // far-end rule: a shot dies at y 120 itself, while debris may pass it.
    const Case cases[] = {
        {"shot lifetime exactly 0 lives",  Shot,   0.25f, 10,  0.25f, false},
        {"shot lifetime below 0 dies",     Shot,   0.25f, 10,  0.5f,  true},
        {"shot at the far end dies",       Shot,   4.0f,  120, 0.0f,  true},
        {"shot just short lives",          Shot,   4.0f,  119, 0.0f,  false},
        {"debris at the far end lives",    Debris, 4.0f,  130, 0.0f,  false},
        {"debris below 0 dies",            Debris, 0.1f,  0,   0.2f,  true},
        {"enemy never expires by lifetime", Enemy, -5.0f, 0,   0.2f,  false},
    };
    for (const Case& c : cases) {
        auto w = freshWorld();
        EntityRef e = addAt(*w, c.kind, c.y);
        e->lifetime = c.lifetime;
        updateEntities(*w, c.dt);
        EXPECT_EQ(e->dead, c.dies) << c.name;
    }
}

TEST(EntityRadius, ByKindShotTypeAndDebrisType) {
    struct Case {
        EntityKind kind;
        int type, hitPoints;
        float radius, expected;
    };
    // Scenery and enemies carry their own radius. Shots and debris have 0 in that field here, so
    // the expected size can come only from their type.
    const Case cases[] = {
        // kind    type       hp   radius  expected
        {Scenery, 0,         100, 2.5f,   2.5f},
        {Enemy,   0,         10,  2.0f,   2.0f},
        {Shot,    WeakShot,  2,   0,      0.7f},
        {Shot,    PowerShot, 10,  0,      1.0f},
        {Shot,    GhostEcho, 11,  0,      1.0f},
        {Shot,    BaseShot,  50,  0,      1.3f},
        {Shot,    WeakShot,  50,  0,      0.7f},  // by its type, not by the damage it deals
        {Debris,  Glint,     0,   0,      0.15f},
        {Debris,  Bomb,      0,   0,      0.75f},
        {Debris,  Blast,     0,   0,      3.5f},
        {Debris,  Spark,     0,   0,      0.15f},
        {Debris,  Fragment,  0,   0,      0.25f},
    };
    for (const Case& c : cases) {
        Entity e;
        e.kind = c.kind;
        e.type = c.type;
        e.hitPoints = c.hitPoints;
        e.radius = c.radius;
        EXPECT_FLOAT_EQ(entityRadius(e), c.expected) << "kind " << c.kind << " type " << c.type
                                                      << " hp " << c.hitPoints;
    }
}

TEST(Orientation, IsRollTimesPitchTimesYaw) {
    Entity e;
    float m[3][3];
    // A new entity has zero angles, which must give the identity matrix.
    orientationMatrix(e, m);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(m[r][c], r == c ? 1.0f : 0.0f);

    // A quarter roll turns the lane axis (0, 1, 0) to point along -x.
    e.angles = {0, 0, 1.5707964f};
    orientationMatrix(e, m);
    // Column c of the matrix is where axis c ends up. Column 1 therefore holds the turned lane
    // axis, here (-1, 0, 0).
    EXPECT_NEAR(m[0][1], -1, 1e-6);
    EXPECT_NEAR(m[1][1], 0, 1e-6);

    // Pitch then yaw: R_x(p) * R_y(y) applied to the x axis keeps no y part from the yaw alone,
    // while the reverse order would; this pins down the multiplication order.
    e.angles = {0.3f, 0.7f, 0};
    orientationMatrix(e, m);
    const float cp = std::cos(0.3f), sp = std::sin(0.3f), cy = std::cos(0.7f), sy = std::sin(0.7f);
    // Column 0 is the x axis after the yaw, (cy, 0, -sy), then tilted by the pitch to (cy, sp *
    // sy, -cp * sy). Its middle part is about 0.296 * 0.644 = 0.19; with the factors swapped it
    // would be 0.
    EXPECT_NEAR(m[0][0], cy, 1e-6);
    EXPECT_NEAR(m[1][0], sp * sy, 1e-6);
    EXPECT_NEAR(m[2][0], -cp * sy, 1e-6);
    EXPECT_NEAR(m[0][2], sy, 1e-6);
}

TEST(Random, MatchesTheClassicSequenceForSeedOne) {
    World w;
    seedRandom(w, 1);
    // These values follow from state = state * 214013 + 2531011 with bits 16 to 30 as the result.
    // From seed 1 the first state is 2745024, and 2745024 / 65536 gives 41.
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    for (int value : expected) EXPECT_EQ(randomInt(w), value);
}

TEST(Random, DerivedDrawsAndTheirOrder) {
    World w;
    seedRandom(w, 1);
    // A draw lies in 0 to 32767. Dividing by 32768 maps it to [0, 1), and dividing by 16384 and
    // subtracting 1 maps it to [-1, 1): 18467 becomes about 0.127.
    EXPECT_FLOAT_EQ(random01(w), 41.0f / 32768.0f);
    EXPECT_FLOAT_EQ(randomSigned(w), 18467.0f / 16384.0f - 1.0f);

    // randomVector puts the first draw in y and the second in x.
    seedRandom(w, 1);
    // Seeding again restarts the sequence at 41. Swapping the order of the draws would leave the
    // range of each part unchanged but alter every later result for a given seed, so the test
    // fixes it: y is about -2.99 and x about 0.25.
    const Vec3 v = randomVector(w, 2, 3, 4);
    EXPECT_FLOAT_EQ(v.x, (18467.0f / 16384.0f - 1.0f) * 2);
    EXPECT_FLOAT_EQ(v.y, (41.0f / 16384.0f - 1.0f) * 3);
    EXPECT_FLOAT_EQ(v.z, (6334.0f / 16384.0f - 1.0f) * 4);
}

TEST(Random, StaysInsideItsHalfOpenRanges) {
    World w;
    seedRandom(w, 12345);
    // The extremes start at the opposite ends, so the first draw replaces them.
    float lowest = 1, highest = -1, highest01 = 0;
    for (int i = 0; i < 200000; ++i) {
        const float s = randomSigned(w);
        lowest = std::min(lowest, s);
        highest = std::max(highest, s);
        highest01 = std::max(highest01, random01(w));
    }
    EXPECT_GE(lowest, -1.0f);
    EXPECT_LT(highest, 1.0f);
    // The largest draw gives 32767 / 32768, which a float holds exactly, so it cannot round up to
    // 1. The same holds for the signed form, whose largest value is 32767 / 16384 - 1.
    EXPECT_LT(highest01, 1.0f);
}

}  // namespace
