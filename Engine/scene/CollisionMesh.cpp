/*
 * Keeps a uniform x-z grid of squares over the level's brush triangles, read from a chunk by
 * ReadGrid, where each square lists (brush, triangle) entries and also heads a linked list of
 * scene boxes added and removed at run time. Every query (segment test, ray cast, triangle
 * gathering, point lookup, ellipsoid sweep) turns its x-z extent into a range of squares and walks
 * their entries and box lists. A triangle or box met in several squares is marked on first visit
 * and skipped afterwards, and the query ends with ClearMarks, which undoes every mark. ReadGrid
 * must succeed with the brushes before boxes are inserted, and the brush array is kept by pointer,
 * not copied. Box list nodes come from the shared ListNodePool and go back to it on RemoveBox and
 * Clear.
 */
#include "Engine/scene/CollisionMesh.h"

#include "Engine/core/Geometry.h"
#include "Engine/core/ListNodePool.h"
#include "Engine/scene/SceneRecords.h"
#include "Engine/core/DebugPrint.h"
#include "platform/core/ByteIO.h"
#include "renderer/RenderMesh.h"
#include "renderer/Renderer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

using namespace plat;

namespace {

// Each entry is two 16-bit values, brush then triangle, so a square with count n needs 4n bytes of
// the body.
constexpr size_t kEntryBytes = 4;
constexpr float kHitSlack = -1e-5f;                      // a hit this far behind the start still blocks
constexpr float kBoxReach = 1.7f;                        // of a box's largest half extent
// Half height of the box CollectTriangles tests triangle bounds against; its x and z half extents
// are the query radius.
constexpr float kNearHalfHeight = 150.0f;
// Heights relative to the query centre that CollectTriangles uses to keep or drop a triangle.
constexpr float kKeepBelow = 110.0f, kKeepAbove = 70.0f, kSteepTop = 210.0f;
// Limits on a triangle normal's y: below -0.3 it faces down and is skipped, below 0.3 it counts as
// steep.
constexpr float kFacingDown = -0.3f, kSteep = 0.3f;
// Half extent of the small cube BoxAtPoint tests for overlap, so the cube is 0.2 wide.
constexpr float kPointBox = 0.1f;
constexpr float kStill = 0.01f;                          // squared speed below which nothing moves
// As RayCore's mask this skips boxes altogether, and being negative it also skips the entity
// trace.
constexpr int32_t kRayNoBoxes = -1;
constexpr uint32_t kDebugTriangleColour = 0xFF0000FF;
constexpr uint32_t kDebugBoxColour = 0xFFFFFF00;
// Role mask for RayDistance's fine mode; as a signed value it is negative, so boxes are tested
// under it but entities are not traced.
constexpr int32_t kRayFixedMask = static_cast<int32_t>(0x80000010u);

Vector3 Sub(const Vector3& a, const Vector3& b) { return Vector3(a.x - b.x, a.y - b.y, a.z - b.z); }
Vector3 Along(const Vector3& o, const Vector3& d, float t) { return Vector3(o.x + d.x * t, o.y + d.y * t, o.z + d.z * t); }
float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// A box's centre is the translation row of its matrix.
Vector3 CentreOf(const CZPH_SceneBox& box) { return Vector3(box.matrix.m[3][0], box.matrix.m[3][1], box.matrix.m[3][2]); }
Vector3 HalfOf(const CZPH_SceneBox& box) { return Vector3(box.halfExtents.x, box.halfExtents.y, box.halfExtents.z); }

// A column or row of the grid from a coordinate already relative to the origin and scaled to squares,
// clamped in floating point so a huge or infinite coordinate never reaches the integer conversion.
int32_t Cell(float v, int32_t count) {
    // Negative values and NaN fall into the first column or row.
    if (!(v >= 0.0f)) return 0;
    const float f = std::floor(v);
    // A value at or past count returns count itself, which callers clamp or use to detect a range
    // past the far edge; e.g. count 8: v 7.9 gives 7, v 9 gives 8.
    return f >= static_cast<float>(count) ? count : static_cast<int32_t>(f);
}

// The square's x-z rectangle from the lowest to the largest float in y.
struct Column {
    Vector3 min, max;
};

} // namespace

// Reserves room for kMarkBudget entries in each of the two undo stacks that ClearMarks walks.
CZPH_CollisionMesh::CZPH_CollisionMesh() {
    m_triangleMarks.Reserve(kMarkBudget);
    m_boxMarks.Reserve(kMarkBudget);
}

// Drops everything read so a failed read leaves no grid; the message survives because Clear does
// not touch m_error.
void CZPH_CollisionMesh::Fail(const std::string& reason) {
    m_error = "ERROR::Collision grid: " + reason;
    Clear();
}

// Parses a 20-byte header (square size, width, depth, origin x and z), then for each square in
// order a 16-bit count and that many entries. Returns 0 on success or for an empty grid, E_FAIL
// with m_error set otherwise.
HRESULT CZPH_CollisionMesh::ReadGrid(const uint8_t* body, size_t size, const CZPH_BrushFaces* brushes, uint32_t brushCount) {
    // Earlier box lists go back to the pool before anything new is read.
    Clear();
    m_error.clear();
    // Entries are checked against the brushes, so the brushes must be loaded first.
    if (!brushes || brushCount == 0) {
        Fail("read before the brushes");
        return E_FAIL;
    }
    ByteReader r(body, size);
    const float squareSize = r.F32();
    const int32_t width = r.I32();
    const int32_t depth = r.I32();
    const float originX = r.F32();
    const float originZ = r.F32();
    if (!r.Ok()) {
        Fail("header cut short");
        return E_FAIL;
    }
    // The inverse below must be finite, and a non-finite origin would make every cell coordinate
    // meaningless, so NaN and infinities are refused here.
    if (!(squareSize > 0.0f) || !std::isfinite(squareSize) || !std::isfinite(originX) || !std::isfinite(originZ)) {
        Fail("square size not positive and finite");
        return E_FAIL;
    }
    m_squareSize = squareSize;
    m_inverseSize = 1.0f / squareSize;
    m_width = width;
    m_depth = depth;
    m_originX = originX;
    m_originZ = originZ;
    // Integer halving of the counts: width 5, square size 10 and origin 0 give 20, the left edge
    // of the middle column.
    m_centreX = squareSize * static_cast<float>(width / 2) + originX;
    m_centreZ = squareSize * static_cast<float>(depth / 2) + originZ;
    if (width <= 0 || depth <= 0) return 0;   // no grid: every query answers "nothing"

    // Every square holds at least its count: a grid larger than the body is refused before allocating.
    const uint64_t squareCount = uint64_t{static_cast<uint32_t>(width)} * static_cast<uint32_t>(depth);
    // The 64-bit product cannot overflow even for e.g. 70000 by 70000 squares, and since each
    // square needs its 2-byte count, more squares than half the remaining bytes cannot fit.
    if (squareCount > r.Remaining() / 2) {
        Fail("more squares than the chunk holds");
        return E_FAIL;
    }
    m_squares.resize(squareCount);
    for (uint64_t i = 0; i < squareCount; ++i) {
        Square& square = m_squares[i];
        square.count = r.U16();
        // first indexes m_entries, where each square's entries lie together because squares are
        // read in order.
        square.first = static_cast<uint32_t>(m_entries.size());
        square.boxes = nullptr;
        // Both the count read and the 4 bytes per entry must fit in what is left before any entry
        // is read.
        if (!r.Ok() || square.count > r.Remaining() / kEntryBytes) {
            Fail("square " + std::to_string(i) + " runs past the chunk");
            return E_FAIL;
        }
        for (uint32_t k = 0; k < square.count; ++k) {
            Entry e{r.U16(), r.U16()};
            // Rejecting out-of-range brushes and faces here lets Corner and the triangle cache
            // index later without checks.
            if (e.brush >= brushCount || e.triangle >= brushes[e.brush].faceCount) {
                Fail("square " + std::to_string(i) + " names triangle " + std::to_string(e.triangle) + " of brush " +
                     std::to_string(e.brush) + ", which the brushes do not have");
                return E_FAIL;
            }
            m_entries.push_back(e);
        }
    }
    // The brushes are held by pointer, so they must stay alive until the next ReadGrid or Clear.
    m_brushes = brushes;
    // The cache holds each triangle's visit mark, cached plane and cached bounds used by the
    // queries.
    m_triangles.Build(brushes, brushCount);
    return 0;
}

void CZPH_CollisionMesh::Clear() {
    ListNodePool& pool = ListNodePool::Shared();
    for (Square& square : m_squares)
        while (ListNode* node = square.boxes) {
            square.boxes = node->next;
            pool.Give(node);
        }
    // Swapping with empty vectors releases the storage, which clear() alone would keep.
    std::vector<Square>().swap(m_squares);
    std::vector<Entry>().swap(m_entries);
    m_triangles.Clear();
    m_brushes = nullptr;
    m_squareSize = m_inverseSize = 0.0f;
    m_width = m_depth = 0;
    m_originX = m_originZ = m_centreX = m_centreZ = 0.0f;
}

// Turns an x-z rectangle into the inclusive range of squares it covers; false with no grid, or
// when the rectangle lies wholly before the origin or wholly past the far edge (the min cell then
// equals the count). E.g. size 10, origin 0, width 4: x from 15 to 55 gives columns 1 to min(4, 3)
// = 3.
bool CZPH_CollisionMesh::RangeOf(float minX, float minZ, float maxX, float maxZ, SquareRange& out) const {
    if (!HasGrid()) return false;
    const float x0 = (minX - m_originX) * m_inverseSize, x1 = (maxX - m_originX) * m_inverseSize;
    const float z0 = (minZ - m_originZ) * m_inverseSize, z1 = (maxZ - m_originZ) * m_inverseSize;
    if (!(x1 >= 0.0f) || !(z1 >= 0.0f)) return false;   // wholly before the origin (or not a number)
    out.minColumn = Cell(x0, m_width);
    out.minRow = Cell(z0, m_depth);
    out.maxColumn = std::min(Cell(x1, m_width), m_width - 1);
    out.maxRow = std::min(Cell(z1, m_depth), m_depth - 1);
    return out.minColumn <= out.maxColumn && out.minRow <= out.maxRow;
}

// Count of triangle entries in one square, 0 outside the grid.
uint32_t CZPH_CollisionMesh::SquareTriangles(int32_t column, int32_t row) const {
    if (column < 0 || row < 0 || column >= m_width || row >= m_depth || !HasGrid()) return 0;
    return SquareAt(column, row).count;
}

// Walks the square's list to count its box nodes.
uint32_t CZPH_CollisionMesh::SquareBoxes(int32_t column, int32_t row) const {
    if (column < 0 || row < 0 || column >= m_width || row >= m_depth || !HasGrid()) return 0;
    uint32_t n = 0;
    for (const ListNode* node = SquareAt(column, row).boxes; node; node = node->next) ++n;
    return n;
}

// Corner k (0 to 2) of an entry's triangle: the index picks a vertex, and the first three of its
// 11 floats are the position.
Vector3 CZPH_CollisionMesh::Corner(const Entry& e, uint32_t k) const {
    const CZPH_BrushFaces& brush = m_brushes[e.brush];
    const float* p = brush.vertices + static_cast<size_t>(brush.indices[3 * e.triangle + k]) * kBrushVertexFloats;
    return Vector3(p[0], p[1], p[2]);
}

// False for a triangle already looked at by this query, or one kept out of collision.
bool CZPH_CollisionMesh::MarkTriangle(const Entry& e) {
    // A null slot means the cache keeps no mark for this triangle, and it is treated as out of
    // collision.
    uint32_t* visited = m_triangles.Visited(e.brush, e.triangle);
    if (!visited || *visited) return false;
    *visited = 1;
    // Pushed so ClearMarks can reset it; a query that marks and never clears would hide these
    // triangles from the next query.
    m_triangleMarks.Push(visited);
    // Plane and bounds are computed on the first visit only and stay cached for later queries.
    if (!m_triangles.Plane(e.brush, e.triangle)) m_triangles.CachePlane(e.brush, e.triangle);
    if (!m_triangles.Bounds(e.brush, e.triangle)) m_triangles.CacheBounds(e.brush, e.triangle);
    return true;
}

// A triangle not yet met by this query, whose front face the ray (o, d) meets at t: a ray meeting its
// back (n . d from 0 to 1) passes through.
bool CZPH_CollisionMesh::HitsFront(const Entry& e, const Vector3& o, const Vector3& d, float& t) {
    // Marking before testing means a triangle listed in several squares is tested once per query,
    // hit or miss.
    if (!MarkTriangle(e)) return false;
    const CZPH_TrianglePlane& p = m_triangles.Plane(e.brush, e.triangle)->plane;
    const float facing = Dot(p.normal, d);
    // u and v take the intersection routine's other two outputs, which are not used here.
    float u = 0.0f, v = 0.0f;
    return (facing < 0.0f || facing > 1.0f) && RayIntersectTriangle(o, d, p.corners[0], p.corners[1], p.corners[2], t, u, v);
}

// Bit 0 of collisionMark is this grid's visit mark; other bits are left alone, and the field's
// address is pushed for ClearMarks.
bool CZPH_CollisionMesh::MarkBox(CZPH_SceneBox* box) {
    if (box->collisionMark & 1) return false;
    box->collisionMark |= 1;
    m_boxMarks.Push(&box->collisionMark);
    return true;
}

// Resets every mark set since the last clear, triangle slots to 0 and box bit 0 off, then empties
// both stacks.
void CZPH_CollisionMesh::ClearMarks() {
    for (uint32_t i = m_triangleMarks.Count(); i-- > 0;) **m_triangleMarks.SlotAt(i) = 0;
    for (uint32_t i = m_boxMarks.Count(); i-- > 0;) **m_boxMarks.SlotAt(i) &= ~1;
    m_triangleMarks.Clear();
    m_boxMarks.Clear();
}

// Tests the segment against the square's column, a box of unlimited height over its x-z rectangle;
// RangeOf covers a segment's bounding rectangle, and this drops squares a diagonal segment passes
// by.
bool CZPH_CollisionMesh::SegmentEntersSquare(const Vector3& a, const Vector3& b, int32_t column, int32_t row) const {
    const float x = m_originX + static_cast<float>(column) * m_squareSize;
    const float z = m_originZ + static_cast<float>(row) * m_squareSize;
    const Column c{Vector3(x, -FLT_MAX, z), Vector3(x + m_squareSize, FLT_MAX, z + m_squareSize)};
    Vector3 point;
    return ClipSegmentToBox(c.min, c.max, a, b, point) != 0;
}

// The squares within 1.7 x the box's largest half extent of its centre.
bool CZPH_CollisionMesh::ReachOf(const CZPH_SceneBox& box, SquareRange& range) const {
    const Vector3 c = CentreOf(box);
    // E.g. half extents 2, 5 and 3 give reach 8.5, so a box centred at x 100 covers x 91.5 to
    // 108.5.
    const float reach = kBoxReach * std::max({box.halfExtents.x, box.halfExtents.y, box.halfExtents.z});
    return RangeOf(c.x - reach, c.z - reach, c.x + reach, c.z + reach, range);
}

// Links the box into every square of its reach and records that range in gridRange as min column,
// max column, min row, max row, so RemoveBox finds the same squares after the box moves. A box
// reaching no square stays out and gridRange is left as it was.
void CZPH_CollisionMesh::InsertBox(CZPH_SceneBox* box) {
    if (!box) return;
    SquareRange range;
    if (!ReachOf(*box, range)) return;
    box->gridRange[0] = range.minColumn;
    box->gridRange[1] = range.maxColumn;
    box->gridRange[2] = range.minRow;
    box->gridRange[3] = range.maxRow;
    ListNodePool& pool = ListNodePool::Shared();
    for (int32_t row = range.minRow; row <= range.maxRow; ++row)
        for (int32_t column = range.minColumn; column <= range.maxColumn; ++column) {
            ListNode* node = pool.Take();
            if (!node) return;
            Square& square = SquareAt(column, row);
            node->item = box;
            // New nodes go to the front, so the latest inserted box is met first by every walk.
            node->next = square.boxes;
            square.boxes = node;
        }
}

// Unlinks the box from the squares recorded at insert, clamped to the present grid size, or from
// its present reach when gridRange[0] is negative, then marks it out with -1.
void CZPH_CollisionMesh::RemoveBox(CZPH_SceneBox* box) {
    if (!box || !HasGrid()) return;
    SquareRange range;
    if (box->gridRange[0] >= 0) {
        range = {box->gridRange[0], std::min(box->gridRange[1], m_width - 1), box->gridRange[2],
                 std::min(box->gridRange[3], m_depth - 1)};
    } else if (!ReachOf(*box, range)) {
        return;
    }
    for (int32_t row = range.minRow; row <= range.maxRow; ++row)
        for (int32_t column = range.minColumn; column <= range.maxColumn; ++column)
            for (ListNode** link = &SquareAt(column, row).boxes; *link; link = &(*link)->next)
                if ((*link)->item == box) {
                    ListNode* node = *link;
                    *link = node->next;
                    ListNodePool::Shared().Give(node);
                    // Only the first node for this box in each square is removed.
                    break;
                }
    box->gridRange[0] = -1;
}

// Returns 1 when something blocks the way from a within limit along the unit direction toward b,
// else 0. Boxes count only when solid and carrying none of mask's roles; triangles only when hit
// from the front. Scanning stops at the first block.
int32_t CZPH_CollisionMesh::SegmentTest(const Vector3& a, const Vector3& b, float limit, uint32_t mask) {
    SquareRange range;
    if (!RangeOf(std::min(a.x, b.x), std::min(a.z, b.z), std::max(a.x, b.x), std::max(a.z, b.z), range)) return 0;
    Vector3 d = Sub(b, a);
    // With a unit direction the t from the intersection tests is a distance, comparable with
    // limit.
    d.Normalize();
    int32_t blocked = 0;
    for (int32_t row = range.minRow; row <= range.maxRow && !blocked; ++row)
        for (int32_t column = range.minColumn; column <= range.maxColumn && !blocked; ++column) {
            if (!SegmentEntersSquare(a, b, column, row)) continue;
            const Square& square = SquareAt(column, row);
            for (const ListNode* node = square.boxes; node && !blocked; node = node->next) {
                auto* box = static_cast<CZPH_SceneBox*>(node->item);
                if (!(box->roleFlags & kBoxSolid) || (box->roleFlags & mask) || !MarkBox(box)) continue;
                float t = 0.0f;
                const Vector3 h = HalfOf(*box);
                if (RayIntersectOBB(FromD3D(box->matrix), h.x, h.y, h.z, a, d, t) && t > kHitSlack && t <= limit)
                    blocked = 1;
            }
            for (uint32_t k = 0; k < square.count && !blocked; ++k) {
                float t = 0.0f;
                if (HitsFront(m_entries[square.first + k], a, d, t) && t > kHitSlack && t <= limit) blocked = 1;
            }
        }
    // Marks are cleared after an early stop too, so the next query sees every triangle and box
    // again.
    ClearMarks();
    return blocked;
}

// Nearest hit up to maxDistance among brush triangles (kind 0, no entity), solid boxes not
// excluded by mask (kind 1, the box's owner), and, for a non-negative mask, entities from
// TraceEntities. Returns maxDistance when nothing is hit and -1 without a grid; kind is written
// only on a hit.
float CZPH_CollisionMesh::RayCore(const Vector3& o, const Vector3& d, float maxDistance, int32_t mask, int32_t& kind,
                                  CZPH_SceneEntity*& found) {
    found = nullptr;
    if (!HasGrid()) return -1.0f;
    float best = maxDistance;
    // e is the ray's far end, used to skip squares the ray never enters.
    Vector3 e = Along(o, d, maxDistance);
    SquareRange range;
    if (RangeOf(std::min(o.x, e.x), std::min(o.z, e.z), std::max(o.x, e.x), std::max(o.z, e.z), range)) {
        for (int32_t row = range.minRow; row <= range.maxRow; ++row)
            for (int32_t column = range.minColumn; column <= range.maxColumn; ++column) {
                if (!SegmentEntersSquare(o, e, column, row)) continue;
                const Square& square = SquareAt(column, row);
                for (uint32_t k = 0; k < square.count; ++k) {
                    float t = 0.0f;
                    if (HitsFront(m_entries[square.first + k], o, d, t) && t > 0.0f && t < best) {
                        best = t;
                        found = nullptr;
                        kind = 0;
                    }
                }
                // A mask of -1 skips the box lists altogether.
                for (const ListNode* node = mask == kRayNoBoxes ? nullptr : square.boxes; node; node = node->next) {
                    auto* box = static_cast<CZPH_SceneBox*>(node->item);
                    if (!(box->roleFlags & kBoxSolid) || (box->roleFlags & static_cast<uint32_t>(mask)) || !MarkBox(box))
                        continue;
                    float t = 0.0f;
                    const Vector3 h = HalfOf(*box);
                    if (RayIntersectOBB(FromD3D(box->matrix), h.x, h.y, h.z, o, d, t) && t > 0.0f && t < best) {
                        best = t;
                        found = box->owner;
                        kind = 1;
                    }
                }
                // Pulling the end in to the best hit so far lets later squares the shorter ray
                // cannot reach be skipped; the square range itself is not shrunk.
                e = Along(o, d, best);
            }
    }
    ClearMarks();
    // Entities are traced over the full maxDistance and win only when nearer than the best grid
    // hit.
    if (mask >= 0) {
        float distance = 0.0f;
        CZPH_SceneEntity* entity = nullptr;
        if (TraceEntities(o, d, maxDistance, distance, entity) && distance < best) {
            found = entity;
            kind = 1;
            return distance;
        }
    }
    return best;
}

// Returns the hit distance and reports the entity hit, null for a brush triangle or for nothing.
float CZPH_CollisionMesh::PickObject(CZPH_SceneEntity** picked, const Vector3& origin, const Vector3& dir,
                                     float maxDistance, uint32_t mask) {
    int32_t kind = 0;
    CZPH_SceneEntity* found = nullptr;
    const float distance = RayCore(origin, dir, maxDistance, static_cast<int32_t>(mask), kind, found);
    if (picked) *picked = found;
    return distance;
}

// Coarse mode tests brush triangles only, fine mode boxes too under the fixed mask; neither traces
// entities, and the last argument is ignored.
float CZPH_CollisionMesh::RayDistance(const Vector3& origin, const Vector3& dir, float maxDistance, int32_t* kind,
                                      int32_t coarse, int32_t) {
    int32_t k = 0;
    CZPH_SceneEntity* found = nullptr;
    const float distance = RayCore(origin, dir, maxDistance, coarse ? kRayNoBoxes : kRayFixedMask, k, found);
    if (kind) *kind = k;
    return distance;
}

// Copies the brush triangles near c into vertices, three 11-float vertices each with only
// positions written. capacity counts vertices, so at most capacity / 3 triangles are returned.
void CZPH_CollisionMesh::CollectTriangles(const Vector3& c, float radius, float* vertices, uint32_t capacity,
                                          uint32_t& triangleCount) {
    triangleCount = 0;
    // The radius is raised to at least kMinNearRadius.
    const float r = std::max(radius, kMinNearRadius);
    SquareRange range;
    if (!vertices || !RangeOf(c.x - r, c.z - r, c.x + r, c.z + r, range)) return;
    const Vector3 queryHalf(r, kNearHalfHeight, r);
    for (int32_t row = range.minRow; row <= range.maxRow; ++row)
        for (int32_t column = range.minColumn; column <= range.maxColumn; ++column) {
            const Square& square = SquareAt(column, row);
            for (uint32_t k = 0; k < square.count && triangleCount * 3 + 3 <= capacity; ++k) {
                const Entry& e = m_entries[square.first + k];
                if (!MarkTriangle(e)) continue;
                const CZPH_TrianglePlane& p = m_triangles.Plane(e.brush, e.triangle)->plane;
                // Downward-facing triangles are dropped before any copying.
                if (p.normal.y < kFacingDown) continue;
                const CZPH_TriangleCache::BoundsNode* b = m_triangles.Bounds(e.brush, e.triangle);
                if (!TestAABBOverlap(c, queryHalf, b->centre, b->half)) continue;
                bool low = false, high = false, tooHigh = false;
                // Corners go into the next free slot first; the count advances only when the
                // triangle is kept, so a rejected one is overwritten.
                float* out = vertices + static_cast<size_t>(triangleCount) * 3 * kBrushVertexFloats;
                for (uint32_t j = 0; j < 3; ++j) {
                    const Vector3 v = Corner(e, j);
                    out[j * kBrushVertexFloats] = v.x;
                    out[j * kBrushVertexFloats + 1] = v.y;
                    out[j * kBrushVertexFloats + 2] = v.z;
                    low = low || v.y <= c.y + kKeepBelow;
                    high = high || v.y >= c.y - kKeepAbove;
                    tooHigh = tooHigh || v.y > c.y + kSteepTop;
                }
                // Kept when a corner is at most 110 above c.y and a corner at least 70 below is
                // not required, only one no lower than c.y - 70; a steep one reaching above c.y +
                // 210 is dropped. E.g. c.y 0: a wall at 0, 0, 250 is dropped, a floor at -100,
                // -100, -60 kept.
                if (low && high && !(p.normal.y < kSteep && tooHigh)) ++triangleCount;
            }
        }
    ClearMarks();
}

// Returns roleValue of the first box in the point's square that has any roleMask role and overlaps
// the small cube at the matrix's translation, else 0. A point outside the grid falls into the
// nearest edge square, and no marks are set.
int32_t CZPH_CollisionMesh::BoxAtPoint(const Matrix4& m, uint32_t roleMask) {
    if (!HasGrid()) return 0;
    const Vector3 p(m.m[3][0], m.m[3][1], m.m[3][2]);
    const float x = (p.x - m_originX) * m_inverseSize, z = (p.z - m_originZ) * m_inverseSize;
    const Square& square = SquareAt(std::min(Cell(x, m_width), m_width - 1), std::min(Cell(z, m_depth), m_depth - 1));
    const Vector3 half(kPointBox, kPointBox, kPointBox);
    for (const ListNode* node = square.boxes; node; node = node->next) {
        const auto* box = static_cast<const CZPH_SceneBox*>(node->item);
        if ((box->roleFlags & roleMask) && TestOBBOverlap(p, half, FromD3D(box->matrix), HalfOf(*box))) return box->roleValue;
    }
    return 0;
}

// Sweeps an ellipsoid from world's translation by velocity against nearby triangles and solid
// boxes, writes the end position into world and returns the packet's foundAny. Returns 0 with
// world unchanged below the still speed, with no grid or with no squares in range.
int32_t CZPH_CollisionMesh::MoveEllipsoid(Matrix4& world, const Vector3& radii, const Vector3& velocity,
                                          CZPH_Contact* contact, int32_t mode, int32_t slide) {
    if (velocity.LengthSq() < kStill || !HasGrid()) return 0;
    const Vector3 p(world.m[3][0], world.m[3][1], world.m[3][2]);
    const Vector3 to(p.x + velocity.x, p.y + velocity.y, p.z + velocity.z);
    // The body reaches past its centre's path into the squares beside it: turned any way, no further than
    // its longest radius.
    const float reach = std::max({std::fabs(radii.x), std::fabs(radii.y), std::fabs(radii.z)});
    SquareRange range;
    if (!RangeOf(std::min(p.x, to.x) - reach, std::min(p.z, to.z) - reach, std::max(p.x, to.x) + reach,
                 std::max(p.z, to.z) + reach, range))
        return 0;

    // The packet carries the toEllipsoid and fromEllipsoid transforms used below; mode goes to
    // StartSweep and slide to SweptMove.
    CZPH_SweepPacket packet = StartSweep(world, radii, velocity, mode);

    // The sweep list is refilled on each call with the candidates of this move only.
    m_sweep.Clear();
    for (int32_t row = range.minRow; row <= range.maxRow; ++row)
        for (int32_t column = range.minColumn; column <= range.maxColumn; ++column) {
            const Square& square = SquareAt(column, row);
            for (uint32_t k = 0; k < square.count; ++k) {
                const Entry& e = m_entries[square.first + k];
                if (!MarkTriangle(e)) continue;
                CZPH_SweepTriangle* s = m_sweep.Append();
                // A null from Append drops this triangle from the sweep, though it stays marked.
                if (!s) continue;
                s->plane = m_triangles.Plane(e.brush, e.triangle)->plane;
                // Corners move into ellipsoid space, where the cached normal and plane distance no
                // longer hold, so both are rebuilt from the moved corners.
                for (Vector3& corner : s->plane.corners) Vector3TransformPoint(corner, packet.toEllipsoid, corner);
                TriangleNormal(s->plane.corners[0], s->plane.corners[1], s->plane.corners[2], s->plane.normal);
                s->plane.d = -Dot(s->plane.normal, s->plane.corners[0]);
                s->source = e.brush;
                s->triangle = e.triangle;
                s->isBrush = 1;
                s->owner = 0;
            }
            for (const ListNode* node = square.boxes; node; node = node->next) {
                auto* box = static_cast<CZPH_SceneBox*>(node->item);
                // Boxes here need only be solid; no role mask applies.
                if ((box->roleFlags & kBoxSolid) && MarkBox(box))
                    AddBoxTriangles(m_sweep, packet, FromD3D(box->matrix), HalfOf(*box), 0);
            }
        }
    // The velocity goes into ellipsoid space too, so the sweep runs wholly there; moved comes back
    // in that space.
    Vector3TransformNormal(packet.velocity, packet.toEllipsoid, velocity);
    // A given contact is zeroed so fields the sweep leaves alone read as 0.
    if (contact) std::memset(contact, 0, sizeof *contact);
    Vector3 moved;
    SweptMove(moved, packet, m_sweep, contact, slide);
    Vector3 displacement;
    Vector3TransformNormal(displacement, packet.fromEllipsoid, moved);
    // Only the translation changes; the other rows of world are kept.
    world.m[3][0] = p.x + displacement.x;
    world.m[3][1] = p.y + displacement.y;
    world.m[3][2] = p.z + displacement.z;
    ClearMarks();
    return packet.foundAny;
}

// Debug view of the triangles and boxes in the square under position; a point outside the grid
// draws nothing.
void CZPH_CollisionMesh::DrawSquare(const Vector3& position, CZPH_Renderer* renderer) const {
    if (!HasGrid() || !renderer) return;
    const float x = (position.x - m_originX) * m_inverseSize, z = (position.z - m_originZ) * m_inverseSize;
    if (!(x >= 0.0f) || !(z >= 0.0f) || x >= static_cast<float>(m_width) || z >= static_cast<float>(m_depth)) return;
    // x and z are known non-negative and below the counts here, so truncation picks the square
    // directly.
    const Square& square = SquareAt(static_cast<int32_t>(x), static_cast<int32_t>(z));
    if (square.count == 0) return;
    // Three segments a triangle, in an array the renderer frees.
    auto* lines = static_cast<PlainVertex*>(std::calloc(static_cast<size_t>(square.count) * 6, sizeof(PlainVertex)));
    if (!lines) return;
    for (uint32_t k = 0; k < square.count; ++k) {
        const Entry& e = m_entries[square.first + k];
        for (uint32_t edge = 0; edge < 3; ++edge)
            for (uint32_t end = 0; end < 2; ++end) {
                // Edge k runs from corner k to corner (k + 1) mod 3, giving segments 0-1, 1-2 and
                // 2-0 for each triangle.
                const Vector3 c = Corner(e, (edge + end) % 3);
                PlainVertex& v = lines[k * 6 + edge * 2 + end];
                v.position[0] = c.x;
                v.position[1] = c.y;
                v.position[2] = c.z;
                v.diffuse = kDebugTriangleColour;
            }
    }
    DrawDesc desc;
    desc.primitiveType = D3DPT_LINELIST;
    desc.vertices = lines;
    // Ownership of lines passes to the renderer, so it is not freed here.
    desc.freesArrays = 1;
    desc.vertexCount = static_cast<uint32_t>(square.count) * 6;
    desc.primitiveCount = static_cast<uint32_t>(square.count) * 3;
    desc.fvf = PlainVertex::kFVF;
    desc.stride = PlainVertex::kStride;
    renderer->PushMatrix(Matrix4(true));
    renderer->QueueScreenItem(&desc);
    DebugPrint("Collision Triangle = %d\n", static_cast<int>(square.count));
    // Boxes are reached only when the square has triangles, since an empty square returned above.
    for (const ListNode* node = square.boxes; node; node = node->next) {
        const auto* box = static_cast<const CZPH_SceneBox*>(node->item);
        const float half[3] = {box->halfExtents.x, box->halfExtents.y, box->halfExtents.z};
        renderer->DrawDebugBox(FromD3D(box->matrix), half, kDebugBoxColour);
    }
}
