/*
 * Stateless geometric queries on points, segments, rays, spheres, triangles and boxes, which share
 * only the small vector helpers at the top. Boxes come as min/max corners, as centre and
 * half-extent pairs, or as matrices whose rows 0 to 2 are axes and row 3 the centre.
 */
#include "Engine/core/Geometry.h"

#include <cmath>

namespace {

constexpr float kEps = 0.00001f;
constexpr float kFloatMax = 3.4028235e38f;

Vector3 Sub(const Vector3& a, const Vector3& b) { return Vector3(a.x - b.x, a.y - b.y, a.z - b.z); }
float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vector3 Cross(const Vector3& a, const Vector3& b) {
    return Vector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
// Index 0 is x, 1 is y, and any other index is z.
float Component(const Vector3& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }
float DistanceSq(const Vector3& a, const Vector3& b) { const Vector3 d = Sub(a, b); return Dot(d, d); }

// The point of segment p0-p1 where coordinate axis reaches value.
Vector3 PointAt(const Vector3& p0, const Vector3& p1, int axis, float value) {
    // ClipSegmentToBox calls this only for an axis on which p0 lies beyond a face that p1 is not
    // beyond, so the divisor is non-zero.
    const float f = (value - Component(p0, axis)) / (Component(p1, axis) - Component(p0, axis));
    return Vector3(p0.x + (p1.x - p0.x) * f, p0.y + (p1.y - p0.y) * f, p0.z + (p1.z - p0.z) * f);
}

bool Within(const Vector3& p, const Vector3& lo, const Vector3& hi, int axis) {
    const float v = Component(p, axis);
    return v >= Component(lo, axis) && v <= Component(hi, axis);
}

} // namespace

// Else-if keeps at most one bit per axis: with a box from -1 to 1, p = (5, 0, -5) gives 1 | 16 =
// 17.
int32_t ComputeOutCode(const Vector3& mn, const Vector3& mx, const Vector3& p) {
    int32_t code = 0;
    if (p.x > mx.x) code |= 1;
    else if (p.x < mn.x) code |= 2;
    if (p.y > mx.y) code |= 4;
    else if (p.y < mn.y) code |= 8;
    if (p.z > mx.z) code |= 32;
    else if (p.z < mn.z) code |= 16;
    return code;
}

int32_t SameSide(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c) {
    const Vector3 e = Sub(c, b);
    // Both cross products are perpendicular to the line, and their dot product is positive only
    // when p and a share a side. The 0.005 threshold is absolute, so its effect scales with the
    // edge and point distances.
    return Dot(Cross(e, Sub(p, b)), Cross(e, Sub(a, b))) > 0.005f ? 1 : 0;
}

int32_t PointInTriangle(const Vector3& p, const Vector3 t[3]) {
    return SameSide(p, t[0], t[1], t[2]) && SameSide(p, t[1], t[0], t[2]) && SameSide(p, t[2], t[0], t[1]) ? 1 : 0;
}

// Projects p onto the unit direction and clamps to the segment: a = (0, 0, 0), b = (4, 0, 0), p =
// (6, 1, 0) gives s = 6, beyond length 4, so out = b.
void ClosestPointOnSegment(const Vector3& a, const Vector3& b, const Vector3& p, Vector3& out) {
    Vector3 d = Sub(b, a);
    const float lengthSq = Dot(d, d);
    const float length = Sqrt(lengthSq);
    const float k = InvSqrt(lengthSq);
    d = Vector3(d.x * k, d.y * k, d.z * k);
    const float s = Dot(Sub(p, a), d);
    if (s < 0.0f)
        out = a;
    else if (s > length)
        out = b;
    else
        out = Vector3(a.x + d.x * s, a.y + d.y * s, a.z + d.z * s);
}

void ClosestPointOnTriangleEdges(const Vector3 t[3], const Vector3& p, Vector3& out) {
    Vector3 q[3];
    ClosestPointOnSegment(t[0], t[1], p, q[0]);
    ClosestPointOnSegment(t[1], t[2], p, q[1]);
    ClosestPointOnSegment(t[2], t[0], p, q[2]);
    int best = 0;
    // Ties keep the earlier edge, and a point in the triangle's interior is never returned.
    for (int i = 1; i < 3; ++i)
        if (DistanceSq(q[i], p) < DistanceSq(q[best], p))
            best = i;
    out = q[best];
}

int32_t RayIntersectSphere(const Vector3& o, const Vector3& dir, float maxDist, float cx, float cy, float cz,
                           float r, float& fraction, Vector3& point) {
    const Vector3 v = Sub(Vector3(cx, cy, cz), o);
    // b is the centre's distance along the ray, so a centre behind the origin misses even when the
    // origin lies inside. For a centre at (10, 0, 0), r = 2, dir (1, 0, 0) and maxDist = 20: c =
    // 4, t = 8 and fraction = 0.4.
    const float b = Dot(v, dir);
    if (b <= 0.0f)
        return 0;
    if (b - maxDist > r)
        return 0;
    const float vv = Dot(v, v);
    if (vv <= r * r) {
        point = o;
        fraction = 0.0f;
        return 1;
    }
    const float c = r * r - (vv - b * b);
    if (c < 0.0f)
        return 0;
    const float t = b - Sqrt(c);
    fraction = t;
    if (t > maxDist)
        return 0;
    point = Vector3(o.x + dir.x * t, o.y + dir.y * t, o.z + dir.z * t);
    fraction = t / maxDist;
    return 1;
}

int32_t RayIntersectOBB(const Matrix4& box, float hx, float hy, float hz, const Vector3& o, const Vector3& dir,
                        float& distance) {
    const float h[3] = {hx, hy, hz};
    float tmin = -kFloatMax, tmax = kFloatMax;
    const Vector3 w = Sub(Vector3(box.m[3][0], box.m[3][1], box.m[3][2]), o);
    // The slabs narrow [tmin, tmax]. A ray parallel to an axis misses unless the centre lies
    // within h along that axis. A box of half-size 1 at (10, 0, 0), hit along x, gives [9, 11] and
    // distance 9.
    for (int i = 0; i < 3; ++i) {
        const Vector3 axis(box.m[i][0], box.m[i][1], box.m[i][2]);
        const float f = Dot(axis, dir);
        const float e = Dot(axis, w);
        if (std::fabs(f) > kEps) {
            float t1 = (e + h[i]) / f, t2 = (e - h[i]) / f;
            if (t1 > t2) {
                const float s = t1;
                t1 = t2;
                t2 = s;
            }
            if (t1 > tmin) tmin = t1;
            if (t2 < tmax) tmax = t2;
            if (tmin > tmax) return 0;
            if (tmax < 0.0f) return 0;
        } else if (-e - h[i] > 0.0f || h[i] - e < 0.0f) {
            return 0;
        }
    }
    distance = tmin > 0.0f ? tmin : tmax;
    return 1;
}

int32_t ClipSegmentToBox(const Vector3& mn, const Vector3& mx, const Vector3& p0, const Vector3& p1, Vector3& out) {
    const int32_t c0 = ComputeOutCode(mn, mx, p0);
    if (c0 == 0) {
        out = p0;
        return 1;
    }
    const int32_t c1 = ComputeOutCode(mn, mx, p1);
    if (c1 == 0) {
        out = p1;
        return 1;
    }
    if (c0 & c1)
        return 0;
    // Faces beyond which p0 lies are tried in x, y, z order. The first crossing that lies within
    // the other two ranges is returned.
    if (c0 & 3) {
        out = PointAt(p0, p1, 0, (c0 & 1) ? mx.x : mn.x);
        if (Within(out, mn, mx, 1) && Within(out, mn, mx, 2))
            return 1;
    }
    if (c0 & 12) {
        out = PointAt(p0, p1, 1, (c0 & 4) ? mx.y : mn.y);
        if (Within(out, mn, mx, 0) && Within(out, mn, mx, 2))
            return 1;
    }
    if (c0 & 48) {
        out = PointAt(p0, p1, 2, (c0 & 32) ? mx.z : mn.z);
        if (Within(out, mn, mx, 0) && Within(out, mn, mx, 1))
            return 1;
    }
    return 0;
}

int32_t RayIntersectTriangle(const Vector3& o, const Vector3& dir, const Vector3& t0, const Vector3& t1,
                             const Vector3& t2, float& t, float& u, float& v) {
    const Vector3 e1 = Sub(t1, t0), e2 = Sub(t2, t0);
    const Vector3 p = Cross(dir, e2);
    const float det = Dot(p, e1);
    // Only det below -0.00001 survives the bounds that follow, which is the one-sided rule. Those
    // bounds keep u, v and u + v within about 0 to 1 before dividing.
    if (det > -kEps && det < kEps)
        return 0;
    const Vector3 s = Sub(o, t0);
    const float uu = Dot(p, s);
    u = uu;
    if (uu > kEps || uu < det)
        return 0;
    const Vector3 q = Cross(s, e1);
    const float vv = Dot(q, dir);
    v = vv;
    if (vv > kEps || uu + vv < det)
        return 0;
    u = uu / det;
    v = vv / det;
    t = Dot(e2, q) / det;
    return 1;
}

int32_t TestOBBOverlap(const Vector3& ca, const Vector3& ha, const Matrix4& b, const Vector3& hb) {
    // R[i][j]: axis i of A (a world axis) against axis j of B.
    float r[3][3], ar[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            r[i][j] = b.m[j][i];
            ar[i][j] = std::fabs(r[i][j]);
        }
    const float t[3] = {b.m[3][0] - ca.x, b.m[3][1] - ca.y, b.m[3][2] - ca.z};
    const float a[3] = {ha.x, ha.y, ha.z};
    const float h[3] = {hb.x, hb.y, hb.z};
    // Fifteen axes are tried: A's three, B's three and their nine cross products. The tolerance
    // makes touching boxes overlap, and it stops nearly parallel cross axes, where every term is
    // near zero, from separating the boxes.
    auto separated = [](float ra, float rb, float d) { return ra + rb + kEps < std::fabs(d); };

    for (int i = 0; i < 3; ++i)
        if (separated(a[i], h[0] * ar[i][0] + h[1] * ar[i][1] + h[2] * ar[i][2], t[i]))
            return 0;
    for (int j = 0; j < 3; ++j)
        if (separated(a[0] * ar[0][j] + a[1] * ar[1][j] + a[2] * ar[2][j], h[j],
                      t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j]))
            return 0;
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const float ra = a[i1] * ar[i2][j] + a[i2] * ar[i1][j];
            const float rb = h[j1] * ar[i][j2] + h[j2] * ar[i][j1];
            if (separated(ra, rb, t[i2] * r[i1][j] - t[i1] * r[i2][j]))
                return 0;
        }
    }
    return 1;
}

int32_t TestAABBOverlap(const Vector3& ca, const Vector3& ha, const Vector3& cb, const Vector3& hb) {
    // Strict comparisons let touching boxes overlap: centres 3 apart with half-widths 1 and 2
    // still overlap on x.
    if (std::fabs(cb.x - ca.x) > ha.x + hb.x) return 0;
    if (std::fabs(cb.y - ca.y) > ha.y + hb.y) return 0;
    if (std::fabs(cb.z - ca.z) > ha.z + hb.z) return 0;
    return 1;
}

void GetBoxCorners(const Matrix4& m, const Vector3& h, Vector3 out[8]) {
    for (int i = 0; i < 8; ++i) {
        // Before the transform, corner 0 is (-hx, -hy, hz) and corner 7 is (hx, hy, -hz).
        const Vector3 corner((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? -h.z : h.z);
        Vector3TransformPoint(out[i], m, corner);
    }
}
