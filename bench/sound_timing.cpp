// How far each note of a sound recording lies from where a reference puts it: the game's sound (a
// WAV from the file driver, or a raw capture from the sound server) against an offline rendering
// of the same song with every note snapped to the beat grid. Both come from the same synthesizer
// and SoundFont, so each note starts with the same attack in both and only its place differs.
//
// Each note's place is found by matching the reference's attack (2 ms before the note to 20 ms
// after, as sample-to-sample differences, so that the notes still sounding from before weigh
// little) against the game's sound within 25 ms of the note before, to a fraction of a sample. The shift of the whole
// game's sound against the reference (where the game's sound began) is found first, on the first
// note within 10 s; the phase is then fitted once, where the most notes' shifts lie within 2 ms of
// it, and each note's error is its shift less that phase. Notes starting within a millisecond of each other
// (a kick with its bass) are one attack and are matched once, but counted as the notes they are.
// A note whose attack matches nowhere well is said, not measured.
//
//   sound_timing GAME.wav|GAME.raw REFERENCE.wav ONSETS
//
// A .raw file is 16-bit mono at 44 100 Hz (what parec writes); a WAV is 16-bit PCM, its channels
// mixed down. ONSETS holds one reference time a line, in milliseconds. Prints "reference_ms
// error_ms match" a note, then the summary lines, each opening with "#".
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int Rate = 44100;
// An attack that matches nowhere better than this is not measured: a soft note under a loud one
// (a hi-hat under a kill sound), or one past the end of the game's sound. In the benchmark's runs
// these match at 0.5 or less and land 20 ms off; every other note matches above 0.6.
constexpr double MeasuredMatch = 0.6;

std::vector<uint8_t> readFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// 16-bit PCM, its channels mixed down, as floats.
bool readSound(const char* path, std::vector<float>& samples) {
    const std::vector<uint8_t> bytes = readFile(path);
    auto u16 = [&](size_t at) { return bytes[at] | bytes[at + 1] << 8; };
    auto u32 = [&](size_t at) { return uint32_t(u16(at)) | uint32_t(u16(at + 2)) << 16; };
    auto mix = [&](size_t at, size_t size, int channels) {
        const size_t frames = size / (2 * channels);
        samples.resize(frames);
        for (size_t i = 0; i < frames; ++i) {
            float sum = 0;
            for (int c = 0; c < channels; ++c) sum += static_cast<int16_t>(u16(at + 2 * (channels * i + c))) / 32768.0f;
            samples[i] = sum / channels;
        }
    };
    const std::string name(path);
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".raw") == 0) {
        mix(0, bytes.size(), 1);
        return true;
    }
    if (bytes.size() < 44 || std::string(bytes.begin(), bytes.begin() + 4) != "RIFF") return false;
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
            mix(at + 8, size, channels);
            return true;
        }
        at += 8 + size + (size & 1);
    }
    return false;
}

// Sample-to-sample differences: an attack stands out, a held note much less.
std::vector<float> differences(const std::vector<float>& sound) {
    std::vector<float> d(sound.size(), 0.0f);
    for (size_t i = 1; i < sound.size(); ++i) d[i] = sound[i] - sound[i - 1];
    return d;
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

struct Shift {
    double samples = 0;  // to a fraction of a sample
    double match = -2;
};

// The shift within [low, high] samples at which the attack at `at` matches best.
Shift bestShift(const std::vector<float>& game, const std::vector<float>& reference, long at, long low, long high) {
    const long from = at - Rate * 2 / 1000, length = Rate * 22 / 1000;
    std::vector<double> m(static_cast<size_t>(high - low + 1));
    long best = low;
    for (long s = low; s <= high; ++s) {
        m[s - low] = match(game, reference, from, s, length);
        if (m[s - low] > m[best - low]) best = s;
    }
    Shift found{double(best), m[best - low]};
    if (best > low && best < high) {  // the top of the parabola through the best and its neighbours
        const double a = m[best - 1 - low], b = m[best - low], c = m[best + 1 - low];
        const double bend = a - 2 * b + c;
        if (bend < 0) found.samples += 0.5 * (a - c) / bend;
    }
    return found;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: sound_timing GAME.wav|GAME.raw REFERENCE.wav ONSETS\n");
        return 2;
    }
    std::vector<float> gameSound, referenceSound;
    if (!readSound(argv[1], gameSound) || !readSound(argv[2], referenceSound)) {
        std::fprintf(stderr, "sound_timing: cannot read the sounds\n");
        return 1;
    }
    const std::vector<float> game = differences(gameSound), reference = differences(referenceSound);
    std::vector<long> onsets;
    std::ifstream list(argv[3]);
    for (double ms; list >> ms;) onsets.push_back(std::lround(ms * Rate / 1000.0));
    std::sort(onsets.begin(), onsets.end());
    if (onsets.empty()) return 1;

    const Shift start = bestShift(game, reference, onsets[0], -10 * Rate, 10 * Rate);
    std::printf("# the game's sound starts %.2f ms from the reference (match %.3f)\n", 1000.0 * start.samples / Rate,
                start.match);
    struct Note {
        long at;
        int count;
        Shift shift;
    };
    std::vector<Note> notes;
    // Each note is looked for within 25 ms of where the last well matched note was: a capture that
    // lost sound (the sound server ran dry) moves on by the loss and is followed there.
    const long near = Rate * 25 / 1000, together = Rate / 1000;
    long base = std::lround(start.samples);
    for (long at : onsets) {
        if (!notes.empty() && at - notes.back().at < together) {
            ++notes.back().count;
            continue;
        }
        notes.push_back({at, 1, bestShift(game, reference, at, base - near, base + near)});
        if (notes.back().shift.match > 0.9) base = std::lround(notes.back().shift.samples);
    }
    // The phase fitted once: of the notes' own shifts, the one that the most notes lie within 2 ms
    // of (a change of the lead moves every note after it; this counts the notes around one place).
    const double tolerance = 0.002 * Rate;
    double phase = 0;
    int most = -1;
    for (const Note& candidate : notes) {
        int near = 0;
        for (const Note& n : notes) near += std::abs(n.shift.samples - candidate.shift.samples) <= tolerance ? n.count : 0;
        if (near > most) {
            most = near;
            phase = candidate.shift.samples;
        }
    }
    int within1 = 0, within2 = 0, within5 = 0, counted = 0, unmatched = 0;
    double worst = 0, sum = 0, sumSquares = 0;
    for (const Note& n : notes) {
        const double ms = 1000.0 * (n.shift.samples - phase) / Rate;
        std::printf("%.1f %.2f %.3f\n", 1000.0 * n.at / Rate, ms, n.shift.match);
        if (n.shift.match < MeasuredMatch) {
            unmatched += n.count;
            continue;
        }
        const double size = std::abs(ms);
        counted += n.count;
        within1 += size <= 1.0 ? n.count : 0;
        within2 += size <= 2.0 ? n.count : 0;
        within5 += size <= 5.0 ? n.count : 0;
        worst = std::max(worst, size);
        sum += ms * n.count;
        sumSquares += ms * ms * n.count;
    }
    const double mean = counted ? sum / counted : 0;
    std::printf("# %d notes (%zu attacks) measured, the phase fitted once: %d within 1 ms, %d within 2 ms, %d within "
                "5 ms; sd %.2f ms, largest %.2f ms; %d more not measured (match below %.1f)\n",
                counted, notes.size(), within1, within2, within5,
                std::sqrt(std::max(0.0, sumSquares / std::max(counted, 1) - mean * mean)), worst, unmatched,
                MeasuredMatch);
    return 0;
}
