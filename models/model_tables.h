// The model library's records as the World holds them: models made of parts, the registry of
// model textures, the table of lathe meshes and the registry of named models.
//
// Plain data only, free of OpenGL, so game/world.h can hold them by value. The library
// (models/model_library.h) fills them once at start-up; afterwards they are only read.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "models/mesh.h"
#include "models/profiles.h"
#include "models/transforms.h"

// One mesh placed inside a model, with the texture it is drawn with.
struct ModelPart {
    const Mesh* mesh = nullptr;       // never none in a built model
    uint32_t texture = 0;             // OpenGL texture object, 0 draws untextured
    PartTransform transform = IdentityTransform;
};

// Parts are drawn in list order; one mesh may appear in several parts.
struct Model {
    std::vector<ModelPart> parts;
};

struct RegisteredTexture {
    std::string name;                 // the library's own copy of the name
    uint32_t texture = 0;             // non-zero: only textures that loaded are listed
};
using TextureRegistry = std::vector<RegisteredTexture>;

// One turned mesh: which profile, how it is scaled and in how many segments it goes round.
struct LatheMeshEntry {
    const char* name = nullptr;
    const Profile* profile = nullptr;
    float xScale = 1;                 // along the axis
    float yScale = 1;                 // away from the axis
    int32_t segments = 1;
    std::shared_ptr<Mesh> mesh;       // none until built, or when the profile is too small
};
using LatheMeshTable = std::vector<LatheMeshEntry>;

struct RegisteredModel {
    const char* name = nullptr;       // the program's constant string
    Model model;
};
// A deque, so that the models entities point at stay where they are as the registry grows.
using ModelRegistry = std::deque<RegisteredModel>;
