// Real sound from the synthesizer, rendered offline: each of the seven channels as setupChannels
// configured them plays an audible note, the channels the game leaves alone stay silent, and
// channel 10's kick, snare and hi-hat are the General MIDI kit's, compared with the same keys on
// the General MIDI drum channel of a plainly configured FluidSynth.
#include <fluidsynth.h>
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <memory>
#include <vector>

#include "game/world.h"
#include "music/midi_backend.h"
#include "music/midi_out.h"
#include "tests/music/midi_test_env.h"

namespace {

constexpr int Rate = 44100;
constexpr int Frames = Rate * 3 / 10;  // 0.3 s

using Sound = std::vector<float>;  // left channel

// One note, sent through the game's own MIDI path after start-up and setupChannels.
Sound renderGameNote(int channel, int key, int velocity) {
    auto w = std::make_unique<World>();
    startMidiOffline(*w);
    if (!w->midiSynth) return {};
    setupChannels(*w);
    sendNoteOn(*w, channel, key, velocity);
    Sound left(Frames), right(Frames);
    renderSynth(*w->midiSynth, left.data(), right.data(), Frames);
    sendNoteOff(*w, channel, key);
    return left;
}

void quiet(int, const char*, void*) {}

// The same SoundFont in a FluidSynth left as General MIDI sets it up (channel 9 holds the drums),
// at the game's gain.
Sound renderGeneralMidiDrum(const std::string& soundFont, int key, int velocity) {
    for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level) fluid_set_log_function(level, quiet, nullptr);
    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setnum(settings, "synth.sample-rate", Rate);
    fluid_settings_setnum(settings, "synth.gain", FullVolumeGain);  // the game's level, to compare with
    fluid_synth_t* synth = new_fluid_synth(settings);
    fluid_synth_sfload(synth, soundFont.c_str(), 1);
    fluid_synth_noteon(synth, 9, key, velocity);
    Sound left(Frames), right(Frames);
    fluid_synth_write_float(synth, Frames, left.data(), 0, 1, right.data(), 0, 1);
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
    return left;
}

double rms(const Sound& s) {
    double sum = 0;
    for (float x : s) sum += double(x) * x;
    return s.empty() ? 0 : std::sqrt(sum / s.size());
}

double correlation(const Sound& a, const Sound& b) {
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        ab += double(a[i]) * b[i];
        aa += double(a[i]) * a[i];
        bb += double(b[i]) * b[i];
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

struct Rendering : testing::Test {
    ScopedEnvironment environment;
    std::string soundFont = defaultSoundFont();
    void SetUp() override {
        if (soundFont.empty()) GTEST_SKIP() << "no General MIDI SoundFont installed";
    }
};

TEST_F(Rendering, EveryGameChannelSoundsAndTheOthersStaySilent) {
    struct Case {
        int channel, key;
        bool audible;
    };
    const Case cases[] = {
        {1, 33, true},   // bass
        {2, 33, true},   // bass
        {3, 61, true},   // power shot
        {4, 61, true},   // ghost echo
        {5, 61, true},   // weak shot
        {10, 38, true},  // percussion
        {11, 64, true},  // slow-time warning
        {0, 61, false},  // never given an instrument
        {9, 38, false},  // not the game's drum channel
    };
    for (const Case& c : cases) {
        const Sound sound = renderGameNote(c.channel, c.key, 90);
        ASSERT_EQ(sound.size(), size_t(Frames)) << "the synthesizer did not start";
        // Audible: a note at -60 dBFS RMS or louder; silent: nothing above rounding noise.
        if (c.audible)
            EXPECT_GT(rms(sound), 1e-3) << "channel " << c.channel;
        else
            EXPECT_LT(rms(sound), 1e-6) << "channel " << c.channel;
    }
}

TEST_F(Rendering, ChannelTenPlaysTheGeneralMidiKit) {
    // Each note as soon as sent, so that it lines up with the reference from the first sample.
    environment.set("BEATLANES_AUDIO_AHEAD_MS", "0");
    const int keys[] = {36, 38, 42};  // kick, snare, closed hi-hat
    Sound game[3];
    for (int i = 0; i < 3; ++i) {
        game[i] = renderGameNote(10, keys[i], 90);
        const Sound reference = renderGeneralMidiDrum(soundFont, keys[i], 90);
        ASSERT_GT(rms(reference), 1e-3) << "key " << keys[i];
        EXPECT_GT(correlation(game[i], reference), 0.99) << "key " << keys[i];
        EXPECT_NEAR(rms(game[i]) / rms(reference), 1.0, 0.05) << "key " << keys[i];
    }
    // Three different drums, not one sound at three pitches.
    for (int i = 0; i < 3; ++i)
        for (int j = i + 1; j < 3; ++j) EXPECT_LT(std::abs(correlation(game[i], game[j])), 0.5) << keys[i] << " " << keys[j];
}

}  // namespace
