#include "Engine/scene/SegmentTests.h"

#include <gtest/gtest.h>

TEST(SegmentHitsBox, ReportsTheEntryDistanceInTheObjectsSpace) {
    // The box: centre (10, 0, 0), half extents 1, in an object placed at x = 100 (inverse: move by -100).
    Matrix4 inverse;
    inverse.MakeTranslationXYZ(-100, 0, 0);
    Matrix4 scaledInverse;
    scaledInverse.MakeScaling(2, 2, 2);
    Matrix4 halfInverse;
    halfInverse.MakeScaling(0.5f, 0.5f, 0.5f);
    struct Case { const char* what; const Matrix4* m; Vector3 a, b; int32_t hit; float distance; };
    const Case cases[] = {
        {"enters the near face", &inverse, Vector3(100, 0, 0), Vector3(120, 0, 0), 1, 9.0f},
        {"starts inside", &inverse, Vector3(110, 0.5f, 0), Vector3(130, 0, 0), 1, 0.0f},
        {"passes above", &inverse, Vector3(100, 2, 0), Vector3(120, 2, 0), 0, 0.0f},
        {"stops short", &inverse, Vector3(100, 0, 0), Vector3(108.9f, 0, 0), 0, 0.0f},
        {"doubled in object space, 4.5 in the world", &scaledInverse, Vector3(0, 0, 0), Vector3(10, 0, 0), 1, 9.0f},
        {"halved in object space, 18 in the world", &halfInverse, Vector3(0, 0, 0), Vector3(40, 0, 0), 1, 9.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        float distance = -1.0f;
        EXPECT_EQ(SegmentHitsBox(*c.m, Vector3(10, 0, 0), Vector3(1, 1, 1), c.a, c.b, distance), c.hit);
        if (c.hit) {
            EXPECT_NEAR(distance, c.distance, 0.01f);     // the engine's fast square root
        } else {
            EXPECT_EQ(distance, -1.0f) << "a miss leaves the distance alone";
        }
    }
}
