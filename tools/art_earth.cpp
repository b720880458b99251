// Paints the Earth backdrop. The planet is a sphere much larger than the picture whose
// top edge (the limb) arcs from about row 200 at the sides up to row 96 in the middle;
// the game shows only the upper 292 rows, so the limb, its glowing atmosphere and the
// first few hundred kilometres of surface carry the picture. Continents, oceans and
// clouds come from Perlin noise sampled on the sphere itself (no seams, no stretching),
// lit by a sun standing high on the right, so the right-hand limb glows brightest.
#include "art_earth.h"

#include <algorithm>
#include <cmath>

namespace {

struct Vec3 {
    float x, y, z;
};

Vec3 normalized(Vec3 v) {
    float n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return Vec3{v.x / n, v.y / n, v.z / n};
}

float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Limb geometry in picture pixels: a circle centred below the picture.
constexpr float limbTopRow = 96.0f;   // the limb's highest point, at the centre column
constexpr float limbSideRow = 200.0f; // where the limb leaves the picture's sides
constexpr float centreColumn = earthWidth * 0.5f;
const float planetRadius =
    ((limbSideRow - limbTopRow) * (limbSideRow - limbTopRow) + centreColumn * centreColumn) /
    (2.0f * (limbSideRow - limbTopRow));
const float centreRow = limbTopRow + planetRadius;

const Vec3 sunDirection = normalized(Vec3{0.55f, 0.62f, 0.56f});  // x right, y up, z toward the viewer

// Turns a point of the visible sphere (view axes) into the globe's own axes, so that the
// visible cap shows the tropics and mid-latitudes rather than a pole.
Vec3 toGlobe(Vec3 n) {
    const float tilt = 1.05f, turn = 0.7f;
    float ct = std::cos(tilt), st = std::sin(tilt);
    Vec3 a{n.x, n.y * ct - n.z * st, n.y * st + n.z * ct};
    float cs = std::cos(turn), sn = std::sin(turn);
    return Vec3{a.x * cs + a.z * sn, a.y, -a.x * sn + a.z * cs};
}

struct Surface {
    Colour colour;   // lit ground or sea colour before clouds
    float specular;  // how much sunlight the sea reflects
};

Surface surfaceAt(Vec3 g) {
    const float s = 5.0f;
    // Warped continents: a low-frequency field pushed around by a second one.
    float wx = fbm3(g.x * 3.0f + 11.0f, g.y * 3.0f, g.z * 3.0f, 4, 40);
    float wy = fbm3(g.x * 3.0f, g.y * 3.0f + 23.0f, g.z * 3.0f, 4, 50);
    float height = fbm3(g.x * s + wx * 0.8f, g.y * s + wy * 0.8f, g.z * s, 7, 1);
    float latitude = std::fabs(g.y);  // 0 equator, 1 pole
    const float sea = 0.08f;
    if (height < sea) {
        float depth = smoothstep(sea, sea - 0.35f, height);
        Colour shallow = rgb(0.04f, 0.24f, 0.46f);
        Colour deep = rgb(0.01f, 0.06f, 0.24f);
        Colour c = mix(shallow, deep, std::sqrt(depth));
        return Surface{c, 1.0f};
    }
    float land = height - sea;
    float moisture = fbm3(g.x * 7.0f + 5.0f, g.y * 7.0f, g.z * 7.0f - 7.0f, 5, 20) + 0.35f - latitude * 0.3f;
    float dryBelt = std::exp(-((latitude - 0.4f) * (latitude - 0.4f)) / 0.02f);  // deserts near 25 degrees
    moisture -= 0.45f * dryBelt;
    Colour forest = rgb(0.07f, 0.20f, 0.06f);
    Colour grass = rgb(0.22f, 0.36f, 0.12f);
    Colour desert = rgb(0.72f, 0.58f, 0.36f);
    Colour rock = rgb(0.42f, 0.36f, 0.30f);
    Colour c = mix(desert, grass, smoothstep(-0.15f, 0.2f, moisture));
    c = mix(c, forest, smoothstep(0.25f, 0.55f, moisture));
    c = mix(c, rock, smoothstep(0.18f, 0.4f, land));
    float detail = fbm3(g.x * 40.0f, g.y * 40.0f, g.z * 40.0f, 4, 60);
    c = scaled(c, 0.85f + 0.3f * detail);
    float snow = smoothstep(0.78f, 0.86f, latitude + land * 0.6f) + 0.8f * smoothstep(0.5f, 0.7f, land + 0.2f * detail);
    c = mix(c, rgb(0.92f, 0.94f, 0.97f), clamp01(snow));
    c = mix(rgb(0.16f, 0.30f, 0.26f), c, smoothstep(0.0f, 0.02f, land));  // beaches and marsh
    return Surface{c, 0.0f};
}

float cloudAt(Vec3 g) {
    const float s = 6.5f;
    // Bands stretched east-west, broken up and swirled by a warp field.
    float wx = fbm3(g.x * 4.0f, g.y * 4.0f + 3.0f, g.z * 4.0f, 4, 70);
    float wz = fbm3(g.x * 4.0f - 9.0f, g.y * 4.0f, g.z * 4.0f, 4, 80);
    float c = fbm3(g.x * s + wx * 0.9f, g.y * s * 1.8f, g.z * s + wz * 0.9f, 7, 90);
    float wisps = fbm3(g.x * 26.0f, g.y * 36.0f, g.z * 26.0f, 4, 100);
    return smoothstep(0.0f, 0.6f, c + 0.35f * wisps);
}

Colour planetPixel(Vec3 n) {
    Vec3 g = toGlobe(n);
    Surface surface = surfaceAt(g);
    float light = std::max(0.0f, dot(n, sunDirection));
    Colour ground = scaled(surface.colour, 0.18f + 1.05f * light);
    // Sun glint off the sea.
    Vec3 halfway = normalized(Vec3{sunDirection.x, sunDirection.y, sunDirection.z + 1.0f});
    float glint = std::pow(std::max(0.0f, dot(n, halfway)), 60.0f) * surface.specular;
    ground = added(ground, rgb(1.0f, 0.95f, 0.85f), 0.5f * glint);

    float cloud = cloudAt(g);
    // Clouds shade the ground a little to the side away from the sun.
    Vec3 shadowPoint = toGlobe(normalized(Vec3{n.x - sunDirection.x * 0.004f, n.y - sunDirection.y * 0.004f, n.z}));
    ground = scaled(ground, 1.0f - 0.45f * cloudAt(shadowPoint));
    float puff = fbm3(g.x * 60.0f, g.y * 60.0f, g.z * 60.0f, 3, 110);
    Colour cloudColour = scaled(rgb(0.96f, 0.97f, 1.0f), (0.22f + 1.0f * light) * (0.86f + 0.14f * puff));
    Colour c = mix(ground, cloudColour, cloud * 0.92f);

    // Air thickens toward the limb: the view crosses more of it there.
    float slant = 1.0f - n.z;
    float haze = clamp01(std::pow(slant, 2.2f) * 1.6f);
    Colour air = scaled(rgb(0.35f, 0.62f, 1.0f), 0.35f + 0.9f * light);
    c = mix(c, air, haze * 0.85f);
    return c;
}

// Glow of the atmosphere `distance` pixels beyond the limb, whose outward normal there is
// `limbNormal`; it is brightest where the limb faces the sun.
Colour atmosphereGlow(float distance, Vec3 limbNormal) {
    float sunSide = 0.3f + 1.0f * std::max(0.0f, dot(limbNormal, sunDirection));
    float thin = std::exp(-distance / 3.0f);
    float wide = std::exp(-distance / 14.0f);
    float faint = std::exp(-distance / 45.0f);
    Colour c = rgba(0.0f, 0.0f, 0.0f, 1.0f);
    c = added(c, rgb(0.55f, 0.85f, 1.0f), 0.9f * thin * sunSide);
    c = added(c, rgb(0.16f, 0.42f, 1.0f), 0.75f * wide * sunSide);
    c = added(c, rgb(0.05f, 0.12f, 0.45f), 0.5f * faint * sunSide);
    return c;
}

Colour starPixel(int x, int y) {
    // A sparse field of single-pixel stars with a few brighter, softer ones.
    Colour c = rgb(0.0f, 0.0f, 0.0f);
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            int sx = x + dx, sy = y + dy;
            float pick = hashUnit(sx, sy, 7);
            if (pick > 0.0016f) continue;
            float brightness = 0.25f + 0.75f * hashUnit(sx, sy, 8);
            bool big = hashUnit(sx, sy, 9) < 0.2f;
            float falloff = (dx == 0 && dy == 0) ? 1.0f : (big ? 0.25f : 0.0f);
            float tint = hashUnit(sx, sy, 10);
            Colour star = rgb(0.8f + 0.2f * tint, 0.85f, 1.0f - 0.2f * tint);
            c = added(c, star, brightness * falloff * (big ? 1.0f : 0.7f));
        }
    }
    return c;
}

}  // namespace

Canvas paintEarth() {
    Canvas canvas = makeCanvas(earthWidth, earthHeight, rgb(0.0f, 0.0f, 0.0f));
    for (int y = 0; y < earthHeight; ++y) {
        for (int x = 0; x < earthWidth; ++x) {
            float px = static_cast<float>(x) + 0.5f - centreColumn;
            float py = centreRow - (static_cast<float>(y) + 0.5f);
            float r = std::sqrt(px * px + py * py);
            float outside = r - planetRadius;  // pixels beyond the limb, negative inside
            Vec3 limbNormal{px / r, py / r, 0.0f};

            Colour space = starPixel(x, y);
            space = scaled(space, smoothstep(10.0f, 60.0f, outside));  // stars fade into the air glow
            space = added(space, atmosphereGlow(std::max(0.0f, outside), limbNormal), 1.0f);
            // The picture's top edge meets the plain black window above it: fade in from it.
            space = scaled(space, smoothstep(0.0f, 70.0f, static_cast<float>(y)));

            Colour c = space;
            float coverage = clamp01(0.5f - outside);
            if (coverage > 0.0f) {
                float inside = std::min(r, planetRadius - 0.01f);
                float nx = px / r * inside / planetRadius;
                float ny = py / r * inside / planetRadius;
                Vec3 n{nx, ny, std::sqrt(std::max(0.0f, 1.0f - nx * nx - ny * ny))};
                c = mix(space, planetPixel(n), coverage);
            }
            c.a = 1.0f;
            pixelAt(canvas, x, y) = c;
        }
    }
    return canvas;
}
