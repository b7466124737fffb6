#pragma once
#include "Engine/scene/PtrList.h"
#include "Engine/scene/SceneCollision.h"
#include "Engine/scene/SweepTriangleList.h"
#include "Engine/scene/TerrainObjectGrid.h"

#include <cstdint>
#include <vector>

struct CZPH_SceneBox;
class CZPH_SceneEntity;

// The collision part of the landscape: its queries march along a ray in fixed steps, sample the ground
// height under each step and examine the objects and collision boxes of the tile under each sample. The
// ground, the tiles and their lists are the landscape's, reached through the three operations it supplies.
// An object or box several tiles list costs one test a query: the query marks it (an entity by its draw
// word, a box by bit 0 of its mark word) and clears every mark it set before it returns.
class CZPH_TerrainCollision : public CZPH_SceneCollision {
public:
    static constexpr uint32_t kSweepTriangles = 1200;
    static constexpr uint32_t kTriangleVertices = 900;      // 44-byte vertices for the ground under a move
    static constexpr uint32_t kMarkBudget = 2000;
    static constexpr float kSegmentStep = 25.0f;
    static constexpr float kFineStep = 2.0f;
    static constexpr float kStillSq = 0.01f;
    static constexpr float kMoveReach = 1.7f;
    static constexpr float kLeastReach = 200.0f;
    static constexpr float kGroundGap = 0.00001f;
    static constexpr float kPointHalf = 0.1f;
    static constexpr uint32_t kKindStatic = 0, kKindAnimated = 1, kKindBoxed = 2, kKindNoCollision = 4;
    static constexpr uint32_t kBoxNoRayDistance = 0x10;

    CZPH_TerrainCollision();

    // (world matrix in and out, radii, velocity, contact or null, walking, slide): 1 when the move touched
    // something. Reaches 1.7 x the largest of |v.x|, |v.z| and 200 around the middle of the move.
    int32_t MoveEllipsoid(Matrix4& world, const Vector3& radii, const Vector3& velocity, CZPH_Contact* contact,
                          int32_t walking, int32_t slide) override;
    // 1 when a sample every 25 units up to the limit lies at or under the ground, or an object there meets
    // the whole segment with its mesh boxes. Collision boxes are not tested.
    int32_t SegmentTest(const Vector3& from, const Vector3& to, float limit, uint32_t unused) override;
    // The distance of the nearest object or solid box the ray meets before the ground, or -1.
    float PickObject(CZPH_SceneEntity** picked, const Vector3& origin, const Vector3& dir, float maxDistance,
                     uint32_t unused) override;
    // The distance to the first solid box (kind 1) or to the first sample at or under the ground (kind 0),
    // every 2 units or every 25 when coarse; groundOnly ignores the boxes. -1 when nothing is met.
    float RayDistance(const Vector3& origin, const Vector3& dir, float maxDistance, int32_t* kind, int32_t coarse,
                      int32_t groundOnly) override;
    // The role value of the first box of the tile under the point whose roles meet the mask and that holds
    // the point, or 0.
    int32_t BoxAtPoint(const Matrix4& m, uint32_t roleMask) override;

protected:
    // The ground height at x, z and the tile under it, -1 outside the terrain.
    virtual float GroundAt(float x, float z, int32_t& tile) const = 0;
    // The lists of a tile by its index, or by its column and row; null without a terrain.
    virtual CZPH_TerrainObjectGrid::TileLists* ListsOf(int32_t tile) = 0;
    virtual CZPH_TerrainObjectGrid::TileLists* ListsAt(int32_t column, int32_t row) = 0;
    // The tiles of x, z +- reach; an empty range (first column -1) without a terrain.
    virtual CZPH_TileRange TilesAround(float x, float z, float reach) const = 0;

private:
    bool MarkEntity(CZPH_SceneEntity* entity);
    bool MarkBox(CZPH_SceneBox* box);
    void ClearMarks();
    // An entity's mesh boxes (kinds 0 and 1) or its own box (kind 2, when boxes is set) against a-b.
    bool HitsEntity(CZPH_SceneEntity* entity, const Vector3& a, const Vector3& b, bool boxes, float& distance) const;

    CZPH_SweepTriangleList m_sweep;
    std::vector<float> m_vertices;
    CZPH_PtrList<CZPH_SceneEntity> m_objectMarks;
    CZPH_PtrList<int32_t> m_boxMarks;
};
