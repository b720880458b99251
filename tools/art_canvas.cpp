// Float RGBA pictures, colour helpers, hashing and noise shared by the art painters.
// Everything here is pure arithmetic on its inputs, so every picture comes out the
// same on every run.
#include "art_canvas.h"

#include <stb/stb_image_write.h>
#include <stb/stb_perlin.h>

#include <algorithm>
#include <cmath>

Canvas makeCanvas(int width, int height, Colour fill) {
    Canvas canvas;
    canvas.width = width;
    canvas.height = height;
    canvas.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), fill);
    return canvas;
}

Colour& pixelAt(Canvas& canvas, int x, int y) {
    return canvas.pixels[static_cast<size_t>(y) * static_cast<size_t>(canvas.width) + static_cast<size_t>(x)];
}

const Colour& pixelAt(const Canvas& canvas, int x, int y) {
    return canvas.pixels[static_cast<size_t>(y) * static_cast<size_t>(canvas.width) + static_cast<size_t>(x)];
}

static unsigned char toByte(float v) {
    return static_cast<unsigned char>(std::lround(clamp01(v) * 255.0f));
}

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

bool writeJpg(const Canvas& canvas, const std::string& path, int quality) {
    std::vector<unsigned char> bytes = toBytes(canvas, 3);
    return stbi_write_jpg(path.c_str(), canvas.width, canvas.height, 3, bytes.data(), quality) != 0;
}

Colour rgb(float r, float g, float b) { return Colour{r, g, b, 1.0f}; }
Colour rgba(float r, float g, float b, float a) { return Colour{r, g, b, a}; }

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

float smoothstep(float edge0, float edge1, float x) {
    float t = clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}

float bandMask(float x, float lo, float hi, float soft) {
    return smoothstep(lo - soft, lo, x) * (1.0f - smoothstep(hi, hi + soft, x));
}

float distToGrid(float x, float period) {
    float f = x / period;
    return std::fabs(f - std::round(f)) * period;
}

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
    return static_cast<float>(hash3(x, y, seed) >> 8) / 16777216.0f;
}

float fbm3(float x, float y, float z, int octaves, int seed) {
    float sum = 0.0f, amplitude = 1.0f, frequency = 1.0f, norm = 0.0f;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * stb_perlin_noise3_seed(x * frequency, y * frequency, z * frequency, 0, 0, 0, seed + i);
        norm += amplitude;
        amplitude *= 0.5f;
        frequency *= 2.0f;
    }
    return sum / norm * 1.6f;
}

float tiledFbm(float x, float y, float z, int cellsX, int cellsY, int octaves, int seed) {
    float sum = 0.0f, amplitude = 1.0f, norm = 0.0f;
    int wrapX = cellsX, wrapY = cellsY;
    for (int i = 0; i < octaves; ++i) {
        float fx = static_cast<float>(wrapX), fy = static_cast<float>(wrapY);
        sum += amplitude * stb_perlin_noise3_seed(x * fx, y * fy, z, wrapX, wrapY, 0, seed + i);
        norm += amplitude;
        amplitude *= 0.5f;
        wrapX *= 2;
        wrapY *= 2;
    }
    return sum / norm * 1.6f;
}
