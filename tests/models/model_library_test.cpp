// The model library without a display: the tables it builds, the thirteen models and their parts,
// the placements, and the lookups by name.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/startup.h"
#include "models/model_library.h"

namespace {

// Builds the whole model library with no OpenGL context and no textures in reach, then compares
// the resulting tables with expected rows written out here. The fixture changes to an empty
// temporary directory before buildAllModels and goes back afterwards, so each of its tests gets a
// fresh World. Lathe meshes are checked by size and by a few positions, and models by the mesh,
// translation and rotation of their parts. Two further tests use no fixture: one compares names
// directly, the other adds parts to a model by hand.
const char* const RegistryOrder[] = {"box",    "snare",   "box2",         "arrow",    "dualtop",
                                     "tube",   "cannon",  "base",         "hemi",     "concave",
                                     "concave_pair",      "pongball",     "ghost"};

// Runs the build from an empty working directory, so no texture file can be found.
class ModelLibrary : public ::testing::Test {
protected:
    // The old directory is saved before the change, and the change comes before the build, because
    // the texture search depends on the working directory.
    void SetUp() override {
        char pattern[] = "/tmp/beatlanes-models-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        emptyDir = pattern;
        char* cwd = getcwd(nullptr, 0);
        previousDir = cwd;
        std::free(cwd);
        ASSERT_EQ(chdir(emptyDir.c_str()), 0);
        w = std::make_unique<World>();
        buildAllModels(*w);
    }
    // GoogleTest calls this even when an assertion in SetUp failed, so either string may still be
    // empty. The process must leave the directory before it is removed.
    void TearDown() override {
        if (!previousDir.empty()) {
            EXPECT_EQ(chdir(previousDir.c_str()), 0);
        }
        if (!emptyDir.empty()) rmdir(emptyDir.c_str());
    }
    std::string emptyDir, previousDir;
    std::unique_ptr<World> w;
};

TEST_F(ModelLibrary, ThirteenModelsInRegistrationOrder) {
    ASSERT_EQ(w->models.size(), std::size(RegistryOrder));
    for (size_t i = 0; i < std::size(RegistryOrder); ++i) {
        EXPECT_STREQ(w->models[i].name, RegistryOrder[i]) << i;
        // findModel returns the address of the model inside w->models, not a copy. Such a pointer
        // holds only as long as the vector does not reallocate.
        EXPECT_EQ(findModel(*w, RegistryOrder[i]), &w->models[i].model) << RegistryOrder[i];
    }
}

TEST_F(ModelLibrary, EveryModelIsBuiltUntexturedWhenNoTextureExists) {
    EXPECT_TRUE(w->modelTextures.empty());
    for (const RegisteredModel& entry : w->models) {
        EXPECT_FALSE(entry.model.parts.empty()) << entry.name;
        for (const ModelPart& part : entry.model.parts) {
            EXPECT_NE(part.mesh, nullptr) << entry.name;
            EXPECT_EQ(part.texture, 0u) << entry.name;
        }
    }
    // Without an OpenGL context nothing is compiled; the meshes are complete all the same.
    for (const LatheMeshEntry& entry : w->latheMeshes) {
        ASSERT_NE(entry.mesh, nullptr) << entry.name;
        EXPECT_EQ(entry.mesh->displayList, 0u) << entry.name;
    }
    ASSERT_NE(w->sphereMesh, nullptr);
    // The ball has 240 triangles, which makes 720 indices.
    EXPECT_EQ(w->sphereMesh->indices.size(), 3u * 240u);
}

TEST_F(ModelLibrary, LatheTableInItsOrderWithItsMeshes) {
    struct Row {
        const char* name;
        size_t vertices, triangles;
    };
    const Row rows[] = {
        {"arrow",    83, 144}, {"box",      32,  48}, {"box2",     32,  48}, {"box3",     56,  96},
        {"tube",    444, 832}, {"cannon2", 138, 256}, {"cannon",   70, 128}, {"base",    230, 432},
        {"hemi",     80, 144}, {"concave",  80, 130}, {"ghost",   184, 336}, {"cannon3",  46,  80},
    };
    // Checked first because the loop indexes both tables by the same number.
    ASSERT_EQ(w->latheMeshes.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const LatheMeshEntry& entry = w->latheMeshes[i];
        EXPECT_STREQ(entry.name, rows[i].name);
        EXPECT_EQ(entry.mesh->vertices.size(), rows[i].vertices) << entry.name;
        EXPECT_EQ(entry.mesh->indices.size(), 3 * rows[i].triangles) << entry.name;
    }
    // box at scale 0.9: poles at -6.075 and 6.075, prism corners 2.7 from the axis.
    const Mesh* box = findLatheMesh(*w, "box");
    ASSERT_NE(box, nullptr);
    // Divided by the scale of 0.9, these values are 6.75 along the axis and 3 away from it. The
    // indices 0, 7 and 3 rely on the order in which the vertices were stored.
    EXPECT_FLOAT_EQ(box->vertices.front().position[0], -6.075f);
    EXPECT_FLOAT_EQ(box->vertices[7].position[0], 6.075f);
    EXPECT_FLOAT_EQ(box->vertices[3].position[1], 2.7f);
}

// Where each part's mesh lands: which lathe mesh, its translation, and where the mesh's own +X
// axis points in the model.
TEST_F(ModelLibrary, PartsTheirMeshesAndPlacements) {
    struct PartRow {
        const char* model;
        const char* mesh;  // nullptr: the dimpled sphere
        float translation[3];
        float axis[3];     // the mesh's +X in model space
    };
    const PartRow rows[] = {
        // model          mesh       translation      mesh +X
        {"box",          "box",     {0, 0, 0},       { 0, -1,  0}},
        {"snare",        "box",     {0, 0, 0},       { 0, -1,  0}},
        {"box2",         "box2",    {0, 0, 0},       { 0, -1,  0}},
        {"arrow",        "arrow",   {0, 0, 0},       { 0,  0, -1}},
        {"dualtop",      "box3",    {0, 0, 1},       { 0,  0,  1}},
        {"dualtop",      "arrow",   {0, 0, 3.5f},    { 0,  0, -1}},
        {"tube",         "tube",    {0, 0, 0},       { 1,  0,  0}},
        {"cannon",       "cannon2", {0, 0, 0},       { 0, -1,  0}},
        {"base",         "base",    {0, 0, 0},       { 1,  0,  0}},
        {"base",         "cannon",  {0, 2, 0},       { 0, -1,  0}},
        {"hemi",         "hemi",    {0, 0, 0},       { 0,  0, -1}},
        {"concave",      "concave", {0, 0, 0},       { 0,  0,  1}},
        {"concave_pair", "concave", {-0.9f, 0, 0},   { 1,  0,  0}},
        {"concave_pair", "concave", {0.9f, 0, 0},    {-1,  0,  0}},
        {"pongball",     nullptr,   {0, 0, 0},       { 1,  0,  0}},
        {"ghost",        "cannon3", {0, 2, 0},       { 0, -1,  0}},
        {"ghost",        "ghost",   {0, 0, 0},       { 1,  0,  0}},
        {"ghost",        "ghost",   {0, 0, 0},       { 1,  0,  0}},
    };
    // The rows form one flat list across the models, so this counter runs on from one model to the
    // next. A surplus part stops at the bounds check, and a lacking one shows in the final
    // comparison.
    size_t row = 0;
    for (const RegisteredModel& entry : w->models) {
        for (const ModelPart& part : entry.model.parts) {
            ASSERT_LT(row, std::size(rows));
            const PartRow& expected = rows[row++];
            // The sphere's row has a null mesh name, and a std::string cannot be joined with a
            // null pointer.
            SCOPED_TRACE(std::string(expected.model) + " part " + (expected.mesh ? expected.mesh : "sphere"));
            EXPECT_STREQ(entry.name, expected.model);
            EXPECT_EQ(part.mesh, expected.mesh ? findLatheMesh(*w, expected.mesh) : w->sphereMesh.get());
            for (int i = 0; i < 3; ++i) {
                EXPECT_FLOAT_EQ(part.transform.translation[i], expected.translation[i]);
                // Column 0 of the rotation is where the mesh's +X axis lands. For the box it is
                // (0, -1, 0), so the long axis points along -Y. A wrong turn about that axis would
                // not show here.
                EXPECT_NEAR(part.transform.rotation.m[i][0], expected.axis[i], 1e-6f);
            }
        }
    }
    EXPECT_EQ(row, std::size(rows));
}

TEST_F(ModelLibrary, CrateStandsUpWithItsFacesToTheSides) {
    const Model* box = findModel(*w, "box");
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->parts.size(), 1u);
    // The cosine and sine of 45 degrees, about 0.7071.
    const float h = std::sqrt(0.5f);
    // The columns are the images of the mesh's axes. A corner 2.7 out along mesh Y lands at x =
    // 1.91 and z = -1.91, so the corners sit on the diagonals and the faces look along X and Z.
    // The mesh's long axis goes to -Y.
    const float expected[3][3] = {{0, h, h}, {-1, 0, 0}, {0, -h, h}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(box->parts[0].transform.rotation.m[i][j], expected[i][j], 1e-6f) << i << j;
}

TEST_F(ModelLibrary, LookupsIgnoreCaseAndMatchWholeNames) {
    EXPECT_EQ(findModel(*w, "BOX"), findModel(*w, "box"));
    EXPECT_EQ(findModel(*w, "Concave_Pair"), findModel(*w, "concave_pair"));
    EXPECT_EQ(findLatheMesh(*w, "TuBe"), findLatheMesh(*w, "tube"));
    // "bo" and "boxes" would match if only a prefix were compared, in one direction or the other.
    // A null name is allowed and finds nothing.
    const char* const missing[] = {"crate", "bo", "boxes", "box ", "", "concave-pair", nullptr};
    for (const char* name : missing) {
        EXPECT_EQ(findModel(*w, name), nullptr) << (name ? name : "(null)");
        EXPECT_EQ(findLatheMesh(*w, name), nullptr) << (name ? name : "(null)");
    }
    EXPECT_EQ(findLatheMesh(*w, "pongball"), nullptr);  // the ball is no lathe mesh
    // "box" is registered before "box2", so a prefix match would stop at entry 0 instead of 2.
    EXPECT_EQ(findModel(*w, "box2"), &w->models[2].model);
    EXPECT_EQ(findModel(*w, "cannon3"), nullptr);  // a mesh, not a model
}

TEST_F(ModelLibrary, TheFixedEntitiesGetTheirModels) {
    // Runs after buildAllModels in SetUp, so the models are there to be looked up.
    createFixedEntities(*w);
    EXPECT_EQ(w->cursorMarker->model, findModel(*w, "tube"));
    EXPECT_EQ(w->cannon->model, findModel(*w, "cannon"));
    EXPECT_EQ(w->ghost->model, findModel(*w, "ghost"));
    EXPECT_EQ(w->base->model, findModel(*w, "base"));
    // The comparisons above would also hold if both sides were null, so this one makes sure a
    // model was really found.
    EXPECT_NE(w->base->model, nullptr);
}

TEST(ModelNames, OnlyAsciiLettersFoldCase) {
    EXPECT_TRUE(sameNameIgnoringCase("Ghost", "gHOST"));
    EXPECT_FALSE(sameNameIgnoringCase("box_", "box\x7f"));  // '_' and DEL differ by 32 too
    EXPECT_FALSE(sameNameIgnoringCase("box@", "box`"));
    // The last bytes, 0xA9 and 0x89, also differ by 32, but bytes outside ASCII must match
    // exactly.
    EXPECT_FALSE(sameNameIgnoringCase("caf\xc3\xa9", "CAF\xc3\x89"));
}

TEST(ModelParts, PartsNeedAMeshAndKeepTheirTextureAndPlacement) {
    auto world = std::make_unique<World>();
    World& w = *world;
    Model model;
    // A part without a mesh is dropped silently, whatever texture it comes with.
    addPart(model, nullptr, 7);
    addPartByName(w, model, "box", "crate", IdentityTransform);  // nothing built: no such mesh
    EXPECT_TRUE(model.parts.empty());

    Mesh mesh;
    addPart(model, &mesh, 7);
    ASSERT_EQ(model.parts.size(), 1u);
    // The part points at the caller's mesh, so the mesh has to outlive the model.
    EXPECT_EQ(model.parts[0].mesh, &mesh);
    EXPECT_EQ(model.parts[0].texture, 7u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(model.parts[0].transform.translation[i], 0.0f);
        for (int j = 0; j < 3; ++j) EXPECT_EQ(model.parts[0].transform.rotation.m[i][j], i == j ? 1.0f : 0.0f);
    }

    // The mesh is empty, which is enough here: adding a part by name needs an entry, not geometry.
    w.latheMeshes.push_back({"spindle", &BoxProfile, 1, 1, 4, std::make_shared<Mesh>()});
    w.modelTextures.push_back({"Paint", 9});
    const PartTransform raised = {IdentityMatrix, {0, 2, 0}};
    addPartByName(w, model, "SPINDLE", "paint", raised);
    // A missing texture is treated differently from a missing mesh: the part is still added, with
    // texture 0. That brings the count to 3.
    addPartByName(w, model, "spindle", "no such texture", raised);
    ASSERT_EQ(model.parts.size(), 3u);
    EXPECT_EQ(model.parts[1].mesh, w.latheMeshes[0].mesh.get());
    EXPECT_EQ(model.parts[1].texture, 9u);
    EXPECT_EQ(model.parts[1].transform.translation[1], 2.0f);
    EXPECT_EQ(model.parts[2].texture, 0u);
    EXPECT_EQ(findTexture(w, "PAINT"), 9u);
    EXPECT_EQ(findTexture(w, "pain"), 0u);
}

}  // namespace
