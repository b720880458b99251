// Writes the sound of busy play to a WAV for the loudness measurement (bench/sound_level.sh):
// a normal game, power shots held, a weak shot every third beat, the cannon on the nearest
// invader or capsule, rendered offline by the game's own synthesizer settings.
//
//     sound_level OUT.wav [SECONDS]      (120 s when not given)
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "support/busy_player.h"

namespace {

void put32(FILE* f, uint32_t v) { std::fwrite(&v, 4, 1, f); }
void put16(FILE* f, uint16_t v) { std::fwrite(&v, 2, 1, f); }

// 32-bit float samples, so that anything past full scale shows in the measurement.
bool writeFloatWav(const char* path, const BusyPlay& play) {
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    const uint32_t frames = static_cast<uint32_t>(play.left.size());
    const uint32_t dataBytes = frames * 2 * 4;
    std::fwrite("RIFF", 1, 4, f);
    put32(f, 36 + dataBytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    put32(f, 16);
    put16(f, 3);  // IEEE float
    put16(f, 2);
    put32(f, 44100);
    put32(f, 44100 * 2 * 4);
    put16(f, 2 * 4);
    put16(f, 32);
    std::fwrite("data", 1, 4, f);
    put32(f, dataBytes);
    for (uint32_t i = 0; i < frames; ++i) {
        std::fwrite(&play.left[i], 4, 1, f);
        std::fwrite(&play.right[i], 4, 1, f);
    }
    return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: sound_level OUT.wav [SECONDS]\n");
        return 2;
    }
    const double seconds = argc > 2 ? std::atof(argv[2]) : 120.0;
    BusyPlay play = startBusyPlay(7);
    if (!play.synthesizer) {
        std::fprintf(stderr, "sound_level: no synthesizer (is a General MIDI SoundFont installed?)\n");
        return 1;
    }
    float peak = 0;
    playBusily(play, seconds, true, &peak);
    std::printf("%.0f s of busy play: %d kills, %.1f s of slow time, sample peak %.3f\n", seconds, play.kills,
                play.slowTimeSeconds, peak);
    return writeFloatWav(argv[1], play) ? 0 : 1;
}
