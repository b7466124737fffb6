#include "Engine/scene/TerrainTileCull.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// A left-handed perspective projection with a square view.
Matrix4 Perspective(float fovRadians, float n, float f) {
    const float cot = 1.0f / std::tan(fovRadians / 2);
    const float q = f / (f - n);
    Matrix4 m(false);
    m.m[0][0] = cot;
    m.m[1][1] = cot;
    m.m[2][2] = q;
    m.m[2][3] = 1.0f;
    m.m[3][2] = -n * q;
    return m;
}

// A camera at (0, 500, 0) looking along +z, 90 degrees, far 30000.
CZPH_Frustum LookingNorth() {
    Matrix4 view(true);
    view.m[3][1] = -500.0f;
    CZPH_Frustum f;
    f.Setup(90.0f, 1.0f, 30000.0f);
    f.Update(view, Perspective(3.14159265f / 2, 1.0f, 30000.0f));
    return f;
}

struct CullScene {
    CZPH_TerrainGrid grid;
    std::vector<CZPH_TerrainTileRecord> tiles;
    std::vector<CZPH_TerrainRenderVertex> vertices = std::vector<CZPH_TerrainRenderVertex>(121);

    CullScene() {
        InitMathTables();
        grid.Reset(24);
        tiles.resize(grid.TileCount());
        for (uint32_t t = 0; t < grid.TileCount(); ++t) grid.SetTileVertices(t, vertices.data());
    }
};

} // namespace

TEST(TerrainTileCull, LevelsFollowTheSquaredDistance) {
    struct Case { const char* what; float d2; uint32_t level; };
    const Case cases[] = {
        {"at the camera", 0.0f, 0}, {"4000 units", 16e6f, 0}, {"5000 units", 25e6f, 1},
        {"8000 units", 64e6f, 2},   {"far away", 1e12f, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CZPH_TerrainTileCull::LevelOf(c.d2, 30.5f), c.level);
    }
}

TEST(TerrainTileCull, KeepsTilesInViewWithinRangeNearestFirst) {
    CullScene scene;
    const Vector3 camera(0.0f, 500.0f, 0.0f);
    // Tile row 11 holds z 0..2000; column 12 holds x 0..2000: the tile just ahead and to the right.
    const uint32_t ahead = 11 * 24 + 12, flagged = 10 * 24 + 12, unloaded = 9 * 24 + 12;
    scene.tiles[flagged].flags = CZPH_TerrainTileCull::kNeverDrawn | 0x40;
    scene.grid.SetTileVertices(unloaded, nullptr);
    std::vector<CZPH_VisibleTile> visible;
    CZPH_TerrainTileCull::Collect(scene.grid, scene.tiles, LookingNorth(), camera, 8000.0f, 30.5f, visible);
    ASSERT_FALSE(visible.empty());
    for (size_t k = 0; k < visible.size(); ++k) {
        const CZPH_VisibleTile& v = visible[k];
        const Vector3 centre = scene.grid.TileCentre(v.tile);
        EXPECT_GT(centre.z, -1200.0f) << "behind the camera";
        EXPECT_LE(v.depth, 8000.0f) << "depth past the view range";
        const float d2 = centre.x * centre.x + 128.0f * 128.0f + centre.z * centre.z;
        EXPECT_EQ(v.distance, TableSqrt(d2));
        EXPECT_EQ(v.level, CZPH_TerrainTileCull::LevelOf(d2, 30.5f));
        if (k > 0) {
            EXPECT_LE(visible[k - 1].distance, v.distance);
        }
    }
    const auto has = [&](uint32_t tile) {
        return std::any_of(visible.begin(), visible.end(), [&](const CZPH_VisibleTile& v) { return v.tile == tile; });
    };
    EXPECT_TRUE(has(ahead));
    EXPECT_FALSE(has(flagged));
    EXPECT_FALSE(has(unloaded));
    // The box of a tile 10000 ahead meets the frustum, but its depth is past the view range.
    EXPECT_FALSE(has(6 * 24 + 12));
    // Mirror tiles left and right are at one distance: the range's order (columns rising) holds.
    const auto at = [&](uint32_t tile) {
        return std::find_if(visible.begin(), visible.end(), [&](const CZPH_VisibleTile& v) { return v.tile == tile; });
    };
    EXPECT_LT(at(ahead - 1), at(ahead));
    // With a wider range the far tile comes in.
    CZPH_TerrainTileCull::Collect(scene.grid, scene.tiles, LookingNorth(), camera, 12000.0f, 30.5f, visible);
    EXPECT_TRUE(std::any_of(visible.begin(), visible.end(), [](const CZPH_VisibleTile& v) { return v.tile == 6 * 24 + 12; }));
}

TEST(TerrainTileCull, NothingWithoutTiles) {
    CZPH_TerrainGrid grid;
    std::vector<CZPH_VisibleTile> visible(3);
    CZPH_TerrainTileCull::Collect(grid, {}, LookingNorth(), Vector3(0.0f, 0.0f, 0.0f), 8000.0f, 30.5f, visible);
    EXPECT_TRUE(visible.empty());
}
