// Textures: image files decoded and uploaded as mipmapped OpenGL textures. 0 means none.
#pragma once
#include <cstdint>

uint32_t loadTexture(const char* name);
