#pragma once
#include "Engine/core/MathLib.h"
#include "Engine/core/RandomSource.h"
#include <cstdint>

class CZPH_SceneCollision;

// The engine's one camera: its world matrix and the view derived from it. Follow places it behind and above
// a target, kept clear of the current scene by ray tests, smoothed, and shaken while a shake runs; the orbit
// mode turns it by its own pitch and yaw instead of the target's heading.
class CZPH_Camera {
public:
    static constexpr uint32_t kOrbit = 1;
    static constexpr uint32_t kOrbitJustLeft = 2;             // lasts until the next Follow
    static constexpr uint32_t kShaking = 4;
    static constexpr float kPitchLimit = 1.2f;
    static constexpr double kFullTurn = 6.2831854820251465;

    CZPH_Camera() = default;
    CZPH_Camera(const CZPH_Camera&) = delete;
    CZPH_Camera& operator=(const CZPH_Camera&) = delete;

    void SetPitch(float radians);                             // kept within -1.2 ... 1.2
    void AddPitch(float delta);
    void SetYaw(float radians);                               // the remainder of a full turn, sign kept
    void AddYaw(float delta);
    // Leaving the orbit makes the next Follow jump; entering it takes the yaw from the last target's heading.
    void SetOrbitMode(int32_t on);
    // A fixed camera: view = inverse, orientation = the matrix's rotation.
    void SetWorldMatrix(const Matrix4& world);
    // The amplitude arrives as a float and is kept as whole world units (see the .cpp).
    void StartShake(float amplitude, float start, float duration);
    void StopShake() { m_flags &= ~kShaking; }
    // Ends a running shake once now lies outside start ... start + duration.
    void UpdateShake(float now);
    // Places the camera for the target's world matrix; elapsed in seconds; smooth glides from the last place.
    void Follow(const Matrix4& target, float elapsed, int32_t smooth);

    // Set by scene loading, null between scenes; without it every ray test finds nothing.
    void SetSceneContainer(CZPH_SceneCollision* container) { m_container = container; }
    CZPH_SceneCollision* SceneContainer() const { return m_container; }

    float FollowDistance() const { return m_followDistance; }
    void SetFollowDistance(float distance) { m_followDistance = distance; }
    float CurrentDistance() const { return m_currentDistance; }
    float Height() const { return m_height; }
    void SetHeight(float height) { m_height = height; }
    float Pitch() const { return m_pitch; }
    float Yaw() const { return m_yaw; }
    float Tilt() const { return m_tilt; }
    float TargetTilt() const { return m_targetTilt; }
    void SetTargetTilt(float radians) { m_targetTilt = radians; }
    float TurnSpeedFactor() const { return m_turnSpeed; }
    void SetTurnSpeedFactor(float factor) { m_turnSpeed = factor; }
    uint32_t Flags() const { return m_flags; }
    int32_t ShakeAmplitude() const { return m_shakeAmplitude; }
    const Quaternion& Orientation() const { return m_orientation; }
    const Matrix4& WorldMatrix() const { return m_world; }
    const Matrix4& ViewMatrix() const { return m_view; }
    // The last matrix given to Follow: its translation is the position the collision debug drawing uses.
    const Matrix4& TargetMatrix() const { return m_target; }
    // The generator of the shake offsets (rand()'s range), seedable for replay.
    RandomSource& Random() { return m_random; }

    // The glide fraction of one Follow: faster with a higher turn speed factor.
    float SmoothingStep(float elapsed) const;

private:
    // Distance to the first hit along dir within limit; negative when the container finds nothing.
    float RayTest(const Vector3& origin, const Vector3& dir, float limit) const;

    float m_followDistance = 200.0f;
    float m_currentDistance = 200.0f;
    float m_height = 96.0f;
    Quaternion m_orientation{0, 0, 0, 1};
    Matrix4 m_world{true};
    Matrix4 m_view{true};
    Matrix4 m_target{true};
    float m_pitch = 0;
    float m_yaw = 0;
    float m_tilt = 0;
    float m_targetTilt = 0;
    float m_shakeStart = 0;
    float m_shakeDuration = 0;
    int32_t m_shakeAmplitude = 0;                             // world units; 0 is used as 1
    float m_turnSpeed = 1.0f;
    uint32_t m_flags = 0;
    CZPH_SceneCollision* m_container = nullptr;
    RandomSource m_random;
};
