// The dimpled sphere: icosahedron corners, two levels of subdivision, flat face normals.
#include "models/dimpled_sphere.h"

#include <cmath>

namespace {

struct Point {
    float x, y, z;
};

constexpr float Phi = 1.618034f;

// The icosahedron's twelve corners before they are scaled onto the sphere.
constexpr Point IcosahedronCorners[12] = {
    //  x     y     z
    { Phi,    1,    0},  //  0
    {-Phi,    1,    0},  //  1
    { Phi,   -1,    0},  //  2
    {-Phi,   -1,    0},  //  3
    {   1,    0,  Phi},  //  4
    {   1,    0, -Phi},  //  5
    {  -1,    0,  Phi},  //  6
    {  -1,    0, -Phi},  //  7
    {   0,  Phi,    1},  //  8
    {   0, -Phi,    1},  //  9
    {   0,  Phi,   -1},  // 10
    {   0, -Phi,   -1},  // 11
};

// The twenty faces in build order, as corner numbers, each counter-clockwise seen from outside.
constexpr int IcosahedronFaces[20][3] = {
    { 0,  8,  4}, { 0,  5, 10}, { 2,  4,  9}, { 2, 11,  5}, { 1,  6,  8},
    { 1, 10,  7}, { 3,  9,  6}, { 3,  7, 11}, { 0, 10,  8}, { 1,  8, 10},
    { 2,  9, 11}, { 3, 11,  9}, { 4,  2,  0}, { 5,  0,  2}, { 6,  1,  3},
    { 7,  3,  1}, { 8,  6,  4}, { 9,  4,  6}, {10,  5,  7}, {11,  7,  5},
};

Point add(Point a, Point b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Point subtract(Point a, Point b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Point cross(Point a, Point b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Point withLength(Point p, float length) {
    const float scale = length / std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    return {p.x * scale, p.y * scale, p.z * scale};
}

struct SphereBuild {
    Mesh& mesh;
    float radius;
    float dimple;
};

// One triangle whose three vertices carry its face normal, so no vertex is shared with a neighbour.
void addFlatTriangle(SphereBuild& build, Point a, Point b, Point c) {
    const Point n = withLength(cross(subtract(b, a), subtract(c, b)), 1.0f);
    auto vertex = [&](Point p) {
        return addVertex(build.mesh, {{p.x, p.y, p.z}, {n.x, n.y, n.z}, {0.0f, 0.0f}});
    };
    const uint32_t ic = vertex(c), ib = vertex(b), ia = vertex(a);
    addTriangle(build.mesh, ia, ib, ic);
}

// Depth 2 and more splits at the edge midpoints pushed onto the sphere; depth 1 sinks a dimple
// at the face centre; depth 0 emits the face. Every child keeps its parent's winding.
void subdivideFace(SphereBuild& build, Point a, Point b, Point c, int depth) {
    if (depth == 0) {
        addFlatTriangle(build, a, b, c);
    } else if (depth == 1) {
        const Point q = withLength(add(add(a, b), c), build.radius * build.dimple);
        subdivideFace(build, a, b, q, 0);
        subdivideFace(build, b, c, q, 0);
        subdivideFace(build, c, a, q, 0);
    } else {
        const Point ab = withLength(add(a, b), build.radius);
        const Point bc = withLength(add(b, c), build.radius);
        const Point ca = withLength(add(c, a), build.radius);
        subdivideFace(build, b, bc, ab, depth - 1);
        subdivideFace(build, c, ca, bc, depth - 1);
        subdivideFace(build, a, ab, ca, depth - 1);
        subdivideFace(build, ab, bc, ca, depth - 1);
    }
}

}  // namespace

std::unique_ptr<Mesh> buildDimpledSphere(float radius, float dimple) {
    auto mesh = std::make_unique<Mesh>();
    SphereBuild build{*mesh, radius, dimple};
    Point corners[12];
    for (int i = 0; i < 12; ++i) corners[i] = withLength(IcosahedronCorners[i], radius);
    for (const auto& face : IcosahedronFaces) {
        subdivideFace(build, corners[face[0]], corners[face[1]], corners[face[2]], 2);
    }
    return mesh;
}
