// make_art: writes every picture the game loads into one directory: the font strip,
// the Earth backdrop and the seven model textures, and beside them the application icon
// at each of its sizes (beatlanes-16.png to beatlanes-256.png). All of it is painted
// procedurally (the font is rasterized from a TrueType file), with fixed seeds, so each
// run writes byte-identical files.
//
//   make_art <output-dir> [font.ttf]
#include "art_canvas.h"
#include "art_earth.h"
#include "art_font.h"
#include "art_icon.h"
#include "art_textures.h"

#include <cstdio>
#include <string>

namespace {

const char* const defaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

bool writeOrReport(bool written, const std::string& path) {
    if (!written) std::fprintf(stderr, "make_art: cannot write %s\n", path.c_str());
    return written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: make_art <output-dir> [font.ttf]\n");
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    const std::string fontPath = argc == 3 ? argv[2] : defaultFontPath;

    Canvas font;
    std::string error;
    if (!paintFontStrip(fontPath, font, error)) {
        std::fprintf(stderr, "make_art: %s\n", error.c_str());
        return 1;
    }
    bool ok = writeOrReport(writeStoredPng(font, dir + "font1.png", 4), dir + "font1.png");
    ok = writeOrReport(writeJpg(paintEarth(), dir + "earth2.jpg", 92), dir + "earth2.jpg") && ok;
    for (const ModelTexture& texture : modelTextures) {
        std::string path = dir + texture.name + ".png";
        ok = writeOrReport(writeStoredPng(paintModelTexture(texture), path, 3), path) && ok;
    }
    for (int size : iconSizes) {
        std::string path = dir + "beatlanes-" + std::to_string(size) + ".png";
        ok = writeOrReport(writePng(paintIcon(size), path, 4), path) && ok;
    }
    return ok ? 0 : 1;
}
