// The entry point: opens the one 1024x768 window through GLFW, starts the game and runs the frame
// loop until Escape, the window's closing or "Exit".
#include <GLFW/glfw3.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "app/frame_report.h"
#include "app/game_flow.h"
#include "app/input_devices.h"
#include "app/platform.h"
#include "app/platform_glfw.h"
#include "app/startup.h"
#include "app/stop_signals.h"
#include "app/window_driver.h"
#include "app/window_hints.h"
#include "music/midi_out.h"
#include "render/first_frame.h"
#include "render/kept_pictures.h"
#include "render/scene.h"
#include "render/textures.h"

namespace {

constexpr int WindowWidth = GameWindowWidth;
constexpr int WindowHeight = GameWindowHeight;

const char* glfwErrorText() {
    const char* description = nullptr;
    glfwGetError(&description);
    return description ? description : "no further detail";
}

bool displayOffersGameMode(GLFWmonitor* monitor) {
    int count = 0;
    const GLFWvidmode* modes = monitor ? glfwGetVideoModes(monitor, &count) : nullptr;
    for (int i = 0; i < count && i < 256; ++i)
        if (modes[i].width == WindowWidth && modes[i].height == WindowHeight) return true;
    return false;
}

// Full screen only at exactly 1024x768; anything else falls back to a normal window, once.
GLFWwindow* openWindow(World& w) {
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    if (w.fullscreen && !displayOffersGameMode(monitor)) w.fullscreen = false;
    GLFWwindow* window = createGameWindow(w.fullscreen ? monitor : nullptr);
    if (window && w.fullscreen) {
        int width = 0, height = 0;
        glfwGetWindowSize(window, &width, &height);
        if (width != WindowWidth || height != WindowHeight) {
            w.fullscreen = false;
            glfwDestroyWindow(window);
            window = createGameWindow(nullptr);
        }
    }
    return window;
}

double refreshPeriod(GLFWwindow* window) {
    GLFWmonitor* monitor = glfwGetWindowMonitor(window);
    if (!monitor) monitor = glfwGetPrimaryMonitor();
    const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
    const int hz = mode && mode->refreshRate > 0 ? mode->refreshRate : 60;
    return 1.0 / hz;
}

// Sleeps until the timer reads the deadline. The sleep is to a moment of the monotonic clock
// rather than for a length of time, and it ends a little early: a sleeping thread wakes late by
// the kernel's timer slack and however long the scheduler takes to run it again, which on a
// machine with other work spread the frames by a millisecond or more. The last stretch is spun.
constexpr double SpinBeforeDeadline = 0.0004;  // seconds

void sleepUntil(double deadline) {
    const double rest = deadline - readTimer();
    if (rest <= 0) return;
    if (rest > SpinBeforeDeadline) {
        timespec wake;
        clock_gettime(CLOCK_MONOTONIC, &wake);
        const long long nanoseconds = wake.tv_nsec + static_cast<long long>((rest - SpinBeforeDeadline) * 1e9);
        wake.tv_sec += static_cast<time_t>(nanoseconds / 1000000000LL);
        wake.tv_nsec = static_cast<long>(nanoseconds % 1000000000LL);
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr) == EINTR) {
        }
    }
    while (readTimer() < deadline) {
    }
}

// The frame is finished before the wait (a software renderer rasterizes only when it is flushed),
// so that what follows the wait is the presentation alone and frames reach the screen evenly.
// Then the swap waits for its deadline (see paceNextSwap).
void swapOnTime(GLFWwindow* window, FramePace& pace) {
    glFinish();
    sleepUntil(pace.deadline);
    glfwSwapBuffers(window);
    paceNextSwap(pace, readTimer());
}

// GLFW's waits do not return for a signal, so they are taken in slices short enough for a stop
// signal to end the game within a tenth of a second. Game pads are not window events either: a
// change of the pad also ends the wait. Returns early once anything came.
constexpr double WaitSlice = 0.1;

bool sameButtons(const GamepadState& a, const GamepadState& b) {
    return std::equal(std::begin(a.buttons), std::end(a.buttons), std::begin(b.buttons));
}

void waitForInput(double longest) {
    const double until = readTimer() + longest;
    GamepadState padBefore, padNow;
    readGamepad(padBefore);
    while (!stopSignalled()) {
        const double start = readTimer();
        const double slice = std::min(until - start, WaitSlice);
        if (slice <= 0) return;
        glfwWaitEventsTimeout(slice);
        if (readTimer() - start < 0.9 * slice) return;  // woken by an event
        readGamepad(padNow);
        if (!sameButtons(padBefore, padNow)) return;
    }
}

// The start menu stands still until the player moves. A second after the last motion or click the
// loop stops drawing sixty identical frames a second, which on a software renderer keeps several
// cores busy, and waits for the next input event instead (drawing at least two frames a second).
// Any motion, click or key wakes it at once and the full frame rate returns. A paused game waits
// the same way from the first frame on in which no control changed.
struct MenuIdle {
    double lastInput = 0;       // timer reading of the last change seen
    double pointerX = 0, pointerY = 0;
    bool leftDown = false;
};

void waitWhileIdle(const World& w, GLFWwindow* window, MenuIdle& idle) {
    if (w.paused) {
        if (sameButtonsHeld(w.controls, w.controlsBefore)) waitForInput(0.5);
        return;
    }
    if (!w.inMenu) return;
    double x = 0, y = 0;
    glfwGetCursorPos(window, &x, &y);  // not the buttons: reading them would use up a sticky click
    const double now = readTimer();
    if (x != idle.pointerX || y != idle.pointerY || w.leftButtonWasDown != idle.leftDown) {
        idle = {now, x, y, w.leftButtonWasDown};
        return;
    }
    if (now - idle.lastInput > 1.0) waitForInput(0.5);
}

void finishLoading(World& w);

// The pictures are decoded at a lower priority than the main thread's, which meanwhile opens the
// window: on two processors the decoding, the sound thread, the main thread and the X server
// shared them, and the window opened later for it. Decoding has until the window is open and
// the menu's pictures go up, and was done long before that in every start measured. The priority
// is this thread's own (Linux's nice value is per thread).
void decodePicturesBehind() {
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
    decodeStartupPictures();
    readKeptFirstFrameAhead(keptPicturesDirectory());
}

// Whether the window is iconified, as its last event said. Asked of the window system every
// frame, it was a round trip to the X server, which on a busy machine held frames up.
bool iconified = false;

void onIconify(GLFWwindow*, int now) { iconified = now == GLFW_TRUE; }

void runFrameLoop(World& w, GLFWwindow* window) {
    iconified = glfwGetWindowAttrib(window, GLFW_ICONIFIED);
    glfwSetWindowIconifyCallback(window, onIconify);
    FramePace pace;
    pace.period = refreshPeriod(window);
    MenuIdle idle;
    bool pointerPlaced = false;
    bool playDrawingWarmedUp = false;
    long shown = 0, drawn = 0;
    w.menuAtRest = w.inMenu;
    while (!glfwWindowShouldClose(window) && !stopSignalled()) {
        if (isKeyDown(Key::Escape)) break;
        // The pointer can only be set once the window has the focus (GLFW ignores it before).
        if (!pointerPlaced && w.inMenu && windowHasFocus()) {
            pointAtMenuItem(w, 0);
            pointerPlaced = true;
        }
        if (iconified) {
            pausePlay(w);  // nothing is drawn or updated until it comes back, so hold play now
            waitForInput(0.5);
            continue;
        }
        updateFrame(w, nextFrameStep(w, readTimer()));
        if (w.exitRequested) break;
        // The menu's first frame as the last start kept it, where it is the same: then nothing is
        // drawn in it, and what the menu is drawn from is loaded for the next (render/first_frame).
        const bool keptFrameShown = shown == 0 && showKeptFirstFrame(w);
        if (!keptFrameShown && drawn == 0) loadMenuAssets(w);  // before the first frame drawn
        // An Earth picture left for later (its rows on the menu were kept) goes up in the second
        // frame drawn: with the models, in the third, the two together raised the peak memory by
        // 1 MiB.
        if (drawn == 1) loadEarthPictureLeftForLater(w);
        if (drawn > 1 || !w.inMenu) finishLoading(w);
        // All the renderer's compiling for play at once, in a menu frame while the click that
        // starts a game is held (a still frame late is not seen), else in the game's first frame;
        // not in frames of play. Done as soon as the menu is up, it added 10 MiB to the menu's
        // memory: the renderer's code for play's drawing, and the compiled shading.
        if (!playDrawingWarmedUp && gameAboutToBegin(w)) playDrawingWarmedUp = warmUpPlayDrawing(w);
        if (!keptFrameShown) {
            renderFrame(w);  // clears the frame itself
            if (shown == 0) readBackFirstFrame(w);
            ++drawn;
        }
        swapOnTime(window, pace);
        reportShownFrame(w, ++shown);
        w.menuAtRest = false;
        glfwPollEvents();
        waitWhileIdle(w, window, idle);
    }
}

// Start-up work that needs no OpenGL context runs on two threads of its own while the main thread
// opens the window, which with a software renderer is the longest step: the synthesizer with its
// SoundFont and instruments, and the decoding of every picture. Each touches nothing the main
// thread touches meanwhile (the World's MIDI fields; the textures' own table of decoded
// pictures), and each is joined before its results are first used. The game itself then runs on
// the main thread alone.
struct StartupThreads {
    std::thread sound;
    std::thread pictures;

    void joinPictures() {
        if (pictures.joinable()) pictures.join();
    }
    void joinAll() {
        joinPictures();
        if (sound.joinable()) sound.join();
    }
};

// Large blocks (decoded pictures, the renderer's scratch, SoundFont tables) go straight to mmap
// and back to the system when freed, instead of staying in the heap for the whole run.
void tuneMemory() { mallopt(M_MMAP_THRESHOLD, 128 * 1024); }

// The game reads keys, never text, so it has no use for the X input method's table of compose
// sequences (dead keys and the like), which GLFW's start-up would otherwise parse from the locale's
// Compose file: some six thousand lines, the longest part of glfwInit. An empty table leaves every
// key press as it was. Set before any other thread runs, since setenv may not race getenv.
void skipComposeTable() { setenv("XCOMPOSEFILE", "/dev/null", 1); }

// What the first frames do not need, loaded once two are on screen, or before any frame that
// leaves the menu: the model textures and the models. Once. Not after the first frame: the
// second has the renderer compile what the first did without (the clear of part of the frame, see
// drawBackground), and doing that on top of the models raised the peak memory. The pictures the
// first frames drew that the next start can take instead are kept then too (reading them back
// and writing them would have held up the first frame).
void finishLoading(World& w) {
    static bool loaded = false;
    if (loaded) return;
    loaded = true;
    loadPlayAssets(w);
    keepNewPictures(w);
    dropPicturesDecodedAhead();
    malloc_trim(0);  // hand back what loading left free in the heap
}

}  // namespace

int main(int argc, char** argv) {
    tuneMemory();
    static World world;  // large tables: kept off the stack
    World& w = world;
    const CommandLine line = readOptions(w, argc, argv);
    if (line.action != CommandLine::Play) return answerCommandLine(line, stdout, stderr);

    skipComposeTable();
    chooseRendererThreads();
    StartupThreads threads;
    threads.pictures = std::thread(decodePicturesBehind);

    if (!glfwInit()) {
        std::fprintf(stderr, "beatlanes: cannot start the window system: %s\n", glfwErrorText());
        threads.joinAll();
        return 1;
    }
    // The sound thread begins by opening FluidSynth and the fifty-odd libraries it pulls in, and
    // the dynamic loader lets one thread load at a time: started beside glfwInit or the window's
    // opening, it held up their own loading of the X libraries and the OpenGL driver by as long
    // (on two processors glfwInit took 25 to 30 ms instead of 8). So the driver is loaded first,
    // and the sound thread starts as the window's opening goes on to the work that loads nothing.
    loadWindowDriver();
    threads.sound = std::thread([&w] { startSound(w); });
    GLFWwindow* window = openWindow(w);
    if (!window) {
        std::fprintf(stderr, "beatlanes: cannot open the game window: %s\n", glfwErrorText());
        threads.joinAll();
        stopMidi(w);
        glfwTerminate();
        return 1;
    }
    glfwMakeContextCurrent(window);
    glfwFocusWindow(window);
    setPlatformWindow(window);

    glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_DISABLED);
    // A tap shorter than a frame (press and release between two polls) still counts once.
    glfwSetInputMode(window, GLFW_STICKY_KEYS, GLFW_TRUE);
    glfwSetInputMode(window, GLFW_STICKY_MOUSE_BUTTONS, GLFW_TRUE);
    if (glfwRawMouseMotionSupported()) glfwSetInputMode(window, GLFW_RAW_MOUSE_MOTION, GLFW_TRUE);
    startFrameReport();
    seedRandom(w, static_cast<uint32_t>(std::time(nullptr)));
    glfwSwapInterval(1);
    w.keptPicturesDir = keptPicturesDirectory();
    // The menu's first frame plays nothing, but the loop must own MIDI from here; its assets come
    // in the frame loop.
    threads.joinAll();
    // From here on a stop signal ends the game as Escape does. Before, while a failure report may
    // still be waiting for its key, the signals keep their usual meaning.
    catchStopSignals();

    runFrameLoop(w, window);
    stopMidi(w);
    return 0;
}
