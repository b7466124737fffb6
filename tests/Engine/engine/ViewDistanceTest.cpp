/*
 * Checks ClampViewDistance. A request is first held within 15000 to 50000, then the scene may
 * raise it: kind 2 to at least 25500, kind 1 to its own stored distance even past 50000. Kind 0
 * and no scene leave it as clamped, and NaN is stored as the range's lower end before the scene's
 * rule applies.
 */
#include "Engine/engine/ViewDistance.h"

#include <gtest/gtest.h>

#include <limits>

TEST(ViewDistance, ClampsToTheEngineRangeThenToTheScene) {
    const CZPH_ViewDistanceScene kind0{0, 40000.0f};
    const CZPH_ViewDistanceScene kind1{1, 30000.0f};
    const CZPH_ViewDistanceScene kind1Far{1, 60000.0f};
    const CZPH_ViewDistanceScene kind2{2, 40000.0f};
    struct Case { const char* what; float asked; const CZPH_ViewDistanceScene* scene; float stored; };
    // For example, 20000 in a kind 1 scene of 30000 passes the range unchanged and is then raised
    // to 30000; NaN in a kind 2 scene becomes 15000, then 25500.
    const Case cases[] = {
        {"above the range, no scene", 60000.0f, nullptr, 50000.0f},
        {"below the range, no scene", 10000.0f, nullptr, 15000.0f},
        {"within the range", 20000.0f, nullptr, 20000.0f},
        {"kind 2 raises a short distance to 25500", 10000.0f, &kind2, 25500.0f},
        {"kind 2 keeps a longer one", 30000.0f, &kind2, 30000.0f},
        {"kind 1 raises to its own minimum", 20000.0f, &kind1, 30000.0f},
        {"kind 1's minimum may pass the range", 50000.0f, &kind1Far, 60000.0f},
        {"kind 0 has no minimum of its own", 20000.0f, &kind0, 20000.0f},
        {"not a number is refused", std::numeric_limits<float>::quiet_NaN(), nullptr, 15000.0f},
        {"not a number in a kind 2 scene", std::numeric_limits<float>::quiet_NaN(), &kind2, 25500.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ClampViewDistance(c.asked, c.scene), c.stored);
    }
}
