// CPU cost of drawing. The software renderer does most of its work on threads of its own, so the
// frame benchmarks count the CPU time of the whole process, all threads, per frame drawn and
// presented (the "CPU" column); at 60 frames a second, 16.7 ms of it is one core. They draw the
// moving menu, a game and a tutorial as the game's loop does (update, clear, draw, swap), on a
// visible window of the display they run with (for instance under tests/with_xvfb.sh); without
// a display they are skipped. The rest measure the calling thread alone.
#include <GL/gl.h>
#include <GLFW/glfw3.h>
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/render_scenes.h"
#include "render/lane_field.h"
#include "render/scene.h"

namespace {

bool haveWindow(benchmark::State& state) {
    if (scenes::window()) return true;
    state.SkipWithError("no display to open a window on");
    return false;
}

// The pointer sweeps up and down over the three items and sideways, so the enlarged item changes
// about every 40 frames: a player choosing.
void pointerRoams(long frame) {
    const int up = static_cast<int>(frame % 240);
    scriptedPlatform().pointerY = up < 120 ? up * 153 / 120 : (240 - up) * 153 / 120;
    scriptedPlatform().pointerX = 100 + static_cast<int>(frame % 90) * 4;
}

void BM_MenuFramePointerMoving(benchmark::State& state) {
    if (!haveWindow(state)) return;
    auto w = scenes::menu(300, scenes::OverPlay);
    long frame = 0;
    for (auto _ : state) {
        pointerRoams(frame++);
        updateFrame(*w, scenes::FrameStep);
        scenes::drawFrame(*w);
    }
}
BENCHMARK(BM_MenuFramePointerMoving)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The floor under every frame: clearing the buffers and presenting them, nothing drawn.
void BM_ClearAndPresentOnly(benchmark::State& state) {
    if (!haveWindow(state)) return;
    for (auto _ : state) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glfwSwapBuffers(scenes::window());
    }
}
BENCHMARK(BM_ClearAndPresentOnly)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Play twenty seconds into a game, or six into the tutorial (two captions showing), the left
// button held and the pointer wandering over the lanes.
void BM_PlayFrame(benchmark::State& state) {
    if (!haveWindow(state)) return;
    const bool tutorial = state.range(0) != 0;
    auto w = scenes::game(tutorial, tutorial ? 6.0 : 20.0);
    long frame = 0;
    for (auto _ : state) {
        scenes::pointerWanders(frame++);
        updateFrame(*w, scenes::FrameStep);
        scenes::drawFrame(*w);
    }
    state.counters["entities"] = benchmark::Counter(static_cast<double>(w->entities.size()));
}
BENCHMARK(BM_PlayFrame)->ArgName("tutorial")->Arg(0)->Arg(1)->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)->MinTime(3.0);

// One fixed frame drawn again and again, nothing updated: the steadiest figure for comparing two
// ways of drawing the same picture. The states are those of the picture check
// (beatlanes_frame_pictures): the menu with the pointer over "Play", play twenty seconds in, the
// tutorial six seconds in.
void BM_StillFrame(benchmark::State& state) {
    if (!haveWindow(state)) return;
    std::unique_ptr<World> w;
    switch (state.range(0)) {
        case 0: w = scenes::menu(420, scenes::OverPlay); break;
        case 1: w = scenes::game(false, 20.0); break;
        default: w = scenes::game(true, 6.0); break;
    }
    for (auto _ : state) scenes::drawFrame(*w);
}
BENCHMARK(BM_StillFrame)->ArgName("scene")->Arg(0)->Arg(1)->Arg(2)->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Seven rings at different ages, all still spreading over the field.
void addSevenRipples(World& w) {
    for (int i = 0; i < RippleCapacity; ++i) addRipple(w, static_cast<float>(i + 2), 15.0f * i + 10, 2.0f);
    for (int i = 0; i < RippleCapacity; ++i) w.ripples[i].age = 0.3f + 0.1f * i;
}

// A game in full swing: lanes lit, seven ripples spreading, the fixed entities and a few hundred
// shots, sparks, fragments and bombs in flight.
std::unique_ptr<World> busyScene(int markers) {
    auto w = std::make_unique<World>();
    loadAssets(*w);
    w->inMenu = false;
    w->songTime = 12.3;
    w->beatPulse = 1.4f;
    w->playerLane = 7;
    w->cursorFraction = 0.3f;
    refreshLaneGlow(*w);
    addSevenRipples(*w);
    w->cannon->position = {7, -2.25f, 0};
    w->cursorMarker->position = {7, 0, 0};
    const int32_t debrisTypes[] = {Glint, Bomb, Spark, Fragment};
    for (int i = 0; i < markers; ++i) {
        const bool shot = i % 3 == 0;
        EntityRef e = createEntity(shot ? Shot : Debris, static_cast<float>(i % 12), static_cast<float>(i % 120),
                                   i % 5 == 0 ? 0.0f : 2.0f);
        e->type = debrisTypes[i % 4];
        e->hitPoints = shot ? 10 : 100;
        e->angles = {0.1f * i, 0.2f * i, 0.3f * i};
        addEntity(*w, e);
    }
    return w;
}

// The calling thread's part of a busy frame: handing the frame to the driver.
void BM_RenderFrameBusyScene(benchmark::State& state) {
    if (!haveWindow(state)) return;
    auto w = busyScene(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        renderFrame(*w);  // clears first
        glFlush();  // hand the frame over; the driver's own drawing time is not ours to count
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RenderFrameBusyScene)->Arg(100)->Arg(300)->Unit(benchmark::kMicrosecond);

// The lane field alone, drawn and finished, all threads.
void BM_DrawLaneField(benchmark::State& state) {
    if (!haveWindow(state)) return;
    auto w = busyScene(0);
    for (auto _ : state) {
        drawLaneField(*w);  // additive: the picture saturates, the cost stays the same
        glFinish();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DrawLaneField)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

// The drawing thread's part of the lane field alone: its vertices handed over, the renderer's
// rasterizing left out of the count.
void BM_DrawLaneFieldHandOver(benchmark::State& state) {
    if (!haveWindow(state)) return;
    auto w = busyScene(0);
    for (auto _ : state) {
        drawLaneField(*w);
        glFlush();
        state.PauseTiming();
        glFinish();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DrawLaneFieldHandOver)->Unit(benchmark::kMicrosecond);

// The surface sum alone, as every field vertex evaluates it; no display needed.
void BM_RippleHeightSevenRipples(benchmark::State& state) {
    auto w = std::make_unique<World>();
    addSevenRipples(*w);
    float x = 0.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(rippleHeight(*w, x, 40.0f));
        x = x < 50.0f ? x + 0.37f : 0.0f;
    }
}
BENCHMARK(BM_RippleHeightSevenRipples);

// The field's own arithmetic without the driver: every vertex the lengthwise lines emit.
void BM_LaneLineVerticesOnly(benchmark::State& state) {
    auto w = std::make_unique<World>();
    addSevenRipples(*w);
    w->songTime = 12.3;
    w->beatPulse = 1.4f;
    for (auto _ : state) {
        for (int line = 0; line <= w->laneCount; ++line) {
            const float x0 = static_cast<float>(line) * w->laneWidth;
            for (float h = 0.0f; h <= 1.0f; h += 1.0f / 256) {
                benchmark::DoNotOptimize(displacedVertex(*w, x0, w->fieldLength * h));
                benchmark::DoNotOptimize(displacedVertex(*w, x0 + 0.75f, w->fieldLength * h));
            }
        }
    }
}
BENCHMARK(BM_LaneLineVerticesOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
