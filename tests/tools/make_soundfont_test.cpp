// The SoundFont cut down at build time (tools/make_soundfont.cpp) against the whole one it was cut
// from: every key the game plays on each of its six sounds (tools/game_keys.h), soft and loud,
// played in turn on two synthesizers, must come out sample for sample the same.
#include <fluidsynth.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/game_keys.h"

namespace {

constexpr int Rate = 44100;
constexpr int NoteFrames = 2048;   // held, then as long again after the note off

void quiet(int, const char*, void*) {}

// Everything the synthesizer plays for the whole sequence, left and right one after the other.
std::vector<float> playEverything(const std::string& soundFont) {
    for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level) fluid_set_log_function(level, quiet, nullptr);
    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setnum(settings, "synth.sample-rate", Rate);
    fluid_synth_t* synth = new_fluid_synth(settings);
    const int id = fluid_synth_sfload(synth, soundFont.c_str(), 0);
    std::vector<float> sound;
    if (id == FLUID_FAILED) return sound;
    std::vector<float> left(NoteFrames), right(NoteFrames);
    auto render = [&] {
        fluid_synth_write_float(synth, NoteFrames, left.data(), 0, 1, right.data(), 0, 1);
        sound.insert(sound.end(), left.begin(), left.end());
        sound.insert(sound.end(), right.begin(), right.end());
    };
    for (int i = 0; i < GameSoundCount; ++i) {
        const GameSound& instrument = GameSounds[i];
        if (instrument.drumKit) fluid_synth_set_channel_type(synth, i, CHANNEL_TYPE_DRUM);
        fluid_synth_program_select(synth, i, id, instrument.bank, instrument.program);
        const GameKeys keys = gameKeysOf(instrument);
        for (int key = 0; key < 128; ++key) {
            if (!keys[size_t(key)]) continue;
            for (int velocity : {40, 127}) {
                fluid_synth_noteon(synth, i, key, velocity);
                render();
                fluid_synth_noteoff(synth, i, key);
                render();
            }
        }
    }
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
    return sound;
}

TEST(CutSoundFont, EveryNoteTheGamePlaysSoundsAsWithTheWholeSoundFont) {
    const char* data = std::getenv("BEATLANES_DATA");
    const std::string cut = std::string(data ? data : "data") + "/sounds.sf2";
    const std::string whole = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
    if (!std::filesystem::exists(cut) || !std::filesystem::exists(whole))
        GTEST_SKIP() << "needs " << whole << " and the SoundFont cut from it at build time";
    EXPECT_LT(std::filesystem::file_size(cut), std::filesystem::file_size(whole) / 10);
    const std::vector<float> fromCut = playEverything(cut);
    const std::vector<float> fromWhole = playEverything(whole);
    ASSERT_FALSE(fromWhole.empty());
    ASSERT_EQ(fromCut.size(), fromWhole.size()) << "the cut SoundFont did not load";
    size_t differing = 0, first = 0;
    for (size_t i = 0; i < fromCut.size(); ++i)
        if (fromCut[i] != fromWhole[i] && differing++ == 0) first = i;
    EXPECT_EQ(differing, 0u) << "first at sample " << first << " of " << fromCut.size();
}

}  // namespace
