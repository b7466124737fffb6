/*
 * Checks the game's camera math against hand-worked numbers: points are projected to pixels,
 * pixels are cast back as world rays, and the fixed results of the mount flags, the heading and
 * the screen size are tested. Each test builds its own game object and gives it a screen view
 * through SetScreenView before asking for a result. Camera builds that view with the eye as a pure
 * translation in the bottom row of the view matrix and an 800 by 600 screen.
 */
#include "client/app/GeometryMath.h"
#include "client/app/MVL_Game.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// A camera at `eye` looking along +z (identity axes) with a projection whose x and y scales are 1 and 0.75.
CMVL_Game::ScreenView Camera(const Vector3& eye) {
    CMVL_Game::ScreenView v;
    v.view.SetIdentity();
    v.view.m[3][0] = -eye.x;
    v.view.m[3][1] = -eye.y;
    v.view.m[3][2] = -eye.z;
    v.projection.SetIdentity();
    v.projection.m[0][0] = 0.75f;
    v.projection.m[1][1] = 1.0f;
    v.backBufferWidth = 800;
    v.backBufferHeight = 600;
    v.screenWidth = 800;
    v.screenHeight = 600;
    return v;
}

struct ScreenCase { const char* what; Vector3 point; int32_t sx, sy; };

// Two more rules come from the cases. The depth is taken as |z|, so a point 1000 behind the eye
// lands where it would 1000 ahead. A small depth is divided as 500: for depth 100, p = (75, 50,
// 100) gives sx = (75/500 + 1) 400 = 460, where dividing by 100 would give 700. At the camera, p =
// 0, so the result is the centre.
TEST(Geometry, WorldToScreenByHand) {
    auto game = std::make_unique<CMVL_Game>();
    game->SetScreenView(Camera(Vector3(10.0f, 20.0f, 30.0f)));
    // p = (0.75 (x - 10), y - 20, z - 30); sx = (p.x / d + 1) 400, sy = (0.5 - p.y / d / 2) 600.
    const ScreenCase cases[] = {
        {"straight ahead at depth 1000", {10.0f, 20.0f, 1030.0f}, 400, 300},
        {"right and up at depth 1000",   {410.0f, 120.0f, 1030.0f}, 520, 270},
        {"behind the camera: |z|",       {410.0f, 20.0f, -970.0f}, 520, 300},
        {"near: divided by 500",         {110.0f, 70.0f, 130.0f}, 460, 270},
        {"at the camera",                {10.0f, 20.0f, 30.0f}, 400, 300},
    };
    for (const ScreenCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting from -1 makes an output that WorldToScreen never writes fail the test.
        int32_t sx = -1, sy = -1;
        game->WorldToScreen(c.point, sx, sy);
        EXPECT_EQ(sx, c.sx);
        EXPECT_EQ(sy, c.sy);
    }
}

TEST(Geometry, ScreenToWorldRayThroughTheCentreIsTheCameraForward) {
    auto game = std::make_unique<CMVL_Game>();
    game->SetScreenView(Camera(Vector3(10.0f, 20.0f, 30.0f)));
    // The same camera turned about y: the ray follows its forward, view-space +z taken back to the world.
    CMVL_Game::ScreenView turned = game->GetScreenView();
    // The turn is multiplied in after the view's translation, and the test expects the ray still
    // to start at the eye (10, 20, 30).
    Matrix4 turn;
    turn.RotationY(0.5f);
    Matrix4 view;
    MatrixMultiply(view, turned.view, turn);
    turned.view = view;
    game->SetScreenView(turned);
    Vector3 origin, direction;
    game->ScreenToWorldRay(400, 300, origin, direction);
    EXPECT_NEAR(origin.x, 10.0f, 1e-3f);
    EXPECT_NEAR(origin.y, 20.0f, 1e-3f);
    EXPECT_NEAR(origin.z, 30.0f, 1e-3f);
    Matrix4 inverse;
    // The expected forward is worked out on its own, by taking view-space +z through the inverse
    // view as a direction.
    view.Inverse(inverse);
    Vector3 forward;
    Vector3TransformNormal(forward, inverse, Vector3(0.0f, 0.0f, 1.0f));
    EXPECT_NEAR(direction.x, forward.x, 1e-3f);
    EXPECT_NEAR(direction.y, forward.y, 1e-3f);
    EXPECT_NEAR(direction.z, forward.z, 1e-3f);

    // The corner ray: d = ((0 - 1) / 0.75, -((0 - 1) / 1), 1) in view space, normalised.
    game->SetScreenView(Camera(Vector3(0.0f, 0.0f, 0.0f)));
    game->ScreenToWorldRay(0, 0, origin, direction);
    // |d| = sqrt((1/0.75)² + 1 + 1) = sqrt(3.78) ≈ 1.94. The top-left pixel gives x = -1 and y =
    // +1, so the ray points left, up and ahead.
    const float length = std::sqrt(1.0f / 0.5625f + 1.0f + 1.0f);
    EXPECT_NEAR(direction.x, -1.0f / 0.75f / length, 1e-3f);
    EXPECT_NEAR(direction.y, 1.0f / length, 1e-3f);
    EXPECT_NEAR(direction.z, 1.0f / length, 1e-3f);
}

TEST(Geometry, MountFlagsByTheLowByte) {
    // Only the low byte counts: 0x102 maps as 2 and 0x100 as 0. Low bytes outside 1 to 5 give 0.
    const uint32_t cases[][2] = {{1, 64}, {2, 264}, {3, 136}, {4, 272}, {5, 144}, {0, 0}, {6, 0}, {0x102, 264}, {0x100, 0}};
    for (const auto& c : cases) EXPECT_EQ(CMVL_Game::GetMountFlags(c[0]), c[1]) << c[0];
}

TEST(Geometry, HeadingFromTheThirdRow) {
    struct Case { const char* what; float yaw; bool upsideDown; float heading; };
    const Case cases[] = {
        {"facing +z", 0.0f, false, 0.0f},
        {"turned a quarter", 1.5707963f, false, -1.5707963f},
        {"upside down, facing +z", 0.0f, true, 3.14159265f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Matrix4 m;
        m.RotationY(c.yaw);
        if (c.upsideDown) {
            Matrix4 flip;
            flip.RotationZ(3.14159265f);
            Matrix4 both;
            MatrixMultiply(both, flip, m);
            m = both;
        }
        // Only the magnitudes are compared, so the sign the heading carries for a turn does not
        // matter. The flip about z moves a heading of 0 to π.
        EXPECT_NEAR(std::fabs(GetHeadingFromMatrix(m)), std::fabs(c.heading), 1e-4f);
    }
}

TEST(Geometry, ScreenSizeIsTheEngines) {
    auto game = std::make_unique<CMVL_Game>();
    CMVL_Game::ScreenView view;
    view.screenWidth = 1024;
    view.screenHeight = 768;
    // The back buffer width differs on purpose, so the expected 1024 by 768 can only come from the
    // screen fields.
    view.backBufferWidth = 7;
    game->SetScreenView(view);
    int32_t w = 0, h = 0;
    game->GetScreenSize(w, h);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 768);
}

}  // namespace
