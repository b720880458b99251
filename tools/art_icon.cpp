// Paints the application icon: a rounded dark tile holding a floor of glowing lanes
// that run away to a vanishing point, blue on the left and green on the right as in
// the game, with a bright beat pulse rising from the far end and ripple rings on the
// floor. It is drawn in a 256-unit design space and painted afresh at each icon size:
// sixteen samples per pixel keep the lines smooth, and at the small sizes the thin
// strokes are widened to a third of a pixel so they still show instead of fading out.
#include "art_icon.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float horizonRow = 100.0f;  // vanishing point height, design units from the top
constexpr float centre = iconDesignSize * 0.5f;
constexpr float laneStep = 0.3f;      // lane width in floor units (pixels at one pixel's depth)
constexpr int laneCount = 6;          // four blue lanes, then two green ones
constexpr float cornerRadius = 44.0f;

float gaussian(float d, float width) { return std::exp(-(d * d) / (width * width)); }

// A stroke of the given width in design units, but never thinner than a third of an output pixel.
float stroke(float width, float pixel) { return std::max(width, 0.35f * pixel); }

// Coverage of the rounded tile at a sample point, 1 inside.
float tileCoverage(float x, float y) {
    float half = iconDesignSize * 0.5f - 4.0f;
    float dx = std::max(0.0f, std::fabs(x - centre) - (half - cornerRadius));
    float dy = std::max(0.0f, std::fabs(y - centre) - (half - cornerRadius));
    float d = std::sqrt(dx * dx + dy * dy) - cornerRadius;
    return d < 0.0f ? 1.0f : 0.0f;
}

float tileEdgeDistance(float x, float y) {
    float half = iconDesignSize * 0.5f - 4.0f;
    float dx = std::max(0.0f, std::fabs(x - centre) - (half - cornerRadius));
    float dy = std::max(0.0f, std::fabs(y - centre) - (half - cornerRadius));
    return cornerRadius - std::sqrt(dx * dx + dy * dy);
}

Colour laneColour(int lane) { return lane < 4 ? rgb(0.2f, 0.45f, 1.0f) : rgb(0.2f, 1.0f, 0.45f); }

Colour floorSample(float x, float y, float pixel) {
    float below = y - horizonRow;  // pixels below the horizon; depth is 1 / below
    float lateral = (x - centre) / below;
    float fade = smoothstep(0.0f, 70.0f, below);
    Colour c = rgb(0.0f, 0.0f, 0.0f);
    float laneCoord = lateral / laneStep + laneCount * 0.5f;
    int lane = static_cast<int>(std::floor(laneCoord));
    if (lane >= 0 && lane < laneCount) c = added(c, laneColour(lane), 0.16f * fade);
    // Lane lines: distance measured in screen pixels at this depth.
    for (int line = 0; line <= laneCount; ++line) {
        float lineLateral = (static_cast<float>(line) - laneCount * 0.5f) * laneStep;
        float d = std::fabs(lateral - lineLateral) * below;
        int side = line < 4 ? line : line - 1;  // the line between blue and green is blue
        Colour glow = laneColour(std::min(side, laneCount - 1));
        float width = stroke(0.8f + below * 0.012f, pixel);
        c = added(c, glow, (1.1f * gaussian(d, width) + 0.35f * gaussian(d, width * 4.0f)) * fade);
    }
    // Beat rows across the lanes, evenly spaced in depth.
    float depth = 40.0f / below;
    float row = std::fabs(depth - std::round(depth)) / depth * 40.0f / below * below;
    if (lane >= 0 && lane < laneCount && depth < 6.0f)
        c = added(c, laneColour(lane), 0.25f * gaussian(row, stroke(0.7f + below * 0.01f, pixel)) * fade);
    // Ripple rings spreading from the lane under the pulse.
    float rx = (x - centre) / 100.0f, ry = (y - 168.0f) / 30.0f;
    float ring = std::sqrt(rx * rx + ry * ry);
    c = added(c, rgb(0.6f, 0.9f, 1.0f), 0.55f * gaussian((ring - 1.0f) * 30.0f, stroke(2.2f, pixel)));
    c = added(c, rgb(0.7f, 0.95f, 1.0f), 0.8f * gaussian((ring - 0.55f) * 30.0f, stroke(1.8f, pixel)));
    return c;
}

// pixel: design units per output pixel (1 at 256 x 256, 16 at 16 x 16).
Colour iconSample(float x, float y, float pixel) {
    // Deep blue sky darkening upward, a faint band of haze at the horizon.
    Colour c = mix(rgb(0.01f, 0.015f, 0.06f), rgb(0.03f, 0.06f, 0.2f), smoothstep(20.0f, 240.0f, y));
    c = added(c, rgb(0.1f, 0.25f, 0.6f), 0.35f * gaussian(y - horizonRow, 12.0f));
    if (y > horizonRow) c = added(c, floorSample(x, y, pixel), 1.0f);
    // The beat pulse: a white core, a cyan halo and a wide soft bloom, with four rays.
    float px = x - centre, py = y - (horizonRow - 6.0f);
    float r = std::sqrt(px * px + py * py);
    c = added(c, rgb(1.0f, 1.0f, 1.0f), 1.0f - smoothstep(9.0f, 11.0f, r));
    c = added(c, rgb(0.35f, 0.85f, 1.0f), 0.9f * gaussian(r, 20.0f));
    c = added(c, rgb(0.2f, 0.4f, 1.0f), 0.45f * gaussian(r, 55.0f));
    const float ray = stroke(1.6f, pixel);
    float rays = gaussian(px, ray) * gaussian(py, 46.0f) + gaussian(py, ray) * gaussian(px, 70.0f);
    c = added(c, rgb(0.7f, 0.9f, 1.0f), 0.9f * rays);
    // A few stars above the horizon.
    static const float stars[][3] = {
        // x      y     brightness
        {  58.0f,  42.0f, 0.8f },
        { 196.0f,  30.0f, 0.9f },
        { 210.0f,  74.0f, 0.5f },
        {  36.0f,  80.0f, 0.5f },
        {  96.0f,  26.0f, 0.6f },
        { 160.0f,  56.0f, 0.4f },
    };
    for (const auto& star : stars) {
        float d = std::hypot(x - star[0], y - star[1]);
        c = added(c, rgb(0.8f, 0.9f, 1.0f), star[2] * gaussian(d, stroke(1.3f, pixel)));
    }
    // A thin bright rim just inside the tile's edge.
    float edge = tileEdgeDistance(x, y);
    c = added(c, rgb(0.3f, 0.5f, 1.0f), 0.5f * gaussian(edge - 1.5f, stroke(1.5f, pixel)));
    c.a = tileCoverage(x, y);
    return c;
}

}  // namespace

Canvas paintIcon(int size) {
    Canvas canvas = makeCanvas(size, size, rgba(0.0f, 0.0f, 0.0f, 0.0f));
    const int grid = 4;
    const float pixel = iconDesignSize / static_cast<float>(size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            Colour sum = rgba(0.0f, 0.0f, 0.0f, 0.0f);
            for (int sy = 0; sy < grid; ++sy) {
                for (int sx = 0; sx < grid; ++sx) {
                    float fx = (static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / grid) * pixel;
                    float fy = (static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / grid) * pixel;
                    Colour c = iconSample(fx, fy, pixel);
                    // Premultiply so the tile's edge blends cleanly into transparency.
                    sum.r += std::min(1.0f, c.r) * c.a;
                    sum.g += std::min(1.0f, c.g) * c.a;
                    sum.b += std::min(1.0f, c.b) * c.a;
                    sum.a += c.a;
                }
            }
            Colour& p = pixelAt(canvas, x, y);
            if (sum.a > 0.0f) p = rgba(sum.r / sum.a, sum.g / sum.a, sum.b / sum.a, sum.a / (grid * grid));
        }
    }
    return canvas;
}
