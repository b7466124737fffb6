/*
 * Blends animation values. Rotations use spherical interpolation, four-component values use a
 * linear blend, and points on a cubic Bezier curve come from Bernstein weights. Each function
 * writes its result into out and returns it, and computes everything before writing, so out may
 * alias an input.
 */
#include "Engine/model/QuaternionMath.h"

#include <cmath>

Quaternion& QuaternionSlerp(Quaternion& out, const Quaternion& a, const Quaternion& b, float t) {
    float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    Quaternion to = b;
    // A negative dot means -b is the nearer form of the same rotation, so the blend heads for it.
    if (d < 0.0f) {
        d = -d;
        to = Quaternion{-b.x, -b.y, -b.z, -b.w};
    }
    float ka, kb;
    // Near d = 1, sin(theta) tends to 0 and the division would blow up, so the plain linear
    // weights stand in.
    if (1.0f - d > 0.000001f) {
        const float theta = std::acos(d);
        const float s = std::sin(theta);
        ka = std::sin((1.0f - t) * theta) / s;
        kb = std::sin(t * theta) / s;
    } else {
        ka = 1.0f - t;
        kb = t;
    }
    out = Quaternion{ka * a.x + kb * to.x, ka * a.y + kb * to.y, ka * a.z + kb * to.z, ka * a.w + kb * to.w};
    return out;
}

Quaternion& Vector4Lerp(Quaternion& out, const Quaternion& a, const Quaternion& b, float t) {
    out = Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
    return out;
}

Vector3& Vector3BezierCubic(Vector3& out, const BezierControl& c, float t) {
    const float u = 1.0f - t;
    // The weights sum to 1; e.g. t = 0.5 gives 1/8, 3/8, 3/8, 1/8.
    const float k0 = u * u * u, k1 = 3.0f * t * u * u, k2 = 3.0f * t * t * u, k3 = t * t * t;
    const Vector3* p = c.p;
    out = Vector3(k0 * p[0].x + k1 * p[1].x + k2 * p[2].x + k3 * p[3].x,
                  k0 * p[0].y + k1 * p[1].y + k2 * p[2].y + k3 * p[3].y,
                  k0 * p[0].z + k1 * p[1].z + k2 * p[2].z + k3 * p[3].z);
    return out;
}
