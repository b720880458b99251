// The song recording: every message the game sends, written to a Standard MIDI File as it is sent
// (format 0, one track, 500 ticks a quarter note at 500 000 us a quarter, so a tick is one
// millisecond since the recording began), stamped with the time it plays. Asked for with
// BEATLANES_RECORD_MIDI.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

struct MidiRecording;

// Creates the file and writes its header; the clock starts now. A file that cannot be created
// gets one line on standard error, and the result is none: the game goes on without recording.
std::shared_ptr<MidiRecording> startMidiRecording(const std::string& path);
// Milliseconds since the recording began.
uint32_t midiRecordingTick(const MidiRecording& recording);
// Writes one packed short message at the given tick. Messages are sent in musical order, not
// always in time order (a frame's note offs may be due after its beat's notes), so a message
// goes in after every event at or before its tick, among the last few seconds' events; one
// earlier than all of those counts as the earliest of them.
void recordMidiMessage(MidiRecording& recording, uint32_t message, uint32_t tick);
// Ends the track and completes the file. Later calls, and later messages, do nothing. Also run
// when the recording is released and, for the latest recording, when the process exits.
void finishMidiRecording(MidiRecording& recording);
