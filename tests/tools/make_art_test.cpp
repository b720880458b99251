// Checks the pictures make_art wrote into the data directory named by BEATLANES_DATA:
// every file is there with the size and channel count the game expects, and the font
// strip's cells hold what the text drawing relies on.
#include <gtest/gtest.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string dataDir() {
    const char* dir = std::getenv("BEATLANES_DATA");
    return dir ? std::string(dir) : std::string();
}

struct ExpectedImage {
    const char* name;
    int width, height, channels;
};

const ExpectedImage expectedImages[] = {
    // name           width  height  channels
    {"font1.png",     4096,  128,    4},
    {"earth2.jpg",    1024,  512,    3},
    {"top.png",       256,   256,    3},
    {"claw.png",      256,   256,    3},
    {"base.png",      256,   256,    3},
    {"crate.png",     256,   256,    3},
    {"crate2.png",    256,   256,    3},
    {"crate3.png",    256,   256,    3},
    {"top2.png",      256,   256,    3},
    {"beatlanes-16.png",  16,  16,   4},
    {"beatlanes-32.png",  32,  32,   4},
    {"beatlanes-48.png",  48,  48,   4},
    {"beatlanes-64.png",  64,  64,   4},
    {"beatlanes-128.png", 128, 128,  4},
    {"beatlanes-256.png", 256, 256,  4},
};

const char cellOrder[] = " 0123456789.ABCDEFGHI=KLMNOP:RSTUVW-Y,abcdefghijklmnopqrstuvwxyz";
constexpr int cellWidth = 64, cellHeight = 128, cellCount = 64;

}  // namespace

TEST(MakeArt, WritesEveryImageWithItsSizeAndChannels) {
    std::string dir = dataDir();
    if (dir.empty()) GTEST_SKIP() << "BEATLANES_DATA is not set";
    for (const ExpectedImage& expected : expectedImages) {
        SCOPED_TRACE(expected.name);
        int width = 0, height = 0, channels = 0;
        ASSERT_TRUE(stbi_info((dir + "/" + expected.name).c_str(), &width, &height, &channels));
        EXPECT_EQ(width, expected.width);
        EXPECT_EQ(height, expected.height);
        EXPECT_EQ(channels, expected.channels);
    }
}

namespace {

uint32_t bigEndian(const std::vector<unsigned char>& bytes, size_t at) {
    return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
}

uint32_t crc32Of(const unsigned char* bytes, size_t length) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i) {
        crc ^= bytes[i];
        for (int k = 0; k < 8; ++k) crc = crc & 1 ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return ~crc;
}

}  // namespace

// The pictures the game decodes at start-up are written stored, so that decoding them inflates
// nothing: every chunk's CRC holds (other readers than ours check it), the deflate stream is
// stored blocks only, and every row is unfiltered.
TEST(MakeArt, PicturesLoadedAtStartUpAreStoredUnfiltered) {
    std::string dir = dataDir();
    if (dir.empty()) GTEST_SKIP() << "BEATLANES_DATA is not set";
    for (const ExpectedImage& expected : expectedImages) {
        const std::string name = expected.name;
        if (name.rfind("beatlanes-", 0) == 0 || name.find(".png") == std::string::npos) continue;
        SCOPED_TRACE(name);
        std::ifstream in(dir + "/" + name, std::ios::binary);
        const std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GT(file.size(), 8u);
        std::vector<unsigned char> zlib;
        for (size_t at = 8; at + 12 <= file.size();) {
            const uint32_t length = bigEndian(file, at);
            ASSERT_LE(at + 12 + length, file.size());
            EXPECT_EQ(crc32Of(&file[at + 4], 4 + length), bigEndian(file, at + 8 + length));
            if (std::string(file.begin() + long(at) + 4, file.begin() + long(at) + 8) == "IDAT")
                zlib.insert(zlib.end(), file.begin() + long(at) + 8, file.begin() + long(at + 8 + length));
            at += 12 + length;
        }
        ASSERT_GT(zlib.size(), 6u);
        std::vector<unsigned char> rows;
        size_t at = 2;
        for (bool last = false; !last;) {
            ASSERT_LE(at + 5, zlib.size());
            last = zlib[at] & 1;
            ASSERT_EQ((zlib[at] >> 1) & 3, 0) << "a block that is not stored";
            const size_t length = zlib[at + 1] | zlib[at + 2] << 8;
            ASSERT_EQ(length ^ (zlib[at + 3] | zlib[at + 4] << 8), 0xFFFFu);
            ASSERT_LE(at + 5 + length, zlib.size());
            rows.insert(rows.end(), zlib.begin() + long(at) + 5, zlib.begin() + long(at + 5 + length));
            at += 5 + length;
        }
        const size_t row = 1 + size_t(expected.width) * size_t(expected.channels);
        ASSERT_EQ(rows.size(), row * size_t(expected.height));
        for (size_t y = 0; y < size_t(expected.height); ++y) ASSERT_EQ(rows[y * row], 0) << "row " << y;
    }
}

TEST(MakeArt, FontCellsHoldWhiteGlyphsInsideTheirMargins) {
    std::string dir = dataDir();
    if (dir.empty()) GTEST_SKIP() << "BEATLANES_DATA is not set";
    int width = 0, height = 0, channels = 0;
    unsigned char* pixels = stbi_load((dir + "/font1.png").c_str(), &width, &height, &channels, 4);
    ASSERT_NE(pixels, nullptr);
    ASSERT_EQ(width, cellWidth * cellCount);
    ASSERT_EQ(height, cellHeight);

    const int margin = cellWidth / 32;  // the game samples each cell without these columns
    for (int cell = 0; cell < cellCount; ++cell) {
        SCOPED_TRACE(std::string("cell '") + cellOrder[cell] + "'");
        int ink = 0, inkInMargin = 0, tinted = 0;
        for (int y = 0; y < cellHeight; ++y) {
            for (int x = 0; x < cellWidth; ++x) {
                const unsigned char* p = pixels + 4 * (y * width + cell * cellWidth + x);
                if (p[0] != 255 || p[1] != 255 || p[2] != 255) ++tinted;
                if (p[3] == 0) continue;
                if (p[3] >= 128) ++ink;
                if (x < margin || x >= cellWidth - margin) ++inkInMargin;
            }
        }
        EXPECT_EQ(tinted, 0);
        EXPECT_EQ(inkInMargin, 0);
        if (cellOrder[cell] == ' ') {
            EXPECT_EQ(ink, 0);
        } else {
            // Even the smallest marks (".", ",") cover far more than a hundred pixels.
            EXPECT_GT(ink, 100);
        }
    }
    stbi_image_free(pixels);
}

// Every icon size is painted afresh, not shrunk: a rounded tile (clear corners, opaque middle)
// holding the blue and the green lanes, and at the small sizes the thin lines are widened, so
// no size is dimmer than the largest one.
TEST(MakeArt, IconAtEverySizeShowsTheTileAndBothLaneColours) {
    std::string dir = dataDir();
    if (dir.empty()) GTEST_SKIP() << "BEATLANES_DATA is not set";
    double largestBrightness = 0;
    for (int size : {256, 128, 64, 48, 32, 16}) {
        SCOPED_TRACE("icon size " + std::to_string(size));
        const std::string path = dir + "/beatlanes-" + std::to_string(size) + ".png";
        int width = 0, height = 0, channels = 0;
        unsigned char* pixels = stbi_load(path.c_str(), &width, &height, &channels, 4);
        ASSERT_NE(pixels, nullptr);
        ASSERT_EQ(width, size);
        auto at = [&](int x, int y) { return pixels + 4 * (y * width + x); };
        EXPECT_EQ(at(0, 0)[3], 0);
        EXPECT_EQ(at(size - 1, size - 1)[3], 0);
        EXPECT_EQ(at(size / 2, size / 2)[3], 255);
        double brightness = 0;
        int blue = 0, green = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const unsigned char* p = at(x, y);
                brightness += (p[0] + p[1] + p[2]) / (3.0 * 255.0) / (size * size);
                if (p[2] > 2 * p[0] && p[2] > p[1] + 20) ++blue;
                if (p[1] > 2 * p[0] && p[1] > p[2] + 20) ++green;
            }
        }
        EXPECT_GT(blue, 0);
        EXPECT_GT(green, 0);
        if (size == 256) largestBrightness = brightness;
        EXPECT_GE(brightness, 0.95 * largestBrightness);
        stbi_image_free(pixels);
    }
}
