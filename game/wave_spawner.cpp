// Wave spawner: lays out one wave when its beat comes and schedules the next.
//
// Every wave is a list of spawnEnemy calls with beat offsets; the fly-in then brings each enemy
// down onto its lane offset + 32 beats after the next beat. Each mode makes its random draws in a
// fixed order, so a seed replays the same game. A full fly-in table only drops the enemy asked
// for: the layout and the scheduling of the next wave go on regardless.
#include "game/wave_spawner.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "game/enemies.h"

namespace {

// The tutorial's opening wave covers beats 64 to 544; difficulty counts from its end.
constexpr int32_t TutorialOpeningEnd = 544;
constexpr int32_t FirstWaveBeat = 32;
constexpr int32_t TutorialWaveBeat = 64;

// Next mode = row of the current mode, entry rand() mod 11.
const int ModeTransitions[4][ModeTransitionCount] = {
    //                 0  1  2  3  4  5  6  7  8  9  10
    /* Formation     */ {0, 0, 0, 3, 3, 1, 1, 1, 1, 1, 1},
    /* HemiBlock     */ {0, 0, 0, 0, 0, 0, 3, 3, 3, 2, 2},
    /* DualtopGroups */ {0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1},
    /* PairVolley    */ {0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 2},
};

// One character per slot, slots two beats apart; digit n puts a spinner in blue lane n - 1.
// Low indices come early in the game, high ones late.
const char* const FormationPatterns[FormationPatternCount] = {
    /*  0 */ "1030503054321",
    /*  1 */ "1012303450678001",
    /*  2 */ "102010302040305",
    /*  3 */ "112233405",
    /*  4 */ "12302340345",
    /*  5 */ "503402301205",
    /*  6 */ "1103305507708005",
    /*  7 */ "00450560670860000045056067085",
    /*  8 */ "80560340250",
    /*  9 */ "113322443355",
    /* 10 */ "3450678076506",
    /* 11 */ "87656780765454305432432032345",
    /* 12 */ "346534654340000034653476545",
    /* 13 */ "56765000576530007653200012345",
    /* 14 */ "00578058706570000046704760745",
    /* 15 */ "87656780765450008765676061234",
    /* 16 */ "56453423241",
    /* 17 */ "0012321053453000001232105345700000123210535787530012321054321",
    /* 18 */ "0321321321321000043243243243205435435435430000654765876545",
    /* 19 */ "0012314253745",
    /* 20 */ "005353424234321",
    /* 21 */ "8675645341234",
    /* 22 */ "7537642653154",
    /* 23 */ "13130242403535363637378",
    /* 24 */ "3432565478767",
    /* 25 */ "0012314161765",
    /* 26 */ "86756453423120008675645342313",
    /* 27 */ "121314151617128",
    /* 28 */ "13131302525250373748",
    /* 29 */ "018283848586878",
};

// The tutorial's opening wave, spawned row by row. Where a row has as many offsets as lanes they
// pair up in order; otherwise every lane (left to right) gets an enemy at every offset.
struct ScriptedRow {
    std::vector<int32_t> offsets;  // beats
    std::vector<int32_t> lanes;    // blue lanes 0..7
    EnemyType type;
};

const ScriptedRow ScriptedWave[] = {
    //  offsets                           blue lanes                type
    {{0, 16, 32},                        {3, 1, 6},                Spinner},
    {{48, 52, 56},                       {4, 3, 2},                Spinner},
    {{68, 70, 72},                       {2, 1, 0},                Spinner},
    {{192},                              {7},                      Hemi},
    {{224},                              {2, 3, 4, 5},             Hemi},
    {{240},                              {0, 1, 2, 3, 4, 5, 6},    Hemi},
    {{256},                              {0, 1, 2, 3, 4, 5, 6},    Hemi},
    {{256, 258, 260, 262, 264, 266},     {2, 4},                   Hemi},
    {{268, 269, 270},                    {2},                      Hemi},
    {{271, 272, 273},                    {1},                      Hemi},
    {{274, 275, 276},                    {0},                      Hemi},
    {{332},                              {1, 2, 3, 4, 5, 6},       Spinner},
    {{364, 367, 370, 373, 376},          {0, 2, 4, 2, 0},          Spinner},
    {{399},                              {5},                      Capsule},  // brings slow time
    {{412, 420, 428, 436},               {5, 3, 1, 3},             Pair},
};

// The dualtop groups draw their lanes from this pool; it is not refilled between groups.
const int32_t DualtopLanePool[16] = {0, 1, 2, 3, 4, 5, 6, 7, 0, 2, 4, 3, 2, 5, 6, 7};
constexpr int MaxDualtopGroups = 4;
constexpr int MaxDualtopGroupSize = 4;
// A group that keeps drawing lanes it already has is cut at this many draws of one lane.
constexpr int DualtopDrawLimit = 150;

// The chances a hemi block is drawn with, and the difficulty beats from which the harder ones apply.
constexpr float HemiChance = 0.75f;          // each cell of the block holds a hemi
constexpr int32_t WideDriftFromBeat = 200;
constexpr float WideDriftChance = 0.3f;      // the block drifts up to two lanes a row, not one
constexpr float CentreBiasChance = 0.5f;     // a block off the centre drifts only toward it
constexpr float HoldStillChance = 0.7f;      // ... and, wholly on one side, may hold its lanes too
constexpr int32_t LongBlockFromBeat = 450;
constexpr float LongBlockChance = 0.3f;      // a block wider than two lanes gets 4 to 8 more rows
constexpr float LateColumnChance = 0.7f;     // the column starts 14 to 19 beats in, not after the block
constexpr float LongColumnChance = 0.5f;     // the column is 1 to 3 hemis long, not one

float clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

int32_t blueLane(const World& w, int32_t k) { return w.firstPlayerLane + k; }

// A uniform angle for a spinner's starting roll.
float randomRoll(World& w) { return random01(w) * 2.0f * 3.141592f; }

}  // namespace

void resetWaves(World& w) {
    if (w.tutorialMode) {
        w.waveMode = Scripted;
        w.nextWaveBeat = TutorialWaveBeat;
    } else {
        w.waveMode = Formation;
        w.nextWaveBeat = FirstWaveBeat;
    }
}

int32_t difficultyBeat(const World& w) {
    return w.tutorialMode ? w.beatIndex - TutorialOpeningEnd : w.beatIndex;
}

int32_t gapAfterEndOffset(int32_t endOffset) {
    if (endOffset >= 120) return 160;
    if (endOffset >= 90) return 128;
    if (endOffset >= 60) return 96;
    if (endOffset >= 32) return 64;
    return 32;
}

const char* formationPattern(int index) {
    if (index < 0 || index >= FormationPatternCount) return "";
    return FormationPatterns[index];
}

WaveMode modeTransition(WaveMode current, int entry) {
    return static_cast<WaveMode>(ModeTransitions[current][entry]);
}

void chooseNextMode(World& w, int32_t beat, int32_t gap) {
    w.nextWaveBeat = beat + gap;
    if (w.waveMode == Scripted) {
        w.waveMode = HemiBlock;
        return;
    }
    w.waveMode = modeTransition(static_cast<WaveMode>(w.waveMode), randomInt(w) % ModeTransitionCount);
}

void runSpawner(World& w, int32_t beat) {
    if (beat < w.nextWaveBeat) return;
    const int32_t d = difficultyBeat(w);
    int32_t gap = 32;
    switch (w.waveMode) {
        case Scripted:      gap = layOutScripted(w); break;
        case HemiBlock:     gap = layOutHemiBlock(w, d); break;
        case DualtopGroups: gap = layOutDualtopGroups(w, d); break;
        case PairVolley:    gap = layOutPairVolley(w, d); break;
        default:            gap = layOutFormation(w, d); break;
    }
    chooseNextMode(w, beat, gap);
}

// ---- Formation ------------------------------------------------------------------------------

int32_t layOutPattern(World& w, int patternIndex, int32_t startOffset) {
    int32_t offset = startOffset;
    for (const char* c = formationPattern(patternIndex); *c; ++c) {
        if (*c >= '1' && *c <= '8') {
            if (IncomingSlot* slot = spawnEnemy(w, blueLane(w, *c - '1'), Spinner, offset))
                slot->enemy->angles.z = randomRoll(w);
        }
        offset += 2;  // empty slots take their two beats too
    }
    return offset;
}

int32_t layOutFormation(World& w, int32_t d) {
    // The window of patterns slides from 0..6 at the start to 15..29 from beat 2000 on.
    const float h = clamp01(d / 2000.0f);
    const int lo = static_cast<int>(15 * h);
    const int hi = std::min(30, static_cast<int>((0.75f * h + 0.25f) * 30));
    const int index = lo + (randomInt(w) >> 3) % (hi - lo);
    const int32_t start = -2 * ((randomInt(w) >> 2) % 3);
    return gapAfterEndOffset(layOutPattern(w, index, start));
}

// ---- HemiBlock ------------------------------------------------------------------------------

int32_t drawDrift(World& w, int32_t lo, int32_t hi) {
    if (hi == lo) return lo;
    return lo + (randomInt(w) >> 3) % (hi - lo);
}

// The short column of hemis that follows a block, in an outer lane away from it.
static void layOutHemiColumn(World& w, int32_t left, int32_t right, int32_t rows) {
    const int32_t first = w.firstPlayerLane;
    const int32_t end = w.playerLaneEnd;
    int32_t lane = first;
    if (left > first + 1) lane = ((left + right) & ~1) > ((end + first + 1) & ~1) ? end - 1 : first + 2;

    const int32_t start = random01(w) < LateColumnChance ? randomInt(w) % 6 + 14 : 2 * rows;
    const int32_t length = random01(w) < LongColumnChance ? ((randomInt(w) >> 3) % 3) + 1 : 1;
    for (int32_t j = 0; j < length; ++j) {
        if (IncomingSlot* slot = spawnEnemy(w, lane, Hemi, start + j)) slot->startTimes[0] = 2.0f;
    }
}

int32_t layOutHemiBlock(World& w, int32_t d) {
    const int32_t first = w.firstPlayerLane;
    const int32_t end = w.playerLaneEnd;
    const int32_t mid = (first + end - 1) >> 1;

    int32_t rows = static_cast<int32_t>(random01(w) * clamp01(d / 256.0f) * 3.2f + 4);
    const int32_t width = static_cast<int32_t>(2 * random01(w) * clamp01(d / 128.0f) + 2.8f);
    int32_t left = first + randomInt(w) % (end - first - width);
    int32_t right = left + width - 1;

    // Drift range, then a bias that pulls blocks on either side toward the centre.
    int32_t lo = -1, hi = 1;
    if (d > WideDriftFromBeat && random01(w) < WideDriftChance) {
        lo = -2;
        hi = 2;
    }
    if (left < mid && random01(w) < CentreBiasChance) {
        lo = (right < mid && random01(w) < HoldStillChance) ? 0 : 1;
    } else if (mid < right && random01(w) < CentreBiasChance) {
        hi = (left > mid && random01(w) < HoldStillChance) ? 0 : -1;
    }
    if (d > LongBlockFromBeat && width > 2 && random01(w) < LongBlockChance) rows += randomInt(w) % 5 + 4;

    for (int32_t j = 0; j < rows; ++j) {
        for (int32_t c = 0; c < width; ++c) {
            if (random01(w) >= HemiChance) continue;
            if (IncomingSlot* slot = spawnEnemy(w, left + c, Hemi, 2 * j)) {
                slot->sidePhases[0] = random01(w) * 6;
                slot->sidePhases[1] = random01(w) * 6;
                slot->heightPhases[0] = random01(w) * 6;
            }
        }
        if (j == rows - 1) break;
        // A drift that would push the block off the blue lanes is skipped for this row.
        const int32_t v = drawDrift(w, lo, hi);
        if (left + v >= first && right + v < end) {
            left += v;
            right += v;
        }
    }

    layOutHemiColumn(w, left, right, rows);

    if (rows <= 10) return 32;
    const int32_t pairOffset = randomInt(w) % 8 + 40;
    const int32_t pairLane = first + (randomInt(w) % 3) * 2 + 1;
    spawnEnemy(w, pairLane, Pair, pairOffset);
    return 64;
}

// ---- DualtopGroups --------------------------------------------------------------------------

namespace {

struct DualtopGroup {
    int32_t lanes[MaxDualtopGroupSize];  // blue lanes, all different
    int32_t size = 0;
};

// Fills every group with distinct lanes from the shared pool; a lane taken leaves the pool.
void fillDualtopGroups(World& w, DualtopGroup* groups, const int* sizes, int groupCount, int poolSize) {
    int32_t pool[16];
    std::copy(std::begin(DualtopLanePool), std::end(DualtopLanePool), pool);
    for (int g = 0; g < groupCount; ++g) {
        int drawn[8] = {};
        DualtopGroup& group = groups[g];
        while (group.size < sizes[g]) {
            const int index = (randomInt(w) >> 2) % poolSize;
            const int32_t lane = pool[index];
            ++drawn[lane];
            if (drawn[lane] == 1) {
                group.lanes[group.size++] = lane;
                pool[index] = pool[poolSize - 1];
                --poolSize;
            }
            if (drawn[lane] >= DualtopDrawLimit) break;
        }
    }
}

}  // namespace

int32_t layOutDualtopGroups(World& w, int32_t d) {
    // The capsule comes first, so a nearly full fly-in table loses dualtops before it.
    if (IncomingSlot* slot = spawnEnemy(w, w.firstPlayerLane + randomInt(w) % 6 + 1, Capsule, -4))
        slot->enemy->powerup = SoulHarvester;

    const float k = clamp01(d / 1200.0f);
    const int groupCount = static_cast<int>(random01(w) * (k + 0.5f) + 2.9f);
    int sizes[MaxDualtopGroups] = {};
    int sizeSum = 0;
    for (int g = 0; g < groupCount; ++g) {
        sizes[g] = static_cast<int>(random01(w) * k * 2 + 2.3f);
        sizeSum += sizes[g];
    }
    DualtopGroup groups[MaxDualtopGroups];
    fillDualtopGroups(w, groups, sizes, groupCount, std::max(sizeSum, 8));

    int32_t offset = randomInt(w) % 4 + 8;
    int g = 0;
    do {
        for (int i = 0; i < groups[g].size; ++i) spawnEnemy(w, blueLane(w, groups[g].lanes[i]), Dualtop, offset);
        offset = static_cast<int32_t>(2 * groups[g].size + 6 - 5 * k + offset);
        if (random01(w) < 0.5f - 0.25f * k) offset += randomInt(w) % 4 + 2;
        g = ((randomInt(w) % (groupCount - 1)) + g + 1) % groupCount;  // always another group
    } while (offset < 110);
    return 128;
}

// ---- PairVolley -----------------------------------------------------------------------------

int32_t layOutPairVolley(World& w, int32_t d) {
    const float n = clamp01(d / 1000.0f);
    const int spread = static_cast<int>(random01(w) * n * 2 + 4.5f);
    const int shift = spread == 6 ? 1 : ((randomInt(w) >> 2) % (6 - spread)) + 1;
    auto drawColumn = [&] { return w.firstPlayerLane + shift + ((randomInt(w) >> 2) % spread); };

    // Early on a column is never the same as, nor next to, the one before it; late it may be.
    int32_t columns[3];
    columns[0] = drawColumn();
    for (int j = 1; j < 3; ++j) {
        for (;;) {
            columns[j] = drawColumn();
            const int32_t apart = std::abs(columns[j] - columns[j - 1]);
            const bool again = apart == 0 ? random01(w) + 0.3f > 2 * n
                                          : apart == 1 && random01(w) + 0.3f > n;
            if (!again) break;
        }
    }

    int32_t b = 2 - 2 * ((randomInt(w) >> 2) % 3);
    int volleys = static_cast<int>(random01(w) * (1.2f * n + 0.7f) + 0.5f * n + 1.5f);
    volleys = std::min(3, std::max(1, volleys));
    const float spacing = (1 - n) * 7;
    for (int v = 0; v < volleys; ++v) {
        for (int j = 0; j < 3; ++j) spawnEnemy(w, columns[j], Pair, b + 5 * j);
        b = static_cast<int32_t>(b + spacing + 21);
    }
    spawnEnemy(w, w.firstPlayerLane + ((randomInt(w) >> 2) % 3) * 2 + 1, Pair, b);
    return gapAfterEndOffset(b + 8);
}

// ---- Scripted -------------------------------------------------------------------------------

int32_t layOutScripted(World& w) {
    auto spawn = [&](int32_t lane, int32_t offset, EnemyType type) {
        IncomingSlot* slot = spawnEnemy(w, blueLane(w, lane), type, offset);
        if (slot && type == Capsule) slot->enemy->powerup = TimeSlow;
    };
    for (const ScriptedRow& row : ScriptedWave) {
        if (row.offsets.size() == row.lanes.size()) {
            for (size_t i = 0; i < row.offsets.size(); ++i) spawn(row.lanes[i], row.offsets[i], row.type);
        } else {
            for (int32_t offset : row.offsets)
                for (int32_t lane : row.lanes) spawn(lane, offset, row.type);
        }
    }
    return 480;
}
