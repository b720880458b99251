// Where pictures are looked for, without a display: the order of the candidate paths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/textures.h"

namespace {

TEST(ImageSearch, NameThenDataThenBesideTheProgramThenInstalled) {
    using Paths = std::vector<std::string>;
    EXPECT_EQ(imageSearchPaths("font1.png", "/opt/bin"),
              (Paths{"font1.png", "data/font1.png", "/opt/bin/data/font1.png",
                     "/opt/bin/../share/beatlanes/data/font1.png"}));
    EXPECT_EQ(imageSearchPaths("top.jpg", ""), (Paths{"top.jpg", "data/top.jpg"}));
    EXPECT_TRUE(imageSearchPaths("", "/opt/beatlanes").empty());
    EXPECT_TRUE(imageSearchPaths(nullptr, "/opt/beatlanes").empty());
    // Paths have no length limit: a long name is never cut short into some other file's name.
    const std::string longName(600, 'n');
    EXPECT_EQ(imageSearchPaths(longName.c_str(), "/d")[2], "/d/data/" + longName);
}

TEST(ImageSearch, ProgramDirectoryHoldsTheRunningProgram) {
    const std::string dir = programDirectory();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.front(), '/');
    EXPECT_NE(dir.back(), '/');
}

}  // namespace
