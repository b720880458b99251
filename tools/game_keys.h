// The keys the game plays on each of its sounds, taken from the tables the music itself plays
// from, for the build tool that cuts the SoundFont down (tools/make_soundfont.cpp) and for the test
// that holds the cut SoundFont to the whole one. A zone of a SoundFont that none of these keys
// falls in never sounds in the game, so its samples are left out. A new note the game sends on a
// sound must come from these tables or be added here.
#pragma once
#include <bitset>
#include <cstdint>

#include "music/game_sounds.h"
#include "music/song_tables.h"

using GameKeys = std::bitset<128>;

namespace game_keys {

inline void add(GameKeys& keys, int32_t key) {
    if (key >= 0 && key < 128) keys.set(size_t(key));
}
inline GameKeys bassLine() {
    GameKeys keys;
    for (int32_t note : BassNotes)
        if (note != 0) add(keys, note);  // 0: a rest
    return keys;
}
inline GameKeys laneScale() {
    GameKeys keys;
    for (int32_t step : BaseScale) add(keys, ScaleRootNote + step);
    return keys;
}
inline GameKeys laneScaleAndHarmonies() {
    GameKeys keys = laneScale();
    for (const auto& harmony : HarmonyScales)
        for (int32_t step : harmony) add(keys, ScaleRootNote + step);
    return keys;
}
inline GameKeys percussion() {
    GameKeys keys;
    for (int32_t key : PercussionKeys) add(keys, key);
    return keys;
}

struct SoundKeys {
    int32_t collectionIndex;
    GameKeys (*keys)();
};

inline constexpr SoundKeys Table[] = {
    // index  keys                      played by
    {  75,    bassLine              },  // the bass line
    {  76,    bassLine              },  // the bass line doubled
    { 101,    laneScale             },  // power shot and ghost echo
    {  13,    laneScaleAndHarmonies },  // weak-shot chord
    { 226,    percussion            },  // drum steps, kills, bombs, falls, capsules
};

}  // namespace game_keys

// Every key the game may play on this sound; all 128 for a sound not in the table (the bell).
inline GameKeys gameKeysOf(const GameSound& sound) {
    for (const game_keys::SoundKeys& row : game_keys::Table)
        if (row.collectionIndex == sound.collectionIndex) return row.keys();
    return GameKeys().set();
}
