// Pictures kept between runs: what comes back is what was kept, under the same key and size only,
// and a file that is anything but whole is no picture.
#include "render/kept_pictures.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Each instance makes a directory of its own and removes it with everything inside when it goes
// out of scope, so tests, and the passes of a loop that declares one, never see each other's
// files.
struct Scratch {
    fs::path path;
    Scratch() {
        // mkdtemp writes the chosen name over the six X's in place, so it needs this writable
        // string, not a literal. If it fails, path stays empty.
        std::string pattern = (fs::temp_directory_path() / "beatlanes-kept-XXXXXX").string();
        if (mkdtemp(&pattern[0])) path = pattern;
    }
    ~Scratch() {
        // With an error_code, remove_all reports trouble there instead of throwing a
        // filesystem_error. An exception leaving a destructor would end the whole test run.
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

// Sets an environment variable (or unsets it, for nullopt) for as long as it lives.
struct EnvSetting {
    std::string name;
    // nullopt means the variable was not set at all, which differs from set to an empty string:
    // the destructor unsets it in the first case and writes "" back in the second.
    std::optional<std::string> before;
    EnvSetting(const char* variable, std::optional<std::string> value) : name(variable) {
        // The old value is copied before setenv or unsetenv runs, because either may invalidate
        // the pointer getenv returned.
        if (const char* old = std::getenv(variable)) before = old;
        if (value) setenv(variable, value->c_str(), 1);
        else unsetenv(variable);
    }
    ~EnvSetting() {
        if (before) setenv(name.c_str(), before->c_str(), 1);
        else unsetenv(name.c_str());
    }
};

// Makes four bytes for each pixel, counting up by 7 from 3 and wrapping at 256: 3, 10, 17, 24 and
// so on. As 7 is odd, any 256 bytes in a row all differ, so shifted or swapped bytes show up in a
// comparison.
std::vector<uint8_t> pattern(int32_t width, int32_t height) {
    // Each side is widened before multiplying, so the product is not worked out in 32-bit
    // integers.
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7 + 3);
    return pixels;
}

// The one file in the directory (the tests keep one picture at a time).
fs::path onlyFile(const fs::path& directory) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(directory)) files.push_back(entry.path());
    // An ASSERT cannot be used in a function that returns a value, so a wrong count is recorded
    // here and the function goes on. That is why the next line must cope with an empty list.
    EXPECT_EQ(files.size(), 1u);
    return files.empty() ? fs::path() : files[0];
}

// Reads raw bytes through stream buffer iterators, which skip no whitespace; together with binary
// mode this gives the file's exact contents. A file that cannot be opened gives an empty string.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces whatever the file held. The stream flushes and closes as it goes out of scope, so the
// bytes can be read back once this returns, and bytes of value zero are written like any other.
void writeAll(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The word "Play" must stay in this key: the "another key inside" case looks for it in the kept
// file and changes its first letter.
const char Key[] = "beatlanes kept picture\nglow 3 at 100 200\ntext Play";

TEST(KeptPictures, WhatIsKeptComesBackInNewDirectories) {
    Scratch scratch;
    const std::string directory = (scratch.path / "cache" / "beatlanes").string();  // neither exists yet
    const std::vector<uint8_t> kept = pattern(5, 3);
    ASSERT_TRUE(keepPicture(directory, Key, 5, 3, kept));

    std::vector<uint8_t> read;
    ASSERT_TRUE(readKeptPicture(directory, Key, 5, 3, read));
    EXPECT_EQ(read, kept);
    struct stat info;
    ASSERT_EQ(stat(directory.c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also carries, leaving just the permissions.
    EXPECT_EQ(info.st_mode & 0777, 0700u) << "the cache is the user's own";
    for (const auto& entry : fs::directory_iterator(directory))
        EXPECT_EQ(entry.path().extension(), ".picture") << "no part-written file is left behind";

    // Kept again, the new picture replaces the old.
    const std::vector<uint8_t> newer(kept.size(), 9);
    // Key and size are the same as before, so only the pixels can tell whether the second call
    // took effect.
    ASSERT_TRUE(keepPicture(directory, Key, 5, 3, newer));
    ASSERT_TRUE(readKeptPicture(directory, Key, 5, 3, read));
    EXPECT_EQ(read, newer);
}

// Every case starts from a good 4 by 4 picture. The first three leave the file alone and ask for
// something else; the others ask the right question of a file that has been damaged.
TEST(KeptPictures, AnythingButTheWholePictureUnderItsOwnKeyIsAMiss) {
    const std::vector<uint8_t> kept = pattern(4, 4);
    struct Case {
        const char* what;
        std::string key;
        int32_t width, height;
        std::function<void(const fs::path& file)> damage;
    };
    const auto none = [](const fs::path&) {};
    // The 8 by 2 case needs as many bytes as the kept picture (8 * 2 * 4 = 4 * 4 * 4 = 64), so a
    // check on the pixel count alone would let it through.
    const std::vector<Case> cases = {
        {"another key", std::string(Key) + " ", 4, 4, none},
        {"another width", Key, 8, 2, none},
        {"another height", Key, 4, 5, none},
        {"cut short", Key, 4, 4, [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) - 1); }},
        {"with bytes after it", Key, 4, 4, [](const fs::path& f) { writeAll(f, readAll(f) + "x"); }},
        {"not our file", Key, 4, 4, [](const fs::path& f) { std::string b = readAll(f); b[0] = 'P'; writeAll(f, b); }},
        // The name is the key's hash; a file of that name holding another key, as two keys whose
        // hashes matched would leave it, is no picture for this key.
        {"another key inside", Key, 4, 4,
         [](const fs::path& f) {
             std::string b = readAll(f);
             // Changing one letter keeps the file's length, so only comparing the stored key can
             // reveal it. This relies on the key standing in the file as plain text; otherwise
             // find returns npos and the index is out of range.
             b[b.find("Play")] = 'p';
             writeAll(f, b);
         }},
        {"a directory", Key, 4, 4, [](const fs::path& f) { fs::remove(f); fs::create_directory(f); }},
    };
    for (const Case& c : cases) {
        // A new directory for each case keeps one case's damage from reaching the next, and
        // onlyFile needs exactly one file there.
        Scratch scratch;
        const std::string directory = scratch.path.string();
        ASSERT_TRUE(keepPicture(directory, Key, 4, 4, kept));
        c.damage(onlyFile(directory));
        // Filled beforehand, so that finding it empty afterwards proves the failed read cleared
        // it.
        std::vector<uint8_t> read = {1, 2, 3};
        EXPECT_FALSE(readKeptPicture(directory, c.key, c.width, c.height, read)) << c.what;
        EXPECT_TRUE(read.empty()) << c.what;
    }
}

// Each refused call breaks one condition while the rest hold, and the directory must still be
// empty after them.
TEST(KeptPictures, NothingIsKeptWithoutADirectoryAKeyOrTheRightPixels) {
    Scratch scratch;
    const std::string directory = scratch.path.string();
    const std::vector<uint8_t> kept = pattern(2, 2);
    EXPECT_FALSE(keepPicture("", Key, 2, 2, kept));
    EXPECT_FALSE(keepPicture(directory, "", 2, 2, kept));
    // 3 by 2 needs 24 bytes, and the 2 by 2 picture has 16.
    EXPECT_FALSE(keepPicture(directory, Key, 3, 2, kept)) << "fewer pixels than the size says";
    // Zero bytes do match a size of 0 by 0, so the size itself has to be refused.
    EXPECT_FALSE(keepPicture(directory, Key, 0, 0, {}));
    // The pixels fit the size here, so the limit on a side is the only ground for refusal.
    EXPECT_FALSE(keepPicture(directory, Key, LargestKeptSide + 1, 1, pattern(LargestKeptSide + 1, 1)));
    EXPECT_TRUE(fs::is_empty(directory));

    // A cache path that cannot be a directory: the game goes on, keeping nothing.
    writeAll(scratch.path / "file", "x");
    // "file" is a regular file, so no directory can be made beneath it.
    EXPECT_FALSE(keepPicture((scratch.path / "file" / "beatlanes").string(), Key, 2, 2, kept));
    std::vector<uint8_t> read;
    EXPECT_FALSE(readKeptPicture("", Key, 2, 2, read));
}

// A picture kept under a name of its own comes back with its key, whatever the key; a file that is
// not whole is none.
TEST(KeptPictures, ANamedPictureComesBackWithItsKey) {
    Scratch scratch;
    const std::string directory = (scratch.path / "beatlanes").string();
    const KeptPicture kept{Key, 3, 2, pattern(3, 2)};
    ASSERT_TRUE(keepNamedPicture(directory, "frame.kept", kept));
    KeptPicture read;
    ASSERT_TRUE(readNamedKeptPicture(directory, "frame.kept", read));
    EXPECT_EQ(read.key, kept.key);
    EXPECT_EQ(read.width, 3);
    EXPECT_EQ(read.height, 2);
    EXPECT_EQ(read.pixels, kept.pixels);
    // The empty list names no key to spare, yet the picture kept under its own name must survive.
    forgetOtherKeptPictures(directory, {});
    EXPECT_TRUE(readNamedKeptPicture(directory, "frame.kept", read)) << "not forgotten with the others";

    const KeptPicture other{"another key", 1, 1, {1, 2, 3, 4}};
    ASSERT_TRUE(keepNamedPicture(directory, "frame.kept", other));
    ASSERT_TRUE(readNamedKeptPicture(directory, "frame.kept", read));
    EXPECT_EQ(read.key, "another key") << "kept again, it replaces the one before";
    // Both refused calls must leave the file as it was: its bytes are read next as the whole
    // picture from which the damaged ones are made.
    EXPECT_FALSE(keepNamedPicture(directory, "frame.kept", {"", 1, 1, {1, 2, 3, 4}})) << "no key";
    EXPECT_FALSE(keepNamedPicture(directory, "frame.kept", {Key, 2, 1, {1, 2, 3, 4}})) << "too few pixels";

    const fs::path file = fs::path(directory) / "frame.kept";
    const std::string whole = readAll(file);
    // In the long-key case four bytes are swapped for four others, so the length stays the same.
    // The explicit count of 4 is needed because the last one is zero, where a plain literal would
    // end a byte early.
    const std::vector<std::pair<const char*, std::string>> damaged = {
        {"cut short", whole.substr(0, whole.size() - 1)},
        {"with bytes after it", whole + "x"},
        {"not our file", "P" + whole.substr(1)},
        {"a key longer than the file", whole.substr(0, 8) + std::string("\xff\xff\xff\x00", 4) + whole.substr(12)},
        {"empty", ""},
    };
    for (const auto& [what, bytes] : damaged) {
        writeAll(file, bytes);
        EXPECT_FALSE(readNamedKeptPicture(directory, "frame.kept", read)) << what;
        // On the first pass read still holds "another key" and its pixels from the last good read,
        // so this shows that a failed read empties the picture it was given.
        EXPECT_TRUE(read.pixels.empty() && read.key.empty()) << what;
    }
    EXPECT_FALSE(readNamedKeptPicture(directory, "missing.kept", read));
    EXPECT_FALSE(readNamedKeptPicture("", "frame.kept", read));
}

// Forgetting goes by key for finished pictures and by age for part-written ones; a file of another
// kind stays.
TEST(KeptPictures, OnlyTheNamedPicturesAreLeftWhenTheOthersAreForgotten) {
    Scratch scratch;
    const std::string directory = scratch.path.string();
    const std::vector<uint8_t> pixels = pattern(2, 2);
    for (const char* key : {"a", "b", "c"}) ASSERT_TRUE(keepPicture(directory, key, 2, 2, pixels));
    writeAll(scratch.path / "notes.txt", "not ours");
    writeAll(scratch.path / "fresh.picture.7.part", "another game writing now");
    writeAll(scratch.path / "stale.picture.8.part", "a game stopped while writing");
    // The time comes from the file clock, the one last_write_time takes. It is set after the file
    // is written, since writing would bring it up to date again.
    const auto twoHoursAgo = fs::file_time_type::clock::now() - std::chrono::hours(2);
    fs::last_write_time(scratch.path / "stale.picture.8.part", twoHoursAgo);

    forgetOtherKeptPictures(directory, {"b", "c"});
    std::vector<uint8_t> read;
    EXPECT_FALSE(readKeptPicture(directory, "a", 2, 2, read));
    EXPECT_TRUE(readKeptPicture(directory, "b", 2, 2, read));
    EXPECT_TRUE(readKeptPicture(directory, "c", 2, 2, read));
    EXPECT_TRUE(fs::exists(scratch.path / "notes.txt"));
    EXPECT_TRUE(fs::exists(scratch.path / "fresh.picture.7.part"));
    EXPECT_FALSE(fs::exists(scratch.path / "stale.picture.8.part"));
    forgetOtherKeptPictures((scratch.path / "missing").string(), {});  // nothing there: nothing happens
}

TEST(KeptPictures, TheDirectoryFollowsTheXdgRules) {
    struct Case {
        // Unset (nullopt) and set but empty ("") are separate cases, though for the cache variable
        // both must fall back to the home directory.
        std::optional<std::string> cacheHome, home;
        std::string expected;
    };
    // Without an absolute path in either variable the answer is empty, and an empty directory is
    // what keepPicture and readKeptPicture refuse, so nothing is kept.
    const Case cases[] = {
        {"/var/cache/me", "/home/me", "/var/cache/me/beatlanes"},
        {std::nullopt, "/home/me", "/home/me/.cache/beatlanes"},
        {"", "/home/me", "/home/me/.cache/beatlanes"},
        {"relative/cache", "/home/me", "/home/me/.cache/beatlanes"},  // only absolute paths count
        {std::nullopt, std::nullopt, ""},
        {std::nullopt, "not/absolute", ""},
    };
    for (const Case& c : cases) {
        // Both settings last for one pass of the loop and are undone in reverse order at its end,
        // so no case inherits another's environment.
        EnvSetting cacheHome("XDG_CACHE_HOME", c.cacheHome);
        EnvSetting home("HOME", c.home);
        EXPECT_EQ(keptPicturesDirectory(), c.expected) << c.cacheHome.value_or("(unset)") << " " << c.home.value_or("(unset)");
    }
}

TEST(KeptPictures, AFileIsToldApartFromItsReplacement) {
    Scratch scratch;
    const fs::path file = scratch.path / "font.png";
    writeAll(file, "first");
    const std::string first = fileIdentity(file.string());
    EXPECT_NE(first.find(file.string()), std::string::npos);
    // Asked again about an untouched file the answer must be the same, or a difference would not
    // mean a replacement.
    EXPECT_EQ(fileIdentity(file.string()), first);

    const fs::path replacement = scratch.path / "new.png";
    // "first" and "other" are both five bytes and the path ends up the same, so path and size
    // alone cannot tell the two apart. Both files exist at once before the rename, so they are
    // distinct files on the disk.
    writeAll(replacement, "other");  // same size, another file put in its place
    fs::rename(replacement, file);
    EXPECT_NE(fileIdentity(file.string()), first);

    EXPECT_EQ(fileIdentity((scratch.path / "missing.png").string()), "");
    EXPECT_EQ(fileIdentity(scratch.path.string()), "") << "a directory is no picture file";
    EXPECT_FALSE(programIdentity().empty());
}

}  // namespace
