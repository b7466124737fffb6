/*
 * Checks the follow camera against a scene container made of planes. Follow places the camera
 * behind and above a target matrix, casts rays through the container to pull it in front of walls
 * and under ceilings, and keeps the world and view matrices inverse to each other. Further tests
 * cover the glide step, orbit mode with its pitch and yaw limits, the tilt approach, the timed
 * shake with its amplitude clamp, and a world matrix set directly. Positions are read from row 3
 * of the world matrix, the row Placed writes the target's translation into.
 */
#include "Engine/engine/Camera.h"
#include "tests/Engine/engine/QuietContainer.h"
#include "tests/Engine/core/MathTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <vector>

namespace {

// A scene container whose distance ray meets a list of planes (a*x + b*y + c*z + d = 0): the nearest
// crossing ahead within the distance, else -1. With reportBeyond a crossing past the distance is reported
// as it is, which the camera must also take as no hit.
class PlaneContainer : public QuietContainer {
public:
    std::vector<Plane> planes;
    bool reportBeyond = false;
    int32_t rays = 0;

    float RayDistance(const Vector3& o, const Vector3& dir, float maxDistance, int32_t* kind, int32_t coarse,
                      int32_t groundOnly) override {
        // rays counts calls, so the test can require six per Follow when a container is set.
        ++rays;
        EXPECT_EQ(coarse, 0);
        EXPECT_EQ(groundOnly, 0);
        *kind = 0;
        float best = -1.0f;
        for (const Plane& p : planes) {
            // along is the dot product of the plane normal and the direction. Near zero the ray
            // runs parallel and never crosses the plane.
            const float along = p.a * dir.x + p.b * dir.y + p.c * dir.z;
            if (std::fabs(along) < 1e-6f) continue;
            // t solves normal·(o + t·dir) + d = 0, the ray parameter of the crossing. Crossings
            // behind the origin are dropped, and so are those past maxDistance unless reportBeyond
            // is set.
            const float t = -(p.a * o.x + p.b * o.y + p.c * o.z + p.d) / along;
            if (t < 0 || (t > maxDistance && !reportBeyond)) continue;
            if (best < 0 || t < best) best = t;
        }
        return best;
    }
};

// Builds a Y rotation by heading, then writes the translation into row 3, where the camera's world
// matrix holds it.
Matrix4 Placed(float x, float y, float z, float heading = 0) {
    Matrix4 m;
    m.RotationY(heading);
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

Vector3 Position(const CZPH_Camera& camera) {
    const Matrix4& w = camera.WorldMatrix();
    return Vector3(w.m[3][0], w.m[3][1], w.m[3][2]);
}

} // namespace

TEST(Camera, FollowKeepsClearOfTheScene) {
    struct Case {
        const char* what;
        Matrix4 target;
        std::vector<Plane> planes;
        bool container;
        bool reportBeyond;
        Vector3 position;
        float currentDistance;
    };
    // With nothing in the way, the camera sits 96 above and 200 behind the target along its
    // heading. So a target at (100, 0, 50) turned by pi/2 gives (300, 96, 50). Walls are planes z
    // = -d. Only walls the rays reach pull the camera in, and CurrentDistance reports where it
    // ends up.
    const Case cases[] = {
        {"nothing around: the pivot 96 up, the camera 200 behind", Placed(0, 0, 0), {}, true, false,
         {0, 96, -200}, 200},
        {"no scene container: every ray finds nothing", Placed(0, 0, 0), {}, false, false, {0, 96, -200}, 200},
        {"a turned target: behind along its own heading", Placed(100, 0, 50, 1.5707964f), {}, true, false,
         {300, 96, 50}, 200},
        {"a wall 120 behind the pivot", Placed(0, 0, 0), {{0, 0, 1, 120}}, true, false, {0, 96, -100}, 80},
        {"a wall 30 behind: 10 behind and 5 higher", Placed(0, 0, 0), {{0, 0, 1, 30}}, true, false,
         {0, 101, -10}, -10},
        {"a wall beyond 220 is out of reach", Placed(0, 0, 0), {{0, 0, 1, 230}}, true, false, {0, 96, -200}, 200},
        {"a hit reported beyond the distance is no hit", Placed(0, 0, 0), {{0, 0, 1, 230}}, true, true,
         {0, 96, -200}, 200},
        {"a ceiling 50 above p.y + 20: the pivot rises 40", Placed(0, 0, 0), {{0, 1, 0, -70}}, true, false,
         {0, 60, -200}, 200},
        {"a slanted wall: the right corners meet it at 110, before the centre's 120", Placed(0, 0, 0),
         {{-0.4f, 0, 1, 120}}, true, false, {0, 96, -90}, 70},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PlaneContainer container;
        container.planes = c.planes;
        container.reportBeyond = c.reportBeyond;
        CZPH_Camera camera;
        if (c.container) camera.SetSceneContainer(&container);
        // A smooth value of 0 places the camera at once, so each case reads the settled position.
        camera.Follow(c.target, 0.1f, 0);
        ExpectVectorNear(Position(camera), c.position, 1e-3f);
        EXPECT_NEAR(camera.CurrentDistance(), c.currentDistance, 1e-3f);
        EXPECT_EQ(container.rays, c.container ? 6 : 0) << "one ray up, five along the view";

        Matrix4 product;
        MatrixMultiply(product, camera.WorldMatrix(), camera.ViewMatrix());
        // World times view being the identity shows that ViewMatrix is the inverse of WorldMatrix.
        ExpectMatrixNear(product, Matrix4(true), 1e-4f);
        EXPECT_EQ(camera.TargetMatrix().m[3][0], c.target.m[3][0]);
    }
}

TEST(Camera, SmoothingGlidesByTheTurnSpeedsStep) {
    // For a 0.1 s frame, the step is 0.61 at turn speed factor 1 and 0.97 at factor 4. With
    // smoothing on, a 10-unit target move carries the camera 10 × step of the way.
    for (auto [factor, step] : {std::pair{1.0f, 0.61f}, std::pair{4.0f, 0.97f}}) {
        SCOPED_TRACE(factor);
        CZPH_Camera camera;
        camera.SetTurnSpeedFactor(factor);
        EXPECT_NEAR(camera.SmoothingStep(0.1f), step, 1e-6f);
        camera.Follow(Placed(0, 0, 0), 0.1f, 0);
        camera.Follow(Placed(10, 0, 0), 0.1f, 1);
        ExpectVectorNear(Position(camera), {10 * step, 96, -200}, 1e-3f);
        camera.Follow(Placed(10, 0, 0), 0.1f, 0);
        ExpectVectorNear(Position(camera), {10, 96, -200}, 1e-3f);   // smooth 0 places the camera at once
    }
}

// Entering orbit copies the last target's heading into yaw and sets kOrbitJustLeft along with
// kOrbit. The next Follow clears kOrbitJustLeft, and from then on the position comes from yaw and
// pitch.
TEST(Camera, OrbitTakesTheTargetsHeadingAndLeavingItJumps) {
    CZPH_Camera camera;
    camera.Follow(Placed(0, 0, 0, 0.5f), 0.1f, 0);
    camera.SetOrbitMode(1);
    EXPECT_NEAR(camera.Yaw(), 0.5f, 1e-6f) << "the last target's heading";
    EXPECT_EQ(camera.Flags(), CZPH_Camera::kOrbit | CZPH_Camera::kOrbitJustLeft);
    camera.SetOrbitMode(1);
    EXPECT_NEAR(camera.Yaw(), 0.5f, 1e-6f) << "asking again changes nothing";

    camera.Follow(Placed(100, 0, 0, 2.0f), 0.1f, 1);   // orbiting: the target's own heading is not used
    // With yaw 0.5, the camera sits 200·sin 0.5 to the side and 200·cos 0.5 behind the target, at
    // the usual height of 96.
    ExpectVectorNear(Position(camera), {100 + 200 * std::sin(0.5f), 96, -200 * std::cos(0.5f)}, 1e-3f);
    EXPECT_EQ(camera.Flags(), CZPH_Camera::kOrbit);
    camera.AddPitch(0.25f);
    camera.Follow(Placed(100, 0, 0), 0.1f, 1);
    const Vector3 pitched = Position(camera);
    EXPECT_NEAR(pitched.y, 96 + 200 * std::sin(0.25f), 1e-3f) << "a positive pitch looks down from above";

    // Leaving orbit zeroes pitch and yaw and leaves only kOrbitJustLeft set. That makes the next
    // Follow jump even with smoothing on, and then the flags are cleared.
    camera.SetOrbitMode(0);
    EXPECT_EQ(camera.Pitch(), 0.0f);
    EXPECT_EQ(camera.Yaw(), 0.0f);
    EXPECT_EQ(camera.Flags(), CZPH_Camera::kOrbitJustLeft);
    camera.Follow(Placed(0, 0, 0), 0.1f, 1);
    ExpectVectorNear(Position(camera), {0, 96, -200}, 1e-3f);   // the first Follow after the orbit jumps
    EXPECT_EQ(camera.Flags(), 0u);
    camera.Follow(Placed(10, 0, 0), 0.1f, 1);
    // 6.1 is 10 × 0.61, the glide step for a 0.1 s frame at the default factor.
    ExpectVectorNear(Position(camera), {6.1f, 96, -200}, 1e-3f);   // then it glides again
}

TEST(Camera, TiltFollowsItsTarget) {
    CZPH_Camera camera;
    camera.SetTargetTilt(0.5f);
    camera.Follow(Placed(0, 0, 0), 0.1f, 0);
    // Tilt moves 0.17 of the remaining gap per 0.1 s Follow: 0.5 × 0.17 = 0.085, then 0.085 + (0.5
    // - 0.085) × 0.17.
    EXPECT_NEAR(camera.Tilt(), 0.085f, 1e-6f);
    camera.Follow(Placed(0, 0, 0), 0.1f, 0);
    EXPECT_NEAR(camera.Tilt(), 0.085f + 0.415f * 0.17f, 1e-6f);
}

TEST(Camera, PitchIsClampedAndYawWrapsWithItsSign) {
    CZPH_Camera camera;
    // Four steps of 0.5 would reach 2.0, but pitch stops at 1.2; setting -3 stops at -1.2.
    for (int i = 0; i < 4; ++i) camera.AddPitch(0.5f);
    EXPECT_FLOAT_EQ(camera.Pitch(), 1.2f);
    camera.SetPitch(-3);
    EXPECT_FLOAT_EQ(camera.Pitch(), -1.2f);
    // Yaw wraps by 2π and keeps its sign. 7 - 6.2831853 = 0.7168147, -7 gives -0.7168147, and 2π
    // itself wraps to 0.
    for (int i = 0; i < 7; ++i) camera.AddYaw(1);
    EXPECT_NEAR(camera.Yaw(), 0.7168147f, 1e-6f);
    camera.SetYaw(-7);
    EXPECT_NEAR(camera.Yaw(), -0.7168147f, 1e-6f);
    camera.SetYaw(6.2831855f);
    EXPECT_NEAR(camera.Yaw(), 0.0f, 1e-6f);
}

TEST(Camera, AShakeMovesTheCameraInItsViewPlaneUntilItsTimeIsOver) {
    CZPH_Camera camera;
    // A shake of amplitude 4 starts at time 10 and lasts 2. UpdateShake takes the current time,
    // and the offset shows once Follow places the camera.
    camera.StartShake(4.0f, 10.0f, 2.0f);
    std::set<int> seenX, seenY;
    float now = 10.0f;
    for (int frame = 0; frame < 40; ++frame, now += 0.1f) {
        camera.UpdateShake(now);
        camera.Follow(Placed(0, 0, 0, 1.5707964f), 0.1f, 0);   // the camera's X axis is the world's z
        const Vector3 p = Position(camera);
        // Offsets are rounded to whole units. With the target turned by pi/2, the camera's
        // sideways axis is world z and its up axis is world y, so dx and dy read the shake
        // straight from the position.
        const int dx = static_cast<int>(std::lround(p.z)), dy = static_cast<int>(std::lround(p.y - 96));
        if (now <= 12.0f) {
            EXPECT_GE(dx, -2);
            EXPECT_LE(dx, 1);
            EXPECT_GE(dy, -2);
            EXPECT_LE(dy, 1);
            seenX.insert(dx);
            seenY.insert(dy);
        } else {
            EXPECT_EQ(dx, 0);
            EXPECT_EQ(dy, 0);
        }
        EXPECT_NEAR(p.x, 200, 1e-3f);
    }
    // Within the shake's time every whole offset from -2 to 1 must appear on both axes.
    EXPECT_EQ(seenX, (std::set<int>{-2, -1, 0, 1}));
    EXPECT_EQ(seenY, (std::set<int>{-2, -1, 0, 1}));
    EXPECT_EQ(camera.Flags() & CZPH_Camera::kShaking, 0u);

    camera.StartShake(4.0f, 10.0f, 2.0f);
    camera.UpdateShake(9.0f);
    EXPECT_EQ(camera.Flags() & CZPH_Camera::kShaking, 0u) << "a time before the start ends it too";
    camera.StartShake(4.0f, 10.0f, 2.0f);
    camera.StopShake();
    EXPECT_EQ(camera.Flags() & CZPH_Camera::kShaking, 0u);
}

TEST(Camera, ShakeAmplitudesOutsideTheIntegerRangeAreClamped) {
    struct Case {
        const char* what;
        float amplitude;
        int32_t kept;
    };
    // The float amplitude becomes an integer by cutting toward zero. Values outside the int32
    // range are held at INT32_MAX or INT32_MIN, and NaN becomes 0.
    const Case cases[] = {
        {"a fraction is cut off", 3.9f, 3},
        {"negative fractions toward zero", -3.9f, -3},
        {"far above the range", 1e20f, INT32_MAX},
        {"2^31 itself", 2147483648.0f, INT32_MAX},
        {"far below", -1e20f, INT32_MIN},
        {"infinity", std::numeric_limits<float>::infinity(), INT32_MAX},
        {"not a number", std::numeric_limits<float>::quiet_NaN(), 0},
        {"zero", 0.0f, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CZPH_Camera camera;
        camera.StartShake(c.amplitude, 0, 1);
        EXPECT_EQ(camera.ShakeAmplitude(), c.kept);
        camera.Follow(Placed(0, 0, 0), 0.1f, 0);               // any amplitude shakes without a fault
        EXPECT_TRUE(std::isfinite(Position(camera).y));
        // An amplitude kept as 0 reads back as 1 after Follow and leaves the camera at its rest
        // position.
        if (c.kept == 0) {
            EXPECT_EQ(camera.ShakeAmplitude(), 1) << "0 is used as 1";
            ExpectVectorNear(Position(camera), {0, 96, -200}, 1e-3f);
        }
    }
}

// A world matrix set directly is used as it is: the view is its inverse, and Orientation matches
// that matrix's quaternion. q.y is required to be nonzero so the comparison involves a real
// rotation.
TEST(Camera, AFixedWorldMatrixGivesItsInverseAndRotation) {
    CZPH_Camera camera;
    Matrix4 world = Placed(5, 6, 7, 0.8f);
    camera.SetWorldMatrix(world);
    ExpectVectorNear(Position(camera), {5, 6, 7}, 1e-3f);
    Matrix4 product;
    MatrixMultiply(product, world, camera.ViewMatrix());
    ExpectMatrixNear(product, Matrix4(true), 1e-5f);
    Quaternion q;
    world.ToQuaternion(q);
    EXPECT_EQ(camera.Orientation().y, q.y);
    EXPECT_NE(q.y, 0.0f);
}
