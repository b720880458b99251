// Text: placeholder until the font lands.
#include "render/text.h"

void buildFont(World&) {}
