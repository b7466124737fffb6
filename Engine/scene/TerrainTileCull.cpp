/*
 * Selects the terrain tiles to draw this frame by scanning a square of tiles around the camera. It
 * rejects tiles that are unloaded, flagged never-drawn, outside the frustum or too deep, and gives
 * each survivor a level from LevelOf. The output is rebuilt on every call and sorted nearest
 * first.
 */
#include "Engine/scene/TerrainTileCull.h"

#include <algorithm>
#include <cmath>

uint32_t CZPH_TerrainTileCull::LevelOf(float distanceSq, float lodFactor) {
    const float level = std::nearbyint(distanceSq * lodFactor * 1e-9f);
    // A NaN product falls to 0. Example with factor 1: d2 = 1.2e9 gives level 1, and 1.5e9 rounds
    // to 2 under the default round-to-nearest mode.
    return level >= 2.0f ? 2u : level > 0.0f ? static_cast<uint32_t>(level) : 0u;
}

void CZPH_TerrainTileCull::Collect(const CZPH_TerrainGrid& grid, const std::vector<CZPH_TerrainTileRecord>& tiles,
                                   const CZPH_Frustum& frustum, const Vector3& camera, float viewRange,
                                   float lodFactor, std::vector<CZPH_VisibleTile>& out) {
    out.clear();
    // If there are too few tile records to index every tile, the output stays empty.
    if (grid.TileCount() == 0 || tiles.size() < grid.TileCount()) return;
    const float reach = viewRange + kRangeMargin;
    int32_t firstColumn = 0, firstRow = 0, lastColumn = 0, lastRow = 0;
    // The corner of largest z gives the first row. For 24 tiles, a camera at x = z = 0 with view
    // range 6000 (reach 8000) scans columns 8-16 and rows 7-15, 81 tiles in all.
    grid.TileAt(Vector3(camera.x - reach, 0.0f, camera.z + reach), firstColumn, firstRow);
    grid.TileAt(Vector3(camera.x + reach, 0.0f, camera.z - reach), lastColumn, lastRow);
    const Plane& near = frustum.WorldPlane(CZPH_Frustum::kNear);
    for (int32_t row = firstRow; row <= lastRow; ++row)
        for (int32_t column = firstColumn; column <= lastColumn; ++column) {
            const uint32_t tile = static_cast<uint32_t>(row) * grid.TilesPerSide() + static_cast<uint32_t>(column);
            if (!grid.TileVertices(tile) || (tiles[tile].flags & kNeverDrawn)) continue;
            const Vector3 centre = grid.TileCentre(tile);
            if (!frustum.TestBox(centre, kCullHalfExtents)) continue;
            const float dx = camera.x - centre.x, dz = camera.z - centre.z;
            // The height term is the tile centre's, not the camera's.
            const float d2 = dx * dx + kTileHeight * kTileHeight + dz * dz;
            // This is the absolute plane distance, so a tile behind the near plane is measured as
            // if it were in front.
            const float depth = std::fabs(near.a * centre.x + near.b * centre.y + near.c * centre.z + near.d);
            if (viewRange < depth) continue;
            out.push_back({tile, LevelOf(d2, lodFactor), TableSqrt(d2), depth});
        }
    // A strict order: tiles at equal distance keep the order of the range.
    std::stable_sort(out.begin(), out.end(),
                     [](const CZPH_VisibleTile& a, const CZPH_VisibleTile& b) { return a.distance < b.distance; });
}
