// Scenes for measuring and checking the drawing: a window like the game's on the display the
// program runs with, and the menu, a game and a tutorial brought to fixed states by the scripted
// platform, as a player would get there (pointer onto an item, press, release, then whole frames
// of 1/60 s). The states are the same on every run, so pictures of them can be compared.
#pragma once

#include <GL/gl.h>
#include <GLFW/glfw3.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "app/game_flow.h"
#include "app/platform_scripted.h"
#include "app/startup.h"
#include "app/window_hints.h"
#include "render/scene.h"
#include "render/textures.h"

namespace scenes {

constexpr float FrameStep = 1.0f / 60.0f;

// The pictures are found from the build directory (data/ beside the programs' folder), wherever
// the program was started from.
inline void findPictures() {
    if (access("data/font1.png", R_OK) == 0) return;
    const std::string up = programDirectory() + "/..";
    if (access((up + "/data/font1.png").c_str(), R_OK) == 0 && chdir(up.c_str()) != 0) return;
}

// One visible 1024x768 window for the whole run, with the game's buffers (RGBA 8/8/8/8, 32-bit
// depth) and no waiting for a refresh on swap; none when there is no display. The software
// renderer gets the game's count of rendering threads, so the frames cost what the game's do.
inline GLFWwindow* window() {
    static GLFWwindow* made = [] {
        findPictures();
        chooseRendererThreads();
        if (!glfwInit()) return static_cast<GLFWwindow*>(nullptr);
        GLFWwindow* w = createGameWindow(nullptr);  // the game's own window, hints and context
        if (w) {
            glfwMakeContextCurrent(w);
            glfwSwapInterval(0);
        }
        return w;
    }();
    return made;
}

// Raw pointer heights that put the full-screen menu's pointer on each item.
constexpr int OverTutorial = 20, OverPlay = 80, OverExit = 135;

// The menu with everything loaded, the pointer at (x, y) in raw pointer units.
inline std::unique_ptr<World> menu(int pointerX, int pointerY) {
    auto w = std::make_unique<World>();
    scriptedPlatform() = ScriptedPlatform{};
    seedRandom(*w, 7);
    loadAssets(*w);
    scriptedPlatform().pointerX = pointerX;
    scriptedPlatform().pointerY = pointerY;
    updateFrame(*w, FrameStep);
    return w;
}

// Back and forth across the lanes about every two seconds.
inline void pointerWanders(long frame) {
    const int phase = static_cast<int>(frame % 120);
    scriptedPlatform().pointerX = 10 + (phase < 60 ? phase : 120 - phase) * 16;
}

// A game chosen from the menu (the tutorial or a normal one), played with the pointer wandering
// and the left button held, until the song reaches `seconds`.
inline std::unique_ptr<World> game(bool tutorial, double seconds) {
    auto w = menu(300, tutorial ? OverTutorial : OverPlay);
    scriptedPlatform().left = true;
    updateFrame(*w, FrameStep);
    scriptedPlatform().left = false;
    updateFrame(*w, FrameStep);
    scriptedPlatform().left = true;
    for (long frame = 0; w->songTime < seconds; ++frame) {
        pointerWanders(frame);
        updateFrame(*w, FrameStep);
    }
    return w;
}

// One whole frame as the game's loop draws it: draw (which clears), present.
inline void drawFrame(World& w) {
    renderFrame(w);
    glfwSwapBuffers(window());
}

}  // namespace scenes
