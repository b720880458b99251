// Textures: placeholder until image loading lands.
#include "render/textures.h"

uint32_t loadTexture(const char*) { return 0; }
