/*
 * Builds the camera's six clipping planes and tests shapes against them. Update takes outward
 * world planes from the view-projection product and inward view planes from the projection alone.
 * TransformPlanes later maps the view planes through another matrix into world planes. Every test
 * reads only the world planes, so Update or TransformPlanes must run before any test.
 */
#include "Engine/core/Frustum.h"

#include <cmath>

namespace {

// This is a true signed distance once NormalizePlane has made the normal unit length.
float Distance(const Plane& p, const Vector3& v) {
    return p.a * v.x + p.b * v.y + p.c * v.z + p.d;
}

// Column j of m as a 4-vector.
void Column(float out[4], const Matrix4& m, int j) {
    for (int i = 0; i < 4; ++i)
        out[i] = m.m[i][j];
}

Plane Combine(const float u[4], float su, const float v[4], float sv) {
    return Plane{su * u[0] + sv * v[0], su * u[1] + sv * v[1], su * u[2] + sv * v[2], su * u[3] + sv * v[3]};
}

void NormalizePlane(Plane& p) {
    const float k = InvSqrt(p.a * p.a + p.b * p.b + p.c * p.c);
    p = Plane{p.a * k, p.b * k, p.c * k, p.d * k};
}

} // namespace

void TransformVector4(float out[4], const Matrix4& m, const float v[4]) {
    for (int j = 0; j < 4; ++j)
        out[j] = v[0] * m.m[0][j] + v[1] * m.m[1][j] + v[2] * m.m[2][j] + v[3] * m.m[3][j];
}

void CZPH_Frustum::Setup(float fovDegrees, float nearDist, float farDist) {
    m_fov = fovDegrees;
    m_near = nearDist;
    m_far = farDist;
    // 0.008726646 is pi/360, which gives half the field of view in radians: 90 degrees yields
    // 0.785, and s = c = 0.707.
    const float h = fovDegrees * 0.008726646f;
    const float s = Sin(h), c = Cos(h);
    m_viewPlanes[kLeft] = Plane{c, 0.0f, s, 0.0f};
    m_viewPlanes[kRight] = Plane{-c, 0.0f, s, 0.0f};
    m_viewPlanes[kTop] = Plane{0.0f, -c, s, 0.0f};
    m_viewPlanes[kBottom] = Plane{0.0f, c, s, 0.0f};
    m_viewPlanes[kNear] = Plane{0.0f, 0.0f, -1.0f, nearDist};
    m_viewPlanes[kFar] = Plane{0.0f, 0.0f, 1.0f, farDist};
}

void CZPH_Frustum::Update(const Matrix4& view, const Matrix4& projection) {
    Matrix4 vp;
    MatrixMultiplyRoutine(vp, view, projection);
    float c0[4], c1[4], c2[4], c3[4];
    Column(c0, vp, 0);
    Column(c1, vp, 1);
    Column(c2, vp, 2);
    Column(c3, vp, 3);
    // These are the row-vector matrix's columns, negated so that points inside the clip volume
    // give negative values; for example, the left plane is -(w + x).
    m_worldPlanes[kLeft] = Combine(c3, -1.0f, c0, -1.0f);
    m_worldPlanes[kRight] = Combine(c3, -1.0f, c0, 1.0f);
    m_worldPlanes[kTop] = Combine(c3, -1.0f, c1, 1.0f);
    m_worldPlanes[kBottom] = Combine(c3, -1.0f, c1, -1.0f);
    m_worldPlanes[kNear] = Combine(c3, -1.0f, c2, -1.0f);
    m_worldPlanes[kFar] = Combine(c3, -1.0f, c2, 1.0f);

    Column(c0, projection, 0);
    Column(c1, projection, 1);
    Column(c2, projection, 2);
    Column(c3, projection, 3);
    // The view planes use the opposite sign and face inwards. TransformPlanes flips them outwards.
    m_viewPlanes[kLeft] = Combine(c0, 1.0f, c3, 1.0f);
    m_viewPlanes[kRight] = Combine(c3, 1.0f, c0, -1.0f);
    m_viewPlanes[kTop] = Combine(c3, 1.0f, c1, -1.0f);
    m_viewPlanes[kBottom] = Combine(c1, 1.0f, c3, 1.0f);
    m_viewPlanes[kNear] = Combine(c2, 1.0f, c3, 1.0f);
    m_viewPlanes[kFar] = Combine(c3, 1.0f, c2, -1.0f);
    // The far plane's negated d makes TransformPlanes turn it outwards like the others.
    m_viewPlanes[kFar].d = -m_viewPlanes[kFar].d;

    // Normalizing makes the plane values true distances, which TestSphere compares with a radius.
    for (int k = 0; k < kPlaneCount; ++k) {
        NormalizePlane(m_worldPlanes[k]);
        NormalizePlane(m_viewPlanes[k]);
    }
}

void CZPH_Frustum::TransformPlanes(const Matrix4& x) {
    Matrix4 t;
    x.Transpose(t);
    // Negating these entries of the transpose, and later each transformed normal while d is kept,
    // turns the inward view planes into outward world planes.
    t.m[0][3] = -t.m[0][3];
    t.m[1][3] = -t.m[1][3];
    t.m[2][3] = -t.m[2][3];
    for (int k = 0; k < kPlaneCount; ++k) {
        const Plane& v = m_viewPlanes[k];
        const float in[4] = {v.a, v.b, v.c, v.d};
        float out[4];
        TransformVector4(out, t, in);
        m_worldPlanes[k] = Plane{-out[0], -out[1], -out[2], out[3]};
    }
}

int32_t CZPH_Frustum::TestSphere(const Vector3& centre, float radius, int32_t* plane) const {
    for (int k = 0; k < kPlaneCount; ++k) {
        // A sphere is culled only when it lies wholly outside: at distance 5, radius 3 is culled,
        // but at distance 2 it continues.
        if (Distance(m_worldPlanes[k], centre) > radius) {
            if (plane)
                *plane = k;
            return 0;
        }
    }
    return 1;
}

int32_t CZPH_Frustum::TestBox(const Vector3& centre, const Vector3& e, int32_t* plane) const {
    for (int k = 0; k < kPlaneCount; ++k) {
        const Plane& p = m_worldPlanes[k];
        // reach is the box's half-width along the normal: normal (0.6, 0, 0.8) with half extents
        // (1, 2, 3) gives 3.0. Some boxes past a frustum corner still pass.
        const float reach = std::fabs(p.a) * e.x + std::fabs(p.b) * e.y + std::fabs(p.c) * e.z;
        if (Distance(p, centre) - reach > 0.0f) {
            if (plane)
                *plane = k;
            return 0;
        }
    }
    return 1;
}

bool CZPH_Frustum::NoneInside(int k, const Vector3& p0, const Vector3& p1, const Vector3& p2) const {
    const Plane& p = m_worldPlanes[k];
    return !(Distance(p, p0) < 0.0f) && !(Distance(p, p1) < 0.0f) && !(Distance(p, p2) < 0.0f);
}

int32_t CZPH_Frustum::TestTriangle(const Vector3 corners[3]) const {
    for (int k = 0; k < kPlaneCount; ++k)
        if (NoneInside(k, corners[0], corners[1], corners[2]))
            return 0;
    return 1;
}

int32_t CZPH_Frustum::TestQuad(const Vector3 q[4]) const {
    constexpr int kSidePlanes = 4;
    bool firstOutside = false;
    // The near and far planes are never tested. The second triangle is checked only if the first
    // is outside some side plane, and it need not be outside the same plane.
    for (int k = 0; k < kSidePlanes && !firstOutside; ++k)
        firstOutside = NoneInside(k, q[0], q[1], q[2]);
    if (!firstOutside)
        return 1;
    for (int k = 0; k < kSidePlanes; ++k)
        if (NoneInside(k, q[0], q[2], q[3]))
            return 0;
    return 1;
}
