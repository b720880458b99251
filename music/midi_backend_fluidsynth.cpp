// The FluidSynth back end: the only unit that talks to FluidSynth. It opens the synthesizer with
// a General MIDI SoundFont, starts the audio output with small buffers so that a note reaches the
// speaker within about 10 ms, and turns the game's short messages into synthesizer calls.
//
// FluidSynth's own log is kept off the console: the only thing the game prints is the report of a
// failed start-up, and the last error FluidSynth logged goes into that report.
#include <dlfcn.h>
#include <fluidsynth.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/world.h"
#include "music/midi_backend.h"

struct MidiSynth {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    fluid_audio_driver_t* driver = nullptr;
    int soundFontId = -1;
    std::string soundFontPath;
};

namespace {

constexpr double SampleRate = 44100.0;
// ALSA and PulseAudio: two periods of 128 frames, 5.8 ms of buffered sound.
constexpr int LowLatencyPeriodSize = 128;
constexpr int LowLatencyPeriods = 2;
// The file driver writes one period per timer tick of whole milliseconds: 441 frames are exactly
// 10 ms, so the WAV keeps pace with the wall clock.
constexpr int FilePeriodSize = 441;
const char* const DefaultAudioFile = "beatlanes.wav";

char lastFluidError[512] = "";

void keepLastError(int, const char* message, void*) {
    std::snprintf(lastFluidError, sizeof lastFluidError, "%s", message ? message : "");
}

void quietFluidLog() {
    fluid_set_log_function(FLUID_PANIC, keepLastError, nullptr);
    fluid_set_log_function(FLUID_ERR, keepLastError, nullptr);
    fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
    fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
    fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
}

// ALSA's library writes its own complaints (a missing card, say) straight to standard error. It is
// loaded with FluidSynth; when it is, give it a handler that says nothing. The failure itself still
// reaches the player through the report.
void quietAlsaErrorHandler(const char*, int, const char*, int, const char*, ...) {}

void quietAlsaLog() {
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    void* symbol = dlsym(RTLD_DEFAULT, "snd_lib_error_set_handler");
    if (symbol) reinterpret_cast<SetHandler>(symbol)(quietAlsaErrorHandler);
}

std::string fluidSaid() {
    if (!*lastFluidError) return "";
    return std::string("\nFluidSynth said: ") + lastFluidError;
}

bool isRegularFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string joined(const std::vector<std::string>& items, const char* separator) {
    std::string out;
    for (const std::string& item : items) out += (out.empty() ? "" : separator) + item;
    return out;
}

const char* environment(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

std::string findSoundFont() {
    const char* requested = environment("BEATLANES_SOUNDFONT");
    const std::vector<std::string> candidates = soundFontCandidates(requested);
    for (const std::string& path : candidates)
        if (isRegularFile(path)) return path;
    if (requested)
        throw midiFailure(MidiErrorNoSoundFont,
                          "BEATLANES_SOUNDFONT names a SoundFont that does not exist:\n  " +
                              candidates[0] +
                              "\nSet it to a General MIDI SoundFont (.sf2 or .sf3), or unset it to "
                              "use the one\nfrom the Debian package fluid-soundfont-gm. The game "
                              "plays on without sound.",
                          "findSoundFont()", __LINE__);
    throw midiFailure(MidiErrorNoSoundFont,
                      "No General MIDI SoundFont was found. Tried:\n  " + joined(candidates, "\n  ") +
                          "\nInstall the Debian package fluid-soundfont-gm, or set "
                          "BEATLANES_SOUNDFONT\nto a General MIDI SoundFont (.sf2 or .sf3). The game "
                          "plays on without sound.",
                      "findSoundFont()", __LINE__);
}

void configureSynth(MidiSynth& s) {
    fluid_settings_setnum(s.settings, "synth.sample-rate", SampleRate);
    // FluidSynth's own gain (0.2) leaves the game about 6 dB quieter than other games; this one
    // puts busy play near -20 LUFS with its true peak well under full scale (see the README).
    fluid_settings_setnum(s.settings, "synth.gain", synthGain(environment("BEATLANES_VOLUME")));
    // Measured at well under 1 % of one core for a dozen notes (see the music benchmark):
    // cheap, and the instruments sound as their SoundFont means them to.
    fluid_settings_setint(s.settings, "synth.reverb.active", 1);
    fluid_settings_setint(s.settings, "synth.chorus.active", 1);
    // Load samples only for the presets that get selected; all six are selected before play
    // begins, so nothing is loaded during play. SF3 samples would be decoded on every load, which
    // is slower than taking them all at once.
    fluid_settings_setint(s.settings, "synth.dynamic-sample-loading",
                          isCompressedSoundFont(s.soundFontPath) ? 0 : 1);
}

void loadSoundFont(MidiSynth& s, const SynthInstrument* needed, int neededCount) {
    // Presets are not reset: channels stay empty until the game selects their instruments, so no
    // sample of an unused preset is ever loaded.
    s.soundFontId = fluid_synth_sfload(s.synth, s.soundFontPath.c_str(), 0);
    if (s.soundFontId == FLUID_FAILED)
        throw midiFailure(MidiErrorSoundFontUnread,
                          "The SoundFont could not be read:\n  " + s.soundFontPath +
                              "\nReinstall fluid-soundfont-gm, or set BEATLANES_SOUNDFONT to "
                              "another General MIDI\nSoundFont (.sf2 or .sf3). The game plays on "
                              "without sound." + fluidSaid(),
                          "fluid_synth_sfload()", __LINE__);
    fluid_sfont_t* soundFont = fluid_synth_get_sfont_by_id(s.synth, s.soundFontId);
    std::vector<std::string> missing;
    for (int i = 0; i < neededCount; ++i) {
        if (soundFont && fluid_sfont_get_preset(soundFont, needed[i].bank, needed[i].program)) continue;
        missing.push_back(std::string(needed[i].name) + " (bank " + std::to_string(needed[i].bank) +
                          ", program " + std::to_string(needed[i].program) + ")");
    }
    if (!missing.empty())
        throw midiFailure(MidiErrorNotGeneralMidi,
                          "The SoundFont is not a General MIDI SoundFont:\n  " + s.soundFontPath +
                              "\nIt lacks " + joined(missing, ", ") +
                              ".\nSet BEATLANES_SOUNDFONT to a General MIDI SoundFont, or unset it "
                              "to use the one\nfrom the Debian package fluid-soundfont-gm. The game "
                              "plays on without sound.",
                          "fluid_sfont_get_preset()", __LINE__);
}

void configureDriver(MidiSynth& s, const std::string& driver) {
    fluid_settings_setstr(s.settings, "audio.driver", driver.c_str());
    if (driver == "file") {
        const char* file = environment("BEATLANES_AUDIO_FILE");
        fluid_settings_setstr(s.settings, "audio.file.name", file ? file : DefaultAudioFile);
        fluid_settings_setstr(s.settings, "audio.file.type", "wav");
        fluid_settings_setint(s.settings, "audio.period-size", FilePeriodSize);
        return;
    }
    fluid_settings_setint(s.settings, "audio.period-size", LowLatencyPeriodSize);
    fluid_settings_setint(s.settings, "audio.periods", LowLatencyPeriods);
    // Without this PulseAudio would grow the buffer to its own liking, far past 10 ms.
    fluid_settings_setint(s.settings, "audio.pulseaudio.adjust-latency", 0);
}

void startAudio(MidiSynth& s) {
    const std::vector<std::string> drivers = audioDriverCandidates(environment("BEATLANES_AUDIO_DRIVER"));
    std::string said;
    for (const std::string& driver : drivers) {
        lastFluidError[0] = '\0';
        configureDriver(s, driver);
        s.driver = new_fluid_audio_driver(s.settings, s.synth);
        if (s.driver) return;
        said += "\n  " + driver + ": " + (*lastFluidError ? lastFluidError : "failed");
    }
    const bool requested = drivers.size() == 1;
    throw midiFailure(MidiErrorNoAudioDriver,
                      std::string("No audio output could be opened. Tried:") + said +
                          (requested ? "\nBEATLANES_AUDIO_DRIVER asked for this driver; set it to "
                                       "another FluidSynth driver\n(pulseaudio, alsa, jack, sdl2, or "
                                       "file with BEATLANES_AUDIO_FILE naming a WAV),\nor unset it."
                                     : "\nStart the desktop's sound server (PulseAudio or PipeWire), "
                                       "check that a sound card\nis present, or set "
                                       "BEATLANES_AUDIO_DRIVER to another FluidSynth driver (jack, "
                                       "sdl2,\nor file with BEATLANES_AUDIO_FILE naming a WAV).") +
                          " The game plays on without sound.",
                      "new_fluid_audio_driver()", __LINE__);
}

void releaseSynth(MidiSynth* s) {
    closeSynth(*s);
    delete s;
}

}  // namespace

std::shared_ptr<MidiSynth> openSynth(SynthOutput output, const SynthInstrument* needed,
                                     int neededCount) {
    quietFluidLog();
    quietAlsaLog();
    lastFluidError[0] = '\0';
    std::shared_ptr<MidiSynth> s(new MidiSynth, releaseSynth);
    s->soundFontPath = findSoundFont();
    s->settings = new_fluid_settings();
    if (!s->settings)
        throw midiFailure(MidiErrorSettings, "FluidSynth could not make its settings." + fluidSaid(),
                          "new_fluid_settings()", __LINE__);
    configureSynth(*s);
    s->synth = new_fluid_synth(s->settings);
    if (!s->synth)
        throw midiFailure(MidiErrorSynthesizer,
                          "FluidSynth could not create its synthesizer. Check that libfluidsynth3 is "
                          "installed\nand that the machine has memory to spare. The game plays on "
                          "without sound." + fluidSaid(),
                          "new_fluid_synth()", __LINE__);
    loadSoundFont(*s, needed, neededCount);
    if (output == SynthOutput::Speakers) startAudio(*s);
    return s;
}

void playOnSynth(MidiSynth& s, uint32_t message, const InstrumentSlot* slots, int slotCount) {
    if (!s.synth) return;
    const int status = message & 0xf0;
    const int channel = message & 0x0f;
    const int data1 = (message >> 8) & 0xff;
    const int data2 = (message >> 16) & 0xff;
    switch (status) {
        case 0x90: fluid_synth_noteon(s.synth, channel, data1, data2); break;
        case 0x80: fluid_synth_noteoff(s.synth, channel, data1); break;
        case 0xc0: {
            if (data1 >= slotCount) break;
            const InstrumentSlot& slot = slots[data1];
            // Channel 10 is not the General MIDI drum channel, so the kit's channel is made one
            // here, before the kit is selected. Nothing resets the synthesizer afterwards; a
            // reset would have to select every channel's instrument again.
            fluid_synth_set_channel_type(s.synth, channel,
                                         slot.drumKit ? CHANNEL_TYPE_DRUM : CHANNEL_TYPE_MELODIC);
            fluid_synth_program_select(s.synth, channel, s.soundFontId, slot.bank, slot.program);
            break;
        }
        default: break;  // the game sends no other message
    }
}

void renderSynth(MidiSynth& s, float* left, float* right, int frames) {
    if (s.synth) fluid_synth_write_float(s.synth, frames, left, 0, 1, right, 0, 1);
}

const std::string& synthSoundFontPath(const MidiSynth& s) { return s.soundFontPath; }

void closeSynth(MidiSynth& s) {
    // The driver goes first: it stops pulling sound and completes a WAV it was writing.
    if (s.driver) delete_fluid_audio_driver(s.driver);
    if (s.synth) delete_fluid_synth(s.synth);
    if (s.settings) delete_fluid_settings(s.settings);
    s.driver = nullptr;
    s.synth = nullptr;
    s.settings = nullptr;
}
