// The synthesizer behind MIDI output: an embedded FluidSynth that plays a General MIDI SoundFont
// through the system's sound server, or renders offline for tests and benchmarks.
//
// Only midi_out calls this. Every start-up failure is thrown as a MidiFailure carrying the
// console report; midi_out catches it and plays on silently. The FluidSynth calls themselves live
// in midi_backend_fluidsynth.cpp; SoundFont lookup, driver choice and the report live in
// midi_backend.cpp.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct InstrumentSlot;
struct MidiSynth;  // FluidSynth's settings, synthesizer, SoundFont and audio driver

// A start-up failure: our code and the finished report, "Error code: ... Line: n".
struct MidiFailure {
    uint32_t code = 0;
    std::string report;
};

// Our failure codes and their symbolic names.
enum MidiErrorCode : uint32_t {
    MidiErrorNoSoundFont      = 0x80bea701,
    MidiErrorSettings         = 0x80bea702,
    MidiErrorSynthesizer      = 0x80bea703,
    MidiErrorSoundFontUnread  = 0x80bea704,
    MidiErrorNotGeneralMidi   = 0x80bea705,
    MidiErrorNoAudioDriver    = 0x80bea706,
    MidiErrorInternal         = 0x80bea7ff,
};

// "Error code: 0x%.8x \n<name>: <description>\nMember function: <operation> \nLine: <line>".
std::string formatMidiReport(uint32_t code, const char* name, const std::string& description,
                             const char* operation, int line);
MidiFailure midiFailure(MidiErrorCode code, const std::string& description, const char* operation,
                        int line);

// The game's own SoundFont, made at build time from the installed one and holding only what the
// game plays (tools/make_soundfont.cpp); it sits with the pictures.
constexpr const char GameSoundFont[] = "sounds.sf2";
// Where to look for the SoundFont: the path in BEATLANES_SOUNDFONT alone when it is set, else the
// game's own SoundFont where the pictures are looked for, then the General MIDI SoundFonts Debian
// installs, best first.
std::vector<std::string> soundFontCandidates(const char* overridePath);
// The audio drivers to try in turn: the one named in BEATLANES_AUDIO_DRIVER alone when it is set,
// else the sound server and then the sound card. Writing a file or using JACK is only ever asked.
std::vector<std::string> audioDriverCandidates(const char* requested);
// The synthesizer's gain: the game's level at BEATLANES_VOLUME 100 (or unset), scaled by the
// setting, 0 to 100 in proportion; numbers outside are held to it, anything else counts as unset.
constexpr double FullVolumeGain = 0.37;
double synthGain(const char* volumeSetting);
// True for an SF3 file (compressed samples), read from the file's version field.
bool isCompressedSoundFont(const std::string& path);

// A General MIDI sound the game needs from the SoundFont.
struct SynthInstrument {
    int32_t bank;
    int32_t program;
    const char* name;
};

enum class SynthOutput {
    Speakers,  // the audio driver chosen from the environment
    Offline,   // no audio driver; sound is pulled with renderSynth
};

// Opens the synthesizer with the SoundFont from the environment, checks that it holds every
// needed instrument, and starts the audio output. Throws MidiFailure.
std::shared_ptr<MidiSynth> openSynth(SynthOutput output, const SynthInstrument* needed,
                                     int neededCount);
// Plays one packed short message at once; a program change selects the instrument of that slot
// (a drum kit also makes its channel a drum channel). A message the synthesizer refuses is lost.
void playOnSynth(MidiSynth& synth, uint32_t message, const InstrumentSlot* slots, int slotCount);
// Plays it at playTime (frame clock seconds) on the synthesizer's own sample clock, through its
// sequencer: at once if that moment has been rendered already. Messages for the same note, and a
// program change with its channel's notes, sound in the order they were given.
void playOnSynthAt(MidiSynth& synth, uint32_t message, double playTime, const InstrumentSlot* slots,
                   int slotCount);
// What became of the audio output since the last follow.
enum class AudioOutputChange {
    None,
    Lost,  // the sample clock stood still for a second: the output is closed, reopened later
    Back,  // a closed output opened again
};

// Once a frame: lets the mapping of the frame clock onto the sample clock follow the drift of the
// two. now: frame clock seconds. While the music is silent (nothing played yet, nothing waits) it
// goes straight to where the sample clock stands; otherwise it stays put while that is within 1 ms
// behind it or 5 ms ahead, beyond moves by at most 5 ms a second, and is never left more than
// 10 ms from it.
// It also watches the audio output: a sound server that went away stops the sample clock; then the
// output is closed, what waited to be played is dropped, and every second it is opened again.
AudioOutputChange followSynthClock(MidiSynth& synth, double now, bool silent);
// The audio driver in use ("pulseaudio", "alsa", ...), empty for offline rendering.
std::string synthAudioDriver(const MidiSynth& synth);
// The synthesizer's sample clock (seconds of sound rendered) and where on it the frame clock's
// time t falls.
double synthClock(const MidiSynth& synth);
double synthTimeOf(const MidiSynth& synth, double t);
// Renders frames of stereo sound from an offline synthesizer.
void renderSynth(MidiSynth& synth, float* left, float* right, int frames);
const std::string& synthSoundFontPath(const MidiSynth& synth);
// Stops the audio output (a WAV being written is completed) and releases the synthesizer.
void closeSynth(MidiSynth& synth);
