// Lathe profiles: the stored rows and the points parsing reads from them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "models/profiles.h"

namespace {

// One expected point, named by its letter and its place in the character grid; the tests turn
// column into x, row into y and the letter's distance from 'a' into t.
struct Letter {
    char letter;
    int column;
    int row;
};

// Expected parse of one stored profile. Letters may be skipped in points, since t follows the
// letter itself and not the point's index.
struct ProfileCase {
    const char* name;
    // Held by reference, so the profile has to outlive the table, which lasts until the program
    // ends.
    const Profile& profile;
    int centre;                    // column of the axis centre, from row 0's length
    std::vector<int> rowLengths;   // every row, trailing spaces included
    std::vector<Letter> points;    // in the order parsing yields them
};

// Built on the first call and shared by the tests that walk all the stored profiles. Centres are
// half of row 0's length, rounded down: 29 gives 14, 26 gives 13.
const std::vector<ProfileCase>& profileCases() {
    static const std::vector<ProfileCase> cases = {
        {"arrow", ArrowProfile, 14, {29, 29, 29, 29, 29, 29, 29, 29},
         {{'a', 2, 0}, {'b', 3, 1}, {'d', 6, 2}, {'h', 11, 4}, {'j', 7, 6}, {'m', 14, 4},
          {'o', 18, 3}, {'p', 20, 2}, {'r', 20, 0}}},
        {"box", BoxProfile, 9, {19, 19, 19, 19},
         {{'a', 0, 0}, {'b', 0, 1}, {'e', 0, 3}, {'w', 18, 3}, {'y', 18, 1}, {'z', 18, 0}}},
        {"tube", TubeProfile, 16, {33, 33, 33, 33, 33, 33},
         {{'a', 0, 0}, {'b', 0, 1}, {'c', 1, 2}, {'d', 3, 1}, {'f', 6, 2}, {'g', 6, 5},
          {'h', 8, 5}, {'i', 8, 4}, {'j', 7, 2}, {'q', 25, 2}, {'r', 24, 4}, {'s', 24, 5},
          {'t', 26, 5}, {'u', 26, 2}, {'w', 29, 1}, {'x', 31, 2}, {'y', 32, 1}, {'z', 32, 0}}},
        {"cannon", CannonProfile, 17, {35, 35, 35, 35, 35, 35, 35, 35},
         {{'a', 0, 0}, {'b', 0, 7}, {'v', 34, 7}, {'z', 34, 0}}},
        {"cannon2", Cannon2Profile, 17, {35, 35, 35, 35, 36, 35, 35, 35},
         {{'a', 0, 0}, {'b', 0, 4}, {'s', 24, 4}, {'t', 26, 5}, {'u', 28, 7}, {'w', 30, 7},
          {'x', 32, 5}, {'y', 33, 3}, {'z', 34, 0}}},
        {"base", BaseProfile, 19, {39, 36, 36, 36, 36, 36, 36, 36, 36, 36, 36},
         {{'a', 0, 0}, {'b', 4, 1}, {'c', 7, 2}, {'d', 10, 4}, {'e', 12, 6}, {'f', 15, 8},
          {'g', 17, 9}, {'h', 20, 9}, {'i', 22, 8}, {'j', 25, 6}, {'k', 27, 4}, {'l', 30, 2},
          {'m', 33, 1}, {'n', 38, 0}}},
        {"hemi", HemiProfile, 9, {19, 19, 19, 19, 19, 19, 19, 19},
         {{'a', 0, 0}, {'b', 0, 1}, {'d', 1, 3}, {'f', 4, 5}, {'h', 8, 6}, {'i', 10, 6},
          {'j', 10, 0}}},
        {"concave", ConcaveProfile, 13, {26, 26, 26, 26, 26, 26, 26, 26, 26, 26},
         {{'a', 0, 0}, {'c', 0, 9}, {'e', 1, 7}, {'g', 4, 5}, {'i', 8, 4}, {'k', 13, 4},
          {'m', 17, 5}, {'n', 18, 6}, {'p', 19, 4}, {'q', 21, 2}, {'r', 25, 1}, {'s', 25, 0}}},
        {"ghost", GhostProfile, 18, {36, 36, 36, 36, 36, 36, 36, 36, 36, 36, 36, 36, 36},
         {{'a', 9, 0}, {'d', 7, 4}, {'f', 4, 6}, {'g', 3, 6}, {'h', 5, 8}, {'j', 10, 10},
          {'l', 17, 11}, {'m', 21, 11}, {'o', 28, 10}, {'q', 33, 8}, {'r', 35, 6}, {'s', 34, 6},
          {'u', 31, 4}, {'x', 29, 0}}},
    };
    return cases;
}

// Columns are measured from a centre that depends on row 0's length, so a trimmed or padded row
// there would shift the whole profile sideways.
TEST(Profiles, RowsAreStoredAtTheirExactLengths) {
    for (const ProfileCase& c : profileCases()) {
        // An assertion, because the loop below indexes rowLengths by the profile's own row count;
        // a mismatch ends the test before it can read past the vector.
        ASSERT_EQ(c.profile.rowCount, static_cast<int>(c.rowLengths.size())) << c.name;
        for (int row = 0; row < c.profile.rowCount; ++row) {
            EXPECT_EQ(std::strlen(c.profile.rows[row]), static_cast<size_t>(c.rowLengths[row]))
                << c.name << " row " << row;
        }
    }
}

// Rebuilds each point from its grid place and compares. In box, 'w' at column 18, row 3 gives x =
// (18 - 9) * 0.75 = 6.75, y = 3 and t = 22 / 25 = 0.88.
TEST(Profiles, EveryProfileParsesIntoItsPoints) {
    for (const ProfileCase& c : profileCases()) {
        ProfilePoint points[MaxProfilePoints];
        const int count = parseProfile(c.profile, points);
        // Must hold before the loop, which reads both lists up to count; entries of points beyond
        // the count are not set here.
        ASSERT_EQ(count, static_cast<int>(c.points.size())) << c.name;
        // The divisor of t is the profile's own last letter, not 'z': arrow ends at 'r', so it
        // divides by 17.
        const float lastLetter = static_cast<float>(c.points.back().letter - 'a');
        for (int i = 0; i < count; ++i) {
            const Letter& expected = c.points[i];
            SCOPED_TRACE(std::string(c.name) + " point " + expected.letter);
            // Compared exactly: small whole numbers times 0.75 have no rounding error in a float.
            // The quotient t can round, hence the looser comparison for it.
            EXPECT_EQ(points[i].x, static_cast<float>(expected.column - c.centre) * 0.75f);
            EXPECT_EQ(points[i].y, static_cast<float>(expected.row));
            EXPECT_FLOAT_EQ(points[i].t, static_cast<float>(expected.letter - 'a') / lastLetter);
        }
        EXPECT_EQ(points[0].t, 0.0f) << c.name;
        EXPECT_EQ(points[count - 1].t, 1.0f) << c.name;  // exactly, not nearly
        EXPECT_EQ(points[0].y, 0.0f) << c.name << " starts on the axis";
        EXPECT_EQ(points[count - 1].y, 0.0f) << c.name << " ends on the axis";
    }
}

// Literal results, worked out by hand, so that a mistake shared by the parser and the formula in
// the test above would still show.
TEST(Profiles, BoxAndBaseInWorldNumbers) {
    ProfilePoint box[MaxProfilePoints];
    ASSERT_EQ(parseProfile(BoxProfile, box), 6);
    const float expected[6][3] = {
        {-6.75f, 0, 0},     {-6.75f, 1, 0.04f}, {-6.75f, 3, 0.16f},
        { 6.75f, 3, 0.88f}, { 6.75f, 1, 0.96f}, { 6.75f, 0, 1},
    };
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(box[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(box[i].y, expected[i][1]) << i;
        EXPECT_FLOAT_EQ(box[i].t, expected[i][2]) << i;
    }
    // Row 0 of base is longer than the rows below it; the centre still comes from row 0.
    ProfilePoint base[MaxProfilePoints];
    ASSERT_EQ(parseProfile(BaseProfile, base), 14);
    // Row 0 has 39 characters, so the centre is 19 and column 0 lands at -19 * 0.75 = -14.25. The
    // 36 characters of the other rows would give a centre of 18 and -13.5.
    EXPECT_EQ(base[0].x, -14.25f);
    EXPECT_EQ(base[13].x, 14.25f);
    // hemi ends at "j": t steps in ninths.
    ProfilePoint hemi[MaxProfilePoints];
    ASSERT_EQ(parseProfile(HemiProfile, hemi), 7);
    // Index 4 is 'h', seven letters after 'a', because hemi leaves out 'c', 'e' and 'g'.
    EXPECT_FLOAT_EQ(hemi[4].t, 7.0f / 9.0f);
    EXPECT_FLOAT_EQ(hemi[5].t, 8.0f / 9.0f);
}

// Duplicates and stray characters: the search for a letter goes row by row from the top and left
// to right, and its first hit wins.
TEST(Profiles, UpperRowLeftmostPlaceAndOnlyLowercaseLetters) {
    const char* const rows[] = {
        "a  A 9 #  c",   // centre column 5
        " b b        ",  // b twice in a row: the leftmost counts
        "  c Z       ",  // c again, lower down: the upper one counts
    };
    const Profile profile = {rows, 3};
    ProfilePoint points[MaxProfilePoints];
    // Three points from a, b and c. Counting 'A', 'Z', '9' or '#' would raise this number, and a
    // repeated letter adds no second point.
    ASSERT_EQ(parseProfile(profile, points), 3);
    EXPECT_EQ(points[1].x, (1 - 5) * 0.75f);
    EXPECT_EQ(points[1].y, 1.0f);
    // The 'c' at column 10 of row 0 wins over the one at column 2 of row 2, though the latter is
    // further left: the row decides before the column.
    EXPECT_EQ(points[2].x, (10 - 5) * 0.75f);
    EXPECT_EQ(points[2].y, 0.0f);
    EXPECT_EQ(points[1].t, 0.5f);
}

// With 'a' as the only letter the divisor of t is 0, so t has to come out as 0 without dividing.
// Without letters, or without rows, the count is 0.
TEST(Profiles, DegenerateProfilesYieldFewOrNoPoints) {
    const char* const lone[] = {"  a  ", "  A  "};
    ProfilePoint points[MaxProfilePoints];
    ASSERT_EQ(parseProfile({lone, 2}, points), 1);
    EXPECT_EQ(points[0].t, 0.0f);  // no 0 / 0
    const char* const blank[] = {"     ", "12345"};
    EXPECT_EQ(parseProfile({blank, 2}, points), 0);
    EXPECT_EQ(parseProfile({blank, 0}, points), 0);
}

}  // namespace
