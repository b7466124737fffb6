/*
 * Exercises CIdHashMap, keyed by uint32_t ids, through Init, Insert, Find, Remove, the First/Next
 * walk, Clear and Destroy. Tests set the bucket count with Init so that chosen ids fall into one
 * chain. Contents rebuilds the whole map by walking it, so its result can be compared with what
 * Find reports. Cases cover colliding and repeated ids, a map with no buckets yet, removal during
 * a walk, and reuse after Clear and Destroy.
 */
#include "Engine/core/IdHashMap.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

struct Name { char text[52]; int32_t tag; };

using Names = CIdHashMap<Name>;

// Walks from First until Next returns null and sums tags per id, so an id visited twice shows up
// as a doubled tag; the 5000-step guard ends a chain that loops.
std::map<uint32_t, int32_t> Contents(Names& map) {
    std::map<uint32_t, int32_t> seen;
    map.First();
    uint32_t id = 0;
    for (int guard = 0; guard < 5000; ++guard) {
        Name* value = map.Next(&id);
        if (!value) break;
        seen[id] += value->tag;
    }
    return seen;
}

} // namespace

TEST(IdHashMap, CollidingIdsShareABucketAndStayApart) {
    Names map;
    map.Init(8);
    // 3, 11 and 19 are the colliding ids; removing 11, the middle one, must leave 3 and 19
    // reachable and their tags intact.
    for (uint32_t id : {3u, 11u, 19u, 4u}) map.Insert(id)->tag = static_cast<int32_t>(id * 10);
    EXPECT_EQ(map.Count(), 4);
    for (uint32_t id : {3u, 11u, 19u, 4u}) {
        SCOPED_TRACE(id);
        ASSERT_NE(map.Find(id), nullptr);
        EXPECT_EQ(map.Find(id)->tag, static_cast<int32_t>(id * 10));
    }
    EXPECT_EQ(map.Find(27), nullptr);
    map.Remove(11);
    EXPECT_EQ(map.Find(11), nullptr);
    EXPECT_EQ(map.Find(3)->tag, 30);
    EXPECT_EQ(map.Find(19)->tag, 190);
    map.Remove(27);                        // absent: nothing
    EXPECT_EQ(map.Count(), 3);
    EXPECT_EQ(Contents(map), (std::map<uint32_t, int32_t>{{3, 30}, {4, 40}, {19, 190}}));
}

TEST(IdHashMap, RepeatedIdsGiveTheNewestFirst) {
    Names map;
    // Insert never replaces an existing id: each call adds a node, Find returns the newest, and
    // Remove takes only that one, exposing the older.
    map.Insert(0x10000005u)->tag = 1;
    map.Insert(0x10000005u)->tag = 2;
    EXPECT_EQ(map.Count(), 2);
    EXPECT_EQ(map.Find(0x10000005u)->tag, 2);
    map.Remove(0x10000005u);
    EXPECT_EQ(map.Find(0x10000005u)->tag, 1);
    map.Remove(0x10000005u);
    EXPECT_EQ(map.Find(0x10000005u), nullptr);
    EXPECT_EQ(map.Count(), 0);
}

TEST(IdHashMap, AMapWithoutBucketsAnswersNothing) {
    Names map;
    uint32_t id = 77;
    // Every query on a map that has no buckets yet must return null or do nothing.
    EXPECT_EQ(map.Find(1), nullptr);
    map.Remove(1);
    map.First();
    EXPECT_EQ(map.Next(&id), nullptr);
    EXPECT_EQ(id, 77u);                    // untouched
    map.Clear();
    map.Init(0);                           // refused: still no buckets
    EXPECT_EQ(map.Find(0), nullptr);
    EXPECT_NE(map.Insert(0), nullptr);     // makes the default buckets
    EXPECT_NE(map.Find(0), nullptr);
    EXPECT_EQ(map.Find(1024), nullptr);    // same bucket, other id
}

TEST(IdHashMap, IterationOverEmptyBucketsEndsAtOnce) {
    Names map;
    map.Init(128);
    uint32_t id = 5;
    map.First();
    EXPECT_EQ(map.Next(&id), nullptr);
    // Here the end of the walk writes 0 into the id, unlike the bucketless map above, where the id
    // is left alone.
    EXPECT_EQ(id, 0u);
    map.Insert(9);
    map.Remove(9);
    map.First();
    // Next also accepts a null id pointer.
    EXPECT_EQ(map.Next(nullptr), nullptr);
}

TEST(IdHashMap, RemovingTheNextNodeDuringIterationIsSafe) {
    Names map;
    map.Init(4);
    for (uint32_t id = 0; id < 12; ++id) map.Insert(id)->tag = 1;
    std::map<uint32_t, int32_t> seen;
    map.First();
    uint32_t id = 0;
    while (Name* value = map.Next(&id)) {
        seen[id] += value->tag;
        // Drop the id that the chain would give next (same bucket, inserted earlier).
        if (id >= 4) map.Remove(id - 4);
    }
    // Each bucket holds b + 8, b + 4, b from its head: b + 4 goes just before the walk reaches it.
    const std::map<uint32_t, int32_t> once{{0, 1}, {1, 1}, {2, 1}, {3, 1}, {8, 1}, {9, 1}, {10, 1}, {11, 1}};
    EXPECT_EQ(seen, once);
    EXPECT_EQ(map.Count(), 8);
    EXPECT_EQ(Contents(map), once);
}

TEST(IdHashMap, ClearKeepsNodesForReuseAndGrowsPastABlock) {
    Names map;
    map.Init(128);
    // 1200 ids over 128 buckets put nine or ten nodes in each chain.
    for (uint32_t id = 0; id < 1200; ++id) map.Insert(id)->tag = 1;
    EXPECT_EQ(map.Count(), 1200);
    EXPECT_EQ(Contents(map).size(), 1200u);
    map.Clear();
    EXPECT_EQ(map.Count(), 0);
    EXPECT_EQ(map.Find(5), nullptr);
    EXPECT_TRUE(Contents(map).empty());
    map.Insert(5)->tag = 3;
    EXPECT_EQ(map.Find(5)->tag, 3);
    map.Destroy();
    EXPECT_EQ(map.Find(5), nullptr);
    map.Insert(6)->tag = 4;                // usable again with the default buckets
    EXPECT_EQ(map.Find(6)->tag, 4);
}
