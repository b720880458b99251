// Float RGBA pictures and the small shading toolkit that every painter of the art
// generator shares: colour arithmetic, soft shapes, deterministic hashing and
// tileable noise, plus writing a picture out as PNG or JPEG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Colour {
    float r, g, b, a;  // linear 0..1 components; a is coverage
};

struct Canvas {
    int width = 0;               // pixels
    int height = 0;              // pixels
    std::vector<Colour> pixels;  // row-major, top row first
};

Canvas makeCanvas(int width, int height, Colour fill);
Colour& pixelAt(Canvas& canvas, int x, int y);
const Colour& pixelAt(const Canvas& canvas, int x, int y);

// channels: 3 (RGB) or 4 (RGBA). Return false when the file cannot be written.
bool writePng(const Canvas& canvas, const std::string& path, int channels);
// The same picture as a PNG whose rows are stored as they are: no filter, and deflate's stored
// blocks. The game decodes the pictures it loads at start-up on a thread that shares the
// processors with the window's opening; stored, they need no inflating (the font strip decodes in
// a third of the time, a model texture in a sixth) for a few megabytes more on disk.
bool writeStoredPng(const Canvas& canvas, const std::string& path, int channels);
bool writeJpg(const Canvas& canvas, const std::string& path, int quality);

Colour rgb(float r, float g, float b);
Colour rgba(float r, float g, float b, float a);
Colour mix(const Colour& from, const Colour& to, float t);
Colour scaled(const Colour& c, float k);  // scales r, g, b; keeps a
Colour added(const Colour& c, const Colour& d, float k);  // c + d * k on r, g, b
Colour over(const Colour& below, const Colour& above);    // "above" composited with its alpha

float clamp01(float x);
float mixf(float from, float to, float t);
float smoothstep(float edge0, float edge1, float x);
// 1 inside [lo, hi], fading to 0 over `soft` on both sides.
float bandMask(float x, float lo, float hi, float soft);
// Distance from x to the nearest multiple of `period`, in the same units.
float distToGrid(float x, float period);

// Deterministic integer hash mixed from two coordinates and a seed, and its 0..1 form.
uint32_t hash3(int32_t x, int32_t y, uint32_t seed);
float hashUnit(int32_t x, int32_t y, uint32_t seed);

// Fractal sum of Perlin noise, about -1..1. The tiled form repeats every unit in x and y;
// `cellsX` and `cellsY` (powers of two, at most 256 >> (octaves - 1)) are the numbers of
// noise cells per repeat at the first octave, so unequal counts stretch the grain.
float fbm3(float x, float y, float z, int octaves, int seed);
float tiledFbm(float x, float y, float z, int cellsX, int cellsY, int octaves, int seed);
