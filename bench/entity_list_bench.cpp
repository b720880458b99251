// Cost of the generic entity step and the sweep over lists of typical and large sizes.
#include <benchmark/benchmark.h>

#include <memory>

#include "game/world.h"

static void fillWithDebris(World& w, int count) {
    for (int i = 0; i < count; ++i) {
        EntityRef e = createEntity(Debris, static_cast<float>(i % 12), static_cast<float>(i % 120), 0);
        e->type = Spark;
        e->velocity = {0.1f, 5.0f, 1.0f};
        e->lifetime = 1e9f;
        addEntity(w, e);
    }
}

static void BM_UpdateAndSweep(benchmark::State& state) {
    auto w = std::make_unique<World>();
    fillWithDebris(*w, static_cast<int>(state.range(0)));
    int frame = 0;
    for (auto _ : state) {
        // A few entities die every frame and are replaced, as debris does in play.
        for (int k = 0; k < 4; ++k) w->entities[(frame * 7 + k * 13) % w->entities.size()]->dead = true;
        updateEntities(*w, 1.0f / 60.0f);
        sweepDeadEntities(*w);
        fillWithDebris(*w, static_cast<int>(state.range(0)) - static_cast<int>(w->entities.size()));
        ++frame;
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UpdateAndSweep)->Arg(100)->Arg(1000)->Arg(5000);
