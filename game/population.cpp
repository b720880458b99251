// Population: the losses of the Earth's people, each taken where its cause happens.
#include "game/population.h"

void spendShotHumans(World& w) { w.population -= ShotHumans + randomInt(w); }

void loseToBomb(World& w) { w.population -= BombCasualties; }

void loseToImpact(World& w) { w.population -= ImpactCasualties; }
