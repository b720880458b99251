// The model library: the model textures, the twelve lathe meshes, the dimpled ball and the
// thirteen named models built from them, made once at start-up and found by name ignoring case.
//
// Names compare whole, with the ASCII letters A to Z equal to a to z and every other byte exact.
// Entities keep the pointer findModel returns for the rest of the run; the scene draws it with
// drawModel (models/model_drawing.h).
#pragma once

#include <cstdint>

#include "game/world.h"

// Registers the model textures, turns and compiles the lathe meshes, builds the ball and
// assembles every model. Run once, after the OpenGL context exists; without a current context
// everything is built the same but no display list is compiled.
void buildAllModels(World& w);
// The same in two steps, for a start-up that draws its first frame in between: the textures
// (uploads of pictures already decoded, whose memory is given back as they go up), then the
// meshes and models, which no menu frame draws.
void loadModelTextures(World& w);
void buildModels(World& w);

// The model of that name, or none.
const Model* findModel(const World& w, const char* name);
// The texture registered under that name, or 0.
uint32_t findTexture(const World& w, const char* name);
// The built lathe mesh of that name, or none (also for an entry that has no mesh).
const Mesh* findLatheMesh(const World& w, const char* name);

// The model textures, registered in this order.
constexpr int ModelTextureCount = 7;
extern const char* const ModelTextureNames[ModelTextureCount];

// Loads name + ".png", else name + ".jpg", and lists the texture under name if either loaded.
void registerTexture(World& w, const char* name);
// Appends a part with the identity placement; a missing mesh adds nothing.
void addPart(Model& model, const Mesh* mesh, uint32_t texture);
// Appends a part with the named lathe mesh, the named texture (0 when missing) and a placement;
// a missing mesh adds nothing.
void addPartByName(const World& w, Model& model, const char* meshName, const char* textureName,
                   const PartTransform& transform);

bool sameNameIgnoringCase(const char* a, const char* b);
