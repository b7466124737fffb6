/*
 * Gives each collidable brush triangle a slot for a bounds node and a plane node, filled on
 * request from the scene's brush arrays with nodes from two pools. Build lays the slots out brush
 * by brush; CacheBounds and CachePlane fill one slot, replacing any earlier node; Bounds, Plane
 * and Visited read a slot after the same index checks. Clear, which Build calls first, drops every
 * slot and resets both pools.
 */
#include "Engine/scene/TriangleCache.h"

#include "Engine/core/DebugPrint.h"

#include <algorithm>

void CZPH_TriangleCache::Build(const CZPH_BrushFaces* brushes, uint32_t brushCount) {
    Clear();
    m_brushCount = brushCount;
    // Value-initialised records give a skipped brush first 0 and triangles 0, so Holds rejects
    // every triangle of it.
    m_records.assign(brushCount, BrushTriangles{});
    uint32_t total = 0;
    for (uint32_t i = 0; i < brushCount; ++i) {
        BrushTriangles& r = m_records[i];
        r.brush = &brushes[i];
        if (brushes[i].flags & kBrushNotCollidable)
            continue;
        // Slots of collidable brushes lie back to back: face counts 4, 6 (not collidable) and 3
        // give first 0, unset and 4, and 7 slots in all.
        r.first = total;
        r.triangles = brushes[i].faceCount;
        total += r.triangles;
    }
    m_bounds.assign(total, nullptr);
    m_planes.assign(total, nullptr);
    m_visited.assign(total, 0);
}

Vector3 CZPH_TriangleCache::Corner(const CZPH_BrushFaces& brush, uint32_t triangle, uint32_t k) const {
    // Each index picks a vertex of kBrushVertexFloats floats, whose first three are the position.
    const float* p = brush.vertices + static_cast<size_t>(brush.indices[3 * triangle + k]) * kBrushVertexFloats;
    return Vector3(p[0], p[1], p[2]);
}

void CZPH_TriangleCache::CacheBounds(uint32_t brush, uint32_t triangle) {
    if (brush >= m_brushCount) {
        DebugPrint("ERROR:: Trying to cache mesh AABB idx (%u) > mesh count (%u)\n", brush, m_brushCount);
        return;
    }
    BrushTriangles& r = m_records[brush];
    if (r.brush->flags & kBrushNotCollidable) {
        DebugPrint("ERROR:: Trying to cache Face AABB idx (%u) > FaceCount (%u) for an Brush with NOTCOLLIDABLE "
                   "FLAG!\n", triangle, r.triangles);
        return;
    }
    if (triangle >= r.triangles) {
        DebugPrint("ERROR:: Trying to cache Face AABB idx (%u) > FaceCount (%u)\n", triangle, r.triangles);
        return;
    }
    // The box of the three corners is kept as centre and half size: x values 0, 4 and 2 give
    // centre 2 and half 2.
    Vector3 mn = Corner(*r.brush, triangle, 0), mx = mn;
    for (uint32_t k = 1; k < 3; ++k) {
        const Vector3 c = Corner(*r.brush, triangle, k);
        mn = Vector3(std::min(mn.x, c.x), std::min(mn.y, c.y), std::min(mn.z, c.z));
        mx = Vector3(std::max(mx.x, c.x), std::max(mx.y, c.y), std::max(mx.z, c.z));
    }
    BoundsNode*& slot = m_bounds[r.first + triangle];
    if (slot)
        m_boundsPool.Release(slot);                       // cached again: the old node must not leak
    slot = m_boundsPool.Alloc();
    slot->centre = Vector3((mn.x + mx.x) / 2, (mn.y + mx.y) / 2, (mn.z + mx.z) / 2);
    slot->half = Vector3((mx.x - mn.x) / 2, (mx.y - mn.y) / 2, (mx.z - mn.z) / 2);
    // These count calls, so a triangle cached twice counts twice.
    ++r.boundsComputed;
    ++m_boundsComputed;
}

void CZPH_TriangleCache::CachePlane(uint32_t brush, uint32_t triangle) {
    if (brush >= m_brushCount) {
        DebugPrint("ERROR:: Trying to cache mesh idx (%u) > mesh count (%u)\n", brush, m_brushCount);
        return;
    }
    BrushTriangles& r = m_records[brush];
    if (triangle >= r.triangles) {
        DebugPrint("ERROR:: Trying to cache Face idx (%u) > FaceCount (%u)\n", triangle, r.triangles);
        return;
    }
    PlaneNode*& slot = m_planes[r.first + triangle];
    if (slot)
        m_planePool.Release(slot);
    slot = m_planePool.Alloc();
    CZPH_TrianglePlane& p = slot->plane;
    p.surface = r.brush->surface;
    for (uint32_t k = 0; k < 3; ++k)
        p.corners[k] = Corner(*r.brush, triangle, 2 - k);
    TriangleNormal(p.corners[0], p.corners[1], p.corners[2], p.normal);
    // d makes normal·p + d zero for any point p on the triangle's plane.
    p.d = -(p.normal.x * p.corners[0].x + p.normal.y * p.corners[0].y + p.normal.z * p.corners[0].z);
    ++r.planesComputed;
    ++m_planesComputed;
}

void CZPH_TriangleCache::Clear() {
    // The slot arrays go back to the heap: the next scene may have far fewer triangles.
    std::vector<BrushTriangles>().swap(m_records);
    std::vector<BoundsNode*>().swap(m_bounds);
    std::vector<PlaneNode*>().swap(m_planes);
    std::vector<uint32_t>().swap(m_visited);
    m_boundsPool.Reset();
    m_planePool.Reset();
    m_boundsComputed = 0;
    m_planesComputed = 0;
    m_brushCount = 0;
}

const CZPH_TriangleCache::BoundsNode* CZPH_TriangleCache::Bounds(uint32_t brush, uint32_t triangle) const {
    // Holds rejects an out-of-range brush or triangle, so a rejected index and an uncached slot
    // both answer null.
    return Holds(brush, triangle) ? m_bounds[m_records[brush].first + triangle] : nullptr;
}

const CZPH_TriangleCache::PlaneNode* CZPH_TriangleCache::Plane(uint32_t brush, uint32_t triangle) const {
    return Holds(brush, triangle) ? m_planes[m_records[brush].first + triangle] : nullptr;
}

uint32_t* CZPH_TriangleCache::Visited(uint32_t brush, uint32_t triangle) {
    return Holds(brush, triangle) ? &m_visited[m_records[brush].first + triangle] : nullptr;
}
