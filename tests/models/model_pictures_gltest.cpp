// Each of the thirteen models drawn alone, lit, into its own frame; every frame must show the model,
// and all frames go onto one contact sheet, $BUILD_DIR/artifacts/model_contact_sheet.png, for a
// person to look at. Textures are used when the art and the image loader are there.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#include <stb_easy_font.h>

#include "support/gl_window.h"
#include "models/model_drawing.h"
#include "models/model_library.h"

namespace {

// Renders each model of the library twice, under ambient light alone and with a directional light
// added, and compares the two frames to show that the model is visible and lit. modelBounds gives
// the sphere that drawAlone fits its camera to, and readFrame and coverage turn the picture into
// numbers. The lit frame then gets the model's name and is copied into its cell of the sheet,
// which is written once after the loop. SetUp makes the context current before building the
// models, and the window is shared by the suite.
constexpr int Cell = 256;
constexpr int Columns = 5, Rows = 3;
constexpr float Background[3] = {0.05f, 0.06f, 0.12f};

struct Bounds {
    float centre[3];
    float radius;
};

// The sphere around every vertex of every part, in model space.
Bounds modelBounds(const Model& model) {
    // The limits start inverted so that the first vertex replaces them. Points are kept because
    // the distances need the centre, which is known only after the first pass.
    float low[3] = {1e9f, 1e9f, 1e9f}, high[3] = {-1e9f, -1e9f, -1e9f};
    std::vector<std::vector<float>> points;
    for (const ModelPart& part : model.parts) {
        const Mat3& r = part.transform.rotation;
        for (const MeshVertex& v : part.mesh->vertices) {
            std::vector<float> p(3);
            for (int i = 0; i < 3; ++i) {
                p[i] = r.m[i][0] * v.position[0] + r.m[i][1] * v.position[1] +
                       r.m[i][2] * v.position[2] + part.transform.translation[i];
                low[i] = std::min(low[i], p[i]);
                high[i] = std::max(high[i], p[i]);
            }
            points.push_back(p);
        }
    }
    Bounds b{{(low[0] + high[0]) / 2, (low[1] + high[1]) / 2, (low[2] + high[2]) / 2}, 0};
    for (const auto& p : points) {
        // The centre is the middle of the bounding box and the radius reaches the farthest vertex,
        // so the sphere holds the model but need not be the smallest one.
        const float d = std::hypot(p[0] - b.centre[0], p[1] - b.centre[1], p[2] - b.centre[2]);
        b.radius = std::max(b.radius, d);
    }
    return b;
}

struct Coverage {
    int covered = 0;        // pixels not of the background colour
    double brightness = 0;  // their summed channels
};

Coverage coverage(const std::vector<unsigned char>& frame, const unsigned char back[3]) {
    Coverage c;
    for (size_t p = 0; p < frame.size(); p += 3) {
        // A difference of up to 2 per channel still counts as background, which absorbs rounding
        // in the frame buffer.
        const bool isBackground = std::abs(frame[p] - back[0]) <= 2 &&
                                  std::abs(frame[p + 1] - back[1]) <= 2 &&
                                  std::abs(frame[p + 2] - back[2]) <= 2;
        if (isBackground) continue;
        ++c.covered;
        c.brightness += frame[p] + frame[p + 1] + frame[p + 2];
    }
    return c;
}

class ModelPictures : public ::testing::Test {
protected:
    static void SetUpTestSuite() { window = openHiddenGlWindow(Cell, Cell, "model pictures"); }
    static void TearDownTestSuite() { closeHiddenGlWindow(window); }
    void SetUp() override {
        ASSERT_NE(window, nullptr) << "no OpenGL window";
        glfwMakeContextCurrent(window);
        w = std::make_unique<World>();
        buildFromBuildDirectory();
    }

    // The art lives in $BUILD_DIR/data, which the texture loader finds from the build directory.
    void buildFromBuildDirectory() {
        // Without BUILD_DIR the models are built from the current directory. A failed change is
        // reported but does not stop the build, and the old directory is restored either way.
        const char* build = std::getenv("BUILD_DIR");
        char* previous = getcwd(nullptr, 0);
        if (build && chdir(build) != 0) ADD_FAILURE() << "cannot enter " << build;
        buildAllModels(*w);
        if (previous && chdir(previous) != 0) ADD_FAILURE() << "cannot return to " << previous;
        std::free(previous);
    }

    // One model in a three-quarter view from in front, above and to the right, lit from above
    // (or, with the light off, by the ambient light alone).
    void drawAlone(const Model& model, bool lightOn) {
        glViewport(0, 0, Cell, Cell);
        glClearColor(Background[0], Background[1], Background[2], 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        const Bounds b = modelBounds(model);
        const float fov = 35.0f;
        // At this distance the sphere would just touch the edges of the view; the factor 1.05 adds
        // a margin. With half the angle at 17.5 degrees, the sine is 0.301 and the distance about
        // 3.49 radii.
        const float distance = b.radius / std::sin(fov / 2 * 3.14159265f / 180) * 1.05f;
        const float toEye[3] = {0.55f, -0.7f, 0.45f};  // unit length
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // The planes lie 1.5 radii before and behind the centre, so the sphere is not clipped. The
        // near plane stays positive, at about 1.99 radii.
        gluPerspective(fov, 1.0, distance - 1.5 * b.radius, distance + 1.5 * b.radius);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        gluLookAt(b.centre[0] + toEye[0] * distance, b.centre[1] + toEye[1] * distance,
                  b.centre[2] + toEye[2] * distance, b.centre[0], b.centre[1], b.centre[2], 0, 0, 1);

        const GLfloat light[4] = {0.4f, -0.6f, 0.7f, 0.0f};  // directional, fixed in model space
        const GLfloat diffuse[4] = {0.9f, 0.9f, 0.85f, 1};
        const GLfloat ambient[4] = {0.25f, 0.25f, 0.3f, 1};
        // OpenGL transforms the light by the modelview matrix of the moment, so this has to follow
        // gluLookAt. Set earlier, the light would be fixed to the camera.
        glLightfv(GL_LIGHT0, GL_POSITION, light);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
        if (lightOn)
            glEnable(GL_LIGHT0);
        else
            glDisable(GL_LIGHT0);
        glEnable(GL_LIGHTING);
        // Makes the material follow glColor, so the white set below takes up both ambient and
        // diffuse light.
        glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
        glEnable(GL_COLOR_MATERIAL);
        glColor3f(1, 1, 1);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);  // as the game draws: back faces culled
        drawModel(model);
        glDisable(GL_LIGHTING);
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
    }

    void drawLabel(const char* text) {
        static char quads[20000];
        // The font writes 16 bytes per vertex, of which the first two floats are x and y, and
        // returns the number of quads. Hence the stride of 16 and four vertices per quad below.
        const int count = stb_easy_font_print(4, 4, const_cast<char*>(text), nullptr, quads, sizeof quads);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, Cell / 2.0, Cell / 2.0, 0, -1, 1);  // twice the font's size, y down
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // The colours stored with the quads are not read, so this one applies. drawModel leaves
        // texturing off, which keeps the letters plain.
        glColor3f(1.0f, 0.85f, 0.3f);
        glVertexPointer(2, GL_FLOAT, 16, quads);
        glEnableClientState(GL_VERTEX_ARRAY);
        glDrawArrays(GL_QUADS, 0, count * 4);
        glDisableClientState(GL_VERTEX_ARRAY);
    }

    std::vector<unsigned char> readFrame() {
        glFinish();
        std::vector<unsigned char> rgb(Cell * Cell * 3);
        // Packs the rows without padding, as coverage and the copy into the sheet expect.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, Cell, Cell, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        return rgb;
    }

    static GLFWwindow* window;
    std::unique_ptr<World> w;
};
GLFWwindow* ModelPictures::window = nullptr;

TEST_F(ModelPictures, EveryModelShowsLitInItsFrameAndOnTheContactSheet) {
    ASSERT_EQ(w->models.size(), 13u);
    const int sheetWidth = Columns * Cell, sheetHeight = Rows * Cell;
    // The sheet is 1280 by 768 pixels with 15 cells. Thirteen are filled and the last two stay
    // black.
    std::vector<unsigned char> sheet(sheetWidth * sheetHeight * 3, 0);
    // Rounds to the nearest byte, which gives 13, 15 and 31.
    const unsigned char back[3] = {static_cast<unsigned char>(Background[0] * 255 + 0.5f),
                                   static_cast<unsigned char>(Background[1] * 255 + 0.5f),
                                   static_cast<unsigned char>(Background[2] * 255 + 0.5f)};

    for (size_t i = 0; i < w->models.size(); ++i) {
        const RegisteredModel& entry = w->models[i];
        drawAlone(entry.model, false);
        const Coverage ambientOnly = coverage(readFrame(), back);
        drawAlone(entry.model, true);
        const Coverage lit = coverage(readFrame(), back);
        EXPECT_GT(lit.covered, Cell * Cell / 20) << entry.name << " covers too little of its frame";
        // A face turned straight to the light gets 0.25 + 0.9 in red, clamped to 1, against 0.25
        // from the ambient light.
        EXPECT_GT(lit.brightness, 1.5 * ambientOnly.brightness) << entry.name << " is not lit";

        // Drawn after both measurements, so the letters do not count as covered pixels.
        drawLabel(entry.name);
        const std::vector<unsigned char> labelled = readFrame();
        // Model 7, for example, goes to column 2 of row 1, with its corner at x = 512 and y = 256.
        const int x0 = static_cast<int>(i % Columns) * Cell, y0 = static_cast<int>(i / Columns) * Cell;
        for (int y = 0; y < Cell; ++y) {  // OpenGL rows run bottom up, the picture's top down
            const unsigned char* from = &labelled[(Cell - 1 - y) * Cell * 3];
            std::copy(from, from + Cell * 3, &sheet[((y0 + y) * sheetWidth + x0) * 3]);
        }
    }

    const char* build = std::getenv("BUILD_DIR");
    const std::string dir = std::string(build ? build : ".") + "/artifacts";
    // The result is not checked because the directory may already exist. If it could not be made,
    // writing the picture fails and the expectation below reports the path.
    mkdir(dir.c_str(), 0755);
    const std::string path = dir + "/model_contact_sheet.png";
    EXPECT_NE(stbi_write_png(path.c_str(), sheetWidth, sheetHeight, 3, sheet.data(), sheetWidth * 3), 0)
        << path;
}

}  // namespace
