// The HUD drawn into a real OpenGL context (a hidden window under Xvfb). Without a font every
// character is a plain rectangle in the current colour, which shows exactly where a text lies;
// with the game's own font the frame is written to $BUILD_DIR/artifacts/ for a person to look at.
#include <GL/gl.h>
#include <GL/glu.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "game/powerups.h"
#include "render/hud.h"
#include "render/scene.h"
#include "render/text.h"
#include "support/gl_test.h"

namespace {

constexpr int Width = 1024, Height = 768;

class HudGl : public GlWindowTest<Width, Height> {
protected:
    void SetUp() override {
        GlWindowTest::SetUp();
        if (HasFatalFailure()) return;
        w = std::make_unique<World>();
        w->windowWidth = Width;
        w->windowHeight = Height;
    }

    // The overlay as the scene sets it up, then one HUD step.
    template <typename Draw>
    void drawOverlay(Draw draw) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluOrtho2D(0, Width, 0, Height);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        draw();
        glFinish();
    }

    Pixel pixelAt(int x, int y) { return backBufferPixel(x, y); }

    // The lit columns of one row: first and last x that are not dark, or -1, -1.
    std::pair<int, int> litSpan(int y) {
        std::vector<unsigned char> rgba(Width * 4);
        glReadBuffer(GL_BACK);
        glReadPixels(0, y, Width, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        int first = -1, last = -1;
        for (int x = 0; x < Width; ++x) {
            if (rgba[x * 4] + rgba[x * 4 + 1] + rgba[x * 4 + 2] < 12) continue;
            if (first < 0) first = x;
            last = x;
        }
        return {first, last};
    }

    void saveArtifact(const char* name) { saveBackBufferArtifact(name, Width, Height); }

    std::unique_ptr<World> w;
};

TEST_F(HudGl, SlowTimeBannerIsCentredAtAQuarterOfTheHeight) {
    grantPowerup(*w, TimeSlow);
    drawOverlay([&] { drawBanners(*w); });
    // Nine cells of 56 pixels from x = 260, hanging 112 pixels below y = 192; the outline reaches
    // two pixels further on every side.
    const auto [first, last] = litSpan(136);
    EXPECT_EQ(first, 258);
    EXPECT_EQ(last, 765);
    EXPECT_EQ((first + last + 1) / 2, Width / 2);
    EXPECT_FALSE(pixelAt(512, 78).dark());
    EXPECT_TRUE(pixelAt(512, 76).dark());
    EXPECT_FALSE(pixelAt(512, 193).dark());
    EXPECT_TRUE(pixelAt(512, 196).dark());
    const Pixel inside = pixelAt(512, 136);
    EXPECT_GT(inside.b, inside.r) << "blue text over its white glow";
}

TEST_F(HudGl, BannerIsGoneAtAgeTwo) {
    grantPowerup(*w, TimeSlow);
    w->powerupAge[TimeSlow] = 2.0f;
    drawOverlay([&] { drawBanners(*w); });
    EXPECT_EQ(litSpan(136).first, -1);
}

TEST_F(HudGl, PopulationShowsOnlyInPlay) {
    w->inMenu = true;
    drawOverlay([&] { drawHud(*w); });
    EXPECT_EQ(litSpan(Height - 20).first, -1) << "no population on the menu";
    EXPECT_NE(litSpan(12).first, -1) << "the status lines are drawn on the menu too";

    w->inMenu = false;
    drawOverlay([&] { drawHud(*w); });
    // "Earth Population": 16 cells of 19.2 pixels from x = 352; the count: 15 cells of 32 from 252.
    EXPECT_EQ(litSpan(Height - 20).first, 352);
    EXPECT_EQ(litSpan(Height - 20).second, 658);
    EXPECT_EQ(litSpan(Height - 80).first, 252);
    EXPECT_EQ(litSpan(Height - 80).second, 731);
    const Pixel title = pixelAt(500, Height - 20);
    EXPECT_NEAR(title.r, 166, 2) << "white at alpha 0.65";
}

TEST_F(HudGl, TheSceneDrawsTheBannersOnTheMenu) {
    w->inMenu = true;
    grantPowerup(*w, SoulHarvester);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    renderFrame(*w);
    glFinish();
    const auto [first, last] = litSpan(136);
    EXPECT_EQ(first, 512 - 392 - 2);
    EXPECT_EQ(last, 512 + 392 + 1);
}

TEST_F(HudGl, WithTheGameFontTheHudReads) {
    // The font is looked up in the working directory and under data/: run from the build tree.
    const char* data = std::getenv("BEATLANES_DATA");
    if (!data) GTEST_SKIP() << "BEATLANES_DATA is not set";
    char previous[4096] = {};
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(data), 0);
    buildFont(*w);
    ASSERT_EQ(chdir(previous), 0);
    ASSERT_NE(w->fontTexture, 0u);

    w->inMenu = false;
    w->songTime = 100;
    w->rawFrameDt = 0.0167f;
    w->population = 9876543210.0;
    grantPowerup(*w, TimeSlow);
    w->powerupAge[TimeSlow] = 0.5f;
    grantPowerup(*w, SoulHarvester);
    w->powerupAge[SoulHarvester] = 1.0f;
    drawOverlay([&] {
        drawHud(*w);
        drawBanners(*w);
    });
    saveArtifact("hud_gl_play");
    // Glyphs are drawn with gaps between their strokes: some of the title's cells are lit, some not.
    const auto [first, last] = litSpan(Height - 26);
    EXPECT_GE(first, 352);
    EXPECT_LE(last, 659);
    EXPECT_NE(litSpan(136).first, -1);
}

}  // namespace
