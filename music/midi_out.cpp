// MIDI output: placeholder until the synthesizer layer lands; every send is silent.
#include "music/midi_out.h"

#include "game/world.h"

static void send(World& w, uint32_t message) {
    if (w.midiTap) w.midiTap(message);
}

void setMidiTap(World& w, MidiTap tap) { w.midiTap = std::move(tap); }
void startMidi(World&) {}
void setupChannels(World&) {}
int32_t loadInstrument(World&, int32_t) { return 0; }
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
void stopMidi(World&) {}
