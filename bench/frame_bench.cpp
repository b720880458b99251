// CPU cost of one frame of ordinary play with the song running: a game started from the menu as a
// player would, a minute into the song so that every drum step, the bass and the waves are going,
// the pointer wandering over the blue lanes. Each iteration is one updateFrame at 60 frames a
// second, so about one in twelve also carries a beat's work.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/game_flow.h"
#include "app/platform_scripted.h"
#include "app/startup.h"
#include "game/lanes.h"

namespace {

constexpr float FrameStep = 1.0f / 60.0f;

void pointerWanders(long frame) {
    // Back and forth across the window about every two seconds.
    const int phase = static_cast<int>(frame % 120);
    scriptedPlatform().pointerX = 10 + (phase < 60 ? phase : 120 - phase) * 16;
}

std::unique_ptr<World> gameAMinuteIn() {
    auto w = std::make_unique<World>();
    scriptedPlatform() = ScriptedPlatform{};
    seedRandom(*w, 7);
    writeLaneLayout(*w);
    createFixedEntities(*w);

    // "Play" on the full-screen menu: press, then release over it.
    scriptedPlatform().pointerY = 80;
    scriptedPlatform().left = true;
    updateFrame(*w, FrameStep);
    scriptedPlatform().left = false;
    updateFrame(*w, FrameStep);

    for (long frame = 0; w->songTime < 60.0; ++frame) {
        pointerWanders(frame);
        updateFrame(*w, FrameStep);
    }
    return w;
}

void BM_FrameOfPlayWithTheSong(benchmark::State& state) {
    auto w = gameAMinuteIn();
    long frame = 0;
    const int32_t firstBeat = w->beatIndex;
    for (auto _ : state) {
        pointerWanders(frame++);
        updateFrame(*w, FrameStep);
    }
    state.counters["entities"] = benchmark::Counter(static_cast<double>(w->entities.size()));
    state.counters["beats"] = benchmark::Counter(static_cast<double>(w->beatIndex - firstBeat));
}
BENCHMARK(BM_FrameOfPlayWithTheSong);

}  // namespace
