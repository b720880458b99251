// The scene and the lane field drawn into a real OpenGL context (a hidden window under Xvfb): the
// glow texture as uploaded, the Earth's grey, the states a frame leaves behind, and the lane colours.
// Each frame drawn here is also written to $BUILD_DIR/artifacts/ for a person to look at.
#include <GL/gl.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "app/platform_scripted.h"
#include "models/model_library.h"
#include "models/transforms.h"
#include "render/lane_field.h"
#include "render/menu.h"
#include "render/scene.h"
#include "support/gl_test.h"

namespace {

constexpr int Width = 1024, Height = 768;

class SceneGl : public GlWindowTest<Width, Height> {
protected:
    void SetUp() override {
        GlWindowTest::SetUp();
        if (HasFatalFailure()) return;
        scriptedPlatform() = ScriptedPlatform{};
        w = std::make_unique<World>();
    }

    // One frame after a cleared one: renderFrame clears the frame itself.
    void drawFrame() {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        renderFrame(*w);
        glFinish();
    }

    Pixel pixelAt(int x, int y) { return backBufferPixel(x, y); }

    // Average colour of a rectangle of window pixels.
    Pixel averageOver(int x0, int y0, int x1, int y1) {
        std::vector<unsigned char> rgba(static_cast<size_t>((x1 - x0) * (y1 - y0) * 4));
        glReadBuffer(GL_BACK);
        glReadPixels(x0, y0, x1 - x0, y1 - y0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        long sum[3] = {};
        for (size_t i = 0; i < rgba.size(); i += 4)
            for (int c = 0; c < 3; ++c) sum[c] += rgba[i + c];
        const long n = static_cast<long>(rgba.size() / 4);
        return {static_cast<int>(sum[0] / n), static_cast<int>(sum[1] / n), static_cast<int>(sum[2] / n)};
    }

    void saveArtifact(const char* name) { saveBackBufferArtifact(name, Width, Height); }

    // A camera over the first lanes, lit as the entity pass expects: for entities a few units
    // above the field, 10 to 30 units along it.
    void lookAtTheEntities() {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glFrustum(-0.1, 0.1, -0.075, 0.075, 0.25, 500.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(-20.0f, -3.0f, -25.0f);
        glRotatef(-70.0f, 1.0f, 0.0f, 0.0f);
        const float light[4] = {1.0f, -0.5f, 0.5f, 0.0f};
        glLightfv(GL_LIGHT0, GL_POSITION, light);
        glEnable(GL_LIGHT0);
        glEnable(GL_COLOR_MATERIAL);
        glEnable(GL_CULL_FACE);
        glEnable(GL_DEPTH_TEST);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }

    void stopLookingAtTheEntities() {
        glDisable(GL_CULL_FACE);
        glDisable(GL_LIGHT0);
        glDisable(GL_COLOR_MATERIAL);
    }

    // A plain white picture to stand in for the Earth, so its tint shows as a grey level.
    uint32_t whitePicture() {
        const unsigned char white[4 * 4 * 4] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                                                255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                                                255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                                                255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                                                255, 255, 255, 255, 255, 255, 255, 255};
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        return name;
    }

    void startPlay() {
        w->inMenu = false;
        w->playerLane = 7;
        w->cursorFraction = 0.5f;
        buildLineGradientTexture(*w);
        refreshLaneGlow(*w);
    }

    // A picture of the Earth's size whose every texel differs from its neighbours.
    uint32_t noisyEarth() {
        std::vector<unsigned char> texels;
        uint32_t seed = 12345;
        for (int i = 0; i < EarthPictureWidth * EarthPictureHeight * 4; ++i) {
            seed = seed * 1103515245u + 12345u;
            texels.push_back(i % 4 == 3 ? 255 : static_cast<unsigned char>(seed >> 24));
        }
        GLuint picture = 0;
        glGenTextures(1, &picture);
        glBindTexture(GL_TEXTURE_2D, picture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, EarthPictureWidth, EarthPictureHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     texels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        return picture;
    }

    std::vector<unsigned char> frameRgba() {
        std::vector<unsigned char> rgba(static_cast<size_t>(Width) * Height * 4);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, Width, Height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return rgba;
    }

    std::unique_ptr<World> w;
};

TEST_F(SceneGl, GlowTextureHoldsTheProfileAndIsClampedAtItsEdges) {
    buildLineGradientTexture(*w);
    ASSERT_NE(w->lineGradientTexture, 0u);
    glBindTexture(GL_TEXTURE_2D, w->lineGradientTexture);
    unsigned char texels[16 * 4] = {};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    uint8_t expected[16];
    lineGradientValues(expected);
    for (int i = 0; i < 16; ++i)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(texels[i * 4 + c], expected[i]) << "texel " << i << " channel " << c;
    GLint wrapS = 0, wrapT = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
    EXPECT_EQ(wrapS, GL_CLAMP_TO_EDGE);
    EXPECT_EQ(wrapT, GL_CLAMP_TO_EDGE);
}

TEST_F(SceneGl, EarthIsBrighterBehindTheMenuThanBehindPlay) {
    w->earthTexture = whitePicture();
    drawFrame();
    saveArtifact("scene_gl_menu_white_earth");
    const Pixel menu = pixelAt(100, 100);
    EXPECT_NEAR(menu.r, 153, 2);
    EXPECT_EQ(menu.r, menu.g);
    EXPECT_EQ(menu.r, menu.b);
    // The picture ends 292 pixels above the bottom of the window, whatever the window's size.
    EXPECT_EQ(pixelAt(100, 300).r, 0);

    startPlay();
    drawFrame();
    EXPECT_NEAR(pixelAt(100, 100).r, 77, 2);
}

// The Earth is shown texel for pixel at a whole-pixel place, so its nearest texel is what linear
// filtering gives at every pixel: the cheaper sampling must draw the same picture, in play and on
// the menu.
TEST_F(SceneGl, EarthSampledNearestShowsWhatLinearFilteringShows) {
    const uint32_t picture = noisyEarth();
    w->earthTexture = picture;
    for (bool menu : {true, false}) {
        w->inMenu = menu;
        std::vector<unsigned char> frames[2];
        for (int linear = 0; linear < 2; ++linear) {
            glBindTexture(GL_TEXTURE_2D, picture);
            const GLint filter = linear ? GL_LINEAR : GL_NEAREST;
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
            w->earthShownFrom = 0;  // the copy shown is drawn again with this sampling
            drawFrame();
            frames[linear] = frameRgba();
        }
        EXPECT_TRUE(frames[0] == frames[1]) << "menu " << menu;
    }
}

// The Earth goes into the frame as a copy drawn once, or is drawn each frame where the copy cannot
// be made: the frames are the same, the alpha channel too, both the frame that makes the copy and
// the next, which shows it; and the copy follows the tint from the menu into play and back, and a
// new picture.
TEST_F(SceneGl, EarthCopiedIntoTheFrameShowsWhatDrawingItShows) {
    w->earthTexture = noisyEarth();
    for (bool menu : {true, false, true}) {
        w->inMenu = menu;
        drawFrame();
        ASSERT_NE(w->earthShownFramebuffer, 0u);
        EXPECT_EQ(w->earthShownGrey, earthGrey(*w));
        const std::vector<unsigned char> making = frameRgba();
        drawFrame();
        const std::vector<unsigned char> copied = frameRgba();

        const uint32_t framebuffer = w->earthShownFramebuffer;
        w->earthShownFramebuffer = 0;  // as where it cannot be made: drawn directly
        drawFrame();
        w->earthShownFramebuffer = framebuffer;
        const std::vector<unsigned char> drawn = frameRgba();
        EXPECT_TRUE(making == drawn) << "menu " << menu;
        EXPECT_TRUE(copied == drawn) << "menu " << menu;
    }
    const uint32_t newPicture = whitePicture();
    w->earthTexture = newPicture;
    drawFrame();
    EXPECT_EQ(w->earthShownFrom, newPicture);
    EXPECT_NEAR(pixelAt(100, 100).r, 153, 2);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The frame clears itself: whatever the last frame left, every pixel is the Earth's or cleared,
// with the copy laid first and the clear around it, and the scissor is put back.
TEST_F(SceneGl, FrameLeavesNothingOfTheLastOneAroundTheEarth) {
    w->earthTexture = whitePicture();
    for (bool menu : {true, false}) {
        w->inMenu = menu;
        if (!menu) startPlay();
        drawFrame();  // the copy of the Earth made
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        renderFrame(*w);
        glFinish();
        const std::vector<unsigned char> rgba = frameRgba();
        long leftOver = 0;
        for (size_t i = 0; i < rgba.size(); i += 4)
            if (rgba[i] == 255 && rgba[i + 1] == 0 && rgba[i + 2] == 0) ++leftOver;
        EXPECT_EQ(leftOver, 0) << "menu " << menu;
        EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    }
}

TEST_F(SceneGl, MissingEarthLeavesTheMenuBlack) {
    drawFrame();
    const Pixel p = averageOver(760, 50, Width, 290);  // where the picture would be, beside the items
    EXPECT_EQ(p.r + p.g + p.b, 0);
}

TEST_F(SceneGl, FrameLeavesItsStatesForTheNext) {
    startPlay();
    buildAllModels(*w);
    // One of everything that draws differently: markers of each kind, a model, a glowing capsule
    // and the ghost while it shows.
    const EntityKind kinds[] = {Scenery, Enemy, Shot, Debris};
    for (EntityKind kind : kinds) addEntity(*w, createEntity(kind, 6, 30, 2));
    EntityRef box = createEntity(Enemy, 7, 60, 0);
    box->model = findModel(*w, "box");
    addEntity(*w, box);
    EntityRef capsule = createEntity(Enemy, 8, 50, 0);
    capsule->type = Capsule;
    capsule->powerup = SoulHarvester;
    capsule->model = findModel(*w, "pongball");
    addEntity(*w, capsule);
    w->ghost = createEntity(Scenery, 5, -8, 0);
    w->ghost->model = findModel(*w, "ghost");
    addEntity(*w, w->ghost);
    // Markers in a row share their state: the pass must still end as it began.
    for (EntityKind kind : {Shot, Debris}) addEntity(*w, createEntity(kind, 9, 40, 1));
    ASSERT_TRUE(box->model && capsule->model && w->ghost->model);
    w->powerupTimer[SoulHarvester] = 5;
    w->powerupAge[SoulHarvester] = 1;
    for (bool menu : {true, false}) {
        w->inMenu = menu;
        drawFrame();
        EXPECT_TRUE(glIsEnabled(GL_BLEND)) << "menu " << menu;
        GLint src = 0, dst = 0;
        glGetIntegerv(GL_BLEND_SRC, &src);
        glGetIntegerv(GL_BLEND_DST, &dst);
        EXPECT_EQ(src, GL_SRC_ALPHA);
        EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);
        GLboolean depthWrites = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
        EXPECT_TRUE(depthWrites);
        EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
        EXPECT_FALSE(glIsEnabled(GL_FOG));
        EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
        EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
        GLint shading = 0;
        glGetIntegerv(GL_SHADE_MODEL, &shading);
        EXPECT_EQ(shading, GL_SMOOTH);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

TEST_F(SceneGl, GreenLanesLeftBlueLanesRightAndGlowingLines) {
    startPlay();
    drawFrame();
    saveArtifact("scene_gl_lane_field");
    // The near end of the field lies across the lower middle of the window: a band just above it
    // shows the lit rows of the fills. Lane 1 is the base's, lane 9 the player's.
    const Pixel green = averageOver(150, 250, 200, 270);
    const Pixel blue = averageOver(820, 250, 870, 270);
    EXPECT_GT(green.g, green.b);
    EXPECT_GT(green.g, 20);
    EXPECT_GT(blue.b, blue.g + 20);
    // Nothing of the field shows below its near border.
    const Pixel below = averageOver(240, 0, Width, 150);  // right of the HUD's status lines
    EXPECT_EQ(below.r + below.g + below.b, 0);
}

struct DrawnText {
    std::string text;
    float scale, x, y;
    bool outline;
};

TEST_F(SceneGl, MenuOverlayDrawsTheItemsOutlinedAndThePointer) {
    std::vector<DrawnText> drawn;
    w->textTap = [&](const char* text, float scale, float x, float y, bool outline) {
        drawn.push_back({text, scale, x, y, outline});
    };
    w->menuSelection = 1;
    w->menuPointerX = 400;
    w->menuPointerY = 420;
    drawFrame();
    std::vector<DrawnText> menu;
    for (const DrawnText& d : drawn)
        if (d.text == "Tutorial" || d.text == "Play" || d.text == "Exit" || d.text == "x") menu.push_back(d);
    ASSERT_EQ(menu.size(), 7u);
    for (int i = 0; i < MenuItemCount; ++i) {
        const TextPlacement p = menuItemPlacement(i, 1, Width, Height);
        for (int pass = 0; pass < 2; ++pass) {
            const DrawnText& d = menu[static_cast<size_t>(2 * i + pass)];
            EXPECT_EQ(d.text, p.text);
            EXPECT_EQ(d.outline, pass == 0) << d.text << ": the outline goes under the text";
            EXPECT_FLOAT_EQ(d.scale, p.scale);
            EXPECT_FLOAT_EQ(d.x, p.x);
            EXPECT_FLOAT_EQ(d.y, p.y);
        }
    }
    EXPECT_FLOAT_EQ(menu[6].x, 400.0f);
    EXPECT_FLOAT_EQ(menu[6].y, 420.0f);
    EXPECT_FLOAT_EQ(menu[6].scale, 1.0f);
}

TEST_F(SceneGl, TutorialOverlayGlowsEveryCaptionLine) {
    std::vector<DrawnText> drawn;
    w->textTap = [&](const char* text, float scale, float x, float y, bool outline) {
        drawn.push_back({text, scale, x, y, outline});
    };
    startPlay();
    w->tutorialMode = true;
    w->songTime = 6.0;
    drawFrame();
    TextPlacement lines[MaxCaptionLines];
    const int count = tutorialCaptionLines(*w, 6.0, Width, Height, lines);
    ASSERT_EQ(count, 3);  // row 1's empty first line and "ADB", row 2's line
    for (int i = 0; i < count; ++i) {
        int passes = 0;
        for (const DrawnText& d : drawn)
            if (d.text == lines[i].text && d.x == lines[i].x && d.y == lines[i].y) ++passes;
        EXPECT_EQ(passes, 2) << "'" << lines[i].text << "' as outline and text";
    }

    drawn.clear();
    w->tutorialMode = false;
    drawFrame();
    for (const DrawnText& d : drawn) EXPECT_NE(d.text, "Automatic Defense Base");
}

// The warm-up draws into the frame that follows it and leaves state behind: the menu frame it
// comes before and the frames of play after it must be those drawn without it, to the pixel.
// The world has one of everything (models, a capsule, the ghost, markers, a caption showing).
TEST_F(SceneGl, WarmingUpForPlayLeavesTheFramesAsTheyWere) {
    auto framesDrawn = [this](bool warmUp) {
        w = std::make_unique<World>();
        w->earthTexture = noisyEarth();
        startPlay();
        w->inMenu = true;
        EXPECT_FALSE(warmUpPlayDrawing(*w)) << "nothing to warm up before the models are built";
        buildAllModels(*w);
        for (EntityKind kind : {Scenery, Enemy, Shot, Debris}) addEntity(*w, createEntity(kind, 6, 30, 2));
        EntityRef box = createEntity(Enemy, 7, 60, 0);
        box->model = findModel(*w, "box");
        addEntity(*w, box);
        w->ghost = createEntity(Scenery, 5, -8, 0);
        w->ghost->model = findModel(*w, "ghost");
        addEntity(*w, w->ghost);
        w->powerupTimer[SoulHarvester] = 5;
        w->powerupAge[SoulHarvester] = 1;
        w->tutorialMode = true;
        w->songTime = 6.0;
        std::vector<std::vector<unsigned char>> frames;
        if (warmUp) {
            glClearColor(1, 0, 1, 1);  // what the menu frame's own clear must cover
            glClear(GL_COLOR_BUFFER_BIT);
            EXPECT_TRUE(warmUpPlayDrawing(*w));
        }
        renderFrame(*w);
        frames.push_back(frameRgba());
        w->inMenu = false;
        for (int i = 0; i < 2; ++i) {
            renderFrame(*w);
            frames.push_back(frameRgba());
        }
        return frames;
    };
    const auto plain = framesDrawn(false);
    const auto warmed = framesDrawn(true);
    const char* const names[] = {"the menu frame", "the first frame of play", "the second frame of play"};
    for (size_t f = 0; f < plain.size(); ++f) {
        long differing = 0;
        for (size_t i = 0; i < plain[f].size(); ++i) differing += plain[f][i] != warmed[f][i];
        EXPECT_EQ(differing, 0) << names[f];
    }
}

// The marker as a fan under its own matrix, as the renderer would place it: what the markers
// drawn in one pass must look like.
void drawMarkerUnderItsMatrix(const World& w, const Entity& e) {
    PartTransform placement{};
    orientationMatrix(e, placement.rotation.m);
    const Vec3 p = entityDrawPosition(w, e);
    placement.translation[0] = p.x;
    placement.translation[1] = p.y;
    placement.translation[2] = p.z;
    const GlMatrix matrix = toGlMatrix(placement);
    const float corners[5][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    const Rgba c = markerColour(e);
    const float r = entityRadius(e);
    glPushMatrix();
    glMultMatrixf(matrix.m);
    glColor4f(c.r, c.g, c.b, c.a);
    const MarkerNormalSets& normals = markerNormals();
    for (const float apex : {r, -r}) {
        glBegin(GL_TRIANGLE_FAN);
        glVertex3f(0.0f, 0.0f, apex);
        for (int step = 0; step < 5; ++step) {
            const int i = apex > 0.0f ? step : 4 - step;
            glNormal3fv(apex > 0.0f ? normals.upper[i] : normals.lower[i]);
            glVertex3f(corners[i][0] * r, corners[i][1] * r, 0.0f);
        }
        glEnd();
    }
    glPopMatrix();
}

// How a frame differs from a reference frame (RGBA rows): the pixels lit in the reference, the
// pixels that differ, and the largest difference of one colour channel.
struct FrameDifference {
    long lit = 0, differing = 0;
    int largest = 0;
};

FrameDifference frameDifference(const std::vector<unsigned char>& reference, const std::vector<unsigned char>& drawn) {
    FrameDifference d;
    for (size_t i = 0; i + 3 < reference.size() && i + 3 < drawn.size(); i += 4) {
        if (reference[i] + reference[i + 1] + reference[i + 2] > 0) ++d.lit;
        int here = 0;
        for (size_t c = 0; c < 3; ++c) here = std::max(here, std::abs(drawn[i + c] - reference[i + c]));
        if (here > 0) ++d.differing;
        d.largest = std::max(d.largest, here);
    }
    return d;
}

// Models in a row keep their texturing and lighting on between them, as markers in a row keep
// theirs: the frame must be the one drawn with every entity setting and undoing its own state,
// pixel for pixel, in runs of each sort, with the glowing capsule and the ghost among the models.
TEST_F(SceneGl, EntitiesInRunsLookAsEachDrawnAlone) {
    startPlay();
    buildAllModels(*w);
    auto add = [&](EntityKind kind, const char* model, float x, float y, float z) {
        EntityRef e = createEntity(kind, x, y, z);
        if (model) e->model = findModel(*w, model);
        addEntity(*w, e);
        return e;
    };
    add(Enemy, "box", 5, 30, 0);
    add(Enemy, "hemi", 5.5f, 28, 0.5f);  // overlapping the box
    EntityRef capsule = add(Enemy, "pongball", 6, 26, 0);
    capsule->type = Capsule;
    capsule->powerup = SoulHarvester;
    add(Shot, nullptr, 6, 27, 1);
    add(Debris, nullptr, 6.5f, 27, 1);
    add(Enemy, "arrow", 6.2f, 27, 0.5f);  // over the markers just drawn
    add(Enemy, "box2", 7, 32, 0);
    w->ghost = add(Scenery, "ghost", 6, 25, 0);
    add(Debris, nullptr, 5, 29, 1);
    for (const EntityRef& e : w->entities) ASSERT_TRUE(e->kind != Enemy || e->model);
    w->powerupTimer[SoulHarvester] = 5;
    w->powerupAge[SoulHarvester] = 1;

    auto frame = [&](bool inOnePass) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        lookAtTheEntities();
        glDisable(GL_BLEND);
        if (inOnePass)
            drawEntities(*w);
        else
            for (const EntityRef& e : w->entities) drawEntity(*w, *e);
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << (inOnePass ? "in one pass" : "one by one");
        EXPECT_FALSE(glIsEnabled(GL_LIGHTING)) << (inOnePass ? "in one pass" : "one by one");
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        stopLookingAtTheEntities();
        glFinish();
        return frameRgba();
    };
    const std::vector<unsigned char> alone = frame(false);
    const std::vector<unsigned char> inRuns = frame(true);
    saveArtifact("scene_gl_entity_runs");
    const FrameDifference d = frameDifference(alone, inRuns);
    EXPECT_GT(d.lit, 2000) << "the entities must be in view";
    EXPECT_EQ(d.differing, 0);
}

TEST_F(SceneGl, MarkersDrawnInOnePassLookAsEachUnderItsOwnMatrix) {
    // Turned every way, lit (shots) and unlit (debris), overlapping so that their order shows.
    for (int i = 0; i < 12; ++i) {
        const float f = static_cast<float>(i);
        EntityRef e = createEntity(i % 3 == 2 ? Debris : Shot, 3.0f + 0.4f * f, 10.0f + 1.5f * f, 1.0f + 0.2f * f);
        e->type = i % 3 == 2 ? static_cast<int32_t>(Spark) : static_cast<int32_t>(PowerShot);
        e->angles = {0.7f * f, 1.3f - 0.4f * f, 0.5f * f};
        addEntity(*w, e);
    }
    auto frame = [&](bool inOnePass) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        lookAtTheEntities();
        if (inOnePass) {
            drawEntities(*w);
        } else {
            glDisable(GL_TEXTURE_2D);
            glEnable(GL_BLEND);
            glDisable(GL_DEPTH_TEST);
            glShadeModel(GL_FLAT);
            for (const EntityRef& e : w->entities) {
                if (e->kind == Debris)
                    glDisable(GL_LIGHTING);
                else
                    glEnable(GL_LIGHTING);
                drawMarkerUnderItsMatrix(*w, *e);
            }
            glDisable(GL_LIGHTING);
            glDisable(GL_BLEND);
            glShadeModel(GL_SMOOTH);
        }
        stopLookingAtTheEntities();
        glFinish();
        return frameRgba();
    };
    const std::vector<unsigned char> reference = frame(false);
    const std::vector<unsigned char> drawn = frame(true);
    saveArtifact("scene_gl_markers");
    const FrameDifference d = frameDifference(reference, drawn);
    EXPECT_GT(d.lit, 2000) << "the markers must be in view";
    // Placed by the drawing thread instead of the renderer, a corner may land a rounding step away.
    EXPECT_LE(d.largest, 2) << d.differing << " pixels differ";
    EXPECT_LT(d.differing, d.lit / 100) << d.largest;
}

}  // namespace
