/*
 * Tests the index tables that triangulate an 11 x 11 tile at three detail levels. All three are
 * packed into one array: level 0 starts at 0 (600 indices), level 1 at 600 (360), and level 2 at
 * 960 (240). Each level must cover the whole tile exactly once, keep every border vertex so
 * neighbouring tiles meet, and use only the vertices its mark map allows. Other tests check level
 * 0's split of each cell by parity, and how tile and chunk UVs are laid out.
 */
#include "Engine/scene/TerrainTileMesh.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>

namespace {

// One string per vertex row: 'o' means the level uses that vertex and '.' means it skips it. The
// first and last rows and columns are all 'o'.
const char* const kLevel1[11] = {"ooooooooooo", "oo.o.o.o.oo", "o.o.o.o.o.o", "oo.o.o.o.oo", "o.o.o.o.o.o",
                                 "oo.o.o.o.oo", "o.o.o.o.o.o", "oo.o.o.o.oo", "o.o.o.o.o.o", "oo.o.o.o.oo",
                                 "ooooooooooo"};
const char* const kLevel2[11] = {"ooooooooooo", "oo.o.o.o.oo", "o.........o", "oo.o...o.oo", "o.........o",
                                 "oo...o...oo", "o.........o", "oo.o...o.oo", "o.........o", "oo.o.o.o.oo",
                                 "ooooooooooo"};

bool OnBorder(int v) { return v / 11 == 0 || v / 11 == 10 || v % 11 == 0 || v % 11 == 10; }

// Twice the signed area with x the column and y the row.
int Cross(int a, int b, int c) {
    // For level 0's first triangle (0, 1, 11) this gives 1 * 1 - 0 * 0 = 1. A whole cell sums to
    // 2.
    return (b % 11 - a % 11) * (c / 11 - a / 11) - (b / 11 - a / 11) * (c % 11 - a % 11);
}

} // namespace

struct LevelCase {
    uint32_t level;
    uint32_t indices, start;
    const char* const* marks;          // null: every vertex
};

TEST(TerrainTileMesh, EveryLevelTrianglesExactlyItsVerticesOverTheWholeTileKeepingTheBorder) {
    // Levels 0, 1 and 2 use 600, 360 and 240 indices.
    const LevelCase cases[] = {{0, 600, 0, nullptr}, {1, 360, 600, kLevel1}, {2, 240, 960, kLevel2}};
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(c.level);
        const CZPH_TerrainLevel& level = CZPH_TerrainTileMesh::Level(c.level);
        ASSERT_EQ(level.indexCount, c.indices);
        EXPECT_EQ(level.triangleCount, c.indices / 3);
        EXPECT_EQ(level.startIndex, c.start);
        std::set<int> used;
        std::map<std::pair<int, int>, int> directed;
        int area = 0;
        for (uint32_t t = 0; t < level.triangleCount; ++t) {
            const int a = level.indices[3 * t], b = level.indices[3 * t + 1], d = level.indices[3 * t + 2];
            ASSERT_LT(std::max({a, b, d}), 121);
            // Wound as level 0's first triangle, and never flat.
            const int cross = Cross(a, b, d);
            ASSERT_GT(cross, 0) << "triangle " << t;
            area += cross;
            used.insert({a, b, d});
            // Counts each edge in its wound direction. Two triangles overlapping along an edge
            // would count that direction twice.
            for (auto edge : {std::make_pair(a, b), std::make_pair(b, d), std::make_pair(d, a)}) ++directed[edge];
        }
        // The triangles cover the tile's 100 cells once: equal winding, each inner edge shared by two
        // triangles in opposite directions, each border edge used once.
        EXPECT_EQ(area, 200);
        for (const auto& [edge, count] : directed) {
            ASSERT_EQ(count, 1);
            // A border edge joins two border vertices along one row or one column. Nothing lies
            // outside it, so it has no reverse. Every other edge must appear once reversed.
            const bool border = OnBorder(edge.first) && OnBorder(edge.second) &&
                                (edge.first / 11 == edge.second / 11 || edge.first % 11 == edge.second % 11);
            EXPECT_EQ(directed.count({edge.second, edge.first}), border ? 0u : 1u) << edge.first << "-" << edge.second;
        }
        for (int v = 0; v < 121; ++v) {
            // A null map means the level uses every one of the 121 vertices.
            const bool marked = !c.marks || c.marks[v / 11][v % 11] == 'o';
            EXPECT_EQ(used.count(v), marked ? 1u : 0u) << "vertex " << v;
        }
    }
}

TEST(TerrainTileMesh, LevelZeroSplitsCellsByParity) {
    const CZPH_TerrainLevel& level = CZPH_TerrainTileMesh::Level(0);
    // Cell (0, 0) is even: (0,0), (0,1), (1,0) then (0,1), (1,1), (1,0).
    const uint16_t even[6] = {0, 1, 11, 1, 12, 11};
    // Cell (0, 1) is odd: (0,0), (1,1), (1,0) then (0,0), (0,1), (1,1).
    const uint16_t odd[6] = {1, 13, 12, 1, 2, 13};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(level.indices[k], even[k]);
        EXPECT_EQ(level.indices[6 + k], odd[k]);
    }
    // Each level's indices point into level 0's table at that level's start offset.
    EXPECT_EQ(CZPH_TerrainTileMesh::Level(1).indices, level.indices + 600);
    EXPECT_EQ(CZPH_TerrainTileMesh::Level(2).indices, level.indices + 960);
}

struct UVCase {
    const char* what;
    uint16_t orientation;
    uint32_t vertex;
    float u, v;
};

// For row 2, column 7, orientation 0 gives (u, v) = (0.2, 0.7). Orientations 1, 2 and 3 give (0.3,
// 0.2), (0.8, 0.3) and (0.7, 0.8). Bit 0x80 replaces u with 1 - u and bit 0x100 replaces v with 1
// - v. Bits other than these and the low two have no effect, so the last case matches orientation
// 1.
TEST(TerrainTileMesh, TileUVsTurnAndMirrorByOrientation) {
    const UVCase cases[] = {
        {"0, first", 0, 0, 0.0f, 0.0f},
        {"0, row 2 column 7", 0, 2 * 11 + 7, 0.2f, 0.7f},
        {"1, first", 1, 0, 1.0f, 0.0f},
        {"1, row 2 column 7", 1, 2 * 11 + 7, 0.3f, 0.2f},
        {"2, row 2 column 7", 2, 2 * 11 + 7, 0.8f, 0.3f},
        {"3, row 2 column 7", 3, 2 * 11 + 7, 0.7f, 0.8f},
        {"0x80 mirrors u", 0x80, 2 * 11 + 7, 0.8f, 0.7f},
        {"0x100 mirrors v", 0x100, 2 * 11 + 7, 0.2f, 0.3f},
        {"0x181, first", 0x181, 0, 0.0f, 1.0f},
        {"other bits ignored", 0x7E00 | 0x7C | 1, 0, 1.0f, 0.0f},
    };
    for (const UVCase& c : cases) {
        SCOPED_TRACE(c.what);
        CZPH_TerrainRenderVertex vertices[121];
        CZPH_TerrainTileMesh::SetTileUVs(vertices, c.orientation);
        EXPECT_NEAR(vertices[c.vertex].u0, c.u, 1e-6f);
        EXPECT_NEAR(vertices[c.vertex].v0, c.v, 1e-6f);
    }
}

TEST(TerrainTileMesh, ChunkUVsSpanTheChunk) {
    CZPH_TerrainRenderVertex vertices[121];
    CZPH_TerrainTileMesh::SetChunkUVs(vertices, 0, 0);
    EXPECT_FLOAT_EQ(vertices[0].u1, 0.0f);
    EXPECT_FLOAT_EQ(vertices[0].v1, 0.0f);
    // Each tile takes a twelfth of the chunk's UV. The second argument offsets u1 and the first
    // offsets v1. Vertex 120 gets u1 = (3 + 1) / 12 and v1 = (11 + 1) / 12 = 1.
    CZPH_TerrainTileMesh::SetChunkUVs(vertices, 11, 3);
    EXPECT_FLOAT_EQ(vertices[120].u1, 4.0f / 12.0f);
    EXPECT_FLOAT_EQ(vertices[120].v1, 1.0f);
    // Row 5, column 2: u1 = (3 + 0.2) / 12 and v1 = (11 + 0.5) / 12.
    EXPECT_FLOAT_EQ(vertices[5 * 11 + 2].u1, 3.2f / 12.0f);
    EXPECT_FLOAT_EQ(vertices[5 * 11 + 2].v1, 11.5f / 12.0f);
}
