/*
 * Checks the geometry helpers on small cases with known answers: ray against triangle, sphere and
 * oriented box; overlap of axis-aligned and oriented unit boxes; clipping a segment to a box and
 * its out codes; point-in-triangle, closest points on segments and triangle edges; and the order
 * of box corners. Each table row names the edge case it pins down, and edges, corners and the
 * tolerance bands either side are checked. ExactRoutines is used where the results depend on the
 * routines it selects.
 */
#include "Engine/core/Geometry.h"
#include "tests/Engine/core/MathTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const Vector3 kT0(0, 0, 0), kT1(1, 0, 0), kT2(0, 1, 0);   // normal (t1 - t0) x (t2 - t0) is +z

// A transform with a turn about z and its translation set in row 3, matching the row-vector
// layout.
Matrix4 BoxAt(float x, float y, float z, float turnZ = 0.0f) {
    Matrix4 m;
    m.RotationZ(turnZ);
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

} // namespace

TEST(Geometry, RayTriangleHitsEdgesAndRefusesParallelRays) {
    ExactRoutines exact;
    struct Case { const char* what; Vector3 origin, dir; int32_t hit; float t, u, v; };
    const Case cases[] = {
        {"through the inside", {0.25f, 0.25f, -5}, {0, 0, 1}, 1, 5, 0.25f, 0.25f},
        {"on the edge t0-t1", {0.5f, 0, -5}, {0, 0, 1}, 1, 5, 0.5f, 0},
        {"on the edge t1-t2", {0.5f, 0.5f, -5}, {0, 0, 1}, 1, 5, 0.5f, 0.5f},
        {"on the edge t2-t0", {0, 0.5f, -5}, {0, 0, 1}, 1, 5, 0, 0.5f},
        {"on the corner t0", {0, 0, -5}, {0, 0, 1}, 1, 5, 0, 0},
        {"just outside the edge t0-t1", {0.5f, -0.001f, -5}, {0, 0, 1}, 0, 0, 0, 0},
        {"just outside the edge t1-t2", {0.5f, 0.501f, -5}, {0, 0, 1}, 0, 0, 0, 0},
        {"parallel in the plane", {-1, 0.25f, 0}, {1, 0, 0}, 0, 0, 0, 0},
        {"parallel above the plane", {-1, 0.25f, 1}, {1, 0, 0}, 0, 0, 0, 0},
        {"tilted by less than the tolerance", {-1, 0.25f, 0}, {1, 0, 0.000005f}, 0, 0, 0, 0},
        {"tilted by more than the tolerance", {-12.25f, 0.25f, -0.00125f}, {1, 0, 0.0001f}, 1, 12.5f, 0.25f, 0.25f},
        {"against the normal", {0.25f, 0.25f, 5}, {0, 0, -1}, 0, 0, 0, 0},
        {"triangle behind the origin", {0.25f, 0.25f, 5}, {0, 0, 1}, 1, -5, 0.25f, 0.25f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        float t = 0, u = 0, v = 0;
        ASSERT_EQ(RayIntersectTriangle(c.origin, c.dir, kT0, kT1, kT2, t, u, v), c.hit);
        if (c.hit) {
            EXPECT_NEAR(t, c.t, 2e-3f);
            EXPECT_NEAR(u, c.u, 1e-3f);
            EXPECT_NEAR(v, c.v, 1e-3f);
        }
    }
}

TEST(Geometry, BoxOverlapCountsTouchingWithinTheTolerance) {
    const Vector3 unit(1, 1, 1), origin(0, 0, 0);
    struct AabbCase { const char* what; Vector3 centreB; int32_t overlap; };
    const AabbCase aabbs[] = {
        {"centres exactly 2 apart on x", {2, 0, 0}, 1},
        {"a hair further on x", {2.0001f, 0, 0}, 0},
        {"exactly 2 apart on z", {0, 0, -2}, 1},
        {"apart on y only", {0.5f, 2.5f, 0.5f}, 0},
        {"same centre", {0, 0, 0}, 1},
    };
    for (const auto& c : aabbs) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TestAABBOverlap(origin, unit, c.centreB, unit), c.overlap);
    }
    const float r2 = std::sqrt(2.0f);
    struct ObbCase { const char* what; Matrix4 b; int32_t overlap; };
    const ObbCase obbs[] = {
        {"aligned, gap below the tolerance", BoxAt(2.000005f, 0, 0), 1},
        {"aligned, gap above the tolerance", BoxAt(2.00002f, 0, 0), 0},
        {"aligned, overlapping", BoxAt(1.5f, 0.5f, -0.5f), 1},
        {"turned 45 degrees, corner touching", BoxAt(1 + r2, 0, 0, 0.785398163f), 1},
        {"turned 45 degrees, corner apart", BoxAt(1.001f + r2, 0, 0, 0.785398163f), 0},
        {"turned 45 degrees, apart on a diagonal", BoxAt(1.8f + r2 / 2, 1.8f + r2 / 2, 0, 0.785398163f), 0},
        {"turned 45 degrees, inside", BoxAt(0.5f, 0.5f, 0.5f, 0.785398163f), 1},
    };
    for (const auto& c : obbs) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TestOBBOverlap(origin, unit, c.b, unit), c.overlap);
    }
}

TEST(Geometry, RaySphere) {
    ExactRoutines exact;
    struct Case { const char* what; Vector3 origin, dir; float maxDist; int32_t hit; float fraction; Vector3 point; };
    const Case cases[] = {
        {"along the line to the centre", {0, 0, 0}, {1, 0, 0}, 20, 1, 0.45f, {9, 0, 0}},
        {"maximum just past the surface", {0, 0, 0}, {1, 0, 0}, 9.5f, 1, 9.0f / 9.5f, {9, 0, 0}},
        {"maximum short of the surface", {0, 0, 0}, {1, 0, 0}, 8.5f, 0, 0, {}},
        {"maximum far short of the sphere", {0, 0, 0}, {1, 0, 0}, 5, 0, 0, {}},
        {"passing beside", {0, 2, 0}, {1, 0, 0}, 20, 0, 0, {}},
        {"inside, centre ahead", {9.5f, 0, 0.5f}, {1, 0, 0}, 20, 1, 0, {9.5f, 0, 0.5f}},
        {"inside, centre behind", {10.5f, 0, 0}, {1, 0, 0}, 20, 0, 0, {}},
        {"pointing away", {0, 0, 0}, {-1, 0, 0}, 20, 0, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        float fraction = -1;
        Vector3 point(-1, -1, -1);
        ASSERT_EQ(RayIntersectSphere(c.origin, c.dir, c.maxDist, 10, 0, 0, 1, fraction, point), c.hit);
        if (c.hit) {
            EXPECT_NEAR(fraction, c.fraction, 1e-6f);
            ExpectVectorNear(point, c.point, 1e-5f);
        }
    }
}

TEST(Geometry, RayOrientedBox) {
    struct Case { const char* what; Matrix4 box; Vector3 origin, dir; int32_t hit; float distance; };
    const Case cases[] = {
        {"straight at a face", BoxAt(10, 0, 0), {0, 0, 0}, {1, 0, 0}, 1, 9},
        {"from inside, to the exit face", BoxAt(10, 0, 0), {10, 0, 0}, {1, 0, 0}, 1, 1},
        {"parallel to a slab, outside it", BoxAt(10, 0, 0), {0, 5, 0}, {1, 0, 0}, 0, 0},
        {"parallel to a slab, inside it", BoxAt(10, 0, 0), {0, 0.5f, 0}, {1, 0, 0}, 1, 9},
        {"box behind the origin", BoxAt(10, 0, 0), {0, 0, 0}, {-1, 0, 0}, 0, 0},
        {"passing beside", BoxAt(10, 0, 0), {0, 0, 0}, {0.8f, 0.6f, 0}, 0, 0},
        {"turned box, at its corner", BoxAt(10, 0, 0, 0.785398163f), {0, 0, 0}, {1, 0, 0}, 1, 10 - std::sqrt(2.0f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        float distance = -1;
        ASSERT_EQ(RayIntersectOBB(c.box, 1, 1, 1, c.origin, c.dir, distance), c.hit);
        if (c.hit) {
            EXPECT_NEAR(distance, c.distance, 1e-5f);
        }
    }
}

TEST(Geometry, SegmentClippedToBox) {
    const Vector3 mn(-1, -1, -1), mx(1, 1, 1);
    struct Case { const char* what; Vector3 p0, p1; int32_t hit; Vector3 out; };
    const Case cases[] = {
        {"p0 inside", {0.5f, 0, 0}, {5, 5, 5}, 1, {0.5f, 0, 0}},
        {"p1 inside gives p1", {-5, 0, 0}, {0.5f, 0.5f, 0}, 1, {0.5f, 0.5f, 0}},
        {"both beyond +x", {2, 0, 0}, {3, 5, 0}, 0, {}},
        {"through the -x face", {-5, 0, 0}, {5, 0, 0}, 1, {-1, 0, 0}},
        {"through the +y face", {0, 5, 0.5f}, {0, -5, 0.5f}, 1, {0, 1, 0.5f}},
        {"through the -z face after missing the x face", {-3, 0, -3}, {3, 0, 3}, 1, {-1, 0, -1}},
        {"past a corner", {-3, 0, 0}, {0, 3, 0}, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Vector3 out(9, 9, 9);
        ASSERT_EQ(ClipSegmentToBox(mn, mx, c.p0, c.p1, out), c.hit);
        if (c.hit)
            ExpectVectorNear(out, c.out, 1e-6f);
    }
    // Out codes combine one bit per face crossed, so a point outside two faces gives a sum of two
    // bits.
    EXPECT_EQ(ComputeOutCode(mn, mx, Vector3(2, 0, -2)), 17);
    EXPECT_EQ(ComputeOutCode(mn, mx, Vector3(-2, 2, 2)), 2 + 4 + 32);
    // A point on the box boundary gets code 0, counting as inside.
    EXPECT_EQ(ComputeOutCode(mn, mx, Vector3(1, -1, 1)), 0);
}

TEST(Geometry, PointsAndTriangles) {
    ExactRoutines exact;
    const Vector3 tri[3] = {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}};
    struct InsideCase { const char* what; Vector3 p; int32_t inside; };
    const InsideCase inside[] = {
        {"a corner", {0, 0, 0}, 0}, {"on an edge", {2, 0, 0}, 0}, {"well inside", {1, 1, 0}, 1},
        {"just inside an edge, within the sliver", {2, 0.00005f, 0}, 0}, {"just inside an edge, beyond the sliver", {2, 0.001f, 0}, 1}, {"outside", {3, 3, 0}, 0},
    };
    for (const auto& c : inside) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PointInTriangle(c.p, tri), c.inside);
    }
    struct ClosestCase { const char* what; Vector3 a, b, p, out; };
    const ClosestCase closest[] = {
        {"beyond b", {0, 0, 0}, {2, 0, 0}, {5, 1, 0}, {2, 0, 0}},
        {"before a", {0, 0, 0}, {2, 0, 0}, {-1, 1, 0}, {0, 0, 0}},
        {"beside the middle", {0, 0, 0}, {2, 0, 0}, {1, 3, 7}, {1, 0, 0}},
    };
    for (const auto& c : closest) {
        SCOPED_TRACE(c.what);
        Vector3 out;
        ClosestPointOnSegment(c.a, c.b, c.p, out);
        ExpectVectorNear(out, c.out, 1e-6f);
    }
    Vector3 out;
    // (3, 3, 1) projects to the hypotenuse point (2, 2, 0): the z offset off the triangle's plane
    // does not shift it.
    ClosestPointOnTriangleEdges(tri, Vector3(3, 3, 1), out);
    ExpectVectorNear(out, Vector3(2, 2, 0), 1e-6f);
    ClosestPointOnTriangleEdges(tri, Vector3(-1, 2, 0), out);
    ExpectVectorNear(out, Vector3(0, 2, 0), 1e-6f);
}

TEST(Geometry, BoxCornersInTheirOrder) {
    Vector3 corners[8];
    GetBoxCorners(Matrix4(true), Vector3(1, 2, 3), corners);
    // Index bits pick signs: bit 0 flips x to +, bit 1 flips y to +, bit 2 flips z to -, so corner
    // 0 is (-x, -y, +z).
    ExpectVectorNear(corners[0], Vector3(-1, -2, 3), 0);
    ExpectVectorNear(corners[1], Vector3(1, -2, 3), 0);
    ExpectVectorNear(corners[2], Vector3(-1, 2, 3), 0);
    ExpectVectorNear(corners[4], Vector3(-1, -2, -3), 0);
    ExpectVectorNear(corners[7], Vector3(1, 2, -3), 0);
    GetBoxCorners(BoxAt(10, 20, 30), Vector3(1, 2, 3), corners);
    // The translation (10, 20, 30) is added after the half-size offsets: (-1, -2, 3) becomes (9,
    // 18, 33).
    ExpectVectorNear(corners[0], Vector3(9, 18, 33), 0);
}
