/*
 * Files scene things into per-tile lists of a shared terrain grid so that lookups can go tile by
 * tile. Every operation turns a centre and reach into an inclusive tile range with RangeOf and
 * walks that range with ForEachTile. Entities keep their range in their own cells, so RemoveObject
 * and MoveObject can undo what was filed. Collision boxes keep theirs in m_boxRanges. Lights,
 * billboards, sounds and spawners are only ever added. Reset sizes the table from the grid's tile
 * count at the moment it is called.
 */
#include "Engine/scene/TerrainObjectGrid.h"

#include <algorithm>

void CZPH_TerrainObjectGrid::Reset() {
    // This replaces every old list, so the stored box ranges are dropped along with them.
    m_tiles = std::make_unique<TileLists[]>(m_grid.TileCount());
    m_boxRanges.clear();
}

CZPH_TileRange CZPH_TerrainObjectGrid::RangeOf(float x, float z, float reach) const {
    CZPH_TileRange range;
    // Rows count from the edge of largest z: the corner of smallest z gives the last row.
    m_grid.TileAt(Vector3(x - reach, 0.0f, z - reach), range.firstColumn, range.lastRow);
    m_grid.TileAt(Vector3(x + reach, 0.0f, z + reach), range.lastColumn, range.firstRow);
    return range;
}

CZPH_TileRange CZPH_TerrainObjectGrid::StoredRange(const CZPH_SceneEntity& entity) {
    return {entity.cells[0], entity.cells[1], entity.cells[2], entity.cells[3]};
}

void CZPH_TerrainObjectGrid::Store(CZPH_SceneEntity& entity, const CZPH_TileRange& range) {
    entity.cells[0] = range.firstColumn;
    entity.cells[1] = range.lastColumn;
    entity.cells[2] = range.firstRow;
    entity.cells[3] = range.lastRow;
}

template <class Fn>
void CZPH_TerrainObjectGrid::ForEachTile(const CZPH_TileRange& range, Fn&& fn) {
    // Nothing happens before Reset or for an empty range (first column -1). fn receives each
    // tile's lists with its column and row, rows in the outer loop.
    if (!m_tiles || range.firstColumn < 0) return;
    for (int32_t row = range.firstRow; row <= range.lastRow; ++row)
        for (int32_t column = range.firstColumn; column <= range.lastColumn; ++column)
            fn(m_tiles[static_cast<uint32_t>(row) * m_grid.TilesPerSide() + static_cast<uint32_t>(column)], column, row);
}

void CZPH_TerrainObjectGrid::PlaceLight(CZPH_SceneLight& light) {
    ForEachTile(RangeOf(light.light.Position.x, light.light.Position.z, light.light.Range),
                [&](TileLists& t, int32_t, int32_t) { t.lights.PushBack(&light); });
}

void CZPH_TerrainObjectGrid::InsertObject(CZPH_SceneEntity& entity) {
    const CZPH_TileRange range = RangeOf(entity.centre.x, entity.centre.z, entity.radius);
    ForEachTile(range, [&](TileLists& t, int32_t, int32_t) { t.objects.PushFront(&entity); });
    Store(entity, range);
}

void CZPH_TerrainObjectGrid::RemoveObject(CZPH_SceneEntity& entity) {
    CZPH_TileRange range = StoredRange(entity);
    // An entity with no stored range is searched for over a wider estimate around its current
    // centre.
    if (range.firstColumn < 0) range = RangeOf(entity.centre.x, entity.centre.z, entity.radius + kRemoveMargin);
    ForEachTile(range, [&](TileLists& t, int32_t, int32_t) {
        t.objects.RemoveItem(&entity);
        t.objects.MoveFirst();
    });
    // The range is reset to all -1, so a later remove or move starts from an estimate again.
    Store(entity, CZPH_TileRange{});
}

void CZPH_TerrainObjectGrid::MoveObject(CZPH_SceneEntity& entity, const Vector3& position) {
    CZPH_TileRange old = StoredRange(entity);
    if (old.firstColumn < 0) old = RangeOf(entity.centre.x, entity.centre.z, entity.radius + kMoveMargin);
    const CZPH_TileRange now = RangeOf(position.x, position.z, entity.radius);
    // Equal ranges mean no list changes. Only the range is stored; entity.centre is not updated
    // here.
    if (old == now) return;
    ForEachTile(old, [&](TileLists& t, int32_t column, int32_t row) {
        // Example: old columns 3-4 and new columns 4-5, both in row 5. The entity leaves (3, 5),
        // joins (5, 5), and is untouched in (4, 5).
        if (now.Contains(column, row)) return;
        t.objects.RemoveItem(&entity);
        t.objects.MoveFirst();
    });
    ForEachTile(now, [&](TileLists& t, int32_t column, int32_t row) {
        if (!old.Contains(column, row)) t.objects.PushFront(&entity);
    });
    Store(entity, now);
}

void CZPH_TerrainObjectGrid::InsertBillboard(CZPH_Billboard& billboard) {
    ForEachTile(RangeOf(billboard.centre.x, billboard.centre.z, billboard.radius),
                [&](TileLists& t, int32_t, int32_t) { t.billboards.PushBack(&billboard); });
}

void CZPH_TerrainObjectGrid::InsertSound(CZPH_SceneSound& sound) {
    // The position comes from the matrix's fourth row. With reach 0, the sound is filed in exactly
    // one tile.
    ForEachTile(RangeOf(sound.matrix.m[3][0], sound.matrix.m[3][2], 0.0f),
                [&](TileLists& t, int32_t, int32_t) { t.sounds.PushBack(&sound); });
}

void CZPH_TerrainObjectGrid::InsertSpawner(CZPH_AmbientSpawner& spawner) {
    ForEachTile(RangeOf(spawner.position.x, spawner.position.z, 0.0f),
                [&](TileLists& t, int32_t, int32_t) { t.spawners.PushBack(&spawner); });
}

void CZPH_TerrainObjectGrid::InsertCollisionBox(CZPH_SceneBox& box) {
    const float largest = std::max({box.halfExtents.x, box.halfExtents.y, box.halfExtents.z});
    // Example: half extents 10, 40 and 20 give a reach of 1.7 × 40 = 68 around the box's
    // translation.
    const CZPH_TileRange range = RangeOf(box.matrix.m[3][0], box.matrix.m[3][2], kBoxReach * largest);
    ForEachTile(range, [&](TileLists& t, int32_t, int32_t) { t.boxes.PushBack(&box); });
    // The range is kept by address so removal walks exactly the filed tiles; inserting the same
    // box again overwrites it.
    m_boxRanges[&box] = range;
}

void CZPH_TerrainObjectGrid::RemoveCollisionBox(CZPH_SceneBox& box) {
    const auto stored = m_boxRanges.find(&box);
    const float largest = std::max({box.halfExtents.x, box.halfExtents.y, box.halfExtents.z});
    const CZPH_TileRange range =
        stored != m_boxRanges.end() ? stored->second : RangeOf(box.matrix.m[3][0], box.matrix.m[3][2], largest);
    ForEachTile(range, [&](TileLists& t, int32_t, int32_t) {
        t.boxes.RemoveItem(&box);
        t.boxes.MoveFirst();
    });
    if (stored != m_boxRanges.end()) m_boxRanges.erase(stored);
}
