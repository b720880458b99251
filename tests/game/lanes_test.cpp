// The pointer-to-lane mapping, the aiming tube and the cannon, and the powerup clocks.
#include <gtest/gtest.h>

#include <memory>

#include "app/startup.h"
#include "game/lanes.h"

namespace {

std::unique_ptr<World> worldWithFixedEntities() {
    auto w = std::make_unique<World>();
    writeLaneLayout(*w);
    createFixedEntities(*w);
    w->windowWidth = 1024;
    w->windowHeight = 768;
    return w;
}

TEST(PlayerLane, LaneTubeAndCursorFraction) {
    struct Case {
        int mouseX;
        int lane;
        float tubeX;
        float fraction;
    };
    // 1024 wide: each of the eight blue lanes is 128 pixels of pointer.
    const Case cases[] = {
        // mouseX  lane   tube x     fraction
        {     0,    4,    3.5f,      0.0f},
        {    64,    4,    4.0f,      0.5f},
        {   127,    4,    4.4921875f, 0.9921875f},
        {   128,    5,    4.5f,      0.0f},     // a boundary belongs to the lane on its right
        {   192,    5,    5.0f,      0.5f},
        {   960,   11,   11.0f,      0.5f},
        {  1023,   11,   11.4921875f, 0.9921875f},
        {  1024,   11,   11.5f,      1.0f},     // computes lane 12, held at 11
        {  1124,   11,   12.28125f,  1.0f},     // the tube follows past the last lane
        {  -100,    4,    2.71875f,  0.0f},     // truncation toward zero gives lane 4
        {  -200,    4,    1.9375f,   0.0f},     // computes lane 3, held at 4
    };
    for (const Case& c : cases) {
        auto w = worldWithFixedEntities();
        w->mouseX = c.mouseX;
        updatePlayerLane(*w, 0.01f);
        EXPECT_EQ(w->playerLane, c.lane) << "mouseX " << c.mouseX;
        EXPECT_FLOAT_EQ(w->cursorMarker->position.x, c.tubeX) << "mouseX " << c.mouseX;
        EXPECT_FLOAT_EQ(w->cursorMarker->position.y, -4.0f);
        EXPECT_FLOAT_EQ(w->cursorMarker->position.z, 0.0f);
        EXPECT_FLOAT_EQ(w->cursorFraction, c.fraction) << "mouseX " << c.mouseX;
        EXPECT_FLOAT_EQ(w->cannon->position.x, static_cast<float>(c.lane));
        EXPECT_FLOAT_EQ(w->cannon->position.y, -2.25f);
        EXPECT_FLOAT_EQ(w->cannon->position.z, 0.0f);
    }
}

TEST(PlayerLane, PowerupClocksRunWithoutLimit) {
    auto w = worldWithFixedEntities();
    w->powerupTimer[SoulHarvester] = 0.25f;
    for (int i = 0; i < 100; ++i) updatePlayerLane(*w, 0.5f);
    EXPECT_FLOAT_EQ(w->powerupTimer[TimeSlow], -59.0f);
    EXPECT_FLOAT_EQ(w->powerupTimer[SoulHarvester], -49.75f);
    EXPECT_FLOAT_EQ(w->powerupAge[TimeSlow], 59.0f);
    EXPECT_FLOAT_EQ(w->powerupAge[SoulHarvester], 59.0f);
}

TEST(PlayerLane, AWindowWithoutWidthKeepsTheLane) {
    auto w = worldWithFixedEntities();
    w->mouseX = 700;
    updatePlayerLane(*w, 0.01f);
    ASSERT_EQ(w->playerLane, 9);
    w->windowWidth = 0;
    w->mouseX = 5;
    updatePlayerLane(*w, 0.01f);
    EXPECT_EQ(w->playerLane, 9);
    EXPECT_FLOAT_EQ(w->cannon->position.x, 9.0f);
    EXPECT_FLOAT_EQ(w->powerupAge[TimeSlow], 9.02f) << "the clocks still run";
}

}  // namespace
