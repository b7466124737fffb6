#include "Engine/scene/TerrainObjectGrid.h"

#include <gtest/gtest.h>

#include <set>

namespace {

struct PlacedEntity : CZPH_SceneEntity {
    void Render(CZPH_SceneEngineServices*, float) override {}
};

// 24 x 24 tiles over -24000..24000: the centre of tile (column, row), moved by dx and dz.
Vector3 TileCentre(int column, int row, float dx = 0.0f, float dz = 0.0f) {
    return Vector3(-24000.0f + (column + 0.5f) * 2000.0f + dx, 0.0f, 24000.0f - (row + 0.5f) * 2000.0f + dz);
}

using TileLists = CZPH_TerrainObjectGrid::TileLists;

struct Placed {
    CZPH_TerrainGrid grid;
    CZPH_TerrainObjectGrid objects{grid};

    Placed() {
        grid.Reset(24);
        objects.Reset();
    }
    // The tiles (row x 24 + column) whose object list holds the entity.
    std::set<uint32_t> Holding(const CZPH_SceneEntity& e) const {
        std::set<uint32_t> tiles;
        for (uint32_t t = 0; t < 24 * 24; ++t)
            if (objects.Tile(t).objects.FindNode(&e)) tiles.insert(t);
        return tiles;
    }
    template <class T, class List>
    std::set<uint32_t> HoldingIn(const T& item, List TileLists::* list) const {
        std::set<uint32_t> tiles;
        for (uint32_t t = 0; t < 24 * 24; ++t)
            if ((objects.Tile(t).*list).FindNode(&item)) tiles.insert(t);
        return tiles;
    }
};

std::set<uint32_t> Block(int firstColumn, int lastColumn, int firstRow, int lastRow) {
    std::set<uint32_t> tiles;
    for (int r = firstRow; r <= lastRow; ++r)
        for (int c = firstColumn; c <= lastColumn; ++c) tiles.insert(static_cast<uint32_t>(r * 24 + c));
    return tiles;
}

} // namespace

TEST(TerrainObjectGrid, AnEntityCoveringThreeByThreeTilesMovesOneTileEast) {
    Placed p;
    PlacedEntity e;
    e.centre = TileCentre(5, 7);
    e.radius = 1500.0f;
    p.objects.InsertObject(e);
    EXPECT_EQ(p.Holding(e), Block(4, 6, 6, 8));
    EXPECT_EQ(CZPH_TerrainObjectGrid::StoredRange(e), (CZPH_TileRange{4, 6, 6, 8}));
    // Within the same tiles nothing changes.
    p.objects.MoveObject(e, TileCentre(5, 7, 300.0f, -300.0f));
    EXPECT_EQ(p.Holding(e), Block(4, 6, 6, 8));
    // One tile east: column 4 left, column 7 entered; each list holds it once.
    p.objects.MoveObject(e, TileCentre(6, 7));
    EXPECT_EQ(p.Holding(e), Block(5, 7, 6, 8));
    for (uint32_t t : Block(5, 7, 6, 8)) EXPECT_EQ(p.objects.Tile(t).objects.GetCount(), 1) << t;
    p.objects.RemoveObject(e);
    EXPECT_TRUE(p.Holding(e).empty());
    EXPECT_EQ(CZPH_TerrainObjectGrid::StoredRange(e), CZPH_TileRange{});
}

TEST(TerrainObjectGrid, RangesClampToTheTerrainAndStoredRangesRuleRemoval) {
    Placed p;
    PlacedEntity outside, never, unstored;
    outside.centre = Vector3(-90000.0f, 0.0f, 90000.0f);
    outside.radius = 10.0f;
    p.objects.InsertObject(outside);
    EXPECT_EQ(p.Holding(outside), Block(0, 0, 0, 0));
    // Removing what was never inserted changes no list and resets the range.
    never.centre = TileCentre(0, 0);
    never.radius = 10.0f;
    never.cells[0] = 3;
    p.objects.RemoveObject(never);
    EXPECT_EQ(p.Holding(outside), Block(0, 0, 0, 0));
    EXPECT_EQ(CZPH_TerrainObjectGrid::StoredRange(never), CZPH_TileRange{});
    // Without a stored range removal reaches radius + 200 around the centre.
    unstored.centre = TileCentre(10, 10, 900.0f);
    unstored.radius = 50.0f;
    p.objects.InsertObject(unstored);
    unstored.cells[0] = -1;
    unstored.centre = TileCentre(10, 10, 799.0f);
    p.objects.RemoveObject(unstored);
    EXPECT_TRUE(p.Holding(unstored).empty());
    p.objects.RemoveObject(outside);
    EXPECT_TRUE(p.Holding(outside).empty());
}

TEST(TerrainObjectGrid, EachKindGoesToItsListOverItsTiles) {
    Placed p;
    CZPH_SceneLight light;
    light.light.Position = {TileCentre(3, 3).x, 0.0f, TileCentre(3, 3).z};
    light.light.Range = 1500.0f;
    p.objects.PlaceLight(light);
    EXPECT_EQ(p.HoldingIn(light, &TileLists::lights), Block(2, 4, 2, 4));

    CZPH_Billboard billboard;
    billboard.centre = TileCentre(8, 8);
    billboard.radius = 100.0f;
    p.objects.InsertBillboard(billboard);
    EXPECT_EQ(p.HoldingIn(billboard, &TileLists::billboards), Block(8, 8, 8, 8));

    CZPH_SceneSound sound;
    sound.matrix.m[3][0] = TileCentre(1, 20).x + 999.0f;
    sound.matrix.m[3][2] = TileCentre(1, 20).z;
    p.objects.InsertSound(sound);
    EXPECT_EQ(p.HoldingIn(sound, &TileLists::sounds), Block(1, 1, 20, 20));

    CZPH_AmbientSpawner spawner;
    spawner.position = {TileCentre(23, 0).x, 0.0f, TileCentre(23, 0).z};
    p.objects.InsertSpawner(spawner);
    EXPECT_EQ(p.HoldingIn(spawner, &TileLists::spawners), Block(23, 23, 0, 0));
}

TEST(TerrainObjectGrid, CollisionBoxesReachOnePointSevenTimesTheirLargestHalfExtent) {
    Placed p;
    CZPH_SceneBox box;
    box.matrix.m[3][0] = TileCentre(12, 12).x;
    box.matrix.m[3][2] = TileCentre(12, 12).z;
    box.halfExtents = {100.0f, 700.0f, 50.0f};
    // 1.7 x 700 = 1190 reaches past the tile's 1000-unit half edge into its neighbours.
    p.objects.InsertCollisionBox(box);
    EXPECT_EQ(p.HoldingIn(box, &TileLists::boxes), Block(11, 13, 11, 13));
    // Moved after insertion, it is still removed from the range it was filed under.
    box.matrix.m[3][0] += 20000.0f;
    p.objects.RemoveCollisionBox(box);
    EXPECT_TRUE(p.HoldingIn(box, &TileLists::boxes).empty());
    // Never inserted: the tiles of its largest half extent are searched, and nothing changes.
    CZPH_SceneBox other = box;
    p.objects.InsertCollisionBox(box);
    p.objects.RemoveCollisionBox(other);
    EXPECT_FALSE(p.HoldingIn(box, &TileLists::boxes).empty());
}
