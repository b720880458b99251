// Texture loading in a real OpenGL context: where files are looked for, what reaches the GPU (read
// back with glGetTexImage), the font's alpha rules, and malformed files that must yield 0 quietly.
// Every picture is written by the test itself into a fresh temporary directory.
#include <GL/gl.h>
#include <GL/glu.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "render/textures.h"
#include "tests/render/textures_gl_window.h"

namespace {

using Bytes = std::vector<unsigned char>;

struct Rgba {
    int r, g, b, a;
    bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

std::ostream& operator<<(std::ostream& out, const Rgba& c) {
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

void appendTo(void* context, void* data, int size) {
    Bytes& out = *static_cast<Bytes*>(context);
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    out.insert(out.end(), bytes, bytes + size);
}

// A width x height picture of `channels` channels, every pixel `value` (its first channels used).
Bytes solidPixels(int width, int height, int channels, Rgba value) {
    const int parts[4] = {value.r, value.g, value.b, value.a};
    Bytes pixels;
    for (int i = 0; i < width * height; ++i)
        for (int c = 0; c < channels; ++c) pixels.push_back(static_cast<unsigned char>(parts[c]));
    return pixels;
}

Bytes encodePng(int width, int height, int channels, const Bytes& pixels) {
    Bytes out;
    stbi_write_png_to_func(appendTo, &out, width, height, channels, pixels.data(), width * channels);
    return out;
}

// A baseline JPEG of one grey component, built byte by byte: stb's JPEG writer shifts negative
// values, which the sanitizers stop on. Every 8x8 block is mid-grey (128), so with a quantizer of
// all ones and one-code Huffman tables (DC category 0 and end-of-block, both the code "0") each
// block takes two bits of scan data.
Bytes greyJpeg(uint16_t width, uint16_t height) {
    Bytes jpg = {0xFF, 0xD8};                                           // start of image
    jpg.insert(jpg.end(), {0xFF, 0xDB, 0x00, 0x43, 0x00});              // quantizer 0: all ones
    jpg.insert(jpg.end(), 64, 1);
    jpg.insert(jpg.end(), {0xFF, 0xC0, 0x00, 0x0B, 0x08,                // frame: 8-bit samples,
                           uint8_t(height >> 8), uint8_t(height), uint8_t(width >> 8), uint8_t(width),
                           0x01, 0x01, 0x11, 0x00});                    // one component, 1x1, table 0
    for (uint8_t tableClass : {0x00, 0x10}) {                           // DC table 0, AC table 0:
        jpg.insert(jpg.end(), {0xFF, 0xC4, 0x00, 0x14, tableClass, 1}); // one code of length 1
        jpg.insert(jpg.end(), 15, 0);
        jpg.push_back(0x00);                                            // for symbol 0
    }
    jpg.insert(jpg.end(), {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00});  // scan
    const size_t blocks = size_t((width + 7) / 8) * ((height + 7) / 8);
    const size_t bits = 2 * blocks;
    jpg.insert(jpg.end(), bits / 8, 0x00);
    if (bits % 8) jpg.push_back(static_cast<unsigned char>(0xFF >> (bits % 8)));  // pad with ones
    jpg.insert(jpg.end(), {0xFF, 0xD9});                                // end of image
    return jpg;
}

void writeFile(const std::string& path, const Bytes& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

// Where a byte pattern (a PNG chunk type, a JPEG marker) first occurs, for patching headers.
size_t findBytes(const Bytes& data, const Bytes& pattern) {
    for (size_t i = 0; i + pattern.size() <= data.size(); ++i)
        if (std::memcmp(&data[i], pattern.data(), pattern.size()) == 0) return i;
    return std::string::npos;
}

void putBigEndian(Bytes& data, size_t at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) data[at + i] = static_cast<unsigned char>(value >> (8 * (bytes - 1 - i)));
}

// A real PNG whose IHDR now claims width x height (the decoder does not check chunk CRCs).
Bytes pngClaiming(uint32_t width, uint32_t height) {
    Bytes png = encodePng(8, 8, 4, solidPixels(8, 8, 4, {1, 2, 3, 255}));
    const size_t ihdr = findBytes(png, {'I', 'H', 'D', 'R'});
    putBigEndian(png, ihdr + 4, width, 4);
    putBigEndian(png, ihdr + 8, height, 4);
    return png;
}

// A JPEG whose frame header claims width x height over the scan data of a 16x16 picture.
Bytes jpegClaiming(uint16_t width, uint16_t height) {
    Bytes jpg = greyJpeg(16, 16);
    const size_t frame = findBytes(jpg, {0xFF, 0xC0});
    putBigEndian(jpg, frame + 5, height, 2);
    putBigEndian(jpg, frame + 7, width, 2);
    return jpg;
}

struct TextureImage {
    int width = 0, height = 0;
    Bytes rgba;
    Rgba at(int x, int y) const {
        const unsigned char* p = &rgba[4 * (size_t(y) * width + x)];
        return {p[0], p[1], p[2], p[3]};
    }
};

TextureImage readBack(uint32_t texture, int level = 0) {
    TextureImage image;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &image.width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &image.height);
    image.rgba.resize(size_t(image.width) * image.height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    return image;
}

GLint textureParameter(uint32_t texture, GLenum name) {
    GLint value = 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
}

// Each test runs in its own empty temporary working directory, with a data/ directory in it.
class Textures : public HiddenGlWindow {
protected:
    void SetUp() override {
        HiddenGlWindow::SetUp();
        char pattern[] = "/tmp/beatlanes-textures-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        char* cwd = getcwd(nullptr, 0);
        previousDir = cwd;
        std::free(cwd);
        ASSERT_EQ(chdir(dir.c_str()), 0);
        ASSERT_EQ(mkdir("data", 0755), 0);
    }
    void TearDown() override {
        if (!previousDir.empty()) {
            EXPECT_EQ(chdir(previousDir.c_str()), 0);
        }
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }

    std::string dir, previousDir;
};

const Rgba Red = {255, 0, 0, 255}, Green = {0, 255, 0, 255}, Blue = {0, 0, 255, 255};

TEST_F(Textures, TheWorkingDirectoryComesBeforeData) {
    writeFile("data/pic.png", encodePng(4, 4, 4, solidPixels(4, 4, 4, Green)));
    uint32_t texture = loadTexture("pic.png");
    ASSERT_NE(texture, 0u);
    EXPECT_EQ(readBack(texture).at(1, 1), Green) << "only under data/";

    writeFile("pic.png", encodePng(4, 4, 4, solidPixels(4, 4, 4, Red)));
    texture = loadTexture("pic.png");
    ASSERT_NE(texture, 0u);
    EXPECT_EQ(readBack(texture).at(1, 1), Red) << "the working directory's copy wins";

    EXPECT_EQ(loadTexture("missing.png"), 0u);
    EXPECT_EQ(loadTexture(""), 0u);
}

TEST_F(Textures, ADirectoryOfThatNameIsNoPictureAndTheSearchGoesOn) {
    ASSERT_EQ(mkdir("pic.png", 0755), 0);
    EXPECT_EQ(loadTexture("pic.png"), 0u);
    writeFile("data/pic.png", encodePng(4, 4, 4, solidPixels(4, 4, 4, Blue)));
    const uint32_t texture = loadTexture("pic.png");
    ASSERT_NE(texture, 0u);
    EXPECT_EQ(readBack(texture).at(0, 0), Blue);
}

// The model library asks for "<name>.png" before "<name>.jpg"; each name reaches its own file,
// whatever else lies beside it, and JPEG decodes as well as PNG.
TEST_F(Textures, PngAndJpegOfOneNameLoadAsThemselves) {
    writeFile("crate.png", encodePng(4, 4, 3, solidPixels(4, 4, 3, Red)));
    writeFile("data/crate.jpg", greyJpeg(32, 16));
    const uint32_t png = loadTexture("crate.png");
    const uint32_t jpg = loadTexture("crate.jpg");
    ASSERT_NE(png, 0u);
    ASSERT_NE(jpg, 0u);
    EXPECT_EQ(readBack(png).at(2, 2), Red);
    const TextureImage fromJpeg = readBack(jpg);
    EXPECT_EQ(fromJpeg.width, 32);
    EXPECT_EQ(fromJpeg.at(20, 9), (Rgba{128, 128, 128, 255}));
    // Grey without alpha: the font loader takes its alpha from the grey.
    EXPECT_EQ(readBack(loadFontTexture("crate.jpg")).at(20, 9).a, 128);
}

TEST_F(Textures, PixelsGoUpUnchangedAsRgba8WithTheirMipmapsAndSampling) {
    // Rows from the top of the picture down: the first row written is texture row 0.
    Bytes pixels;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            for (int value : {x * 30, y * 60, 200, 100 + x + y}) pixels.push_back(static_cast<unsigned char>(value));
    writeFile("grid.png", encodePng(8, 4, 4, pixels));
    const uint32_t texture = loadTexture("grid.png");
    ASSERT_NE(texture, 0u);
    const TextureImage image = readBack(texture);
    ASSERT_EQ(image.width, 8);
    ASSERT_EQ(image.height, 4);
    EXPECT_EQ(image.rgba, pixels);

    GLint format = 0, lastWidth = 0, lastHeight = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 3, GL_TEXTURE_WIDTH, &lastWidth);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 3, GL_TEXTURE_HEIGHT, &lastHeight);
    EXPECT_EQ(format, GL_RGBA8);
    EXPECT_EQ(lastWidth, 1) << "the chain goes down to 1x1";
    EXPECT_EQ(lastHeight, 1);

    EXPECT_EQ(textureParameter(texture, GL_TEXTURE_WRAP_S), GL_REPEAT);
    EXPECT_EQ(textureParameter(texture, GL_TEXTURE_WRAP_T), GL_REPEAT);
    EXPECT_EQ(textureParameter(texture, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    EXPECT_EQ(textureParameter(texture, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
    setWrapClampClamp(texture);
    EXPECT_EQ(textureParameter(texture, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(textureParameter(texture, GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
}

// The Earth is only ever shown texel for pixel: at that size it goes up as one level and samples
// the nearest texel, which is what linear filtering gives there; any other size keeps the
// mipmapped, filtered loading, since it will be scaled.
TEST_F(Textures, APictureShownAtItsOwnSizeHasNoMipmaps) {
    Bytes pixels;
    for (int i = 0; i < 8 * 4; ++i)
        for (int value : {i * 7, 255 - i * 5, 90, 255}) pixels.push_back(static_cast<unsigned char>(value));
    writeFile("earth.png", encodePng(8, 4, 4, pixels));
    struct Case {
        int shownWidth, shownHeight;
        GLint minFilter, magFilter;
        int levelOneWidth;
    };
    const Case cases[] = {
        // shown   min filter                magnification  level 1 width
        {8, 4,     GL_NEAREST,               GL_NEAREST,    0},
        {16, 8,    GL_LINEAR_MIPMAP_LINEAR,  GL_LINEAR,     4},
        {8, 3,     GL_LINEAR_MIPMAP_LINEAR,  GL_LINEAR,     4},
    };
    for (const Case& c : cases) {
        const uint32_t texture = loadUnscaledTexture("earth.png", c.shownWidth, c.shownHeight);
        ASSERT_NE(texture, 0u) << c.shownWidth << "x" << c.shownHeight;
        const TextureImage image = readBack(texture);
        EXPECT_EQ(image.rgba, pixels) << "unchanged";
        GLint levelOneWidth = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &levelOneWidth);
        EXPECT_EQ(levelOneWidth, c.levelOneWidth) << c.shownWidth << "x" << c.shownHeight;
        EXPECT_EQ(textureParameter(texture, GL_TEXTURE_MIN_FILTER), c.minFilter);
        EXPECT_EQ(textureParameter(texture, GL_TEXTURE_MAG_FILTER), c.magFilter);
    }
    EXPECT_EQ(loadUnscaledTexture("missing.png", 8, 4), 0u);
}

TEST_F(Textures, SidesThatAreNotPowersOfTwoStillLoad) {
    writeFile("odd.png", encodePng(5, 3, 4, solidPixels(5, 3, 4, {40, 80, 120, 160})));
    const uint32_t texture = loadTexture("odd.png");
    ASSERT_NE(texture, 0u);
    const TextureImage image = readBack(texture);
    ASSERT_GT(image.width, 0);
    ASSERT_GT(image.height, 0);
    EXPECT_EQ(image.at(image.width / 2, image.height / 2), (Rgba{40, 80, 120, 160})) << "scaled, not spoilt";
}

// Red, green and blue differ in every pixel so that "alpha from red" cannot pass by accident. The
// font is alpha only, which draws in the current colour just as a white picture would.
TEST_F(Textures, FontIsAlphaOnlyFromRedOrItsOwnAlpha) {
    struct Case {
        int channels;
        Rgba written;
        int alpha;
    };
    const Case cases[] = {
        // channels  pixel written           alpha expected
        {1,          {90, 0, 0, 0},          90},   // grey: its grey
        {2,          {90, 40, 0, 0},         40},   // grey + alpha: its alpha
        {3,          {70, 130, 190, 0},      70},   // RGB: its red
        {4,          {70, 130, 190, 20},     20},   // RGBA: its alpha
    };
    for (const Case& c : cases) {
        const std::string name = "font" + std::to_string(c.channels) + ".png";
        writeFile(name, encodePng(4, 2, c.channels, solidPixels(4, 2, c.channels, c.written)));
        const uint32_t texture = loadFontTexture(name.c_str());
        ASSERT_NE(texture, 0u) << name;
        const TextureImage image = readBack(texture);
        ASSERT_EQ(image.width, 4) << name;
        EXPECT_EQ(image.at(3, 1).a, c.alpha) << name;
        GLint format = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
        EXPECT_EQ(format, GL_ALPHA8) << name;
        // The plain loader leaves the same file as it is.
        const Rgba plain = readBack(loadTexture(name.c_str())).at(3, 1);
        EXPECT_EQ(plain.r, c.written.r) << name;
    }
}

TEST_F(Textures, MalformedFilesYieldZero) {
    const Bytes png = encodePng(16, 16, 4, solidPixels(16, 16, 4, Red));
    const Bytes jpg = greyJpeg(64, 64);
    struct Case {
        const char* name;
        Bytes bytes;
    };
    const Case cases[] = {
        {"empty.png",            {}},
        {"truncated.png",        Bytes(png.begin(), png.begin() + png.size() / 2)},
        {"signature-only.png",   Bytes(png.begin(), png.begin() + 8)},
        {"truncated.jpg",        Bytes(jpg.begin(), jpg.begin() + jpg.size() / 2)},
        {"unfinished.jpg",       Bytes(jpg.begin(), jpg.end() - 6)},    // scan cut short, no end
        {"text.png",             Bytes{'h', 'e', 'l', 'l', 'o', '\n'}},
        {"huge.png",             pngClaiming(0x7FFFFFFF, 0x7FFFFFFF)},  // beyond any decoder's limit
        {"wide.png",             pngClaiming(MaxImageSide + 1, 1)},
        {"gigabyte.png",         pngClaiming(16000, 16000)},            // a decoder would allocate for it
        {"zero.png",             pngClaiming(0, 16)},
        {"huge.jpg",             jpegClaiming(65535, 65535)},
        {"gigabyte.jpg",         jpegClaiming(20000, 20000)},
        {"over-the-limit.jpg",   jpegClaiming(8193, 8192)},             // the decoder would fill it in
    };
    for (const Case& c : cases) {
        writeFile(c.name, c.bytes);
        EXPECT_EQ(loadTexture(c.name), 0u) << c.name;
        EXPECT_EQ(loadFontTexture(c.name), 0u) << c.name;
    }
    ASSERT_EQ(mkdir("folder.png", 0755), 0);
    ASSERT_EQ(mkdir("data/folder.png", 0755), 0);
    EXPECT_EQ(loadTexture("folder.png"), 0u);
    EXPECT_EQ(loadFontTexture("folder.png"), 0u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The last place looked in is the data directory beside the program, so the game finds its
// pictures from any working directory. The test binary's own directory stands in for the game's.
TEST_F(Textures, TheDataDirectoryBesideTheProgramIsTheLastResort) {
    const std::string programData = programDirectory() + "/data";
    ASSERT_FALSE(programDirectory().empty());
    struct stat info;
    const bool madeDirectory = stat(programData.c_str(), &info) != 0;
    if (madeDirectory) {
        ASSERT_EQ(mkdir(programData.c_str(), 0755), 0);
    }
    const std::string name = "beside-the-program-" + std::to_string(getpid()) + ".png";
    writeFile(programData + "/" + name, encodePng(2, 2, 4, solidPixels(2, 2, 4, Blue)));

    const uint32_t beside = loadTexture(name.c_str());
    writeFile("data/" + name, encodePng(2, 2, 4, solidPixels(2, 2, 4, Green)));
    const uint32_t underData = loadTexture(name.c_str());

    std::remove((programData + "/" + name).c_str());
    if (madeDirectory) rmdir(programData.c_str());
    ASSERT_NE(beside, 0u);
    EXPECT_EQ(readBack(beside).at(0, 0), Blue);
    ASSERT_NE(underData, 0u);
    EXPECT_EQ(readBack(underData).at(0, 0), Green) << "data/ in the working directory comes first";
}

// Every level of a texture, read back as RGBA.
std::vector<TextureImage> allLevels(uint32_t texture) {
    std::vector<TextureImage> levels;
    for (int level = 0;; ++level) {
        levels.push_back(readBack(texture, level));
        if (levels.back().width <= 1 && levels.back().height <= 1) return levels;
    }
}

Bytes noise(size_t count, unsigned seed) {
    std::mt19937 generator(seed);
    Bytes bytes(count);
    for (unsigned char& b : bytes) b = static_cast<unsigned char>(generator());
    return bytes;
}

uint32_t builtByGlu(int width, int height, GLint internalFormat, GLenum format, const Bytes& pixels) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    EXPECT_EQ(gluBuild2DMipmaps(GL_TEXTURE_2D, internalFormat, width, height, format, GL_UNSIGNED_BYTE, pixels.data()), 0);
    return texture;
}

void expectSameLevels(uint32_t made, uint32_t byGlu, const std::string& what) {
    const std::vector<TextureImage> ours = allLevels(made), glus = allLevels(byGlu);
    ASSERT_EQ(ours.size(), glus.size()) << what;
    for (size_t level = 0; level < ours.size(); ++level) {
        EXPECT_EQ(ours[level].width, glus[level].width) << what << " level " << level;
        EXPECT_EQ(ours[level].height, glus[level].height) << what << " level " << level;
        EXPECT_TRUE(ours[level].rgba == glus[level].rgba) << what << " level " << level;
    }
}

// The chains are built without GLU where the sides are powers of two (on the start-up thread, for
// the game's pictures): every level must match GLU's texel for texel, squares, wide and tall
// pictures alike (where one side reaches 1 before the other), and the font's alpha too.
TEST_F(Textures, MipmapChainsMatchGluTexelForTexel) {
    const struct {
        int width, height;
    } shapes[] = {{1, 1}, {2, 2}, {16, 16}, {32, 4}, {4, 32}, {16, 1}, {1, 8}, {256, 8}};
    unsigned seed = 1;
    for (const auto& shape : shapes) {
        const std::string what = std::to_string(shape.width) + "x" + std::to_string(shape.height);
        const Bytes pixels = noise(size_t(shape.width) * shape.height * 4, seed++);
        expectSameLevels(uploadTexture(shape.width, shape.height, pixels.data()),
                         builtByGlu(shape.width, shape.height, GL_RGBA8, GL_RGBA, pixels), what + " RGBA");

        const std::string name = "font" + what + ".png";
        writeFile(name, encodePng(shape.width, shape.height, 4, pixels));
        Bytes alpha;
        for (size_t i = 3; i < pixels.size(); i += 4) alpha.push_back(pixels[i]);
        ASSERT_TRUE(decodePictureAhead(name.c_str(), PictureUse::FontAlpha));
        expectSameLevels(loadFontTexture(name.c_str()), builtByGlu(shape.width, shape.height, GL_ALPHA8, GL_ALPHA, alpha),
                         what + " font alpha");
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A picture readied ahead is taken by the first load of that name and use, without the file; a
// load of another use, or a second load, reads the file as before.
TEST_F(Textures, APictureReadiedAheadIsTakenOnceByItsOwnUse) {
    writeFile("pic.png", encodePng(4, 4, 4, solidPixels(4, 4, 4, Green)));
    ASSERT_TRUE(decodePictureAhead("pic.png", PictureUse::Mipmapped));
    ASSERT_TRUE(decodePictureAhead("pic.png", PictureUse::Unscaled));
    std::remove("pic.png");
    const uint32_t texture = loadTexture("pic.png");
    ASSERT_NE(texture, 0u);
    EXPECT_EQ(allLevels(texture).back().at(0, 0), Green);
    EXPECT_EQ(loadFontTexture("pic.png"), 0u) << "readied for another use";
    EXPECT_EQ(loadTexture("pic.png"), 0u) << "taken once";
    EXPECT_NE(loadUnscaledTexture("pic.png", 4, 4), 0u);
    EXPECT_FALSE(decodePictureAhead("pic.png", PictureUse::Mipmapped));
    dropPicturesDecodedAhead();
}

}  // namespace
