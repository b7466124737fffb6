/*
 * Checks the renderer's matrix builders against hand-worked results: look-at views, perspective
 * projections with and without a pixel offset, planar shadow projection, and growth of
 * axis-aligned bounds. Matrices are used as row vector times matrix, so translation sits in the
 * bottom row and a point's j-th coordinate is the sum of v[i] * m[i][j]. Table-driven cases run
 * under SCOPED_TRACE so a failure names its case.
 */
#include "renderer/RenderMatrices.h"
#include "tests/Engine/core/MathTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(RenderMatrices, LookAt) {
    ExactRoutines exact;
    struct Case { const char* what; Vector3 eye, target, up; plat::HRESULT result; Matrix4 expected; };
    // With an up vector parallel to the view, the straight-down case from (0,10,0) shows the
    // fallback: world +z becomes view y and a point's view z is 10 - y, so the target lands 10
    // ahead. An eye sitting on its target is refused with E_INVALIDARG.
    const Case cases[] = {
        {"along +z from the origin", {0, 0, 0}, {0, 0, 1}, {0, 1, 0}, plat::S_OK, Matrix4(true)},
        {"along +z from elsewhere", {1, 2, 3}, {1, 2, 4}, {0, 1, 0}, plat::S_OK,
         MatrixOf({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, -2, -3, 1})},
        {"up along the view falls back to +y", {0, 0, 0}, {0, 0, 1}, {0, 0, 5}, plat::S_OK, Matrix4(true)},
        {"straight down falls back to +z", {0, 10, 0}, {0, 0, 0}, {0, 1, 0}, plat::S_OK,
         MatrixOf({1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 10, 1})},
        {"eye on the target", {4, 4, 4}, {4, 4, 4}, {0, 1, 0}, plat::E_INVALIDARG, Matrix4(false)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Matrix4 out(false);
        ASSERT_EQ(BuildLookAtMatrix(out, c.eye, c.target, c.up), c.result);
        ExpectMatrixNear(out, c.expected, 1e-6f);
    }
    // Any look-at puts the target straight ahead at its distance and keeps up above.
    Matrix4 view;
    const Vector3 eye(3, 4, 5), target(-2, 1, 7);
    ASSERT_EQ(BuildLookAtMatrix(view, eye, target, Vector3(0, 1, 0)), plat::S_OK);
    Vector3 out;
    // The target is (-5, -3, 2) away from the eye, so it lands on the view z axis at sqrt(25 + 9 +
    // 4) = sqrt(38).
    ExpectVectorNear(Vector3TransformPoint(out, view, target), Vector3(0, 0, std::sqrt(38.0f)), 1e-5f);
    // A point one unit above the eye must still come out mostly upward in view space, even though
    // this view is tilted.
    EXPECT_GT(Vector3TransformPoint(out, view, Vector3(3, 5, 5)).y, 0.8f);
}

TEST(RenderMatrices, PerspectiveOffCenterAndOffset) {
    Matrix4 m(false);
    // With near 1 and far 2, the z column holds far / (far - near) = 2 and -near * far / (far -
    // near) = -2, and m[2][3] = 1 copies view z into w.
    BuildPerspectiveOffCenter(m, -1, 1, 1, -1, 1, 2);
    ExpectMatrixNear(m, MatrixOf({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 1, 0, 0, -2, 0}), 1e-6f);

    const float fov = 1.2f, aspect = 4.0f / 3.0f, cot = 1.0f / std::tan(fov / 2);
    struct Case { const char* what; float dx, dy; float m31, m32; };
    // A shift of dx pixels sets m[2][0] to -2 * dx / width, and dy sets m[2][1] to -2 * dy /
    // height: one pixel across 512 gives -2/512 and two pixels down across 256 give -4/256. The
    // other entries match the unshifted projection, for example 1000/999 for near 1 and far 1000.
    const Case cases[] = {
        {"no shift", 0, 0, 0, 0},
        {"one pixel right", 1, 0, -2.0f / 512, 0},
        {"two pixels down", 0, 2, 0, -4.0f / 256},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BuildPerspectiveOffset(m, fov, aspect, 1, 1000, c.dx, c.dy, 512, 256);
        EXPECT_NEAR(m.m[0][0], cot / aspect, 1e-5f);
        EXPECT_NEAR(m.m[1][1], cot, 1e-5f);
        EXPECT_NEAR(m.m[2][0], c.m31, 1e-6f);
        EXPECT_NEAR(m.m[2][1], c.m32, 1e-6f);
        EXPECT_NEAR(m.m[2][2], 1000.0f / 999.0f, 1e-6f);
        EXPECT_EQ(m.m[2][3], 1.0f);
        EXPECT_NEAR(m.m[3][2], -1000.0f / 999.0f, 1e-5f);
    }

    struct Untouched { const char* what; float fov, n, f; };
    // Near 10 with far 10.005, or a 0.001 field of view, must leave the identity passed in exactly
    // as it was; the zero tolerance below checks this.
    const Untouched untouched[] = {{"near meets far", 1.2f, 10, 10.005f}, {"no field of view", 0.001f, 1, 100}};
    for (const auto& c : untouched) {
        SCOPED_TRACE(c.what);
        Matrix4 kept(true);
        BuildPerspectiveOffset(kept, c.fov, aspect, c.n, c.f, 0, 0, 512, 256);
        ExpectMatrixNear(kept, Matrix4(true), 0.0f);
    }
}

TEST(RenderMatrices, ShadowFlattensOntoThePlane) {
    struct Case { const char* what; float light[4]; Vector3 point, shadow; };
    // The plane is y = 0. A light with w 0 acts as a direction: from (0,2,0) the slanted sun
    // (1,-1,0) travels 2 in x before it reaches the plane. A light with w 1 acts as a point: the
    // line from (0,10,0) through (1,5,0) meets y = 0 at x = 2.
    const Case cases[] = {
        {"sun straight above", {0, -1, 0, 0}, {3, 7, -2}, {3, 0, -2}},
        {"slanted sun", {1, -1, 0, 0}, {0, 2, 0}, {2, 0, 0}},
        {"lamp above", {0, 10, 0, 1}, {1, 5, 0}, {2, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Matrix4 m;
        BuildShadowMatrix(m, Plane{0, 1, 0, 0}, c.light);
        const float v[4] = {c.point.x, c.point.y, c.point.z, 1};
        float out[4];
        // Row vector times matrix; the division by w that follows needs w to be nonzero.
        for (int j = 0; j < 4; ++j)
            out[j] = v[0] * m.m[0][j] + v[1] * m.m[1][j] + v[2] * m.m[2][j] + v[3] * m.m[3][j];
        ASSERT_NE(out[3], 0.0f);
        ExpectVectorNear(Vector3(out[0] / out[3], out[1] / out[3], out[2] / out[3]), c.shadow, 1e-6f);
    }
}

TEST(RenderMatrices, BoundsGrowAxisByAxis) {
    // The box starts inverted, so the first point becomes both corners.
    Vector3 mn(1e30f, 1e30f, 1e30f), mx(-1e30f, -1e30f, -1e30f);
    ExpandBounds(Vector3(1, 2, 3), mn, mx);
    ExpectVectorNear(mn, Vector3(1, 2, 3), 0);
    ExpectVectorNear(mx, Vector3(1, 2, 3), 0);
    ExpandBounds(Vector3(-1, 5, 3), mn, mx);
    ExpectVectorNear(mn, Vector3(-1, 2, 3), 0);
    ExpectVectorNear(mx, Vector3(1, 5, 3), 0);
    // Merging a whole box widens each axis on its own: min y drops to -4, min z to 0 and max z
    // rises to 9, while x already covers [0, 0.5].
    MergeBounds(Vector3(0, -4, 0), Vector3(0.5f, 0, 9), mn, mx);
    ExpectVectorNear(mn, Vector3(-1, -4, 0), 0);
    ExpectVectorNear(mx, Vector3(1, 5, 9), 0);
}
