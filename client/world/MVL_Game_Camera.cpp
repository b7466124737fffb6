/*
 * Moves the follow camera. Screen-edge input turns and pitches it, a pitch delta moves a clamped
 * target tilt, and a toggle swaps between the chase and orbit cameras while saving each one's yaw,
 * pitch and distance. A timed turn swings the view behind the own character, and a camera script
 * plays turns or zooms. The shared state lives in m_camera (saved views, turning, turnRate,
 * lastTurnTick), m_control (followCamera, mouseLook, moving, moveTarget, cameraCommand) and
 * m_input.edge. TurnCameraBehindAvatar is meant to be called repeatedly: a fresh turn sets a rate
 * and a tick stamp, and later calls advance by elapsed ticks until the yaw is snapped onto the
 * heading.
 */
#include "client/app/MVL_Game.h"
#include "client/app/GeometryMath.h"

#include "Engine/character/CharBase.h"
#include "Engine/engine/Engine.h"
#include "platform/core/Clock.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kEdgeYawRate = kPi / 2.0f;         // radians per second at turn factor 1
constexpr float kEdgePitchRate = kPi / 6.0f;
// Bounds for edge pitching; each edge clamps only the side it moves toward, after the step.
constexpr float kLowestEdgePitch = -0.25f, kHighestEdgePitch = 0.5f;
// Bounds for the target tilt set by AdjustCameraPitch.
constexpr float kLowestTilt = -0.5f, kHighestTilt = 0.25f;
constexpr uint32_t kCameraModeBox = 1;
constexpr uint32_t kTextOrbitCamera = 423, kTextChaseCamera = 424;
// Values of m_input.edge handled by UpdateCameraKeys.
constexpr int32_t kEdgeLeft = 1, kEdgeTop = 2, kEdgeRight = 3, kEdgeBottom = 4;
// Flag bits accepted by TurnCameraBehindAvatar.
constexpr int32_t kRunWithoutClickToMove = 1, kContinuing = 2;
constexpr float kDoubledTurnNearSq = 250000.0f;    // 500 units from the click-to-move destination
// The camera this far round from the heading turns no more but jumps behind the own character.
constexpr float kSnapLow = 2.3561945f, kSnapHigh = 3.926991f;
// Between these two angles (45 and 315 degrees) each turn step is multiplied by kQuickTurn.
constexpr float kQuickLow = 0.7853982f, kQuickHigh = 5.4977875f;
constexpr float kQuickTurn = 1.5f;

} // namespace

// Camera keys turn the view only when the follow camera is on, mouse-look is not 1, and no button
// is held and no drag is under way.
bool CMVL_Game::CameraKeysTurn() const {
    return m_control.followCamera && m_control.mouseLook != 1 && !m_input.leftHeld && !m_input.rightHeld &&
           !m_input.dragged;
}

void CMVL_Game::UpdateCameraKeys() {
    CZPH_Camera& camera = m_engineObject.Camera();
    // The step scales with frame time: factor 1 and a 0.02 step turn the yaw by about 0.031 rad.
    const float f = m_data.GetCameraTurnFactor() * m_engineObject.Timer().Step();
    switch (m_input.edge) {
    case kEdgeLeft:
        camera.AddYaw(f * kEdgeYawRate);
        break;
    case kEdgeTop:
        camera.AddPitch(-f * kEdgePitchRate);
        if (camera.Pitch() < kLowestEdgePitch) camera.SetPitch(kLowestEdgePitch);
        break;
    case kEdgeRight:
        camera.AddYaw(-f * kEdgeYawRate);
        break;
    case kEdgeBottom:
        camera.AddPitch(f * kEdgePitchRate);
        if (camera.Pitch() > kHighestEdgePitch) camera.SetPitch(kHighestEdgePitch);
        break;
    default:
        break;
    }
}

void CMVL_Game::AdjustCameraPitch(float delta) {
    CZPH_Camera& camera = m_engineObject.Camera();
    // A non-finite delta becomes 0, so the call still re-clamps the current tilt.
    if (!std::isfinite(delta)) delta = 0.0f;
    camera.SetTargetTilt(std::clamp(camera.Tilt() + delta, kLowestTilt, kHighestTilt));
}

// Does nothing while the follow camera is in mouse-look mode 1. Otherwise on=0 leaves the follow
// camera and on!=0 enters it, and asking for the mode already held changes only the edge and the
// text.
void CMVL_Game::ToggleCameraMode(int32_t on) {
    MVL_CameraControl& c = m_camera;
    CZPH_Camera& camera = m_engineObject.Camera();
    if (m_control.followCamera && m_control.mouseLook == 1) return;
    if (m_control.followCamera && on == 0) {
        // The orbit view is saved before leaving so that the next switch back restores it.
        c.orbitYaw = camera.Yaw();
        c.orbitPitch = camera.Pitch();
        c.orbitDistance = camera.FollowDistance();
        c.cameraMode = 0;
        m_control.followCamera = 0;
        m_control.mouseLook = 0;
        camera.SetOrbitMode(0);
        camera.SetFollowDistance(c.chaseDistance);
    } else if (!m_control.followCamera && on != 0) {
        // The chase distance is saved the same way for the return trip.
        c.chaseDistance = camera.FollowDistance();
        m_control.followCamera = 1;
        m_control.mouseLook = 0;
        camera.SetOrbitMode(1);
        c.cameraMode = 1;
        camera.SetYaw(c.orbitYaw);
        camera.SetPitch(c.orbitPitch);
        camera.SetFollowDistance(c.orbitDistance);
        // Snaps the camera onto the avatar right after the saved orbit view is restored.
        if (const CZPH_CharBase* body = AvatarBody()) camera.Follow(body->Matrix, m_engineObject.EngineTime(), 1);
    }
    // Edge turning is cancelled and the mode text shown on every call, even when the mode did not
    // change.
    m_input.edge = 0;
    ShowCameraModeText();
}

void CMVL_Game::ShowCameraModeText() {
    char16_t text[256];
    // An empty formatted text leaves the box as it was.
    const int32_t length = FormatInto(m_camera.cameraMode ? kTextOrbitCamera : kTextChaseCamera, text);
    if (length > 0) m_frameUi->PutObjectText(kCameraModeBox, text, length);
}

void CMVL_Game::TurnCameraBehindAvatar(int32_t flags) {
    MVL_CameraControl& c = m_camera;
    const CZPH_CharBase* body = AvatarBody();
    // With no click-to-move order and no run flag, any turn in progress is dropped.
    if (!m_control.moving && !(flags & kRunWithoutClickToMove)) {
        c.turning = false;
        return;
    }
    if (!body) return;
    CZPH_Camera& camera = m_engineObject.Camera();
    const float a = WrapAngle(GetHeadingFromMatrix(body->Matrix));
    const float yaw = WrapAngle(camera.Yaw());
    const uint32_t now = plat::GetTickCount();
    // A fresh turn or a continuing call recomputes the rate from the shortest signed angle. For
    // example, heading 0.2 and yaw 6.1 give d = -5.9 + 2pi ≈ 0.38, so factor 1 gives a rate of
    // 0.19.
    if ((flags & kContinuing) || !c.turning) {
        float d = a - yaw;
        if (d > kPi) d -= kTwoPi;
        if (d < -kPi) d += kTwoPi;
        c.turnRate = m_data.GetCameraTurnFactor() * d * 0.5f;
        const float dx = m_control.moveTarget.x - body->Position.x, dy = m_control.moveTarget.y - body->Position.y,
                    dz = m_control.moveTarget.z - body->Position.z;
        // Near the destination the rate doubles, but only on a fresh turn.
        if (!(flags & kContinuing) && dx * dx + dy * dy + dz * dz < kDoubledTurnNearSq) c.turnRate *= 2.0f;
        c.turning = true;
        // Continuing calls keep the old stamp, so elapsed time still counts from the last step
        // taken.
        if (!(flags & kContinuing)) c.lastTurnTick = now;
    }
    // No tick has passed yet, as on the call that starts a fresh turn, so there is nothing to add.
    if (now == c.lastTurnTick) return;
    const float diff = a - yaw;
    const float away = std::fabs(diff);
    bool snap = away > kSnapLow && away < kSnapHigh;
    if (!snap) {
        const float factor = away > kQuickLow && away < kQuickHigh ? kQuickTurn : 1.0f;
        // Elapsed ticks, unsigned: right across the wrap of the tick count.
        const float step = factor * static_cast<float>(now - c.lastTurnTick) * c.turnRate * 0.001f;
        // Snaps instead of stepping when adding the step would flip the sign of the remaining
        // difference.
        snap = (diff < 0.0f) != (diff + step < 0.0f);
        if (!snap) {
            camera.AddYaw(step);
            c.lastTurnTick = now;
        }
    }
    if (snap) {
        // Snapping ends the turn without updating lastTurnTick.
        camera.SetYaw(a);
        c.turning = false;
    }
}

void CMVL_Game::RunCameraScript() {
    CZPH_Camera& camera = m_engineObject.Camera();
    const bool chase = m_camera.cameraMode == 0;
    const uint32_t mode = m_cameraScript.Mode();
    // One frame is taken from the script on each call, whatever the camera mode.
    const MVL_CameraScript::Frame frame = m_cameraScript.Play();
    if (mode == MVL_CameraScript::kTurn) {
        // The chase camera turns as the orbit does while the script runs.
        if (m_cameraScript.Active()) {
            // The chase camera borrows orbit mode while a turn script is active and gives it back
            // once the script stops.
            if (chase) m_engineObject.SetCameraOrbitMode(1);
            camera.AddYaw(frame.turn);
        } else if (chase) {
            m_engineObject.SetCameraOrbitMode(0);
        }
    } else if (frame.zoom) {
        // A non-turn frame changes the distance only when it carries a zoom.
        camera.SetFollowDistance(frame.distance);
    }
    // cameraCommand is cleared once the script is no longer active, whatever its mode.
    if (!m_cameraScript.Active()) m_control.cameraCommand = 0;
}
