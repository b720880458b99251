// Lane field: placeholder until the lane field lands.
#include "render/lane_field.h"

void addRipple(World&, float, float, float) {}
void ageRipples(World&, float) {}
void refreshLaneGlow(World&) {}
void buildLineGradientTexture(World&) {}
