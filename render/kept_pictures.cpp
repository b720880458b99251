// Kept pictures: one file a picture, named by a hash of its key, holding the whole key (so that a
// hash that happens to match still misses), the size and the pixels.
#include "render/kept_pictures.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>

namespace {

// A file begins with this, then the key's length and the key, then width and height, then the
// pixels: 32-bit numbers in the machine's own order (the cache is never carried elsewhere).
constexpr char Magic[8] = {'B', 'L', 'K', 'E', 'P', 'T', '1', '\n'};
// Bounds keys on both sides: a longer key is never written, and a length read from a file is
// checked against it before memory is set aside for the key.
constexpr size_t LongestKey = 64 * 1024;

// The bytes are taken as unsigned, since a negative char would be sign-extended and flip the high
// bits of the hash too. The multiplication wraps modulo 2^64, which unsigned arithmetic defines.
uint64_t keyHash(const std::string& key) {  // FNV-1a
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : key) hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

// The hash is padded to 16 digits, so the added part is 25 characters and fits the buffer with its
// terminator. forgetOtherKeptPictures finds kept pictures by this ".picture" ending and rebuilds
// the same paths, so the two must stay in step.
std::string pictureFileName(const std::string& directory, const std::string& key) {
    char name[32];
    std::snprintf(name, sizeof name, "/%016" PRIx64 ".picture", keyHash(key));
    return directory + name;
}

// A negative side would turn into a huge size_t, so sizes are put through sizeIsKeepable first.
// The largest picture, 4096 x 4096, takes 67,108,864 bytes.
size_t pixelBytes(int32_t width, int32_t height) { return size_t(width) * size_t(height) * 4; }

bool sizeIsKeepable(int32_t width, int32_t height) {
    return width > 0 && height > 0 && width <= LargestKeptSide && height <= LargestKeptSide;
}

// Magic (8), key length (4), the key, then width and height (4 each). A 100-byte key gives 120
// bytes, and with a 16 x 16 picture a file of 1144. Must follow what writePictureFile writes, or
// every file misses on its size.
size_t headerBytes(const std::string& key) { return sizeof Magic + 4 + key.size() + 8; }

// What a kept picture's file must be to be one: under a key and of a size that may be kept.
bool keepable(const std::string& directory, const std::string& key, int32_t width, int32_t height) {
    return !directory.empty() && !key.empty() && key.size() <= LongestKey && sizeIsKeepable(width, height);
}

size_t fileBytes(const std::string& key, int32_t width, int32_t height) {
    return headerBytes(key) + pixelBytes(width, height);
}

// Reads exactly that many bytes, or says it could not.
bool readAll(int fd, void* to, size_t bytes) {
    auto* at = static_cast<unsigned char*>(to);
    while (bytes > 0) {
        // One read may deliver less than was asked for, hence the loop; an interrupted one is
        // simply tried again. A result of 0 is the end of the file, so a short file fails here.
        const ssize_t got = read(fd, at, bytes);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        at += got;
        bytes -= size_t(got);
    }
    return true;
}

bool writeAll(int fd, const void* from, size_t bytes) {
    const auto* at = static_cast<const unsigned char*>(from);
    while (bytes > 0) {
        const ssize_t put = write(fd, at, bytes);
        if (put < 0 && errno == EINTR) continue;
        // Treating 0 as failure keeps the loop from spinning when nothing more can be written.
        if (put <= 0) return false;
        at += put;
        bytes -= size_t(put);
    }
    return true;
}

// The header of a file that may hold any key: the key and size it says, if they can be a kept
// picture's.
bool readAnyHeader(int fd, KeptPicture& picture) {
    char magic[sizeof Magic];
    uint32_t keyLength = 0;
    if (!readAll(fd, magic, sizeof magic) || std::memcmp(magic, Magic, sizeof Magic) != 0) return false;
    // The length is checked before the string is sized, so a damaged file cannot ask for up to 4
    // GB.
    if (!readAll(fd, &keyLength, sizeof keyLength) || keyLength == 0 || keyLength > LongestKey) return false;
    picture.key.assign(keyLength, '\0');
    int32_t size[2] = {0, 0};
    if (!readAll(fd, &picture.key[0], keyLength) || !readAll(fd, size, sizeof size)) return false;
    picture.width = size[0];
    picture.height = size[1];
    // On success the file stands at the first pixel, where the callers read on. On failure the
    // picture may be partly filled in, and it is for the caller to discard it.
    return sizeIsKeepable(picture.width, picture.height);
}

bool headerMatches(int fd, const std::string& key, int32_t width, int32_t height) {
    KeptPicture stored;
    return readAnyHeader(fd, stored) && stored.key == key && stored.width == width && stored.height == height;
}

// Each directory of the path that is missing, made readable by the user alone.
bool makeDirectories(const std::string& directory) {
    // The search starts at 1 to skip a leading slash: "/home/a/.cache" gives "/home", "/home/a"
    // and then, with no slash left, the whole path.
    for (size_t slash = directory.find('/', 1);; slash = directory.find('/', slash + 1)) {
        const std::string part = directory.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) break;
    }
    struct stat info;
    // EEXIST is also what mkdir reports when a plain file has the name, so the end result is
    // checked to be a directory.
    return stat(directory.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::string keptPicturesDirectory() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache && cache[0] == '/') return std::string(cache) + "/beatlanes";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.cache/beatlanes";
    return std::string();
}

std::string fileIdentity(const std::string& path) {
    struct stat info;
    // stat follows links, so the numbers are those of the file linked to, while the text keeps the
    // path as given.
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::string();
    char identity[160];
    std::snprintf(identity, sizeof identity, " %ju:%ju %jd bytes %jd.%09ld", uintmax_t(info.st_dev),
                  uintmax_t(info.st_ino), intmax_t(info.st_size), intmax_t(info.st_mtim.tv_sec),
                  info.st_mtim.tv_nsec);
    return path + identity;
}

const std::string& programIdentity() {
    // The path is the same for every program on Linux, a link to the running executable; it is the
    // device, inode, size and time that tell builds apart.
    static const std::string identity = fileIdentity("/proc/self/exe");
    return identity;
}

bool readKeptPicture(const std::string& directory, const std::string& key, int32_t width, int32_t height,
                     std::vector<uint8_t>& pixels) {
    pixels.clear();
    if (!keepable(directory, key, width, height)) return false;
    const int fd = open(pictureFileName(directory, key).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info;
    // The order matters: the size is compared before anything is read, and headerMatches comes
    // last because it moves the file on to the pixels that readAll then takes.
    bool whole = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                 size_t(info.st_size) == fileBytes(key, width, height) && headerMatches(fd, key, width, height);
    if (whole) {
        pixels.resize(pixelBytes(width, height));
        whole = readAll(fd, pixels.data(), pixels.size());
    }
    close(fd);
    if (!whole) pixels.clear();
    return whole;
}

bool keptPictureThere(const std::string& directory, const std::string& key, int32_t width, int32_t height) {
    if (!keepable(directory, key, width, height)) return false;
    struct stat info;
    return stat(pictureFileName(directory, key).c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           size_t(info.st_size) == fileBytes(key, width, height);
}

namespace {

// Written under another name and renamed into place, so that a reader, or another game running at
// the same time, sees the whole picture or none.
bool writePictureFile(const std::string& directory, const std::string& path, const std::string& key, int32_t width,
                      int32_t height, const std::vector<uint8_t>& pixels) {
    // The pixel count must match the size, or the file would have a length the readers refuse.
    // Directories are made only once the picture has passed.
    if (!keepable(directory, key, width, height) || pixels.size() != pixelBytes(width, height) ||
        !makeDirectories(directory))
        return false;
    // The process id keeps two running games from writing into the same part file, and staying in
    // the same directory keeps the rename within one file system, where it is atomic.
    const std::string part = path + "." + std::to_string(getpid()) + ".part";
    const int fd = open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const uint32_t keyLength = static_cast<uint32_t>(key.size());
    const int32_t size[2] = {width, height};
    bool written = writeAll(fd, Magic, sizeof Magic) && writeAll(fd, &keyLength, sizeof keyLength) &&
                   writeAll(fd, key.data(), key.size()) && writeAll(fd, size, sizeof size) &&
                   writeAll(fd, pixels.data(), pixels.size());
    // close stands first so that it runs even after a failed write; it can itself report a write
    // error that came late.
    written = close(fd) == 0 && written;
    if (written && rename(part.c_str(), path.c_str()) == 0) return true;
    unlink(part.c_str());
    return false;
}

// No ending is added. A name must not end in ".picture", or forgetOtherKeptPictures would remove
// the file.
std::string namedPictureFile(const std::string& directory, const char* name) { return directory + "/" + name; }

}  // namespace

bool keepPicture(const std::string& directory, const std::string& key, int32_t width, int32_t height,
                 const std::vector<uint8_t>& pixels) {
    return writePictureFile(directory, pictureFileName(directory, key), key, width, height, pixels);
}

bool readNamedKeptPicture(const std::string& directory, const char* name, KeptPicture& picture) {
    picture = KeptPicture{};
    if (directory.empty() || !name || !*name) return false;
    const int fd = open(namedPictureFile(directory, name).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info;
    // Here the header is read before the size is compared, as the expected size depends on the key
    // length and sides it holds.
    bool whole = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && readAnyHeader(fd, picture) &&
                 size_t(info.st_size) == fileBytes(picture.key, picture.width, picture.height);
    if (whole) {
        picture.pixels.resize(pixelBytes(picture.width, picture.height));
        whole = readAll(fd, picture.pixels.data(), picture.pixels.size());
    }
    close(fd);
    if (!whole) picture = KeptPicture{};
    return whole;
}

bool keepNamedPicture(const std::string& directory, const char* name, const KeptPicture& picture) {
    if (!name || !*name) return false;
    return writePictureFile(directory, namedPictureFile(directory, name), picture.key, picture.width, picture.height,
                            picture.pixels);
}

namespace {

bool endsWith(const std::string& text, const char* end) {
    const size_t length = std::strlen(end);
    // The length test comes first because the unsigned subtraction would wrap for a shorter text.
    return text.size() >= length && text.compare(text.size() - length, length, end) == 0;
}

bool olderThanAnHour(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && std::time(nullptr) - info.st_mtime > 3600;
}

}  // namespace

void forgetOtherKeptPictures(const std::string& directory, const std::vector<std::string>& keys) {
    // With an empty directory the paths below would point into the root directory.
    if (directory.empty()) return;
    std::set<std::string> wanted;
    for (const std::string& key : keys)
        if (!key.empty()) wanted.insert(pictureFileName(directory, key));
    DIR* listing = opendir(directory.c_str());
    if (!listing) return;
    while (const dirent* entry = readdir(listing)) {
        const std::string path = directory + "/" + entry->d_name;
        // A wanted path matches only if spelled exactly as pictureFileName spells it. With no keys
        // every ".picture" file goes. A younger ".part" file stays, as another game may still be
        // writing it.
        const bool stale = endsWith(path, ".picture") ? wanted.count(path) == 0
                                                      : endsWith(path, ".part") && olderThanAnHour(path);
        if (stale) unlink(path.c_str());
    }
    closedir(listing);
}
