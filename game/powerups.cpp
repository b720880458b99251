// Powerups: granting one and the slow-time factor.
//
// A granted powerup runs while its timer is above 0; its age counts from the grant and drives the
// banners and the ease-in of slow time.
#include "game/powerups.h"

#include <algorithm>

const int32_t PowerupDurations[PowerupKindCount] = {
    /* TimeSlow      */ 64,   // 12.8 s
    /* SoulHarvester */ 122,  // 24.4 s
};

void grantPowerup(World& w, PowerupKind kind) {
    w.powerupTimer[kind] = w.beatLength * PowerupDurations[kind];
    w.powerupAge[kind] = 0;
}

static float clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

float timeSlowFactor(const World& w) {
    const float easeIn = clamp01(w.powerupAge[TimeSlow] / 2);
    const float easeOut = clamp01(w.powerupTimer[TimeSlow] / 2);
    return 1 - 0.2f * easeIn * easeOut;
}
