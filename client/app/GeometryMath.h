#pragma once
#include "Engine/core/MathLib.h"

// Heading in radians of a world matrix: atan2(-m31, m33) of its third row, that row negated first when
// m22 is below 0 (an upside-down matrix).
float GetHeadingFromMatrix(const Matrix4& m);
