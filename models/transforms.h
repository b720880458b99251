// Placement matrices: the rotation-and-translation that puts a mesh inside its model, and the
// three small operations it is built from. The entity renderer uses the same operations to place
// an entity's model in the world. Rotations are row-major, right-handed, angles in radians.
#pragma once

struct Mat3 {
    float m[3][3];  // m[row][column]
};

// A point p of a part's mesh, as a column vector, lands at rotation * p + translation.
struct PartTransform {
    Mat3 rotation;
    float translation[3];
};

// Sixteen floats in OpenGL's column-major order, ready for glMultMatrixf.
struct GlMatrix {
    float m[16];
};

constexpr Mat3 IdentityMatrix = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
constexpr PartTransform IdentityTransform = {IdentityMatrix, {0, 0, 0}};

// The rotation by angle about the axis (x, y, z), which may have any non-zero length.
Mat3 axisRotation(float angle, float x, float y, float z);
// a * b: applied to a vector, b acts first and a second.
Mat3 multiply3x3(const Mat3& a, const Mat3& b);
GlMatrix toGlMatrix(const PartTransform& transform);
