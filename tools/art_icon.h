// The application icon: RGBA, lanes converging under a glowing beat pulse, painted at each
// of the sizes a desktop's icon theme asks for.
#pragma once

#include "art_canvas.h"

constexpr int iconDesignSize = 256;  // the size the icon is designed at, and the largest drawn

// The sizes installed into the hicolor icon theme, in pixels a side.
constexpr int iconSizes[] = {16, 32, 48, 64, 128, 256};

Canvas paintIcon(int size);
