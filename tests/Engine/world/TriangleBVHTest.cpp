/*
 * Checks the triangle tree against brute force and on small meshes built by hand. Build takes a
 * vertex array with a float stride, a vertex count and three indices per triangle. RayNearest and
 * RayNearestBruteForce take an origin, direction and length, and report whether a triangle is met
 * and at what distance. The rippled grid feeds random rays into the comparison, a flat quad pins
 * down distances and limits, and degenerate meshes check what Build accepts.
 */
#include "Engine/world/TriangleBVH.h"

#include "Engine/core/RandomSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

float Random(RandomSource& random, float low, float high) {
    // Scales Next over kMax to a value from low to high.
    return low + (high - low) * static_cast<float>(random.Next()) / RandomSource::kMax;
}

// A rippled grid of cells x cells squares of 10 units around the origin, 11 floats a vertex as the scenes
// keep them.
struct Grid {
    // Each vertex takes 11 floats. Only the first three, the position, are set, and the rest stay
    // 0.
    std::vector<float> vertices;
    std::vector<uint32_t> indices;
    uint32_t vertexCount = 0;
};

// Places cells + 1 vertices on a side at 10-unit spacing, centred on the origin. 40 cells span
// -200 to 200, and heights stay within 3 of zero.
Grid MakeGrid(uint32_t cells) {
    Grid g;
    for (uint32_t z = 0; z <= cells; ++z)
        for (uint32_t x = 0; x <= cells; ++x) {
            const float px = static_cast<float>(x) * 10.0f - static_cast<float>(cells) * 5.0f;
            const float pz = static_cast<float>(z) * 10.0f - static_cast<float>(cells) * 5.0f;
            const float v[11] = {px, 3.0f * std::sin(px * 0.1f) * std::cos(pz * 0.07f), pz};
            g.vertices.insert(g.vertices.end(), v, v + 11);
            ++g.vertexCount;
        }
    for (uint32_t z = 0; z < cells; ++z)
        for (uint32_t x = 0; x < cells; ++x) {
            const uint32_t a = z * (cells + 1) + x, b = a + 1, c = a + cells + 1, d = c + 1;
            // Each square gets two triangles, (a, c, b) and (b, c, d), which share the b-c
            // diagonal.
            for (uint32_t i : {a, c, b, b, c, d}) g.indices.push_back(i);
        }
    return g;
}

} // namespace

TEST(TriangleBVH, MeetsTheSameNearestTriangleAsTestingEveryOne) {
    const Grid grid = MakeGrid(40);
    CZPH_TriangleBVH tree;
    ASSERT_TRUE(tree.Build(grid.vertices.data(), 11, grid.vertexCount, grid.indices.data(),
                           static_cast<uint32_t>(grid.indices.size() / 3)));
    // 40 x 40 squares at two triangles each make 3200.
    ASSERT_EQ(tree.TriangleCount(), 3200u);
    RandomSource random(7);
    uint32_t hits = 0;
    for (int i = 0; i < 2000; ++i) {
        // Origins reach 50 units past the grid's edges and up to 50 above or below it, so some
        // rays miss.
        const Vector3 origin(Random(random, -250, 250), Random(random, -50, 50), Random(random, -250, 250));
        Vector3 direction(Random(random, -1, 1), Random(random, -1, 1), Random(random, -1, 1));
        // Aims every fourth ray at the surface from whichever side its origin is on, so a good
        // share of rays hit.
        if (i % 4 == 0) direction = {0.0f, origin.y < 0.0f ? 1.0f : -1.0f, 0.0f};   // straight up or down
        const float length = Random(random, 1, 600);
        float fast = -1.0f, slow = -1.0f;
        const bool hitFast = tree.RayNearest(origin, direction, length, fast);
        const bool hitSlow = tree.RayNearestBruteForce(origin, direction, length, slow);
        ASSERT_EQ(hitFast, hitSlow) << i;
        if (hitSlow) {
            // Both searches must agree on the nearest distance, not only on whether there is a
            // hit.
            ASSERT_FLOAT_EQ(fast, slow) << i;
            ++hits;
        }
    }
    // More than a quarter of the 2000 rays must hit, so the comparison covers real hits.
    EXPECT_GT(hits, 500u);
}

TEST(TriangleBVH, RaysMeetTheSurfaceFromBothSidesWithinTheirLength) {
    // Two triangles make a 20 x 20 square at height 5, with positions in the first three floats of
    // each vertex.
    const float quad[4][11] = {{-10, 5, -10}, {10, 5, -10}, {-10, 5, 10}, {10, 5, 10}};
    const uint32_t indices[6] = {0, 2, 1, 1, 2, 3};
    CZPH_TriangleBVH tree;
    ASSERT_TRUE(tree.Build(&quad[0][0], 11, 4, indices, 2));
    struct Case { const char* what; Vector3 origin; Vector3 direction; float length; bool hit; float distance; };
    // The hit at a length of exactly 5 shows the length is inclusive, while 4.9 stops short of the
    // plane. Both sides of the quad are met.
    const Case cases[] = {
        {"up from below", {0, 0, 0}, {0, 1, 0}, 500, true, 5},
        {"down from above", {1, 9, 1}, {0, -1, 0}, 500, true, 4},
        {"too short", {0, 0, 0}, {0, 1, 0}, 4.9f, false, 0},
        {"exactly its length", {0, 0, 0}, {0, 1, 0}, 5, true, 5},
        {"pointing away", {0, 0, 0}, {0, -1, 0}, 500, false, 0},
        {"beside it", {20, 0, 0}, {0, 1, 0}, 500, false, 0},
        {"along its plane", {-20, 5, 0}, {1, 0, 0}, 500, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float d = -1.0f;
        EXPECT_EQ(tree.RayNearest(c.origin, c.direction, c.length, d), c.hit);
        if (c.hit) {
            EXPECT_FLOAT_EQ(d, c.distance);
        }
    }
}

TEST(TriangleBVH, DegenerateMeshesBuildNothingOrNeverHit) {
    const float points[3][11] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    // One tree is reused across the cases, so each Build replaces what the last one made, even
    // when that Build is refused.
    CZPH_TriangleBVH tree;
    struct Case { const char* what; std::vector<uint32_t> indices; bool built; uint32_t triangles; };
    const Case cases[] = {
        {"no triangles", {}, true, 0},
        {"all corners on a line", {0, 1, 2}, true, 1},
        {"one point three times", {1, 1, 1}, true, 1},
        {"an index past the vertices", {0, 1, 3}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(tree.Build(&points[0][0], 11, 3, c.indices.data(), static_cast<uint32_t>(c.indices.size() / 3)),
                  c.built);
        // A refused Build leaves TriangleCount at 0, even though the case before it built one
        // triangle.
        EXPECT_EQ(tree.TriangleCount(), c.triangles);
        float d = -1.0f;
        for (const Vector3& dir : {Vector3(0, 1, 0), Vector3(1, 0, 0), Vector3(0, 0, 1)})
            EXPECT_FALSE(tree.RayNearest({1, -1, 0}, dir, 1000, d));
    }
}
