// A probe the real-binary benchmark preloads into a program (LD_PRELOAD): the game, the bare
// window and the peer game it is compared with. It stands in front of the buffer swap (GLFW's for
// our programs, SDL's for the peer), passes every swap on to the real one, and notes:
//   - the wall clock (nanoseconds since the epoch) when the first frame's swap has returned,
//     written once to the file named by BEATLANES_FIRST_FRAME_FILE;
//   - the number of frames swapped so far, with the time, rewritten at most four times a
//     second to the file named by BEATLANES_FRAME_COUNT_FILE, from which the frame rate follows;
//   - the time of every swap, one line each, appended to BEATLANES_FRAME_TIMES_FILE and flushed
//     with the frame count, from which the frame intervals follow.
// Built by bench/startup_bench.sh, not by CMake: it is no part of the game.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

struct GLFWwindow;
struct SDL_Window;

namespace {

long long nowNanoseconds() {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

void writeLine(const char* variable, long long a, long long b, bool both) {
    const char* path = std::getenv(variable);
    if (!path || !*path) return;
    if (FILE* file = std::fopen(path, "w")) {
        if (both)
            std::fprintf(file, "%lld %lld\n", a, b);
        else
            std::fprintf(file, "%lld\n", a);
        std::fclose(file);
    }
}

FILE* frameTimesFile() {
    static FILE* file = [] {
        const char* path = std::getenv("BEATLANES_FRAME_TIMES_FILE");
        return path && *path ? std::fopen(path, "a") : nullptr;
    }();
    return file;
}

void afterSwap() {
    static long long frames = 0;
    static long long lastWritten = 0;
    const long long now = nowNanoseconds();
    if (++frames == 1) writeLine("BEATLANES_FIRST_FRAME_FILE", now, 0, false);
    FILE* times = frameTimesFile();
    if (times) std::fprintf(times, "%lld\n", now);
    if (now - lastWritten >= 250000000LL) {
        writeLine("BEATLANES_FRAME_COUNT_FILE", frames, now, true);
        if (times) std::fflush(times);
        lastWritten = now;
    }
}

}  // namespace

extern "C" void glfwSwapBuffers(GLFWwindow* window) {
    using Swap = void (*)(GLFWwindow*);
    static Swap realSwap = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "glfwSwapBuffers"));
    if (realSwap) realSwap(window);
    afterSwap();
}

extern "C" void SDL_GL_SwapWindow(SDL_Window* window) {
    using Swap = void (*)(SDL_Window*);
    static Swap realSwap = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    if (realSwap) realSwap(window);
    afterSwap();
}
