// Mesh buffers: the interleaved vertex array and triangle list every model part is drawn from.
//
// The lathe and the sphere fill a Mesh through addVertex and addTriangle; the drawing layer
// (models/model_drawing.h) compiles it into a display list once and draws it from then on.
// Nothing here touches OpenGL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The layout the vertex-array calls read: stride 32, normal at byte 12, texture coordinates at 24.
struct MeshVertex {
    float position[3];
    float normal[3];
    float texCoord[2];  // u, v
};
static_assert(sizeof(MeshVertex) == 32, "vertex arrays read 32-byte vertices");
static_assert(offsetof(MeshVertex, normal) == 12, "normals start at byte 12");
static_assert(offsetof(MeshVertex, texCoord) == 24, "texture coordinates start at byte 24");

struct Mesh {
    uint32_t displayList = 0;          // OpenGL display list, 0 until compiled
    std::vector<MeshVertex> vertices;  // kept after compiling
    std::vector<uint32_t> indices;     // three per triangle, counter-clockwise seen from the front
};

// The index of a vertex with exactly these eight values: an existing one, or a new one appended.
// Values compare with float ==, so 0.0 and -0.0 match and a NaN never does.
uint32_t addVertex(Mesh& mesh, const MeshVertex& vertex);
void addTriangle(Mesh& mesh, uint32_t a, uint32_t b, uint32_t c);
