#pragma once
#include "Engine/core/MathLib.h"

#include <cstdint>

// out[j] = sum over k of v[k] * m[k][j]: a 4-component row vector times a matrix. out must not be v.
void TransformVector4(float out[4], const Matrix4& m, const float v[4]);

// The six planes of the camera's view volume, in view space and in world space, and the visibility tests
// that culling runs on every object and cell of a frame. World planes face outwards: p lies outside plane k
// when a*p.x + b*p.y + c*p.z + d > 0.
class CZPH_Frustum {
public:
    enum PlaneIndex { kLeft = 0, kRight, kTop, kBottom, kNear, kFar, kPlaneCount };

    void Setup(float fovDegrees, float nearDist, float farDist);
    void Update(const Matrix4& view, const Matrix4& projection);
    // World planes from the view-space planes through a rigid matrix (a portal's view).
    void TransformPlanes(const Matrix4& x);

    // 1 when not outside any plane, else 0 with the index of the first rejecting plane in *plane.
    int32_t TestSphere(const Vector3& centre, float radius, int32_t* plane = nullptr) const;
    int32_t TestBox(const Vector3& centre, const Vector3& halfExtents, int32_t* plane = nullptr) const;
    // 1 unless all three corners lie outside one plane; a corner on a plane counts as outside.
    int32_t TestTriangle(const Vector3 corners[3]) const;
    // A portal quadrilateral against the four side planes: 0 when both of its triangles (q0, q1, q2) and
    // (q0, q2, q3) lie wholly outside some side plane.
    int32_t TestQuad(const Vector3 corners[4]) const;

    const Plane& ViewPlane(int k) const { return m_viewPlanes[k]; }
    // A view-space plane replaced; the world planes follow at the next TransformPlanes.
    void SetViewPlane(int k, const Plane& p) { m_viewPlanes[k] = p; }
    const Plane& WorldPlane(int k) const { return m_worldPlanes[k]; }
    float FieldOfView() const { return m_fov; }
    float NearDistance() const { return m_near; }
    float FarDistance() const { return m_far; }

private:
    bool NoneInside(int k, const Vector3& p0, const Vector3& p1, const Vector3& p2) const;

    float m_fov = 0.0f;
    float m_near = 0.0f;
    float m_far = 0.0f;
    Plane m_viewPlanes[kPlaneCount] = {};
    Plane m_worldPlanes[kPlaneCount] = {};
};
