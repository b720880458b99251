// What the scene draws where and in which colour, without a display.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "render/scene.h"

namespace {

// Checks the scene's placement and colour rules by calling its functions directly and comparing
// what they return with hand-written values, so no OpenGL context is needed. Most tests walk a
// table of named cases and build an entity or a new world for each, so no state carries over from
// one case to the next. Placement and ghost cases set the song time first, because sway and
// flicker are computed from it. The expected values repeat the formulas with their constants
// written out, so changing a constant in the scene means changing it here too.
std::unique_ptr<World> freshWorld() { return std::make_unique<World>(); }

// Compares channel by channel without stopping, so one failure shows all the channels that are
// off, and the case's name tells which table row it came from.
void expectColour(const Rgba& got, const Rgba& want, const char* what) {
    EXPECT_FLOAT_EQ(got.r, want.r) << what;
    EXPECT_FLOAT_EQ(got.g, want.g) << what;
    EXPECT_FLOAT_EQ(got.b, want.b) << what;
    EXPECT_FLOAT_EQ(got.a, want.a) << what;
}

// The two weak shots differ only in hit points, 1 and 50, and must come out alike: type picks the
// colour, not power. The enemy row is a capsule, yet its marker is the plain enemy red.
TEST(Markers, ColourByWhatTheEntityIs) {
    struct Case {
        const char* what;
        EntityKind kind;
        int32_t type, hitPoints;
        Rgba colour;
    };
    const Case cases[] = {
        {"scenery",                Scenery, 0,         100, {0, 0, 1, 0.5f}},
        {"enemy",                  Enemy,   Capsule,   100, {1, 0, 0, 0.5f}},
        {"base's shot",            Shot,    BaseShot,  50,  {1, 1, 0.5f, 0.5f}},
        {"power shot",             Shot,    PowerShot, 10,  {0.25f, 0.5f, 1, 0.5f}},
        {"ghost's echo",           Shot,    GhostEcho, 11,  {0.25f, 0.25f, 0.8f, 0.2f}},
        {"weak shot",              Shot,    WeakShot,  1,   {0.55f, 0.4f, 0.65f, 0.5f}},
        {"weak shot of power 50",  Shot,    WeakShot,  50,  {0.55f, 0.4f, 0.65f, 0.5f}},
        {"glint",                  Debris,  Glint,     100, {1, 1, 0.5f, 0.5f}},
        {"bomb",                   Debris,  Bomb,      100, {0.4f, 1, 0.3f, 0.5f}},
        {"blast",                  Debris,  Blast,     100, {1, 0.2f, 0.2f, 0.5f}},
        {"spark",                  Debris,  Spark,     100, {0.8f, 0.2f, 0.4f, 0.5f}},
        {"fragment",               Debris,  Fragment,  100, {0.5f, 0.5f, 0.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        EntityRef e = createEntity(c.kind, 0, 0, 0);
        e->type = c.type;
        e->hitPoints = c.hitPoints;
        expectColour(markerColour(*e), c.colour, c.what);
    }
}

TEST(Markers, NormalsAreUnitLengthAndFaceOutward) {
    const MarkerNormalSets& sets = markerNormals();
    const float corners[5][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    // Corner 4 repeats corner 0 to close the fan, so there are five normals for four faces.
    for (int i = 0; i < 5; ++i) {
        const float* up = sets.upper[i];
        const float* down = sets.lower[i];
        EXPECT_NEAR(up[0] * up[0] + up[1] * up[1] + up[2] * up[2], 1.0f, 1e-6f);
        EXPECT_NEAR(down[0] * down[0] + down[1] * down[1] + down[2] * down[2], 1.0f, 1e-6f);
        EXPECT_GT(up[2], 0.0f);
        EXPECT_LT(down[2], 0.0f);
    }
    // Flat shading lights each fan triangle with its last corner's normal: that normal must lean
    // the same way as the middle of the triangle's base edge.
    for (int i = 1; i < 5; ++i) {
        // The sum of the two corners is twice the edge's middle, which is enough because only the
        // sign of the dot product counts. For i = 1 it is (0, -1) + (1, 0) = (1, -1), so that
        // normal must lean towards +x and -y.
        const float mx = corners[i - 1][0] + corners[i][0], my = corners[i - 1][1] + corners[i][1];
        EXPECT_GT(sets.upper[i][0] * mx + sets.upper[i][1] * my, 0.0f) << "upper face " << i;
        // The lower fan runs backwards: its triangle ending on corner i - 1 spans corners i and i - 1.
        EXPECT_GT(sets.lower[i - 1][0] * mx + sets.lower[i - 1][1] * my, 0.0f) << "lower face " << i;
    }
}

TEST(EntityPlacement, LaneCentreRipplesAndSway) {
    struct Case {
        const char* what;
        EntityKind kind;
        Vec3 position;
        // Only a height of exactly 0 rides the ripple: 0.001 above the lanes already keeps its own
        // z.
        bool onRipple;  // z comes from the ripple surface
    };
    const Case cases[] = {
        {"enemy lying on the lanes",  Enemy,   {6, 20, 0},      true},
        {"enemy just above",          Enemy,   {6, 20, 0.001f}, false},
        {"shot in lane 0",            Shot,    {0, 20, 0},      true},
        {"debris below",              Debris,  {3.5f, 30, -4},  false},
        {"scenery on the lanes",      Scenery, {6, 20, 0},      true},
    };
    for (const Case& c : cases) {
        auto w = freshWorld();
        w->songTime = 0.7;
        // Half a lane is added to reach the lane's middle, so an entity at x = 6 stands at 6.5
        // lane widths plus 0.375.
        const float centre = (c.position.x + 0.5f) * w->laneWidth + 0.375f;
        w->rippleCount = 1;  // a ring now passing the point (centre, 20)
        w->ripples[0] = Ripple{centre, 0.0f, 0.5f, 2.0f};
        EntityRef e = createEntity(c.kind, c.position.x, c.position.y, c.position.z);
        const Vec3 p = entityDrawPosition(*w, *e);

        float x = centre, z = c.onRipple ? rippleHeight(*w, centre, c.position.y) : c.position.z;
        // Scenery sways on top of the ripple. At song time 0.7 that is 0.2 * cos(2.1), about -0.10
        // in x, and 0.1 * sin(4.2), about -0.09 in z.
        if (c.kind == Scenery) {
            x += 0.2f * std::cos(3.0f * 0.7f);
            z += 0.1f * std::sin(6.0f * 0.7f);
        }
        EXPECT_FLOAT_EQ(p.x, x) << c.what;
        EXPECT_FLOAT_EQ(p.y, c.position.y) << c.what;
        EXPECT_FLOAT_EQ(p.z, z) << c.what;
        if (c.onRipple) {
            // These cases all have z = 0, so on a flat surface the height check would pass even if
            // the ripple were ignored.
            EXPECT_NE(rippleHeight(*w, centre, c.position.y), 0.0f) << c.what;
        }
    }
}

TEST(Ghost, HiddenAfterTheHarvesterAndFadingInAndOut) {
    struct Case {
        const char* what;
        float timer, age;
        bool visible;
        // Fading in takes half a second, so age 0.25 gives 0.5; fading out takes the second after
        // the timer passes zero, so timer -0.5 gives 0.5. At exactly -1 the ghost still counts as
        // visible, with a fade of 0.
        float fade;  // of the flicker's grey and alpha
    };
    const Case cases[] = {
        {"never granted",            -9.0f,  9.0f,  false, 0},
        {"just over a second gone",  -1.01f, 12.0f, false, 0},
        {"a second gone exactly",    -1.0f,  11.0f, true,  0},
        {"half a second gone",       -0.5f,  10.5f, true,  0.5f},
        {"running",                   5.0f,  2.0f,  true,  1},
        {"just granted",             10.0f,  0.0f,  true,  0},
        {"a quarter second in",      10.0f,  0.25f, true,  0.5f},
        {"half a second in",         10.0f,  0.5f,  true,  1},
    };
    for (const Case& c : cases) {
        auto w = freshWorld();
        w->songTime = 0.3;
        w->powerupTimer[SoulHarvester] = c.timer;
        w->powerupAge[SoulHarvester] = c.age;
        const GhostLook look = ghostLook(*w);
        EXPECT_EQ(look.visible, c.visible) << c.what;
        // Grey and alpha are left unchecked for a hidden ghost.
        if (!c.visible) continue;
        // At song time 0.3 the flicker is (cos(1.2) + 1) / 2, about 0.68, so a ghost at full fade
        // has alpha near 0.24 and grey near 0.78.
        const float flicker = (std::cos(4.0f * 0.3f) + 1.0f) / 2.0f;
        EXPECT_NEAR(look.alpha, (0.1f + 0.2f * flicker) * c.fade, 1e-6f) << c.what;
        EXPECT_NEAR(look.grey, (0.3f + 0.7f * flicker) * c.fade, 1e-6f) << c.what;
    }
}

TEST(Scene, CapsuleColourAndEarthGrey) {
    EntityRef capsule = createEntity(Enemy, 0, 0, 0);
    capsule->type = Capsule;
    capsule->powerup = SoulHarvester;
    expectColour(capsuleColour(*capsule), {0.75f, 0.25f, 0.75f, 1}, "harvester capsule");
    capsule->powerup = TimeSlow;
    expectColour(capsuleColour(*capsule), {0.25f, 0.25f, 0.5f, 1}, "slow-time capsule");

    auto w = freshWorld();
    // Relies on a new world starting in the menu. As an eight-bit level 0.6 is 153, and 0.3 in
    // play is about 77.
    EXPECT_FLOAT_EQ(earthGrey(*w), 0.6f);
    w->inMenu = false;
    EXPECT_FLOAT_EQ(earthGrey(*w), 0.3f);
}

}  // namespace
