#pragma once
#include "Engine/core/MathLib.h"

#include <cstdint>

// Ray casts and overlap tests of collision and picking. Results are 1 for a hit or an overlap and 0
// otherwise; distances and points come back through the output arguments. Ray directions are unit length.
// The tolerance 0.00001 serves parallel rays, degenerate determinants and box overlap.

// Bits of the box faces a point lies beyond: 1 x > max, 2 x < min, 4 y > max, 8 y < min, 32 z > max, 16 z < min.
int32_t ComputeOutCode(const Vector3& boxMin, const Vector3& boxMax, const Vector3& p);
// 1 when p and a lie on the same side of the line b-c, by more than a sliver of 0.005.
int32_t SameSide(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c);
// 1 when p lies inside the triangle t[0], t[1], t[2]; points on an edge are outside.
int32_t PointInTriangle(const Vector3& p, const Vector3 t[3]);
void ClosestPointOnSegment(const Vector3& a, const Vector3& b, const Vector3& p, Vector3& out);
void ClosestPointOnTriangleEdges(const Vector3 t[3], const Vector3& p, Vector3& out);
// On a hit, fraction is the hit distance over maxDist (0 when the origin is inside the sphere).
int32_t RayIntersectSphere(const Vector3& origin, const Vector3& dir, float maxDist, float cx, float cy, float cz,
                           float radius, float& fraction, Vector3& point);
// box: rows 0 to 2 are the unit axes, row 3 the centre. distance: entry, or exit for an origin inside.
int32_t RayIntersectOBB(const Matrix4& box, float hx, float hy, float hz, const Vector3& origin, const Vector3& dir,
                        float& distance);
// 1 when segment p0-p1 meets the box, with a point of it in out (p0 or p1 when either is inside).
int32_t ClipSegmentToBox(const Vector3& boxMin, const Vector3& boxMax, const Vector3& p0, const Vector3& p1, Vector3& out);
// One-sided: the ray must travel along the normal (t1 - t0) x (t2 - t0). t is not range-checked.
int32_t RayIntersectTriangle(const Vector3& origin, const Vector3& dir, const Vector3& t0, const Vector3& t1,
                             const Vector3& t2, float& t, float& u, float& v);
// An axis-aligned box A against an oriented box B (rows 0 to 2 axes, row 3 centre); touching overlaps.
int32_t TestOBBOverlap(const Vector3& centreA, const Vector3& halfA, const Matrix4& boxB, const Vector3& halfB);
int32_t TestAABBOverlap(const Vector3& centreA, const Vector3& halfA, const Vector3& centreB, const Vector3& halfB);
// Corner i has +x when bit 0 is set, +y when bit 1 is set and -z when bit 2 is set, transformed by m.
void GetBoxCorners(const Matrix4& m, const Vector3& half, Vector3 out[8]);
