// MIDI output: the one path from the game to the loudspeaker. Each message goes, in this order,
// to the song recording, to the tap and to the synthesizer; without a synthesizer (start-up
// failed, or was never done) it reaches only the first two, which makes the silent back end.
//
// The game names its six instruments by collection index. The table below says which General
// MIDI sound plays each one; the slot a program change selects is translated back into that sound
// by the synthesizer back end.
#include "music/midi_out.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "game/world.h"
#include "music/midi_backend.h"
#include "music/midi_channels.h"
#include "music/midi_recording.h"

namespace {

struct GameInstrument {
    int32_t collectionIndex;
    SynthInstrument sound;
    bool drumKit;
};

const GameInstrument Instruments[] = {
    // index   bank  program  General MIDI sound         drum kit   what it plays
    {  75,   {   0,   38,     "Synth Bass 1"        },   false },  // bass line
    {  76,   {   0,   33,     "Fingered Bass"       },   false },  // bass line doubled
    { 101,   {   0,   80,     "Square Lead"         },   false },  // power shot and ghost echo
    {  13,   {   0,   13,     "Xylophone"           },   false },  // weak-shot chord
    { 226,   { 128,    0,     "Standard Drum Kit"   },   true  },  // all percussion
    { 184,   {   0,   14,     "Tubular Bells"       },   false },  // slow-time warning
};
constexpr int InstrumentCount = sizeof Instruments / sizeof Instruments[0];

// An index the table does not know still gets a slot; it plays the General MIDI piano.
const GameInstrument UnknownInstrument = {0, {0, 0, "Acoustic Grand Piano"}, false};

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

const GameInstrument& instrumentFor(int32_t collectionIndex) {
    for (const GameInstrument& instrument : Instruments)
        if (instrument.collectionIndex == collectionIndex) return instrument;
    return UnknownInstrument;
}

void send(World& w, uint32_t message) {
    if (w.midiRecording) recordMidiMessage(*w.midiRecording, message, midiRecordingTick(*w.midiRecording));
    if (w.midiTap) w.midiTap(message);
    if (w.midiSynth) playOnSynth(*w.midiSynth, message, w.instrumentSlots, w.instrumentSlotCount);
}

// One key press, unechoed, so that the player has read the report before play begins. Without a
// terminal there is nobody to press it.
void waitForKey() {
    if (!isatty(STDIN_FILENO)) return;
    termios saved;
    if (tcgetattr(STDIN_FILENO, &saved) != 0) return;
    termios raw = saved;
    raw.c_lflag &= ~(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    char key = 0;
    while (read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR) {
    }
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}

void reportFailure(const std::string& report) {
    std::fputs("\n", stdout);
    std::fputs(report.c_str(), stdout);
    std::fputs("\n\n", stdout);
    std::fflush(stdout);
    waitForKey();
}

void startMidiWith(World& w, SynthOutput output) {
    if (const char* path = std::getenv("BEATLANES_RECORD_MIDI"); path && *path)
        w.midiRecording = startMidiRecording(path);
    SynthInstrument needed[InstrumentCount];
    for (int i = 0; i < InstrumentCount; ++i) needed[i] = Instruments[i].sound;
    w.midiSynth.reset();
    try {
        w.midiSynth = openSynth(output, needed, InstrumentCount);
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

void setMidiTap(World& w, MidiTap tap) { w.midiTap = std::move(tap); }

void startMidi(World& w) { startMidiWith(w, SynthOutput::Speakers); }
void startMidiOffline(World& w) { startMidiWith(w, SynthOutput::Offline); }

int32_t loadInstrument(World& w, int32_t collectionIndex) {
    for (int32_t slot = 0; slot < w.instrumentSlotCount; ++slot)
        if (w.instrumentSlots[slot].collectionIndex == collectionIndex) return slot;
    if (w.instrumentSlotCount >= InstrumentSlotCapacity) return -1;
    const GameInstrument& instrument = instrumentFor(collectionIndex);
    const int32_t slot = w.instrumentSlotCount++;
    w.instrumentSlots[slot] = {collectionIndex, instrument.sound.bank, instrument.sound.program,
                               instrument.drumKit};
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
