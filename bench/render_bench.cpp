// CPU cost of drawing: one whole frame of a busy scene, and the lane field alone, each with seven
// live ripples under every vertex. Drawing needs an OpenGL context, so the benchmarks open a hidden
// window on the display they are run with (for instance under xvfb-run) and skip without one.
#include <GL/gl.h>
#include <GLFW/glfw3.h>
#include <benchmark/benchmark.h>

#include <memory>

#include "app/startup.h"
#include "render/lane_field.h"
#include "render/scene.h"

namespace {

// One hidden 1024x768 window for every benchmark of the run; none when there is no display.
GLFWwindow* benchWindow() {
    static GLFWwindow* window = [] {
        if (!glfwInit()) return static_cast<GLFWwindow*>(nullptr);
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        glfwWindowHint(GLFW_DEPTH_BITS, 24);
        GLFWwindow* made = glfwCreateWindow(1024, 768, "render bench", nullptr, nullptr);
        if (made) glfwMakeContextCurrent(made);
        return made;
    }();
    return window;
}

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

void BM_RenderFrameBusyScene(benchmark::State& state) {
    if (!benchWindow()) {
        state.SkipWithError("no display to open a window on");
        return;
    }
    auto w = busyScene(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        renderFrame(*w);
        glFlush();  // hand the frame over; the driver's own drawing time is not ours to count
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RenderFrameBusyScene)->Arg(100)->Arg(300)->Unit(benchmark::kMicrosecond);

void BM_DrawLaneField(benchmark::State& state) {
    if (!benchWindow()) {
        state.SkipWithError("no display to open a window on");
        return;
    }
    auto w = busyScene(0);
    for (auto _ : state) {
        drawLaneField(*w);
        glFlush();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DrawLaneField)->Unit(benchmark::kMicrosecond);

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
