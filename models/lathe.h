// The lathe: revolves a profile's outline about the mesh's X axis into a closed solid.
//
// The profile's x runs along the axis and its y is the distance from it; its first and last points
// lie on the axis and become the two poles. u runs along the outline (the profile's t) and v once
// around, 0 on the first ring and 1 on the closing ring. The model library turns its twelve lathe
// meshes with this at start-up.
#pragma once

#include <cstdint>
#include <memory>

#include "models/mesh.h"
#include "models/profiles.h"

// Two poles plus at most two vertices (a hard edge) for each of the 24 points between them.
constexpr int MaxOutlineVertices = 2 + 2 * (MaxProfilePoints - 2);

// One vertex of the outline before it is revolved; its normal lies in the outline's plane.
struct OutlineVertex {
    float x, y, t;
    float normal[3];
    int32_t point;  // index of the profile point it sits on; both copies of a hard edge share it
};

struct LatheOutline {
    OutlineVertex vertices[MaxOutlineVertices];
    int32_t count = 0;  // 0 when the profile has fewer than three points
};

// The scaled outline with its normals: smooth bends get one vertex with the averaged unit normal,
// hard edges (neighbouring normals at a dot of 0.5 or less) two, one with each side's normal.
LatheOutline buildLatheOutline(const Profile& profile, float xScale, float yScale);

// A new mesh of the profile turned in `segments` steps, or none for a profile with fewer than three
// points or fewer than one segment. The mesh is not compiled.
std::unique_ptr<Mesh> buildLatheMesh(const Profile& profile, float xScale, float yScale,
                                     int32_t segments);
