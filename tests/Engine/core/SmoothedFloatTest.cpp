/*
 * Tests a value that eases towards its target by the fraction rate times elapsed time, using the
 * up rate when rising and the down rate when falling, and never passes the aim.
 */
#include "Engine/core/SmoothedFloat.h"

#include <gtest/gtest.h>

#include <vector>

TEST(SmoothedFloat, EasesAtItsRateAndNeverPassesTheAim) {
    struct Step { float now; float value; };
    struct Case { const char* what; float start, target, up, down; std::vector<Step> steps; };
    // From 0 towards 10 at rate 0.5, the update at 0.1 adds 10 x 0.5 x 0.1 = 0.5, and the next,
    // 0.2 later, adds 9.5 x 0.5 x 0.2 = 0.95, giving 1.45. When rate times elapsed time passes 1
    // the value stops at the target; time going back moves nothing but still records the new time.
    const Case cases[] = {
        {"rises at the rate up", 0.0f, 10.0f, 0.5f, 0.1f, {{0.1f, 0.5f}, {0.3f, 1.45f}}},
        {"falls at the rate down", 10.0f, 0.0f, 0.5f, 0.1f, {{1.0f, 9.0f}, {2.0f, 8.1f}}},
        {"a first update from time 0 stops at the aim", 10000.0f, 3000.0f, 0.5f, 0.5f, {{100.0f, 3000.0f}}},
        {"a long pause stops at the aim", 0.0f, 4.0f, 0.5f, 0.5f, {{0.5f, 1.0f}, {9.5f, 4.0f}}},
        {"a step shorter than the tolerance moves nothing", 0.0f, 10.0f, 0.5f, 0.5f, {{0.000005f, 0.0f}}},
        {"time going back moves nothing", 0.0f, 10.0f, 0.5f, 0.5f, {{1.0f, 5.0f}, {0.5f, 5.0f}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CZPH_SmoothedFloat f(c.start, 1.0f, c.up, c.down);
        f.target = c.target;
        for (const auto& s : c.steps) {
            f.Update(s.now);
            EXPECT_NEAR(f.value, s.value, 1e-4f);
            EXPECT_EQ(f.lastUpdate, s.now);
        }
    }
}

TEST(SmoothedFloat, HoldAimsAtTheSecondTargetUntilItsTimeHasPassed) {
    // The second constructor argument, -8, is the target aimed at while hold is set.
    CZPH_SmoothedFloat f(0.0f, -8.0f, 0.5f, 0.5f);
    f.target = 8.0f;
    f.hold = true;
    f.holdUntil = 1.0f;
    f.Update(0.5f);                                       // towards -8: 0 + (-8) x 0.25
    EXPECT_FLOAT_EQ(f.value, -2.0f);
    EXPECT_TRUE(f.hold);
    // The step from 0.5 to 1.5 still eases towards -8, giving -2 + (-6) x 0.5 = -5, and only then,
    // being past holdUntil, clears hold.
    f.Update(1.5f);                                       // still aims at -8, then lets go
    EXPECT_FLOAT_EQ(f.value, -5.0f);
    EXPECT_FALSE(f.hold);
    f.Update(2.5f);                                       // now towards 8: -5 + 13 x 0.5
    EXPECT_FLOAT_EQ(f.value, 1.5f);
}
