// Cost of one frame of the entity walk with collisions in a heavy scene: 300 enemies flying in,
// 100 descending their lanes, 50 shots on their way up and 500 particles. Every shot and enemy
// tests the whole list, so this is the frame's quadratic part.
#include <benchmark/benchmark.h>

#include <memory>
#include <unordered_map>

#include "game/enemies.h"
#include "game/particles.h"
#include "game/shots.h"
#include "tests/support/play_world.h"

namespace {

constexpr float Frame = 1.0f / 60.0f;

std::unique_ptr<World> heavyScene() {
    auto w = playWorld(12345, 8);

    // Flying in, spread over their whole swing by arriving at different times.
    for (int i = 0; i < 300; ++i) spawnEnemy(*w, 4 + i % 8, Spinner, i % 29);
    for (int i = 0; i < 30; ++i) updateIncoming(*w, 0.1f);

    const EnemyType kinds[] = {Hemi, Spinner, Pair, Dualtop};
    for (int i = 0; i < 100; ++i) {
        EntityRef e = addEnemy(*w, kinds[i % 4], {float(4 + i % 8), 5.0f + float(i) * 1.15f, 0}, Descending,
                               {0, -20, 0});
        e->hitPoints = 10;  // every one takes a power shot to kill
        e->timer = 100;     // no bombs in this frame
    }
    for (int i = 0; i < 50; ++i) {
        // Shots between the enemies, in lanes, most of them not touching anything this frame.
        addShot(*w, {float(4 + (i * 3) % 8), float(i) * 2.3f, 0}, i % 5 == 0 ? WeakShot : PowerShot);
    }
    for (int i = 0; i < 20; ++i) burstDebris(*w, {float(4 + i % 8), float(i) * 5.0f, 0}, 25, 15, 100, 0, Fragment);
    return w;
}

// A copy of the scene with entities of its own, the fly-in slots holding the copies.
std::unique_ptr<World> copyScene(const World& scene) {
    auto w = std::make_unique<World>(scene);
    std::unordered_map<const Entity*, EntityRef> copies;
    for (EntityRef& e : w->entities) {
        EntityRef copy = std::make_shared<Entity>(*e);
        copies[e.get()] = copy;
        e = copy;
    }
    for (int i = 0; i < w->incoming.count; ++i) w->incoming.slots[i].enemy = copies[scene.incoming.slots[i].enemy.get()];
    for (EntityRef World::*fixed : {&World::cursorMarker, &World::cannon, &World::ghost, &World::base})
        (*w).*fixed = copies[(scene.*fixed).get()];
    return w;
}

void BM_CombatFrame(benchmark::State& state) {
    const auto scene = heavyScene();
    for (auto _ : state) {
        state.PauseTiming();
        auto w = copyScene(*scene);
        state.ResumeTiming();
        updateEntities(*w, Frame);
        benchmark::DoNotOptimize(w->entities.data());
        state.PauseTiming();
        w.reset();
        state.ResumeTiming();
    }
    state.counters["entities"] = static_cast<double>(scene->entities.size());
}
BENCHMARK(BM_CombatFrame)->Unit(benchmark::kMicrosecond);

// The same scene played on for a second of frames, fly-in and sweep included, as in play.
void BM_CombatSecond(benchmark::State& state) {
    const auto scene = heavyScene();
    for (auto _ : state) {
        state.PauseTiming();
        auto w = copyScene(*scene);
        state.ResumeTiming();
        for (int f = 0; f < 60; ++f) {
            updateIncoming(*w, Frame);
            updateEntities(*w, Frame);
            sweepDeadEntities(*w);
        }
        benchmark::DoNotOptimize(w->entities.data());
        state.PauseTiming();
        w.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CombatSecond)->Unit(benchmark::kMillisecond);

}  // namespace
