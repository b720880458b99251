// MIDI output: message packing, the instrument slots and program changes, the synthesizer's
// start-up with its failure report, and silent play after a failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <regex>
#include <vector>

#include "music/midi_backend.h"
#include "music/midi_out.h"
#include "music/note_scheduler.h"
#include "render/textures.h"
#include "tests/music/midi_test_env.h"

namespace {

struct Tapped {
    std::unique_ptr<World> world = std::make_unique<World>();
    std::vector<uint32_t> sent;
    Tapped() {
        setMidiTap(*world, [this](uint32_t m) { sent.push_back(m); });
    }
};

const std::vector<uint32_t> SevenProgramChanges = {
    0x00C1, 0x01C2, 0x02C3, 0x02C4, 0x03C5, 0x04CA, 0x05CB,  // C1 0, C2 1, C3 2, C4 2, C5 3, CA 4, CB 5
};

TEST(PackShortMessage, StatusLowestAndEveryFieldMaskedToEightBits) {
    struct Case {
        int32_t status, channel, data1, data2;
        uint32_t packed;
    };
    const Case cases[] = {
        {0x90, 10,  38,    90,  0x005A269Au},  // bytes from the lowest: 9A 26 5A 00
        {0xC0,  1,   0,     0,  0x000000C1u},
        {0x80,  5,  61,     0,  0x00003D85u},
        {0x91,  1,  60,   100,  0x00643C91u},  // the channel is OR-ed in, not added
        {0x90,  0, 0x1FF, 0x180, 0x0080FF90u},  // data wider than a byte is cut to it
        {0x190, 0x10, -1,   0,  0x0000FF90u},  // so are status and channel; nothing reaches bits 24-31
    };
    for (const Case& c : cases)
        EXPECT_EQ(packShortMessage(c.status, c.channel, c.data1, c.data2), c.packed)
            << std::hex << c.status << " " << c.channel << " " << c.data1 << " " << c.data2;
}

TEST(MidiSends, EachSendPacksItsMessageAndNoteOffHasVelocityZero) {
    Tapped t;
    sendProgramChange(*t.world, 3, 2);
    sendNoteOn(*t.world, 10, 38, 90);
    sendNoteOff(*t.world, 10, 38);
    EXPECT_EQ(t.sent, (std::vector<uint32_t>{0x000002C3, 0x005A269A, 0x0000268A}));
}

TEST(SetupChannels, SevenProgramChangesInOrderAndSixInstruments) {
    Tapped t;
    World& w = *t.world;
    setupChannels(w);
    EXPECT_EQ(t.sent, SevenProgramChanges);
    ASSERT_EQ(w.instrumentSlotCount, 6);
    const int32_t indexes[] = {75, 76, 101, 13, 226, 184};
    for (int slot = 0; slot < 6; ++slot) EXPECT_EQ(w.instrumentSlots[slot].collectionIndex, indexes[slot]);
    // Only the percussion instrument is a drum kit, and it is General MIDI's standard kit.
    for (int slot = 0; slot < 6; ++slot) EXPECT_EQ(w.instrumentSlots[slot].drumKit, slot == 4);
    EXPECT_EQ(w.instrumentSlots[4].bank, 128);
    EXPECT_EQ(w.instrumentSlots[4].program, 0);
    // An instrument already in a slot is not taken again.
    EXPECT_EQ(loadInstrument(w, 101), 2);
    EXPECT_EQ(loadInstrument(w, 226), 4);
    EXPECT_EQ(w.instrumentSlotCount, 6);
}

TEST(LoadInstrument, SlotsFillInOrderAndARequestPastThirtyTwoIsRefused) {
    auto w = std::make_unique<World>();
    for (int32_t i = 0; i < InstrumentSlotCapacity; ++i) EXPECT_EQ(loadInstrument(*w, 1000 + i), i);
    EXPECT_EQ(loadInstrument(*w, 5000), -1);
    EXPECT_EQ(loadInstrument(*w, 1031), 31);  // known indexes are still found
    EXPECT_EQ(w->instrumentSlotCount, InstrumentSlotCapacity);
}

TEST(MidiReport, LayoutOfTheReport) {
    EXPECT_EQ(formatMidiReport(0x80bea701, "MIDI_E_NO_SOUNDFONT", "what to do", "findSoundFont()", 96),
              "Error code: 0x80bea701 \nMIDI_E_NO_SOUNDFONT: what to do\nMember function: findSoundFont() \n"
              "Line: 96");
    // Small codes keep eight digits; texts are data, never formats.
    EXPECT_EQ(formatMidiReport(0x1f, "N", "100% %s %n", "op()", 7),
              "Error code: 0x0000001f \nN: 100% %s %n\nMember function: op() \nLine: 7");
}

TEST(MidiLookup, SoundFontsAndAudioDriversInTheirOrder) {
    // The game's own cut SoundFont wherever its pictures are found, then Debian's, best first.
    std::vector<std::string> expected = imageSearchPaths("sounds.sf2", programDirectory());
    expected.insert(expected.end(), {"/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf2/default-GM.sf2",
                                     "/usr/share/sounds/sf2/TimGM6mb.sf2"});
    EXPECT_EQ(soundFontCandidates(nullptr), expected);
    EXPECT_EQ(soundFontCandidates(""), soundFontCandidates(nullptr));
    EXPECT_EQ(soundFontCandidates("/x/my.sf3"), (std::vector<std::string>{"/x/my.sf3"}));
    // Neither a file nor JACK unless asked for.
    EXPECT_EQ(audioDriverCandidates(nullptr), (std::vector<std::string>{"pulseaudio", "alsa"}));
    EXPECT_EQ(audioDriverCandidates(""), audioDriverCandidates(nullptr));
    EXPECT_EQ(audioDriverCandidates("jack"), (std::vector<std::string>{"jack"}));
}

TEST(MidiLookup, CompressedSoundFontsAreToldByTheirVersion) {
    ScratchDirectory dir;
    auto soundFontHead = [&](const char* name, uint8_t major) {
        std::vector<uint8_t> head = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 's', 'f', 'b', 'k',
                                     'L', 'I', 'S', 'T', 0, 0, 0, 0, 'I', 'N', 'F', 'O',
                                     'i', 'f', 'i', 'l', 4, 0, 0, 0, major, 0, 1, 0};
        std::ofstream(dir.file(name), std::ios::binary).write(reinterpret_cast<char*>(head.data()), head.size());
        return dir.file(name);
    };
    EXPECT_TRUE(isCompressedSoundFont(soundFontHead("a.sf3", 3)));
    EXPECT_FALSE(isCompressedSoundFont(soundFontHead("b.sf2", 2)));
    EXPECT_FALSE(isCompressedSoundFont(dir.file("missing.sf3")));
    std::ofstream(dir.file("short")) << "RIFF";
    EXPECT_FALSE(isCompressedSoundFont(dir.file("short")));
    const std::string installed = defaultSoundFont();
    if (!installed.empty()) {
        EXPECT_FALSE(isCompressedSoundFont(installed)) << installed;
    }
}

// The report's lines, with the code, name and failing call it must show.
void expectReport(const std::string& out, const char* code, const char* name, const char* call) {
    const std::regex layout(std::string("^\nError code: ") + code + " \n" + name +
                            ": [^]+\nMember function: " + call + " \nLine: [0-9]+\n\n$");
    EXPECT_TRUE(std::regex_match(out, layout)) << out;
}

struct MidiStart : testing::Test {
    ScopedEnvironment environment;
    ScratchDirectory dir;
    Tapped t;
    World& w = *t.world;

    std::string startCapturingOutput(bool offline = false) {
        testing::internal::CaptureStdout();
        offline ? startMidiOffline(w) : startMidi(w);
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(MidiStart, MissingSoundFontIsReportedAndPlayGoesOnSilently) {
    environment.set("BEATLANES_SOUNDFONT", dir.file("missing.sf2"));
    const std::string out = startCapturingOutput();
    expectReport(out, "0x80bea701", "MIDI_E_NO_SOUNDFONT", "findSoundFont\\(\\)");
    EXPECT_NE(out.find(dir.file("missing.sf2")), std::string::npos) << "names the path tried";
    EXPECT_NE(out.find("BEATLANES_SOUNDFONT"), std::string::npos);
    EXPECT_EQ(w.midiSynth, nullptr);
    // Silent play: the tap still sees every message, program changes included.
    setupChannels(w);
    playNote(w, 3, 61, 70, 0.1f);
    updateNotes(w, 0.2f);
    std::vector<uint32_t> expected = SevenProgramChanges;
    expected.insert(expected.end(), {0x00463D93, 0x00003D83});
    EXPECT_EQ(t.sent, expected);
    stopMidi(w);
}

TEST_F(MidiStart, NoSoundFontInstalledNamesEveryPathTriedAndThePackage) {
    // Only a machine without any of the Debian SoundFonts can show this report.
    if (!defaultSoundFont().empty()) GTEST_SKIP() << "a General MIDI SoundFont is installed";
    const std::string out = startCapturingOutput();
    expectReport(out, "0x80bea701", "MIDI_E_NO_SOUNDFONT", "findSoundFont\\(\\)");
    for (const std::string& path : soundFontCandidates(nullptr)) EXPECT_NE(out.find(path), std::string::npos);
    EXPECT_NE(out.find("fluid-soundfont-gm"), std::string::npos);
}

TEST_F(MidiStart, AFileThatIsNoSoundFontIsReportedAsUnreadable) {
    std::ofstream(dir.file("notes.sf2")) << "these are not samples\n";
    environment.set("BEATLANES_SOUNDFONT", dir.file("notes.sf2"));
    const std::string out = startCapturingOutput(true);
    expectReport(out, "0x80bea704", "MIDI_E_SOUNDFONT_UNREADABLE", "fluid_synth_sfload\\(\\)");
    EXPECT_NE(out.find(dir.file("notes.sf2")), std::string::npos);
    EXPECT_EQ(w.midiSynth, nullptr);
}

TEST_F(MidiStart, AnAudioDriverThatCannotOpenIsReportedByName) {
    if (defaultSoundFont().empty()) GTEST_SKIP() << "no General MIDI SoundFont installed";
    environment.set("BEATLANES_AUDIO_DRIVER", "no-such-driver");
    const std::string out = startCapturingOutput();
    expectReport(out, "0x80bea706", "MIDI_E_NO_AUDIO_DRIVER", "new_fluid_audio_driver\\(\\)");
    EXPECT_NE(out.find("no-such-driver"), std::string::npos);
    EXPECT_EQ(out.find("pulseaudio:"), std::string::npos) << "only the driver asked for is tried";
    EXPECT_EQ(w.midiSynth, nullptr);
}

TEST_F(MidiStart, FileDriverStartsQuietlyAndWritesAWavOfThePlay) {
    if (defaultSoundFont().empty()) GTEST_SKIP() << "no General MIDI SoundFont installed";
    environment.set("BEATLANES_AUDIO_DRIVER", "file");
    environment.set("BEATLANES_AUDIO_FILE", dir.file("play.wav"));
    EXPECT_EQ(startCapturingOutput(), "");
    ASSERT_NE(w.midiSynth, nullptr);
    setupChannels(w);
    EXPECT_EQ(t.sent, SevenProgramChanges);
    playNote(w, 10, 38, 90, 0.25f);
    usleep(350 * 1000);
    stopMidi(w);
    EXPECT_EQ(w.midiSynth, nullptr);
    sendNoteOn(w, 1, 40, 10);  // after the end: tapped, nothing else
    EXPECT_EQ(t.sent.back(), 0x000A2891u);

    const std::vector<uint8_t> wav = readBytes(dir.file("play.wav"));
    ASSERT_GT(wav.size(), 44u);
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 12), "WAVE");
    const uint32_t rate = wav[24] | wav[25] << 8 | wav[26] << 16 | uint32_t(wav[27]) << 24;
    EXPECT_EQ(rate, 44100u);
    // 0.3 s or more of stereo 16-bit sound, and the snare (played a lead after it was sent) is in it.
    EXPECT_GT(wav.size(), 44u + 44100u * 4u * 3u / 10u);
    int loudest = 0;
    for (size_t i = 44; i + 1 < wav.size(); i += 2) loudest = std::max(loudest, std::abs(int16_t(wav[i] | wav[i + 1] << 8)));
    EXPECT_GT(loudest, 1000);
}

}  // namespace
