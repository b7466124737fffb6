/*
 * Tests the terrain grid: which tile and chunk holds a world point, heights sampled on
 * triangulated cells, and the triangles gathered under a square. The grid is built with Reset,
 * which fixes the origin and tile size, before any tile vertices are set or queried. LoadedGrid
 * fills each tile's 11 x 11 vertices from a height function, using the data generator's XZ layout,
 * and passes the grid pointers into its own vectors. Those vectors must therefore stay unchanged
 * while the grid is queried. Tile index is row * side + column, and row 0 lies at the largest z.
 */
#include "Engine/scene/TerrainGrid.h"
#include "tools/datagen/TerrainFileWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace {

// Every tile's vertices on the grid, heights from a function; the grid points at them.
struct LoadedGrid {
    CZPH_TerrainGrid grid;
    // Owns the vertex storage the grid is given. Resizing an inner vector after construction would
    // leave the grid holding a stale pointer.
    std::vector<std::vector<CZPH_TerrainRenderVertex>> tiles;

    LoadedGrid(uint32_t side, const std::function<float(float, float)>& height) {
        grid.Reset(side);
        // Multiplies in size_t so side * side is not computed in 32 bits.
        tiles.resize(size_t{side} * side);
        for (uint32_t t = 0; t < tiles.size(); ++t) {
            tiles[t].resize(121);
            for (uint32_t v = 0; v < 121; ++v) {
                // The tile index splits into row (t / side) and column (t % side), and the vertex
                // index into row and column inside the tile. With side 12, t = 13 gives tile (row
                // 1, column 1), and v = 12 gives vertex (row 1, column 1).
                const auto xz = datagen::TerrainVertexXZ(side, t / side, t % side, v / 11, v % 11);
                tiles[t][v].position = Vector3(xz[0], height(xz[0], xz[1]), xz[1]);
            }
            grid.SetTileVertices(t, tiles[t].data());
        }
    }
};

// Zero everywhere, so the only heights a test sees come from vertices it raises by hand.
float Flat(float, float) { return 0.0f; }

} // namespace

struct LookupCase {
    const char* what;
    Vector3 p;
    int32_t column, row, chunkColumn, chunkRow;
};

TEST(TerrainGrid, PointsFallOnTilesAndChunksOrTheNearestEdge) {
    CZPH_TerrainGrid grid;
    grid.Reset(24);
    EXPECT_FLOAT_EQ(grid.Origin().x, -24000.0f);
    EXPECT_FLOAT_EQ(grid.Origin().z, -24000.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const LookupCase cases[] = {
        {"origin", {-24000.0f, 0.0f, -24000.0f}, 0, 23, 0, 1},
        {"centre", {0.0f, 0.0f, 0.0f}, 12, 11, 1, 0},
        {"just below centre", {-0.5f, 0.0f, -0.5f}, 11, 12, 0, 1},
        {"far corner inside", {23999.0f, 0.0f, 23999.0f}, 23, 0, 1, 0},
        {"far edge", {24000.0f, 0.0f, 24000.0f}, 23, 0, 1, 0},
        {"far outside", {1.0e7f, 0.0f, -1.0e7f}, 23, 23, 1, 1},
        {"beyond any int", {-1.0e30f, 0.0f, 1.0e30f}, 0, 0, 0, 0},
        {"not a number", {nan, 0.0f, nan}, 0, 23, 0, 1},
    };
    for (const LookupCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Preset to -5 so that an output the call leaves unwritten shows up as a failure.
        int32_t column = -5, row = -5;
        grid.TileAt(c.p, column, row);
        EXPECT_EQ(column, c.column);
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(grid.TileIndexAt(c.p), static_cast<uint32_t>(c.row * 24 + c.column));
        grid.ChunkAt(c.p, column, row);
        EXPECT_EQ(column, c.chunkColumn);
        EXPECT_EQ(row, c.chunkRow);
    }
}

// ChunkOfTile numbers chunks as chunkRow * 2 + chunkColumn. Tile 12 * 24 + 11 is row 12, column
// 11, so it is chunk row 1, column 0, which is chunk 2. The tile centre's y is 128 even with no
// vertices loaded.
TEST(TerrainGrid, TilesKnowTheirCentreAndChunk) {
    CZPH_TerrainGrid grid;
    grid.Reset(24);
    EXPECT_EQ(grid.ChunkCount(), 4u);
    const Vector3 first = grid.TileCentre(0);
    EXPECT_FLOAT_EQ(first.x, -23000.0f);
    EXPECT_FLOAT_EQ(first.y, 128.0f);
    EXPECT_FLOAT_EQ(first.z, 23000.0f);
    const Vector3 last = grid.TileCentre(24 * 24 - 1);
    EXPECT_FLOAT_EQ(last.x, 23000.0f);
    EXPECT_FLOAT_EQ(last.z, -23000.0f);
    EXPECT_EQ(grid.ChunkOfTile(0), 0u);
    EXPECT_EQ(grid.ChunkOfTile(11), 0u);
    EXPECT_EQ(grid.ChunkOfTile(12), 1u);
    EXPECT_EQ(grid.ChunkOfTile(12 * 24 + 11), 2u);
    EXPECT_EQ(grid.ChunkOfTile(24 * 24 - 1), 3u);
    EXPECT_EQ(grid.FirstTileOfChunk(3), 12u * 24 + 12);
    EXPECT_EQ(grid.FirstTileOfChunk(1), 12u);
    // Round trip: the centre of a tile must map back to that same tile.
    EXPECT_EQ(grid.TileIndexAt(grid.TileCentre(77)), 77u);
}

struct HeightCase {
    const char* what;
    float x, z;
    int32_t tile;
    float height;
};

// The heights form a plane, so interpolating over either triangle of a cell must match the plane
// to within rounding. HeightAt does not clamp the way TileAt does. Outside the terrain it returns
// -1000 and reports tile -1. The largest x is already outside, but the largest z is still inside.
// For (-5321, 2222), the column is floor(6679 / 2000) = 3 and the row is floor(9778 / 2000) = 4,
// so the tile is 51.
TEST(TerrainGrid, HeightsLieOnPlanes) {
    const auto plane = [](float x, float z) { return 0.5f * x - 0.25f * z + 40.0f; };
    LoadedGrid loaded(12, plane);
    const HeightCase cases[] = {
        {"origin corner", -12000.0f, -12000.0f + 0.5f, 11 * 12, plane(-12000.0f, -11999.5f)},
        {"inside a cell", -5321.0f, 2222.0f, 4 * 12 + 3, plane(-5321.0f, 2222.0f)},
        {"on the largest-z edge", 100.0f, 12000.0f, 6, plane(100.0f, 12000.0f)},
        {"last cell of the last tile", 11999.0f, -11999.0f, 143, plane(11999.0f, -11999.0f)},
        {"far x edge", 12000.0f, 0.0f, -1, -1000.0f},
        {"below the smallest z", 0.0f, -12000.5f, -1, -1000.0f},
        {"before the origin", -12000.5f, 0.0f, -1, -1000.0f},
    };
    for (const HeightCase& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t tile = 99;
        // A 0.02 tolerance allows for float rounding at heights in the thousands.
        EXPECT_NEAR(loaded.grid.HeightAt(c.x, c.z, tile), c.height, 0.02f);
        EXPECT_EQ(tile, c.tile);
    }
    // A tile whose chunk is not loaded stands at 0.
    loaded.grid.SetTileVertices(4 * 12 + 3, nullptr);
    int32_t tile = -1;
    // With its vertices detached, the tile is still found and reported, but its height is 0.
    EXPECT_EQ(loaded.grid.HeightAt(-5321.0f, 2222.0f, tile), 0.0f);
    EXPECT_EQ(tile, 4 * 12 + 3);
}

TEST(TerrainGrid, CellsSplitAlongTheDiagonalOfTheirParity) {
    LoadedGrid loaded(12, Flat);
    // Vertex (row 1, column 1) of tile 0 raised: the far corner of even cell (0, 0) and the near-left corner
    // (row 1, column 0 of the cell) of odd cell (0, 1).
    loaded.tiles[0][12].position.y = 100.0f;
    // Cells are 200 units wide; z falls as rows rise. The even cell splits along h01-h10, so the
    // raised h11 only lifts its far triangle: at offset (150, 150) the height is 100 * (150 + 150
    // - 200) / 200 = 50. The odd cell splits along h00-h11, so its raised h10 lifts only the
    // triangle below that diagonal: at column offset 50, row offset 150, it is 100 * (150 - 50) /
    // 200 = 50.
    const HeightCase cases[] = {
        {"even cell, near half", -12000.0f + 50.0f, 12000.0f - 50.0f, 0, 0.0f},
        {"even cell, far half", -12000.0f + 150.0f, 12000.0f - 150.0f, 0, 50.0f},
        {"even cell, on the h01-h10 diagonal", -12000.0f + 100.0f, 12000.0f - 100.0f, 0, 0.0f},
        {"odd cell, upper triangle", -11800.0f + 150.0f, 12000.0f - 50.0f, 0, 0.0f},
        {"odd cell, lower triangle", -11800.0f + 50.0f, 12000.0f - 150.0f, 0, 50.0f},
        {"odd cell, on the h00-h11 diagonal", -11800.0f + 100.0f, 12000.0f - 100.0f, 0, 0.0f},
    };
    for (const HeightCase& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t tile = -1;
        EXPECT_NEAR(loaded.grid.HeightAt(c.x, c.z, tile), c.height, 0.01f);
        EXPECT_EQ(tile, c.tile);
    }
}

struct CollectCase {
    const char* what;
    Vector3 centre;
    float halfSize;
    uint32_t capacity;
    bool secondTileLoaded;
    uint32_t triangles;
};

// Capacity is counted in vertices, and a cell is added only when all 6 of its vertices fit. That
// is why capacity 5 gives no triangles, and capacity 11 across two tiles gives only the first
// cell. A 1000 half-size square centred on tile 0 covers its 100 cells, giving 200 triangles. x =
// -10000 is the seam between tile 0 and tile 1.
TEST(TerrainGrid, CollectsTheTrianglesOfTheCellsUnderASquare) {
    const CollectCase cases[] = {
        {"one cell", {-11900.0f, 0.0f, 11900.0f}, 50.0f, 900, true, 2},
        {"capacity 5", {-11900.0f, 0.0f, 11900.0f}, 50.0f, 5, true, 0},
        {"capacity 6", {-11900.0f, 0.0f, 11900.0f}, 50.0f, 6, true, 2},
        {"across two tiles", {-10000.0f, 0.0f, 11900.0f}, 100.0f, 900, true, 4},
        {"across two tiles, room for one cell", {-10000.0f, 0.0f, 11900.0f}, 100.0f, 11, true, 2},
        {"across two tiles, second not loaded", {-10000.0f, 0.0f, 11900.0f}, 100.0f, 900, false, 2},
        {"a whole tile", {-11000.0f, 0.0f, 11000.0f}, 1000.0f, 900, true, 200},
        {"outside the terrain", {-50000.0f, 0.0f, 50000.0f}, 100.0f, 900, true, 0},
    };
    for (const CollectCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The grid is rebuilt for each case because one case detaches tile 1.
        LoadedGrid loaded(12, [](float x, float z) { return x * 0.01f + z * 0.001f; });
        if (!c.secondTileLoaded) loaded.grid.SetTileVertices(1, nullptr);
        // One vertex of slack past capacity, filled with -7, so that the check just past the
        // written triangles stays in bounds and can see any overrun.
        std::vector<float> vertices(size_t{c.capacity + 1} * CZPH_TerrainGrid::kCollectFloats, -7.0f);
        uint32_t triangles = 99;
        loaded.grid.CollectTriangles(c.centre, c.halfSize, vertices.data(), c.capacity, triangles);
        EXPECT_EQ(triangles, c.triangles);
        // Positions only, and nothing past the triangles written.
        EXPECT_EQ(vertices[3], -7.0f);
        // Index triangles * 3 vertices * kCollectFloats is the first float after the last written
        // vertex.
        EXPECT_EQ(vertices[triangles * 3 * CZPH_TerrainGrid::kCollectFloats], -7.0f);
    }
}

// Heights follow x + 0.5 z, so each collected y can be checked against its own corner.
TEST(TerrainGrid, CollectedCornersFollowTheHeightSplit) {
    LoadedGrid loaded(12, [](float x, float z) { return x + z * 0.5f; });
    std::vector<float> v(12 * CZPH_TerrainGrid::kCollectFloats);
    uint32_t triangles = 0;
    // Cell (0, 1) of tile 0 is odd: (0,0), (0,1), (1,1) and (0,0), (1,1), (1,0).
    loaded.grid.CollectTriangles(Vector3(-11700.0f, 0.0f, 11900.0f), 50.0f, v.data(), 12, triangles);
    ASSERT_EQ(triangles, 2u);
    // Corners in the cell's order: h00, h01, h11, then h00, h11, h10. This is the odd cell's split
    // along the h00-h11 diagonal.
    const float corners[6][2] = {{-11800, 12000}, {-11600, 12000}, {-11600, 11800},
                                 {-11800, 12000}, {-11600, 11800}, {-11800, 11800}};
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        // Each vertex takes kCollectFloats floats, with x, y and z at offsets 0, 1 and 2.
        const float* p = v.data() + k * CZPH_TerrainGrid::kCollectFloats;
        EXPECT_FLOAT_EQ(p[0], corners[k][0]);
        EXPECT_FLOAT_EQ(p[2], corners[k][1]);
        // For the first corner, y = -11800 + 12000 * 0.5 = 200.
        EXPECT_FLOAT_EQ(p[1], corners[k][0] + corners[k][1] * 0.5f);
    }
}
