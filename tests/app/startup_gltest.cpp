// Start-up in two steps, in a real OpenGL context (a hidden window under Xvfb): the start menu's
// first frame goes up before the models are built, so it must not need them.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "app/platform_scripted.h"
#include "app/startup.h"
#include "models/model_library.h"
#include "render/scene.h"
#include "support/gl_test.h"

namespace {

// Draws the menu from a world given only loadMenuAssets, then from one given loadAssets, and
// compares the two frames pixel by pixel. The first world then gets loadPlayAssets too, and its
// models, textures and entities are checked against the second's. Both worlds draw into the same
// window, so each frame is copied out before the next overwrites it.
class StartupGl : public GlWindowTest<1024, 768> {
protected:
    void SetUp() override {
        GlWindowTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be
        // checked for here.
        if (HasFatalFailure()) return;
        scriptedPlatform() = ScriptedPlatform{};
    }

    std::vector<unsigned char> drawnFrame(World& w) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        renderFrame(w);
        glFinish();
        std::vector<unsigned char> rgba(static_cast<size_t>(Width) * Height * 4);
        // Nothing has swapped the buffers yet, so the finished frame is still in the back one.
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, Width, Height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return rgba;
    }
};

TEST_F(StartupGl, MenuFrameBeforeTheModelsIsTheMenuFrameAfterThem) {
    auto early = std::make_unique<World>();
    loadMenuAssets(*early);
    EXPECT_TRUE(early->models.empty());
    EXPECT_TRUE(early->modelTextures.empty());
    EXPECT_TRUE(early->entities.empty());
    const std::vector<unsigned char> before = drawnFrame(*early);

    auto whole = std::make_unique<World>();
    loadAssets(*whole);
    const std::vector<unsigned char> after = drawnFrame(*whole);
    size_t differing = 0;
    // Steps four bytes, one RGBA pixel, at a time; alpha is not compared.
    for (size_t i = 0; i < before.size(); i += 4)
        if (before[i] != after[i] || before[i + 1] != after[i + 1] || before[i + 2] != after[i + 2]) ++differing;
    EXPECT_EQ(differing, 0u) << "pixels of the menu that the models change";
    EXPECT_GT(std::count_if(before.begin(), before.end(), [](unsigned char c) { return c != 0; }), 0)
        << "the menu drew nothing";

    // The second step leaves the world as the single one does.
    loadPlayAssets(*early);
    EXPECT_EQ(early->models.size(), whole->models.size());
    EXPECT_EQ(early->modelTextures.size(), whole->modelTextures.size());
    // Fatal, because the loop below uses one index for both lists.
    ASSERT_EQ(early->entities.size(), whole->entities.size());
    for (size_t i = 0; i < early->entities.size(); ++i) {
        ASSERT_NE(early->entities[i]->model, nullptr);
        EXPECT_EQ(early->entities[i]->position.x, whole->entities[i]->position.x);
        EXPECT_EQ(early->entities[i]->position.y, whole->entities[i]->position.y);
    }
    EXPECT_EQ(early->cannon->model, findModel(*early, "cannon"));
}

}  // namespace
