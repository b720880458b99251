// Scene rendering: placeholder until the scene lands.
#include "render/scene.h"

void renderFrame(World&) {}
