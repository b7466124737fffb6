#pragma once
#include "Engine/core/Frustum.h"
#include "Engine/core/MathLib.h"
#include "Engine/scene/TerrainFile.h"
#include "Engine/scene/TerrainGrid.h"

#include <cstdint>
#include <vector>

// A tile that passed the frame's cull: its level of detail, distance from the camera and depth along the
// view.
struct CZPH_VisibleTile {
    uint32_t tile = 0;
    uint32_t level = 0;
    float distance = 0.0f;
    float depth = 0.0f;
};

// The terrain part of the frame's cull: which tiles around the camera are drawn, at which level, nearest
// first.
class CZPH_TerrainTileCull {
public:
    static constexpr uint32_t kNeverDrawn = 0x1;                // tile flag
    static constexpr float kRangeMargin = 2000.0f;
    static constexpr float kTileHeight = 128.0f;
    static constexpr Vector3 kCullHalfExtents{1200.0f, 10000.0f, 1200.0f};

    // round(d2 x factor x 1e-9), at most 2.
    static uint32_t LevelOf(float distanceSq, float lodFactor);
    // The tiles within view range + 2000 of the camera in x and z, rows then columns, that have vertices,
    // are not flagged never-drawn, whose box meets the frustum and whose depth (distance of the centre from
    // the frustum's near plane) is within the view range; sorted by distance, nearest first, equal distances
    // in range order.
    static void Collect(const CZPH_TerrainGrid& grid, const std::vector<CZPH_TerrainTileRecord>& tiles,
                        const CZPH_Frustum& frustum, const Vector3& camera, float viewRange, float lodFactor,
                        std::vector<CZPH_VisibleTile>& out);
};
