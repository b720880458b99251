// Meshes and models drawn into a real OpenGL context: display lists, the state drawModel leaves
// behind, every part drawn, and the library built with a context current.
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "support/gl_window.h"
#include "models/dimpled_sphere.h"
#include "models/lathe.h"
#include "models/model_drawing.h"
#include "models/model_library.h"

namespace {

// Draws small meshes and the library's models into a hidden window and checks the results through
// pixels, feedback counts and OpenGL state queries. The tests share one window and context, so
// SetUp puts back the matrices, colour and switches they rely on, and TearDown fails a test that
// leaves an OpenGL error behind. Mesh tests compare drawing from a display list with drawing from
// arrays. Library tests need the context current before buildAllModels or registerTexture runs,
// because they check the lists and textures created there.
constexpr int Size = 64;

class ModelDrawingGl : public ::testing::Test {
protected:
    static void SetUpTestSuite() { window = openHiddenGlWindow(Size, Size, "model drawing test"); }
    static void TearDownTestSuite() { closeHiddenGlWindow(window); }
    // State set by one test survives into the next through the shared context. Culling, lighting
    // and depth testing go off so that a drawn triangle shows in plain white whichever way it
    // faces.
    void SetUp() override {
        ASSERT_NE(window, nullptr) << "no OpenGL window";
        glfwMakeContextCurrent(window);
        glViewport(0, 0, Size, Size);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-10, 10, -10, 10, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_CULL_FACE);
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        glColor3f(1, 1, 1);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    void TearDown() override { EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)); }

    // Counts pixels whose red is above 128, which suffices for white on black. Nothing swaps the
    // buffers, so the picture is still in the back buffer.
    int litPixels() {
        glFinish();
        std::vector<unsigned char> rgba(Size * Size * 4);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, Size, Size, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        int lit = 0;
        for (size_t i = 0; i < rgba.size(); i += 4) lit += rgba[i] > 128;
        return lit;
    }

    // Triangles the model sends down the pipeline, counted in feedback mode.
    int trianglesDrawn(const Model& model) {
        // The buffer must be handed over before feedback mode starts. A triangle takes 11 floats,
        // a token, a vertex count and three xyz positions, so this size holds about 95,000 of
        // them.
        std::vector<GLfloat> buffer(1 << 20);
        glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D, buffer.data());
        glRenderMode(GL_FEEDBACK);
        drawModel(model);
        // Leaving feedback mode returns the number of floats written, or a negative value if the
        // buffer overflowed. In that case the loop does not run and the result is 0.
        const int used = glRenderMode(GL_RENDER);
        int triangles = 0;
        for (int i = 0; i < used;) {
            const GLenum token = static_cast<GLenum>(buffer[i]);
            if (token == GL_POLYGON_TOKEN) {
                const int vertices = static_cast<int>(buffer[i + 1]);
                // A triangle cut by the view volume can come back with more than three vertices
                // and is then not counted, so callers need a projection that holds the whole
                // model.
                triangles += vertices == 3;
                i += 2 + 3 * vertices;
            } else if (token == GL_PASS_THROUGH_TOKEN) {
                i += 2;
            } else {
                // A token of another kind has a length this walk does not handle, so going on
                // would read coordinates as tokens.
                ADD_FAILURE() << "unexpected feedback token " << token;
                break;
            }
        }
        return triangles;
    }

    static GLFWwindow* window;
};
GLFWwindow* ModelDrawingGl::window = nullptr;

TEST_F(ModelDrawingGl, ContextIsSeenAsCurrent) {
    EXPECT_TRUE(glContextIsCurrent());
}

TEST_F(ModelDrawingGl, CompiledMeshDrawsFromItsListAlone) {
    auto mesh = buildLatheMesh(BoxProfile, 0.9f, 0.9f, 4);
    compileMesh(*mesh);
    ASSERT_NE(mesh->displayList, 0u);
    EXPECT_TRUE(glIsList(mesh->displayList));
    // Emptied arrays show that drawing no longer reads them.
    mesh->vertices.clear();
    mesh->indices.clear();
    drawMesh(*mesh);
    // The projection puts 20 units across 64 pixels, 3.2 pixels per unit. The threshold is 409 of
    // 4096 pixels.
    EXPECT_GT(litPixels(), Size * Size / 10);
    for (GLenum array : {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_TEXTURE_COORD_ARRAY})
        EXPECT_FALSE(glIsEnabled(array)) << array;
}

TEST_F(ModelDrawingGl, ArrayPathLeavesTheClientArraysOff) {
    auto mesh = buildLatheMesh(BoxProfile, 0.9f, 0.9f, 4);
    drawMesh(*mesh);
    EXPECT_GT(litPixels(), Size * Size / 10);
    for (GLenum array : {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_TEXTURE_COORD_ARRAY})
        EXPECT_FALSE(glIsEnabled(array)) << array;
    Mesh empty;
    drawMesh(empty);  // nothing to draw, and no error
    compileMesh(empty);
    drawMesh(empty);
}

TEST_F(ModelDrawingGl, CompilingAgainReplacesTheList) {
    auto mesh = buildDimpledSphere(1.75f, 0.8f);
    compileMesh(*mesh);
    const GLuint first = mesh->displayList;
    compileMesh(*mesh);
    ASSERT_NE(mesh->displayList, 0u);
    // The names must differ before the next check means anything: if the old list were deleted
    // first, glGenLists could hand out the same number again, and glIsList(first) would then be
    // true.
    ASSERT_NE(mesh->displayList, first);
    EXPECT_FALSE(glIsList(first));
    EXPECT_TRUE(glIsList(mesh->displayList));
}

TEST_F(ModelDrawingGl, DrawModelRestoresTheMatrixStackAndTurnsTexturingOff) {
    auto mesh = buildLatheMesh(CannonProfile, 0.3f, 0.1f, 10);
    GLuint textures[2];
    glGenTextures(2, textures);
    Model model;
    // The textures have names but no image. OpenGL treats such a texture as incomplete and draws
    // as if texturing were off, so the mesh still comes out white for litPixels.
    addPart(model, mesh.get(), textures[0]);
    model.parts.push_back({mesh.get(), textures[1], {axisRotation(1.0f, 0, 0, 1), {1, 2, 3}}});

    GLint depthBefore = 0, depthAfter = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthBefore);
    glMatrixMode(GL_PROJECTION);  // drawModel selects the modelview matrix itself
    drawModel(model);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthAfter);
    EXPECT_EQ(depthAfter, depthBefore);
    GLint mode = 0, bound = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(mode, GL_MODELVIEW);
    EXPECT_EQ(static_cast<GLuint>(bound), textures[1]);  // the last part's texture stays bound
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_GT(litPixels(), 0);

    // A model without parts draws nothing and still leaves texturing off.
    glEnable(GL_TEXTURE_2D);
    // Wipes the first model's pixels, so the count of 0 below speaks for the empty model alone.
    glClear(GL_COLOR_BUFFER_BIT);
    drawModel(Model{});
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(litPixels(), 0);
    glDeleteTextures(2, textures);
}

TEST_F(ModelDrawingGl, LibraryCompilesEveryMeshAndDrawsEveryPart) {
    auto w = std::make_unique<World>();
    buildAllModels(*w);
    for (const LatheMeshEntry& entry : w->latheMeshes) {
        ASSERT_NE(entry.mesh, nullptr) << entry.name;
        EXPECT_TRUE(glIsList(entry.mesh->displayList)) << entry.name;
    }
    ASSERT_NE(w->sphereMesh, nullptr);
    EXPECT_TRUE(glIsList(w->sphereMesh->displayList));

    // Every triangle of every part reaches the pipeline; the ghost draws its ghost mesh twice.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-40, 40, -40, 40, -40, 40);  // big enough that nothing is clipped
    glMatrixMode(GL_MODELVIEW);
    for (const RegisteredModel& entry : w->models) {
        size_t expected = 0;
        // Compiling leaves the index arrays filled, so they still give the expected count: three
        // indices per triangle.
        for (const ModelPart& part : entry.model.parts) expected += part.mesh->indices.size() / 3;
        EXPECT_EQ(trianglesDrawn(entry.model), static_cast<int>(expected)) << entry.name;
    }
    // 80 triangles come from the cannon3 mesh and 336 from each drawing of the ghost mesh, 752 in
    // all.
    EXPECT_EQ(trianglesDrawn(*findModel(*w, "ghost")), 80 + 2 * 336);
}

// Model textures are found by name as PNG first, then as JPEG, in a directory of our own making.
// The JPEG is the Earth picture the art generator draws; the PNG is a small red square.
TEST_F(ModelDrawingGl, TexturesRegisterAsPngBeforeJpeg) {
    const char* data = std::getenv("BEATLANES_DATA");
    ASSERT_NE(data, nullptr) << "BEATLANES_DATA names the generated art";
    std::ifstream earth(std::string(data) + "/earth2.jpg", std::ios::binary);
    ASSERT_TRUE(earth) << "no earth2.jpg in " << data;
    const std::string jpeg((std::istreambuf_iterator<char>(earth)), std::istreambuf_iterator<char>());

    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // string literal.
    char pattern[] = "/tmp/beatlanes-model-textures-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    std::vector<unsigned char> red;
    for (int i = 0; i < 16; ++i) red.insert(red.end(), {255, 0, 0});
    ASSERT_TRUE(stbi_write_png((dir + "/paint.png").c_str(), 4, 4, 3, red.data(), 12));
    // Both names get the same picture, 1024 pixels wide, while the PNG is 4 wide. The width alone
    // therefore tells which file was loaded. Each temporary stream closes at the end of its
    // statement, so the file is complete before it is read.
    for (const char* file : {"paint.jpg", "glaze.jpg"})
        std::ofstream(dir + "/" + file, std::ios::binary) << jpeg;

    char* previous = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    auto w = std::make_unique<World>();
    char name[16];
    for (const char* texture : {"paint", "glaze", "nothing"}) {
        std::snprintf(name, sizeof name, "%s", texture);
        registerTexture(*w, name);
    }
    std::strcpy(name, "xxxxx");  // the registry keeps its own copy of each name
    // The working directory belongs to the whole process, so it is restored before the assertions
    // below can end the test. The files go before the directory because rmdir removes only an
    // empty one.
    EXPECT_EQ(chdir(previous), 0);
    std::free(previous);
    for (const char* file : {"paint.png", "paint.jpg", "glaze.jpg"}) std::remove((dir + "/" + file).c_str());
    rmdir(dir.c_str());

    // The name without a file adds no entry, and looking it up gives 0.
    ASSERT_EQ(w->modelTextures.size(), 2u);
    EXPECT_EQ(w->modelTextures[0].name, "paint");
    EXPECT_EQ(w->modelTextures[1].name, "glaze");
    EXPECT_EQ(findTexture(*w, "Paint"), w->modelTextures[0].texture);
    EXPECT_EQ(findTexture(*w, "nothing"), 0u);
    auto widthOf = [](uint32_t texture) {
        GLint width = 0;
        glBindTexture(GL_TEXTURE_2D, texture);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        return width;
    };
    EXPECT_EQ(widthOf(w->modelTextures[0].texture), 4) << "paint is the PNG, not the JPEG";
    EXPECT_EQ(widthOf(w->modelTextures[1].texture), 1024) << "glaze comes from its JPEG";
}

}  // namespace
