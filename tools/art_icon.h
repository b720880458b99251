// The application icon: 256 x 256 RGBA, lanes converging under a glowing beat pulse.
#pragma once

#include "art_canvas.h"

constexpr int iconSize = 256;

Canvas paintIcon();
