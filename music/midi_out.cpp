// MIDI output: placeholder until the synthesizer layer lands; every send is silent.
#include "music/midi_out.h"

void startMidi(World&) {}
void setupChannels(World&) {}
int32_t loadInstrument(World&, int32_t) { return 0; }
void sendProgramChange(World&, int32_t, int32_t) {}
void sendNoteOn(World&, int32_t, int32_t, int32_t) {}
void sendNoteOff(World&, int32_t, int32_t) {}

uint32_t packShortMessage(int32_t status, int32_t channel, int32_t data1, int32_t data2) {
    const uint32_t statusByte = (static_cast<uint32_t>(status) | static_cast<uint32_t>(channel)) & 0xff;
    return statusByte | ((static_cast<uint32_t>(data1) & 0xff) << 8) |
           ((static_cast<uint32_t>(data2) & 0xff) << 16);
}
void stopMidi(World&) {}
