// Beat sequencer: placeholder until the sequencer lands.
#include "music/beat_sequencer.h"

void beatStep(World&, float) {}
