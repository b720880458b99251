// How far each note of a sound recording lies from where a reference puts it: the game's sound (a
// WAV from the file driver, or a capture from the sound server) against an offline rendering of
// the same song with every note snapped to the beat grid. Both come from the same synthesizer and
// SoundFont, so each note starts with the same attack in both; the place where the sound's energy
// rises fastest near the note, in each, says where the note starts, and the difference is its
// timing error. (The waveforms themselves differ a little: the chorus's sweep depends on when
// the synthesizer started.)
//
//   sound_timing GAME.wav REFERENCE.wav ONSETS
//
// ONSETS holds one reference time a line, in milliseconds. Prints one line a note,
// "reference_ms shift_ms", then a summary. The whole recording's shift against the reference
// (where the game's sound began) is found first, from the first note's waveform, and taken off.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int Rate = 44100;

// The left channel (or the only one) of a 16-bit PCM WAV, as floats.
bool readWav(const char* path, std::vector<float>& samples) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 44 || std::string(bytes.begin(), bytes.begin() + 4) != "RIFF") return false;
    auto u16 = [&](size_t at) { return bytes[at] | bytes[at + 1] << 8; };
    auto u32 = [&](size_t at) { return uint32_t(u16(at)) | uint32_t(u16(at + 2)) << 16; };
    size_t at = 12;
    int channels = 0, bits = 0;
    while (at + 8 <= bytes.size()) {
        const std::string id(bytes.begin() + at, bytes.begin() + at + 4);
        uint32_t size = u32(at + 4);
        if (id == "fmt ") {
            channels = u16(at + 10);
            bits = u16(at + 22);
        } else if (id == "data") {
            if (bits != 16 || channels < 1) return false;
            // A writer that was stopped may leave the size unset: take what is there.
            if (size == 0 || at + 8 + size > bytes.size()) size = static_cast<uint32_t>(bytes.size() - at - 8);
            const size_t frames = size / (2 * channels);
            samples.resize(frames);
            for (size_t i = 0; i < frames; ++i)
                samples[i] = static_cast<int16_t>(u16(at + 8 + 2 * channels * i)) / 32768.0f;
            return true;
        }
        at += 8 + size + (size & 1);
    }
    return false;
}

// Normalised correlation of game[from + shift ...] with reference[from ...] over `length` samples.
double match(const std::vector<float>& game, const std::vector<float>& reference, long from, long shift, long length) {
    if (from < 0 || from + shift < 0 || from + length > long(reference.size()) ||
        from + shift + length > long(game.size()))
        return 0;  // only whole windows count
    double gr = 0, gg = 0, rr = 0;
    for (long i = 0; i < length; ++i) {
        const long g = from + shift + i, r = from + i;
        gr += double(game[g]) * reference[r];
        gg += double(game[g]) * game[g];
        rr += double(reference[r]) * reference[r];
    }
    return gg > 0 && rr > 0 ? gr / std::sqrt(gg * rr) : 0;
}

// The shift within [low, high] samples that matches best around `at`.
long bestShift(const std::vector<float>& game, const std::vector<float>& reference, long at, long low, long high,
               double& best) {
    const long from = at - Rate * 3 / 1000, length = Rate * 25 / 1000;  // 3 ms before to 22 ms after
    long shift = low;
    best = -2;
    for (long s = low; s <= high; ++s) {
        const double m = match(game, reference, from, s, length);
        if (m > best) {
            best = m;
            shift = s;
        }
    }
    return shift;
}

// Where the energy of 1 ms of sound rises fastest, within `radius` samples of `at`; -1 if the
// window runs off the sound.
long steepestRise(const std::vector<float>& sound, long at, long radius) {
    const long span = Rate / 1000;
    if (at - radius - span < 0 || at + radius + 2 * span >= long(sound.size())) return -1;
    auto energy = [&](long from) {
        double e = 0;
        for (long i = from; i < from + span; ++i) e += double(sound[i]) * sound[i];
        return e;
    };
    long best = at;
    double rise = -1;
    for (long i = at - radius; i <= at + radius; ++i) {
        const double r = energy(i) - energy(i - span);
        if (r > rise) {
            rise = r;
            best = i;
        }
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: sound_timing GAME.wav REFERENCE.wav ONSETS\n");
        return 2;
    }
    std::vector<float> game, reference;
    if (!readWav(argv[1], game) || !readWav(argv[2], reference)) {
        std::fprintf(stderr, "sound_timing: cannot read the WAVs\n");
        return 1;
    }
    std::vector<long> onsets;
    std::ifstream list(argv[3]);
    for (double ms; list >> ms;) onsets.push_back(std::lround(ms * Rate / 1000.0));
    if (onsets.empty()) return 1;

    // Where the game's sound began against the reference: found on the first note, within 10 s.
    double m = 0;
    const long start = bestShift(game, reference, onsets[0], -10 * Rate, 10 * Rate, m);
    std::printf("# the game's sound is %.2f ms from the reference (match %.3f)\n", 1000.0 * start / Rate, m);
    const long window = Rate * 20 / 1000;  // each note is looked for within 20 ms of its place
    double worst = 0, sum = 0, sumSquares = 0;
    int counted = 0;
    for (long at : onsets) {
        const long inReference = steepestRise(reference, at, window);
        const long inGame = steepestRise(game, at + start, window);
        if (inReference < 0 || inGame < 0) continue;
        const double ms = 1000.0 * (inGame - start - inReference) / Rate;
        std::printf("%.1f %.2f\n", 1000.0 * at / Rate, ms);
        worst = std::max(worst, std::abs(ms));
        sum += ms;
        sumSquares += ms * ms;
        ++counted;
    }
    const double mean = counted ? sum / counted : 0;
    std::printf("# %d of %zu notes; start against the reference: mean %.2f ms, sd %.2f ms, largest %.2f ms\n", counted,
                onsets.size(), mean, counted ? std::sqrt(std::max(0.0, sumSquares / counted - mean * mean)) : 0,
                worst);
    return 0;
}
