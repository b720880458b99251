// Pictures the renderer draws the same in every run (the menu's glowing items, the Earth's rows at
// each tint, the menu's first frame), kept in the user's cache directory, so that the next start
// shows them at once instead of drawing them again: with a software renderer the first menu frame
// spent most of its time drawing them.
//
// A kept picture is found by its key, which names everything the pixels depend on: the program
// file, the OpenGL driver, the pictures it was drawn from and the drawing's own parameters. A key
// that differs in anything, or a file that is short, long or damaged, is a miss, and the picture
// is drawn and kept anew. Nothing here needs an OpenGL context.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// "$XDG_CACHE_HOME/beatlanes", or "$HOME/.cache/beatlanes" when XDG_CACHE_HOME is unset or not an
// absolute path (as the XDG base directory rules say); "" when neither says where.
std::string keptPicturesDirectory();

// What identifies a file's contents without reading it: its path, size and modification time; ""
// when there is no such regular file. A rebuilt or replaced file gets another.
std::string fileIdentity(const std::string& path);
// The identity of the running program's own file, worked out once.
const std::string& programIdentity();

// Kept pictures are RGBA (or BGRA) bytes, four a pixel, rows as the caller lays them out.
constexpr int32_t LargestKeptSide = 4096;

// The picture kept under this key, if it is there whole and exactly width x height; false (and
// pixels left empty) for any other file or none. A directory or key of "" keeps nothing.
bool readKeptPicture(const std::string& directory, const std::string& key, int32_t width, int32_t height,
                     std::vector<uint8_t>& pixels);
// Whether a picture of that size is kept under this key, as far as its file's size tells; a file
// found whole here may still prove damaged when it is read.
bool keptPictureThere(const std::string& directory, const std::string& key, int32_t width, int32_t height);
// Keeps the picture under this key, creating the directory as needed. The file is written under
// another name and renamed into place, so that a reader, or another game running at the same
// time, sees the whole picture or none. False when it cannot be kept; the game goes on without.
bool keepPicture(const std::string& directory, const std::string& key, int32_t width, int32_t height,
                 const std::vector<uint8_t>& pixels);
// A picture kept under a name of its own rather than its key's hash, for a reader that cannot yet
// work out the key (one that reads ahead, before there is an OpenGL context to name the driver):
// it reads the picture whatever its key, and compares the key itself once it can. One picture a
// name; keeping another replaces it. Named pictures are not forgotten with the others.
struct KeptPicture {
    std::string key;
    int32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;  // empty: none
};
// The picture kept under that name if it is there whole; false (and picture left empty) if not.
bool readNamedKeptPicture(const std::string& directory, const char* name, KeptPicture& picture);
bool keepNamedPicture(const std::string& directory, const char* name, const KeptPicture& picture);

// Removes every kept picture in the directory but those under these keys (and files that a
// writer stopped in the middle of left behind, once they are an hour old). Other files stay. A
// start that had to draw its pictures was most likely the first of another build or driver, and
// without this every rebuild of the game would leave its pictures in the cache for good.
void forgetOtherKeptPictures(const std::string& directory, const std::vector<std::string>& keys);
