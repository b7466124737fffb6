#include "Engine/model/AnimArray.h"

#include <gtest/gtest.h>

namespace {

CZPH_Vec3Track TrackOf(float constant, int keys) {
    CZPH_Vec3Track t;
    t.constant = Vector3(constant, 0, 0);
    for (int i = 0; i < keys; ++i)
        t.keys.push_back(Vector3(constant, static_cast<float>(i), 0));
    return t;
}

// Each element named by its constant's x, in order.
std::vector<float> Names(const CZPH_Array<CZPH_Vec3Track>& a) {
    std::vector<float> names;
    for (int32_t i = 0; i < a.Count(); ++i)
        names.push_back(a[i].constant.x);
    return names;
}

} // namespace

TEST(AnimArray, GrowKeepsElementsAndAddsEmptyOnes) {
    CZPH_Array<CZPH_Vec3Track> a;
    a.Grow(2);
    a.Set(0, TrackOf(1, 2));
    a.Set(1, TrackOf(2, 3));
    a.Grow(3);
    ASSERT_EQ(a.Count(), 5);
    EXPECT_EQ(Names(a), (std::vector<float>{1, 2, 0, 0, 0}));
    EXPECT_EQ(a[1].keys.size(), 3u);
    EXPECT_TRUE(a[4].keys.empty());

    CZPH_Array<float> weights;
    weights.Grow(4);
    weights[3] = 0.5f;
    weights.RemoveAt(0);
    EXPECT_EQ(weights.Count(), 3);
    EXPECT_EQ(weights[2], 0.5f);
}

TEST(AnimArray, RemoveSwapAndSet) {
    struct Case { const char* what; int32_t removeAt; std::vector<float> after; };
    const Case cases[] = {
        {"first", 0, {2, 3}}, {"middle", 1, {1, 3}}, {"last", 2, {1, 2}},
        {"past the end changes nothing", 3, {1, 2, 3}}, {"negative changes nothing", -1, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CZPH_Array<CZPH_Vec3Track> a;
        a.Grow(3);
        for (int i = 0; i < 3; ++i)
            a.Set(i, TrackOf(static_cast<float>(i + 1), i + 1));
        a.RemoveAt(c.removeAt);
        EXPECT_EQ(Names(a), c.after);
    }
    const int32_t anyIndex[] = {0, 7, -2};
    for (int32_t index : anyIndex) {
        SCOPED_TRACE(index);
        CZPH_Array<CZPH_QuatTrack> one;
        one.Grow(1);
        one.RemoveAt(index);
        EXPECT_EQ(one.Count(), 0);
        // The weights have no keys to release: only an index inside removes their last value.
        CZPH_Array<float> weight;
        weight.Grow(1);
        weight.RemoveAt(index);
        EXPECT_EQ(weight.Count(), index == 0 ? 0 : 1);
    }

    CZPH_Array<CZPH_Vec3Track> a;
    a.Grow(2);
    const CZPH_Vec3Track source = TrackOf(5, 4);
    a.Set(0, source);
    a.Set(1, TrackOf(6, 1));
    a.Swap(0, 1);
    EXPECT_EQ(Names(a), (std::vector<float>{6, 5}));
    EXPECT_EQ(a[1].keys.size(), 4u);
    a.Set(1, TrackOf(7, 0));
    EXPECT_TRUE(a[1].keys.empty());
    EXPECT_EQ(source.keys.size(), 4u) << "Set copies; the source keeps its keys";
    a.Free();
    EXPECT_EQ(a.Count(), 0);
    a.Set(0, source);
    EXPECT_EQ(a.Count(), 0);
}
