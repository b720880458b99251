// The platform seam: all the game logic knows of the keyboard, the mouse, the window and the timer.
// The game links the GLFW implementation; tests and benchmarks link a scripted one.
#pragma once

enum class Key { Escape, S, F };
enum class MouseButton { Left, Right };

bool isKeyDown(Key key);
bool isMouseButtonDown(MouseButton button);
// The captured pointer's virtual position, window pixels, y growing downward.
void readPointer(int& x, int& y);
void writePointer(int x, int y);
void readWindowSize(int& width, int& height);
// Seconds since the platform started; any thread may read it, from the start of the program.
double readTimer();
