// Ripples and the lane field: the ripple table, the surface function, the lane colour ramps, the
// generated glow texture of the lane lines, and the immediate-mode drawing of the field.
#include "render/lane_field.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "render/textures.h"

namespace {

constexpr float RippleLifetime = 5.0f;    // seconds a ripple stays live
constexpr float RippleReach = 140.0f;     // beyond this distance a ripple adds nothing
constexpr float RippleAcross = 30.0f;     // and beyond this distance across the lanes
constexpr float LineSegments = 256.0f;    // quads along each lengthwise line
constexpr float BorderSegments = 16.0f;   // quads along each crosswise border

const Rgba PlainLine = {0.35f, 0.35f, 0.65f, 1.0f};

// Glow of the lanes' near end at full strength: green for the base, blue for the player.
const float BaseLaneGlow[3] = {0.0f, 0.25f, 0.125f};
const float PlayerLaneGlow[3] = {0.0f, 0.0f, 0.25f};
constexpr int GlowingRows = 4;

float smoothstep01(float h) { return h * h * (3.0f - 2.0f * h); }

// The oldest live slot; ties keep the lower slot.
int oldestRipple(const World& w) {
    int oldest = 0;
    for (int k = 1; k < RippleCapacity; ++k)
        if (w.ripples[k].age > w.ripples[oldest].age) oldest = k;
    return oldest;
}

// A ring's phase at distance d is 24 age - 0.25 d: its front (phase 0) moves out at 96 units/s,
// and 60 units behind it (phase 15) the ring has rung out. Most points of the field lie outside
// that band, so they are turned away by their squared distance before any root or division; and
// once the rung-out edge is past the reach the ripple adds nothing anywhere, which is most of its
// five seconds. Each shortcut keeps a margin (0.01 units, against float rounding under 0.0001 at
// these sizes), so every point it turns away is one the full formula gives 0 for.
constexpr float PhasePerSecond = 24.0f;
constexpr float PhasePerUnit = 0.25f;
constexpr float RingPhases = 15.0f;
constexpr float FrontSpeed = PhasePerSecond / PhasePerUnit;
constexpr float RingWidth = RingPhases / PhasePerUnit;
constexpr float ShortcutMargin = 0.01f;

float rungOutWithin(const Ripple& r) { return FrontSpeed * r.age - RingWidth - ShortcutMargin; }

bool rungOutEverywhere(const Ripple& r) { return rungOutWithin(r) >= RippleReach; }

bool outsideTheRing(const Ripple& r, float squared) {
    const float outer = FrontSpeed * r.age + ShortcutMargin;  // not reached yet beyond this
    if (squared > outer * outer) return true;
    const float inner = rungOutWithin(r);
    return inner > 0.0f && squared < inner * inner;
}

float rippleAt(const Ripple& r, float px, float py) {
    const float dx = r.x - px;
    const float dy = r.y - py;
    if (std::fabs(dx) >= RippleAcross) return 0.0f;  // the fade across is 0 from there
    const float squared = dx * dx + dy * dy;
    if (squared >= RippleReach * RippleReach) return 0.0f;  // the distance fade is 0 there
    if (outsideTheRing(r, squared)) return 0.0f;
    const float across = 1.0f - std::fabs(dx) / RippleAcross;
    const float d = std::sqrt(squared);
    const float phase = PhasePerSecond * r.age - PhasePerUnit * d;
    const float front = phase / RingPhases;  // 0 where the ring's front is, 1 once it has rung out
    // Not reached yet by the front, or rung out behind it.
    if (front <= 0.0f || front >= 1.0f) return 0.0f;
    const float nearness = 1.0f - d / RippleReach;
    const float ringing = 1.0f - front;
    const float passing = ringing * ringing * ringing;
    return smoothstep01(across) * 1.5f * std::sin(-phase) * r.strength * nearness * passing;
}

void setColour(const Rgba& c) { glColor4f(c.r, c.g, c.b, c.a); }

}  // namespace

// ---- ripples ----

void addRipple(World& w, float lane, float y, float strength) {
    int slot;
    if (w.rippleCount < RippleCapacity)
        slot = w.rippleCount++;
    else
        slot = oldestRipple(w);
    // The ring is centred on the lane's left edge: the lane-centre offsets of entity drawing are
    // not added here.
    w.ripples[slot] = Ripple{lane * w.laneWidth, y, 0.0f, strength};
}

void ageRipples(World& w, float dt) {
    int i = 0;
    while (i < w.rippleCount) {
        w.ripples[i].age += dt;
        if (w.ripples[i].age > RippleLifetime) {
            // The last ripple takes this slot and is aged here, on the next pass of the loop.
            w.ripples[i] = w.ripples[--w.rippleCount];
        } else {
            ++i;
        }
    }
}

float rippleHeight(const World& w, float x, float y) {
    float height = 0.0f;
    for (int i = 0; i < w.rippleCount; ++i)
        if (!rungOutEverywhere(w.ripples[i])) height += rippleAt(w.ripples[i], x, y);
    return height;
}

namespace {

// The two beat-pulse terms of the wobble: one depends on x alone, the other on y alone.
float pulseAlong(float t, float k, float x) { return (k / 16.0f) * std::sin(0.25f * x + 4.0f * t); }
float pulseAcross(float t, float k, float y) { return 0.5f * (k - 1.0f) * std::sin(0.5f * k * y + 20.0f * t); }

// The last two values of one such term, by the coordinate they were worked out for. A glowing
// strip's two edges keep one coordinate each and share the other, step by step, so most of their
// corners find both terms here instead of working out their sines again.
struct TermMemo {
    float at[2] = {NAN, NAN};
    float value[2] = {0.0f, 0.0f};
    int older = 0;

    template <typename Work>
    float get(float coordinate, Work work) {
        for (int i = 0; i < 2; ++i)
            if (at[i] == coordinate) return value[i];
        const int slot = older;
        older = 1 - older;
        at[slot] = coordinate;
        value[slot] = work(coordinate);
        return value[slot];
    }
};

struct WaveMemo {
    TermMemo along, across;
};

Vec3 displacedVertex(const World& w, float x, float y, WaveMemo& memo) {
    const float t = static_cast<float>(w.songTime);
    const float k = w.beatPulse;
    const float across = std::sin(0.2f * x + 0.5f * y + 20.0f * t) +
                         memo.across.get(y, [&](float v) { return pulseAcross(t, k, v); });
    return {x + 0.125f * across, y + memo.along.get(x, [&](float v) { return pulseAlong(t, k, v); }),
            rippleHeight(w, x, y)};
}

void gridVertex(const World& w, float x, float y, WaveMemo& memo) {
    const Vec3 v = displacedVertex(w, x, y, memo);
    glVertex3f(v.x, v.y, v.z);
}

}  // namespace

Vec3 displacedVertex(const World& w, float x, float y) {
    WaveMemo fresh;
    return displacedVertex(w, x, y, fresh);
}

// ---- colours and the glow texture ----

void refreshLaneGlow(World& w) {
    const int lanes = std::min(w.laneCount, LaneGlowLanes);
    for (int i = 0; i < lanes; ++i) {
        const float* base = i < w.firstPlayerLane ? BaseLaneGlow : PlayerLaneGlow;
        for (int m = 0; m < GlowingRows; ++m) {
            const float fade = 1.0f - 0.25f * static_cast<float>(m);
            float* row = w.laneGlow[i][m];
            for (int c = 0; c < 3; ++c) row[c] = base[c] * fade;
            row[3] = 0.0f;  // the fills add to what is behind them
        }
    }
}

void lineGradientValues(uint8_t values[16]) {
    for (int i = 0; i < 16; ++i) {
        const float b = 1.0f - std::fabs(static_cast<float>(i) - 7.5f) * (2.0f / 15.0f);
        values[i] = static_cast<uint8_t>(255.0f * smoothstep01(b));
    }
}

void buildLineGradientTexture(World& w) {
    uint8_t values[16];
    lineGradientValues(values);
    uint8_t pixels[16 * 4];
    for (int i = 0; i < 16; ++i)
        for (int c = 0; c < 4; ++c) pixels[i * 4 + c] = values[i];
    w.lineGradientTexture = uploadTexture(16, 1, pixels);
    if (w.lineGradientTexture != 0) setWrapClampClamp(w.lineGradientTexture);
}

Rgba laneLineColour(const World& w, int line) {
    float nearness;  // 0 under the pointer, 1 a whole lane away
    if (line == w.playerLane)
        nearness = w.cursorFraction;
    else if (line == w.playerLane + 1)
        nearness = 1.0f - w.cursorFraction;
    else
        return PlainLine;
    const float f = 1.0f - 0.75f * nearness * nearness;
    return {0.35f + 0.65f * f, 0.35f + 0.65f * f, 0.55f - 0.3f * f, 1.0f};
}

int laneFillLastRow(const float ramp[LaneGlowRows][4]) {
    for (int row = LaneGlowRows - 1; row >= 0; --row) {
        const float* c = ramp[row];
        if (c[0] != 0.0f || c[1] != 0.0f || c[2] != 0.0f || c[3] != 0.0f)
            return std::min(row + 1, LaneGlowRows - 1);  // fade out into one dark row
    }
    return -1;
}

// ---- drawing ----

void drawLaneFill(const World& w, float x0, float y0, float x1, float y1,
                  const float ramp[LaneGlowRows][4]) {
    const int last = laneFillLastRow(ramp);
    if (last < 0) return;
    WaveMemo memo;
    glBegin(GL_QUAD_STRIP);
    for (int k = 0; k <= last; ++k) {
        const float* c = ramp[k];
        glColor4f(c[0], c[1], c[2], c[3]);
        const float y = y0 + (y1 - y0) * static_cast<float>(k) / (LaneGlowRows - 1);
        gridVertex(w, x0, y, memo);
        gridVertex(w, x1, y, memo);
    }
    glEnd();
}

namespace {

// One side of a glowing strip, from where it starts (h = 0) to where it ends (h = 1).
struct StripEdge {
    float x0, y0, x1, y1;
};

// A glowing line as one quad strip of segments + 1 vertex pairs, h stepping by 1/segments: the
// glow texture's profile runs across from edge a (s = 0) to edge b (s = s1), t = h x tScale
// along. Steps of 1/256 and 1/16 are exact in binary, so h reaches 1 exactly.
void drawGlowStrip(const World& w, float segments, const StripEdge& a, const StripEdge& b, float s1, float tScale) {
    WaveMemo memo;
    glBegin(GL_QUAD_STRIP);
    for (float h = 0.0f; h <= 1.0f; h += 1.0f / segments) {
        const float t = h * tScale;
        glTexCoord2f(0.0f, t);
        gridVertex(w, a.x0 + (a.x1 - a.x0) * h, a.y0 + (a.y1 - a.y0) * h, memo);
        glTexCoord2f(s1, t);
        gridVertex(w, b.x0 + (b.x1 - b.x0) * h, b.y0 + (b.y1 - b.y0) * h, memo);
    }
    glEnd();
}

}  // namespace

void drawLaneLine(const World& w, float x0, float y0, float x1, float y1, float s1, float tScale) {
    drawGlowStrip(w, LineSegments, {x0, y0, x0, y1}, {x1, y0, x1, y1}, s1, tScale);  // along y
}

void drawBorderLine(const World& w, float x0, float y0, float x1, float y1, float s1, float tScale) {
    drawGlowStrip(w, BorderSegments, {x0, y1, x1, y1}, {x0, y0, x1, y0}, s1, tScale);  // along x
}

void drawLaneField(World& w) {
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    const int lanes = std::min(w.laneCount, LaneGlowLanes);
    for (int i = 0; i < lanes; ++i) {
        const float x0 = static_cast<float>(i) * w.laneWidth + 0.375f;
        drawLaneFill(w, x0, 0.0f, x0 + w.laneWidth, w.fieldLength, w.laneGlow[i]);
    }

    glBindTexture(GL_TEXTURE_2D, w.lineGradientTexture);
    glEnable(GL_TEXTURE_2D);
    const float lineTScale = w.fieldLength * 4.0f / 3.0f;
    for (int i = 0; i <= w.laneCount; ++i) {
        setColour(laneLineColour(w, i));
        const float x0 = static_cast<float>(i) * w.laneWidth;
        drawLaneLine(w, x0, 0.0f, x0 + 0.75f, w.fieldLength, 1.0f, lineTScale);
    }

    setColour(PlainLine);
    const float width = static_cast<float>(w.laneCount) * w.laneWidth;
    const float borderTScale = width * 4.0f / 3.0f;
    drawBorderLine(w, 0.0f, -0.375f, width + 0.75f, 0.375f, 1.0f, borderTScale);
    drawBorderLine(w, 0.0f, w.fieldLength - 1.5f, width + 0.75f, w.fieldLength, 1.0f, borderTScale);

    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}
