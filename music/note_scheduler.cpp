// Note scheduler: the table of sounding notes with their remaining times, the queue of notes held
// back to the next beat, the tom fill that kills play through, and the beat clock's rules.
// Tables are fixed in size and remove an entry by moving the last one into its place.
#include "music/note_scheduler.h"

#include "music/midi_channels.h"
#include "music/midi_out.h"

const int32_t TomFill[TomFillLength] = {
    // high tom  high-mid tom    low-mid tom    low tom        low floor tom
    50, 50,      48, 48, 48,     47, 47,        45, 45,        41,
};

namespace {

constexpr float QueuedNoteLength = 0.5f;     // seconds
constexpr float ImmediateQuarter = 0.75f;    // phase left, in beats, above which a note is not held
constexpr int32_t DrumInvaderHitNote = 54;   // tambourine
constexpr int32_t DrumInvaderHitVelocity = 40;
constexpr int32_t TomVelocity = 90;
constexpr int32_t MeasureBeats = 8;

int findSounding(const World& w, int32_t channel, int32_t note) {
    for (int i = 0; i < w.soundingCount; ++i)
        if (w.sounding[i].channel == channel && w.sounding[i].note == note) return i;
    return -1;
}

}  // namespace

void playNote(World& w, int32_t channel, int32_t note, int32_t velocity, float duration) {
    if (note == 0) return;
    const int i = findSounding(w, channel, note);
    if (i >= 0) {
        sendNoteOff(w, channel, note);
        sendNoteOn(w, channel, note, velocity);
        w.sounding[i].remaining = duration;
        w.sounding[i].startLag = w.noteLag;
        return;
    }
    // A note that could not be recorded would never be ended, so it is not started either.
    if (w.soundingCount >= SoundingCapacity) return;
    sendNoteOn(w, channel, note, velocity);
    w.sounding[w.soundingCount++] = {channel, note, duration, w.noteLag};
}

void updateNotes(World& w, float dt, float beatLag) {
    int i = 0;
    while (i < w.soundingCount) {
        SoundingNote& entry = w.sounding[i];
        entry.remaining -= dt;
        // Due its length after its own note on, which was startLag before the end of its frame:
        // the time below zero, and that lag, before the end of this step.
        const float dueLag = entry.startLag - entry.remaining;
        if (entry.remaining < 0.0f && dueLag >= beatLag) {
            const float lag = w.noteLag;
            w.noteLag = dueLag;
            sendNoteOff(w, entry.channel, entry.note);
            w.noteLag = lag;
            // The last entry moves here and is looked at next, still not reduced in this call.
            entry = w.sounding[--w.soundingCount];
        } else {
            ++i;
        }
    }
}

void endSoundingNotes(World& w) {
    for (int i = 0; i < w.soundingCount; ++i) sendNoteOff(w, w.sounding[i].channel, w.sounding[i].note);
    w.soundingCount = 0;
}

void queueNote(World& w, int32_t channel, int32_t note, int32_t velocity) {
    if (w.beatPhase > ImmediateQuarter * w.beatLength) {
        playNote(w, channel, note, velocity, QueuedNoteLength);
        return;
    }
    if (w.queuedCount >= QueuedCapacity) return;
    w.queued[w.queuedCount++] = {channel, note, velocity};
}

void flushQueuedNotes(World& w) {
    for (int i = 0; i < w.queuedCount; ++i)
        playNote(w, w.queued[i].channel, w.queued[i].note, w.queued[i].velocity, QueuedNoteLength);
    w.queuedCount = 0;
}

void playHitSound(World& w, const Entity& killed) {
    if (killed.type == DrumInvader)
        queueNote(w, DrumChannel, DrumInvaderHitNote, DrumInvaderHitVelocity);
    else
        queueNote(w, DrumChannel, TomFill[w.hitFillIndex], TomVelocity);
    // Drum-invader kills move the fill on too.
    w.hitFillIndex = (w.hitFillIndex + 1) % TomFillLength;
}

float limitBeatStep(const World& w, float dt) {
    if (dt > w.beatPhase + w.beatLength) return w.beatPhase + 0.5f * w.beatLength;
    return dt;
}

void advanceSongTime(World& w, float dt) { w.songTime += static_cast<double>(dt); }

bool advanceBeatPhase(World& w, float dt) {
    w.beatPhase -= dt;
    if (w.beatPhase >= 0.0f) return false;
    w.beatPhase += w.beatLength;
    w.beatIndex += 1;
    return true;
}

bool advanceBeatClock(World& w, float dt) {
    dt = limitBeatStep(w, dt);
    advanceSongTime(w, dt);
    return advanceBeatPhase(w, dt);
}

int32_t measureNumber(const World& w) {
    return static_cast<int32_t>(w.songTime / (MeasureBeats * static_cast<double>(w.beatLength)));
}
