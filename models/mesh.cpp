// Mesh buffers: vertex sharing by exact comparison, and the triangle list.
#include "models/mesh.h"

namespace {

bool sameVertex(const MeshVertex& a, const MeshVertex& b) {
    return a.position[0] == b.position[0] && a.position[1] == b.position[1] &&
           a.position[2] == b.position[2] && a.normal[0] == b.normal[0] &&
           a.normal[1] == b.normal[1] && a.normal[2] == b.normal[2] &&
           a.texCoord[0] == b.texCoord[0] && a.texCoord[1] == b.texCoord[1];
}

}  // namespace

// A linear search: meshes are built once at start-up and hold a few hundred vertices at most.
uint32_t addVertex(Mesh& mesh, const MeshVertex& vertex) {
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
        if (sameVertex(mesh.vertices[i], vertex)) return static_cast<uint32_t>(i);
    }
    mesh.vertices.push_back(vertex);
    return static_cast<uint32_t>(mesh.vertices.size() - 1);
}

void addTriangle(Mesh& mesh, uint32_t a, uint32_t b, uint32_t c) {
    mesh.indices.push_back(a);
    mesh.indices.push_back(b);
    mesh.indices.push_back(c);
}
