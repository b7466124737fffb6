#pragma once
#include "Engine/core/MathLib.h"

#include <cstdint>

// Segment a-b (world space) against a box given in an object's space by centre and half extents; m is the
// object's inverse world matrix. 1 and the distance from a to where the segment enters the box, measured in
// the object's space (m's scale is not undone), or 0.
int32_t SegmentHitsBox(const Matrix4& m, const Vector3& centre, const Vector3& half, const Vector3& a,
                       const Vector3& b, float& distance);
