// A probe the real-binary benchmark preloads into the game (LD_PRELOAD). It stands in front of
// GLFW's buffer swap, passes every swap on to GLFW's own, and notes two things:
//   - the wall clock (nanoseconds since the epoch) when the first frame's swap has returned,
//     written once to the file named by BEATLANES_FIRST_FRAME_FILE;
//   - the number of frames swapped so far, with the time, rewritten at most four times a
//     second to the file named by BEATLANES_FRAME_COUNT_FILE, from which the frame rate follows.
// Built by bench/startup_bench.sh, not by CMake: it is no part of the game.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

struct GLFWwindow;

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

}  // namespace

extern "C" void glfwSwapBuffers(GLFWwindow* window) {
    using Swap = void (*)(GLFWwindow*);
    static Swap realSwap = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "glfwSwapBuffers"));
    static long long frames = 0;
    static long long lastWritten = 0;
    if (realSwap) realSwap(window);
    const long long now = nowNanoseconds();
    if (++frames == 1) writeLine("BEATLANES_FIRST_FRAME_FILE", now, 0, false);
    if (now - lastWritten >= 250000000LL) {
        writeLine("BEATLANES_FRAME_COUNT_FILE", frames, now, true);
        lastWritten = now;
    }
}
