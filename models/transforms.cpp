// Placement matrices: axis rotations, their products and the conversion for OpenGL.
#include "models/transforms.h"

#include <cmath>

// Rodrigues' formula: c times the identity, plus f times the axis's outer product, plus s times
// its cross-product matrix. A quarter turn about z gives rows (0,-1,0), (1,0,0), (0,0,1), taking x
// to y.
Mat3 axisRotation(float angle, float x, float y, float z) {
    // The formula needs a unit axis; a zero one would turn the entries into NaN.
    const float length = std::sqrt(x * x + y * y + z * z);
    x /= length;
    y /= length;
    z /= length;
    const float c = std::cos(angle), s = std::sin(angle), f = 1.0f - c;
    return {{
        {c + x * x * f,     x * y * f - z * s, x * z * f + y * s},
        {x * y * f + z * s, c + y * y * f,     y * z * f - x * s},
        {x * z * f - y * s, y * z * f + x * s, c + z * z * f    },
    }};
}

Mat3 multiply3x3(const Mat3& a, const Mat3& b) {
    Mat3 product;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            product.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
        }
    }
    return product;
}

GlMatrix toGlMatrix(const PartTransform& transform) {
    GlMatrix gl;
    for (int column = 0; column < 3; ++column) {
        // Swaps row-major for column-major: rotation.m[0][1] lands in gl.m[4].
        for (int row = 0; row < 3; ++row) gl.m[4 * column + row] = transform.rotation.m[row][column];
        gl.m[4 * column + 3] = 0.0f;
    }
    // Translation fills the fourth column, and the bottom row 0, 0, 0, 1 keeps the transform
    // affine.
    for (int row = 0; row < 3; ++row) gl.m[12 + row] = transform.translation[row];
    gl.m[15] = 1.0f;
    return gl;
}
