// CPU cost of one whole frame of play late in a game: difficulty beat 2000, a wave being laid out,
// the fly-in table near full, the pointer sweeping the lanes and both buttons held, so every step
// of the update (fly-in, beat work, the spawner, collisions, shots and debris) has work to do.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/game_flow.h"
#include "app/platform_scripted.h"
#include "app/startup.h"
#include "game/enemies.h"
#include "game/lanes.h"
#include "game/wave_spawner.h"

namespace {

constexpr float FrameStep = 1.0f / 60.0f;
constexpr int NearlyFull = IncomingCapacity - 20;

// Spawns a spread of enemies over the blue lanes and the coming beats until the table is near full.
void topUpFlyIn(World& w, int& next) {
    const EnemyType types[] = {Spinner, Hemi, Pair, Dualtop, Hemi};
    while (w.incoming.count < NearlyFull) {
        const int32_t lane = w.firstPlayerLane + next % 8;
        if (IncomingSlot* slot = spawnEnemy(w, lane, types[next % 5], (next * 7) % 60 - 4))
            slot->sidePhases[0] = 0.1f * (next % 60);
        ++next;
    }
}

std::unique_ptr<World> lateGame() {
    auto w = std::make_unique<World>();
    scriptedPlatform() = ScriptedPlatform{};
    seedRandom(*w, 2024);
    writeLaneLayout(*w);
    createFixedEntities(*w);
    w->inMenu = false;
    w->tutorialMode = false;
    resetWaves(*w);
    // As if the game had run for 2000 beats: the next wave is due on the coming beat.
    w->beatIndex = 1999;
    w->beatPhase = 0.01f;
    w->songTime = 1999 * w->beatLength;
    w->nextWaveBeat = 2000;
    w->waveMode = HemiBlock;
    return w;
}

void BM_FrameOfPlayAtBeat2000(benchmark::State& state) {
    auto w = lateGame();
    int next = 0;
    topUpFlyIn(*w, next);
    ScriptedPlatform& input = scriptedPlatform();
    input.left = input.right = true;
    long frame = 0;
    for (auto _ : state) {
        // The pointer sweeps back and forth across the window about once a second.
        const int phase = int(frame % 60);
        input.pointerX = 10 + (phase < 30 ? phase : 60 - phase) * 33;
        updateFrame(*w, FrameStep);
        ++frame;
        if (w->incoming.count < NearlyFull - 40) {
            state.PauseTiming();
            topUpFlyIn(*w, next);
            state.ResumeTiming();
        }
    }
    state.counters["entities"] = benchmark::Counter(double(w->entities.size()));
    state.counters["flying_in"] = benchmark::Counter(double(w->incoming.count));
}
BENCHMARK(BM_FrameOfPlayAtBeat2000);

// The spawner alone laying out a late wave of each mode into an empty table.
void BM_LayOutLateWave(benchmark::State& state) {
    const int mode = int(state.range(0));
    auto w = lateGame();
    for (auto _ : state) {
        state.PauseTiming();
        w->entities.clear();
        for (int i = 0; i < w->incoming.count; ++i) w->incoming.slots[i].enemy.reset();
        w->incoming.count = 0;
        w->waveMode = mode;
        w->nextWaveBeat = 2000;
        w->beatIndex = 2000;
        state.ResumeTiming();
        runSpawner(*w, 2000);
    }
}
BENCHMARK(BM_LayOutLateWave)->Arg(Formation)->Arg(HemiBlock)->Arg(DualtopGroups)->Arg(PairVolley);

}  // namespace
