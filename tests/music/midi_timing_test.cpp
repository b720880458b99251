// When each message plays: the musical time of notes on and off the beat whatever the frames do,
// the lead L that follows the frame times, the order of messages for one note, the recording's
// stamps, and the synthesizer's sample clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "music/midi_backend.h"
#include "music/midi_out.h"
#include "music/midi_recording.h"
#include "music/note_scheduler.h"
#include "support/harness.h"
#include "tests/music/midi_test_env.h"

namespace {

constexpr double Beat = 0.2;

// How far t lies from the nearest line of the grid through `phase` with spacing `spacing`.
double offGrid(double t, double phase, double spacing) {
    const double beats = (t - phase) / spacing;
    return std::abs(beats - std::round(beats)) * spacing;
}

bool isSongNote(const PlayedNote& n) {
    const bool drumStep = n.channel == 10 && (n.key == 36 || n.key == 38 || n.key == 42);
    return drumStep || n.channel == 1 || n.channel == 2;
}

// Frame lengths that wander between two bounds, the same every run.
struct UnevenFrames {
    uint32_t state = 12345;
    float next(float shortest, float longest) {
        state = state * 1103515245u + 12345u;
        return shortest + (longest - shortest) * static_cast<float>((state >> 16) & 0x7fff) / 32767.0f;
    }
};

struct FramePlan {
    const char* name;
    float step;   // seconds a frame; 0: uneven, from 5 ms to `longest`
    float lead;   // the L it settles at; 0: not checked
    float longest = 0.045f;
};

const FramePlan Plans[] = {
    {"steady 60 fps", 1.0f / 60.0f, 0.0375f},
    {"steady 20 fps", 0.05f, 0.1125f},
    {"5 to 45 ms", 0.0f, 0.0f},
    // A loaded machine: a beat may start a note again in the frame in which its old length runs out.
    {"5 to 125 ms", 0.0f, 0.0f, 0.125f},
};

// Plays the opening of the song at that frame rate, the left button held over lane 6.
std::unique_ptr<Harness> playOpening(const FramePlan& plan, int32_t beats) {
    auto h = std::make_unique<Harness>();
    h->frameStep = plan.step > 0 ? plan.step : 0.02f;
    h->startPlay();
    h->pointAtLane(6);
    h->press(MouseButton::Left);
    UnevenFrames uneven;
    while (h->w.beatIndex < beats) {
        if (plan.step == 0) h->frameStep = uneven.next(0.005f, plan.longest);
        h->step();
    }
    return h;
}

// A note of a beat is due when the beat fell, not when the frame came: its musical time (play
// time less L) lies on the 0.2 s grid however the frames come, and at a steady frame rate, once
// L has settled, so does the time it plays.
TEST(MusicalTime, SongAndShotNotesFallOnTheBeatGridHoweverTheFramesCome) {
    for (const FramePlan& plan : Plans) {
        SCOPED_TRACE(plan.name);
        const auto h = playOpening(plan, 120);
        double phase = -1;
        int checked = 0;
        for (const PlayedNote& n : h->notes()) {
            if (!isSongNote(n) && n.channel != 3) continue;  // drums, bass and power shots
            const double musical = n.onPlayTime - n.onLead;
            if (phase < 0) phase = musical;
            ++checked;
            EXPECT_LT(offGrid(musical, phase, Beat), 1e-4) << "channel " << n.channel << " key " << n.key
                                                           << " at beat " << n.beat;
            if (plan.lead > 0) {
                EXPECT_NEAR(n.onLead, plan.lead, 1e-6);
                EXPECT_LT(offGrid(n.onPlayTime, phase + plan.lead, Beat), 1e-4);
            }
        }
        EXPECT_GT(checked, 100);
    }
}

// Slow time stretches the beat to 0.25 s of real time; the notes follow the stretched grid.
TEST(MusicalTime, SlowTimeStretchesTheGridItself) {
    Harness h;
    h.startPlay();
    h.w.powerupTimer[TimeSlow] = 1000.0f;  // fully eased in, far from its end: 80 % speed
    h.w.powerupAge[TimeSlow] = 1000.0f;
    h.runToBeat(60);
    std::vector<PlayedNote> drums;
    for (const PlayedNote& n : h.notes(10))
        if (isSongNote(n)) drums.push_back(n);
    ASSERT_GT(drums.size(), 8u);
    for (const PlayedNote& n : drums)
        EXPECT_LT(offGrid(n.onPlayTime, drums[0].onPlayTime, Beat / 0.8), 1e-4) << "beat " << n.beat;
}

// A note off is due its length after its own note on, not when the frame that noticed it came.
// That frame may come up to two frames after the due time; when L is shorter than that, the off
// plays at once, as late as the two frames exceed L.
TEST(MusicalTime, NoteOffsFollowTheirNoteOnsByTheirLength) {
  for (const FramePlan& plan : {Plans[0], Plans[1]}) {
    SCOPED_TRACE(plan.name);
    const double latest = std::max(0.0, 2.0 * plan.step - plan.lead);
    const auto h = playOpening(plan, 100);
    struct Length {
        int channel;
        double seconds;
    };
    const Length lengths[] = {{10, 0.25}, {2, 0.25}, {1, 0.25}, {3, 0.4}};  // drum, bass, power shot
    for (const Length& expected : lengths) {
        int checked = 0;
        for (const PlayedNote& n : h->notes(expected.channel)) {
            if (!n.ended() || (!isSongNote(n) && n.channel != 3)) continue;
            // A note restarted before its end is cut short by the restart, on the beat.
            const double held = n.offPlayTime - n.onPlayTime;
            if (held < expected.seconds - 1e-3) {
                EXPECT_LT(offGrid(held, 0, Beat), 1e-4) << "channel " << n.channel << " beat " << n.beat;
                continue;
            }
            ++checked;
            EXPECT_LT(held, expected.seconds + latest + 1e-4) << "channel " << n.channel << " beat " << n.beat;
        }
        EXPECT_GT(checked, 3) << "channel " << expected.channel;
    }
  }
}

// Messages for one note play in the order they were sent: a note off never before its note on,
// a restart's off before its on, though a frame sends its note offs before its beat's notes.
TEST(MusicalTime, MessagesOfOneNoteNeverOvertakeEachOther) {
    for (const FramePlan& plan : Plans) {
        SCOPED_TRACE(plan.name);
        const auto h = playOpening(plan, 200);
        std::map<std::pair<int, int>, double> latest;
        for (const MidiEvent& e : h->midi) {
            double& last = latest[{e.channel(), e.data1()}];
            EXPECT_GE(e.playTime, last) << "channel " << e.channel() << " key " << e.data1() << " frame " << e.frame;
            last = e.playTime;
        }
    }
}

// A frame that stalls longer than L cannot be hidden: what fell inside it plays at once, as the
// frame comes, and the song goes on on its grid after it.
TEST(MusicalTime, AStallLongerThanTheLeadPlaysItsNotesAtOnce) {
    Harness h;
    h.startPlay();
    h.runToBeat(40);
    // Stall until a beat falls early in the stalled frame: it is then due more than L ago.
    while (h.w.beatPhase > 0.02f) h.step();
    h.frameStep = 0.125f;  // the longest step the game takes
    const int stalled = h.frame;
    h.step();
    const double stalledEnd = scriptedPlatform().timer;
    h.frameStep = 1.0f / 60.0f;
    h.runToBeat(80);
    double phase = -1;
    int late = 0;
    for (const PlayedNote& n : h.notes()) {
        if (!isSongNote(n)) continue;
        if (phase < 0) phase = n.onPlayTime;
        if (n.onFrame == stalled) {
            EXPECT_DOUBLE_EQ(n.onPlayTime, stalledEnd);
            ++late;
        } else {
            EXPECT_LT(offGrid(n.onPlayTime, phase, Beat), 1e-4) << "beat " << n.beat;
        }
    }
    EXPECT_GT(late, 0) << "the stalled frame played no song note";
}

// L while play sounds, one value per beat.
std::vector<float> leadPerBeat(Harness& h, int32_t untilBeat) {
    std::vector<float> leads;
    while (h.w.beatIndex < untilBeat) {
        const int32_t beat = h.w.beatIndex;
        h.step();
        if (h.w.beatIndex != beat) leads.push_back(audioLead(h.w));
    }
    return leads;
}

// Before the song L settles half as high again as 1.5 slow frames, within 30 to 250 ms. Once the
// song has begun it moves 1 ms a beat at most, so the change is never heard as a stumble; frames
// slower than it covers raise it only as far as they need, and it comes down only after ten
// seconds of much quicker frames.
TEST(AudioLead, SettlesBeforeTheSongAndThenMovesOnlyAsFarAsTheFramesNeed) {
    Harness h;
    h.frameStep = 0.05f;
    h.step(10);
    EXPECT_FLOAT_EQ(audioLead(h.w), 0.1125f) << "silent on the menu: straight to 1.5 x 1.5 x 50 ms";
    h.frameStep = 1.0f / 60.0f;
    h.step(250);  // four seconds and more of quick frames
    EXPECT_NEAR(audioLead(h.w), 0.0375f, 1e-6) << "1.5 x 1.5 x 16.7 ms";
    h.frameStep = 0.01f;
    h.step(500);
    EXPECT_FLOAT_EQ(audioLead(h.w), 0.030f) << "the shortest lead";
    h.frameStep = 1.0f / 60.0f;
    h.startPlay();
    h.runToBeat(40);
    const float settled = audioLead(h.w);
    EXPECT_NEAR(settled, 0.0375f, 1e-6);

    h.frameStep = 0.05f;  // the renderer slows to 20 fps
    const std::vector<float> rising = leadPerBeat(h, 140);
    h.frameStep = 1.0f / 60.0f;
    const std::vector<float> falling = leadPerBeat(h, 300);
    float previous = settled;
    for (const std::vector<float>* leads : {&rising, &falling}) {
        for (float lead : *leads) {
            EXPECT_LE(std::abs(lead - previous), 0.001f + 1e-6f);
            previous = lead;
        }
    }
    EXPECT_FLOAT_EQ(rising.back(), 0.075f) << "1.5 x 50 ms, what the frames need, no headroom on top";
    // Ten seconds of quick frames (50 beats, after the slow ones have left the four seconds looked
    // at) before it starts down.
    for (size_t beat = 0; beat < 60; ++beat) EXPECT_FLOAT_EQ(falling[beat], 0.075f) << "beat " << beat;
    EXPECT_NEAR(falling.back(), 0.0375f, 1e-6);

    h.frameStep = 0.125f;  // the longest step: 1.5 x 125 ms
    leadPerBeat(h, 800);
    EXPECT_FLOAT_EQ(audioLead(h.w), 0.1875f);
    // Frames a little quicker do not bring it down, much quicker ones do, to where it settles.
    h.frameStep = 0.115f;
    leadPerBeat(h, 900);
    EXPECT_FLOAT_EQ(audioLead(h.w), 0.1875f);
    h.frameStep = 0.04f;
    leadPerBeat(h, 1200);
    EXPECT_FLOAT_EQ(audioLead(h.w), 0.09f) << "1.5 x 1.5 x 40 ms";
}

// A busy machine: seconds of slower frames and seconds of quicker ones, by turns. L settles on
// what the slower ones need and stays there, so the song keeps one grid.
TEST(AudioLead, FrameTimesThatGoUpAndDownLeaveItSettled) {
    Harness h;
    h.frameStep = 0.03f;
    h.step(10);
    h.startPlay();
    h.runToBeat(20);
    std::vector<float> leads;
    for (int turn = 0; turn < 12; ++turn) {
        h.frameStep = turn % 2 ? 0.018f : 0.03f;
        const std::vector<float> part = leadPerBeat(h, 20 + 15 * (turn + 1));  // 3 s each
        leads.insert(leads.end(), part.begin(), part.end());
    }
    for (size_t beat = 0; beat < leads.size(); ++beat)
        EXPECT_FLOAT_EQ(leads[beat], 0.0675f) << "beat " << beat << ": 1.5 x 1.5 x 30 ms";
}

// The opening's few slow frames (one in forty here) say how the machine copes: L settles on them,
// not on the quick frames around them, and the song can then slow to frames of that length
// throughout without moving it. A stall or two as play begins says nothing of the kind: L settles
// at most twice as far above what the frames need.
TEST(AudioLead, TheOpeningsSlowFramesSettleItForASlowerSongAndAStallDoesNot) {
    Harness h;
    int frame = 0;
    auto opening = [&] { h.frameStep = ++frame % 40 ? 0.020f : 0.026f; };
    for (int i = 0; i < 300; ++i) {
        opening();
        h.step();
    }
    h.startPlay();
    while (h.w.beatIndex < 20) {
        opening();
        h.step();
    }
    EXPECT_FLOAT_EQ(audioLead(h.w), 0.0585f) << "1.5 x 1.5 x 26 ms";
    h.frameStep = 0.038f;
    for (float lead : leadPerBeat(h, 120)) EXPECT_FLOAT_EQ(lead, 0.0585f);

    Harness stalled;
    stalled.frameStep = 0.020f;
    stalled.step(200);
    stalled.frameStep = 0.2f;
    stalled.step(3);
    stalled.frameStep = 0.020f;
    stalled.startPlay();
    EXPECT_FLOAT_EQ(audioLead(stalled.w), 0.06f) << "2 x 1.5 x 20 ms, not the stalls' 250 ms";
}

// The first frames of play stall once (the renderer meets each kind of thing for the first time).
// Until a second of frames has come after the first second of play, L settles on all of the last
// four seconds, the stall bounded; then on the frames after it alone, still before the first note.
TEST(AudioLead, TheStallAsPlayBeginsIsLeftOutOnceFramesHaveComeAfterIt) {
    Harness h;
    h.frameStep = 1.0f / 60.0f;
    h.step(300);
    h.startPlay();
    h.frameStep = 0.1f;
    h.step(4);
    h.frameStep = 1.0f / 60.0f;
    h.runToBeat(5);
    EXPECT_NEAR(audioLead(h.w), 0.05f, 1e-6) << "2 x 1.5 x 16.7 ms while the stall is all there is to go by";
    h.runToBeat(15);
    ASSERT_TRUE(h.notes(10, 36).empty()) << "the first kick came before L settled";
    EXPECT_NEAR(audioLead(h.w), 0.0375f, 1e-6) << "1.5 x 1.5 x 16.7 ms: the frames after the stall";
    const float settled = audioLead(h.w);
    for (float lead : leadPerBeat(h, 60)) EXPECT_FLOAT_EQ(lead, settled);
}

struct FixedLead : testing::Test {
    ScopedEnvironment environment;
    ScratchDirectory dir;
    std::unique_ptr<Harness> h;
    std::string err;

    // Starts MIDI with no synthesizer (a SoundFont that does not exist), so only the tap listens.
    void start(const char* aheadMs) {
        h = std::make_unique<Harness>();
        environment.set("BEATLANES_SOUNDFONT", dir.file("missing.sf2"));
        if (aheadMs) environment.set("BEATLANES_AUDIO_AHEAD_MS", aheadMs);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        startMidi(h->w);
        testing::internal::GetCapturedStdout();
        err = testing::internal::GetCapturedStderr();
    }
};

TEST_F(FixedLead, TheEnvironmentFixesTheLeadAndZeroPlaysAsSoonAsSent) {
    start("100");
    EXPECT_EQ(err, "");
    h->frameStep = 0.05f;
    h->startPlay();
    h->runToBeat(40);
    EXPECT_FLOAT_EQ(audioLead(h->w), 0.1f);
    const std::vector<PlayedNote> drums = h->notes(10, 36);
    ASSERT_FALSE(drums.empty());
    // Play began at 0.1 s, two menu frames in: that was beat 0.
    for (const PlayedNote& n : drums) EXPECT_LT(offGrid(n.onPlayTime, 0.1 + 0.1, Beat), 1e-4) << n.beat;

    start("0");
    h->startPlay();
    h->runToBeat(40);
    for (const MidiEvent& e : h->midi)
        EXPECT_DOUBLE_EQ(e.playTime, (e.frame + 1) * static_cast<double>(h->frameStep)) << "the frame's own time";
}

TEST_F(FixedLead, AValueOutOfRangeIsSaidOnceAndTheLeadFollowsTheFrames) {
    for (const char* bad : {"300", "-1", "fast", "20ms"}) {
        start(bad);
        EXPECT_NE(err.find(std::string("\"") + bad + "\""), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        h->frameStep = 0.05f;
        h->step(5);
        EXPECT_FLOAT_EQ(audioLead(h->w), 0.1125f) << bad;
    }
}

// The recording holds every message stamped with the millisecond it plays, in time order, though
// a frame's note offs are sent before its beat's notes.
TEST_F(FixedLead, TheRecordingIsStampedWithThePlayingTimes) {
    environment.set("BEATLANES_RECORD_MIDI", dir.file("song.mid"));
    start(nullptr);
    setupChannels(h->w);
    h->startPlay();
    h->pointAtLane(7);
    h->press(MouseButton::Left);
    UnevenFrames uneven;
    while (h->w.beatIndex < 150) {
        h->frameStep = uneven.next(0.005f, 0.045f);
        h->step();
    }
    stopMidi(h->w);

    std::vector<std::pair<uint32_t, uint32_t>> sent;  // tick, message
    for (const MidiEvent& e : h->midi)
        sent.push_back({static_cast<uint32_t>(std::lround((e.playTime - h->w.midiStartTime) * 1000)), e.message});
    std::stable_sort(sent.begin(), sent.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    EXPECT_FALSE(std::is_sorted(h->midi.begin(), h->midi.end(),
                                [](const MidiEvent& a, const MidiEvent& b) { return a.playTime < b.playTime; }))
        << "the fixture should send some messages out of time order";

    // The file's events: ticks and the packed messages.
    const std::vector<uint8_t> file = readBytes(dir.file("song.mid"));
    std::vector<std::pair<uint32_t, uint32_t>> recorded;
    uint32_t tick = 0;
    for (size_t i = 22; i < file.size();) {
        uint32_t delta = 0;
        do delta = delta << 7 | (file[i] & 0x7f);
        while (file[i++] & 0x80);
        tick += delta;
        const uint8_t status = file[i];
        if (status == 0xFF) {
            i += 3 + file[i + 2];
            continue;
        }
        const int data = (status & 0xF0) == 0xC0 ? 1 : 2;
        uint32_t message = status;
        for (int k = 1; k <= data; ++k) message |= uint32_t(file[i + k]) << (8 * k);
        recorded.push_back({tick, message});
        i += 1 + data;
    }
    EXPECT_EQ(recorded, sent);
}

// The synthesizer plays each message at its time on its own sample clock: notes sent at uneven
// moments inside their frames, rendered in uneven chunks, start where their playing times put
// them in the sound, to the synthesizer's sample block.
TEST(SynthClock, NotesStartInTheSoundWhereTheirPlayingTimesPutThem) {
    ScopedEnvironment environment;
    if (defaultSoundFont().empty()) GTEST_SKIP() << "no General MIDI SoundFont installed";
    environment.set("BEATLANES_AUDIO_AHEAD_MS", "40");
    ScriptedPlatform& clock = scriptedPlatform();
    clock = ScriptedPlatform();
    auto w = std::make_unique<World>();
    startMidiOffline(*w);  // the two clocks both at 0
    ASSERT_NE(w->midiSynth, nullptr);
    setupChannels(*w);

    constexpr int Rate = 44100;
    std::vector<float> left, right;
    const int chunks[] = {100, 735, 1024, 333, 64, 2000};
    int chunk = 0;
    auto renderUntil = [&](double seconds) {
        while (left.size() < seconds * Rate) {
            const size_t n = chunks[chunk++ % 6];
            left.resize(left.size() + n);
            right.resize(right.size() + n);
            renderSynth(*w->midiSynth, &left[left.size() - n], &right[right.size() - n], static_cast<int>(n));
        }
    };

    // Hi-hats 0.6 s apart, each due somewhere inside a frame of 1/60 s.
    const double frame = 1.0 / 60.0;
    std::vector<double> due;
    for (int i = 0; i < 8; ++i) {
        const double frameEnd = 0.5 + 0.6 * i + frame * (i % 3);
        const float lag = static_cast<float>(frame * (i % 5) / 5.0 + 0.0003 * i);
        renderUntil(frameEnd - 0.005);  // the synthesizer a little behind the frame clock
        clock.timer = frameEnd;
        w->lastFrameTime = frameEnd;
        w->frameRealStep = frame;
        w->noteStep = static_cast<float>(frame);
        w->noteLag = lag;
        playNote(*w, 10, 42, 100, 0.05f);
        w->noteLag = 0;
        due.push_back(frameEnd - lag + 0.040);
        updateNotes(*w, 0.1f);
    }
    renderUntil(due.back() + 0.2);

    auto onset = [&](double expected) {
        const long from = static_cast<long>((expected - 0.02) * Rate);
        for (long k = static_cast<long>((expected - 0.03) * Rate); k < from; ++k)
            EXPECT_LT(std::abs(left[k]), 1e-3f) << "sound before the hi-hat due at " << expected;
        for (long k = from; k < static_cast<long>((expected + 0.02) * Rate); ++k)
            if (std::abs(left[k]) >= 1e-3f) return k / double(Rate);
        ADD_FAILURE() << "no hi-hat near " << expected;
        return 0.0;
    };
    const double first = onset(due[0]);
    for (size_t i = 1; i < due.size(); ++i)
        EXPECT_NEAR(onset(due[i]) - first, due[i] - due[0], 0.0025) << "hi-hat " << i;
    stopMidi(*w);
}

// The mapping of the frame clock onto the sample clock, as the file driver drives it: 10 ms of
// sound rendered at each 10 ms of the wall clock, read once a frame at uneven moments. Once the
// song plays, the readings' scatter (a reading just before a period sees the clock up to 10 ms
// lower) does not move the mapping, so no note moves with it; when the sound falls behind for good
// (the output ran dry), the mapping follows by at most 5 ms a second and gets there, and after a
// long loss it is never left more than 10 ms away.
TEST(SynthClock, TheMappingHoldsStillUnderTheReadingsScatterAndFollowsASlip) {
    ScopedEnvironment environment;
    if (defaultSoundFont().empty()) GTEST_SKIP() << "no General MIDI SoundFont installed";
    ScriptedPlatform& clock = scriptedPlatform();
    clock = ScriptedPlatform();
    auto w = std::make_unique<World>();
    startMidiOffline(*w);
    ASSERT_NE(w->midiSynth, nullptr);
    setupChannels(*w);

    constexpr int Period = 441;  // 10 ms
    std::vector<float> left(Period), right(Period);
    double rendered = 0;         // seconds of sound
    double stalled = 0;          // seconds the sound has fallen behind the wall clock
    auto renderUpTo = [&](double t) {  // the driver renders a period ahead of the wall clock
        while (rendered < t - stalled + 0.010) {
            renderSynth(*w->midiSynth, left.data(), right.data(), Period);
            rendered += 0.010;
        }
    };
    UnevenFrames uneven;
    double t = 0;
    auto frame = [&] {
        const double step = uneven.next(0.005f, 0.045f);
        t += step;
        renderUpTo(t);
        clock.timer = t;
        w->lastFrameTime = t;
        w->frameRealStep = step;
        updateMidiTiming(*w);
        return synthTimeOf(*w->midiSynth, 0.0);
    };
    while (t < 3.0) frame();
    playNote(*w, 10, 42, 100, 0.05f);  // the song has begun
    double low = 1e9, high = -1e9;
    while (t < 20.0) {
        const double offset = frame();
        low = std::min(low, offset);
        high = std::max(high, offset);
    }
    EXPECT_LT(high - low, 0.0011) << "the mapping moved with the readings' scatter";

    stalled = 0.008;  // the output ran dry for 8 ms: the sound is that much later for good
    double before = synthTimeOf(*w->midiSynth, 0.0);
    const double stallAt = t;
    while (t < stallAt + 6.0) {
        const double last = t;
        const double offset = frame();
        EXPECT_LE(std::abs(offset - before), 0.005 * (t - last) + 1e-9) << "at " << t;
        before = offset;
    }
    EXPECT_NEAR(before, low - 0.008, 0.002) << "the mapping did not follow the slip";

    stalled += 0.100;  // an output that ran dry for long: the mapping is kept within 10 ms of it
    const double longStallAt = t;
    while (t < longStallAt + 3.0) frame();
    EXPECT_NEAR(synthTimeOf(*w->midiSynth, 0.0), low - 0.108, 0.012);

    // The synthesizer's clock runs further ahead (a sound server that took more of the sound into
    // its buffer): what is heard is where it was, so a few milliseconds are left be; more, as
    // from clocks drifting apart, are followed to within 5 ms.
    while (t < longStallAt + 9.0) frame();
    const double held = synthTimeOf(*w->midiSynth, 0.0);
    stalled -= 0.0035;
    const double aheadAt = t;
    while (t < aheadAt + 6.0) EXPECT_NEAR(frame(), held, 0.0011) << "at " << t;
    stalled -= 0.010;
    const double furtherAt = t;
    while (t < furtherAt + 6.0) frame();
    EXPECT_NEAR(synthTimeOf(*w->midiSynth, 0.0), held + 0.0135 - 0.005, 0.0015);
    stopMidi(*w);
}

}  // namespace
