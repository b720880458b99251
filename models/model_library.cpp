// The model library: the lathe mesh table, the model table and the lookups by name.
#include "models/model_library.h"

#include <iterator>
#include <string>

#include "models/dimpled_sphere.h"
#include "models/lathe.h"
#include "models/model_drawing.h"
#include "render/textures.h"

// Turns constant tables into the meshes and models that the World owns, and finds them again by
// name. Textures go in first, then lathe meshes, then models, because a part resolves its names
// once, when it is added, and keeps only a texture number and a plain mesh pointer. A texture
// registered later would therefore not reach models already built. The lookups walk their lists
// from the front, so the first of two equal names wins.
const char* const ModelTextureNames[ModelTextureCount] = {"top",    "claw",   "base", "crate",
                                                           "crate2", "crate3", "top2"};

namespace {

struct LatheMeshRow {
    const char* name;
    const Profile* profile;
    float xScale, yScale;
    int32_t segments;
};

// The scales multiply the profile's own units. For "box", the outline's ends lie 9 columns from
// the centre, so x is 9 * 0.75 * 0.9 = 6.075 either way, and its outer corners on row 3 end up 3 *
// 0.9 = 2.7 from the axis. Few segments give flat sides: 4 make a square bar.
const LatheMeshRow LatheMeshRows[] = {
    // name      profile          x scale  y scale  segments
    {"arrow",   &ArrowProfile,    0.4f,    0.4f,     8},
    {"box",     &BoxProfile,      0.9f,    0.9f,     4},
    {"box2",    &BoxProfile,      0.5f,    0.5f,     4},
    {"box3",    &BoxProfile,      0.3f,    0.5f,     8},
    {"tube",    &TubeProfile,     0.45f,   0.3f,    16},
    {"cannon2", &Cannon2Profile,  0.2f,    0.15f,   16},
    {"cannon",  &CannonProfile,   0.2f,    0.15f,   16},
    {"base",    &BaseProfile,     0.35f,   0.25f,   18},
    {"hemi",    &HemiProfile,     0.2f,    0.2f,    12},
    {"concave", &ConcaveProfile,  0.15f,   0.25f,    5},
    {"ghost",   &GhostProfile,    0.1f,    0.15f,   12},
    {"cannon3", &CannonProfile,   0.3f,    0.1f,    10},
};

// With these values the dimple points lie at 1.75 * 0.8 = 1.4 from the centre.
constexpr float SphereRadius = 1.75f;
constexpr float SphereDimple = 0.8f;

// A turn about one of the three axes; axis 0 turns nothing.
struct Turn {
    char axis;
    float angle;
};
constexpr Turn NoTurn = {0, 0};

// The axis letter must be lower case; any other value, including NoTurn's 0, gives the identity
// and the angle is ignored.
Mat3 turnMatrix(Turn turn) {
    switch (turn.axis) {
        case 'x': return axisRotation(turn.angle, 1, 0, 0);
        case 'y': return axisRotation(turn.angle, 0, 1, 0);
        case 'z': return axisRotation(turn.angle, 0, 0, 1);
        default: return IdentityMatrix;
    }
}

// The ball is not a lathe mesh; its rows name it this way.
constexpr const char* Sphere = nullptr;
// A null name matches no entry, so findTexture returns 0 and the part is drawn untextured.
constexpr const char* NoTexture = nullptr;

// Consecutive rows with the same model name are that model's parts, in drawing order. The
// rotation is outer * inner: the inner turn acts first. "Points" says where the mesh's own +X
// (from its first pole to its last) ends up in the model.
struct ModelPartRow {
    const char* model;
    const char* mesh;
    const char* texture;
    Turn outer, inner;
    float translation[3];
};

// Keep the rows of one model together: a name that came back later would be registered a second
// time, and findModel would only ever return the first. In the box rows the inner eighth turn
// about x spins the four-sided bar about its own axis, so that flat sides rather than edges face
// along the axes before the outer turn tips it over.
const ModelPartRow ModelPartRows[] = {
    // model          mesh       texture   outer turn         inner turn         translation     points
    {"box",          "box",     "crate",   {'z', -1.570796f}, {'x', -0.785398f}, {0, 0, 0}},     // -Y
    {"snare",        "box",     "crate2",  {'z', -1.570796f}, {'x', -0.785398f}, {0, 0, 0}},     // -Y
    {"box2",         "box2",    "crate3",  {'z', -1.570796f}, {'x', -0.785398f}, {0, 0, 0}},     // -Y
    {"arrow",        "arrow",   "top",     {'y',  1.570796f}, NoTurn,            {0, 0, 0}},     // -Z
    {"dualtop",      "box3",    "crate2",  {'y', -1.570796f}, NoTurn,            {0, 0, 1}},     // +Z
    {"dualtop",      "arrow",   "top",     {'y',  1.570796f}, NoTurn,            {0, 0, 3.5f}},  // -Z
    {"tube",         "tube",    "claw",    NoTurn,            NoTurn,            {0, 0, 0}},     // +X
    {"cannon",       "cannon2", "base",    {'z', -1.570796f}, NoTurn,            {0, 0, 0}},     // -Y
    {"base",         "base",    "base",    NoTurn,            NoTurn,            {0, 0, 0}},     // +X
    {"base",         "cannon",  "base",    {'z', -1.570796f}, NoTurn,            {0, 2, 0}},     // -Y
    {"hemi",         "hemi",    "top2",    {'y',  1.570796f}, NoTurn,            {0, 0, 0}},     // -Z
    {"concave",      "concave", "top2",    {'y', -1.570796f}, NoTurn,            {0, 0, 0}},     // +Z
    {"concave_pair", "concave", "top2",    NoTurn,            NoTurn,            {-0.9f, 0, 0}}, // +X
    {"concave_pair", "concave", "top2",    {'y', -3.141592f}, NoTurn,            {0.9f, 0, 0}},  // -X
    {"pongball",     Sphere,    NoTexture, NoTurn,            NoTurn,            {0, 0, 0}},
    {"ghost",        "cannon3", "base",    {'z', -1.570796f}, NoTurn,            {0, 2, 0}},     // -Y
    {"ghost",        "ghost",   "base",    NoTurn,            NoTurn,            {0, 0, 0}},     // +X
    {"ghost",        "ghost",   "base",    NoTurn,            NoTurn,            {0, 0, 0}},     // +X
};

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// A row whose mesh could not be built still gets its entry, with a null mesh, which findLatheMesh
// reports as none.
void buildLatheMeshes(World& w, bool compile) {
    for (const LatheMeshRow& row : LatheMeshRows) {
        LatheMeshEntry entry{row.name, row.profile, row.xScale, row.yScale, row.segments, nullptr};
        entry.mesh = buildLatheMesh(*row.profile, row.xScale, row.yScale, row.segments);
        if (entry.mesh && compile) compileMesh(*entry.mesh);
        // Parts point at the heap mesh, not at this entry, so they stay valid when the vector
        // grows and moves its entries.
        w.latheMeshes.push_back(std::move(entry));
    }
}

void addPartFromRow(World& w, Model& model, const ModelPartRow& row, bool compile) {
    if (row.mesh == Sphere) {
        // Built by the first row that asks for it; further ball rows would share the same mesh.
        if (!w.sphereMesh) {
            w.sphereMesh = buildDimpledSphere(SphereRadius, SphereDimple);
            if (compile) compileMesh(*w.sphereMesh);
        }
        // Ball parts get the identity placement, so turns and a translation written in such a row
        // have no effect.
        addPart(model, w.sphereMesh.get(), findTexture(w, row.texture));
        return;
    }
    PartTransform transform = IdentityTransform;
    transform.rotation = multiply3x3(turnMatrix(row.outer), turnMatrix(row.inner));
    for (int i = 0; i < 3; ++i) transform.translation[i] = row.translation[i];
    addPartByName(w, model, row.mesh, row.texture, transform);
}

}  // namespace

bool sameNameIgnoringCase(const char* a, const char* b) {
    if (a == nullptr || b == nullptr) return false;
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (lowerAscii(*a) != lowerAscii(*b)) return false;
    }
    // The loop stops at the shorter name's end, so this is true only if both ended: "box" against
    // "box2" compares the terminator with '2' and fails.
    return *a == *b;
}

void registerTexture(World& w, const char* name) {
    uint32_t texture = loadTexture((std::string(name) + ".png").c_str());
    // The .jpg is tried only after the .png gave 0. If both fail nothing is listed, and parts
    // using the name get texture 0.
    if (texture == 0) texture = loadTexture((std::string(name) + ".jpg").c_str());
    if (texture != 0) w.modelTextures.push_back({name, texture});
}

uint32_t findTexture(const World& w, const char* name) {
    for (const RegisteredTexture& entry : w.modelTextures) {
        if (sameNameIgnoringCase(entry.name.c_str(), name)) return entry.texture;
    }
    return 0;
}

const Mesh* findLatheMesh(const World& w, const char* name) {
    for (const LatheMeshEntry& entry : w.latheMeshes) {
        if (sameNameIgnoringCase(entry.name, name)) return entry.mesh.get();
    }
    return nullptr;
}

const Model* findModel(const World& w, const char* name) {
    for (const RegisteredModel& entry : w.models) {
        if (sameNameIgnoringCase(entry.name, name)) return &entry.model;
    }
    return nullptr;
}

void addPart(Model& model, const Mesh* mesh, uint32_t texture) {
    if (mesh == nullptr) return;
    model.parts.push_back({mesh, texture, IdentityTransform});
}

void addPartByName(const World& w, Model& model, const char* meshName, const char* textureName,
                   const PartTransform& transform) {
    // A missing texture does not drop the part; only a missing mesh does.
    const uint32_t texture = findTexture(w, textureName);
    const Mesh* mesh = findLatheMesh(w, meshName);
    if (mesh == nullptr) return;
    model.parts.push_back({mesh, texture, transform});
}

void buildAllModels(World& w) {
    loadModelTextures(w);
    buildModels(w);
}

void loadModelTextures(World& w) {
    for (const char* name : ModelTextureNames) registerTexture(w, name);
}

void buildModels(World& w) {
    const bool compile = glContextIsCurrent();
    buildLatheMeshes(w, compile);

    // Each model is registered as soon as its last part is added.
    Model model;
    for (size_t i = 0; i < std::size(ModelPartRows); ++i) {
        const ModelPartRow& row = ModelPartRows[i];
        addPartFromRow(w, model, row, compile);
        // The end test comes first so that the row past the table is never read. For "dualtop",
        // its first row sees the same name next and waits; its second sees "tube" and registers
        // the model with both parts.
        const bool lastPart = i + 1 == std::size(ModelPartRows) ||
                              !sameNameIgnoringCase(ModelPartRows[i + 1].model, row.model);
        if (lastPart) {
            // The model is registered even if none of its parts found a mesh, so findModel may
            // return one with an empty part list.
            w.models.push_back({row.model, std::move(model)});
            // A moved-from model has no guaranteed contents; a new one makes sure the next name
            // starts without parts.
            model = Model{};
        }
    }
}
