// Paints the seven model textures. Each painter is a function of (u, v): u runs along
// the turned outline from the first pole to the last, v once around the axis, so a
// feature at a fixed u becomes a ring around the model and one at a fixed v a stripe
// from pole to pole. Noise is tiled in both directions, so the seams never show.
//
// The three drum crates share one outline: u 0 .. 0.16 is the back head (centre to
// rim), 0.16 .. 0.88 the shell, 0.88 .. 1 the front head (rim to centre), which faces
// the player. Their four side faces each take a quarter of v.
#include "art_textures.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

constexpr float pi = 3.14159265f;

// Where the drum crate's outline turns from head to shell and back.
constexpr float backHeadEnd = 0.16f;
constexpr float frontHeadStart = 0.88f;

float fract(float x) { return x - std::floor(x); }

// Signed distance in v to the nearest of `count` evenly spaced lines (offset by half a
// step), wrapping around the axis.
float offsetToStripe(float v, int count) {
    float step = 1.0f / static_cast<float>(count);
    return (fract(v / step) - 0.5f) * step;
}

// Radius on a drum head, 0 at the centre and 1 at the rim, from u on either head.
float headRadius(float u) {
    float fromPole = u < 0.5f ? u : 1.0f - u;
    float rimAt = u < 0.5f ? backHeadEnd : 1.0f - frontHeadStart;
    // Each head's outline reaches radius 1 of 3 at u = 0.04 from the pole.
    float r = fromPole < 0.04f ? fromPole / 0.04f : 1.0f + (fromPole - 0.04f) / (rimAt - 0.04f) * 2.0f;
    return r / 3.0f;
}

// Position along the shell, 0 at the back rim and 1 at the front rim.
float shellPosition(float u) { return (u - backHeadEnd) / (frontHeadStart - backHeadEnd); }

// Polished metal, `t` (0..1) across a rounded part: bright centre line, dark flanks and a
// thin rim of reflected light, like a chrome rod seen from the side.
Colour chrome(float t, Colour tint) {
    float across = std::sin(clamp01(t) * pi);
    float k = 0.35f + 0.55f * std::pow(across, 3.0f) + 0.5f * std::pow(across, 40.0f);
    k += 0.15f * smoothstep(0.85f, 1.0f, std::fabs(t - 0.5f) * 2.0f);
    return scaled(tint, k);
}

// Gloss along each flat face of a four-sided crate: a soft highlight stripe running
// pole to pole a little off the face's middle.
float faceSheen(float v) {
    float f = fract(v * 4.0f);
    return 0.82f + 0.3f * std::exp(-(f - 0.36f) * (f - 0.36f) / 0.012f) - 0.12f * std::pow(std::fabs(f - 0.5f) * 2.0f, 4.0f);
}

// A rounded rectangle mask centred on (cu, cv) with half sizes (hu, hv) and corner radius.
float roundedRect(float u, float v, float cu, float cv, float hu, float hv, float radius, float soft) {
    float du = std::max(0.0f, std::fabs(u - cu) - (hu - radius));
    float dv = std::max(0.0f, std::fabs(v - cv) - (hv - radius));
    float d = std::sqrt(du * du + dv * dv) - radius;
    return 1.0f - smoothstep(-soft, soft, d);
}

// Drum crates --------------------------------------------------------------------------

Colour kickHead(float u, float v) {
    float r = headRadius(u);
    bool front = u > 0.5f;
    float mottle = tiledFbm(u, v, 0.5f, 16, 16, 3, 3);
    Colour head = scaled(rgb(0.94f, 0.9f, 0.8f), 0.93f + 0.07f * mottle);
    if (front) {
        // Front head: a red ring and a black band around a chrome-rimmed port hole.
        head = mix(head, rgb(0.78f, 0.07f, 0.05f), bandMask(r, 0.52f, 0.68f, 0.02f));
        head = mix(head, rgb(0.08f, 0.06f, 0.06f), bandMask(r, 0.72f, 0.76f, 0.015f));
        head = mix(head, chrome((r - 0.16f) / 0.07f, rgb(0.95f, 0.95f, 1.0f)), bandMask(r, 0.16f, 0.23f, 0.01f));
        head = mix(head, rgb(0.02f, 0.01f, 0.01f), 1.0f - smoothstep(0.15f, 0.17f, r));
    } else {
        head = mix(head, scaled(head, 0.8f), bandMask(r, 0.0f, 0.12f, 0.03f));
    }
    // Hoop around the rim with its tension rod ends.
    float hoop = smoothstep(0.86f, 0.89f, r);
    Colour hoopColour = mix(rgb(0.16f, 0.03f, 0.02f), rgb(0.98f, 0.95f, 0.85f), bandMask(r, 0.935f, 0.955f, 0.006f));
    head = mix(head, hoopColour, hoop);
    float rod = roundedRect(offsetToStripe(v, 8), r, 0.0f, 0.91f, 0.02f, 0.05f, 0.015f, 0.004f);
    return mix(head, chrome(offsetToStripe(v, 8) / 0.04f + 0.5f, rgb(1.0f, 0.98f, 0.95f)), rod);
}

Colour kickShell(float u, float v) {
    float s = shellPosition(u);
    // Deep red lacquer over faint wood grain, with metal flake catching the light.
    float grain = tiledFbm(u, v, 0.25f, 4, 64, 3, 5);
    Colour shell = mix(rgb(0.48f, 0.03f, 0.02f), rgb(0.86f, 0.12f, 0.06f), 0.55f + 0.25f * grain);
    shell = scaled(shell, faceSheen(v));
    float flake = hashUnit(static_cast<int>(u * 512.0f), static_cast<int>(v * 512.0f), 11);
    if (flake < 0.04f) shell = added(shell, rgb(1.0f, 0.6f, 0.4f), 0.35f * (1.0f - flake / 0.04f));

    // Wooden hoops at both rims, black with a white inlay line.
    float hoopWidth = 0.075f;
    float edge = std::min(s, 1.0f - s);
    if (edge < hoopWidth) {
        float across = edge / hoopWidth;
        Colour hoop = scaled(rgb(0.12f, 0.04f, 0.03f), 0.7f + 0.5f * std::sin(across * pi));
        hoop = mix(hoop, rgb(0.97f, 0.94f, 0.85f), bandMask(across, 0.42f, 0.58f, 0.04f));
        shell = mix(shell, hoop, smoothstep(hoopWidth, hoopWidth - 0.006f, edge));
    }
    // Claw hooks clamping the hoops, two per face, with their tension rods.
    float dv = offsetToStripe(v, 8);
    float claw = roundedRect(edge, dv, 0.095f, 0.0f, 0.03f, 0.018f, 0.012f, 0.003f);
    shell = mix(shell, chrome(dv / 0.036f + 0.5f, rgb(0.98f, 0.96f, 0.92f)), claw);
    float rod = roundedRect(edge, dv, 0.04f, 0.0f, 0.045f, 0.006f, 0.005f, 0.002f);
    shell = mix(shell, chrome(dv / 0.012f + 0.5f, rgb(0.9f, 0.9f, 0.95f)), rod * (1.0f - claw));
    // A long chrome lug casing in the middle of every face.
    float faceDv = offsetToStripe(v, 4);
    float lug = roundedRect(s, faceDv, 0.5f, 0.0f, 0.1f, 0.03f, 0.03f, 0.004f);
    Colour lugColour = chrome(faceDv / 0.06f + 0.5f, rgb(1.0f, 0.98f, 0.95f));
    float shadow = roundedRect(s, faceDv - 0.006f, 0.5f, 0.0f, 0.11f, 0.036f, 0.036f, 0.01f);
    shell = scaled(shell, 1.0f - 0.45f * shadow * (1.0f - lug));
    return mix(shell, lugColour, lug);
}

Colour kickCrate(float u, float v) {
    if (u < backHeadEnd || u > frontHeadStart) return kickHead(u, v);
    return kickShell(u, v);
}

Colour snareHead(float u, float v) {
    float r = headRadius(u);
    // White coated head: sandy texture, a reinforcing dot in the middle.
    float sand = hashUnit(static_cast<int>(u * 1024.0f), static_cast<int>(v * 1024.0f), 21);
    float cloud = tiledFbm(u, v, 0.5f, 16, 16, 3, 23);
    Colour head = scaled(rgb(0.96f, 0.96f, 0.97f), 0.9f + 0.05f * cloud + 0.05f * sand);
    head = mix(head, rgb(0.78f, 0.8f, 0.84f), 1.0f - smoothstep(0.2f, 0.23f, r));
    head = mix(head, rgb(0.25f, 0.3f, 0.45f), bandMask(r, 0.23f, 0.245f, 0.006f));
    head = mix(head, rgb(0.12f, 0.3f, 0.85f), bandMask(r, 0.6f, 0.66f, 0.01f));
    // Die-cast hoop with bright rod tips.
    float hoop = smoothstep(0.87f, 0.9f, r);
    head = mix(head, chrome((r - 0.9f) / 0.1f, rgb(0.9f, 0.93f, 1.0f)), hoop);
    float dv = offsetToStripe(v, 8);
    float tip = roundedRect(dv, r, 0.0f, 0.93f, 0.018f, 0.035f, 0.017f, 0.004f);
    return mix(head, chrome(dv / 0.036f + 0.5f, rgb(1.0f, 1.0f, 1.0f)), tip);
}

// Chrome reflecting a bright sky above a dark horizon, as polished drum shells do.
Colour skyChrome(float s, float v) {
    float horizon = 0.55f + 0.015f * std::sin(v * 2.0f * pi * 4.0f);
    Colour sky = mix(rgb(0.98f, 0.99f, 1.0f), rgb(0.56f, 0.66f, 0.86f), smoothstep(0.0f, horizon, s));
    Colour ground = mix(rgb(0.22f, 0.22f, 0.27f), rgb(0.62f, 0.6f, 0.62f), smoothstep(horizon, 1.0f, s));
    Colour c = s < horizon ? sky : ground;
    return mix(c, rgb(0.12f, 0.12f, 0.16f), bandMask(s, horizon - 0.01f, horizon + 0.02f, 0.02f));
}

Colour snareShell(float u, float v) {
    float s = shellPosition(u);
    float brushed = tiledFbm(u, v, 0.75f, 2, 128, 2, 27);
    Colour shell = scaled(skyChrome(s, v), 0.94f + 0.08f * brushed);
    shell = scaled(shell, faceSheen(v) * 1.08f);
    float edge = std::min(s, 1.0f - s);
    // Flanged chrome hoops.
    float hoopWidth = 0.06f;
    if (edge < hoopWidth) {
        Colour hoop = chrome(edge / hoopWidth, rgb(0.95f, 0.97f, 1.0f));
        hoop = mix(hoop, rgb(0.1f, 0.1f, 0.14f), bandMask(edge, hoopWidth - 0.01f, hoopWidth, 0.004f));
        shell = hoop;
    }
    // Tension rods running the length of the shell between the lugs.
    float dv = offsetToStripe(v, 8);
    float rod = bandMask(dv, -0.007f, 0.007f, 0.002f) * bandMask(s, 0.08f, 0.92f, 0.005f);
    float rodShadow = bandMask(dv - 0.008f, -0.008f, 0.008f, 0.006f) * bandMask(s, 0.08f, 0.92f, 0.01f);
    shell = scaled(shell, 1.0f - 0.5f * rodShadow);
    shell = mix(shell, chrome(dv / 0.014f + 0.5f, rgb(1.0f, 1.0f, 1.0f)), rod);
    // Swivel lugs at both rod ends, each with a dark slot.
    for (float at : {0.11f, 0.89f}) {
        float lug = roundedRect(s, dv, at, 0.0f, 0.04f, 0.02f, 0.014f, 0.003f);
        Colour lugColour = chrome(dv / 0.04f + 0.5f, rgb(0.92f, 0.95f, 1.0f));
        lugColour = mix(lugColour, rgb(0.1f, 0.12f, 0.2f), roundedRect(s, dv, at, 0.0f, 0.02f, 0.004f, 0.004f, 0.002f));
        shell = mix(shell, lugColour, lug);
    }
    // A blue badge on one face only.
    float badge = roundedRect(s, v, 0.5f, 0.125f, 0.06f, 0.03f, 0.03f, 0.004f);
    Colour badgeColour = mix(rgb(0.1f, 0.25f, 0.85f), rgb(0.9f, 0.95f, 1.0f), bandMask(s, 0.485f, 0.515f, 0.004f));
    return mix(shell, badgeColour, badge);
}

Colour snareCrate(float u, float v) {
    if (u < backHeadEnd || u > frontHeadStart) return snareHead(u, v);
    return snareShell(u, v);
}

// Hammered brass: small overlapping dimples, each a slight change of brightness.
float hammerMarks(float u, float v, uint32_t seed) {
    const float cells = 48.0f;
    float gu = u * cells, gv = v * cells;
    int cu = static_cast<int>(std::floor(gu)), cv = static_cast<int>(std::floor(gv));
    float best = 10.0f, shade = 0.0f;
    for (int dv = -1; dv <= 1; ++dv) {
        for (int du = -1; du <= 1; ++du) {
            int iu = cu + du, iv = cv + dv;
            int wrapU = ((iu % 48) + 48) % 48, wrapV = ((iv % 48) + 48) % 48;
            float pu = static_cast<float>(iu) + hashUnit(wrapU, wrapV, seed);
            float pv = static_cast<float>(iv) + hashUnit(wrapU, wrapV, seed + 1);
            float d = (gu - pu) * (gu - pu) + (gv - pv) * (gv - pv);
            if (d < best) {
                best = d;
                shade = hashUnit(wrapU, wrapV, seed + 2);
            }
        }
    }
    return (shade - 0.5f) * (1.0f - 0.6f * std::min(1.0f, best));
}

Colour cymbalHead(float u, float v) {
    float r = headRadius(u);
    Colour gold = rgb(0.98f, 0.74f, 0.28f);
    // Lathe grooves around the bow, a smooth bright bell in the middle.
    float grooves = 0.85f + 0.15f * std::sin(r * 2.0f * pi * 22.0f);
    float bow = grooves * (1.0f + 0.18f * hammerMarks(u, v, 31));
    float bell = 1.0f - smoothstep(0.26f, 0.3f, r);
    float k = mixf(bow, 1.15f + 0.25f * std::cos(r * pi * 3.0f), bell);
    k *= 0.85f + 0.25f * std::cos((r - 0.6f) * pi * 1.4f);
    Colour c = scaled(gold, k);
    c = mix(c, rgb(0.35f, 0.2f, 0.05f), bandMask(r, 0.28f, 0.3f, 0.006f));
    c = mix(c, scaled(gold, 0.45f), smoothstep(0.93f, 0.97f, r));
    return c;
}

Colour cymbalShell(float u, float v) {
    float s = shellPosition(u);
    Colour gold = rgb(1.0f, 0.78f, 0.3f);
    Colour raw = rgb(0.66f, 0.4f, 0.12f);
    // Alternating brilliant and raw rings, each finely lathed, over hammer marks.
    float ring = std::fabs(std::sin(s * pi * 5.0f));
    Colour c = mix(raw, gold, smoothstep(0.12f, 0.3f, ring));
    c = scaled(c, 0.88f + 0.12f * std::sin(u * 2.0f * pi * 96.0f));
    c = scaled(c, (1.0f + 0.16f * hammerMarks(u, v, 41)) * faceSheen(v) * 1.05f);
    // Dark rivets on the raw rings, four per face.
    float dv = offsetToStripe(v, 16);
    for (float at : {0.0f, 0.4f, 0.6f, 1.0f}) {
        float rivet = roundedRect(s, dv, at, 0.0f, 0.016f, 0.012f, 0.012f, 0.003f);
        Colour head = scaled(rgb(0.5f, 0.3f, 0.1f), 0.7f + 0.6f * clamp01(0.5f - dv / 0.024f));
        c = mix(c, head, rivet);
    }
    return c;
}

Colour cymbalCrate(float u, float v) {
    if (u < backHeadEnd || u > frontHeadStart) return cymbalHead(u, v);
    return cymbalShell(u, v);
}

// Defence base -------------------------------------------------------------------------

Colour machinedMetal(float u, float v) {
    float brushed = tiledFbm(u, v, 0.5f, 128, 4, 2, 51);
    float lathe = 0.9f + 0.1f * std::sin(u * 2.0f * pi * 72.0f);
    Colour steel = scaled(rgb(0.6f, 0.64f, 0.66f), lathe * (0.92f + 0.1f * brushed));
    // Panel seams every eighth of a turn, outside the green band.
    float seam = bandMask(offsetToStripe(v, 8) + 0.0625f, -0.003f, 0.003f, 0.002f);
    seam = std::max(seam, bandMask(std::fabs(offsetToStripe(v, 8)), 0.0622f, 0.0628f, 0.002f));
    Colour c = scaled(steel, 1.0f - 0.55f * seam);
    // Ring grooves at the band edges and two thin green pinstripes.
    for (float at : {0.36f, 0.64f}) c = scaled(c, 1.0f - 0.6f * bandMask(u, at - 0.006f, at + 0.006f, 0.003f));
    for (float at : {0.2f, 0.8f}) c = mix(c, rgb(0.15f, 0.85f, 0.35f), bandMask(u, at - 0.008f, at + 0.008f, 0.003f));
    return c;
}

Colour baseMetal(float u, float v) {
    Colour c = machinedMetal(u, v);
    // The green anodized band round the middle, in panels with a running light each.
    float band = bandMask(u, 0.38f, 0.62f, 0.004f);
    if (band > 0.0f) {
        float dv = offsetToStripe(v, 16);
        float panel = roundedRect(u, dv, 0.5f, 0.0f, 0.1f, 0.027f, 0.008f, 0.003f);
        float sheen = 0.75f + 0.35f * std::cos((u - 0.45f) * pi * 4.0f);
        Colour anodized = scaled(rgb(0.08f, 0.5f, 0.2f), sheen);
        Colour green = mix(rgb(0.02f, 0.14f, 0.05f), anodized, panel);
        float lamp = roundedRect(u, dv, 0.5f, 0.0f, 0.045f, 0.007f, 0.007f, 0.003f);
        green = mix(green, rgb(0.55f, 1.0f, 0.6f), lamp);
        green = added(green, rgb(0.2f, 0.9f, 0.3f), 0.25f * roundedRect(u, dv, 0.5f, 0.0f, 0.06f, 0.016f, 0.016f, 0.01f));
        c = mix(c, green, band);
    }
    // Rivets along both band edges.
    float dv = offsetToStripe(v, 32);
    for (float at : {0.33f, 0.67f}) {
        float rivet = roundedRect(u, dv, at, 0.0f, 0.008f, 0.008f, 0.008f, 0.002f);
        Colour head = scaled(rgb(0.8f, 0.84f, 0.86f), 0.6f + 0.7f * clamp01(0.5f - dv / 0.016f));
        c = mix(c, head, rivet);
    }
    return c;
}

// Spinners -----------------------------------------------------------------------------

// Stripes that spiral as they run from pole to pole; on a spinning top they seem to
// wind inward.
Colour spiralTop(float u, float v, Colour first, Colour second, Colour ringColour) {
    float s = v * 8.0f + u * 2.5f;
    float f = fract(s);
    Colour c = f < 0.5f ? first : second;
    float seamDist = std::min(std::fabs(f - 0.5f), std::min(f, 1.0f - f));
    c = mix(rgb(1.0f, 1.0f, 1.0f), c, smoothstep(0.02f, 0.05f, seamDist));
    // Glossy bulge across each stripe.
    c = scaled(c, 0.8f + 0.35f * std::sin(fract(f * 2.0f) * pi));
    // Rings at the tip and round the widest part.
    c = mix(c, ringColour, bandMask(u, 0.4f, 0.47f, 0.008f));
    c = mix(c, rgb(1.0f, 1.0f, 1.0f), bandMask(u, 0.48f, 0.5f, 0.006f));
    c = mix(c, ringColour, 1.0f - smoothstep(0.1f, 0.12f, u));
    // Dots on the ring.
    float dot = roundedRect(u, offsetToStripe(v, 16), 0.435f, 0.0f, 0.018f, 0.012f, 0.012f, 0.003f);
    return mix(c, rgb(1.0f, 1.0f, 0.8f), dot);
}

Colour spinnerTop(float u, float v) {
    return spiralTop(u, v, rgb(0.05f, 0.75f, 1.0f), rgb(1.0f, 0.86f, 0.08f), rgb(0.95f, 0.12f, 0.55f));
}

Colour spinnerTop2(float u, float v) {
    // Zigzag chevrons in orange and magenta with a violet trim and gold studs.
    float zig = v * 6.0f + std::fabs(fract(u * 3.0f) - 0.5f) * 1.6f;
    float f = fract(zig);
    Colour orange = rgb(1.0f, 0.5f, 0.04f);
    Colour magenta = rgb(0.92f, 0.08f, 0.62f);
    Colour c = f < 0.5f ? orange : magenta;
    float seamDist = std::min(std::fabs(f - 0.5f), std::min(f, 1.0f - f));
    c = mix(rgb(0.28f, 0.04f, 0.36f), c, smoothstep(0.025f, 0.05f, seamDist));
    c = scaled(c, 0.82f + 0.3f * std::sin(fract(f * 2.0f) * pi));
    float stud = roundedRect(distToGrid(u, 1.0f / 3.0f), offsetToStripe(v, 12), 0.0f, 0.0f, 0.02f, 0.012f, 0.012f, 0.003f);
    Colour studColour = scaled(rgb(1.0f, 0.9f, 0.5f), 0.7f + 0.6f * clamp01(0.5f - offsetToStripe(v, 12) / 0.024f));
    return mix(c, studColour, stud);
}

// Aiming tube ----------------------------------------------------------------------------

// Curved talons reaching from the tube's two collars onto its body, eight each way,
// the two sets interleaved.
Colour aimingClaw(float u, float v) {
    float knurl = 0.75f + 0.25f * std::fabs(std::sin(v * pi * 64.0f));
    Colour gunmetal = scaled(rgb(0.22f, 0.24f, 0.3f), 0.9f + 0.1f * tiledFbm(u, v, 0.5f, 8, 8, 3, 61));
    Colour c = gunmetal;
    // Collars (u .2 .. .36 and .64 .. .8) are knurled dark steel with an orange ring.
    float collar = bandMask(u, 0.2f, 0.36f, 0.004f) + bandMask(u, 0.64f, 0.8f, 0.004f);
    c = mix(c, scaled(rgb(0.32f, 0.33f, 0.36f), knurl), clamp01(collar));
    c = mix(c, rgb(1.0f, 0.45f, 0.05f), bandMask(u, 0.27f, 0.29f, 0.004f) + bandMask(u, 0.71f, 0.73f, 0.004f));
    // Ends carry a glowing red ring.
    c = mix(c, rgb(1.0f, 0.15f, 0.1f), bandMask(u, 0.1f, 0.13f, 0.006f) + bandMask(u, 0.87f, 0.9f, 0.006f));
    // A glowing slit round the middle of the body, between the two sets of talons.
    c = mix(c, rgb(0.05f, 0.05f, 0.07f), bandMask(u, 0.49f, 0.51f, 0.004f));
    c = added(c, rgb(1.0f, 0.3f, 0.1f), 0.9f * bandMask(u, 0.495f, 0.505f, 0.003f));

    for (int side = 0; side < 2; ++side) {
        float start = side == 0 ? 0.36f : 0.64f;
        float length = 0.15f;
        float t = side == 0 ? (u - start + 0.03f) / length : (start + 0.03f - u) / length;
        if (t < 0.0f || t > 1.0f) continue;
        float offset = side == 0 ? 0.0f : 0.0625f;
        float curl = (side == 0 ? 0.05f : -0.05f) * t * t * t;
        float dv = offsetToStripe(v - offset - curl, 8);
        float halfWidth = 0.036f * std::pow(1.0f - t, 1.2f) * (0.8f + 0.2f * (1.0f - t)) + 0.0008f;
        float across = dv / halfWidth;
        float talon = 1.0f - smoothstep(0.85f, 1.0f, std::fabs(across));
        if (talon <= 0.0f) continue;
        // Bone-white near the root, darkening to a steel tip, rounded across.
        Colour bone = mix(rgb(0.95f, 0.9f, 0.78f), rgb(0.55f, 0.58f, 0.66f), smoothstep(0.3f, 0.95f, t));
        float round = std::sqrt(std::max(0.0f, 1.0f - across * across));
        bone = scaled(bone, 0.45f + 0.65f * round);
        bone = added(bone, rgb(1.0f, 1.0f, 1.0f), 0.3f * std::pow(round, 12.0f) * (1.0f - t));
        Colour outline = rgb(0.05f, 0.05f, 0.07f);
        Colour talonColour = mix(outline, bone, smoothstep(0.85f, 0.65f, std::fabs(across)));
        c = mix(c, talonColour, talon);
    }
    return c;
}

}  // namespace

const ModelTexture modelTextures[7] = {
    {"top",    spinnerTop},
    {"claw",   aimingClaw},
    {"base",   baseMetal},
    {"crate",  kickCrate},
    {"crate2", snareCrate},
    {"crate3", cymbalCrate},
    {"top2",   spinnerTop2},
};

// Averages four samples per pixel so thin lines stay smooth.
Canvas paintModelTexture(const ModelTexture& texture) {
    Canvas canvas = makeCanvas(modelTextureSize, modelTextureSize, rgb(0.0f, 0.0f, 0.0f));
    const float size = static_cast<float>(modelTextureSize);
    for (int y = 0; y < modelTextureSize; ++y) {
        for (int x = 0; x < modelTextureSize; ++x) {
            Colour sum = rgba(0.0f, 0.0f, 0.0f, 0.0f);
            for (int sy = 0; sy < 2; ++sy) {
                for (int sx = 0; sx < 2; ++sx) {
                    float u = (static_cast<float>(x) + 0.25f + 0.5f * static_cast<float>(sx)) / size;
                    float v = (static_cast<float>(y) + 0.25f + 0.5f * static_cast<float>(sy)) / size;
                    Colour c = texture.paint(u, v);
                    sum = added(sum, c, 0.25f);
                }
            }
            sum.a = 1.0f;
            pixelAt(canvas, x, y) = sum;
        }
    }
    return canvas;
}
