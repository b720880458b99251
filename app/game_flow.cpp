// Game flow: placeholder until the menu and play steps land.
#include "app/game_flow.h"

void updateFrame(World& w, float dt) { w.rawFrameDt = dt; }
