// The model textures, 256 x 256 each. They wrap around lathe-turned models: the picture's
// x runs along the turned outline from one pole to the other (u), its y once around the
// axis (v), and both repeat.
#pragma once

#include "art_canvas.h"

constexpr int modelTextureSize = 256;

// One texture: its file name without extension and the painter that colours a point
// (u, v), both 0..1.
struct ModelTexture {
    const char* name;
    Colour (*paint)(float u, float v);
};

extern const ModelTexture modelTextures[7];

Canvas paintModelTexture(const ModelTexture& texture);
