#pragma once
#include "Engine/core/MathLib.h"

// Rotation keys are blended by spherical interpolation, four-component values (the time-of-day colours)
// linearly, and effects move along cubic Bezier curves.

// Spherical interpolation along the shorter path; falls back to a linear blend for nearly equal rotations.
// t = 0 gives a, t = 1 gives b (or -b when a . b < 0). The result is not normalised. out may be a or b.
Quaternion& QuaternionSlerp(Quaternion& out, const Quaternion& a, const Quaternion& b, float t);
// out = a + (b - a) t, component by component. out may be a or b.
Quaternion& Vector4Lerp(Quaternion& out, const Quaternion& a, const Quaternion& b, float t);

// The four control points of a cubic Bezier curve, stored one after another.
struct BezierControl {
    Vector3 p[4];
};
// The curve starts at p[0] (t = 0) and ends at p[3] (t = 1).
Vector3& Vector3BezierCubic(Vector3& out, const BezierControl& control, float t);
