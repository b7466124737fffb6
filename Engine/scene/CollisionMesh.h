#pragma once
#include "Engine/scene/BrushFaces.h"
#include "Engine/scene/PtrList.h"
#include "Engine/scene/SceneCollision.h"
#include "Engine/scene/SweepTriangleList.h"
#include "Engine/scene/TriangleCache.h"
#include "platform/core/Result.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CZPH_Renderer;
struct ListNode;
struct CZPH_SceneBox;
class CZPH_SceneEntity;

// The portal scene's collision part: a grid over the x-z plane whose squares list the brush triangles over
// them (read from the scene file) and the collision boxes inserted into them. The triangles are the scene's
// own brush triangles, reached through the triangle cache. Every query marks what it has looked at, so a
// triangle or box listed in several squares is tested once, and clears the marks before it returns.
class CZPH_CollisionMesh : public CZPH_SceneCollision {
public:
    static constexpr uint32_t kMarkBudget = 5000;
    static constexpr uint32_t kBoxSolid = 0x1;
    static constexpr uint32_t kBoxLight = 0x8;
    static constexpr float kMinNearRadius = 200.0f;

    struct SquareRange {
        int32_t minColumn, maxColumn, minRow, maxRow;
    };

    CZPH_CollisionMesh();
    ~CZPH_CollisionMesh() override { Clear(); }

    // The grid chunk of the scene file over the brushes read before it. E_FAIL, with the reason in
    // LastError, for a body that does not hold its squares, a square size that is not positive and finite,
    // or an entry naming a brush or triangle the brushes do not have; the grid is then left empty.
    plat::HRESULT ReadGrid(const uint8_t* body, size_t size, const CZPH_BrushFaces* brushes, uint32_t brushCount);
    // Frees the grid and empties every square's box list.
    void Clear();

    void InsertBox(CZPH_SceneBox* box) override;
    void RemoveBox(CZPH_SceneBox* box) override;
    int32_t MoveEllipsoid(Matrix4& world, const Vector3& radii, const Vector3& velocity, CZPH_Contact* contact,
                          int32_t mode, int32_t slide) override;
    void CollectTriangles(const Vector3& centre, float radius, float* vertices, uint32_t vertexCapacity,
                          uint32_t& triangleCount) override;
    int32_t SegmentTest(const Vector3& from, const Vector3& to, float limit, uint32_t mask) override;
    float PickObject(CZPH_SceneEntity** picked, const Vector3& origin, const Vector3& dir, float maxDistance,
                     uint32_t mask) override;
    float RayDistance(const Vector3& origin, const Vector3& dir, float maxDistance, int32_t* kind, int32_t coarse,
                      int32_t restrict) override;
    int32_t BoxAtPoint(const Matrix4& m, uint32_t roleMask) override;

    // Draws the triangles of the square under the position as red lines and its boxes in yellow, and
    // tells the debugger output how many triangles it has; nothing for a square without triangles.
    void DrawSquare(const Vector3& position, CZPH_Renderer* renderer) const;

    // The squares under an x-z rectangle, clamped into the grid; false when there is no grid or the
    // rectangle lies wholly before the origin or beyond the grid.
    bool RangeOf(float minX, float minZ, float maxX, float maxZ, SquareRange& out) const;

    bool HasGrid() const { return !m_squares.empty(); }
    int32_t Width() const { return m_width; }
    int32_t Depth() const { return m_depth; }
    float SquareSize() const { return m_squareSize; }
    float CentreX() const { return m_centreX; }
    float CentreZ() const { return m_centreZ; }
    uint32_t SquareTriangles(int32_t column, int32_t row) const;
    uint32_t SquareBoxes(int32_t column, int32_t row) const;
    const std::string& LastError() const { return m_error; }
    const CZPH_TriangleCache& Triangles() const { return m_triangles; }
    uint32_t SweepTriangles() const { return m_sweep.Count(); }

protected:
    // The portal scene's trace through its cells and their entities: 1 with the nearest hit's distance and
    // entity, or 0 when nothing is hit within the distance.
    virtual int32_t TraceEntities(const Vector3& origin, const Vector3& dir, float maxDistance, float& distance,
                                  CZPH_SceneEntity*& entity) = 0;

private:
    struct Square {
        uint16_t count;
        uint32_t first;                                   // in the entry pool
        ListNode* boxes;                                  // linked at the front
    };
    struct Entry {
        uint16_t brush;
        uint16_t triangle;
    };

    float RayCore(const Vector3& origin, const Vector3& dir, float maxDistance, int32_t mask, int32_t& kind,
                  CZPH_SceneEntity*& found);
    bool SegmentEntersSquare(const Vector3& a, const Vector3& b, int32_t column, int32_t row) const;
    Vector3 Corner(const Entry& e, uint32_t k) const;
    bool MarkTriangle(const Entry& e);
    bool HitsFront(const Entry& e, const Vector3& o, const Vector3& d, float& t);
    bool ReachOf(const CZPH_SceneBox& box, SquareRange& range) const;
    bool MarkBox(CZPH_SceneBox* box);
    void ClearMarks();
    void Fail(const std::string& reason);
    const Square& SquareAt(int32_t column, int32_t row) const { return m_squares[static_cast<size_t>(row) * m_width + column]; }
    Square& SquareAt(int32_t column, int32_t row) { return m_squares[static_cast<size_t>(row) * m_width + column]; }

    CZPH_TriangleCache m_triangles;
    CZPH_SweepTriangleList m_sweep;
    CZPH_PtrList<uint32_t> m_triangleMarks;
    CZPH_PtrList<int32_t> m_boxMarks;
    const CZPH_BrushFaces* m_brushes = nullptr;
    float m_squareSize = 0.0f;
    float m_inverseSize = 0.0f;
    int32_t m_width = 0;
    int32_t m_depth = 0;
    float m_originX = 0.0f;
    float m_originZ = 0.0f;
    float m_centreX = 0.0f;
    float m_centreZ = 0.0f;
    std::vector<Square> m_squares;
    std::vector<Entry> m_entries;
    std::string m_error;
};
