#include "Engine/engine/Camera.h"

#include "Engine/scene/SceneCollision.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPivotLift = 20.0f;          // the pivot starts this far above the target's point
constexpr float kCeilingGap = 10.0f;         // and stays this far below a ceiling
constexpr float kWallGap = 20.0f;            // the camera stays this far in front of a wall
constexpr float kCornerSpread = 25.0f;       // the four extra rays leave from the pivot's corners
constexpr float kRayTolerance = 0.00001f;

Vector3 Row(const Matrix4& m, int row) { return Vector3(m.m[row][0], m.m[row][1], m.m[row][2]); }

Vector3 Along(const Vector3& from, const Vector3& dir, float distance) {
    return Vector3(from.x + dir.x * distance, from.y + dir.y * distance, from.z + dir.z * distance);
}

void SetTranslation(Matrix4& m, const Vector3& p) {
    m.m[3][0] = p.x;
    m.m[3][1] = p.y;
    m.m[3][2] = p.z;
}

} // namespace

void CZPH_Camera::SetPitch(float radians) {
    m_pitch = std::clamp(radians, -kPitchLimit, kPitchLimit);
}

void CZPH_Camera::AddPitch(float delta) {
    SetPitch(m_pitch + delta);
}

void CZPH_Camera::SetYaw(float radians) {
    m_yaw = static_cast<float>(std::fmod(static_cast<double>(radians), kFullTurn));
}

void CZPH_Camera::AddYaw(float delta) {
    SetYaw(m_yaw + delta);
}

void CZPH_Camera::SetOrbitMode(int32_t on) {
    if ((m_flags & kOrbit) != 0 && on == 0) {
        m_pitch = 0;
        m_yaw = 0;
        m_flags = (m_flags & ~kOrbit) | kOrbitJustLeft;
    } else if ((m_flags & kOrbit) == 0 && on != 0) {
        m_pitch = 0;
        m_yaw = -std::atan2(m_target.m[2][0], m_target.m[2][2]);
        m_flags |= kOrbit | kOrbitJustLeft;
    }
}

void CZPH_Camera::SetWorldMatrix(const Matrix4& world) {
    m_world = world;
    m_world.Inverse(m_view);
    m_world.ToQuaternion(m_orientation);
}

// The engine event hands the amplitude over as a float; converting one outside the 32-bit range (or NaN)
// is undefined, so it is clamped first and NaN counts as 0. In range, the fraction is cut off as before.
void CZPH_Camera::StartShake(float amplitude, float start, float duration) {
    constexpr float kLow = -2147483648.0f;              // -2^31
    constexpr float kHigh = 2147483648.0f;              // 2^31, the first float above the range
    if (std::isnan(amplitude)) m_shakeAmplitude = 0;
    else if (amplitude <= kLow) m_shakeAmplitude = INT32_MIN;
    else if (amplitude >= kHigh) m_shakeAmplitude = INT32_MAX;
    else m_shakeAmplitude = static_cast<int32_t>(amplitude);
    m_shakeStart = start;
    m_shakeDuration = duration;
    m_flags |= kShaking;
}

void CZPH_Camera::UpdateShake(float now) {
    if ((m_flags & kShaking) == 0) return;
    const float running = now - m_shakeStart;
    if (running < 0 || running > m_shakeDuration) m_flags &= ~kShaking;
}

float CZPH_Camera::SmoothingStep(float elapsed) const {
    return ((m_turnSpeed - 0.5f) * 0.4f * 3.0f + 5.5f) * elapsed;
}

float CZPH_Camera::RayTest(const Vector3& origin, const Vector3& dir, float limit) const {
    if (!m_container) return -1.0f;
    int32_t kind = 0;
    return m_container->RayDistance(origin, dir, limit, &kind, 0, 0);
}

void CZPH_Camera::Follow(const Matrix4& target, float elapsed, int32_t smooth) {
    const float step = SmoothingStep(elapsed);
    const Vector3 p = Row(target, 3);
    m_target = target;
    Matrix4 unplaced = target;
    SetTranslation(unplaced, Vector3(0, 0, 0));

    Matrix4 r, turn;
    if ((m_flags & kOrbit) == 0) {
        m_tilt = m_tilt + (m_targetTilt - m_tilt) * elapsed * 1.7f;
        turn.RotationX(m_tilt);
        MatrixMultiply(r, turn, unplaced);
    } else {
        Matrix4 yaw;
        turn.RotationX(-m_pitch);
        yaw.RotationY(m_yaw);
        MatrixMultiply(r, turn, yaw);
    }
    const Vector3 z = Row(r, 2);
    const Vector3 back(-z.x, -z.y, -z.z);

    // The pivot rises up to the camera height, but stays below a ceiling.
    const float headroom = m_height - kPivotLift;
    const Vector3 low(p.x, p.y + kPivotLift, p.z);
    const float h = RayTest(low, Vector3(0, 1, 0), headroom);
    const float rise = (h >= 0 && h <= headroom - kRayTolerance) ? h - kCeilingGap : headroom;
    const Vector3 pivot(p.x, p.y + kPivotLift + rise, p.z);

    // The nearest wall behind the pivot, along the centre ray and four rays from around it.
    const float reach = m_followDistance + kWallGap;
    float nearest = RayTest(pivot, back, reach);
    const Vector3 x = Row(r, 0), y = Row(r, 1);
    const float corners[4][2] = {{1, 1}, {-1, -1}, {-1, 1}, {1, -1}};
    for (const auto& c : corners) {
        const Vector3 from(pivot.x + kCornerSpread * (c[0] * x.x + c[1] * y.x),
                           pivot.y + kCornerSpread * (c[0] * x.y + c[1] * y.y),
                           pivot.z + kCornerSpread * (c[0] * x.z + c[1] * y.z));
        const float corner = RayTest(from, back, reach);
        if (corner > 0 && corner < nearest) nearest = corner;
    }

    Vector3 desired;
    if (nearest < 0 || nearest > reach) {
        desired = Along(pivot, back, m_followDistance);
        m_currentDistance = m_followDistance;
    } else {
        const float f = nearest - kWallGap;
        desired = Along(pivot, back, f);
        if (f < kWallGap) desired.y += 5.0f;
        m_currentDistance = f - kWallGap;
    }

    Vector3 position = desired;
    if ((m_flags & (kOrbit | kOrbitJustLeft)) == 0 && smooth != 0) position.Lerp(Row(m_world, 3), desired, step);

    Matrix4 placed = r;
    SetTranslation(placed, position);
    if ((m_flags & kShaking) != 0) {
        if (m_shakeAmplitude == 0) m_shakeAmplitude = 1;
        const int32_t half = m_shakeAmplitude >> 1;
        const int32_t dy = m_random.Next() % m_shakeAmplitude - half;
        const int32_t dx = m_random.Next() % m_shakeAmplitude - half;
        Matrix4 offset;
        offset.MakeTranslationXYZ(static_cast<float>(dx), static_cast<float>(dy), 0);
        MatrixMultiply(placed, offset, placed);
    }
    m_world = placed;
    m_world.Inverse(m_view);
    m_flags &= ~kOrbitJustLeft;
}
