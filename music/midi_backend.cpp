// The parts of the synthesizer back end that need no FluidSynth: where the SoundFont is looked
// for, which audio drivers are tried, and how a start-up failure is written up for the player.
#include "music/midi_backend.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "render/textures.h"  // the game's data files are looked for where its pictures are

namespace {

const char* const DebianSoundFonts[] = {
    "/usr/share/sounds/sf2/FluidR3_GM.sf2",
    "/usr/share/sounds/sf2/default-GM.sf2",
    "/usr/share/sounds/sf2/TimGM6mb.sf2",
};

// A desktop sound server first (PulseAudio, or PipeWire speaking its protocol), then the card.
const char* const DefaultAudioDrivers[] = {"pulseaudio", "alsa"};

struct ErrorName {
    MidiErrorCode code;
    const char* name;
};

const ErrorName ErrorNames[] = {
    {MidiErrorNoSoundFont,     "MIDI_E_NO_SOUNDFONT"},
    {MidiErrorSettings,        "MIDI_E_SETTINGS"},
    {MidiErrorSynthesizer,     "MIDI_E_SYNTHESIZER"},
    {MidiErrorSoundFontUnread, "MIDI_E_SOUNDFONT_UNREADABLE"},
    {MidiErrorNotGeneralMidi,  "MIDI_E_NOT_GENERAL_MIDI"},
    {MidiErrorNoAudioDriver,   "MIDI_E_NO_AUDIO_DRIVER"},
    {MidiErrorInternal,        "MIDI_E_INTERNAL"},
};

const char* errorName(MidiErrorCode code) {
    for (const ErrorName& entry : ErrorNames)
        if (entry.code == code) return entry.name;
    return "MIDI_E_INTERNAL";
}

bool isSet(const char* value) { return value && *value; }

}  // namespace

std::string formatMidiReport(uint32_t code, const char* name, const std::string& description,
                             const char* operation, int line) {
    const std::string explained = std::string(name) + ": " + description;
    const char* layout = "Error code: 0x%.8x \n%s\nMember function: %s \nLine: %d";
    const int length = std::snprintf(nullptr, 0, layout, code, explained.c_str(), operation, line);
    if (length < 0) return explained;
    std::string report(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(&report[0], report.size(), layout, code, explained.c_str(), operation, line);
    report.resize(static_cast<size_t>(length));
    return report;
}

MidiFailure midiFailure(MidiErrorCode code, const std::string& description, const char* operation,
                        int line) {
    return {code, formatMidiReport(code, errorName(code), description, operation, line)};
}

std::vector<std::string> soundFontCandidates(const char* overridePath) {
    if (isSet(overridePath)) return {overridePath};
    std::vector<std::string> paths = imageSearchPaths(GameSoundFont, programDirectory());
    paths.insert(paths.end(), std::begin(DebianSoundFonts), std::end(DebianSoundFonts));
    return paths;
}

std::vector<std::string> audioDriverCandidates(const char* requested) {
    if (isSet(requested)) return {requested};
    return {std::begin(DefaultAudioDrivers), std::end(DefaultAudioDrivers)};
}

double synthGain(const char* volumeSetting) {
    if (!isSet(volumeSetting)) return FullVolumeGain;
    char* end = nullptr;
    errno = 0;
    const long volume = std::strtol(volumeSetting, &end, 10);
    if (end == volumeSetting || *end != '\0' || errno == ERANGE) return FullVolumeGain;
    const long held = volume < 0 ? 0 : volume > 100 ? 100 : volume;
    return FullVolumeGain * static_cast<double>(held) / 100.0;
}

// A SoundFont is a RIFF "sfbk" file whose INFO list opens with the "ifil" version chunk; SF3
// files carry major version 3.
bool isCompressedSoundFont(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    unsigned char head[36] = {};
    const size_t got = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    if (got < sizeof head) return false;
    if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "sfbk", 4) != 0) return false;
    if (std::memcmp(head + 12, "LIST", 4) != 0 || std::memcmp(head + 20, "INFO", 4) != 0) return false;
    if (std::memcmp(head + 24, "ifil", 4) != 0) return false;
    const int major = head[32] | (head[33] << 8);
    return major == 3;
}
