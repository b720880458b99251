// The platform seam: all the game logic knows of the keyboard, the mouse, the game pad, the window,
// the timer and the console. The game links the GLFW implementation; tests and benchmarks link a
// scripted one. The console is the same for both (app/platform_console.cpp).
#pragma once

// Every key the game looks at. Enter also answers to the keypad's Enter.
enum class Key { Escape, S, F, Left, Right, Up, Down, A, D, Space, Z, X, LeftControl, Enter, P, Count };
constexpr int KeyCount = static_cast<int>(Key::Count);
enum class MouseButton { Left, Right };

bool isKeyDown(Key key);
bool isMouseButtonDown(MouseButton button);
// The captured pointer's virtual position, window pixels, y growing downward.
void readPointer(int& x, int& y);
void writePointer(int x, int y);
void readWindowSize(int& width, int& height);
// Seconds since the platform started; any thread may read it, from the start of the program.
double readTimer();

// Whether the game window has the keyboard focus.
bool windowHasFocus();
// Captured: the pointer is hidden and held by the window, its position virtual and unbounded.
// Released: the desktop's pointer, free to leave the window.
void capturePointer(bool captured);

// A game pad in the standard layout (an Xbox-style pad; other pads are mapped onto it).
enum PadButton { PadA, PadB, PadX, PadY, PadBack, PadStart, PadUp, PadDown, PadLeft, PadRight, PadButtonCount };

struct GamepadState {
    bool buttons[PadButtonCount] = {};
    float leftStickX = 0;    // -1 full left .. 1 full right
    float leftStickY = 0;    // -1 full up .. 1 full down
    float leftTrigger = 0;   // 0 released .. 1 pulled all the way
    float rightTrigger = 0;
};

// The first connected pad with a known mapping; false (and a neutral state) when there is none.
// Pads plugged in or pulled out while the game runs are seen on the next call.
bool readGamepad(GamepadState& pad);
// Waits for one key press on the console, read without echo, so that a report printed there is
// read before play begins. Returns at once when standard input is not a terminal.
void waitForKey();
