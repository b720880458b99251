// Song tables: placeholder until the arrangement lands; every beat is a rest.
#include "music/song_tables.h"

void lookupArrangement(const World&, int32_t, int32_t& bass, int32_t& harmony) {
    bass = 0;
    harmony = 2;
}
