// Mesh buffers: which vertices addVertex shares and the order triangles are stored in.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "models/mesh.h"

namespace {

// Checks that addVertex returns the index of a stored vertex when its eight floats compare equal,
// and otherwise appends the new one and returns its index. Corner is the sample vertex two of the
// tests start from. The tests begin with an empty Mesh, so expected indices count from 0.
const MeshVertex Corner = {{1, 2, 3}, {0, 0, 1}, {0.25f, 0.5f}};

TEST(MeshVertices, IdenticalValuesShareOneVertex) {
    Mesh mesh;
    EXPECT_EQ(addVertex(mesh, Corner), 0u);
    EXPECT_EQ(addVertex(mesh, {{4, 5, 6}, {0, 1, 0}, {0, 0}}), 1u);
    EXPECT_EQ(addVertex(mesh, Corner), 0u);
    EXPECT_EQ(mesh.vertices.size(), 2u);
}

TEST(MeshVertices, AnyDifferingComponentMakesANewVertex) {
    // One case per component, each changed from Corner in that component alone.
    for (int component = 0; component < 8; ++component) {
        Mesh mesh;
        addVertex(mesh, Corner);
        float values[8];
        // The copy treats a MeshVertex as eight floats in a row, so the loop can reach a component
        // by number. Adding 0.125 is exact for these values.
        std::memcpy(values, &Corner, sizeof values);
        values[component] += 0.125f;
        MeshVertex changed;
        std::memcpy(&changed, values, sizeof changed);
        EXPECT_EQ(addVertex(mesh, changed), 1u) << "component " << component;
        EXPECT_EQ(mesh.vertices.size(), 2u) << "component " << component;
    }
}

TEST(MeshVertices, SignedZerosMatchAndNaNNeverDoes) {
    Mesh mesh;
    const uint32_t positive = addVertex(mesh, {{0.0f, 0.0f, 1}, {0.0f, 1, 0}, {0.0f, 0.0f}});
    EXPECT_EQ(addVertex(mesh, {{-0.0f, -0.0f, 1}, {-0.0f, 1, 0}, {-0.0f, -0.0f}}), positive);
    EXPECT_EQ(mesh.vertices.size(), 1u);

    const MeshVertex undefined = {{NAN, 0, 0}, {0, 0, 1}, {0, 0}};
    // NaN compares unequal even to itself, so both calls append: one vertex from the zeros plus
    // these two makes 3.
    const uint32_t first = addVertex(mesh, undefined);
    EXPECT_NE(addVertex(mesh, undefined), first);
    EXPECT_EQ(mesh.vertices.size(), 3u);
}

TEST(MeshTriangles, IndicesKeepTheirOrder) {
    Mesh mesh;
    addTriangle(mesh, 2, 0, 1);
    // The repeated index 1 is stored as given, not dropped as a degenerate triangle.
    addTriangle(mesh, 1, 1, 3);
    const std::vector<uint32_t> expected = {2, 0, 1, 1, 1, 3};
    EXPECT_EQ(mesh.indices, expected);
}

}  // namespace
