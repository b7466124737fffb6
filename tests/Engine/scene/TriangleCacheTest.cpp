/*
 * Tests a node pool that grows by blocks of 5000 nodes, and a triangle cache that counts each
 * brush's triangles on Build but computes a triangle's bounds or plane only when asked, taking one
 * node from its bounds or plane pool for each. Reset and Clear hand nodes back but keep the
 * blocks, and FreeAll gives the blocks up. A request past the brushes, past a brush's triangles or
 * on a brush flagged not collidable prints an error and takes no node.
 */
#include "Engine/scene/TriangleCache.h"
#include "tests/Engine/core/MathTestSupport.h"
#include "platform/core/DebugOutput.h"
#include "tests/Engine/scene/TestBrush.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Node {
    Node* link;
    int value;
};

} // namespace

TEST(NodePool, HandsOutBlocksOfNodesAndRecyclesThem) {
    CZPH_NodePool<Node> pool;
    EXPECT_EQ(pool.TotalCount(), 0u);
    Node* first = pool.Alloc();
    EXPECT_EQ(first->link, nullptr);
    // The first Alloc adds a whole block of 5000 and hands out one node of it.
    EXPECT_EQ(pool.TotalCount(), 5000u);
    EXPECT_EQ(pool.FreeCount(), 4999u);
    Node* second = pool.Alloc();
    EXPECT_EQ(second, first + 1) << "a fresh block hands out its nodes in order";
    pool.Release(second);
    EXPECT_EQ(pool.Alloc(), second) << "the last node released comes back first";

    // Two nodes are out at this point, so 4998 more empties the first block; the next Alloc adds a
    // second block, leaving 10000 in all and 4999 free.
    for (int i = 0; i < 4998; ++i)
        pool.Alloc();
    EXPECT_EQ(pool.FreeCount(), 0u);
    pool.Alloc();
    EXPECT_EQ(pool.TotalCount(), 10000u);
    EXPECT_EQ(pool.FreeCount(), 4999u);

    // Reset marks every node of both blocks free without releasing them; FreeAll then drops the
    // blocks, and a later Alloc starts a new one.
    pool.Reset();
    EXPECT_EQ(pool.TotalCount(), 10000u) << "blocks are kept";
    EXPECT_EQ(pool.FreeCount(), 10000u);
    pool.FreeAll();
    EXPECT_EQ(pool.TotalCount(), 0u);
    EXPECT_EQ(pool.FreeCount(), 0u);
    EXPECT_NE(pool.Alloc(), nullptr) << "a freed pool grows again";
}

TEST(TriangleCache, ComputesBoundsAndPlanesOnFirstUse) {
    // Brush 0: a floor quad of two triangles; brush 1 is kept out of collision; brush 2: one wall triangle.
    TestBrush floor({{0, 0, 0}, {0, 0, 4}, {6, 0, 4}, {6, 0, 0}}, {0, 1, 2, 0, 2, 3}, 0, 0.25f);
    // Flagged kBrushNotCollidable, so the cache gives it 0 triangles though it has one.
    TestBrush ghost({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, kBrushNotCollidable);
    TestBrush wall({{0, 0, 0}, {0, 2, 0}, {0, 0, 2}}, {2, 1, 0});
    const CZPH_BrushFaces brushes[] = {floor.faces, ghost.faces, wall.faces};
    CZPH_TriangleCache cache;
    cache.Build(brushes, 3);
    EXPECT_EQ(cache.TriangleCount(0), 2u);
    EXPECT_EQ(cache.TriangleCount(1), 0u);
    EXPECT_EQ(cache.TriangleCount(2), 1u);
    EXPECT_EQ(cache.Bounds(0, 1), nullptr) << "nothing is computed when the cache is built";
    EXPECT_EQ(cache.Plane(2, 0), nullptr);

    // Triangle 1 of the floor is vertices 0, 2, 3, spanning x 0 to 6 and z 0 to 4 at y 0, so its
    // box has centre (3, 0, 2) and half size (3, 0, 2).
    cache.CacheBounds(0, 1);
    const auto* b = cache.Bounds(0, 1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->centre.x, 3.0f);
    EXPECT_EQ(b->centre.z, 2.0f);
    EXPECT_EQ(b->half.x, 3.0f);
    EXPECT_EQ(b->half.y, 0.0f);
    EXPECT_EQ(b->half.z, 2.0f);

    cache.CachePlane(0, 0);
    const auto* p = cache.Plane(0, 0);
    ASSERT_NE(p, nullptr);
    // Triangle 0 uses vertices 0, 1, 2, stored in reverse: corner 0 is vertex 2 at x 6 and corner
    // 2 is vertex 0 at x 0; the plane passes through the origin, so d is 0.
    EXPECT_EQ(p->plane.corners[0].x, 6.0f) << "corners are kept as 2, 1, 0";
    EXPECT_EQ(p->plane.corners[2].x, 0.0f);
    EXPECT_NEAR(p->plane.normal.y, 1.0f, kFastSqrtError) << "the floor faces up";
    EXPECT_NEAR(p->plane.d, 0.0f, 1e-6f);
    EXPECT_EQ(p->plane.surface, 0.25f);

    cache.CachePlane(2, 0);
    const auto* w = cache.Plane(2, 0);
    ASSERT_NE(w, nullptr);
    // The wall's indices 2, 1, 0 in the plane x = 0 give a normal along -x; normals are compared
    // within kFastSqrtError rather than exactly.
    EXPECT_NEAR(w->plane.normal.x, -1.0f, kFastSqrtError);
    EXPECT_EQ(cache.BoundsComputed(), 1u);
    EXPECT_EQ(cache.PlanesComputed(), 2u);

    uint32_t* mark = cache.Visited(2, 0);
    ASSERT_NE(mark, nullptr);
    *mark = 1;
    EXPECT_EQ(*cache.Visited(2, 0), 1u);
    // Visited slots run in brush order: brush 0 has two, brush 1 none, so brush 2's first slot is
    // two after brush 0's first.
    EXPECT_EQ(cache.Visited(0, 0), cache.Visited(2, 0) - 2) << "slices follow each other, brush by brush";

    cache.Clear();
    EXPECT_EQ(cache.Plane(0, 0), nullptr);
    EXPECT_EQ(cache.BoundsComputed(), 0u);
    EXPECT_EQ(cache.PlanePool().FreeCount(), cache.PlanePool().TotalCount()) << "every node is free again";
    EXPECT_EQ(cache.PlanePool().TotalCount(), 5000u) << "and the block is kept";
}

TEST(TriangleCache, RefusesIndicesBeyondTheBrushesOrTheirTriangles) {
    TestBrush floor({{0, 0, 0}, {0, 0, 4}, {6, 0, 4}}, {0, 1, 2});
    TestBrush ghost({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, kBrushNotCollidable);
    const CZPH_BrushFaces brushes[] = {floor.faces, ghost.faces};
    struct Case { const char* what; bool plane; uint32_t brush, triangle; const char* message; };
    const Case cases[] = {
        {"bounds, brush index equal to the count", false, 2, 0,
         "ERROR:: Trying to cache mesh AABB idx (2) > mesh count (2)\n"},
        {"bounds, triangle index equal to the count", false, 0, 1,
         "ERROR:: Trying to cache Face AABB idx (1) > FaceCount (1)\n"},
        {"bounds, any triangle of a brush kept out", false, 1, 0,
         "ERROR:: Trying to cache Face AABB idx (0) > FaceCount (0) for an Brush with NOTCOLLIDABLE FLAG!\n"},
        {"plane, brush index beyond the count", true, 7, 0, "ERROR:: Trying to cache mesh idx (7) > mesh count (2)\n"},
        {"plane, triangle index beyond the count", true, 0, 5,
         "ERROR:: Trying to cache Face idx (5) > FaceCount (1)\n"},
        {"plane, brush kept out", true, 1, 0, "ERROR:: Trying to cache Face idx (0) > FaceCount (0)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CZPH_TriangleCache cache;
        cache.Build(brushes, 2);
        // Capture starts after Build, so the compared text is only what the single Cache call
        // prints.
        plat::DebugOutputCapture log;
        if (c.plane)
            cache.CachePlane(c.brush, c.triangle);
        else
            cache.CacheBounds(c.brush, c.triangle);
        EXPECT_EQ(log.Text(), c.message);
        EXPECT_EQ(cache.BoundsComputed() + cache.PlanesComputed(), 0u);
        EXPECT_EQ(cache.BoundsPool().TotalCount() + cache.PlanePool().TotalCount(), 0u) << "no node taken";
    }
}

TEST(TriangleCache, CachingATriangleAgainReusesItsNode) {
    TestBrush floor({{0, 0, 0}, {0, 0, 4}, {6, 0, 4}}, {0, 1, 2});
    CZPH_TriangleCache cache;
    cache.Build(&floor.faces, 1);
    cache.CachePlane(0, 0);
    cache.CachePlane(0, 0);
    cache.CacheBounds(0, 0);
    cache.CacheBounds(0, 0);
    EXPECT_EQ(cache.PlanePool().TotalCount() - cache.PlanePool().FreeCount(), 1u);
    EXPECT_EQ(cache.BoundsPool().TotalCount() - cache.BoundsPool().FreeCount(), 1u);
    // The second CachePlane computes the plane again, making 2 computations, but into the same
    // node, so only one node of each pool is in use.
    EXPECT_EQ(cache.PlanesComputed(), 2u);
}
