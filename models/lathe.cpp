// The lathe: outline normals, smooth and hard bends, and the rings with their pole fans.
#include "models/lathe.h"

#include <cmath>

namespace {

// A turn that stops a little short of 2 pi; the closing ring is put back onto ring 0 exactly.
constexpr float FullTurn = 6.283184f;

// The normal of each outline segment: its direction turned a quarter to the right, which points
// out of the solid since every outline keeps the solid on its left. The length it is divided by
// includes the step in t, so these normals are a little shorter than 1, and are used that way.
void segmentNormals(const ProfilePoint* p, int n, float normals[][3]) {
    for (int i = 0; i + 1 < n; ++i) {
        const float dx = p[i + 1].x - p[i].x;
        const float dy = p[i + 1].y - p[i].y;
        const float dt = p[i + 1].t - p[i].t;
        const float length = std::sqrt(dx * dx + dy * dy + dt * dt);
        normals[i][0] = -dy / length;
        normals[i][1] = dx / length;
        normals[i][2] = 0.0f;
    }
}

void appendOutlineVertex(LatheOutline& outline, const ProfilePoint& p, int point, float nx,
                         float ny) {
    outline.vertices[outline.count++] = {p.x, p.y, p.t, {nx, ny, 0.0f}, point};
}

}  // namespace

LatheOutline buildLatheOutline(const Profile& profile, float xScale, float yScale) {
    LatheOutline outline;
    ProfilePoint p[MaxProfilePoints];
    const int n = parseProfile(profile, p);
    if (n < 3) return outline;
    for (int i = 0; i < n; ++i) {
        p[i].x *= xScale;
        p[i].y *= yScale;
    }
    float normals[MaxProfilePoints][3];
    segmentNormals(p, n, normals);

    appendOutlineVertex(outline, p[0], 0, -1.0f, 0.0f);
    for (int j = 1; j + 1 < n; ++j) {
        const float* before = normals[j - 1];
        const float* after = normals[j];
        const float dot = before[0] * after[0] + before[1] * after[1];
        if (dot > 0.5f) {
            const float sx = before[0] + after[0], sy = before[1] + after[1];
            const float length = std::sqrt(sx * sx + sy * sy);
            appendOutlineVertex(outline, p[j], j, sx / length, sy / length);
        } else {
            appendOutlineVertex(outline, p[j], j, before[0], before[1]);
            appendOutlineVertex(outline, p[j], j, after[0], after[1]);
        }
    }
    appendOutlineVertex(outline, p[n - 1], n - 1, 1.0f, 0.0f);
    return outline;
}

std::unique_ptr<Mesh> buildLatheMesh(const Profile& profile, float xScale, float yScale,
                                     int32_t segments) {
    const LatheOutline outline = buildLatheOutline(profile, xScale, yScale);
    if (outline.count < 3 || segments < 1) return nullptr;
    const int m = outline.count;
    auto mesh = std::make_unique<Mesh>();

    uint32_t prev[MaxOutlineVertices], cur[MaxOutlineVertices];
    for (int k = 0; k < m; ++k) {
        const OutlineVertex& o = outline.vertices[k];
        prev[k] = addVertex(*mesh, {{o.x, o.y, 0.0f}, {o.normal[0], o.normal[1], 0.0f}, {o.t, 0.0f}});
    }
    // The poles stay the ones of ring 0; every ring shares them.
    const uint32_t firstPole = prev[0], lastPole = prev[m - 1];

    for (int r = 1; r <= segments; ++r) {
        const float v = static_cast<float>(r) / static_cast<float>(segments);
        const float theta = v * FullTurn;
        const bool closing = r == segments;
        const float s = closing ? 0.0f : std::sin(theta);
        const float c = closing ? 1.0f : std::cos(theta);
        for (int k = 1; k <= m - 2; ++k) {
            const OutlineVertex& o = outline.vertices[k];
            const float* n = o.normal;
            cur[k] = addVertex(*mesh, {{o.x, o.y * c, o.y * s},
                                       {n[0], n[1] * c - n[2] * s, n[1] * s + n[2] * c},
                                       {o.t, v}});
        }
        addTriangle(*mesh, firstPole, cur[1], prev[1]);
        for (int k = 1; k <= m - 3; ++k) {
            addTriangle(*mesh, cur[k], cur[k + 1], prev[k]);
            addTriangle(*mesh, cur[k + 1], prev[k + 1], prev[k]);
        }
        addTriangle(*mesh, cur[m - 2], lastPole, prev[m - 2]);
        for (int k = 1; k <= m - 2; ++k) prev[k] = cur[k];
    }
    return mesh;
}
