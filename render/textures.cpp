// Textures: finds an image file, decodes it to 8-bit RGBA with stb_image (PNG and JPEG are all the
// game uses) and uploads it with GLU-built mipmaps. The decoded pixels live only until the upload.
#include "render/textures.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include <GL/gl.h>
#include <GL/glu.h>

// The one place the decoder is compiled; the rest of the program and the tests link to this copy.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_MAX_DIMENSIONS MaxImageSide
#include <stb_image.h>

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

// Pictures decoded ahead on the start-up thread, by name, until a load takes them.
struct DecodedAhead {
    std::string name;
    DecodedImage image;
};
std::mutex decodedAheadLock;
std::vector<DecodedAhead> decodedAhead;

DecodedImage takeDecodedAhead(const char* name) {
    std::lock_guard<std::mutex> hold(decodedAheadLock);
    for (size_t i = 0; i < decodedAhead.size(); ++i) {
        if (decodedAhead[i].name != name) continue;
        DecodedImage image = std::move(decodedAhead[i].image);
        decodedAhead.erase(decodedAhead.begin() + i);
        return image;
    }
    return DecodedImage();
}

DecodedImage findAndDecode(const char* name) {
    DecodedImage image = takeDecodedAhead(name);
    return image.rgba ? std::move(image) : decodeFirstFound(name);
}

// The font's shapes: alpha from red when the file had no alpha of its own (1 or 3 channels).
std::vector<uint8_t> fontAlpha(const unsigned char* rgba, int64_t pixelCount, int channels) {
    const int from = channels == 1 || channels == 3 ? 0 : 3;
    std::vector<uint8_t> alpha(static_cast<size_t>(pixelCount));
    for (int64_t i = 0; i < pixelCount; ++i) alpha[static_cast<size_t>(i)] = rgba[4 * i + from];
    return alpha;
}

// A new texture with the full mipmap chain and the default sampling, left bound; 0 on failure.
uint32_t uploadMipmapped(int32_t width, int32_t height, GLint internalFormat, GLenum format, const void* pixels) {
    if (!pixels || !sizeIsSane(width, height)) return 0;
    GLuint texture = 0;
    glGenTextures(1, &texture);
    if (texture == 0) return 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // GLU scales a picture whose sides are not powers of two before building the chain.
    if (gluBuild2DMipmaps(GL_TEXTURE_2D, internalFormat, width, height, format, GL_UNSIGNED_BYTE, pixels) != 0) {
        glDeleteTextures(1, &texture);
        return 0;
    }
    setDefaultSampling();
    return texture;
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

bool framebufferObjectsAvailable() {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (version && std::atoi(version) >= 3) return true;
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    return extensions && std::strstr(extensions, "GL_ARB_framebuffer_object");
}

uint32_t uploadTexture(int32_t width, int32_t height, const uint8_t* pixels) {
    return uploadMipmapped(width, height, GL_RGBA8, GL_RGBA, pixels);
}

bool decodePictureAhead(const char* name) {
    DecodedImage image = decodeFirstFound(name);
    if (!image.rgba) return false;
    std::lock_guard<std::mutex> hold(decodedAheadLock);
    decodedAhead.push_back({name, std::move(image)});
    return true;
}

void dropPicturesDecodedAhead() {
    std::lock_guard<std::mutex> hold(decodedAheadLock);
    decodedAhead.clear();
    decodedAhead.shrink_to_fit();
}

uint32_t loadTexture(const char* name) {
    const DecodedImage image = findAndDecode(name);
    if (!image.rgba) return 0;
    return uploadTexture(image.width, image.height, image.rgba.get());
}

uint32_t loadUnscaledTexture(const char* name, int32_t shownWidth, int32_t shownHeight) {
    const DecodedImage image = findAndDecode(name);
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
    const DecodedImage image = findAndDecode(name);
    if (!image.rgba) return 0;
    // Alpha only: drawn with the usual modulation it shows the current colour exactly as a white
    // picture would, in a quarter of the memory.
    const std::vector<uint8_t> alpha = fontAlpha(image.rgba.get(), int64_t(image.width) * image.height, image.channels);
    return uploadMipmapped(image.width, image.height, GL_ALPHA8, GL_ALPHA, alpha.data());
}
