// Population: the Earth's people, the only thing the player guards. Nothing ever adds people; each
// of these is the one place its loss is taken. There is no lower bound and play never ends.
#pragma once
#include "game/world.h"

// What each cause costs the Earth.
constexpr double ShotHumans       =    500000.0;  // per power shot or ghost echo, plus rand()
constexpr double BombCasualties   =   4000000.0;  // a spinner's bomb whose fuse runs out
constexpr double ImpactCasualties =  20000000.0;  // an enemy that fell past the lanes onto the Earth

// Humans used as ammunition: 500 000 plus a fresh 15-bit random number.
void spendShotHumans(World& w);
void loseToBomb(World& w);
void loseToImpact(World& w);
