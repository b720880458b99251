// Placement matrices: axis rotations, products and the OpenGL layout.
#include <gtest/gtest.h>

#include <cmath>

#include "models/transforms.h"

namespace {

// Plain vector for these tests.
struct V3 {
    float x, y, z;
};

// Multiplies the matrix by a column vector, with m indexed as [row][column]; the expectations
// below rest on this convention.
V3 apply(const Mat3& r, V3 v) {
    return {r.m[0][0] * v.x + r.m[0][1] * v.y + r.m[0][2] * v.z,
            r.m[1][0] * v.x + r.m[1][1] * v.y + r.m[1][2] * v.z,
            r.m[2][0] * v.x + r.m[2][1] * v.y + r.m[2][2] * v.z};
}

// The tolerance absorbs the shortened angles: 1.570796 falls about 3e-7 short of a quarter turn,
// which leaves a cosine of that size where 0 is expected.
void expectNear(V3 actual, V3 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-6f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-6f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-6f) << what;
}

// Pins the sign of the angle for each axis. A transposed matrix would turn the other way and send
// +X to +Z under Ry.
TEST(AxisRotation, QuarterTurnsFollowTheRightHandRule) {
    const Mat3 ry = axisRotation(1.570796f, 0, 1, 0);
    expectNear(apply(ry, {1, 0, 0}), {0, 0, -1}, "Ry: +X to -Z");
    expectNear(apply(ry, {0, 0, 1}), {1, 0, 0}, "Ry: +Z to +X");
    const Mat3 rz = axisRotation(-1.570796f, 0, 0, 1);
    expectNear(apply(rz, {1, 0, 0}), {0, -1, 0}, "Rz: +X to -Y");
    expectNear(apply(rz, {0, 1, 0}), {1, 0, 0}, "Rz: +Y to +X");
    const Mat3 rx = axisRotation(1.570796f, 1, 0, 0);
    expectNear(apply(rx, {0, 1, 0}), {0, 0, 1}, "Rx: +Y to +Z");
}

// The axis is normalized before use; otherwise a length of 2 would scale the matrix terms and it
// would stop being a rotation.
TEST(AxisRotation, AxisLengthDoesNotMatterAndTheResultIsARotation) {
    const Mat3 unit = axisRotation(0.7f, 0, 0, 1);
    const Mat3 longer = axisRotation(0.7f, 0, 0, 2);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_FLOAT_EQ(unit.m[i][j], longer.m[i][j]);

    // A slanted axis: orthonormal rows, determinant 1, and the axis itself stays put.
    const Mat3 r = axisRotation(2.1f, 1, -2, 3);
    // Dot products of each pair of rows: 1 for a row with itself, 0 for two different rows.
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            const float dot = r.m[i][0] * r.m[j][0] + r.m[i][1] * r.m[j][1] + r.m[i][2] * r.m[j][2];
            EXPECT_NEAR(dot, i == j ? 1.0f : 0.0f, 1e-6f);
        }
    }
    // Orthonormal rows also allow a determinant of -1, which is a reflection, so the sign needs
    // this check of its own.
    const float det = r.m[0][0] * (r.m[1][1] * r.m[2][2] - r.m[1][2] * r.m[2][1]) -
                      r.m[0][1] * (r.m[1][0] * r.m[2][2] - r.m[1][2] * r.m[2][0]) +
                      r.m[0][2] * (r.m[1][0] * r.m[2][1] - r.m[1][1] * r.m[2][0]);
    EXPECT_NEAR(det, 1.0f, 1e-6f);
    expectNear(apply(r, {1, -2, 3}), {1, -2, 3}, "axis");
}

// multiply3x3(a, b) applied to v equals a applied to (b applied to v). The unit vectors test one
// column of the product each, and the last sample mixes all three.
TEST(Multiply3x3, TheProductAppliesTheRightFactorFirst) {
    const Mat3 rz = axisRotation(-1.570796f, 0, 0, 1);
    const Mat3 rx = axisRotation(-0.785398f, 1, 0, 0);
    const Mat3 product = multiply3x3(rz, rx);
    const V3 samples[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.3f, -1.2f, 2.5f}};
    for (const V3& v : samples) expectNear(apply(product, v), apply(rz, apply(rx, v)), "Rz(Rx v)");

    // Rotations about different axes do not commute, so the order shows.
    const Mat3 other = multiply3x3(rx, rz);
    // Here the element [0][1] is about 0.707 in product and 1 in other, a gap of 0.29, far beyond
    // rounding.
    EXPECT_GT(std::fabs(other.m[0][1] - product.m[0][1]), 0.1f);
}

TEST(ToGlMatrix, ColumnMajorWithTheTranslationLast) {
    // The diagonal of a 4x4 matrix stored in 16 floats sits at 0, 5, 10 and 15, the multiples of
    // 5.
    const GlMatrix identity = toGlMatrix(IdentityTransform);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(identity.m[i], i % 5 == 0 ? 1.0f : 0.0f) << i;

    // A rotation and a translation together, so that a mix-up between the two parts shows.
    PartTransform raised = {axisRotation(-1.570796f, 0, 0, 1), {0, 2, 0}};
    const GlMatrix gl = toGlMatrix(raised);
    EXPECT_EQ(gl.m[12], 0.0f);
    EXPECT_EQ(gl.m[13], 2.0f);
    EXPECT_EQ(gl.m[14], 0.0f);
    EXPECT_EQ(gl.m[15], 1.0f);
    // Element [row][column] moves to 4 * column + row, and the fourth entry of each rotation
    // column stays 0.
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(gl.m[4 * column + row], raised.rotation.m[row][column]);
        EXPECT_EQ(gl.m[4 * column + 3], 0.0f);
    }
    // A layout stored row by row would have R[0][1] here, which is +1 for this rotation, so the
    // sign tells the two apart.
    EXPECT_NEAR(gl.m[1], -1.0f, 1e-6f);  // R[1][0]: the mesh's +X turns to -Y
}

}  // namespace
