// The menu's first frame, kept whole: its key, the read ahead, the copy into the window and the
// read back.
#include "render/first_frame.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
#include <cstring>
#include <utility>

#include "app/platform.h"
#include "render/hud.h"
#include "render/kept_pictures.h"
#include "render/menu.h"
#include "render/scene.h"
#include "render/text.h"
#include "render/textures.h"

namespace {

// Not a hashed name: the key cannot be worked out when the frame is read ahead.
constexpr char FirstFrameName[] = "first-frame.kept";

// A larger window's frame is not kept: reading it and its texture would cost its size twice over
// at start-up (a full-screen 4K frame, 33 MiB each), above what the menu later holds.
constexpr size_t LargestKeptFrame = 1920 * 1200;  // pixels

// Read by the picture thread, taken by the main thread after joining it.
KeptPicture frameReadAhead;

void describe(std::string& key, const char* what, const std::string& text, float scale, float x, float y,
              float alpha) {
    char place[160];
    std::snprintf(place, sizeof place, " at scale %a, %a %a, alpha %a\n", static_cast<double>(scale),
                  static_cast<double>(x), static_cast<double>(y), static_cast<double>(alpha));
    key += what;
    key += " \"";
    key += text;
    key += '"';
    key += place;
}

void describe(std::string& key, const char* what, const std::vector<HudText>& texts) {
    for (const HudText& t : texts) describe(key, what, t.text, t.scale, t.x, t.y, t.alpha);
}

// Rows top first, as the window keeps them: copied into it turned over, they are a copy of memory.
// Copied straight, the renderer compiled a shader for the copy, which took 70 ms.
void turnRowsOver(std::vector<uint8_t>& pixels, int width, int height) {
    const size_t row = size_t(width) * 4;
    std::vector<uint8_t> line(row);
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        uint8_t* a = pixels.data() + size_t(top) * row;
        uint8_t* b = pixels.data() + size_t(bottom) * row;
        std::memcpy(line.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, line.data(), row);
    }
}

// The picture, rows top first, copied into the back buffer; false where framebuffers are missing.
bool copyIntoFrame(const KeptPicture& frame) {
    if (!framebufferObjectsAvailable()) return false;
    const uint32_t texture = makeWindowLikeTexture(frame.width, frame.height, frame.pixels.data());
    const uint32_t framebuffer = makeFramebufferAround(texture);
    if (framebuffer != 0) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        glBlitFramebuffer(0, frame.height, frame.width, 0, 0, 0, frame.width, frame.height, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
    }
    glDeleteTextures(1, &texture);
    return framebuffer != 0;
}

}  // namespace

void readKeptFirstFrameAhead(const std::string& directory) {
    readNamedKeptPicture(directory, FirstFrameName, frameReadAhead);
}

std::string firstFrameKey(const World& w, int width, int height) {
    if (!w.menuAtRest || !w.inMenu || width <= 0 || height <= 0) return std::string();
    if (size_t(width) * size_t(height) > LargestKeptFrame) return std::string();
    const std::string earth = keptPictureKey(EarthPicture), font = keptPictureKey(FontPicture);
    if (earth.empty() || font.empty()) return std::string();
    char frame[160];
    std::snprintf(frame, sizeof frame, "the menu's first frame at rest, %dx%d, earth grey %a%s\n", width, height,
                  static_cast<double>(earthGrey(w)), w.paused ? ", paused" : "");
    std::string key = earth + font + frame;
    describe(key, "status", statusLines(w));
    describe(key, "population", populationDisplay(w));
    describe(key, "banner", powerupBanners(w));
    for (int i = 0; i < MenuItemCount; ++i) {
        const TextPlacement p = menuItemPlacement(i, NoMenuItem, width, height);
        describe(key, "item", p.text, p.scale, p.x, p.y, p.alpha);
    }
    return key;
}

bool showKeptFirstFrame(World& w) {
    const KeptPicture frame = std::exchange(frameReadAhead, KeptPicture{});
    if (frame.pixels.empty()) return false;
    int width = 0, height = 0;
    readWindowSize(width, height);
    if (frame.width != width || frame.height != height || frame.key != firstFrameKey(w, width, height))
        return false;
    return copyIntoFrame(frame);
}

void readBackFirstFrame(World& w) {
    if (w.keptPicturesDir.empty()) return;
    int width = 0, height = 0;
    readWindowSize(width, height);
    KeptPicture frame{firstFrameKey(w, width, height), width, height, {}};
    if (frame.key.empty()) return;
    frame.pixels.resize(size_t(width) * size_t(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, frame.pixels.data());
    turnRowsOver(frame.pixels, width, height);
    w.firstFrameUnkept = std::move(frame);
}

bool keepFirstFrame(World& w) {
    const KeptPicture frame = std::exchange(w.firstFrameUnkept, KeptPicture{});
    return !frame.pixels.empty() && keepNamedPicture(w.keptPicturesDir, FirstFrameName, frame);
}
