// The backdrop: the Earth seen from orbit, its limb arcing across the upper part of a
// 1024 x 512 picture under black, lightly starred space.
#pragma once

#include "art_canvas.h"

constexpr int earthWidth = 1024;
constexpr int earthHeight = 512;

Canvas paintEarth();
