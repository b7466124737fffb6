/*
 * Checks the orbit's angle and position for given times of day, and the wind sway's easing of its
 * factor and speed towards targets, its timed holds and its phase.
 */
#include "Engine/engine/Orbit.h"
#include "Engine/engine/WindSway.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(Orbit, CirclesOnceADayFromItsPhase) {
    constexpr float kPi = 3.14159265f;
    // The expected angles fit 2 pi x timeOfDay / 86400 - pi + phase, wrapped into [0, 2 pi), with
    // x = radius x cos(angle) and y = radius x sin(angle): the sun at six gives pi / 2 - pi = -pi
    // / 2, which wraps to 1.5 pi and puts y at -20000.
    struct Case { const char* what; float phase; float timeOfDay; float angle; float x; float y; };
    const Case cases[] = {
        {"the sun at midnight", 0.0f, 0.0f, kPi, -20000.0f, 0.0f},
        {"the sun at noon", 0.0f, 43200.0f, 0.0f, 20000.0f, 0.0f},
        {"the sun at six wraps below zero", 0.0f, 21600.0f, 1.5f * kPi, 0.0f, -20000.0f},
        {"the sun at six in the evening", 0.0f, 64800.0f, 0.5f * kPi, 0.0f, 20000.0f},
        {"the moon at midnight", kPi, 0.0f, 0.0f, 20000.0f, 0.0f},
        {"the moon at noon", kPi, 43200.0f, kPi, -20000.0f, 0.0f},
        {"the moon at six in the evening", kPi, 64800.0f, 1.5f * kPi, 0.0f, -20000.0f},
        // 400 s short of the day: 2 pi - 0.0290888 - pi + 4 = 7.1125038, less 2 pi.
        {"a phase above pi wraps past 2 pi", 4.0f, 86000.0f, 0.8293185f, 13507.570f, 14749.426f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CZPH_Orbit orbit;
        orbit.phase = c.phase;
        orbit.radius = 20000.0f;
        orbit.Update(c.timeOfDay);
        EXPECT_NEAR(orbit.angle, c.angle, 1e-5f);
        EXPECT_NEAR(orbit.x, c.x, 0.05f);
        EXPECT_NEAR(orbit.y, c.y, 0.05f);
    }
}

TEST(WindSway, EasesBothValuesAndAdvancesThePhaseWithTheSpeed) {
    CZPH_WindSway sway;
    // Both values start at 1 before any target is set.
    EXPECT_EQ(sway.Factor(), 1.0f);
    EXPECT_EQ(sway.SpeedFactor(), 1.0f);
    sway.SetFactorTarget(2.0f);
    sway.SetSpeedTarget(3.0f);
    sway.Update(1.0f, 0.1f);                                   // 1 s at rate 0.5: half way
    EXPECT_FLOAT_EQ(sway.Factor(), 1.5f);
    EXPECT_FLOAT_EQ(sway.SpeedFactor(), 2.0f);
    EXPECT_FLOAT_EQ(sway.Phase(), 0.2f);                       // the step at the speed just reached
    sway.Update(1.1f, 0.1f);
    // 0.1 s more moves each value 0.05 of the rest of the way: 1.5 + 0.5 x 0.05 and 2 + 1 x 0.05;
    // the phase adds 0.1 x 2.05.
    EXPECT_FLOAT_EQ(sway.Factor(), 1.525f);
    EXPECT_FLOAT_EQ(sway.SpeedFactor(), 2.05f);
    EXPECT_FLOAT_EQ(sway.Phase(), 0.405f);

    for (int i = 0; i < 100; ++i) sway.Update(1.1f, 0.1f);    // the same time again: only the phase moves
    EXPECT_FLOAT_EQ(sway.Factor(), 1.525f);
    EXPECT_GE(sway.Phase(), 0.0f);
    EXPECT_LT(sway.Phase(), CZPH_WindSway::kTwoPi);
    // Each call adds 0.1 x 2.05 = 0.205, and the phase is wrapped to stay in [0, 2 pi).
    EXPECT_NEAR(sway.Phase(), std::fmod(0.405f + 100 * 0.205f, CZPH_WindSway::kTwoPi), 1e-3f);
}

TEST(WindSway, HoldAimsAtTheSecondTargetForItsTimeAndLoadStartsTheEasingAgain) {
    CZPH_WindSway sway;
    sway.Update(10.0f, 0.0f);
    sway.HoldFactor(3.0f, 10.0f, 2.0f);                        // 3.0 until 12 s, then back to 1.0
    sway.HoldSpeed(0.0f, 10.0f, 2.0f);
    sway.Update(11.0f, 0.0f);
    EXPECT_FLOAT_EQ(sway.Factor(), 2.0f);                      // 1 + (3 - 1) x 0.5 x 1 s
    EXPECT_FLOAT_EQ(sway.SpeedFactor(), 0.5f);
    sway.Update(12.5f, 0.0f);                                  // still the hold's aim, then it ends
    // 1.5 s at rate 0.5 moves 0.75 of the way from 2 towards 3.
    EXPECT_FLOAT_EQ(sway.Factor(), 2.75f);
    sway.Update(13.5f, 0.0f);
    // With the hold over the aim is 1 again: 2.75 - 1.75 x 0.5.
    EXPECT_FLOAT_EQ(sway.Factor(), 1.875f);

    sway.ResetUpdateTimes();                                   // a scene load: engine time from 0 again
    sway.Update(0.5f, 0.0f);
    // After the reset the 0.5 s count from 0, moving 0.25 of the way from 1.875 back to 1.
    EXPECT_FLOAT_EQ(sway.Factor(), 1.875f - 0.875f * 0.25f);
}
