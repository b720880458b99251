// Textures: finds an image file, decodes it to 8-bit RGBA with stb_image (PNG and JPEG are all the
// game uses) and uploads it with its mipmaps. The decoded pixels live only until the upload.
#include "render/textures.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <map>
#include <mutex>

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

// The one place the decoder is compiled; the rest of the program and the tests link to this copy.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_MAX_DIMENSIONS MaxImageSide
#include <stb_image.h>

#include "render/kept_pictures.h"

namespace {

constexpr const char* installedDataFromProgram = BEATLANES_DATA_FROM_PROGRAM;  // set by the build

struct FreePixels {
    void operator()(unsigned char* pixels) const { stbi_image_free(pixels); }
};

struct DecodedImage {
    int width = 0;
    int height = 0;
    int channels = 0;                                  // as stored in the file: 1, 2, 3 or 4
    std::unique_ptr<unsigned char, FreePixels> rgba;   // always 4 bytes a pixel
};

bool isRegularFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool sizeIsSane(int width, int height) {
    return width > 0 && height > 0 && width <= MaxImageSide && height <= MaxImageSide &&
           int64_t(width) * height <= MaxImagePixels;
}

// Reads the header first so an absurd size is refused before the decoder allocates for it.
DecodedImage decodeFile(const std::string& path) {
    DecodedImage image;
    if (!isRegularFile(path)) return image;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return image;
    int width = 0, height = 0, channels = 0;
    if (stbi_info_from_file(file, &width, &height, &channels) && sizeIsSane(width, height)) {
        image.rgba.reset(stbi_load_from_file(file, &image.width, &image.height, &image.channels, 4));
    }
    std::fclose(file);
    return image;
}

DecodedImage decodeFirstFound(const char* name) {
    for (const std::string& path : imageSearchPaths(name, programDirectory())) {
        DecodedImage image = decodeFile(path);
        if (image.rgba) return image;
    }
    return DecodedImage();
}

// The font's shapes: alpha from red when the file had no alpha of its own (1 or 3 channels).
std::vector<uint8_t> fontAlpha(const unsigned char* rgba, int64_t pixelCount, int channels) {
    const int from = channels == 1 || channels == 3 ? 0 : 3;
    std::vector<uint8_t> alpha(static_cast<size_t>(pixelCount));
    for (int64_t i = 0; i < pixelCount; ++i) alpha[static_cast<size_t>(i)] = rgba[4 * i + from];
    return alpha;
}

bool isPowerOfTwo(int32_t side) { return side > 0 && (side & (side - 1)) == 0; }

// Every level of a mipmap chain, the picture itself first, down to 1x1, one after the other.
struct MipChain {
    int32_t width = 0, height = 0;   // of level 0
    int32_t bytesPerPixel = 0;
    std::vector<uint8_t> bytes;
};

// The next level down: each texel the rounded mean of the 2x2 texels above it, or, where one side
// is already 1, the mean of the two rounded down; GLU's box filter for sides that are powers of
// two, so the chain comes out as gluBuild2DMipmaps builds it, but needs no OpenGL context.
void halveLevel(const uint8_t* from, int32_t width, int32_t height, int32_t bytesPerPixel, uint8_t* to) {
    const int32_t halfWidth = std::max(1, width / 2), halfHeight = std::max(1, height / 2);
    const size_t row = size_t(width) * bytesPerPixel;
    const size_t right = width > 1 ? bytesPerPixel : 0;  // the neighbour across, if there is one
    const size_t below = height > 1 ? row : 0;
    const bool twoByTwo = width > 1 && height > 1;
    for (int32_t y = 0; y < halfHeight; ++y)
        for (int32_t x = 0; x < halfWidth; ++x) {
            const uint8_t* s = from + size_t(2 * y) * row + size_t(2 * x) * right;
            for (int32_t c = 0; c < bytesPerPixel; ++c) {
                const unsigned first = s[c], across = s[c + right], down = s[c + below];
                *to++ = twoByTwo ? static_cast<uint8_t>((first + across + down + s[c + right + below] + 2) / 4)
                                 : static_cast<uint8_t>((first + (width > 1 ? across : down)) / 2);
            }
        }
}

// The next level's sides, halved but never below 1; false after the 1x1 level, the last.
bool nextLevel(int32_t& width, int32_t& height) {
    if (width == 1 && height == 1) return false;
    width = std::max(1, width / 2);
    height = std::max(1, height / 2);
    return true;
}

size_t levelBytes(int32_t width, int32_t height, int32_t bytesPerPixel) {
    return size_t(width) * size_t(height) * size_t(bytesPerPixel);
}

// The chain of a picture whose sides are powers of two; empty for any other.
MipChain buildMipChain(const uint8_t* pixels, int32_t width, int32_t height, int32_t bytesPerPixel) {
    MipChain chain;
    if (!pixels || !sizeIsSane(width, height) || !isPowerOfTwo(width) || !isPowerOfTwo(height)) return chain;
    size_t total = 0;
    int32_t w = width, h = height;
    do total += levelBytes(w, h, bytesPerPixel);
    while (nextLevel(w, h));
    chain = {width, height, bytesPerPixel, std::vector<uint8_t>(total)};
    std::memcpy(chain.bytes.data(), pixels, levelBytes(width, height, bytesPerPixel));
    uint8_t* level = chain.bytes.data();
    for (w = width, h = height; w > 1 || h > 1; nextLevel(w, h)) {
        uint8_t* next = level + levelBytes(w, h, bytesPerPixel);
        halveLevel(level, w, h, bytesPerPixel, next);
        level = next;
    }
    return chain;
}

int32_t levelCount(const MipChain& chain) {
    int32_t levels = 1;
    for (int32_t w = chain.width, h = chain.height; nextLevel(w, h);) ++levels;
    return levels;
}

// Whether the context can allocate a texture's whole chain in one step (OpenGL 4.2, or the
// extension in older contexts).
bool textureStorageAvailable() { return glFeatureAvailable(4, 2, {"GL_ARB_texture_storage"}); }

// Every level of the chain into the bound texture. Where it can, the whole chain is allocated
// first: given level by level, Mesa sizes the texture from level 0 and keeps a second copy of
// level 0 beside it for the rest of the run (1.8 MiB over the model pictures, measured).
void uploadMipChain(const MipChain& chain, GLint internalFormat, GLenum format) {
    const bool allocatedWhole = textureStorageAvailable();
    if (allocatedWhole) glTexStorage2D(GL_TEXTURE_2D, levelCount(chain), GLenum(internalFormat), chain.width, chain.height);
    const uint8_t* level = chain.bytes.data();
    int32_t index = 0, w = chain.width, h = chain.height;
    do {
        if (allocatedWhole)
            glTexSubImage2D(GL_TEXTURE_2D, index, 0, 0, w, h, format, GL_UNSIGNED_BYTE, level);
        else
            glTexImage2D(GL_TEXTURE_2D, index, internalFormat, w, h, 0, format, GL_UNSIGNED_BYTE, level);
        level += levelBytes(w, h, chain.bytesPerPixel);
        ++index;
    } while (nextLevel(w, h));
}

GLint maxTextureSide() {
    GLint side = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
    return side;
}

// A new texture with the full mipmap chain and the default sampling, left bound; 0 on failure.
// A chain built here goes up as it is; without one (sides not powers of two, or larger than the
// context takes), GLU builds it, scaling the picture first where it must.
uint32_t uploadMipmapped(int32_t width, int32_t height, GLint internalFormat, GLenum format, const void* pixels,
                         const MipChain* chain = nullptr) {
    if (!pixels || !sizeIsSane(width, height)) return 0;
    GLuint texture = 0;
    glGenTextures(1, &texture);
    if (texture == 0) return 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (chain && !chain->bytes.empty() && std::max(width, height) <= maxTextureSide()) {
        uploadMipChain(*chain, internalFormat, format);
    } else if (gluBuild2DMipmaps(GL_TEXTURE_2D, internalFormat, width, height, format, GL_UNSIGNED_BYTE, pixels) != 0) {
        glDeleteTextures(1, &texture);
        return 0;
    }
    setDefaultSampling();
    return texture;
}

// A picture decoded ahead on the start-up thread and readied for the use its load will make of it,
// by name, until a load takes it: RGBA with its chain, the font's alpha with its chain, or the
// decoded picture alone (shown at its own size).
struct DecodedAhead {
    std::string name;
    PictureUse use = PictureUse::Mipmapped;
    DecodedImage image;   // freed once a chain holds the picture
    MipChain chain;
};
std::mutex decodedAheadLock;
std::vector<DecodedAhead> decodedAhead;

DecodedAhead takeDecodedAhead(const char* name, PictureUse use) {
    std::lock_guard<std::mutex> hold(decodedAheadLock);
    for (size_t i = 0; i < decodedAhead.size(); ++i) {
        if (decodedAhead[i].name != name || decodedAhead[i].use != use) continue;
        DecodedAhead ready = std::move(decodedAhead[i]);
        decodedAhead.erase(decodedAhead.begin() + i);
        return ready;
    }
    return DecodedAhead();
}

bool isReady(const DecodedAhead& ready) { return ready.image.rgba || !ready.chain.bytes.empty(); }

// The picture readied for its use: the decoded picture, and its chain where one can be built.
DecodedAhead readyPicture(const char* name, PictureUse use) {
    DecodedAhead ready{name, use, decodeFirstFound(name), MipChain()};
    const DecodedImage& image = ready.image;
    if (!image.rgba || use == PictureUse::Unscaled) return ready;
    if (use == PictureUse::FontAlpha) {
        const std::vector<uint8_t> alpha =
            fontAlpha(image.rgba.get(), int64_t(image.width) * image.height, image.channels);
        ready.chain = buildMipChain(alpha.data(), image.width, image.height, 1);
    } else {
        ready.chain = buildMipChain(image.rgba.get(), image.width, image.height, 4);
    }
    if (!ready.chain.bytes.empty()) ready.image.rgba.reset();
    return ready;
}

// The picture as the load needs it: taken from those readied ahead, else readied now.
DecodedAhead findAndReady(const char* name, PictureUse use) {
    DecodedAhead ready = takeDecodedAhead(name, use);
    return isReady(ready) ? std::move(ready) : readyPicture(name, use);
}

}  // namespace

std::vector<std::string> imageSearchPaths(const char* name, const std::string& programDir) {
    if (!name || !*name) return {};
    std::vector<std::string> paths = {name, std::string("data/") + name};
    if (!programDir.empty()) {
        paths.push_back(programDir + "/data/" + name);
        // Installed: the build says where the pictures go relative to the program (by default
        // <prefix>/share/beatlanes/data beside <prefix>/bin, in the Debian package
        // /usr/share/games/beatlanes beside /usr/games), so any prefix works.
        paths.push_back(programDir + "/" + installedDataFromProgram + "/" + name);
    }
    return paths;
}

std::string programDirectory() {
    std::string path(256, '\0');
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", &path[0], path.size());
        if (length <= 0) return std::string();
        if (size_t(length) < path.size()) {
            path.resize(size_t(length));
            break;
        }
        path.resize(path.size() * 2);  // the path may have been cut short: try a larger buffer
    }
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

namespace {

std::string glText(GLenum name) {
    const GLubyte* text = glGetString(name);
    return text ? reinterpret_cast<const char*>(text) : "";
}

// The first regular file of that name the lookup finds, as the loads find it.
std::string pictureFileIdentity(const char* name) {
    for (const std::string& path : imageSearchPaths(name, programDirectory())) {
        std::string identity = fileIdentity(path);
        if (!identity.empty()) return identity;
    }
    return std::string();
}

}  // namespace

std::string keptPictureKey(const char* drawnFrom) {
    static std::map<std::string, std::string> fileIdentities;  // the main thread's, looked up once a name
    auto found = fileIdentities.find(drawnFrom);
    if (found == fileIdentities.end()) found = fileIdentities.emplace(drawnFrom, pictureFileIdentity(drawnFrom)).first;
    if (found->second.empty() || programIdentity().empty()) return std::string();  // nothing to tell it by
    return "beatlanes kept picture\nprogram " + programIdentity() + "\ndriver " + glText(GL_VENDOR) + " | " +
           glText(GL_RENDERER) + " | " + glText(GL_VERSION) + "\nfrom " + found->second + "\n";
}

uint32_t makeWindowLikeTexture(int32_t width, int32_t height, const uint8_t* pixels) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
    return texture;
}

uint32_t makeFramebufferAround(uint32_t texture) {
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (complete) return framebuffer;
    glDeleteFramebuffers(1, &framebuffer);
    return 0;
}

void setDefaultSampling() {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
}

void setWrapClampClamp(uint32_t texture) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

bool glFeatureAvailable(int major, int minor, std::initializer_list<const char*> extensions) {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int hasMajor = 0, hasMinor = 0;
    if (version && std::sscanf(version, "%d.%d", &hasMajor, &hasMinor) == 2 &&
        (hasMajor > major || (hasMajor == major && hasMinor >= minor)))
        return true;
    const char* offered = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!offered) return false;
    for (const char* extension : extensions)
        if (std::strstr(offered, extension)) return true;
    return false;
}

bool framebufferObjectsAvailable() { return glFeatureAvailable(3, 0, {"GL_ARB_framebuffer_object"}); }

uint32_t uploadTexture(int32_t width, int32_t height, const uint8_t* pixels) {
    const MipChain chain = buildMipChain(pixels, width, height, 4);
    return uploadMipmapped(width, height, GL_RGBA8, GL_RGBA, pixels, &chain);
}

bool decodePictureAhead(const char* name, PictureUse use) {
    DecodedAhead ready = readyPicture(name, use);
    if (!isReady(ready)) return false;
    std::lock_guard<std::mutex> hold(decodedAheadLock);
    decodedAhead.push_back(std::move(ready));
    return true;
}

void dropPicturesDecodedAhead() {
    std::lock_guard<std::mutex> hold(decodedAheadLock);
    decodedAhead.clear();
    decodedAhead.shrink_to_fit();
}

uint32_t loadTexture(const char* name) {
    const DecodedAhead ready = findAndReady(name, PictureUse::Mipmapped);
    if (!ready.chain.bytes.empty())
        return uploadMipmapped(ready.chain.width, ready.chain.height, GL_RGBA8, GL_RGBA, ready.chain.bytes.data(),
                               &ready.chain);
    const DecodedImage& image = ready.image;
    if (!image.rgba) return 0;
    return uploadTexture(image.width, image.height, image.rgba.get());
}

uint32_t loadUnscaledTexture(const char* name, int32_t shownWidth, int32_t shownHeight) {
    const DecodedAhead ready = findAndReady(name, PictureUse::Unscaled);
    const DecodedImage& image = ready.image;
    if (!image.rgba) return 0;
    if (image.width != shownWidth || image.height != shownHeight)
        return uploadTexture(image.width, image.height, image.rgba.get());
    GLuint texture = 0;
    glGenTextures(1, &texture);
    if (texture == 0) return 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.rgba.get());
    setDefaultSampling();
    // Shown texel for pixel at a whole-pixel place, every pixel's centre falls on a texel's
    // centre: the picture never needs a smaller copy, and the nearest texel is exactly what
    // linear filtering would give, for a quarter of the reading.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return texture;
}

uint32_t loadFontTexture(const char* name) {
    const DecodedAhead ready = findAndReady(name, PictureUse::FontAlpha);
    // Alpha only: drawn with the usual modulation it shows the current colour exactly as a white
    // picture would, in a quarter of the memory.
    if (!ready.chain.bytes.empty())
        return uploadMipmapped(ready.chain.width, ready.chain.height, GL_ALPHA8, GL_ALPHA, ready.chain.bytes.data(),
                               &ready.chain);
    const DecodedImage& image = ready.image;
    if (!image.rgba) return 0;
    const std::vector<uint8_t> alpha = fontAlpha(image.rgba.get(), int64_t(image.width) * image.height, image.channels);
    return uploadMipmapped(image.width, image.height, GL_ALPHA8, GL_ALPHA, alpha.data());
}
