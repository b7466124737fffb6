#pragma once
#include "Engine/core/MathLib.h"
#include "Engine/core/NodeList.h"
#include "Engine/scene/Billboard.h"
#include "Engine/scene/SceneEntity.h"
#include "Engine/scene/SceneLight.h"
#include "Engine/scene/SceneRecords.h"
#include "Engine/scene/TerrainGrid.h"

#include <cstdint>
#include <map>
#include <memory>

// A range of tiles, columns and rows inclusive; first column -1 when none.
struct CZPH_TileRange {
    int32_t firstColumn = -1, lastColumn = -1, firstRow = -1, lastRow = -1;

    bool Contains(int32_t column, int32_t row) const {
        return column >= firstColumn && column <= lastColumn && row >= firstRow && row <= lastRow;
    }
    bool operator==(const CZPH_TileRange&) const = default;
};

// The landscape's things filed in the terrain tiles they cover: six lists a tile (objects, billboards,
// lights, sound objects, spawners, collision boxes) that never own their items. Ranges are taken with the
// grid's TileAt, so a thing off the terrain is filed in the edge tiles.
class CZPH_TerrainObjectGrid {
public:
    static constexpr float kRemoveMargin = 200.0f;          // objects removed without a stored range
    static constexpr float kMoveMargin = 20.0f;             // objects moved without a stored range
    static constexpr float kBoxReach = 1.7f;                // times the largest half extent

    struct TileLists {
        CZPH_NodeList<CZPH_SceneEntity> objects{false};
        CZPH_NodeList<CZPH_Billboard> billboards{false};
        CZPH_NodeList<CZPH_SceneLight> lights{false};
        CZPH_NodeList<CZPH_SceneSound> sounds{false};
        CZPH_NodeList<CZPH_AmbientSpawner> spawners{false};
        CZPH_NodeList<CZPH_SceneBox> boxes{false};
    };

    explicit CZPH_TerrainObjectGrid(const CZPH_TerrainGrid& grid) : m_grid(grid) {}

    // Empty lists for every tile of the grid; 0 tiles when the grid is empty.
    void Reset();
    const TileLists& Tile(uint32_t tile) const { return m_tiles[tile]; }
    TileLists& Tile(uint32_t tile) { return m_tiles[tile]; }

    void PlaceLight(CZPH_SceneLight& light);
    // Prepends to the tiles of centre +- radius and stores the range in the entity's cells.
    void InsertObject(CZPH_SceneEntity& entity);
    // From the stored range, else centre +- (radius + 200); the range becomes -1.
    void RemoveObject(CZPH_SceneEntity& entity);
    // From the old range (stored, else centre +- (radius + 20)) to the range of the new position +- radius:
    // only the tiles left and entered change.
    void MoveObject(CZPH_SceneEntity& entity, const Vector3& position);
    void InsertBillboard(CZPH_Billboard& billboard);
    void InsertSound(CZPH_SceneSound& sound);
    void InsertSpawner(CZPH_AmbientSpawner& spawner);
    // The tiles of the box centre +- 1.7 x its largest half extent; the range is kept for its removal.
    void InsertCollisionBox(CZPH_SceneBox& box);
    void RemoveCollisionBox(CZPH_SceneBox& box);

    CZPH_TileRange RangeOf(float x, float z, float reach) const;
    static CZPH_TileRange StoredRange(const CZPH_SceneEntity& entity);

private:
    template <class Fn>
    void ForEachTile(const CZPH_TileRange& range, Fn&& fn);
    static void Store(CZPH_SceneEntity& entity, const CZPH_TileRange& range);

    const CZPH_TerrainGrid& m_grid;
    std::unique_ptr<TileLists[]> m_tiles;
    std::map<const CZPH_SceneBox*, CZPH_TileRange> m_boxRanges;
};
