// Ripples and the lane field without a display: the ripple table, the surface, the vertex wobble,
// the glow rows and the line colours.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "render/lane_field.h"

namespace {

// Each call gives a new value-initialised World, so ripples, pulse and time set by one case never
// reach another.
std::unique_ptr<World> freshWorld() { return std::make_unique<World>(); }

// Fills the table directly, without addRipple, so a test can choose the ages. Each x is the slot's
// number. Nothing here checks the number of ages against the table's size; the tests pass at most
// seven.
void setRipples(World& w, const std::vector<float>& ages) {
    w.rippleCount = static_cast<int32_t>(ages.size());
    for (size_t i = 0; i < ages.size(); ++i)
        w.ripples[i] = Ripple{static_cast<float>(i), 0.0f, ages[i], 1.0f};
}

// Reads in slot order and stops at the count, so slots past the live ones, whatever they still
// hold, are left out.
std::vector<float> rippleAges(const World& w) {
    std::vector<float> ages;
    for (int i = 0; i < w.rippleCount; ++i) ages.push_back(w.ripples[i].age);
    return ages;
}

// A lane is 25/6 units wide, so lane 3 lands at x = 12.5 and lane 6.5 at about 27.08. The position
// along the lane and the strength are stored as given, and the age starts at 0.
TEST(Ripples, AddTakesTheNextSlotAndPlacesTheRingOnTheLaneEdge) {
    auto w = freshWorld();
    addRipple(*w, 3.0f, 120.0f, 0.5f);
    addRipple(*w, 6.5f, 40.0f, 2.0f);
    ASSERT_EQ(w->rippleCount, 2);
    EXPECT_FLOAT_EQ(w->ripples[0].x, 3.0f * 25.0f / 6.0f);
    EXPECT_FLOAT_EQ(w->ripples[0].y, 120.0f);
    EXPECT_FLOAT_EQ(w->ripples[0].strength, 0.5f);
    EXPECT_FLOAT_EQ(w->ripples[1].x, 6.5f * 25.0f / 6.0f);
    EXPECT_FLOAT_EQ(w->ripples[1].strength, 2.0f);
    EXPECT_FLOAT_EQ(w->ripples[1].age, 0.0f);
}

TEST(Ripples, AnEighthReplacesTheOldestTheLowestAmongEquals) {
    struct Case {
        const char* name;
        std::vector<float> ages;
        int replaced;
    };
    // The tie cases fix the choice: with 2.0 in slots 1 and 4, slot 1 must go. A search from slot
    // 0 that moves on only for a strictly greater age gives this.
    const Case cases[] = {
        {"oldest in the middle",   {0.1f, 0.2f, 3.0f, 0.4f, 0.5f, 0.6f, 0.7f}, 2},
        {"oldest last",            {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 4.9f}, 6},
        {"oldest first",           {4.0f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f}, 0},
        {"two oldest tie",         {0.1f, 2.0f, 0.3f, 0.4f, 2.0f, 0.6f, 0.7f}, 1},
        {"all equal",              {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f}, 0},
    };
    for (const Case& c : cases) {
        auto w = freshWorld();
        setRipples(*w, c.ages);
        addRipple(*w, 10.0f, 50.0f, 2.0f);
        EXPECT_EQ(w->rippleCount, 7) << c.name;
        for (int i = 0; i < 7; ++i) {
            // The slots not chosen must keep their ages, so a table that was shifted or sorted
            // fails here.
            const float expectedAge = i == c.replaced ? 0.0f : c.ages[i];
            EXPECT_FLOAT_EQ(w->ripples[i].age, expectedAge) << c.name << ", slot " << i;
        }
        // setRipples put every y at 0, so a 50 here can only come from the new ripple.
        EXPECT_FLOAT_EQ(w->ripples[c.replaced].y, 50.0f) << c.name;
    }
}

TEST(Ripples, AgeingDropsThoseOlderThanFiveSecondsMovingTheLastIn) {
    struct Case {
        const char* name;
        std::vector<float> ages;
        float dt;
        std::vector<float> after;  // slot order
    };
    // When a ripple goes, the last one takes its slot and must itself be judged. With ages 4.9,
    // 1.0, 4.95 and a step of 0.2, slot 0 reaches 5.1 and goes, 4.95 moves in, reaches 5.15 and
    // goes too, and 1.0 ends there as 1.2. Moving on after the first swap would leave an expired
    // ripple behind.
    const Case cases[] = {
        {"exactly 5.0 s stays",          {4.5f, 1.0f, 2.0f},         0.5f,  {5.0f, 1.5f, 2.5f}},
        {"moved ripple is aged once",    {4.9f, 1.0f, 2.0f},         0.2f,  {2.2f, 1.2f}},
        {"the last one just goes",       {1.0f, 4.9f},               0.2f,  {1.2f}},
        {"moved ripple expires too",     {4.9f, 1.0f, 4.95f},        0.2f,  {1.2f}},
        {"all expire",                   {4.9f, 4.95f},              0.2f,  {}},
        {"empty table",                  {},                         1.0f,  {}},
    };
    for (const Case& c : cases) {
        auto w = freshWorld();
        setRipples(*w, c.ages);
        ageRipples(*w, c.dt);
        const std::vector<float> got = rippleAges(*w);
        // The size has to match before the loop, which indexes the expected list by the slots
        // found.
        ASSERT_EQ(got.size(), c.after.size()) << c.name;
        for (size_t i = 0; i < got.size(); ++i) EXPECT_FLOAT_EQ(got[i], c.after[i]) << c.name << ", slot " << i;
    }
}

TEST(Ripples, HeightOfOneRingAtAPoint) {
    struct Case {
        const char* name;
        float age, strength, px, py;  // the ripple sits at (0, 0)
        float height;
    };
    // The phase is 24 * age - d / 4, and a ring shows only while it lies between 0 and 15. At 20
    // units, age 0.1 gives 2.4 - 5 = -2.6, before the front arrives, and age 2.0 gives 48 - 5 =
    // 43, long after it has passed.
    const Case cases[] = {
        // Hand-worked: d = 20, phase 7, front 7/15, fades (6/7) and (8/15)^3.
        {"straight down the lane",       0.5f, 2.0f,   0.0f,  20.0f, -0.2562873f},
        {"across and along",             0.5f, 1.0f,  10.0f,  20.0f, -0.0221482f},
        {"front not yet here",           0.1f, 2.0f,   0.0f,  20.0f,  0.0f},
        {"at its centre at age 0",       0.0f, 2.0f,   0.0f,   0.0f,  0.0f},
        {"29 units across",              0.5f, 2.0f,  29.0f,   0.0f,  0.0024719f},
        {"30 units across",              0.5f, 2.0f,  30.0f,   0.0f,  0.0f},
        {"31 units across",              0.5f, 2.0f, -31.0f,   0.0f,  0.0f},
        {"139 units along",              1.8f, 2.0f,   0.0f, 139.0f, -0.0014766f},
        {"140 units along",              1.8f, 2.0f,   0.0f, 140.0f,  0.0f},
        {"rung out behind the front",    2.0f, 2.0f,   0.0f,  20.0f,  0.0f},
    };
    for (const Case& c : cases) {
        auto w = freshWorld();
        w->rippleCount = 1;
        w->ripples[0] = Ripple{0.0f, 0.0f, c.age, c.strength};
        EXPECT_NEAR(rippleHeight(*w, c.px, c.py), c.height, 1e-5f) << c.name;
    }
}

// The ring worked out in full at every point, with no shortcut: what the surface must equal.
float fullRipple(const Ripple& r, float px, float py) {
    const float dx = r.x - px, dy = r.y - py;
    // The fade across the lanes is 1 at the ring's centre line and reaches 0 at 30 units to either
    // side.
    const float across = 1.0f - std::fabs(dx) / 30.0f;
    if (across <= 0.0f) return 0.0f;
    const float squared = dx * dx + dy * dy;
    if (squared >= 140.0f * 140.0f) return 0.0f;
    const float d = std::sqrt(squared);
    // The front, where the phase is 0, stands at d = 96 * age. The phase reaches 15 at d = 96 *
    // age - 60, so the visible ring is a band 60 units deep.
    const float phase = 24.0f * r.age - 0.25f * d;
    const float front = phase / 15.0f;
    if (front <= 0.0f || front >= 1.0f) return 0.0f;
    const float nearness = 1.0f - d / 140.0f;
    const float ringing = 1.0f - front;
    const float passing = ringing * ringing * ringing;
    const float smooth = across * across * (3.0f - 2.0f * across);
    // The result is compared bit for bit with rippleHeight, and float products depend on the order
    // of multiplying. Regrouping these factors can change the last bit and fail the exact test.
    return smooth * 1.5f * std::sin(-phase) * r.strength * nearness * passing;
}

TEST(Ripples, HeightIsExactlyTheFullSumAtTheFrontTheRungOutEdgeAndAllAround) {
    auto w = freshWorld();
    w->rippleCount = 1;
    int compared = 0, nonZero = 0;
    for (float age = 0.0f; age <= 5.0f; age += 0.0137f) {
        // The centre is off the origin, so a mistake in taking the offset from the ripple would
        // show.
        const Ripple r{3.0f, 7.0f, age, 1.5f};
        w->ripples[0] = r;
        // Points straddling the front (d = 96 age) and the rung-out edge (d = 96 age - 60) closely,
        // and a coarse grid over the rest.
        std::vector<float> distances;
        for (float edge : {96.0f * age, 96.0f * age - 60.0f})
            for (float off : {-0.01f, -1e-4f, 0.0f, 1e-4f, 0.01f}) distances.push_back(edge + off);
        for (float d = 0.0f; d < 150.0f; d += 3.7f) distances.push_back(d);
        for (float d : distances) {
            // Early on the rung-out edge lies behind the centre: at age 0.5 it is 48 - 60 = -12,
            // which is no distance.
            if (d < 0.0f) continue;
            // The turn is measured from the direction along the lane, so 0 looks straight down it.
            for (float turn : {0.0f, 0.3f, 1.1f, 2.5f, 3.9f}) {
                const float px = r.x + d * std::sin(turn), py = r.y + d * std::cos(turn);
                const float full = fullRipple(r, px, py);
                ASSERT_EQ(rippleHeight(*w, px, py), full) << "age " << age << " at (" << px << ", " << py << ")";
                ++compared;
                nonZero += full != 0.0f;
            }
        }
        // And points in the middle of the ring straddling the fade across (0 from 30 units).
        const float mid = 96.0f * age - 30.0f;
        // Below 31 the square root further down could be taken of a negative number, as the points
        // lie up to 30.0001 units across. From 31 on, at least 961 - 900.01 remains.
        if (mid < 31.0f) continue;
        // nextafter gives the last float below 30, the closest a point can come to the edge and
        // still be inside it.
        for (float across : {29.9f, 29.99f, 29.9999f, std::nextafter(30.0f, 0.0f), 30.0f, 30.0001f}) {
            // By Pythagoras each point lies mid units from the centre. There the phase is 24 * 30
            // / 96 = 7.5, half way through the ring, so only the fade across decides where the
            // height reaches 0.
            const float px = r.x + across, py = r.y + std::sqrt(mid * mid - across * across);
            ASSERT_EQ(rippleHeight(*w, px, py), fullRipple(r, px, py)) << "age " << age << " at " << across << " across";
        }
    }
    // Two functions that returned 0 everywhere would agree as well, so enough of the compared
    // points must have height.
    EXPECT_GT(nonZero, 1000) << "of " << compared;  // the points do reach into the rings
}

TEST(Ripples, HeightIsTheSumOfTheLiveRingsAndZeroWithoutAny) {
    auto w = freshWorld();
    EXPECT_EQ(rippleHeight(*w, 10.0f, 20.0f), 0.0f);

    w->rippleCount = 2;
    w->ripples[0] = Ripple{0.0f, 0.0f, 0.5f, 2.0f};
    w->ripples[1] = Ripple{0.0f, 0.0f, 0.5f, 1.0f};
    // The hand-worked height belongs to strength 2. Strengths 2 and 1 at the same place add up to
    // 3, one and a half times as much.
    EXPECT_NEAR(rippleHeight(*w, 0.0f, 20.0f), 1.5f * -0.2562873f, 1e-5f);
    w->ripples[2] = Ripple{0.0f, 0.0f, 0.5f, 1.0f};  // beyond the count: not live
    EXPECT_NEAR(rippleHeight(*w, 0.0f, 20.0f), 1.5f * -0.2562873f, 1e-5f);
}

TEST(LaneSurface, VertexWobbleAtRestingPulse) {
    struct Case {
        float x, y;
        double songTime;
    };
    const Case cases[] = {{0, 0, 0}, {12.5f, 60, 0.3}, {50.375f, 119, 7.25}, {3, -0.375f, 100.0}};
    for (const Case& c : cases) {
        auto w = freshWorld();
        w->songTime = c.songTime;
        // At a pulse of 1 the second wave across is absent and the wave along has its base height
        // of 1/16, so one sine for each axis describes the whole movement.
        w->beatPulse = 1.0f;
        const float t = static_cast<float>(c.songTime);
        const Vec3 v = displacedVertex(*w, c.x, c.y);
        EXPECT_NEAR(v.x, c.x + 0.125f * std::sin(0.2f * c.x + 0.5f * c.y + 20 * t), 1e-4f);
        EXPECT_NEAR(v.y, c.y + std::sin(0.25f * c.x + 4 * t) / 16, 1e-4f);
        EXPECT_EQ(v.z, 0.0f);
    }
}

TEST(LaneSurface, RaisedPulseAddsTheSecondWaveAndHeightComesFromTheUndisplacedPoint) {
    auto w = freshWorld();
    w->songTime = 0.0;
    w->beatPulse = 2.0f;
    const Vec3 v = displacedVertex(*w, 0.0f, 3.0f);
    // x' = 0.125 (sin 1.5 + 0.5 sin 3), y' = 3 + (2/16) sin 0
    EXPECT_NEAR(v.x, 0.125f * (std::sin(1.5f) + 0.5f * std::sin(3.0f)), 1e-5f);
    EXPECT_NEAR(v.y, 3.0f, 1e-5f);

    w->rippleCount = 1;
    // The height must be taken at (0, 3), not at the displaced point about 0.13 to the side.
    // Measuring from there would change it by about 0.00004, more than the tolerance allows.
    w->ripples[0] = Ripple{0.0f, 23.0f, 0.5f, 2.0f};  // 20 units from (0, 3)
    EXPECT_NEAR(displacedVertex(*w, 0.0f, 3.0f).z, -0.2562873f, 1e-5f);
}

TEST(LaneGlow, FourRowsFadingGreenForTheBaseBlueForThePlayer) {
    auto w = freshWorld();
    refreshLaneGlow(*w);
    struct Case {
        int lane, row;
        float r, g, b;
    };
    // Brightness falls by a quarter for each row: green 0.25 in row 0, 0.1875 in row 1, 0.0625 in
    // row 3, and nothing from row 4. Lanes 0 and 3 are green with half as much blue, lanes 4 and
    // 11 blue alone.
    const Case cases[] = {
        {0,  0, 0, 0.25f,    0.125f},
        {3,  1, 0, 0.1875f,  0.09375f},
        {3,  3, 0, 0.0625f,  0.03125f},
        {4,  0, 0, 0,        0.25f},
        {11, 2, 0, 0,        0.125f},
        {11, 4, 0, 0,        0},
        {7, 31, 0, 0,        0},
        {12, 0, 0, 0,        0},  // past the lanes in use
    };
    for (const Case& c : cases) {
        const float* row = w->laneGlow[c.lane][c.row];
        EXPECT_FLOAT_EQ(row[0], c.r) << "lane " << c.lane << " row " << c.row;
        EXPECT_FLOAT_EQ(row[1], c.g) << "lane " << c.lane << " row " << c.row;
        EXPECT_FLOAT_EQ(row[2], c.b) << "lane " << c.lane << " row " << c.row;
        EXPECT_FLOAT_EQ(row[3], 0.0f) << "lane " << c.lane << " row " << c.row;
    }
    // Each fill runs one row past its last lit row, so it fades out into the dark.
    EXPECT_EQ(laneFillLastRow(w->laneGlow[0]), 4);
    EXPECT_EQ(laneFillLastRow(w->laneGlow[11]), 4);
    // A lane with no lit row gives -1, which cannot be mistaken for a fill ending at row 0.
    EXPECT_EQ(laneFillLastRow(w->laneGlow[12]), -1);
}

TEST(LaneGlow, FillStopsAtTheLastRow) {
    float ramp[LaneGlowRows][4] = {};
    ramp[31][3] = 0.5f;  // alpha alone counts as lit
    // One past the last lit row would be 32, outside the ramp, so the answer is held at 31.
    // Further in the extra row is there: lit up to 10 gives 11.
    EXPECT_EQ(laneFillLastRow(ramp), 31);
    ramp[31][3] = 0.0f;
    ramp[10][0] = 0.1f;
    EXPECT_EQ(laneFillLastRow(ramp), 11);
}

TEST(LaneLines, GlowProfileAcrossTheLine) {
    uint8_t values[16];
    lineGradientValues(values);
    // The values follow t * t * (3 - 2t) * 255 cut to a whole number, with t = 2i / 15 on the
    // rising half: texel 3 has t = 0.4 and 89.76, so 89. The centre falls between texels 7 and 8,
    // so both hold 251 and none reaches 255.
    const uint8_t expected[16] = {0, 12, 44, 89, 140, 188, 228, 251, 251, 228, 188, 140, 89, 44, 12, 0};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(values[i], expected[i]) << "texel " << i;
}

TEST(LaneLines, CannonLaneEdgesLightByThePointer) {
    const Rgba under = {1.0f, 1.0f, 0.25f, 1.0f};
    const Rgba laneAway = {0.5125f, 0.5125f, 0.475f, 1.0f};  // f = 0.25
    const Rgba halfway = {0.878125f, 0.878125f, 0.30625f, 1.0f};  // f = 0.8125
    // This is not the blend's end at f = 0: red and green agree with it, but the blend's blue,
    // 0.55 - 0.3f, would give 0.55 there.
    const Rgba plain = {0.35f, 0.35f, 0.65f, 1.0f};
    struct Case {
        int playerLane;
        float fraction;
        int line;
        Rgba colour;
    };
    const Case cases[] = {
        {6, 0.0f, 6, under},  {6, 0.0f, 7, laneAway},
        {6, 1.0f, 6, laneAway}, {6, 1.0f, 7, under},
        {6, 0.5f, 6, halfway},  {6, 0.5f, 7, halfway},
        {6, 0.0f, 5, plain},  {6, 0.0f, 8, plain},
        {4, 0.3f, 0, plain},  {11, 0.3f, 12, {0.761125f, 0.761125f, 0.36025f, 1.0f}},
    };
    for (const Case& c : cases) {
        auto w = freshWorld();
        w->playerLane = c.playerLane;
        w->cursorFraction = c.fraction;
        const Rgba got = laneLineColour(*w, c.line);
        EXPECT_NEAR(got.r, c.colour.r, 1e-5f) << "lane " << c.playerLane << " line " << c.line;
        EXPECT_NEAR(got.g, c.colour.g, 1e-5f) << "lane " << c.playerLane << " line " << c.line;
        EXPECT_NEAR(got.b, c.colour.b, 1e-5f) << "lane " << c.playerLane << " line " << c.line;
        EXPECT_FLOAT_EQ(got.a, 1.0f);
    }
}

}  // namespace
