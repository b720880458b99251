// The note scheduler, the beat quantizer, the tom fill and the beat clock, read back through the
// MIDI tap (no synthesizer is started, so every message only reaches the tap).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "music/midi_out.h"
#include "music/note_scheduler.h"

namespace {

struct Sent {
    int status, data1, data2;
    bool operator==(const Sent& o) const { return status == o.status && data1 == o.data1 && data2 == o.data2; }
};

std::ostream& operator<<(std::ostream& out, const Sent& s) {
    return out << std::hex << "{0x" << s.status << ", " << std::dec << s.data1 << ", " << s.data2 << "}";
}

Sent on(int channel, int note, int velocity) { return {0x90 | channel, note, velocity}; }
Sent off(int channel, int note) { return {0x80 | channel, note, 0}; }

struct Scheduler : testing::Test {
    std::unique_ptr<World> world = std::make_unique<World>();
    World& w = *world;
    std::vector<Sent> sent;
    void SetUp() override {
        setMidiTap(w, [this](uint32_t m) {
            sent.push_back({int(m & 0xff), int((m >> 8) & 0xff), int((m >> 16) & 0xff)});
        });
    }
    std::vector<int> queuedNotes() const {
        std::vector<int> notes;
        for (int i = 0; i < w.queuedCount; ++i) notes.push_back(w.queued[i].note);
        return notes;
    }
};

TEST_F(Scheduler, NoteZeroIsARest) {
    playNote(w, 3, 0, 70, 1.0f);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(w.soundingCount, 0);
}

TEST_F(Scheduler, NoteEndsAfterItsLengthAndExactlyZeroSoundsOneMoreFrame) {
    playNote(w, 1, 33, 70, 0.25f);
    updateNotes(w, 0.25f);  // exactly 0.0 left: still sounding
    EXPECT_EQ(sent, (std::vector<Sent>{on(1, 33, 70)}));
    EXPECT_EQ(w.soundingCount, 1);
    updateNotes(w, 0.01f);
    EXPECT_EQ(sent, (std::vector<Sent>{on(1, 33, 70), off(1, 33)}));
    EXPECT_EQ(w.soundingCount, 0);
}

TEST_F(Scheduler, SameNoteTwiceIsRestartedNotDoubled) {
    playNote(w, 5, 61, 60, 0.26f);
    updateNotes(w, 0.1f);
    playNote(w, 5, 61, 64, 0.5f);
    EXPECT_EQ(sent, (std::vector<Sent>{on(5, 61, 60), off(5, 61), on(5, 61, 64)}));
    ASSERT_EQ(w.soundingCount, 1);
    EXPECT_FLOAT_EQ(w.sounding[0].remaining, 0.5f);
    // The same note on another channel is a note of its own.
    playNote(w, 4, 61, 64, 0.5f);
    EXPECT_EQ(w.soundingCount, 2);
}

TEST_F(Scheduler, EveryExpiredEntryEndsInOneCallWhateverItsPlace) {
    // Expiring entries first, last and next to each other: the moved-down entries are still
    // reduced exactly once.
    const float lengths[] = {0.05f, 0.5f, 0.05f, 0.05f, 0.5f, 0.05f};
    for (int i = 0; i < 6; ++i) playNote(w, 1, 30 + i, 70, lengths[i]);
    sent.clear();
    updateNotes(w, 0.1f);
    EXPECT_EQ(sent.size(), 4u);
    ASSERT_EQ(w.soundingCount, 2);
    for (int i = 0; i < 2; ++i) EXPECT_FLOAT_EQ(w.sounding[i].remaining, 0.4f);
    std::vector<int> ended;
    for (const Sent& s : sent) ended.push_back(s.data1);
    std::sort(ended.begin(), ended.end());
    EXPECT_EQ(ended, (std::vector<int>{30, 32, 33, 35}));
}

TEST_F(Scheduler, FullTableDropsTheNewNoteUnsent) {
    for (int i = 0; i < SoundingCapacity; ++i) playNote(w, i % 16, 1 + i / 16, 70, 1.0f);
    ASSERT_EQ(w.soundingCount, SoundingCapacity);
    sent.clear();
    playNote(w, 0, 127, 70, 1.0f);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(w.soundingCount, SoundingCapacity);
    // A note already sounding is still restarted when the table is full.
    playNote(w, 3, 1, 90, 2.0f);
    EXPECT_EQ(sent, (std::vector<Sent>{off(3, 1), on(3, 1, 90)}));
    // Every note started is ended: as many offs as ons in the end.
    updateNotes(w, 5.0f);
    EXPECT_EQ(w.soundingCount, 0);
    EXPECT_EQ(sent.size(), 2u + SoundingCapacity);
}

TEST_F(Scheduler, QuantizerPlaysInTheFirstQuarterAndHoldsLaterNotes) {
    struct Case {
        float phase;
        bool atOnce;
    };
    const Case cases[] = {
        {0.19f, true},
        {0.12f, false},
        {0.75f * 0.2f, false},  // exactly three quarters of a beat left is held
        {0.0f, false},
    };
    for (const Case& c : cases) {
        auto fresh = std::make_unique<World>();
        int sentCount = 0;
        setMidiTap(*fresh, [&](uint32_t) { ++sentCount; });
        fresh->beatPhase = c.phase;
        queueNote(*fresh, 10, 49, 90);
        EXPECT_EQ(sentCount, c.atOnce ? 1 : 0) << "phase " << c.phase;
        EXPECT_EQ(fresh->queuedCount, c.atOnce ? 0 : 1) << "phase " << c.phase;
        if (c.atOnce) {
            EXPECT_FLOAT_EQ(fresh->sounding[0].remaining, 0.5f);
        }
    }
}

TEST_F(Scheduler, QueueHoldsThirtyTwoAndFlushesInArrivalOrder) {
    w.beatPhase = 0.1f;
    for (int i = 0; i < QueuedCapacity + 1; ++i) queueNote(w, 10, 35 + i, 80);
    EXPECT_EQ(w.queuedCount, QueuedCapacity);  // the 33rd note of the beat is lost
    EXPECT_TRUE(sent.empty());
    flushQueuedNotes(w);
    EXPECT_EQ(w.queuedCount, 0);
    ASSERT_EQ(sent.size(), size_t(QueuedCapacity));
    for (int i = 0; i < QueuedCapacity; ++i) EXPECT_EQ(sent[i], on(10, 35 + i, 80));
    ASSERT_EQ(w.soundingCount, QueuedCapacity);
    for (int i = 0; i < w.soundingCount; ++i) EXPECT_FLOAT_EQ(w.sounding[i].remaining, 0.5f);
}

TEST_F(Scheduler, TwoHeldCopiesOfOneNoteSoundOnceRestarted) {
    w.beatPhase = 0.1f;
    queueNote(w, 10, 58, 80);
    queueNote(w, 10, 58, 60);
    flushQueuedNotes(w);
    EXPECT_EQ(sent, (std::vector<Sent>{on(10, 58, 80), off(10, 58), on(10, 58, 60)}));
    EXPECT_EQ(w.soundingCount, 1);
}

TEST_F(Scheduler, KillsWalkTheTomFillAndDrumInvadersMoveItOn) {
    w.beatPhase = 0.1f;  // held, so the queue shows the order
    Entity ordinary;
    ordinary.type = Spinner;
    for (int i = 0; i < 11; ++i) playHitSound(w, ordinary);
    EXPECT_EQ(queuedNotes(), (std::vector<int>{50, 50, 48, 48, 48, 47, 47, 45, 45, 41, 50}));
    for (int i = 0; i < w.queuedCount; ++i) EXPECT_EQ(w.queued[i].velocity, 90);
    EXPECT_EQ(w.hitFillIndex, 1);

    Entity drum;
    drum.type = DrumInvader;
    w.queuedCount = 0;
    playHitSound(w, drum);
    playHitSound(w, ordinary);
    ASSERT_EQ(w.queuedCount, 2);
    EXPECT_EQ(w.queued[0].channel, 10);
    EXPECT_EQ(w.queued[0].note, 54);
    EXPECT_EQ(w.queued[0].velocity, 40);
    EXPECT_EQ(w.queued[1].note, 48);  // the drum kill took the fill's second 50
}

TEST(BeatClock, AdvancesByTheRule) {
    struct Case {
        float phase, dt;
        bool beat;
        float phaseAfter, timeAdded;
    };
    const Case cases[] = {
        {0.05f, 0.5f,   true,  0.1f,  0.15f},  // a long step is cut: one beat, phase at half
        {0.0f,  0.016f, true,  0.184f, 0.016f},
        {0.1f,  0.1f,   false, 0.0f,  0.1f},   // exactly zero left is not yet a beat
        {0.1f,  0.3f,   true,  0.0f,  0.3f},   // exactly phase + beatLength is not cut
        {0.1f,  0.05f,  false, 0.05f, 0.05f},
    };
    for (const Case& c : cases) {
        auto w = std::make_unique<World>();
        w->beatPhase = c.phase;
        w->songTime = 10.0;
        EXPECT_EQ(advanceBeatClock(*w, c.dt), c.beat) << c.phase << " " << c.dt;
        EXPECT_EQ(w->beatIndex, c.beat ? 0 : -1);
        EXPECT_NEAR(w->beatPhase, c.phaseAfter, 1e-6) << c.phase << " " << c.dt;
        EXPECT_NEAR(w->songTime, 10.0 + c.timeAdded, 1e-6);
    }
}

TEST(BeatClock, SongTimeKeepsSixtyFourBitPrecisionOverAnHour) {
    auto w = std::make_unique<World>();
    int beats = 0;
    for (int frame = 0; frame < 60 * 3600; ++frame) beats += advanceBeatClock(*w, 1.0f / 60.0f);
    EXPECT_NEAR(w->songTime, 3600.0, 1e-3);
    EXPECT_EQ(w->beatIndex + 1, beats);
    EXPECT_NEAR(beats, 3600 * 5, 2);
}

TEST(BeatClock, MeasureIsEightBeatsTruncated) {
    const struct {
        double time;
        int measure;
    } cases[] = {{0.0, 0}, {1.59, 0}, {3.3, 2}, {100.0, 62}};
    for (const auto& c : cases) {
        auto w = std::make_unique<World>();
        w->songTime = c.time;
        EXPECT_EQ(measureNumber(*w), c.measure) << c.time;
    }
}

}  // namespace
