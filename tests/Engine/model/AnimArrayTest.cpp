/*
 * Tests CZPH_Array as used for animation tracks and weights. Grow appends default elements,
 * RemoveAt drops one element and keeps the rest in order, Set copies, Swap exchanges, and Free
 * empties the array. Attach borrows outside storage that the array never writes or frees; any
 * change first gives the array storage of its own. Track keys are held in the same kind of array,
 * so copying or setting a track carries key ownership along with it.
 */
#include "Engine/model/AnimArray.h"

#include <gtest/gtest.h>

namespace {

// Key i has y = i, so a track's key count tells copies apart, while constant.x names the track.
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
    // Grow adds to the count rather than setting it: 2 then 3 gives 5, and the added tracks have
    // no keys.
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
    // Removing index 0 shifts the 0.5 from index 3 down to index 2.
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
        // Track i + 1 gets i + 1 keys, so each case starts from {1, 2, 3}.
        for (int i = 0; i < 3; ++i)
            a.Set(i, TrackOf(static_cast<float>(i + 1), i + 1));
        a.RemoveAt(c.removeAt);
        EXPECT_EQ(Names(a), c.after);
    }
    const int32_t anyIndex[] = {0, 7, -2};
    for (int32_t index : anyIndex) {
        SCOPED_TRACE(index);
        // For a one-element track array, every index tried leaves it empty.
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
    // Swap moves the keys along with the element: the track named 5 keeps its 4 keys at index 1.
    a.Swap(0, 1);
    EXPECT_EQ(Names(a), (std::vector<float>{6, 5}));
    EXPECT_EQ(a[1].keys.size(), 4u);
    a.Set(1, TrackOf(7, 0));
    EXPECT_TRUE(a[1].keys.empty());
    EXPECT_EQ(source.keys.size(), 4u) << "Set copies; the source keeps its keys";
    a.Free();
    EXPECT_EQ(a.Count(), 0);
    // After Free the array has no index 0, so Set changes nothing and the count stays 0.
    a.Set(0, source);
    EXPECT_EQ(a.Count(), 0);
}

TEST(AnimArray, BorrowedItemsStayInThePoolUntilTheArrayChangesThem) {
    std::vector<float> pool = {1, 2, 3, 4};
    struct Case { const char* what; void (*change)(CZPH_Array<float>&); std::vector<float> after; };
    const Case cases[] = {
        {"growing", [](CZPH_Array<float>& a) { a.Grow(1); a[3] = 9; }, {2, 3, 4, 9}},
        {"removing", [](CZPH_Array<float>& a) { a.RemoveAt(0); }, {3, 4}},
        {"freeing", [](CZPH_Array<float>& a) { a.Free(); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CZPH_Array<float> a;
        // Borrows pool elements 1 to 3 without copying them.
        a.Attach(pool.data() + 1, 3);
        EXPECT_TRUE(a.Borrowed());
        // Each change first copies the borrowed values into owned storage, which is why growing
        // gives {2, 3, 4, 9} while the pool keeps its 3.
        c.change(a);
        EXPECT_FALSE(a.Borrowed());
        std::vector<float> after;
        for (int32_t i = 0; i < a.Count(); ++i)
            after.push_back(a[i]);
        EXPECT_EQ(after, c.after);
        EXPECT_EQ(pool, (std::vector<float>{1, 2, 3, 4})) << "the pool is never changed or freed";
    }

    // Track keys borrowed from a pool: a copy owns its keys, setting replaces them without touching the pool.
    std::vector<Vector3> keys = {Vector3(1, 1, 1), Vector3(2, 2, 2)};
    CZPH_Array<CZPH_Vec3Track> tracks;
    tracks.Grow(2);
    tracks[0].keys.Attach(keys.data(), 2);
    // Copying a track copies borrowed keys into storage the copy owns.
    const CZPH_Vec3Track copy = tracks[0];
    EXPECT_FALSE(copy.keys.Borrowed());
    EXPECT_EQ(copy.keys[1].x, 2.0f);
    tracks.Set(0, TrackOf(5, 1));
    EXPECT_FALSE(tracks[0].keys.Borrowed());
    EXPECT_EQ(keys[0].x, 1.0f);
    tracks[1].keys.Attach(keys.data(), 2);
    // Appending to borrowed keys first copies both keys into owned storage, so the array has three
    // and the pool still has two.
    tracks[1].keys.push_back(Vector3(3, 3, 3));
    EXPECT_FALSE(tracks[1].keys.Borrowed());
    EXPECT_EQ(tracks[1].keys.size(), 3u);
    EXPECT_EQ(keys.size(), 2u);
}
