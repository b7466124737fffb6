#pragma once
#include <cmath>
#include <cstdint>

// Float to integer, truncating; values past the integer range are held at its ends and NaN gives 0, so
// corners and scales from files never convert undefined.
inline int32_t GUITruncToInt(double f) {
    if (std::isnan(f)) return 0;
    if (f >= 2147483647.0) return INT32_MAX;
    if (f <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(f);
}

inline int32_t GUIClampToInt(int64_t v) {
    return static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
}
