// The dimpled sphere: its size, the radii of its points and the direction of its faces.
#include <gtest/gtest.h>

#include <cmath>

#include "models/dimpled_sphere.h"

namespace {

// Measured from the origin, which is the centre of the ball.
float distance(const MeshVertex& v) {
    return std::sqrt(v.position[0] * v.position[0] + v.position[1] * v.position[1] +
                     v.position[2] * v.position[2]);
}

TEST(DimpledSphere, TwoHundredFortyFlatTrianglesWithNoSharedVertex) {
    const auto ball = buildDimpledSphere(1.75f, 0.8f);
    EXPECT_EQ(ball->indices.size(), 3u * 240u);
    // 240 triangles with three vertices of their own make 720. Sharing a corner would force
    // neighbouring faces to share a normal too, and the flat look would be lost.
    EXPECT_EQ(ball->vertices.size(), 720u);
    // OpenGL never hands out 0 as a display list name, so 0 means that no list has been compiled
    // for the mesh.
    EXPECT_EQ(ball->displayList, 0u);
    for (const MeshVertex& v : ball->vertices) {
        EXPECT_EQ(v.texCoord[0], 0.0f);
        EXPECT_EQ(v.texCoord[1], 0.0f);
    }
}

TEST(DimpledSphere, SurfacePointsOnTheSphereDimplesSunkInside) {
    const auto ball = buildDimpledSphere(1.75f, 0.8f);
    // Each triangle runs from two points on the sphere to the dimple point of its small face.
    for (size_t i = 0; i < ball->indices.size(); i += 3) {
        EXPECT_NEAR(distance(ball->vertices[ball->indices[i]]), 1.75f, 1e-5f) << i / 3;
        EXPECT_NEAR(distance(ball->vertices[ball->indices[i + 1]]), 1.75f, 1e-5f) << i / 3;
        // The second argument scales the radius for the dimple points: 1.75 * 0.8 = 1.4. The check
        // also fixes the corner order, with the sunk point third.
        EXPECT_NEAR(distance(ball->vertices[ball->indices[i + 2]]), 1.4f, 1e-5f) << i / 3;
    }
}

TEST(DimpledSphere, FaceNormalsPointOutward) {
    const auto ball = buildDimpledSphere(1.75f, 0.8f);
    for (size_t i = 0; i < ball->indices.size(); i += 3) {
        const MeshVertex* v[3];
        for (int j = 0; j < 3; ++j) v[j] = &ball->vertices[ball->indices[i + j]];
        const float* n = v[0]->normal;
        EXPECT_NEAR(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1.0f, 1e-5f);
        // The ball is centred on the origin, so a corner's position is also its outward direction,
        // and a positive dot product means the normal points away from the centre.
        const float outward =
            n[0] * v[0]->position[0] + n[1] * v[0]->position[1] + n[2] * v[0]->position[2];
        EXPECT_GT(outward, 0.0f) << "triangle " << i / 3;
        // All three corners must carry exactly the same normal for the face to be shaded flat.
        for (int j = 1; j < 3; ++j)
            for (int k = 0; k < 3; ++k) EXPECT_EQ(v[j]->normal[k], n[k]);
        // Counter-clockwise from outside: the winding agrees with the normal.
        float e1[3], e2[3];
        for (int k = 0; k < 3; ++k) {
            e1[k] = v[1]->position[k] - v[0]->position[k];
            e2[k] = v[2]->position[k] - v[0]->position[k];
        }
        // The cross product of the two edges from corner 0 points to the side from which the
        // corners run counter-clockwise. Swapping two corners would flip its sign.
        const float face[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                               e1[0] * e2[1] - e1[1] * e2[0]};
        EXPECT_GT(face[0] * n[0] + face[1] * n[1] + face[2] * n[2], 0.0f) << "triangle " << i / 3;
    }
}

}  // namespace
