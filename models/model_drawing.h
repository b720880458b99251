// Drawing meshes and models with OpenGL: display lists for meshes, and a model's parts each
// under its own placement. The only part of the model code that talks to OpenGL.
#pragma once

#include "models/mesh.h"
#include "models/model_tables.h"

// True when an OpenGL context is current on this thread. Without one (headless tests) the library
// builds its meshes but compiles no display lists; drawMesh then falls back to the arrays.
bool glContextIsCurrent();

// Records the mesh into a fresh display list, deleting any list it had before.
void compileMesh(Mesh& mesh);
// Calls the mesh's display list, or draws from its arrays while it has none.
void drawMesh(const Mesh& mesh);
// Draws every part under the current modelview matrix times the part's placement, with its texture
// bound. Leaves GL_TEXTURE_2D disabled and the matrix mode GL_MODELVIEW; colour, material,
// lighting, blending and depth state are the caller's.
void drawModel(const Model& model);
// The same for a caller that has texturing on and keeps it on: models drawn one after another.
void drawModelParts(const Model& model);
