// Cuts a General MIDI SoundFont (SF2) down to what the game plays, at build time: the presets of
// its six sounds, and of each only the zones that sound one of the keys the game plays on it
// (tools/game_keys.h): the drum kit's percussion keys, the bass line's four notes, the lane scales.
// The instruments and samples those zones use are copied unchanged, so every note the game plays
// sounds exactly as it does with the whole SoundFont; the synthesizer just has far fewer presets
// to read and far fewer samples to load.
//
//   make_soundfont INPUT.sf2 OUTPUT.sf2
//
// Exits 0 having written OUTPUT, 1 (writing nothing) when INPUT cannot be read as an SF2 holding
// the six presets; the game then plays with the installed SoundFont itself.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tools/game_keys.h"

namespace {

// ---- reading and writing little-endian records ----

uint16_t u16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t u32(const uint8_t* p) { return uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24); }
void put16(uint8_t* p, uint16_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }
void put32(uint8_t* p, uint32_t v) { for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i)); }

struct Chunk {
    const uint8_t* data = nullptr;
    uint32_t size = 0;
};

// The sub-chunks of a LIST body, by id.
std::map<std::string, Chunk> subChunks(const uint8_t* p, uint32_t size) {
    std::map<std::string, Chunk> chunks;
    uint32_t at = 4;  // past the list type
    while (at + 8 <= size) {
        const std::string id(reinterpret_cast<const char*>(p + at), 4);
        const uint32_t length = u32(p + at + 4);
        if (at + 8 + length > size) break;
        chunks[id] = {p + at + 8, length};
        at += 8 + length + (length & 1);
    }
    return chunks;
}

// The three LIST chunks of an sfbk file, by list type.
std::map<std::string, Chunk> lists(const std::vector<uint8_t>& file) {
    std::map<std::string, Chunk> out;
    if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 || std::memcmp(file.data() + 8, "sfbk", 4) != 0)
        return out;
    uint32_t at = 12;
    while (at + 12 <= file.size()) {
        const uint32_t length = u32(&file[at + 4]);
        if (at + 8 + uint64_t(length) > file.size()) break;
        if (std::memcmp(&file[at], "LIST", 4) == 0)
            out[std::string(reinterpret_cast<const char*>(&file[at + 8]), 4)] = {&file[at + 8], length};
        at += 8 + length + (length & 1);
    }
    return out;
}

// Fixed-size records of one pdta sub-chunk.
struct Records {
    const uint8_t* data = nullptr;
    uint32_t count = 0;
    uint32_t size = 0;
    const uint8_t* operator[](uint32_t i) const { return data + size_t(i) * size; }
};

Records records(const std::map<std::string, Chunk>& pdta, const char* id, uint32_t size) {
    const auto found = pdta.find(id);
    if (found == pdta.end()) return {};
    return {found->second.data, found->second.size / size, size};
}

constexpr uint16_t GenInstrument = 41;
constexpr uint16_t GenKeyRange = 43;
constexpr uint16_t GenSampleId = 53;
constexpr uint32_t SamplePadding = 46;  // zero sample points the format asks for after each sample

// What a zone's generators say: its key range and the instrument or sample it uses (-1: none,
// which makes it a global zone).
struct ZoneTarget {
    int lowKey = 0, highKey = 127;
    int32_t target = -1;
};

ZoneTarget zoneTarget(const Records& gens, uint32_t from, uint32_t to, uint16_t targetGen) {
    ZoneTarget zone;
    for (uint32_t g = from; g < to && g < gens.count; ++g) {
        const uint16_t oper = u16(gens[g]);
        if (oper == GenKeyRange) zone.lowKey = gens[g][2], zone.highKey = gens[g][3];
        if (oper == targetGen) zone.target = u16(gens[g] + 2);
    }
    return zone;
}

// The keys of `keys` that fall in the zone's key range.
GameKeys keysInZone(const GameKeys& keys, const ZoneTarget& zone) {
    GameKeys inZone;
    for (int key = zone.lowKey; key <= zone.highKey && key < 128; ++key) inZone[size_t(key)] = keys[size_t(key)];
    return inZone;
}

// A zone list being written: bags, generators and modulators, with the targets renumbered.
struct ZoneWriter {
    std::vector<uint8_t> bags, gens, mods;
    uint32_t bagCount = 0, genCount = 0, modCount = 0;

    void add(const Records& srcBags, const Records& srcGens, const Records& srcMods, uint32_t bag,
             uint16_t targetGen, const std::map<int32_t, int32_t>& renumber) {
        uint8_t record[4];
        put16(record, uint16_t(genCount));
        put16(record + 2, uint16_t(modCount));
        bags.insert(bags.end(), record, record + 4);
        ++bagCount;
        for (uint32_t g = u16(srcBags[bag]); g < u16(srcBags[bag + 1]); ++g) {
            uint8_t gen[4];
            std::memcpy(gen, srcGens[g], 4);
            if (u16(gen) == targetGen) put16(gen + 2, uint16_t(renumber.at(u16(gen + 2))));
            gens.insert(gens.end(), gen, gen + 4);
            ++genCount;
        }
        for (uint32_t m = u16(srcBags[bag] + 2); m < u16(srcBags[bag + 1] + 2); ++m) {
            mods.insert(mods.end(), srcMods[m], srcMods[m] + 10);
            ++modCount;
        }
    }
    void finish() {
        uint8_t bag[4];
        put16(bag, uint16_t(genCount));
        put16(bag + 2, uint16_t(modCount));
        bags.insert(bags.end(), bag, bag + 4);
        gens.insert(gens.end(), 4, 0);
        mods.insert(mods.end(), 10, 0);
    }
};

void appendChunk(std::vector<uint8_t>& out, const char* id, const std::vector<uint8_t>& body) {
    out.insert(out.end(), id, id + 4);
    uint8_t length[4];
    put32(length, uint32_t(body.size()));
    out.insert(out.end(), length, length + 4);
    out.insert(out.end(), body.begin(), body.end());
    if (body.size() & 1) out.push_back(0);
}

std::vector<uint8_t> list(const char* type, const std::vector<uint8_t>& body) {
    std::vector<uint8_t> out(type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

int fail(const char* what, const char* path) {
    std::fprintf(stderr, "make_soundfont: %s: %s; the game will play with the whole SoundFont\n", path, what);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_soundfont INPUT.sf2 OUTPUT.sf2\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto parts = lists(file);
    if (!parts.count("INFO") || !parts.count("sdta") || !parts.count("pdta")) return fail("not an SF2 SoundFont", argv[1]);
    const auto sdta = subChunks(parts.at("sdta").data, parts.at("sdta").size);
    const auto pdta = subChunks(parts.at("pdta").data, parts.at("pdta").size);
    if (!sdta.count("smpl")) return fail("no 16-bit samples (an SF3 file cannot be cut)", argv[1]);
    const Chunk smpl = sdta.at("smpl");
    const Chunk* sm24 = sdta.count("sm24") ? &sdta.at("sm24") : nullptr;
    const Records phdr = records(pdta, "phdr", 38), pbag = records(pdta, "pbag", 4), pmod = records(pdta, "pmod", 10),
                  pgen = records(pdta, "pgen", 4), inst = records(pdta, "inst", 22), ibag = records(pdta, "ibag", 4),
                  imod = records(pdta, "imod", 10), igen = records(pdta, "igen", 4), shdr = records(pdta, "shdr", 46);
    if (phdr.count < 2 || inst.count < 2 || shdr.count < 2 || pbag.count < 1 || ibag.count < 1)
        return fail("incomplete preset data", argv[1]);

    // The presets the game plays, in file order, with the keys the game plays on each.
    std::vector<std::pair<uint32_t, GameKeys>> presets;
    for (uint32_t p = 0; p + 1 < phdr.count; ++p)
        for (const GameSound& sound : GameSounds)
            if (u16(phdr[p] + 20) == sound.program && u16(phdr[p] + 22) == sound.bank)
                presets.push_back({p, gameKeysOf(sound)});
    if (presets.size() != size_t(GameSoundCount)) return fail("it lacks some of the game's General MIDI presets", argv[1]);

    // Preset zones kept (those that sound a game key), and for each instrument the keys it is
    // played at through them.
    std::map<int32_t, GameKeys> instrumentKeys;
    std::vector<std::vector<uint32_t>> presetZones;
    for (const auto& [p, keys] : presets) {
        std::vector<uint32_t> zones;
        for (uint32_t b = u16(phdr[p] + 24); b < u16(phdr[p + 1] + 24); ++b) {
            const ZoneTarget zone = zoneTarget(pgen, u16(pbag[b]), u16(pbag[b + 1]), GenInstrument);
            const GameKeys played = keysInZone(keys, zone);
            if (zone.target >= 0 && played.none()) continue;
            if (zone.target >= int32_t(inst.count) - 1) return fail("a preset zone names no instrument", argv[1]);
            zones.push_back(b);
            if (zone.target >= 0) instrumentKeys[zone.target] |= played;
        }
        presetZones.push_back(zones);
    }

    // Instrument zones kept, and the samples they use (with the other half of a stereo pair).
    std::map<int32_t, int32_t> newInstrument, newSample;
    std::map<int32_t, std::vector<uint32_t>> instrumentZones;
    std::vector<int32_t> samples;
    auto useSample = [&](int32_t s) {
        if (newSample.count(s)) return;
        newSample[s] = int32_t(samples.size());
        samples.push_back(s);
    };
    for (const auto& [i, keys] : instrumentKeys) {
        std::vector<uint32_t> zones;
        bool sounds = false;
        for (uint32_t b = u16(inst[i] + 20); b < u16(inst[i + 1] + 20); ++b) {
            const ZoneTarget zone = zoneTarget(igen, u16(ibag[b]), u16(ibag[b + 1]), GenSampleId);
            if (zone.target >= 0 && keysInZone(keys, zone).none()) continue;
            if (zone.target >= int32_t(shdr.count) - 1) return fail("an instrument zone names no sample", argv[1]);
            zones.push_back(b);
            sounds = sounds || zone.target >= 0;
        }
        if (!sounds) continue;  // none of its zones plays a key the game sends: the preset zone goes too
        newInstrument[i] = int32_t(newInstrument.size());
        instrumentZones[i] = zones;
        for (uint32_t b : zones) {
            const ZoneTarget zone = zoneTarget(igen, u16(ibag[b]), u16(ibag[b + 1]), GenSampleId);
            if (zone.target >= 0) useSample(zone.target);
        }
    }
    for (std::vector<uint32_t>& zones : presetZones) {
        std::vector<uint32_t> kept;
        for (uint32_t b : zones) {
            const ZoneTarget zone = zoneTarget(pgen, u16(pbag[b]), u16(pbag[b + 1]), GenInstrument);
            if (zone.target < 0 || newInstrument.count(zone.target)) kept.push_back(b);
        }
        zones = kept;
    }
    for (size_t k = 0; k < samples.size(); ++k) {
        const uint16_t type = u16(shdr[samples[k]] + 44);
        const uint16_t link = u16(shdr[samples[k]] + 42);
        if ((type & 0x6) && link < shdr.count - 1) useSample(link);  // right or left of a pair
    }

    // Sample data: each kept sample with its padding, offsets moved to match.
    std::vector<uint8_t> newSmpl, newSm24, newShdr;
    for (int32_t s : samples) {
        const uint8_t* header = shdr[s];
        const uint32_t start = u32(header + 20), end = u32(header + 24);
        if (end < start || uint64_t(end) * 2 > smpl.size) return fail("a sample lies outside the sample data", argv[1]);
        const uint32_t moved = uint32_t(newSmpl.size() / 2);
        newSmpl.insert(newSmpl.end(), smpl.data + size_t(start) * 2, smpl.data + size_t(end) * 2);
        newSmpl.insert(newSmpl.end(), SamplePadding * 2, 0);
        if (sm24) {
            if (uint64_t(end) > sm24->size) return fail("the 24-bit sample data is short", argv[1]);
            newSm24.insert(newSm24.end(), sm24->data + start, sm24->data + end);
            newSm24.insert(newSm24.end(), SamplePadding, 0);
        }
        uint8_t record[46];
        std::memcpy(record, header, 46);
        for (int field = 20; field <= 32; field += 4) put32(record + field, u32(header + field) - start + moved);
        const uint16_t link = u16(header + 42);
        put16(record + 42, uint16_t(newSample.count(link) ? newSample.at(link) : 0));
        newShdr.insert(newShdr.end(), record, record + 46);
    }
    uint8_t eos[46] = {'E', 'O', 'S'};
    newShdr.insert(newShdr.end(), eos, eos + 46);

    // Instruments and presets with their zones.
    ZoneWriter instrumentWriter, presetWriter;
    std::vector<uint8_t> newInst, newPhdr;
    for (const auto& [i, zones] : instrumentZones) {
        uint8_t record[22];
        std::memcpy(record, inst[i], 22);
        put16(record + 20, uint16_t(instrumentWriter.bagCount));
        newInst.insert(newInst.end(), record, record + 22);
        for (uint32_t b : zones) instrumentWriter.add(ibag, igen, imod, b, GenSampleId, newSample);
    }
    uint8_t eoi[22] = {'E', 'O', 'I'};
    put16(eoi + 20, uint16_t(instrumentWriter.bagCount));
    newInst.insert(newInst.end(), eoi, eoi + 22);
    instrumentWriter.finish();
    for (size_t k = 0; k < presets.size(); ++k) {
        uint8_t record[38];
        std::memcpy(record, phdr[presets[k].first], 38);
        put16(record + 24, uint16_t(presetWriter.bagCount));
        newPhdr.insert(newPhdr.end(), record, record + 38);
        for (uint32_t b : presetZones[k]) presetWriter.add(pbag, pgen, pmod, b, GenInstrument, newInstrument);
    }
    uint8_t eop[38] = {'E', 'O', 'P'};
    put16(eop + 24, uint16_t(presetWriter.bagCount));
    newPhdr.insert(newPhdr.end(), eop, eop + 38);
    presetWriter.finish();

    std::vector<uint8_t> sdtaBody, pdtaBody;
    appendChunk(sdtaBody, "smpl", newSmpl);
    if (sm24) appendChunk(sdtaBody, "sm24", newSm24);
    appendChunk(pdtaBody, "phdr", newPhdr);
    appendChunk(pdtaBody, "pbag", presetWriter.bags);
    appendChunk(pdtaBody, "pmod", presetWriter.mods);
    appendChunk(pdtaBody, "pgen", presetWriter.gens);
    appendChunk(pdtaBody, "inst", newInst);
    appendChunk(pdtaBody, "ibag", instrumentWriter.bags);
    appendChunk(pdtaBody, "imod", instrumentWriter.mods);
    appendChunk(pdtaBody, "igen", instrumentWriter.gens);
    appendChunk(pdtaBody, "shdr", newShdr);
    const Chunk info = parts.at("INFO");
    std::vector<uint8_t> body = {'s', 'f', 'b', 'k'};
    appendChunk(body, "LIST", std::vector<uint8_t>(info.data, info.data + info.size));
    appendChunk(body, "LIST", list("sdta", sdtaBody));
    appendChunk(body, "LIST", list("pdta", pdtaBody));
    std::vector<uint8_t> out;
    appendChunk(out, "RIFF", body);

    const std::string temporary = std::string(argv[2]) + ".part";
    std::ofstream file_out(temporary, std::ios::binary);
    file_out.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
    file_out.close();
    if (!file_out || std::rename(temporary.c_str(), argv[2]) != 0) return fail("cannot write the cut SoundFont", argv[2]);
    std::printf("make_soundfont: %s: %zu presets, %zu instruments, %zu samples, %zu bytes\n", argv[2], presets.size(),
                instrumentZones.size(), samples.size(), out.size());
    return 0;
}
