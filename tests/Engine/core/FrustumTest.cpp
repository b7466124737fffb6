/*
 * Checks CZPH_Frustum against a known 90 degree view: points just either side of each plane,
 * outward plane normals of unit length, spheres, boxes, triangles and portal quads, planes built
 * from a field of view, and planes rebuilt through TransformPlanes. The frustum is made with Setup
 * then Update from a view matrix and a hand-built projection. Most tests run under ExactRoutines,
 * and the point test repeats under each square-root routine to show they agree. TransformVector4
 * is checked separately as a row vector times a matrix.
 */
#include "Engine/core/Frustum.h"
#include "tests/Engine/core/MathTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A left-handed perspective projection with a square view: x and y scale cot(fov / 2), z maps near..far.
Matrix4 Perspective(float fovRadians, float n, float f) {
    // For 90 degrees the cotangent is 1, so clip x and y equal view x and y and the side planes
    // fall at x = +-z and y = +-z.
    const float cot = 1.0f / std::tan(fovRadians / 2);
    const float q = f / (f - n);
    // Row-vector layout: the 1 in row 2, column 3 copies z into w, and row 3 holds the -n * q
    // offset for depth.
    return MatrixOf({cot, 0, 0, 0, 0, cot, 0, 0, 0, 0, q, 1, 0, 0, -n * q, 0});
}

// A 90 degree view from the origin along +z, near 1 and far 100: the side planes are x = +-z and y = +-z.
// The near plane comes out where z = near * q / (1 + q), q = far / (far - near), i.e. at z = 100 / 199.
CZPH_Frustum MakeFrustum(const Matrix4& view = Matrix4(true)) {
    CZPH_Frustum f;
    f.Setup(90.0f, 1.0f, 100.0f);
    // Setup is given degrees but the projection radians, both meaning 90 degrees; Update then
    // derives the world planes from view times projection.
    f.Update(view, Perspective(3.14159265f / 2, 1.0f, 100.0f));
    return f;
}

// Signed distance of a point from a plane; with these outward normals a positive value means
// outside.
float Distance(const Plane& p, const Vector3& v) {
    return p.a * v.x + p.b * v.y + p.c * v.z + p.d;
}

} // namespace

// At z = 10 the side planes sit at +-10, so 9.99 and 10.01 lie just either side; near sits near z
// = 0.5025 and far at 100.
TEST(Frustum, PointsJustInsideAndJustOutsideEachPlane) {
    struct Case { const char* what; Vector3 inside, outside; int32_t plane; };
    const Case cases[] = {
        {"left", {-9.99f, 0, 10}, {-10.01f, 0, 10}, CZPH_Frustum::kLeft},
        {"right", {9.99f, 0, 10}, {10.01f, 0, 10}, CZPH_Frustum::kRight},
        {"top", {0, 9.99f, 10}, {0, 10.01f, 10}, CZPH_Frustum::kTop},
        {"bottom", {0, -9.99f, 10}, {0, -10.01f, 10}, CZPH_Frustum::kBottom},
        {"near", {0, 0, 0.51f}, {0, 0, 0.49f}, CZPH_Frustum::kNear},
        {"far", {0, 0, 99.9f}, {0, 0, 100.1f}, CZPH_Frustum::kFar},
    };
    const SqrtFn routines[] = {SqrtX87, SqrtSSE};
    for (SqrtFn routine : routines) {
        // Selects the square-root routine for the scope, so the frustum built inside uses it.
        RoutineChoice choice(routine, MatrixMultiplyRoutine);
        const CZPH_Frustum f = MakeFrustum();
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            int32_t plane = -1;
            // A point inside leaves the plane out parameter untouched at -1; a rejected point
            // writes the index of the plane it fell outside.
            EXPECT_EQ(f.TestSphere(c.inside, 0.0f, &plane), 1);
            EXPECT_EQ(plane, -1);
            EXPECT_EQ(f.TestSphere(c.outside, 0.0f, &plane), 0);
            EXPECT_EQ(plane, c.plane);
            // A zero-size box must give the same verdict and plane as a zero-radius sphere.
            EXPECT_EQ(f.TestBox(c.inside, Vector3(0, 0, 0)), 1);
            EXPECT_EQ(f.TestBox(c.outside, Vector3(0, 0, 0), &plane), 0);
            EXPECT_EQ(plane, c.plane);
        }
        EXPECT_EQ(f.TestSphere(Vector3(0, 0, 10), 0.0f), 1);
        // Behind the camera at z = -10 is rejected.
        EXPECT_EQ(f.TestSphere(Vector3(0, 0, -10), 0.0f), 0);
    }
}

TEST(Frustum, UpdateLeavesUnitNormals) {
    ExactRoutines exact;
    const CZPH_Frustum f = MakeFrustum();
    for (int k = 0; k < CZPH_Frustum::kPlaneCount; ++k) {
        SCOPED_TRACE(k);
        const Plane& w = f.WorldPlane(k);
        const Plane& v = f.ViewPlane(k);
        EXPECT_NEAR(w.a * w.a + w.b * w.b + w.c * w.c, 1.0f, 1e-6f);
        EXPECT_NEAR(v.a * v.a + v.b * v.b + v.c * v.c, 1.0f, 1e-6f);
    }
    // The left world plane points outward to -x: a = -1/sqrt(2), and the far plane's d of -100
    // puts it at z = 100.
    EXPECT_NEAR(f.WorldPlane(CZPH_Frustum::kLeft).a, -0.70710678f, 1e-6f);
    EXPECT_NEAR(f.WorldPlane(CZPH_Frustum::kFar).d, -100.0f, 1e-3f);
}

// The centre (-13, 2, 10) lies (13 - 10) / sqrt(2), about 2.12, outside the left plane.
TEST(Frustum, SphereTouchingAPlaneFromOutsideIsAccepted) {
    ExactRoutines exact;
    const CZPH_Frustum f = MakeFrustum();
    const Vector3 centre(-13, 2, 10);
    const float outside = Distance(f.WorldPlane(CZPH_Frustum::kLeft), centre);
    ASSERT_GT(outside, 2.0f);
    int32_t plane = -1;
    // A radius equal to the distance counts as touching and is accepted; 0.1 percent less is
    // rejected against the left plane.
    EXPECT_EQ(f.TestSphere(centre, outside), 1);
    EXPECT_EQ(f.TestSphere(centre, outside * 0.999f, &plane), 0);
    EXPECT_EQ(plane, CZPH_Frustum::kLeft);
}

TEST(Frustum, BoxesAreTestedByTheirReachTowardsEachPlane) {
    ExactRoutines exact;
    const CZPH_Frustum f = MakeFrustum();
    struct Case { const char* what; Vector3 centre, half; int32_t visible; };
    // Distance of (-12, 0, 10) from the left plane is 2/sqrt(2), about 1.41; half-size (1.5, 1, 1)
    // reaches 2.5/sqrt(2), about 1.77, across it, while (0.5, 1, 0.5) reaches only 1/sqrt(2),
    // about 0.71.
    const Case cases[] = {
        {"reaches over the left plane", {-12, 0, 10}, {1.5f, 1, 1}, 1},
        {"stays left of it", {-12, 0, 10}, {0.5f, 1, 0.5f}, 0},
        {"wholly inside", {0, 0, 50}, {5, 5, 5}, 1},
        {"encloses the view", {0, 0, 0}, {500, 500, 500}, 1},
        {"behind the camera", {0, 0, -20}, {5, 5, 5}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(f.TestBox(c.centre, c.half), c.visible);
    }
}

TEST(Frustum, TrianglesAndPortalQuads) {
    ExactRoutines exact;
    const CZPH_Frustum f = MakeFrustum();
    struct TriangleCase { const char* what; Vector3 t[3]; int32_t visible; };
    const TriangleCase triangles[] = {
        {"lying on the left plane", {{-5, 0, 5}, {-10, 0, 10}, {-10, 3, 10}}, 0},
        {"straddling the left plane", {{-20, 0, 10}, {0, 0, 10}, {-20, 3, 10}}, 1},
        {"wholly above", {{0, 30, 10}, {5, 30, 10}, {0, 40, 10}}, 0},
        {"corners outside different planes", {{-30, 0, 10}, {30, 0, 10}, {0, 30, 10}}, 1},
    };
    for (const auto& c : triangles) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(f.TestTriangle(c.t), c.visible);
    }
    struct QuadCase { const char* what; Vector3 q[4]; int32_t visible; };
    const QuadCase quads[] = {
        {"straddling the left edge", {{-15, -1, 10}, {-5, -1, 10}, {-5, 1, 10}, {-15, 1, 10}}, 1},
        {"wholly left", {{-30, -1, 10}, {-20, -1, 10}, {-20, 1, 10}, {-30, 1, 10}}, 0},
        {"ahead beyond the far plane", {{-1, -1, 200}, {1, -1, 200}, {1, 1, 200}, {-1, 1, 200}}, 1},
        {"just behind the camera, across every side plane", {{-1, -1, -0.1f}, {1, -1, -0.1f}, {1, 1, -0.1f}, {-1, 1, -0.1f}}, 1},
        {"first triangle outside, second inside", {{-30, 0, 10}, {-20, 0, 10}, {-20, 5, 10}, {0, 5, 10}}, 1},
    };
    for (const auto& c : quads) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(f.TestQuad(c.q), c.visible);
    }
}

TEST(Frustum, SetupBuildsViewPlanesFromTheFieldOfView) {
    CZPH_Frustum f;
    // A near distance of 0 puts the left view plane through the origin, d = 0, with normal
    // (0.7071, 0, 0.7071) for a 45 degree half-angle.
    f.Setup(90.0f, 0.0f, 30000.0f);
    EXPECT_EQ(f.FieldOfView(), 90.0f);
    EXPECT_EQ(f.FarDistance(), 30000.0f);
    const Plane& left = f.ViewPlane(CZPH_Frustum::kLeft);
    EXPECT_NEAR(left.a, 0.7071f, 1e-4f);
    EXPECT_EQ(left.b, 0.0f);
    EXPECT_NEAR(left.c, 0.7071f, 1e-4f);
    EXPECT_EQ(left.d, 0.0f);
    EXPECT_EQ(f.ViewPlane(CZPH_Frustum::kFar).d, 30000.0f);
    // The near view plane faces back along -z and the far plane's d holds the far distance itself.
    EXPECT_EQ(f.ViewPlane(CZPH_Frustum::kNear).c, -1.0f);
}

// Through a portal the world planes are re-derived from the view-space planes; for the view the frustum
// was built with, the side and far planes come out as the rebuild made them.
TEST(Frustum, TransformPlanesMatchesUpdateForTheSameView) {
    ExactRoutines exact;
    Matrix4 turn, view, translate;
    turn.RotationY(0.3f);
    translate.MakeTranslationXYZ(-100, 5, -40);
    // The view translates then turns, giving a frustum away from the origin, so the two paths are
    // compared on general planes.
    MatrixMultiply(view, translate, turn);
    const CZPH_Frustum built = MakeFrustum(view);
    CZPH_Frustum moved = built;
    moved.TransformPlanes(view);
    // The near plane is left out of the comparison; only these five are expected to match.
    const int planes[] = {CZPH_Frustum::kLeft, CZPH_Frustum::kRight, CZPH_Frustum::kTop, CZPH_Frustum::kBottom,
                          CZPH_Frustum::kFar};
    for (int k : planes) {
        SCOPED_TRACE(k);
        const Plane& a = built.WorldPlane(k);
        const Plane& b = moved.WorldPlane(k);
        EXPECT_NEAR(a.a, b.a, 1e-5f);
        EXPECT_NEAR(a.b, b.b, 1e-5f);
        EXPECT_NEAR(a.c, b.c, 1e-5f);
        // d is compared more loosely than the normals because its size grows with the 100-unit
        // translation.
        EXPECT_NEAR(a.d, b.d, 1e-3f);
    }
}

TEST(TransformVector4, RowVectorTimesMatrix) {
    const Matrix4 m = MatrixOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    const float v[4] = {1, 0, -1, 2};
    float out[4];
    TransformVector4(out, m, v);
    // out[j] is the sum over rows of v[i] * m[i][j]: 1 * row 0 - row 2 + 2 * row 3, so out[0] = 1
    // - 9 + 26 = 18.
    EXPECT_EQ(out[0], 1 - 9 + 26.0f);
    EXPECT_EQ(out[1], 2 - 10 + 28.0f);
    EXPECT_EQ(out[2], 3 - 11 + 30.0f);
    EXPECT_EQ(out[3], 4 - 12 + 32.0f);
}
