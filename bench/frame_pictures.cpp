// Pictures of the drawing at fixed states, for checking that a change to the drawing keeps what
// players see: the menu with the pointer over "Tutorial" and over "Play", a game twenty seconds in
// and the tutorial at two moments, each drawn exactly as the game's loop draws it and written as
// a binary PPM. Run it before and after a change and compare the two folders:
//
//     beatlanes_frame_pictures DIR [FRAMES]         writes DIR/<state>.ppm, the FRAMES-th frame
//                                                   drawn of it (the first unless given)
//     beatlanes_frame_pictures --compare DIR1 DIR2  per state: pixels that differ and the largest
//                                                   difference of one colour channel (0 to 255)
//     beatlanes_frame_pictures --draw STATE N       draws one state N times over, as the loop
//                                                   would (clear, draw, present), for a profiler
//
// It needs a display (tests/with_xvfb.sh gives it one) and the game's pictures in data/.
#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/render_scenes.h"

namespace {

constexpr int Width = 1024, Height = 768;

struct State {
    const char* name;
    std::function<std::unique_ptr<World>()> make;
};

const State States[] = {
    {"menu_tutorial", [] { return scenes::menu(300, scenes::OverTutorial); }},
    {"menu_play",     [] { return scenes::menu(420, scenes::OverPlay); }},
    {"play_20s",      [] { return scenes::game(false, 20.0); }},
    {"tutorial_6s",   [] { return scenes::game(true, 6.0); }},
    {"tutorial_31s",  [] { return scenes::game(true, 31.0); }},
};

// The frame as drawn after `before` others of the same state, rows from the top, RGB.
std::vector<unsigned char> drawAndRead(World& w, long before) {
    for (long i = 0; i < before; ++i) scenes::drawFrame(w);
    renderFrame(w);
    glFinish();
    std::vector<unsigned char> rows(static_cast<size_t>(Width) * Height * 3);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    for (int y = 0; y < Height; ++y)
        glReadPixels(0, Height - 1 - y, Width, 1, GL_RGB, GL_UNSIGNED_BYTE, &rows[static_cast<size_t>(y) * Width * 3]);
    glfwSwapBuffers(scenes::window());
    return rows;
}

bool writePpm(const std::string& path, const std::vector<unsigned char>& rgb) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << Width << " " << Height << "\n255\n";
    out.write(reinterpret_cast<const char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
    return static_cast<bool>(out);
}

// Only what writePpm writes: the header as it is written, then the pixels.
bool readPpm(const std::string& path, std::vector<unsigned char>& rgb) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, depth = 0;
    in >> magic >> width >> height >> depth;
    in.get();
    if (!in || magic != "P6" || width != Width || height != Height || depth != 255) return false;
    rgb.resize(static_cast<size_t>(Width) * Height * 3);
    in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
    return static_cast<bool>(in);
}

int compare(const std::string& before, const std::string& after) {
    int worst = 0;
    for (const State& state : States) {
        std::vector<unsigned char> a, b;
        if (!readPpm(before + "/" + state.name + ".ppm", a) || !readPpm(after + "/" + state.name + ".ppm", b)) {
            std::printf("%-14s missing or unreadable\n", state.name);
            return 2;
        }
        int largest = 0;
        long differing = 0;
        for (size_t p = 0; p < a.size(); p += 3) {
            int here = 0;
            for (size_t c = 0; c < 3; ++c) here = std::max(here, std::abs(a[p + c] - b[p + c]));
            if (here > 0) ++differing;
            largest = std::max(largest, here);
        }
        std::printf("%-14s %7ld pixels differ, largest channel difference %d\n", state.name, differing, largest);
        worst = std::max(worst, largest);
    }
    std::printf("largest channel difference over all states: %d\n", worst);
    return 0;
}

constexpr long DrawBatch = 10;

double cpuSeconds(clockid_t clock) {
    timespec now;
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The same frame again and again, nothing updated: the work of one picture, times n, for perf.
int drawRepeatedly(const std::string& name, long n) {
    for (const State& state : States) {
        if (name != state.name) continue;
        if (!scenes::window()) {
            std::fprintf(stderr, "no display to draw on\n");
            return 1;
        }
        auto w = state.make();
        scenes::drawFrame(*w);  // the first frame builds what is kept (glow pictures, shader variants)
        std::vector<double> all, calling;  // ms a frame: all threads, the drawing thread alone
        for (long done = 0; done < n; done += DrawBatch) {
            const double before = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID), mine = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
            for (long i = 0; i < DrawBatch; ++i) scenes::drawFrame(*w);
            glFinish();
            all.push_back((cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - before) * 1000.0 / DrawBatch);
            calling.push_back((cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - mine) * 1000.0 / DrawBatch);
        }
        std::sort(all.begin(), all.end());
        std::sort(calling.begin(), calling.end());
        std::printf("%-14s CPU per frame over %zu batches of %ld, least and median: all threads %.2f, %.2f ms; "
                    "the drawing thread %.2f, %.2f ms\n", state.name, all.size(), DrawBatch, all.front(),
                    all[all.size() / 2], calling.front(), calling[calling.size() / 2]);
        return 0;
    }
    std::fprintf(stderr, "no state %s\n", name.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--compare") return compare(argv[2], argv[3]);
    if (argc == 4 && std::string(argv[1]) == "--draw") return drawRepeatedly(argv[2], std::atol(argv[3]));
    const long frames = argc == 3 ? std::atol(argv[2]) : 1;
    if ((argc != 2 && argc != 3) || frames < 1) {
        std::fprintf(stderr, "usage: %s DIR [FRAMES] | --compare DIR1 DIR2 | --draw STATE N\n", argv[0]);
        return 2;
    }
    // The window is opened from the build directory, where the pictures are; name the folder first.
    char* real = realpath(argv[1], nullptr);
    if (!real) {
        std::fprintf(stderr, "no folder %s\n", argv[1]);
        return 1;
    }
    const std::string dir = real;
    std::free(real);
    if (!scenes::window()) {
        std::fprintf(stderr, "no display to draw on\n");
        return 1;
    }
    for (const State& state : States) {
        auto w = state.make();
        const std::vector<unsigned char> rgb = drawAndRead(*w, frames - 1);
        if (!writePpm(dir + "/" + state.name + ".ppm", rgb)) {
            std::fprintf(stderr, "could not write %s/%s.ppm\n", dir.c_str(), state.name);
            return 1;
        }
    }
    return 0;
}
