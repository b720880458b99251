// Float RGBA pictures, colour helpers, hashing and noise shared by the art painters.
// Everything here is pure arithmetic on its inputs, so every picture comes out the
// same on every run.
#include "art_canvas.h"

#include <stb/stb_image_write.h>
#include <stb/stb_perlin.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

// Painters work in unclamped float Colours, and bytes appear only when a writer runs. Each writer
// first flattens the canvas through toBytes, then either hands the buffer to stb or, in
// writeStoredPng, builds the PNG chunk by chunk from the checksum and stored-block helpers. The
// colour, mask and noise functions keep no state between calls, so they can be used in any order.
// The one thing retained is the lookup table in crc32Of, which never changes once built.
Canvas makeCanvas(int width, int height, Colour fill) {
    Canvas canvas;
    canvas.width = width;
    canvas.height = height;
    canvas.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), fill);
    return canvas;
}

// The index is not checked: x must lie in [0, width) and y in [0, height). An x equal to width
// would land on the first pixel of the next row.
Colour& pixelAt(Canvas& canvas, int x, int y) {
    return canvas.pixels[static_cast<size_t>(y) * static_cast<size_t>(canvas.width) + static_cast<size_t>(x)];
}

const Colour& pixelAt(const Canvas& canvas, int x, int y) {
    return canvas.pixels[static_cast<size_t>(y) * static_cast<size_t>(canvas.width) + static_cast<size_t>(x)];
}

// Clamping comes first because added() can push a component past 1, which the cast would otherwise
// wrap. 0.5 becomes 127.5 and rounds to 128.
static unsigned char toByte(float v) {
    return static_cast<unsigned char>(std::lround(clamp01(v) * 255.0f));
}

// With 3 channels the alpha is dropped, not blended in. The rows are packed without padding, which
// the stride and row sizes in the writers depend on.
static std::vector<unsigned char> toBytes(const Canvas& canvas, int channels) {
    std::vector<unsigned char> bytes;
    bytes.reserve(canvas.pixels.size() * static_cast<size_t>(channels));
    for (const Colour& c : canvas.pixels) {
        bytes.push_back(toByte(c.r));
        bytes.push_back(toByte(c.g));
        bytes.push_back(toByte(c.b));
        if (channels == 4) bytes.push_back(toByte(c.a));
    }
    return bytes;
}

bool writePng(const Canvas& canvas, const std::string& path, int channels) {
    std::vector<unsigned char> bytes = toBytes(canvas, channels);
    return stbi_write_png(path.c_str(), canvas.width, canvas.height, channels, bytes.data(),
                          canvas.width * channels) != 0;
}

namespace {

// The inversion on entry and exit lets an earlier result be passed back as `crc` to continue over
// more bytes.
uint32_t crc32Of(const unsigned char* bytes, size_t length, uint32_t crc = 0) {
    static const std::vector<uint32_t> table = [] {
        std::vector<uint32_t> t(256);
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (size_t i = 0; i < length; ++i) crc = table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// The sums start at a = 1, b = 0, so the single byte 0x61 gives a = 98, b = 98 and the result
// 0x00620062.
uint32_t adler32Of(const std::vector<unsigned char>& bytes) {
    uint32_t a = 1, b = 0;
    for (unsigned char byte : bytes) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

void putBigEndian(std::vector<unsigned char>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(value >> shift));
}

void appendChunk(std::vector<unsigned char>& file, const char type[4], const std::vector<unsigned char>& data) {
    putBigEndian(file, static_cast<uint32_t>(data.size()));
    // An index is kept, not a pointer, because the inserts below may reallocate the vector. The
    // CRC covers type and data but not the length field.
    const size_t typeAt = file.size();
    file.insert(file.end(), type, type + 4);
    file.insert(file.end(), data.begin(), data.end());
    putBigEndian(file, crc32Of(file.data() + typeAt, 4 + data.size()));
}

// A zlib stream of stored blocks (at most 65535 bytes each) holding the bytes as they are.
std::vector<unsigned char> storedZlib(const std::vector<unsigned char>& bytes) {
    constexpr size_t MaxBlock = 65535;
    std::vector<unsigned char> out = {0x78, 0x01};
    size_t at = 0;
    // The loop body runs at least once, so empty input still yields the final block a deflate
    // stream must have. 150000 bytes become blocks of 65535, 65535 and 18930, with only the third
    // marked last.
    do {
        const size_t length = std::min(MaxBlock, bytes.size() - at);
        const bool last = at + length == bytes.size();
        out.push_back(last ? 1 : 0);  // BFINAL, BTYPE 00: stored
        // Stored blocks hold their length and its complement low byte first, unlike the big-endian
        // PNG fields and the Adler sum.
        const uint16_t len = static_cast<uint16_t>(length), notLen = static_cast<uint16_t>(~len);
        out.insert(out.end(), {static_cast<unsigned char>(len), static_cast<unsigned char>(len >> 8),
                               static_cast<unsigned char>(notLen), static_cast<unsigned char>(notLen >> 8)});
        out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                   bytes.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
    } while (at < bytes.size());
    putBigEndian(out, adler32Of(bytes));
    return out;
}

}  // namespace

// Each row gains a filter byte, so a 256 x 256 RGB picture makes 256 rows of 769 bytes, 196864 in
// all, split over four stored blocks.
bool writeStoredPng(const Canvas& canvas, const std::string& path, int channels) {
    const std::vector<unsigned char> pixels = toBytes(canvas, channels);
    const size_t row = static_cast<size_t>(canvas.width) * static_cast<size_t>(channels);
    std::vector<unsigned char> rows;
    rows.reserve(pixels.size() + static_cast<size_t>(canvas.height));
    for (size_t y = 0; y < static_cast<size_t>(canvas.height); ++y) {
        rows.push_back(0);  // filter type: none
        rows.insert(rows.end(), pixels.begin() + static_cast<std::ptrdiff_t>(y * row),
                    pixels.begin() + static_cast<std::ptrdiff_t>((y + 1) * row));
    }
    std::vector<unsigned char> header;
    putBigEndian(header, static_cast<uint32_t>(canvas.width));
    putBigEndian(header, static_cast<uint32_t>(canvas.height));
    // 8 bits a channel, RGB or RGBA, deflate, adaptive filtering (all rows "none"), not interlaced
    header.insert(header.end(), {8, static_cast<unsigned char>(channels == 4 ? 6 : 2), 0, 0, 0});
    std::vector<unsigned char> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    appendChunk(file, "IHDR", header);
    appendChunk(file, "IDAT", storedZlib(rows));
    appendChunk(file, "IEND", {});
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    // fclose is evaluated first so that the file is closed even after a short write, and a failed
    // final flush also counts as failure.
    return std::fclose(out) == 0 && written;
}

bool writeJpg(const Canvas& canvas, const std::string& path, int quality) {
    std::vector<unsigned char> bytes = toBytes(canvas, 3);
    return stbi_write_jpg(path.c_str(), canvas.width, canvas.height, 3, bytes.data(), quality) != 0;
}

Colour rgb(float r, float g, float b) { return Colour{r, g, b, 1.0f}; }
Colour rgba(float r, float g, float b, float a) { return Colour{r, g, b, a}; }

// t is not clamped, so values outside 0..1 extrapolate.
Colour mix(const Colour& from, const Colour& to, float t) {
    return Colour{mixf(from.r, to.r, t), mixf(from.g, to.g, t), mixf(from.b, to.b, t), mixf(from.a, to.a, t)};
}

Colour scaled(const Colour& c, float k) { return Colour{c.r * k, c.g * k, c.b * k, c.a}; }

Colour added(const Colour& c, const Colour& d, float k) {
    return Colour{c.r + d.r * k, c.g + d.g * k, c.b + d.b * k, c.a};
}

Colour over(const Colour& below, const Colour& above) {
    float a = clamp01(above.a);
    float outA = a + below.a * (1.0f - a);
    return Colour{mixf(below.r, above.r, a), mixf(below.g, above.g, a), mixf(below.b, above.b, a), outA};
}

float clamp01(float x) { return std::min(1.0f, std::max(0.0f, x)); }
float mixf(float from, float to, float t) { return from + (to - from) * t; }

// The edges may be given in descending order for a falling ramp, as surfaceAt does for sea depth,
// but they must differ because their difference is the divisor.
float smoothstep(float edge0, float edge1, float x) {
    float t = clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}

// `soft` must be above zero. With lo = 2, hi = 5 and soft = 1, x = 1.5 gives 0.5 * (1 - 0) = 0.5.
float bandMask(float x, float lo, float hi, float soft) {
    return smoothstep(lo - soft, lo, x) * (1.0f - smoothstep(hi, hi + soft, x));
}

// For x = 7 and period 4, f is 1.75, the nearest whole number is 2, and the distance is 0.25 * 4 =
// 1.
float distToGrid(float x, float period) {
    float f = x / period;
    return std::fabs(f - std::round(f)) * period;
}

// Unsigned arithmetic wraps by definition, so negative coordinates, such as starPixel's neighbours
// at the picture's edge, hash reliably. The rotation between mixing in x and y keeps their roles
// distinct.
uint32_t hash3(int32_t x, int32_t y, uint32_t seed) {
    uint32_t h = seed * 0x9E3779B9u;
    h ^= static_cast<uint32_t>(x) * 0x85EBCA6Bu;
    h = (h << 13) | (h >> 19);
    h ^= static_cast<uint32_t>(y) * 0xC2B2AE35u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

float hashUnit(int32_t x, int32_t y, uint32_t seed) {
    // Keeping 24 bits lets the float hold the value exactly, so the result stays below 1.
    return static_cast<float>(hash3(x, y, seed) >> 8) / 16777216.0f;
}

float fbm3(float x, float y, float z, int octaves, int seed) {
    float sum = 0.0f, amplitude = 1.0f, frequency = 1.0f, norm = 0.0f;
    for (int i = 0; i < octaves; ++i) {
        // Each octave uses its own seed, so calls meant to be unrelated need base seeds at least
        // `octaves` apart: 40 and 50 with four octaves use 40..43 and 50..53.
        sum += amplitude * stb_perlin_noise3_seed(x * frequency, y * frequency, z * frequency, 0, 0, 0, seed + i);
        norm += amplitude;
        amplitude *= 0.5f;
        frequency *= 2.0f;
    }
    // Dividing by the summed amplitudes (1.75 for three octaves) keeps the range independent of
    // the octave count, which must be at least 1.
    return sum / norm * 1.6f;
}

float tiledFbm(float x, float y, float z, int cellsX, int cellsY, int octaves, int seed) {
    float sum = 0.0f, amplitude = 1.0f, norm = 0.0f;
    int wrapX = cellsX, wrapY = cellsY;
    for (int i = 0; i < octaves; ++i) {
        float fx = static_cast<float>(wrapX), fy = static_cast<float>(wrapY);
        // Scaling x by the same count that the noise wraps at makes 0..1 span one whole repeat.
        // Both counts double together, so 4 cells become 8, then 16, and every octave closes at
        // the same edge. z is neither scaled nor tiled.
        sum += amplitude * stb_perlin_noise3_seed(x * fx, y * fy, z, wrapX, wrapY, 0, seed + i);
        norm += amplitude;
        amplitude *= 0.5f;
        wrapX *= 2;
        wrapY *= 2;
    }
    return sum / norm * 1.6f;
}
