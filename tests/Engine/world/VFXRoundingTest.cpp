// The two float-to-integer rules of the effect elements by hand: halves round up, and a value without a
// 32-bit integer gives 0.
#include "Engine/world/VFXElement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(VFXRounding, NearestAndTruncated) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct Case { double value; int32_t nearest, truncated; };
    const Case cases[] = {
        {0.0, 0, 0},
        {0.49, 0, 0},
        {0.5, 1, 0},
        {2.5, 3, 2},
        {397.2, 397, 397},
        {-0.5, 0, 0},
        {-0.51, -1, 0},
        {-1.5, -1, -1},
        {-2.6, -3, -2},
        {2147483646.4, 2147483646, 2147483646},
        {2147483647.4, 2147483647, 2147483647},
        {2147483647.5, 0, 2147483647},                         // rounds to 2^31: no 32-bit value
        {2147483648.0, 0, 0},
        {-2147483648.5, -2147483647 - 1, -2147483647 - 1},
        {-2147483648.4, -2147483647 - 1, -2147483647 - 1},
        {-2147483649.0, 0, 0},
        {nan, 0, 0},
        {inf, 0, 0},
        {-inf, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(NearestInt(c.value), c.nearest);
        EXPECT_EQ(TruncateToInt(c.value), c.truncated);
    }
}
