// Game flow: the per-frame update. It applies the time keys and the step clamp, samples the window
// and the pointer, runs the start menu (pointer, selection, release-to-select) and, once a game
// has started, maps the pointer onto the lanes and calls the gameplay steps in their fixed order.
#include "app/game_flow.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/input_devices.h"
#include "app/platform.h"
#include "game/lanes.h"
#include "game/powerups.h"
#include "game/wave_spawner.h"
#include "music/beat_sequencer.h"
#include "music/midi_out.h"
#include "music/note_scheduler.h"
#include "render/lane_field.h"

namespace {

constexpr float SlowKeyStep = 0.001f;  // S held: a crawl for looking at single frames
constexpr float FastKeyStep = 1.0f;    // F held: as fast as the clamp allows
constexpr float LongestStep = 0.125f;

// Some platforms report a zero-sized window while it is iconified. Nothing that divides by the
// window size runs then: the pointer-driven state keeps last frame's values.
bool windowHasArea(const World& w) { return w.windowWidth > 0 && w.windowHeight > 0; }

// Clamps with the lower bound applied first, so a range that is empty lands on its upper bound.
int clampLowFirst(int value, int low, int high) { return std::min(std::max(value, low), high); }

float applyTimeKeys(const World& w, float dt) {
    if (w.controls.keys[static_cast<int>(Key::S)]) dt = SlowKeyStep;
    if (w.controls.keys[static_cast<int>(Key::F)]) dt = FastKeyStep;  // F wins when both are held
    return dt;
}

float clampStep(float dt) {
    if (!(dt > 0.0f)) return 0.0f;  // a timer going backward (or garbage) stands time still
    return std::min(dt, LongestStep);
}

// Which item band of the menu the (spread) pointer height falls in.
int menuItemAt(int mouseY, int height) {
    const double band = 3.0 * (static_cast<double>(mouseY) - height / 4) / (height * 0.4166666666666667);
    // Anything outside 0..2 selects nothing; bounded only so that a pointer far off in a window
    // (the virtual pointer is unbounded there) cannot overflow the conversion.
    return static_cast<int>(std::clamp(std::floor(band), double(INT32_MIN), double(INT32_MAX)));
}

void beginGame(World& w, bool tutorial) {
    w.tutorialMode = tutorial;
    w.inMenu = false;
    resetWaves(w);
}

void actOnSelection(World& w) {
    switch (w.menuSelection) {
        case 0: beginGame(w, true); break;    // "Tutorial"
        case 1: beginGame(w, false); break;   // "Play"
        case 2: w.exitRequested = true; break;  // "Exit": the frame loop ends the program
        default: break;                         // released outside the items
    }
}

void mapMenuPointer(World& w) {
    const int width = w.windowWidth, height = w.windowHeight;
    w.mouseX = clampLowFirst(w.mouseX, 10, width / 2);
    if (w.fullscreen) {
        // Full screen the pointer moves in a small box that is then spread over the items.
        w.mouseY = clampLowFirst(w.mouseY, 0, height / 5);
        writePointer(w.mouseX, w.mouseY);
        w.mouseY = height / 4 + 2 * w.mouseY;
        w.mouseX = 2 * w.mouseX - 10;
    }
    w.menuPointerY = height - w.mouseY;
    w.menuPointerX = w.mouseX;
    w.menuSelection = menuItemAt(w.mouseY, height);
}

void menuStep(World& w) {
    if (windowHasArea(w)) mapMenuPointer(w);
    if (w.leftButtonDown) {
        w.leftButtonWasDown = true;
        return;
    }
    if (!w.leftButtonWasDown) return;
    w.leftButtonWasDown = false;
    actOnSelection(w);
}

void mapPlayPointer(World& w) {
    const int width = w.windowWidth, height = w.windowHeight;
    if (w.fullscreen) {
        w.mouseX = clampLowFirst(w.mouseX, 10, width - 10);
        writePointer(w.mouseX, w.mouseY);
    } else {
        // In a window the pointer is held to the central band, which is stretched over the lanes.
        w.mouseX = clampLowFirst(w.mouseX, 150, width - 150);
        w.mouseY = height / 2;
        writePointer(w.mouseX, w.mouseY);
        w.mouseX = static_cast<int>(std::floor(1.25 * w.mouseX - 0.125 * width));
    }
    if (w.mouseX < -100)
        w.mouseX = -100;
    else if (w.mouseX >= width + 100)
        w.mouseX = width + 100;
}

// Play holds when the window loses the focus, or on P or the pad's Start.
bool pauseAsked(const World& w) {
    return !windowHasFocus() || keyPressed(w, Key::P) || padPressed(w, PadStart);
}

void goOn(World& w) {
    w.paused = false;
    capturePointer(true);
    writePointer(w.pausedPointerX, w.pausedPointerY);  // the cannon stays where it stood
}

// While paused: with the focus back, P or Start goes on at once; a click or Space goes on when it
// is let go, so that the press that ends the pause does not also fire. Only presses made during
// the pause count: letting go of a button held since before it does nothing.
void pausedStep(World& w) {
    if (!windowHasFocus()) {
        for (bool& armed : w.resumeArmed) armed = false;
        return;
    }
    if (keyPressed(w, Key::P) || padPressed(w, PadStart)) return goOn(w);
    const ControlSample& now = w.controls;
    const ControlSample& before = w.controlsBefore;
    const bool down[3] = {now.mouseLeft, now.mouseRight, now.keys[static_cast<int>(Key::Space)]};
    const bool wasDown[3] = {before.mouseLeft, before.mouseRight, before.keys[static_cast<int>(Key::Space)]};
    for (int i = 0; i < 3; ++i) {
        if (down[i] && !wasDown[i]) w.resumeArmed[i] = true;
        if (!down[i] && wasDown[i] && w.resumeArmed[i]) return goOn(w);
    }
}

void playStep(World& w, float dt) {
    if (windowHasArea(w)) mapPlayPointer(w);
    ageRipples(w, dt);  // ripples age at full speed even in slow time
    if (w.powerupTimer[TimeSlow] > 0) dt *= timeSlowFactor(w);
    updatePlayerLane(w, dt);
    beatStep(w, dt);
    updateEntities(w, dt);
    refreshLaneGlow(w);
    sweepDeadEntities(w);
}

}  // namespace

void pausePlay(World& w) {
    if (w.inMenu || w.paused) return;
    w.paused = true;
    readPointer(w.pausedPointerX, w.pausedPointerY);
    for (bool& armed : w.resumeArmed) armed = false;
    endSoundingNotes(w);
    capturePointer(false);
}

bool gameAboutToBegin(const World& w) {
    if (!w.inMenu) return true;
    return w.leftButtonWasDown && (w.menuSelection == 0 || w.menuSelection == 1);  // see actOnSelection
}

void updateFrame(World& w, float dt) {
    const float wallClockStep = clampStep(dt);
    readControls(w);
    // A paused frame plays no music, and its long wait for input is no frame the lead must cover.
    if (w.paused) return pausedStep(w);
    updateMidiTiming(w);
    w.noteStep = 0.0f;  // the music moves only in play, in beatStep
    w.noteLag = 0.0f;
    if (!w.inMenu && pauseAsked(w)) return pausePlay(w);
    dt = applyTimeKeys(w, dt);
    w.rawFrameDt = dt;
    dt = clampStep(dt);

    int width = 0, height = 0;
    readWindowSize(width, height);
    w.windowWidth = width;
    w.windowHeight = height;
    steerPointer(w, wallClockStep);  // keys and pad move the pointer before it is read
    int x = 0, y = 0;
    readPointer(x, y);
    if (windowHasArea(w)) {
        w.mouseX = x;
        w.mouseY = y;
    }

    if (w.inMenu)
        menuStep(w);
    else
        playStep(w, dt);
}
