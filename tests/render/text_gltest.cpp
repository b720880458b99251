// Text drawn into a real OpenGL context: where a glyph's pixels land, which way up the font strip
// shows, the glow's white rim around blue letters, and the empty text that only binds the font.
// The font here is made by the test, so every covered pixel is known.
#include <GL/gl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "render/text.h"
#include "render/textures.h"
#include "tests/render/textures_gl_window.h"

namespace {

struct Colour {
    int r, g, b;
    bool operator==(const Colour& o) const { return r == o.r && g == o.g && b == o.b; }
};

std::ostream& operator<<(std::ostream& out, const Colour& c) {
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

const Colour Black = {0, 0, 0}, White = {255, 255, 255};

// A white strip of 64 cells of 4 x 8 texels; alpha 255 in the rows above opaqueRows, 0 below.
uint32_t makeFont(int opaqueRows) {
    const int width = 64 * 4, height = 8;
    std::vector<uint8_t> rgba;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 4; ++c) rgba.push_back(c < 3 || y < opaqueRows ? 255 : 0);
    const uint32_t texture = uploadTexture(width, height, rgba.data());
    setWrapClampClamp(texture);
    return texture;
}

class Text : public HiddenGlWindow {
protected:
    void SetUp() override {
        HiddenGlWindow::SetUp();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, Width, 0, Height, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glColor4f(1, 1, 1, 1);
        w = std::make_unique<World>();
        buildGlyphTable(*w);
        w->fontTexture = makeFont(8);
    }

    Colour pixelAt(int x, int y) {
        glFinish();
        unsigned char rgba[4] = {};
        glReadBuffer(GL_BACK);
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return {rgba[0], rgba[1], rgba[2]};
    }

    bool screenIsBlack() {
        glFinish();
        std::vector<unsigned char> rgba(Width * Height * 4);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, Width, Height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        for (size_t i = 0; i < rgba.size(); i += 4)
            if (rgba[i] || rgba[i + 1] || rgba[i + 2]) return false;
        return true;
    }

    std::unique_ptr<World> w;
};

TEST_F(Text, AGlyphAtScaleTwoCoversThirtyTwoBySixtyFourBelowAndRight) {
    drawText(*w, 2, 100, 200, "%c", 'A');
    // Covered: x 100..131, y 136..199.
    for (int x : {100, 115, 131})
        for (int y : {136, 170, 199}) EXPECT_EQ(pixelAt(x, y), White) << x << ", " << y;
    for (int x : {99, 132}) EXPECT_EQ(pixelAt(x, 170), Black) << x;
    for (int y : {135, 200}) EXPECT_EQ(pixelAt(115, y), Black) << y;
}

TEST_F(Text, ThePicturesTopRowShowsAtTheTopOfEachCharacter) {
    w->fontTexture = makeFont(4);
    drawText(*w, 2, 100, 200, "%s", "AB");
    for (int x : {104, 140}) {
        EXPECT_EQ(pixelAt(x, 196), White) << x;
        EXPECT_EQ(pixelAt(x, 140), Black) << x;
    }
}

TEST_F(Text, WithoutAFontCharactersArePlainRectanglesInTheCurrentColour) {
    w->fontTexture = 0;
    glColor4f(1, 0, 0, 1);
    drawText(*w, 1, 50, 100, "%s", "JAZZ");
    EXPECT_EQ(pixelAt(51, 99), (Colour{255, 0, 0}));
    EXPECT_EQ(pixelAt(113, 69), (Colour{255, 0, 0}));
    EXPECT_EQ(pixelAt(114, 90), Black) << "four cells wide";
}

TEST_F(Text, GlowIsAWhiteRimAroundBlueLetters) {
    drawGlowText(*w, 1, 100, 200, "I", 1.0f);
    // The letter covers x 100..115, y 168..199; the outline reaches 2 pixels further each way.
    const Colour blue = pixelAt(108, 180);
    EXPECT_NEAR(blue.r, 51, 1);
    EXPECT_NEAR(blue.g, 51, 1);
    EXPECT_EQ(blue.b, 255);
    const int rim[][2] = {{98, 180}, {117, 180}, {108, 201}, {108, 166}};
    for (const auto& p : rim) EXPECT_EQ(pixelAt(p[0], p[1]), White) << p[0] << ", " << p[1];
    EXPECT_EQ(pixelAt(97, 180), Black);
    EXPECT_EQ(pixelAt(108, 202), Black);
}

TEST_F(Text, EmptyTextBindsTheFontAndDrawsNothing) {
    const uint32_t other = makeFont(8);
    glBindTexture(GL_TEXTURE_2D, other);
    glDisable(GL_TEXTURE_2D);
    drawText(*w, 1, 100, 200, "%s", "");
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<uint32_t>(bound), w->fontTexture);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    drawTextOutline(*w, 1, 100, 200, "%s", "");
    drawGlowText(*w, 1, 100, 200, "", 1.0f);
    EXPECT_TRUE(screenIsBlack());
}

// The generated strip from the build's data directory, as the game loads it at start-up.
TEST_F(Text, BuildFontLoadsTheGeneratedStripClamped) {
    const char* data = std::getenv("BEATLANES_DATA");
    if (!data) GTEST_SKIP() << "BEATLANES_DATA is not set";
    const std::string dataDir = data;
    const std::string parent = dataDir.substr(0, dataDir.find_last_of('/'));
    char* cwd = getcwd(nullptr, 0);
    const std::string previous = cwd;
    std::free(cwd);
    ASSERT_EQ(chdir(parent.c_str()), 0);
    World& world = *w;
    world.fontTexture = 0;
    buildFont(world);
    ASSERT_EQ(chdir(previous.c_str()), 0);

    ASSERT_NE(world.fontTexture, 0u);
    glBindTexture(GL_TEXTURE_2D, world.fontTexture);
    GLint width = 0, height = 0, wrapS = 0, wrapT = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
    EXPECT_EQ(width, 4096);
    EXPECT_EQ(height, 128);
    EXPECT_EQ(wrapS, GL_CLAMP_TO_EDGE);
    EXPECT_EQ(wrapT, GL_CLAMP_TO_EDGE);
    EXPECT_FLOAT_EQ(world.glyphTable[static_cast<unsigned char>('A')].s0, (12 + 1.0f / 32) / 64);

    // White everywhere: the letters' shapes are all in the alpha.
    std::vector<unsigned char> rgba(size_t(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    size_t opaque = 0;
    for (size_t i = 0; i < rgba.size(); i += 4) {
        ASSERT_EQ(rgba[i] & rgba[i + 1] & rgba[i + 2], 255) << "pixel " << i / 4;
        opaque += rgba[i + 3] > 128;
    }
    EXPECT_GT(opaque, 1000u);
}

}  // namespace
