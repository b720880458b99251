// Population: the Earth only loses people, has no lower bound, and play goes on below zero.
#include <gtest/gtest.h>

#include <memory>

#include "game/world.h"

namespace {

void dropOntoTheEarth(World& w, int count) {
    for (int i = 0; i < count; ++i) {
        EntityRef e = createEntity(Enemy, 6, -10, -899.9f);
        e->type = Hemi;
        e->state = Falling;
        e->radius = 2;
        e->velocity = {0, 0, -20};
        addEntity(w, e);
    }
    updateEntities(w, 1.0f / 60);
    sweepDeadEntities(w);
}

TEST(Population, FiveHundredImpactsLeaveExactlyNoneAndItStillFalls) {
    auto w = std::make_unique<World>();
    seedRandom(*w, 3);
    dropOntoTheEarth(*w, 500);
    EXPECT_EQ(w->population, 0.0);
    dropOntoTheEarth(*w, 1);
    EXPECT_EQ(w->population, -20000000.0);
}

}  // namespace
