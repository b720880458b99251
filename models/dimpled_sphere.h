// The dimpled sphere behind the pongball: an icosahedron split once onto the sphere, each small
// face then sunk into a three-sided dimple. 240 flat-shaded triangles, all texture coordinates 0.
#pragma once

#include <memory>

#include "models/mesh.h"

// A new mesh of the ball: corners and edge points at `radius`, dimple points at radius * dimple.
// The mesh is not compiled; the model library compiles it with the others.
std::unique_ptr<Mesh> buildDimpledSphere(float radius, float dimple);
