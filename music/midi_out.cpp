// MIDI output: the one path from the game to the loudspeaker. Each message goes, in this order,
// to the song recording, to the tap and to the synthesizer; without a synthesizer (start-up
// failed, or was never done) it reaches only the first two, which makes the silent back end.
//
// Each message is given its playing time here: its musical time plus the lead L, or at once when
// that has passed already, and never before a message sent earlier for the same note. The
// recording is stamped with that time and the synthesizer's sequencer plays it then.
//
// The game names its six instruments by collection index. The table below says which General
// MIDI sound plays each one; the slot a program change selects is translated back into that sound
// by the synthesizer back end.
#include "music/midi_out.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "app/platform.h"
#include "game/world.h"
#include "music/game_sounds.h"
#include "music/midi_backend.h"
#include "music/midi_channels.h"
#include "music/midi_recording.h"

namespace {

// The six instruments, by collection index, with the General MIDI sound behind each, are the
// table GameSounds (music/game_sounds.h), from which the game's SoundFont is also cut.
// An index the table does not know still gets a slot; it plays the General MIDI piano.
const GameSound UnknownInstrument = {0, 0, 0, "Acoustic Grand Piano", false};

struct ChannelPlan {
    int32_t channel;
    int32_t collectionIndex;
};

// In the order the program changes go out.
const ChannelPlan Channels[] = {
    // channel              index
    { BassChannel,          75 },   // Synth Bass 1
    { BassDoubleChannel,    76 },   // Fingered Bass
    { PowerShotChannel,    101 },   // Square Lead
    { GhostEchoChannel,    101 },   // Square Lead, the same slot
    { WeakShotChannel,      13 },   // Xylophone
    { DrumChannel,         226 },   // Standard Drum Kit
    { CueChannel,          184 },   // Tubular Bells
};

const GameSound& instrumentFor(int32_t collectionIndex) {
    for (const GameSound& instrument : GameSounds)
        if (instrument.collectionIndex == collectionIndex) return instrument;
    return UnknownInstrument;
}

constexpr float ShortestLead = 0.030f;    // seconds: sound 36 ms behind the picture with the buffer
constexpr float LongestLead = 0.250f;
constexpr float LeadPerFrame = 1.5f;      // times the 95th percentile of recent frame times
constexpr float LeadStepPerBeat = 0.001f; // how far L may move in one beat while music sounds
constexpr double FrameWindow = 4.0;       // seconds of frame times L looks at
constexpr float LeadHeadroom = 1.5f;      // L settles this far past what the frames need, and
constexpr float LeadSlack = 0.6f;         // comes back down only once settling anew would give
constexpr double LeadSlackHold = 10.0;    // less than this of it, for this many seconds in a row
constexpr float StallBound = 2.0f;        // L settles at most this far past the frames' need
constexpr double OpeningLeftOut = 1.0;    // seconds of play whose frames L does not settle on, once
constexpr double SettlingSpan = 1.0;      // at least this many seconds of frames have come after them

// The frame clock now; before the first frame (start-up) it is read afresh.
double frameClockNow() { return readTimer(); }

// Musical time + L, or now when that has passed, and not before the last message of the same note
// (a program change: not before anything on its channel), so the synthesizer keeps their order.
double playingTime(World& w, uint32_t message) {
    const double now = frameClockNow();
    const bool asSoonAsSent = w.audioLead.fixed && w.audioLead.seconds <= 0.0f;
    double t = asSoonAsSent ? now : std::max(musicalTime(w) + w.audioLead.seconds, now);
    NoteOrder& order = w.noteOrder;
    const int channel = message & 0x0f;
    if ((message & 0xf0) == 0xc0) {
        for (double latest : order.latest[channel]) t = std::max(t, latest);
        order.program[channel] = t;
    } else {
        if ((message & 0xf0) == 0x90) order.notePlayed = true;
        double& latest = order.latest[channel][(message >> 8) & 0x7f];
        t = std::max({t, latest, order.program[channel]});
        latest = t;
    }
    order.anyLatest = std::max(order.anyLatest, t);
    return t;
}

uint32_t recordingTick(const World& w, double playTime) {
    const double ms = std::round((playTime - w.midiStartTime) * 1000.0);
    return ms <= 0 ? 0u : ms >= 4294967295.0 ? 4294967295u : static_cast<uint32_t>(ms);
}

void send(World& w, uint32_t message) {
    const double t = playingTime(w, message);
    if (w.midiRecording) recordMidiMessage(*w.midiRecording, message, recordingTick(w, t));
    if (w.midiTap) w.midiTap(message, t);
    if (!w.midiSynth) return;
    if (w.audioLead.fixed && w.audioLead.seconds <= 0.0f)
        playOnSynth(*w.midiSynth, message, w.instrumentSlots, w.instrumentSlotCount);
    else
        playOnSynthAt(*w.midiSynth, message, t, w.instrumentSlots, w.instrumentSlotCount);
}

// BEATLANES_AUDIO_AHEAD_MS fixes the lead: milliseconds from 0 to 250, 0 for as soon as sent.
void readFixedLead(World& w) {
    const char* text = std::getenv("BEATLANES_AUDIO_AHEAD_MS");
    if (!text || !*text) return;
    char* end = nullptr;
    const double ms = std::strtod(text, &end);
    if (end == text || *end != '\0' || !(ms >= 0.0 && ms <= LongestLead * 1000.0)) {
        std::fprintf(stderr,
                     "beatlanes: BEATLANES_AUDIO_AHEAD_MS must be milliseconds from 0 to 250, not "
                     "\"%s\"; the lead follows the frame rate instead\n",
                     text);
        return;
    }
    w.audioLead.fixed = true;
    w.audioLead.seconds = static_cast<float>(ms / 1000.0);
}

// No note has been played yet and nothing waits in the synthesizer (the menu, and the silent beats
// before the first drum invader lands): a change of L cannot be heard. Once the song has begun,
// a jump in a rest would still be heard, as the groove shifting after it.
bool musicIsSilent(const World& w, double now) {
    return !w.noteOrder.notePlayed && w.queuedCount == 0 && w.noteOrder.anyLatest <= now;
}

void noteFrame(AudioLead& lead, double end, double length) {
    lead.frameEnds[lead.frameNext] = end;
    lead.frameSteps[lead.frameNext] = static_cast<float>(length);
    lead.frameNext = (lead.frameNext + 1) % FrameHistoryCapacity;
    lead.frameCount = std::min(lead.frameCount + 1, FrameHistoryCapacity);
}

// The frame length that this share of the frames ending from `since` on stay within; 0 with none.
float frameLengthSince(const AudioLead& lead, double since, double share) {
    float recent[FrameHistoryCapacity];
    int n = 0;
    for (int i = 0; i < lead.frameCount; ++i)
        if (lead.frameEnds[i] >= since) recent[n++] = lead.frameSteps[i];
    if (n == 0) return 0.0f;
    const int rank = std::min(n - 1, std::max(0, static_cast<int>(std::ceil(share * n)) - 1));
    std::nth_element(recent, recent + rank, recent + n);
    return recent[rank];
}

// 1.5 times the 95th percentile of the frames of the last four seconds: the least L that hides them.
float leadNeeded(const AudioLead& lead, double now) {
    return LeadPerFrame * frameLengthSince(lead, now - FrameWindow, 0.95);
}

// The frames L settles on: the last four seconds', less the first second of play once a second
// of frames has come after it. The switch from the menu and the first drawing of each kind of
// thing stall the renderer once (on this machine 56 to 118 ms at 60 frames a second); that says
// nothing of how it copes later, and settling on it left the sound trailing the picture by 66 ms
// and more.
double settlingSince(const AudioLead& lead, double now) {
    const double window = now - FrameWindow;
    if (lead.playSince < 0.0) return window;
    const double afterOpening = lead.playSince + OpeningLeftOut;
    return now - afterOpening >= SettlingSpan ? std::max(window, afterOpening) : window;
}

// Where L settles, within 30 to 250 ms: half as high again as 1.5 times the 99th percentile of the
// frames it settles on, but no more than twice what their 95th percentile needs. A software
// renderer's frames grow longer as more comes on screen and as the machine gets busier; in this
// machine's runs the song's slowest four seconds needed 1.4 to 1.9 times what the opening's 95th
// percentile needed, but only 0.9 to 1.4 times what its 99th did (the opening's few slow frames
// say how the machine copes with more). A stall or two would make the 99th percentile say nothing
// of the kind, hence the bound.
float leadSettled(const AudioLead& lead, double now) {
    const double since = settlingSince(lead, now);
    const float fewSlowest = frameLengthSince(lead, since, 0.99);
    const float slow = frameLengthSince(lead, since, 0.95);
    const float settled = std::min(LeadHeadroom * fewSlowest, StallBound * slow) * LeadPerFrame;
    return std::clamp(settled, ShortestLead, LongestLead);
}

// Where L heads for. Every change of L while the song plays moves the notes after it against those
// before (by a millisecond a beat, which is not heard as a stumble, but the groove is no longer
// where it was), so L settles once, before the first note, with the headroom above, and then
// stays. Should the frames come to need more than L all the same, it rises only as far as they
// need, not to a new headroom: the least the later notes can move. It comes down, to where it
// would settle now, only once that has been far below it for ten seconds in a row (the machine
// has become much quicker).
float leadAim(AudioLead& lead, float needed, float settled, double now, bool silent) {
    const bool low = settled < LeadSlack * lead.aim;
    if (!low) lead.lowSince = -1.0;
    else if (lead.lowSince < 0.0) lead.lowSince = now;
    if (silent || (low && now - lead.lowSince >= LeadSlackHold)) {
        lead.aim = settled;
        lead.lowSince = -1.0;
    } else if (needed > lead.aim) {
        lead.aim = std::min(needed, LongestLead);
    }
    return lead.aim;
}

void reportFailure(const std::string& report) {
    std::fputs("\n", stdout);
    std::fputs(report.c_str(), stdout);
    std::fputs("\n\n", stdout);
    std::fflush(stdout);
    waitForKey();
}

// A sound server that goes away and comes back is said once each way; the game plays on.
void reportOutputChange(const MidiSynth& synth, AudioOutputChange change) {
    if (change == AudioOutputChange::Lost)
        std::fprintf(stderr, "beatlanes: the sound output (%s) was lost; the game plays on silently and "
                     "tries to open it again every second\n", synthAudioDriver(synth).c_str());
    else if (change == AudioOutputChange::Back)
        std::fprintf(stderr, "beatlanes: the sound output (%s) is back\n", synthAudioDriver(synth).c_str());
}

void startMidiWith(World& w, SynthOutput output) {
    w.midiStartTime = frameClockNow();
    readFixedLead(w);
    if (const char* path = std::getenv("BEATLANES_RECORD_MIDI"); path && *path)
        w.midiRecording = startMidiRecording(path);
    SynthInstrument needed[GameSoundCount];
    for (int i = 0; i < GameSoundCount; ++i) needed[i] = {GameSounds[i].bank, GameSounds[i].program, GameSounds[i].name};
    w.midiSynth.reset();
    try {
        w.midiSynth = openSynth(output, needed, GameSoundCount);
        followSynthClock(*w.midiSynth, frameClockNow(), true);  // where the two clocks stand now
    } catch (const MidiFailure& failure) {
        reportFailure(failure.report);
    } catch (const std::exception& error) {
        reportFailure(midiFailure(MidiErrorInternal,
                                  std::string("The synthesizer could not be started: ") + error.what() +
                                      "\nThe game plays on without sound.",
                                  "startMidi()", __LINE__)
                          .report);
    } catch (...) {
        reportFailure(midiFailure(MidiErrorInternal,
                                  "The synthesizer could not be started.\nThe game plays on without sound.",
                                  "startMidi()", __LINE__)
                          .report);
    }
}

}  // namespace

void setMidiTap(World& w, MidiTap tap) {
    if (!tap) {
        w.midiTap = nullptr;
        return;
    }
    w.midiTap = [tap = std::move(tap)](uint32_t message, double) { tap(message); };
}
void setMidiTap(World& w, TimedMidiTap tap) { w.midiTap = std::move(tap); }

void startMidi(World& w) { startMidiWith(w, SynthOutput::Speakers); }
void startMidiOffline(World& w) { startMidiWith(w, SynthOutput::Offline); }

int32_t loadInstrument(World& w, int32_t collectionIndex) {
    for (int32_t slot = 0; slot < w.instrumentSlotCount; ++slot)
        if (w.instrumentSlots[slot].collectionIndex == collectionIndex) return slot;
    if (w.instrumentSlotCount >= InstrumentSlotCapacity) return -1;
    const GameSound& instrument = instrumentFor(collectionIndex);
    const int32_t slot = w.instrumentSlotCount++;
    w.instrumentSlots[slot] = {collectionIndex, instrument.bank, instrument.program, instrument.drumKit};
    return slot;
}

// Selecting each program here also loads its samples, so that none is loaded during play.
void setupChannels(World& w) {
    for (const ChannelPlan& plan : Channels) {
        const int32_t slot = loadInstrument(w, plan.collectionIndex);
        if (slot >= 0) sendProgramChange(w, plan.channel, slot);
    }
}

void sendProgramChange(World& w, int32_t channel, int32_t program) {
    send(w, packShortMessage(0xC0, channel, program, 0));
}
void sendNoteOn(World& w, int32_t channel, int32_t note, int32_t velocity) {
    send(w, packShortMessage(0x90, channel, note, velocity));
}
void sendNoteOff(World& w, int32_t channel, int32_t note) {
    send(w, packShortMessage(0x80, channel, note, 0));
}

double musicalTime(const World& w) {
    if (w.lastFrameTime < 0.0) return frameClockNow();
    if (!(w.noteStep > 0.0f) || w.noteLag == 0.0f) return w.lastFrameTime;
    // The frame's game-time step spread evenly over the real time since the frame before, so
    // that slow time, the time keys and the step limits all convert alike.
    return w.lastFrameTime - static_cast<double>(w.noteLag) / w.noteStep * w.frameRealStep;
}

void updateMidiTiming(World& w) {
    const double now = w.lastFrameTime >= 0.0 ? w.lastFrameTime : frameClockNow();
    AudioLead& lead = w.audioLead;
    if (w.lastFrameTime >= 0.0) noteFrame(lead, w.lastFrameTime, w.frameRealStep);
    if (w.inMenu) lead.playSince = -1.0;
    else if (lead.playSince < 0.0) lead.playSince = now;
    const bool silent = musicIsSilent(w, now);
    if (!lead.fixed) {
        const float target = leadAim(lead, leadNeeded(lead, now), leadSettled(lead, now), now, silent);
        if (silent) {
            lead.seconds = target;
        } else if (w.beatIndex > lead.beatSeen) {
            // A step of 1 ms a beat is not heard as a stumble.
            const float most = LeadStepPerBeat * static_cast<float>(w.beatIndex - lead.beatSeen);
            lead.seconds += std::clamp(target - lead.seconds, -most, most);
        }
    }
    lead.beatSeen = w.beatIndex;
    if (w.midiSynth) reportOutputChange(*w.midiSynth, followSynthClock(*w.midiSynth, frameClockNow(), silent));
}

float audioLead(const World& w) { return w.audioLead.seconds; }

uint32_t packShortMessage(int32_t status, int32_t channel, int32_t data1, int32_t data2) {
    const uint32_t statusByte = (static_cast<uint32_t>(status) | static_cast<uint32_t>(channel)) & 0xff;
    return statusByte | ((static_cast<uint32_t>(data1) & 0xff) << 8) |
           ((static_cast<uint32_t>(data2) & 0xff) << 16);
}

void stopMidi(World& w) {
    if (w.midiRecording) finishMidiRecording(*w.midiRecording);
    w.midiRecording.reset();
    if (w.midiSynth) closeSynth(*w.midiSynth);
    w.midiSynth.reset();
}
