#pragma once
#include "Engine/core/MathLib.h"

// Heading in radians of a world matrix: atan2(-m31, m33) of its third row, that row negated first when
// m22 is below 0 (an upside-down matrix).
float GetHeadingFromMatrix(const Matrix4& m);

// The angle brought into 0 to 2 pi by its remainder, so any size takes one step; a non-finite angle is 0.
float WrapAngle(float radians);
