// The lathe: outline vertices, hard edges, poles, the closing ring and the winding of the solids.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "models/lathe.h"

namespace {

// The twelve lathe meshes the game turns, with the sizes their builds must come out at.
struct LatheCase {
    const char* name;
    const Profile& profile;
    float xScale, yScale;
    int segments;
    int points, outlineVertices, vertices, triangles;
    const char* hardEdges;  // letters of the points that split into two outline vertices
};

const std::vector<LatheCase>& latheCases() {
    static const std::vector<LatheCase> cases = {
        // name      profile          sx     sy    S   n   M    V    T   hard edges
        {"arrow",   ArrowProfile,   0.4f,  0.4f,   8,  9, 11,  83, 144, "hj"},
        {"box",     BoxProfile,     0.9f,  0.9f,   4,  6,  8,  32,  48, "ew"},
        {"box2",    BoxProfile,     0.5f,  0.5f,   4,  6,  8,  32,  48, "ew"},
        {"box3",    BoxProfile,     0.3f,  0.5f,   8,  6,  8,  56,  96, "ew"},
        {"tube",    TubeProfile,    0.45f, 0.3f,  16, 18, 28, 444, 832, "cfghjqstux"},
        {"cannon2", Cannon2Profile, 0.2f,  0.15f, 16,  9, 10, 138, 256, "b"},
        {"cannon",  CannonProfile,  0.2f,  0.15f, 16,  4,  6,  70, 128, "bv"},
        {"base",    BaseProfile,    0.35f, 0.25f, 18, 14, 14, 230, 432, ""},
        {"hemi",    HemiProfile,    0.2f,  0.2f,  12,  7,  8,  80, 144, "i"},
        {"concave", ConcaveProfile, 0.15f, 0.25f,  5, 12, 15,  80, 130, "cnr"},
        {"ghost",   GhostProfile,   0.1f,  0.15f, 12, 14, 16, 184, 336, "gr"},
        {"cannon3", CannonProfile,  0.3f,  0.1f,  10,  4,  6,  46,  80, "bv"},
    };
    return cases;
}

// The letters present in a profile, alphabetically: the letter of each parsed point.
std::string lettersOf(const Profile& profile) {
    std::string letters;
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        for (int row = 0; row < profile.rowCount; ++row) {
            if (std::string(profile.rows[row]).find(letter) != std::string::npos) {
                letters += letter;
                break;
            }
        }
    }
    return letters;
}

std::string hardEdgesOf(const LatheOutline& outline, const std::string& letters) {
    std::string hard;
    for (int k = 1; k < outline.count; ++k) {
        if (outline.vertices[k].point == outline.vertices[k - 1].point)
            hard += letters[outline.vertices[k].point];
    }
    return hard;
}

float length3(const float v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

TEST(Lathe, MeshSizesOfAllTwelveMeshes) {
    for (const LatheCase& c : latheCases()) {
        SCOPED_TRACE(c.name);
        ProfilePoint points[MaxProfilePoints];
        EXPECT_EQ(parseProfile(c.profile, points), c.points);
        const LatheOutline outline = buildLatheOutline(c.profile, c.xScale, c.yScale);
        EXPECT_EQ(outline.count, c.outlineVertices);
        const auto mesh = buildLatheMesh(c.profile, c.xScale, c.yScale, c.segments);
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->vertices.size(), static_cast<size_t>(c.vertices));
        EXPECT_EQ(mesh->indices.size(), static_cast<size_t>(3 * c.triangles));
        EXPECT_EQ(mesh->displayList, 0u);
        for (uint32_t index : mesh->indices) ASSERT_LT(index, mesh->vertices.size());
    }
}

TEST(Lathe, HardEdgesAreWhereTheOutlineTurnsSharply) {
    for (const LatheCase& c : latheCases()) {
        const LatheOutline outline = buildLatheOutline(c.profile, c.xScale, c.yScale);
        EXPECT_EQ(hardEdgesOf(outline, lettersOf(c.profile)), c.hardEdges) << c.name;
    }
}

TEST(Lathe, OutlineNormalsKeepTheLengthThatIncludesTheStepInT) {
    // box at scale 0.9: from "b" (row 1, t 0.04) to "e" (row 3, t 0.16) the step is (0, 1.8, 0.12).
    const LatheOutline box = buildLatheOutline(BoxProfile, 0.9f, 0.9f);
    ASSERT_EQ(box.count, 8);
    const OutlineVertex& eBefore = box.vertices[2];  // "e", on the side of the end face
    const OutlineVertex& eAfter = box.vertices[3];   // "e", on the side of the long face
    const float bToE = std::sqrt(1.8f * 1.8f + 0.12f * 0.12f);
    EXPECT_FLOAT_EQ(eBefore.normal[0], -1.8f / bToE);
    EXPECT_EQ(eBefore.normal[1], 0.0f);
    EXPECT_LT(length3(eBefore.normal), 0.999f);
    const float eToW = std::sqrt(12.15f * 12.15f + 0.72f * 0.72f);
    EXPECT_FLOAT_EQ(eAfter.normal[1], 12.15f / eToW);
    // A smooth bend averages its two sides and is then of unit length.
    const OutlineVertex& b = box.vertices[1];
    EXPECT_FLOAT_EQ(length3(b.normal), 1.0f);
    EXPECT_FLOAT_EQ(b.normal[0], -1.0f);
    // The poles point straight along the axis.
    EXPECT_EQ(box.vertices[0].normal[0], -1.0f);
    EXPECT_EQ(box.vertices[7].normal[0], 1.0f);
}

TEST(Lathe, PolesAndTheClosingRing) {
    for (const LatheCase& c : latheCases()) {
        SCOPED_TRACE(c.name);
        const auto mesh = buildLatheMesh(c.profile, c.xScale, c.yScale, c.segments);
        const int m = c.outlineVertices, s = c.segments;
        const MeshVertex& first = mesh->vertices[0];
        const MeshVertex& last = mesh->vertices[m - 1];
        EXPECT_EQ(first.texCoord[0], 0.0f);
        EXPECT_EQ(first.texCoord[1], 0.0f);
        EXPECT_EQ(last.texCoord[0], 1.0f);
        EXPECT_EQ(last.texCoord[1], 0.0f);
        EXPECT_EQ(first.position[1], 0.0f);
        EXPECT_EQ(last.position[1], 0.0f);

        // Ring r holds outline vertices 1 to M-2 from index M + (r-1)(M-2) on.
        for (int k = 1; k <= m - 2; ++k) {
            const MeshVertex& ring0 = mesh->vertices[k];
            const MeshVertex& closing = mesh->vertices[m + (s - 1) * (m - 2) + (k - 1)];
            EXPECT_EQ(ring0.texCoord[1], 0.0f);
            EXPECT_EQ(closing.texCoord[1], 1.0f);
            EXPECT_EQ(closing.texCoord[0], ring0.texCoord[0]);
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(closing.position[i], ring0.position[i]) << "vertex " << k;
                EXPECT_EQ(closing.normal[i], ring0.normal[i]) << "vertex " << k;
            }
        }
        // Each ring's fans close both ends on the two poles; no other vertex lies on the axis.
        int firstPoleUses = 0, lastPoleUses = 0;
        for (uint32_t index : mesh->indices) {
            firstPoleUses += index == 0;
            lastPoleUses += index == static_cast<uint32_t>(m - 1);
        }
        EXPECT_EQ(firstPoleUses, s);
        EXPECT_EQ(lastPoleUses, s);
    }
    const auto box = buildLatheMesh(BoxProfile, 0.9f, 0.9f, 4);
    EXPECT_FLOAT_EQ(box->vertices[0].position[0], -6.075f);
    EXPECT_FLOAT_EQ(box->vertices[7].position[0], 6.075f);
}

TEST(Lathe, BoxTurnsIntoASquarePrism) {
    const float sy = 0.9f;
    const auto box = buildLatheMesh(BoxProfile, 0.9f, sy, 4);
    // Outline vertices 3 and 4 are the corners "e" (long-face side) and "w"; ring r sits at r/4 turn.
    const float expected[4][2] = {{0, 1}, {-1, 0}, {0, -1}, {1, 0}};  // (y, z) of rings 1 to 4
    for (int r = 1; r <= 4; ++r) {
        const MeshVertex& e = box->vertices[8 + (r - 1) * 6 + 2];
        EXPECT_NEAR(e.position[1], 3 * sy * expected[r - 1][0], 1e-5f) << "ring " << r;
        EXPECT_NEAR(e.position[2], 3 * sy * expected[r - 1][1], 1e-5f) << "ring " << r;
        EXPECT_FLOAT_EQ(std::hypot(e.position[1], e.position[2]), 3 * sy);
    }
}

// The renderer culls back faces, so every triangle must wind counter-clockwise seen from the side
// its normals face.
TEST(Lathe, TrianglesWindCounterClockwiseSeenFromOutside) {
    for (const LatheCase& c : latheCases()) {
        const auto mesh = buildLatheMesh(c.profile, c.xScale, c.yScale, c.segments);
        int degenerate = 0;
        for (size_t i = 0; i < mesh->indices.size(); i += 3) {
            const MeshVertex* v[3];
            for (int j = 0; j < 3; ++j) v[j] = &mesh->vertices[mesh->indices[i + j]];
            float e1[3], e2[3], normalSum[3];
            for (int j = 0; j < 3; ++j) {
                e1[j] = v[1]->position[j] - v[0]->position[j];
                e2[j] = v[2]->position[j] - v[0]->position[j];
                normalSum[j] = v[0]->normal[j] + v[1]->normal[j] + v[2]->normal[j];
            }
            const float face[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                                   e1[0] * e2[1] - e1[1] * e2[0]};
            if (length3(face) < 1e-6f) {
                ++degenerate;  // the zero-area strip of a hard edge
                continue;
            }
            const float facing =
                face[0] * normalSum[0] + face[1] * normalSum[1] + face[2] * normalSum[2];
            EXPECT_GT(facing, 0.0f) << c.name << " triangle " << i / 3;
        }
        EXPECT_EQ(degenerate, 2 * c.segments * static_cast<int>(std::string(c.hardEdges).size()))
            << c.name;
    }
}

TEST(Lathe, TooFewPointsOrSegmentsMakeNoMesh) {
    const char* const twoPoints[] = {"a   b"};
    EXPECT_EQ(buildLatheMesh({twoPoints, 1}, 1, 1, 8), nullptr);
    EXPECT_EQ(buildLatheOutline({twoPoints, 1}, 1, 1).count, 0);
    EXPECT_EQ(buildLatheMesh(BoxProfile, 1, 1, 0), nullptr);
    // The fewest points that make a solid: a double cone, three points and one smooth bend.
    const char* const threePoints[] = {"a               c", "        b        "};
    ASSERT_EQ(buildLatheOutline({threePoints, 2}, 1, 1).count, 3);
    const auto cone = buildLatheMesh({threePoints, 2}, 1, 1, 3);
    ASSERT_NE(cone, nullptr);
    EXPECT_EQ(cone->vertices.size(), 3u + 3u * 1u);
    EXPECT_EQ(cone->indices.size(), 3u * 3u * 2u);
}

}  // namespace
