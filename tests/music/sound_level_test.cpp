// The sound level: BEATLANES_VOLUME scales the synthesizer's gain and nothing else, and twenty
// minutes of busy play never reach full scale. (The loudness itself is measured by
// bench/sound_level.sh, with ffmpeg.)
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "game/world.h"
#include "music/midi_backend.h"
#include "music/midi_out.h"
#include "support/busy_player.h"
#include "tests/music/midi_test_env.h"

namespace {

TEST(SoundLevel, VolumeSettingScalesTheGain) {
    struct Case {
        const char* setting;
        double share;  // of the full gain
    };
    const Case cases[] = {
        {nullptr, 1.0}, {"", 1.0}, {"100", 1.0}, {"50", 0.5}, {"1", 0.01}, {"0", 0.0},
        {"150", 1.0}, {"-20", 0.0},                      // held to 0..100
        {"loud", 1.0}, {"50%", 1.0}, {"99999999999999999999", 1.0},  // not a volume: as if unset
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(synthGain(c.setting), c.share * FullVolumeGain) << (c.setting ? c.setting : "unset");
}

// RMS of a second of one weak-shot note through the game's synthesizer at that volume setting.
double noteLevel(ScopedEnvironment& environment, const char* volume) {
    if (volume) environment.set("BEATLANES_VOLUME", volume);
    auto w = std::make_unique<World>();
    startMidiOffline(*w);
    if (!w->midiSynth) return -1;
    setupChannels(*w);
    sendNoteOn(*w, 5, 61, 90);
    std::vector<float> left(44100), right(44100);
    renderSynth(*w->midiSynth, left.data(), right.data(), 44100);
    double sum = 0;
    for (float x : left) sum += double(x) * x;
    return std::sqrt(sum / left.size());
}

TEST(SoundLevel, HalfTheVolumeIsHalfTheAmplitude) {
    ScopedEnvironment environment;
    if (defaultSoundFont().empty()) GTEST_SKIP() << "no General MIDI SoundFont installed";
    const double full = noteLevel(environment, nullptr);
    ASSERT_GT(full, 1e-3);
    EXPECT_NEAR(noteLevel(environment, "50") / full, 0.5, 0.01);
    EXPECT_LT(noteLevel(environment, "0"), 1e-6);
}

TEST(SoundLevel, TwentyMinutesOfBusyPlayNeverClip) {
    ScopedEnvironment environment;
    BusyPlay play = startBusyPlay(11);
    if (!play.synthesizer) GTEST_SKIP() << "no General MIDI SoundFont installed";
    float peak = 0;
    playBusily(play, 20 * 60, false, &peak);
    std::printf("20 minutes of busy play: %d kills, %.0f s of slow time, sample peak %.3f (%.1f dBFS)\n", play.kills,
                play.slowTimeSeconds, peak, 20 * std::log10(peak));
    EXPECT_GT(play.kills, 500) << "not busy enough to say anything";
    EXPECT_GT(play.slowTimeSeconds, 12.0) << "no slow time";
    EXPECT_LT(peak, 1.0f) << "a sample reached full scale";
}

}  // namespace
