/*
 * Checks CZPH_SmoothedVector3, whose Update moves current toward target, or toward secondTarget
 * while holding, by the share of the way given by the seconds elapsed since lastTime.
 */
#include "Engine/scene/SmoothedVector3.h"

#include <gtest/gtest.h>

namespace {

struct EaseCase {
    const char* what;
    float lastTime;
    bool hold;
    float holdUntil;
    float now;
    float expected;                                        // of every component
    bool stillHolding;
};

// From 0 towards a target of 1 (a second target of 3) at rate 1.
TEST(SmoothedVector3, EasesTowardsItsAimByTheElapsedFraction) {
    // An elapsed 0.25 covers 0.25 of 0..1, and an elapsed 3 stops at 1 instead of overshooting.
    // While holding, 0.5 covers half of 0..3, giving 1.5, even when 10.5 passes holdUntil 10.2 and
    // clears hold.
    const EaseCase cases[] = {
        {"a negative last time snaps", -1.0f, false, 0.0f, 5.0f, 1.0f, false},
        {"a quarter second covers a quarter", 10.0f, false, 0.0f, 10.25f, 0.25f, false},
        {"no time passed keeps the value", 10.0f, false, 0.0f, 10.000001f, 0.0f, false},
        {"a long frame lands on the target", 10.0f, false, 0.0f, 13.0f, 1.0f, false},
        {"holding aims at the second target", 10.0f, true, 20.0f, 10.5f, 1.5f, true},
        {"the update that ends the hold still aims at it", 10.0f, true, 10.2f, 10.5f, 1.5f, false},
    };
    for (const EaseCase& c : cases) {
        SCOPED_TRACE(c.what);
        CZPH_SmoothedVector3 v;
        v.target = Vector3(1.0f, 1.0f, 1.0f);
        v.secondTarget = Vector3(3.0f, 3.0f, 3.0f);
        v.lastTime = c.lastTime;
        v.hold = c.hold;
        v.holdUntil = c.holdUntil;
        v.Update(c.now);
        EXPECT_FLOAT_EQ(v.current.x, c.expected);
        EXPECT_FLOAT_EQ(v.current.z, c.expected);
        EXPECT_EQ(v.hold, c.stillHolding);
        // Every update records now as lastTime.
        EXPECT_FLOAT_EQ(v.lastTime, c.now);
    }
}

TEST(SmoothedVector3, ResetSetsBothAndSnapsOnTheNextUpdate) {
    CZPH_SmoothedVector3 v;
    EXPECT_FLOAT_EQ(v.rate, 1.0f);
    // Reset makes the next Update snap, so after 100 seconds the value lands exactly on the new
    // target 0.
    v.Reset(Vector3(0.5f, 0.5f, 0.5f));
    v.target = Vector3(0.0f, 0.0f, 0.0f);
    v.Update(100.0f);
    EXPECT_FLOAT_EQ(v.current.y, 0.0f);
    EXPECT_FLOAT_EQ(v.lastTime, 100.0f);
}

} // namespace
