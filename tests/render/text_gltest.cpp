// Text drawn into a real OpenGL context: where a glyph's pixels land, which way up the font strip
// shows, the glow's white rim around blue letters, and the empty text that only binds the font.
// The font here is made by the test, so every covered pixel is known.
#include <GL/gl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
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

// A strip of 64 cells of 32 x 64 texels whose ink is a smaller box in the middle of each cell
// (columns 10 to 21, rows 16 to 47) with alpha varying over it, so that blended copies of a glyph
// overlap at many strengths and most of a cell is clear, as in the game's font. With mixed
// heights, two cells in three hold a shorter box, one at the bottom of the others' rows and one
// at their top, as letters of a real font stand at different heights.
constexpr int ShadedCellWide = 32, ShadedCellHigh = 64;
constexpr int InkLeft = 10, InkRight = 22, InkTop = 16, InkBottom = 48;

bool shadedInk(int x, int y, bool mixedHeights) {
    const int inCell = x % ShadedCellWide, cell = x / ShadedCellWide;
    const int top = mixedHeights && cell % 3 == 1 ? InkTop + 16 : InkTop;
    const int bottom = mixedHeights && cell % 3 == 2 ? InkBottom - 12 : InkBottom;
    return inCell >= InkLeft && inCell < InkRight && y >= top && y < bottom;
}

uint32_t makeShadedFont(bool mixedHeights = false) {
    const int width = 64 * ShadedCellWide, height = ShadedCellHigh;
    std::vector<uint8_t> rgba;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int inCell = x % ShadedCellWide;
            const bool ink = shadedInk(x, y, mixedHeights);
            for (int c = 0; c < 3; ++c) rgba.push_back(255);
            rgba.push_back(static_cast<uint8_t>(ink ? 40 + (inCell * 23 + y * 11) % 215 : 0));
        }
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

    std::vector<unsigned char> screen() {
        glFinish();
        std::vector<unsigned char> rgba(Width * Height * 4);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, Width, Height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return rgba;
    }

    // A background with every colour changing across the window, under the overlay's blending.
    void paintBackground() {
        glDisable(GL_TEXTURE_2D);
        glBegin(GL_QUADS);
        glColor4f(0.9f, 0.1f, 0.3f, 1);
        glVertex2f(0, 0);
        glColor4f(0.1f, 0.8f, 0.2f, 1);
        glVertex2f(0, Height);
        glColor4f(0.0f, 0.3f, 0.9f, 1);
        glVertex2f(Width, Height);
        glColor4f(0.6f, 0.6f, 0.1f, 1);
        glVertex2f(Width, 0);
        glEnd();
    }

    // Largest difference of one colour channel between two read-backs.
    static int largestDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
        int largest = 0;
        for (size_t i = 0; i < a.size(); ++i)
            if (i % 4 != 3) largest = std::max(largest, std::abs(a[i] - b[i]));
        return largest;
    }

    // The glow as its nine blended copies: the eight of the white outline, then the blue letters.
    void drawNineCopies(float scale, float x, float y, const char* text, float alpha) {
        glColor4f(1, 1, 1, alpha);
        drawTextOutline(*w, scale, x, y, "%s", text);
        glColor4f(0.2f, 0.2f, 1, alpha);
        drawText(*w, scale, x, y, "%s", text);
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

// Text that stays put is drawn once into a picture and shown from it; what shows must be the
// glow as drawn directly, at fractional places and over any background, within the rounding of
// eight-bit blending: the direct glow rounds after each of its nine blends, the picture after
// its own nine and once more when shown. This font's overlapping ramps are harsher than the
// game's (there the two differ by at most 2).
TEST_F(Text, StillGlowShowsTheSamePixelsAsTheGlowDrawnDirectly) {
    w->fontTexture = makeShadedFont();
    struct Case {
        float scale, x, y, alpha;
        const char* text;
    };
    const Case cases[] = {
        // scale  x        y        alpha  text
        {3.8f,    17.6f,   200.0f,  0.8f,  "Tutorial"},
        {4.5f,    40.0f,   150.3f,  0.8f,  "Play"},
        {1.0f,    -5.25f,  20.5f,   0.5f,  "half off the left"},   // partly outside the window
        {2.0f,    180.0f,  262.0f,  1.0f,  "Exit"},                // partly above it
    };
    for (const Case& c : cases) {
        glClear(GL_COLOR_BUFFER_BIT);
        paintBackground();
        drawNineCopies(c.scale, c.x, c.y, c.text, c.alpha);
        const std::vector<unsigned char> direct = screen();
        for (int frame = 0; frame < 2; ++frame) {  // made in the first, reused in the second
            glClear(GL_COLOR_BUFFER_BIT);
            paintBackground();
            drawStillGlowText(*w, c.scale, c.x, c.y, c.text, c.alpha);
            EXPECT_LE(largestDifference(direct, screen()), 4) << c.text << " frame " << frame;
        }
    }
    EXPECT_EQ(w->glowPictureCount, 4) << "one picture per text, scale and place";
    for (int i = 0; i < w->glowPictureCount; ++i) EXPECT_NE(w->glowPictures[i].texture, 0u);
    GLint source = 0;
    glGetIntegerv(GL_BLEND_SRC, &source);
    EXPECT_EQ(source, GL_SRC_ALPHA) << "the overlay's blending is left as it was";
    GLint framebuffer = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    EXPECT_EQ(framebuffer, 0) << "drawing goes back to the window";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A glow that moves is shown from its letters' coverage: it must give the nine blended copies'
// pixels (eight outline copies, then the letters) at fractional places and sizes, over any
// background, where its outline reaches past the window's edge and where it overlaps a glow
// drawn before it, within the rounding of blending the outline once instead of eight times;
// whether its coverage was drawn ahead or not; and it leaves the drawing state as the copies do.
TEST_F(Text, GlowShowsThePixelsOfItsNineCopies) {
    w->fontTexture = makeShadedFont(true);  // the glow is shaded over each letter's own height
    measureGlyphInk(*w);
    const GlowText cases[] = {
        // text          scale  x       y               alpha
        {"Move mouse",   1.13f, 11.4f,  180.7f,         0.61f},
        {"Defense  B",   1.37f, 16.2f,  170.1f,         0.33f},  // over the line before it
        {"past left",    0.9f,  -2.1f,  60.5f,          0.9f},   // the outline leaves the window
        {"the top",      1.5f,  20.0f,  Height + 1.6f,  1.0f},
        {"far out",      2.0f,  -40.0f, 120.0f,         0.5f},   // too far out: drawn as copies
    };
    const int count = static_cast<int>(std::size(cases));
    glClear(GL_COLOR_BUFFER_BIT);
    paintBackground();
    for (const GlowText& c : cases) drawNineCopies(c.scale, c.x, c.y, c.text, c.alpha);
    const std::vector<unsigned char> copies = screen();
    for (bool ahead : {false, true}) {
        glClear(GL_COLOR_BUFFER_BIT);
        if (ahead) prepareGlowTexts(*w, cases, count);
        paintBackground();
        for (const GlowText& c : cases) drawGlowText(*w, c.scale, c.x, c.y, c.text, c.alpha);
        EXPECT_LE(largestDifference(copies, screen()), 3) << (ahead ? "drawn ahead" : "drawn as asked for");
    }
    ASSERT_EQ(w->preparedGlowCount, 4) << "all but the one too far out";
    EXPECT_EQ(w->preparedGlows[0].band, 0);
    EXPECT_EQ(w->preparedGlows[1].band, 1) << "overlaps the first";
    EXPECT_EQ(w->preparedGlows[2].band, 0);
    EXPECT_NE(w->glowCoverageTexture, 0u);

    GLint value = 0;
    glGetIntegerv(GL_BLEND_SRC, &value);
    EXPECT_EQ(value, GL_SRC_ALPHA);
    glGetIntegerv(GL_BLEND_DST, &value);
    EXPECT_EQ(value, GL_ONE_MINUS_SRC_ALPHA);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &value);
    EXPECT_EQ(value, 0) << "drawing goes back to the window";
    glGetIntegerv(GL_ACTIVE_TEXTURE, &value);
    EXPECT_EQ(value, GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
    EXPECT_EQ(static_cast<uint32_t>(value), w->fontTexture);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &value);
    EXPECT_EQ(value, GL_MODULATE);
    for (int unit = 1; unit < 8; ++unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << "unit " << unit;
    }
    glActiveTexture(GL_TEXTURE0);
    float colour[4] = {};
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_NEAR(colour[2], 1.0f, 1e-6);
    EXPECT_NEAR(colour[3], 0.5f, 1e-6) << "the last glow's blue";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(Text, StillGlowDrawsDirectlyWhenAPictureWouldNotMatchOrHasNoRoom) {
    w->fontTexture = makeShadedFont();
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);  // not the overlay's blending: no picture
    drawStillGlowText(*w, 2.0f, 30.0f, 100.0f, "Play", 0.8f);
    EXPECT_EQ(w->glowPictureCount, 0);

    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (int i = 0; i < GlowPictureCapacity; ++i) drawStillGlowText(*w, 1.0f, 10.0f, 20.0f + i, "x", 0.8f);
    ASSERT_EQ(w->glowPictureCount, GlowPictureCapacity);
    glClear(GL_COLOR_BUFFER_BIT);
    paintBackground();
    drawNineCopies(2.0f, 30.0f, 100.0f, "Play", 0.8f);
    const std::vector<unsigned char> direct = screen();
    glClear(GL_COLOR_BUFFER_BIT);
    paintBackground();
    drawStillGlowText(*w, 2.0f, 30.0f, 100.0f, "Play", 0.8f);  // the table is full
    EXPECT_EQ(largestDifference(direct, screen()), 0) << "drawn directly";
    EXPECT_EQ(w->glowPictureCount, GlowPictureCapacity);
}

TEST_F(Text, StillGlowIsSeenAsBothPassesEveryTimeItShows) {
    std::vector<std::pair<std::string, bool>> seen;
    w->textTap = [&seen](const char* text, float, float, float, bool outline) { seen.push_back({text, outline}); };
    for (int frame = 0; frame < 2; ++frame) drawStillGlowText(*w, 3.8f, 20.0f, 100.0f, "Exit", 0.8f);
    const std::vector<std::pair<std::string, bool>> expected = {
        {"Exit", true}, {"Exit", false}, {"Exit", true}, {"Exit", false}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(w->glowPictureCount, 1);
}

TEST_F(Text, GlyphInkIsMeasuredFromTheFontsTopLevel) {
    w->fontTexture = makeShadedFont();
    measureGlyphInk(*w);
    EXPECT_EQ(w->fontTexelsWide, 64 * ShadedCellWide);
    EXPECT_EQ(w->fontTexelsHigh, ShadedCellHigh);
    const int cell = static_cast<int>(w->glyphTable[static_cast<unsigned char>('A')].s0 * 64);
    const GlyphInk& a = w->glyphInk[static_cast<unsigned char>('A')];
    EXPECT_EQ(a.left, cell * ShadedCellWide + InkLeft);
    EXPECT_EQ(a.right, cell * ShadedCellWide + InkRight);
    EXPECT_EQ(a.top, InkTop);
    EXPECT_EQ(a.bottom, InkBottom);
    w->fontTexture = makeFont(0);  // clear everywhere
    measureGlyphInk(*w);
    const GlyphInk& blank = w->glyphInk[static_cast<unsigned char>('A')];
    EXPECT_LE(blank.right, blank.left);
}

// Cutting quads to their ink keeps the picture: the same text drawn from whole cells and from
// cut ones, plain, outlined and glowing, at sizes that sample different mipmap levels. Only the
// interpolation of texture coordinates from other corners can move a blend by a step or two.
TEST_F(Text, QuadsCutToTheirInkDrawTheSamePicture) {
    w->fontTexture = makeShadedFont();
    measureGlyphInk(*w);
    const int32_t measuredWide = w->fontTexelsWide;
    for (float scale : {0.5f, 1.2f, 2.5f, 4.5f}) {
        const GlyphQuad whole = textQuads(*w, scale, 0, 0, "A")[0];
        const GlyphQuad cut = inkQuad(whole, w->glyphInk[static_cast<unsigned char>('A')], measuredWide, w->fontTexelsHigh);
        if (scale > 1.0f) {  // smaller glyphs sample levels so coarse that the whole cell counts
            EXPECT_LT(std::fabs(cut.w * cut.h), std::fabs(whole.w * whole.h)) << "scale " << scale << " is cut";
        }
        std::vector<unsigned char> pictures[2];
        for (int cut = 0; cut < 2; ++cut) {
            w->fontTexelsWide = cut ? measuredWide : 0;  // unmeasured ink draws whole cells
            glClear(GL_COLOR_BUFFER_BIT);
            paintBackground();
            glColor4f(1, 0.5f, 0.25f, 0.7f);
            drawText(*w, scale, 3.3f, 250.6f, "%s", "Ay B.");
            drawTextOutline(*w, scale, 10.7f, 170.2f, "%s", "Ay B.");
            drawGlowText(*w, scale, 5.1f, 90.4f, "Ay B.", 0.8f);
            pictures[cut] = screen();
        }
        EXPECT_LE(largestDifference(pictures[0], pictures[1]), 3) << "scale " << scale;
    }
}

// Without blending every texel of a cell paints, clear or not: nothing may be cut away.
TEST_F(Text, WithoutBlendingWholeCellsAreDrawn) {
    w->fontTexture = makeShadedFont();
    measureGlyphInk(*w);
    glDisable(GL_BLEND);
    glColor4f(1, 0, 0, 1);
    drawText(*w, 2, 100, 200, "%s", "A");
    EXPECT_EQ(pixelAt(100, 199), (Colour{255, 0, 0})) << "the cell's clear corner";
    EXPECT_EQ(pixelAt(131, 136), (Colour{255, 0, 0}));
    glEnable(GL_BLEND);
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

    // Alpha only: the letters' shapes are all there is, and they draw in the current colour.
    GLint format = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    EXPECT_EQ(format, GL_ALPHA8);
    std::vector<unsigned char> alpha(size_t(width) * height);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_ALPHA, GL_UNSIGNED_BYTE, alpha.data());
    size_t opaque = 0;
    for (unsigned char a : alpha) opaque += a > 128;
    EXPECT_GT(opaque, 1000u);
}

}  // namespace
