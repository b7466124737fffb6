/*
 * Builds the matrices and bounds the renderer uses. The view and projection matrices use row
 * vectors: the translation sits in row 3 and the projection copies view z into w. The look-at view
 * looks along +z from the eye. The projections map depth from the near plane to 0 and from the far
 * plane to 1. A planar shadow matrix and two helpers that grow axis-aligned bounds complete the
 * set.
 */
#include "renderer/RenderMatrices.h"

#include <cmath>

namespace {

// Vectors shorter than this are treated as zero length.
constexpr float kMinLength = 1e-6f;

float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// v minus its part along the unit vector z.
Vector3 Reject(const Vector3& v, const Vector3& z) {
    const float k = Dot(v, z);
    return Vector3(v.x - k * z.x, v.y - k * z.y, v.z - k * z.z);
}

Vector3 Divided(const Vector3& v, float d) { return Vector3(v.x / d, v.y / d, v.z / d); }

} // namespace

plat::HRESULT BuildLookAtMatrix(Matrix4& out, const Vector3& eye, const Vector3& target, const Vector3& up) {
    Vector3 z(target.x - eye.x, target.y - eye.y, target.z - eye.z);
    const float zLength = z.Length();
    // When the eye and target coincide the call fails and out is left untouched.
    if (zLength < kMinLength)
        return plat::E_INVALIDARG;
    z = Divided(z, zLength);

    // Up is made orthogonal to z by removing its part along z. If nothing is left, world y and
    // then world z are tried. Example: looking straight down, z = (0,-1,0), so up (0,1,0) and
    // world y both leave zero, and world z gives y = (0,0,1).
    Vector3 y = Reject(up, z);
    float yLength = y.Length();
    if (yLength < kMinLength) {
        y = Reject(Vector3(0, 1, 0), z);
        yLength = y.Length();
    }
    if (yLength < kMinLength) {
        y = Reject(Vector3(0, 0, 1), z);
        yLength = y.Length();
    }
    if (yLength < kMinLength)
        return plat::E_INVALIDARG;
    y = Divided(y, yLength);

    // x = y × z. Since y and z are unit length and orthogonal, x is unit length too.
    const Vector3 x(y.y * z.z - y.z * z.y, y.z * z.x - y.x * z.z, y.x * z.y - y.y * z.x);
    out.m[0][0] = x.x; out.m[0][1] = y.x; out.m[0][2] = z.x; out.m[0][3] = 0.0f;
    out.m[1][0] = x.y; out.m[1][1] = y.y; out.m[1][2] = z.y; out.m[1][3] = 0.0f;
    out.m[2][0] = x.z; out.m[2][1] = y.z; out.m[2][2] = z.z; out.m[2][3] = 0.0f;
    // Each translation term is minus the eye's coordinate on that axis, so the eye maps to the
    // origin.
    out.m[3][0] = -Dot(x, eye);
    out.m[3][1] = -Dot(y, eye);
    out.m[3][2] = -Dot(z, eye);
    out.m[3][3] = 1.0f;
    return plat::S_OK;
}

void BuildPerspectiveOffCenter(Matrix4& out, float l, float r, float t, float b, float n, float f) {
    out.SetZero();
    // Example: l = -1, r = 1, n = 1 gives 1. Depth row: z = n gives (fn - nf)/(f - n) = 0, and z =
    // f gives (f² - nf)/(f - n) divided by w = f, which is 1.
    out.m[0][0] = 2.0f * n / (r - l);
    out.m[1][1] = 2.0f * n / (t - b);
    out.m[2][0] = (r + l) / (r - l);
    out.m[2][1] = (t + b) / (t - b);
    out.m[2][2] = f / (f - n);
    out.m[2][3] = 1.0f;
    out.m[3][2] = -n * f / (f - n);
}

void BuildPerspectiveOffset(Matrix4& out, float fov, float aspect, float n, float f, float dx, float dy, float w,
                            float h) {
    const float sinHalf = std::sin(fov / 2.0f);
    // When near is about equal to far, or the half angle is about zero, the call returns and out
    // is left as it was.
    if (std::fabs(f - n) < 0.01f || std::fabs(sinHalf) < 0.01f)
        return;
    // s is n·tan(fov/2), half the frustum height at the near plane. Example: fov = π/2 and n = 1
    // give s = 1.
    const float s = n / (std::cos(fov / 2.0f) / sinHalf);
    const float left = -s * aspect, right = s * aspect;
    // dx and dy shift the frustum by that fraction of w and h across its width and its height of
    // 2s; top becomes s + v and bottom v - s.
    const float u = -(right - left) * dx / w;
    const float v = -2.0f * s * dy / h;
    BuildPerspectiveOffCenter(out, left + u, right + u, s + v, v - s, n, f);
}

void BuildShadowMatrix(Matrix4& out, const Plane& plane, const float light[4]) {
    const float p[4] = {plane.a, plane.b, plane.c, plane.d};
    // out = k·I − p·lightᵀ. A row point x maps to k·x − (x·p)·light, so points on the plane (x·p =
    // 0) stay in place once divided by w.
    const float k = p[0] * light[0] + p[1] * light[1] + p[2] * light[2] + p[3] * light[3];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out.m[i][j] = (i == j ? k : 0.0f) - p[i] * light[j];
}

void ExpandBounds(const Vector3& p, Vector3& mn, Vector3& mx) {
    // mn and mx must already hold a box, for example the first point twice, before the first call.
    if (p.x > mx.x) mx.x = p.x;
    if (p.x < mn.x) mn.x = p.x;
    if (p.y > mx.y) mx.y = p.y;
    if (p.y < mn.y) mn.y = p.y;
    if (p.z > mx.z) mx.z = p.z;
    if (p.z < mn.z) mn.z = p.z;
}

void MergeBounds(const Vector3& otherMin, const Vector3& otherMax, Vector3& mn, Vector3& mx) {
    // Grows mn and mx so they also enclose the other box.
    if (otherMax.x > mx.x) mx.x = otherMax.x;
    if (otherMax.y > mx.y) mx.y = otherMax.y;
    if (otherMax.z > mx.z) mx.z = otherMax.z;
    if (otherMin.x < mn.x) mn.x = otherMin.x;
    if (otherMin.y < mn.y) mn.y = otherMin.y;
    if (otherMin.z < mn.z) mn.z = otherMin.z;
}
