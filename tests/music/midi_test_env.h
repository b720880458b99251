// Test helpers for the MIDI tests: environment variables set for one test and put back after it,
// standard input away from any terminal (so that a failure report never waits for a key), and a
// scratch directory.
#pragma once
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "music/midi_backend.h"

struct ScopedEnvironment {
    std::vector<std::pair<std::string, std::string>> saved;  // name, value ("\x01" if unset)
    int savedStdin = -1;

    ScopedEnvironment() {
        savedStdin = dup(STDIN_FILENO);
        const int null = open("/dev/null", O_RDONLY);
        dup2(null, STDIN_FILENO);
        close(null);
        for (const char* name : {"BEATLANES_SOUNDFONT", "BEATLANES_AUDIO_DRIVER", "BEATLANES_AUDIO_FILE",
                                 "BEATLANES_RECORD_MIDI", "BEATLANES_VOLUME", "BEATLANES_AUDIO_AHEAD_MS"}) {
            const char* value = std::getenv(name);
            saved.push_back({name, value ? value : "\x01"});
            unsetenv(name);
        }
    }
    ~ScopedEnvironment() {
        for (const auto& [name, value] : saved) {
            if (value == "\x01")
                unsetenv(name.c_str());
            else
                setenv(name.c_str(), value.c_str(), 1);
        }
        dup2(savedStdin, STDIN_FILENO);
        close(savedStdin);
    }
    void set(const char* name, const std::string& value) { setenv(name, value.c_str(), 1); }
};

struct ScratchDirectory {
    std::filesystem::path path;
    ScratchDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "beatlanes-midi-XXXXXX").string();
        if (mkdtemp(&pattern[0])) path = pattern;
    }
    ~ScratchDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string file(const char* name) const { return (path / name).string(); }
};

inline std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The SoundFont the game picks when none is named, or empty when none is installed.
inline std::string defaultSoundFont() {
    for (const std::string& path : soundFontCandidates(nullptr))
        if (std::filesystem::is_regular_file(path)) return path;
    return "";
}
