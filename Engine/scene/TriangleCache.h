#pragma once
#include "Engine/scene/BrushFaces.h"
#include "Engine/scene/NodePool.h"
#include "Engine/scene/SweepTriangle.h"

#include <cstdint>
#include <vector>

// The bounds and plane of every collidable brush triangle, computed the first time a query meets the
// triangle and kept until the scene unloads, so loading does no per-triangle work.
class CZPH_TriangleCache {
public:
    struct BoundsNode {
        BoundsNode* link;
        Vector3 centre;
        Vector3 half;
    };
    struct PlaneNode {
        PlaneNode* link;
        CZPH_TrianglePlane plane;                         // corners 2, 1, 0 of the triangle, in that order
    };

    CZPH_TriangleCache() = default;
    CZPH_TriangleCache(const CZPH_TriangleCache&) = delete;
    CZPH_TriangleCache& operator=(const CZPH_TriangleCache&) = delete;
    ~CZPH_TriangleCache() { Clear(); }

    // Keeps the brush array (owned by the scene) and gives each collidable triangle its empty slots.
    void Build(const CZPH_BrushFaces* brushes, uint32_t brushCount);
    // Both print an error and change nothing for an index beyond the brushes or a brush's triangles.
    void CacheBounds(uint32_t brush, uint32_t triangle);
    void CachePlane(uint32_t brush, uint32_t triangle);
    // Frees the slots and makes every node free again; the pools keep their blocks.
    void Clear();

    // The cached entries, or null before the first Cache call; indices are checked as above.
    const BoundsNode* Bounds(uint32_t brush, uint32_t triangle) const;
    const PlaneNode* Plane(uint32_t brush, uint32_t triangle) const;
    // A query's mark for the triangle, so that each is looked at once per query; the query clears it.
    uint32_t* Visited(uint32_t brush, uint32_t triangle);

    uint32_t TriangleCount(uint32_t brush) const { return brush < m_records.size() ? m_records[brush].triangles : 0; }
    uint32_t BoundsComputed() const { return m_boundsComputed; }
    uint32_t PlanesComputed() const { return m_planesComputed; }
    const CZPH_NodePool<BoundsNode>& BoundsPool() const { return m_boundsPool; }
    const CZPH_NodePool<PlaneNode>& PlanePool() const { return m_planePool; }

private:
    struct BrushTriangles {
        const CZPH_BrushFaces* brush;
        uint32_t first;                                   // this brush's first slot in the slot arrays
        uint32_t boundsComputed;
        uint32_t planesComputed;
        uint32_t triangles;                               // 0 for a brush kept out of collision
    };

    bool Holds(uint32_t brush, uint32_t triangle) const {
        return brush < m_brushCount && triangle < m_records[brush].triangles;
    }
    Vector3 Corner(const CZPH_BrushFaces& brush, uint32_t triangle, uint32_t k) const;

    CZPH_NodePool<PlaneNode> m_planePool;
    CZPH_NodePool<BoundsNode> m_boundsPool;
    std::vector<BrushTriangles> m_records;
    std::vector<BoundsNode*> m_bounds;
    std::vector<PlaneNode*> m_planes;
    std::vector<uint32_t> m_visited;
    uint32_t m_boundsComputed = 0;
    uint32_t m_planesComputed = 0;
    uint32_t m_brushCount = 0;
};
