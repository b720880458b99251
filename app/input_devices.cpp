// Keyboard and game pad, moving the pointer and standing in for the mouse buttons.
#include "app/input_devices.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// The stick's rest wobbles; inside this it is centred.
constexpr float StickDeadZone = 0.2f;
// Past the dead zone the stick glides the pointer up to this many lanes a second.
constexpr float StickLanesPerSecond = 10.0f;
// The stick moves the menu selection once pushed this far up or down.
constexpr float StickMenuPush = 0.5f;
// A trigger counts as pulled past this.
constexpr float TriggerPull = 0.6f;

enum class Means { Nothing, LeftButton, RightButton };

struct KeyRole {
    Key key;
    Means onMenu;
    Means inPlay;
};

const KeyRole KeyRoles[] = {
    // key               on the menu           in play
    {Key::Enter,         Means::LeftButton,    Means::Nothing},
    {Key::Space,         Means::LeftButton,    Means::LeftButton},   // choose / power shot
    {Key::Z,             Means::Nothing,       Means::LeftButton},   // power shot
    {Key::X,             Means::Nothing,       Means::RightButton},  // weak shot
    {Key::LeftControl,   Means::Nothing,       Means::RightButton},  // weak shot
};

struct PadRole {
    PadButton button;
    Means onMenu;
    Means inPlay;
};

const PadRole PadRoles[] = {
    // pad button        on the menu           in play
    {PadA,               Means::LeftButton,    Means::LeftButton},   // choose / power shot
    {PadX,               Means::Nothing,       Means::RightButton},  // weak shot
};

struct StepControl {
    StepDirection direction;
    Key key;
    Key otherKey;
    PadButton padButton;
};

const StepControl StepControls[] = {
    // direction   key          other key   d-pad
    {StepLeft,     Key::Left,   Key::A,     PadLeft},
    {StepRight,    Key::Right,  Key::D,     PadRight},
    {StepUp,       Key::Up,     Key::Up,    PadUp},
    {StepDown,     Key::Down,   Key::Down,  PadDown},
};

bool down(const ControlSample& c, Key key) { return c.keys[static_cast<int>(key)]; }

bool means(const World& w, Means wanted) {
    bool any = false;
    for (const KeyRole& r : KeyRoles)
        if ((w.inMenu ? r.onMenu : r.inPlay) == wanted) any = any || down(w.controls, r.key);
    for (const PadRole& r : PadRoles)
        if ((w.inMenu ? r.onMenu : r.inPlay) == wanted) any = any || w.controls.pad.buttons[r.button];
    return any;
}

bool directionHeld(const World& w, const StepControl& c) {
    const ControlSample& now = w.controls;
    bool held = down(now, c.key) || down(now, c.otherKey) || now.pad.buttons[c.padButton];
    // On the menu the stick steps through the items like the d-pad.
    if (w.inMenu && c.direction == StepUp) held = held || now.pad.leftStickY < -StickMenuPush;
    if (w.inMenu && c.direction == StepDown) held = held || now.pad.leftStickY > StickMenuPush;
    return held;
}

// How many steps a direction makes this frame: one at the press, then the repeats.
int32_t advanceRepeat(StepRepeat& r, bool held, float dt) {
    if (!held) {
        r = StepRepeat();
        return 0;
    }
    r.held = r.held < 0 ? 0 : r.held + dt;
    const int32_t due = stepsDueAfter(r.held);
    const int32_t now = due - r.steps;
    r.steps = due;
    return now;
}

// Pointer pixels across one lane: the window's width over the lanes in full screen; in a window
// the central band is stretched by 1.25 over the lanes, so a lane is that much narrower.
float pointerPixelsPerLane(const World& w) {
    const float lane = static_cast<float>(w.windowWidth) / static_cast<float>(w.playerLaneCount);
    return w.fullscreen ? lane : lane / 1.25f;
}

// The pointer x that puts the cannon in the middle of a blue lane.
int pointerXForLane(const World& w, int32_t lane) {
    const double mapped = (lane - w.firstPlayerLane + 0.5) * w.windowWidth / w.playerLaneCount;
    const double x = w.fullscreen ? mapped : (mapped + 0.125 * w.windowWidth) / 1.25;
    return static_cast<int>(std::lround(x));
}

// The pointer y that puts the menu's selection on an item, in the middle of its band.
int pointerYForItem(const World& w, int32_t item) {
    const int height = w.windowHeight;
    const double band = height / 4 + (item + 0.5) * height * 0.4166666666666667 / 3.0;
    return static_cast<int>(std::lround(w.fullscreen ? (band - height / 4) / 2.0 : band));
}

void stepLane(World& w, int32_t by) {
    int32_t lane = w.playerLane + by;
    if (lane < w.firstPlayerLane) lane = w.firstPlayerLane;
    if (lane > w.playerLaneEnd - 1) lane = w.playerLaneEnd - 1;
    int x = 0, y = 0;
    readPointer(x, y);
    writePointer(pointerXForLane(w, lane), y);
    w.playerLane = lane;  // a second step in the same frame goes on from here
    w.stickCarry = 0;
}

void stepMenu(World& w, int32_t by) {
    const int32_t last = 2;  // "Exit"
    // From off the items (a pointer above or below them in a window) a step lands on the nearest.
    int32_t item = std::clamp(w.menuSelection, 0, last);
    if (item == w.menuSelection) item = std::clamp(item + by, 0, last);
    int x = 0, y = 0;
    readPointer(x, y);
    writePointer(x, pointerYForItem(w, item));
    w.menuSelection = item;
}

// The stick's speed, lanes a second, from its sideways deflection: nothing in the dead zone,
// then in proportion up to full speed at the stop.
float stickLaneSpeed(float deflection) {
    const float beyond = std::fabs(deflection) - StickDeadZone;
    if (beyond <= 0) return 0;
    const float speed = StickLanesPerSecond * std::fmin(beyond / (1.0f - StickDeadZone), 1.0f);
    return deflection < 0 ? -speed : speed;
}

void glideWithStick(World& w, float dt) {
    const float speed = stickLaneSpeed(w.controls.pad.leftStickX);
    if (speed == 0) {
        w.stickCarry = 0;
        return;
    }
    w.stickCarry += speed * pointerPixelsPerLane(w) * dt;
    const int move = static_cast<int>(w.stickCarry);
    if (move == 0) return;
    w.stickCarry -= static_cast<float>(move);
    int x = 0, y = 0;
    readPointer(x, y);
    writePointer(x + move, y);
}

}  // namespace

int32_t stepsDueAfter(float held) {
    if (held < 0) return 0;
    if (held < RepeatDelay) return 1;
    return 2 + static_cast<int32_t>((held - RepeatDelay) / RepeatInterval);
}

void readControls(World& w) {
    w.controlsBefore = w.controls;
    ControlSample& now = w.controls;
    for (int k = 0; k < KeyCount; ++k) now.keys[k] = isKeyDown(static_cast<Key>(k));
    now.mouseLeft = isMouseButtonDown(MouseButton::Left);
    now.mouseRight = isMouseButtonDown(MouseButton::Right);
    now.padConnected = readGamepad(now.pad);
    if (!now.padConnected) now.pad = GamepadState();  // a pad pulled out lets go of everything

    w.leftButtonDown = now.mouseLeft || means(w, Means::LeftButton);
    w.rightButtonDown = now.mouseRight || means(w, Means::RightButton);
    if (!w.inMenu) {
        w.leftButtonDown = w.leftButtonDown || now.pad.rightTrigger > TriggerPull;
        w.rightButtonDown = w.rightButtonDown || now.pad.leftTrigger > TriggerPull;
    }
    if (padPressed(w, PadBack)) w.exitRequested = true;  // Back quits like Escape, paused or not
}

void steerPointer(World& w, float realDt) {
    if (w.windowWidth <= 0 || w.windowHeight <= 0) return;
    for (const StepControl& c : StepControls) {
        const int32_t steps = advanceRepeat(w.stepRepeat[c.direction], directionHeld(w, c), realDt);
        for (int32_t i = 0; i < steps; ++i) {
            if (w.inMenu && c.direction == StepUp) stepMenu(w, -1);
            if (w.inMenu && c.direction == StepDown) stepMenu(w, 1);
            if (!w.inMenu && c.direction == StepLeft) stepLane(w, -1);
            if (!w.inMenu && c.direction == StepRight) stepLane(w, 1);
        }
    }
    if (!w.inMenu) glideWithStick(w, realDt);
}

void pointAtMenuItem(World& w, int32_t item) {
    int width = 0, height = 0;
    readWindowSize(width, height);
    w.windowWidth = width;
    w.windowHeight = height;
    int x = 0, y = 0;
    readPointer(x, y);
    writePointer(x, pointerYForItem(w, item));
}

bool sameButtonsHeld(const ControlSample& a, const ControlSample& b) {
    return std::equal(std::begin(a.keys), std::end(a.keys), std::begin(b.keys)) && a.mouseLeft == b.mouseLeft &&
           a.mouseRight == b.mouseRight && a.padConnected == b.padConnected &&
           std::equal(std::begin(a.pad.buttons), std::end(a.pad.buttons), std::begin(b.pad.buttons));
}

bool keyPressed(const World& w, Key key) { return down(w.controls, key) && !down(w.controlsBefore, key); }
bool keyReleased(const World& w, Key key) { return !down(w.controls, key) && down(w.controlsBefore, key); }
bool padPressed(const World& w, PadButton button) {
    return w.controls.pad.buttons[button] && !w.controlsBefore.pad.buttons[button];
}
