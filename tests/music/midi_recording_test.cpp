// The song recording: the bytes of the MIDI file, its validity after every message, a file that
// cannot be written, and a recording made by startMidi with and without a synthesizer.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "game/world.h"
#include "music/midi_out.h"
#include "music/midi_recording.h"
#include "tests/music/midi_test_env.h"

namespace {

using Bytes = std::vector<uint8_t>;

const Bytes Header = {
    'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xF4,  // format 0, one track, 500 a quarter
    'M', 'T', 'r', 'k',
};
const Bytes Tempo = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20};  // 500 000 us a quarter

// The track of a file: checks the header and that the length field matches the file.
Bytes trackOf(const Bytes& file) {
    EXPECT_GE(file.size(), Header.size() + 4);
    if (file.size() < Header.size() + 4) return {};
    EXPECT_TRUE(std::equal(Header.begin(), Header.end(), file.begin()));
    const uint32_t length = file[18] << 24 | file[19] << 16 | file[20] << 8 | file[21];
    EXPECT_EQ(length, file.size() - 22);
    return Bytes(file.begin() + 22, file.end());
}

// Every event's delta, status and data bytes; the track must end with exactly one end-of-track.
struct Event {
    uint32_t tick;
    Bytes bytes;
};

std::vector<Event> eventsOf(const Bytes& track) {
    std::vector<Event> events;
    uint32_t tick = 0;
    size_t i = 0;
    bool ended = false;
    while (i < track.size()) {
        EXPECT_FALSE(ended) << "bytes after the end of the track";
        uint32_t delta = 0;
        do delta = delta << 7 | (track[i] & 0x7f);
        while (track[i++] & 0x80);
        tick += delta;
        const uint8_t status = track[i];
        size_t length = status == 0xFF ? 3 + track[i + 2] : (status & 0xF0) == 0xC0 ? 2 : 3;
        if (status == 0xFF && track[i + 1] == 0x2F) ended = true;
        events.push_back({tick, Bytes(track.begin() + i, track.begin() + i + length)});
        i += length;
    }
    EXPECT_TRUE(ended) << "no end of track";
    return events;
}

TEST(MidiRecording, MessagesGoInTickOrderWithMillisecondTicksAndTheFileIsWholeAfterEach) {
    ScratchDirectory dir;
    const std::string path = dir.file("song.mid");
    std::shared_ptr<MidiRecording> recording = startMidiRecording(path);
    ASSERT_NE(recording, nullptr);
    EXPECT_EQ(eventsOf(trackOf(readBytes(path))).size(), 2u);  // tempo and end, straight away

    recordMidiMessage(*recording, 0x000000C1, 0);
    recordMidiMessage(*recording, 0x005A269A, 5);
    recordMidiMessage(*recording, 0x0000268A, 130);       // delta 125: one byte
    recordMidiMessage(*recording, 0x00463D93, 130 + 200); // delta 200: two bytes
    recordMidiMessage(*recording, 0x00003D83, 100);       // due earlier: goes in its place
    recordMidiMessage(*recording, 0x00003D83, 20000330);  // delta 20 000 000: four bytes
    // Older than the last seconds kept: counts as the earliest event still kept.
    recordMidiMessage(*recording, 0x00002A8A, 200);
    // Before finishing, the file on disk already reads to the last message and ends properly.
    const std::vector<Event> events = eventsOf(trackOf(readBytes(path)));
    ASSERT_EQ(events.size(), 9u);
    EXPECT_EQ(events[0].bytes, Bytes(Tempo.begin() + 1, Tempo.end()));
    const Event expected[] = {
        {0, {0xC1, 0x00}},
        {5, {0x9A, 0x26, 0x5A}},
        {100, {0x83, 0x3D, 0x00}},
        {130, {0x8A, 0x26, 0x00}},
        {330, {0x93, 0x3D, 0x46}},
        {330, {0x8A, 0x2A, 0x00}},
        {20000330, {0x83, 0x3D, 0x00}},
    };
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(events[1 + i].tick, expected[i].tick) << i;
        EXPECT_EQ(events[1 + i].bytes, expected[i].bytes) << i;
    }
    const Bytes track = trackOf(readBytes(path));
    EXPECT_EQ(Bytes(track.begin(), track.begin() + 7), Tempo);
    EXPECT_EQ(Bytes(track.end() - 4, track.end()), (Bytes{0x00, 0xFF, 0x2F, 0x00}));

    // Finishing keeps every message; later messages and finishes change nothing.
    finishMidiRecording(*recording);
    const Bytes finished = readBytes(path);
    EXPECT_EQ(eventsOf(trackOf(finished)).size(), 9u);
    recordMidiMessage(*recording, 0x00003D83, 20000400);
    finishMidiRecording(*recording);
    EXPECT_EQ(readBytes(path), finished);
}

TEST(MidiRecording, AFileThatCannotBeWrittenGetsOneLineAndNoRecording) {
    ScratchDirectory dir;
    testing::internal::CaptureStderr();
    EXPECT_EQ(startMidiRecording(dir.file("no/such/folder/song.mid")), nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("no/such/folder/song.mid"), std::string::npos) << err;
}

struct RecordedStart : testing::Test {
    ScopedEnvironment environment;
    ScratchDirectory dir;

    // Starts MIDI the game's way with recording asked for, plays a note and stops.
    std::vector<Event> recordAStart() {
        environment.set("BEATLANES_RECORD_MIDI", dir.file("song.mid"));
        auto w = std::make_unique<World>();
        testing::internal::CaptureStdout();
        startMidiOffline(*w);
        setupChannels(*w);
        sendNoteOn(*w, 3, 61, 70);
        sendNoteOff(*w, 3, 61);
        stopMidi(*w);
        testing::internal::GetCapturedStdout();
        return eventsOf(trackOf(readBytes(dir.file("song.mid"))));
    }
    void expectTheSong(const std::vector<Event>& events) {
        const Bytes sent[] = {
            {0xC1, 0}, {0xC2, 1}, {0xC3, 2}, {0xC4, 2}, {0xC5, 3}, {0xCA, 4}, {0xCB, 5},
            {0x93, 61, 70}, {0x83, 61, 0},
        };
        ASSERT_EQ(events.size(), 11u);  // tempo, the messages, end of track
        for (int i = 0; i < 9; ++i) EXPECT_EQ(events[1 + i].bytes, sent[i]) << i;
        // Ticks are milliseconds since start-up began; the test's start takes well under 10 s.
        EXPECT_LT(events.back().tick, 10000u);
    }
};

TEST_F(RecordedStart, HoldsEveryMessageFromStartUpOn) {
    if (defaultSoundFont().empty()) GTEST_SKIP() << "no General MIDI SoundFont installed";
    expectTheSong(recordAStart());
}

TEST_F(RecordedStart, AlsoWhenTheSynthesizerCouldNotStart) {
    environment.set("BEATLANES_SOUNDFONT", dir.file("missing.sf2"));
    expectTheSong(recordAStart());
}

}  // namespace
