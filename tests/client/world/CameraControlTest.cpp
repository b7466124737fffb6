// The camera as the player and the movement update drive it: the orbit mode and its own values, the
// screen-edge scroll and its pitch limits, the tilt from the wheel, the turn behind the own character with
// its snap, and the server's camera scripts.
#include "tests/client/world/MovementRig.h"

#include <cmath>

namespace {

constexpr float kPi = 3.14159265f;

class CameraControl : public MovementTest {
protected:
    CZPH_Camera& Camera() { return Engine().Camera(); }
    // The mouse at the point, as the window's mouse-move reaches the handler.
    void MouseAt(int32_t x, int32_t y) {
        game->OnMouseMove(nullptr, x, y);
        game->OnMouseMove(nullptr, x, y);
    }
};

// Mode 0 is the chase camera and mode 1 the orbit, and each keeps its own follow distance across
// toggles. The chase distance is set to 150, the orbit's to 90, and back in chase it reads 150
// again. The chase distance is then changed to 120, and the orbit still returns 90 together with
// its yaw 1.0 and pitch 0.3.
TEST_F(CameraControl, EachModeKeepsItsOwnDistanceAndTheOrbitItsAngles) {
    game->ToggleCameraMode(0);
    ASSERT_EQ(game->m_control.followCamera, 0);
    Camera().SetFollowDistance(150.0f);
    game->ToggleCameraMode(1);
    EXPECT_EQ(game->m_control.followCamera, 1);
    EXPECT_NE(Camera().Flags() & CZPH_Camera::kOrbit, 0u);
    Camera().SetYaw(1.0f);
    Camera().SetPitch(0.3f);
    Camera().SetFollowDistance(90.0f);
    game->ToggleCameraMode(0);
    EXPECT_EQ(Camera().FollowDistance(), 150.0f) << "the chase distance back";
    EXPECT_EQ(Camera().Flags() & CZPH_Camera::kOrbit, 0u);
    Camera().SetFollowDistance(120.0f);
    game->ToggleCameraMode(1);
    EXPECT_EQ(Camera().FollowDistance(), 90.0f);
    EXPECT_FLOAT_EQ(Camera().Yaw(), 1.0f);
    EXPECT_FLOAT_EQ(Camera().Pitch(), 0.3f);
    game->ToggleCameraMode(0);
    EXPECT_EQ(Camera().FollowDistance(), 120.0f);
}

// While mouseLook is set, asking for mode 0 leaves followCamera at 1.
TEST_F(CameraControl, TheMouseHeldModeKeepsTheOrbit) {
    game->ToggleCameraMode(1);
    game->m_control.mouseLook = 1;
    game->ToggleCameraMode(0);
    EXPECT_EQ(game->m_control.followCamera, 1);
}

// The MLook binding acts on key-up and flips the mode each time, so two presses restore it.
TEST_F(CameraControl, TheMLookKeySwitchesTheMode) {
    const int32_t before = game->m_control.followCamera;
    game->OnKeyUp(nullptr, static_cast<uint32_t>(game->m_data.m_keys.MLook));
    EXPECT_NE(game->m_control.followCamera, before);
    game->OnKeyUp(nullptr, static_cast<uint32_t>(game->m_data.m_keys.MLook));
    EXPECT_EQ(game->m_control.followCamera, before);
}

// At turn speed 2 (factor 1.0) 1.5 s at an edge (20 frames of the engine's longest step, 75 ms) turn three
// eighths of a turn; the pitch stops at -0.25 at the top and 0.5 at the bottom.
TEST_F(CameraControl, ScreenEdgesTurnTheOrbitCameraWithinItsPitchLimits) {
    game->ToggleCameraMode(1);
    struct Case {
        const char* what;
        int32_t x, y;
        float yaw, pitch;
    };
    const Case cases[] = {
        {"left edge", 1, 300, 0.75f * kPi, 0.0f},
        {"right edge", 799, 300, -0.75f * kPi, 0.0f},
        {"top edge", 400, 1, 0.0f, -0.25f},
        {"bottom edge", 400, 599, 0.0f, 0.5f},
    };
    // Yaw and pitch start at zero in each case, so the expected values are absolute angles rather
    // than changes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Camera().SetYaw(0.0f);
        Camera().SetPitch(0.0f);
        MouseAt(c.x, c.y);
        for (int i = 0; i < 20; ++i) Frame(75);
        EXPECT_NEAR(Camera().Yaw(), c.yaw, 0.001f);
        EXPECT_NEAR(Camera().Pitch(), c.pitch, 0.001f);
    }
    // (400,300) lies halfway between the edge points used above, so no edge applies.
    MouseAt(400, 300);
    Camera().SetYaw(0.0f);
    Frame(75);
    EXPECT_EQ(Camera().Yaw(), 0.0f) << "away from the edges nothing turns";
    MouseAt(1, 300);
    game->m_input.leftHeld = 1;
    Frame(75);
    EXPECT_EQ(Camera().Yaw(), 0.0f) << "not while a button is held";
    game->m_input.leftHeld = 0;
    game->m_control.mouseLook = 1;
    Frame(75);
    EXPECT_EQ(Camera().Yaw(), 0.0f) << "not in the mouse-held mode";
    game->m_control.mouseLook = 0;
    game->ToggleCameraMode(0);
    // The edge flag is set directly, because the chase camera is meant to ignore it whatever the
    // mouse position.
    game->m_input.edge = 1;
    Frame(75);
    EXPECT_EQ(Camera().Yaw(), 0.0f) << "not with the chase camera";
}

// The tilt limits are 0.25 and -0.5. The first +100 aims at 0.15, the second would pass 0.25 and
// is clamped there, and -1000 is clamped at -0.5.
TEST_F(CameraControl, TheWheelTiltStaysWithinItsLimits) {
    const struct {
        int32_t delta;
        float target;
    } steps[] = {{100, 0.15f}, {100, 0.25f}, {-1000, -0.5f}};
    for (const auto& s : steps) {
        game->OnMouseWheel(0, s.delta, 0, 0);
        EXPECT_NEAR(Camera().TargetTilt(), s.target, 0.0001f);
        for (int i = 0; i < 200; ++i) Frame();
    }
}

// The far move target keeps click-to-move active. The yaws are in radians: 2.0 is about 115
// degrees, 2.45 about 140, 3.84 about 220 and 4.0 about 229, so the snap zone lies inside 115 to
// 230 degrees.
TEST_F(CameraControl, TheTurnBehindTheOwnCharacterClosesInOrSnaps) {
    game->m_control.moving = 1;
    game->m_control.moveTarget = Vector3(0.0f, 0.0f, 2000.0f);
    struct Case {
        const char* what;
        float yaw;
        bool snaps;
    };
    const Case cases[] = {
        {"115 degrees away: turns", 2.0f, false},
        {"140 degrees away: snaps", 2.45f, true},
        {"220 degrees away: snaps", 3.84f, true},
        {"230 degrees away: turns", 4.0f, false},
        {"10 degrees away: turns", 0.17f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Camera().SetYaw(c.yaw);
        game->TurnCameraBehindAvatar(0);
        EXPECT_FLOAT_EQ(Camera().Yaw(), c.yaw) << "the first call only sets up";
        clock.Advance(100);
        game->TurnCameraBehindAvatar(2);
        if (c.snaps) {
            EXPECT_EQ(Camera().Yaw(), 0.0f);
            EXPECT_FALSE(game->m_camera.turning);
            continue;
        }
        EXPECT_NE(Camera().Yaw(), c.yaw);
        // std::remainder maps a yaw into [-pi, pi]. For example 4.0 becomes about -2.28, whose
        // size of 2.28 the turned yaw must beat.
        const float before = std::fabs(std::remainder(c.yaw, 2 * kPi));
        EXPECT_LT(std::fabs(std::remainder(Camera().Yaw(), 2 * kPi)), before) << "closer to the heading";
        // Clearing turning lets the next case's first call set up afresh.
        game->m_camera.turning = false;
    }
}

TEST_F(CameraControl, TheTurnAcrossTheTickWrap) {
    // 0xFFFFFFC0 is 64 ms before the 32-bit tick wraps. Advancing 0x80 lands 64 past zero, and the
    // unsigned difference is still 128 ms.
    clock.Set(0xFFFFFFC0u);
    game->m_control.moving = 1;
    Camera().SetYaw(1.0f);
    game->TurnCameraBehindAvatar(0);
    clock.Advance(0x80);
    game->TurnCameraBehindAvatar(2);
    EXPECT_LT(Camera().Yaw(), 1.0f);
    EXPECT_GT(Camera().Yaw(), 0.9f) << "128 ms of turning, not four billion";
}

// Without click-to-move, argument 0 starts no turn and argument 1 (bit zero set) does.
TEST_F(CameraControl, WithoutClickToMoveOnlyBitZeroTurns) {
    game->m_control.moving = 0;
    Camera().SetYaw(1.0f);
    game->TurnCameraBehindAvatar(0);
    EXPECT_FALSE(game->m_camera.turning);
    game->TurnCameraBehindAvatar(1);
    EXPECT_TRUE(game->m_camera.turning);
}

// The frame cap of 100 keeps a script that never ends from looping forever. Forward is held every
// frame to show that the script suppresses movement input.
TEST_F(CameraControl, AZoomScriptSwingsBetweenTheLimitsThenSettles) {
    ASSERT_TRUE(game->m_cameraScript.StartZoom(50.0f, 200.0f));
    game->m_control.cameraCommand = 1;
    float highest = 0.0f, lowest = 1000.0f;
    int frames = 0;
    for (; frames < 100 && game->m_control.cameraCommand; ++frames) {
        held = {game->m_data.m_keys.Forward};
        Frame();
        EXPECT_EQ(game->m_worldEntry.moveFlags, 0u) << "no movement input while it runs";
        highest = std::max(highest, Camera().FollowDistance());
        lowest = std::min(lowest, Camera().FollowDistance());
    }
    EXPECT_EQ(highest, 400.0f);
    EXPECT_EQ(lowest, 1.0f);
    EXPECT_EQ(Camera().FollowDistance(), 200.0f);
    EXPECT_LT(frames, 100);
}

TEST_F(CameraControl, ATurnScriptGoesOnceRoundInTheOrbitAndBack) {
    game->ToggleCameraMode(0);
    Camera().SetYaw(0.0f);
    // Dividing by 0.017453292 (pi/180) turns half a radian into degrees.
    ASSERT_TRUE(game->m_cameraScript.StartTurn(0.5f / 0.017453292f));   // half a radian a frame
    game->m_control.cameraCommand = 1;
    Frame();
    EXPECT_NE(Camera().Flags() & CZPH_Camera::kOrbit, 0u) << "the chase camera turns as the orbit does";
    int frames = 1;
    for (; frames < 100 && game->m_control.cameraCommand; ++frames) Frame();
    // The count starts at 1 for the frame above. Twelve steps reach 6.0, still below 2 pi (about
    // 6.283), and the thirteenth ends the script.
    EXPECT_EQ(frames, 13) << "12 steps of 0.5 below two pi, the thirteenth ends it";
    EXPECT_EQ(Camera().Flags() & CZPH_Camera::kOrbit, 0u);
}

} // namespace
