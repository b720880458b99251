// The menu's first frames from pictures an earlier run kept, in a real OpenGL context: the same
// pixels as drawing them, and damaged files drawn again and kept anew.
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/platform_scripted.h"
#include "app/startup.h"
#include "render/first_frame.h"
#include "render/kept_pictures.h"
#include "render/scene.h"
#include "support/gl_test.h"

namespace {

namespace fs = std::filesystem;

class KeptPicturesGl : public GlWindowTest<1024, 768> {
protected:
    void SetUp() override {
        GlWindowTest::SetUp();
        if (HasFatalFailure()) return;
        scriptedPlatform() = ScriptedPlatform{};
        std::string pattern = (fs::temp_directory_path() / "beatlanes-kept-gl-XXXXXX").string();
        ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
        scratch = pattern;
        directory = (scratch / "beatlanes").string();
        // The game's own pictures, found as the game finds them: data/ in the working directory.
        const char* data = std::getenv("BEATLANES_DATA");
        ASSERT_NE(data, nullptr) << "BEATLANES_DATA names the built data directory";
        fs::create_directory_symlink(data, scratch / "data");
        previous = fs::current_path();
        fs::current_path(scratch);
    }
    void TearDown() override {
        std::error_code ignored;
        if (!previous.empty()) fs::current_path(previous, ignored);
        fs::remove_all(scratch, ignored);
    }

    std::unique_ptr<World> menuWorld(const std::string& keptIn) {
        auto w = std::make_unique<World>();
        w->keptPicturesDir = keptIn;
        loadMenuAssets(*w);
        return w;
    }

    std::vector<unsigned char> drawnFrame(World& w) {
        glClearColor(0.3f, 0.2f, 0.1f, 1);  // whatever the last frame left: the frame clears itself
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        renderFrame(w);
        glFinish();
        std::vector<unsigned char> rgba(static_cast<size_t>(Width) * Height * 4);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, Width, Height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return rgba;
    }

    // The first frame, which makes the pictures, and the second, which only shows them.
    std::vector<std::vector<unsigned char>> firstFrames(World& w) { return {drawnFrame(w), drawnFrame(w)}; }

    // The menu's first two frames with nothing kept: what every start must show.
    std::vector<std::vector<unsigned char>> referenceFrames() {
        auto unkeeping = menuWorld("");
        return firstFrames(*unkeeping);
    }

    // A start that draws the menu's first frames and then keeps what it drew.
    std::unique_ptr<World> aStartThatKept() {
        auto w = menuWorld(directory);
        firstFrames(*w);
        keepNewPictures(*w);
        return w;
    }

    static int unkeptPictures(const World& w) {
        int unkept = w.earthShownUnkept ? 1 : 0;
        for (int i = 0; i < w.glowPictureCount; ++i) unkept += w.glowPictures[i].unkept ? 1 : 0;
        return unkept;
    }

    static int madePictures(const World& w) {
        int made = w.earthShownTexture ? 1 : 0;
        for (int i = 0; i < w.glowPictureCount; ++i) made += w.glowPictures[i].texture ? 1 : 0;
        return made;
    }

    size_t keptFiles() const {
        if (!fs::is_directory(directory)) return 0;
        size_t files = 0;
        for (const auto& entry : fs::directory_iterator(directory)) files += entry.is_regular_file() ? 1 : 0;
        return files;
    }

    fs::path scratch, previous;
    std::string directory;
};

TEST_F(KeptPicturesGl, TheMenuFromKeptPicturesIsTheMenuDrawn) {
    auto unkeeping = menuWorld("");
    const auto reference = firstFrames(*unkeeping);
    EXPECT_EQ(unkeptPictures(*unkeeping), 0) << "nothing is kept without a directory";

    auto first = menuWorld(directory);
    EXPECT_EQ(firstFrames(*first), reference);
    const int made = madePictures(*first);
    ASSERT_GE(made, 4) << "the Earth's rows and the three items";
    EXPECT_EQ(unkeptPictures(*first), made) << "drawn, and waiting to be kept";
    EXPECT_EQ(keptFiles(), 0u) << "nothing is written during the first frames";
    keepNewPictures(*first);
    EXPECT_EQ(unkeptPictures(*first), 0);
    EXPECT_EQ(keptFiles(), static_cast<size_t>(made));

    auto next = menuWorld(directory);
    EXPECT_EQ(next->earthTexture, 0u) << "the picture itself waits: the menu's rows of it are kept";
    EXPECT_EQ(firstFrames(*next), reference) << "the next run's menu from the kept pictures";
    EXPECT_EQ(madePictures(*next), made);
    EXPECT_EQ(unkeptPictures(*next), 0) << "every picture taken from those kept, none drawn";
    loadPlayAssets(*next);
    EXPECT_NE(next->earthTexture, 0u);
    EXPECT_EQ(drawnFrame(*next), reference[1]) << "the menu once the picture is loaded";
}

// Kept rows that prove damaged only when they are read: the picture left for later is loaded then.
TEST_F(KeptPicturesGl, RowsThatFailWhenReadHaveThePictureLoadedAtOnce) {
    const auto reference = referenceFrames();
    aStartThatKept();
    for (const auto& entry : fs::directory_iterator(directory)) {  // same length, another key inside
        std::fstream file(entry.path(), std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(12);
        file.put('#');
    }
    auto next = menuWorld(directory);
    EXPECT_EQ(next->earthTexture, 0u);
    EXPECT_EQ(firstFrames(*next), reference);
    EXPECT_NE(next->earthTexture, 0u);
}

// The first start of another build draws its pictures and leaves only its own in the cache; a
// start that finds all it needs removes nothing.
TEST_F(KeptPicturesGl, AStartThatDrawsItsPicturesForgetsThoseOfOtherBuilds) {
    fs::create_directories(directory);
    const std::vector<uint8_t> pixels(16, 1);
    ASSERT_TRUE(keepPicture(directory, "beatlanes kept picture\nprogram of another build\n", 2, 2, pixels));
    const size_t own = static_cast<size_t>(madePictures(*aStartThatKept()));
    EXPECT_EQ(keptFiles(), own) << "the other build's picture is gone";

    ASSERT_TRUE(keepPicture(directory, "a picture of a later run", 2, 2, pixels));
    aStartThatKept();
    EXPECT_EQ(keptFiles(), own + 1) << "nothing drawn, nothing removed";
}

TEST_F(KeptPicturesGl, DamagedPicturesAreDrawnAgainAndKeptAnew) {
    const auto reference = referenceFrames();
    aStartThatKept();
    ASSERT_GT(keptFiles(), 0u);
    for (const auto& entry : fs::directory_iterator(directory))
        fs::resize_file(entry.path(), fs::file_size(entry.path()) / 2);

    auto damaged = menuWorld(directory);
    EXPECT_EQ(firstFrames(*damaged), reference);
    EXPECT_EQ(unkeptPictures(*damaged), madePictures(*damaged)) << "every picture drawn again";
    keepNewPictures(*damaged);

    auto next = menuWorld(directory);
    EXPECT_EQ(firstFrames(*next), reference);
    EXPECT_EQ(unkeptPictures(*next), 0) << "kept anew";
}

TEST_F(KeptPicturesGl, PicturesDrawnAfterStartUpAreKeptAtOnce) {
    auto w = aStartThatKept();
    const size_t atStartUp = keptFiles();
    w->menuSelection = 1;  // "Play" at its larger size, drawn for the first time
    drawnFrame(*w);
    EXPECT_EQ(unkeptPictures(*w), 0);
    EXPECT_EQ(keptFiles(), atStartUp + 2) << "\"Tutorial\" and \"Play\" at their other sizes";
}

// ---- the menu's first frame, kept whole ----

class KeptFirstFrameGl : public KeptPicturesGl {
protected:
    // A start's first frame: the menu at rest, drawn, and read back to be kept where there is a
    // directory.
    std::unique_ptr<World> aFirstFrame(const std::string& keptIn, std::vector<unsigned char>* frame = nullptr) {
        auto w = menuWorld(keptIn);
        w->menuAtRest = true;
        std::vector<unsigned char> drawn = drawnFrame(*w);
        readBackFirstFrame(*w);
        if (frame) *frame = std::move(drawn);
        return w;
    }

    // The next start's first frame where it shows the frame kept, if it does: over whatever the
    // window held before, and before anything of the menu is loaded.
    bool shownFromKept(World& w, std::vector<unsigned char>& frame) {
        readKeptFirstFrameAhead(directory);
        glClearColor(0.3f, 0.2f, 0.1f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        const bool shown = showKeptFirstFrame(w);
        frame = window();
        return shown;
    }

    std::vector<unsigned char> window() {
        glFinish();
        std::vector<unsigned char> rgba(static_cast<size_t>(Width) * Height * 4);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, Width, Height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return rgba;
    }

    static std::unique_ptr<World> atRest() {
        auto w = std::make_unique<World>();
        w->menuAtRest = true;
        return w;
    }

    bool firstFrameKept() const { return fs::exists(fs::path(directory) / "first-frame.kept"); }
};

TEST_F(KeptFirstFrameGl, TheMenuAtRestShowsNoPointerAndPicksNoItem) {
    auto w = menuWorld("");
    w->menuAtRest = true;
    w->menuSelection = 1;
    std::vector<std::string> seen;
    w->textTap = [&](const char* text, float scale, float, float, bool outline) {
        if (!outline) seen.push_back(std::string(text) + " at " + std::to_string(scale));
    };
    drawnFrame(*w);
    EXPECT_EQ(std::vector<std::string>(seen.end() - 3, seen.end()),
              (std::vector<std::string>{"Tutorial at 3.800000", "Play at 3.800000", "Exit at 3.800000"}))
        << "the last texts are the items: no pointer after them";
}

TEST_F(KeptFirstFrameGl, TheNextStartShowsTheFirstFrameAsDrawn) {
    std::vector<unsigned char> reference;
    aFirstFrame("", &reference);

    std::vector<unsigned char> drawn;
    auto first = aFirstFrame(directory, &drawn);
    EXPECT_EQ(drawn, reference);
    EXPECT_FALSE(firstFrameKept()) << "nothing is written during the first frames";
    keepNewPictures(*first);
    ASSERT_TRUE(firstFrameKept());

    auto next = atRest();
    next->keptPicturesDir = directory;
    std::vector<unsigned char> shown;
    ASSERT_TRUE(shownFromKept(*next, shown));
    EXPECT_EQ(shown, reference) << "copied into the window, to the pixel";
    EXPECT_FALSE(showKeptFirstFrame(*next)) << "the frame read ahead is let go once used";

    auto again = atRest();  // and it stays kept for the start after
    EXPECT_TRUE(shownFromKept(*again, shown));
}

TEST_F(KeptFirstFrameGl, AFrameThatWouldShowAnythingElseIsDrawn) {
    keepNewPictures(*aFirstFrame(directory));
    ASSERT_TRUE(firstFrameKept());
    struct Case {
        const char* what;
        void (*change)(World&);
    };
    const Case cases[] = {
        {"the song further on", [](World& w) { w.songTime = 12; }},
        {"another frame time", [](World& w) { w.rawFrameDt = 0.05f; }},
        {"paused", [](World& w) { w.paused = true; }},
        {"in play", [](World& w) { w.inMenu = false; }},
        {"not the menu at rest", [](World& w) { w.menuAtRest = false; }},
    };
    for (const Case& c : cases) {
        auto w = atRest();
        c.change(*w);
        std::vector<unsigned char> shown;
        EXPECT_FALSE(shownFromKept(*w, shown)) << c.what;
        glClear(GL_COLOR_BUFFER_BIT);
        EXPECT_EQ(shown, window()) << c.what << ": the window is left as it was";
    }
    EXPECT_FALSE(firstFrameKey(*atRest(), Width, Height).empty());
    EXPECT_FALSE(firstFrameKey(*atRest(), 1920, 1200).empty());
    EXPECT_TRUE(firstFrameKey(*atRest(), 1920, 1201).empty()) << "a frame too large to be worth keeping";
    // Nor is a frame kept that could not be told apart.
    auto playing = menuWorld(directory);
    playing->inMenu = false;
    readBackFirstFrame(*playing);
    EXPECT_TRUE(playing->firstFrameUnkept.pixels.empty());
}

TEST_F(KeptFirstFrameGl, ADamagedFrameIsDrawnAndKeptAnew) {
    std::vector<unsigned char> reference;
    keepNewPictures(*aFirstFrame(directory, &reference));
    const fs::path file = fs::path(directory) / "first-frame.kept";
    fs::resize_file(file, fs::file_size(file) - 1);
    std::vector<unsigned char> shown;
    EXPECT_FALSE(shownFromKept(*atRest(), shown));

    keepNewPictures(*aFirstFrame(directory));
    EXPECT_TRUE(shownFromKept(*atRest(), shown));
    EXPECT_EQ(shown, reference);
}

}  // namespace
