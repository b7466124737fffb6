/*
 * Tests the quaternion slerp and the four-component lerp, each writing into an output argument and
 * returning it. Slerp is checked at its end points and at points between, across the sign of the
 * dot product, for near-equal inputs, and with the output aliasing the first input. The cubic
 * Bezier is checked against hand-computed Bernstein sums.
 */
#include "Engine/model/QuaternionMath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr float kPi = 3.14159265f;

// Compares component by component; a tolerance of 0 demands an exact match.
void ExpectQuaternionNear(const Quaternion& q, const Quaternion& e, float tolerance) {
    EXPECT_NEAR(q.x, e.x, tolerance);
    EXPECT_NEAR(q.y, e.y, tolerance);
    EXPECT_NEAR(q.z, e.z, tolerance);
    EXPECT_NEAR(q.w, e.w, tolerance);
}

// A rotation about y in half-angle form: sine in y, cosine in w.
Quaternion AboutY(float angle) { return Quaternion{0, std::sin(angle / 2), 0, std::cos(angle / 2)}; }

} // namespace

TEST(QuaternionSlerp, EndPointsAndMidPoints) {
    const Quaternion identity{0, 0, 0, 1};
    // A unit quaternion, with components proportional to 1, 2, 3, 4 over the square root of 30.
    const Quaternion oblique{0.1825742f, 0.3651484f, 0.5477226f, 0.7302967f};
    struct Case { const char* what; Quaternion a, b; float t; Quaternion expected; float tolerance; };
    const Case cases[] = {
        {"t 0 gives a exactly", AboutY(kPi / 2), oblique, 0.0f, AboutY(kPi / 2), 0.0f},
        {"t 1 gives b exactly", AboutY(kPi / 2), oblique, 1.0f, oblique, 0.0f},
        {"t 1 gives -b on the far side", identity, Quaternion{0, 0, -0.6f, -0.8f}, 1.0f, Quaternion{0, 0, 0.6f, 0.8f}, 0.0f},
        {"half way from a quarter turn to the identity", AboutY(kPi / 2), identity, 0.5f, AboutY(kPi / 4), 1e-6f},
        {"a quarter of the way", identity, AboutY(kPi * 0.8f), 0.25f, AboutY(kPi * 0.2f), 1e-6f},
        {"opposite signs of one rotation", identity, Quaternion{0, 0, 0, -1}, 0.5f, identity, 0.0f},
        {"nearly equal rotations blend linearly", AboutY(0.001f), AboutY(0.0012f), 0.5f, AboutY(0.0011f), 1e-6f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Quaternion out;
        // The far-side case has a dot product of -0.8 with the identity, so b is negated and t = 1
        // gives (0, 0, 0.6, 0.8). With an exact identity and -identity, negation makes both ends
        // equal, so the midpoint is exact.
        ExpectQuaternionNear(QuaternionSlerp(out, c.a, c.b, c.t), c.expected, c.tolerance);
        Quaternion aliased = c.a;
        // The output may be the same object as a; the result must not change.
        ExpectQuaternionNear(QuaternionSlerp(aliased, aliased, c.b, c.t), c.expected, c.tolerance);
    }
}

TEST(Vector4Lerp, BlendsEachComponent) {
    const Quaternion a{0, 1, 2, 3}, b{4, 5, 6, 7};
    Quaternion out;
    ExpectQuaternionNear(Vector4Lerp(out, a, b, 0.0f), a, 0);
    ExpectQuaternionNear(Vector4Lerp(out, a, b, 1.0f), b, 0);
    // At t = 0.25 each component moves a quarter of the gap of 4, so each rises by 1.
    ExpectQuaternionNear(Vector4Lerp(out, a, b, 0.25f), Quaternion{1, 2, 3, 4}, 0);
}

// Bernstein weights at t are (1-t)^3, 3t(1-t)^2, 3t^2(1-t) and t^3, so t = 0 and t = 1 return the
// end points exactly.
TEST(Vector3BezierCubic, PassesThroughItsEndControlPoints) {
    const BezierControl curve{{{0, 0, 0}, {1, 2, 0}, {3, 2, -1}, {4, 0, 8}}};
    struct Case { const char* what; float t; Vector3 expected; };
    const Case cases[] = {
        {"start", 0.0f, {0, 0, 0}},
        {"end", 1.0f, {4, 0, 8}},
        // (p0 + 3 p1 + 3 p2 + p3) / 8
        {"middle", 0.5f, {(0 + 3 + 9 + 4) / 8.0f, (0 + 6 + 6 + 0) / 8.0f, (0 + 0 - 3 + 8) / 8.0f}},
        // 27/64 p0 + 27/64 p1 + 9/64 p2 + 1/64 p3
        {"a quarter", 0.25f, {(27 + 27 + 4) / 64.0f, 72 / 64.0f, -1 / 64.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Vector3 out;
        Vector3BezierCubic(out, curve, c.t);
        EXPECT_NEAR(out.x, c.expected.x, 1e-6f);
        EXPECT_NEAR(out.y, c.expected.y, 1e-6f);
        EXPECT_NEAR(out.z, c.expected.z, 1e-6f);
    }
}
