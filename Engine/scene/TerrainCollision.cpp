/*
 * Answers the landscape's collision queries by marching along a ray in fixed steps. Each sample
 * asks GroundAt for the ground height and the tile below, then tests that tile's objects and boxes
 * against the ray. A sample at or under the ground ends the march, and a hit is reported only once
 * the march has passed its distance. MarkEntity and MarkBox hold an object or box listed in
 * several tiles to one test, and each query calls ClearMarks before returning. MoveEllipsoid
 * instead gathers ground triangles and solid boxes around a move and hands them to the
 * swept-ellipsoid solver.
 */
#include "Engine/scene/TerrainCollision.h"

#include "Engine/core/Geometry.h"
#include "Engine/model/Model.h"
#include "Engine/scene/ModelEntity.h"
#include "Engine/scene/SceneRecords.h"
#include "Engine/scene/SegmentTests.h"
#include "renderer/Renderer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

Vector3 Along(const Vector3& o, const Vector3& d, float t) { return Vector3(o.x + d.x * t, o.y + d.y * t, o.z + d.z * t); }

Vector3 HalfOf(const CZPH_SceneBox& box) { return Vector3(box.halfExtents.x, box.halfExtents.y, box.halfExtents.z); }

// The ray meets the box at t >= 0 before limit.
bool RayMeetsBox(const CZPH_SceneBox& box, const Vector3& o, const Vector3& d, float limit, float& t) {
    const Vector3 h = HalfOf(box);
    // Callers pass their best distance so far as limit, so only a box nearer than every earlier
    // hit gets through; a box behind the origin (t < 0) never counts.
    return RayIntersectOBB(FromD3D(box.matrix), h.x, h.y, h.z, o, d, t) && t >= 0.0f && t < limit;
}

} // namespace

// Eleven floats a vertex (the 44 bytes of the header's note), room for kTriangleVertices of them;
// MoveEllipsoid reads a position from the first three floats of each.
CZPH_TerrainCollision::CZPH_TerrainCollision() : m_vertices(size_t{kTriangleVertices} * 11) {
    m_sweep.Reserve(kSweepTriangles);
    m_objectMarks.Reserve(kMarkBudget);
    m_boxMarks.Reserve(kMarkBudget);
}

bool CZPH_TerrainCollision::MarkEntity(CZPH_SceneEntity* entity) {
    // The entity's draw word doubles as the mark, and any nonzero value counts as already met, so
    // false tells the caller to skip the entity.
    if (entity->drawn) return false;
    entity->drawn = 1;
    m_objectMarks.Push(entity);
    return true;
}

bool CZPH_TerrainCollision::MarkBox(CZPH_SceneBox* box) {
    // Only bit 0 of the mark word is touched, so its other bits survive; the word's address is
    // kept so ClearMarks can clear that bit alone.
    if (box->collisionMark & 1) return false;
    box->collisionMark |= 1;
    m_boxMarks.Push(&box->collisionMark);
    return true;
}

void CZPH_TerrainCollision::ClearMarks() {
    for (uint32_t i = m_objectMarks.Count(); i-- > 0;) (*m_objectMarks.SlotAt(i))->drawn = 0;
    for (uint32_t i = m_boxMarks.Count(); i-- > 0;) **m_boxMarks.SlotAt(i) &= ~1;
    m_objectMarks.Clear();
    m_boxMarks.Clear();
}

bool CZPH_TerrainCollision::HitsEntity(CZPH_SceneEntity* entity, const Vector3& a, const Vector3& b, bool boxes,
                                       float& distance) const {
    // Only model entities carry meshes or a box of their own.
    auto* modelEntity = dynamic_cast<CZPH_ModelEntity*>(entity);
    if (!modelEntity) return false;
    if (entity->kind == kKindBoxed) {
        if (!boxes) return false;
        Vector3 centre, half;
        modelEntity->GetBoundingBox(centre, half);
        // Kind 2 is one box from the entity's bounding box, tested in the space its inverse world
        // matrix leads into, and only when boxes is set (PickObject sets it, SegmentTest does
        // not).
        return SegmentHitsBox(modelEntity->inverseWorld, centre, half, a, b, distance);
    }
    // Static entities test their shared model's meshes and animated ones their own; any other kind
    // gives no model and so no hit.
    const CZPH_Model* model = entity->kind == kKindStatic ? modelEntity->model
                              : entity->kind == kKindAnimated ? modelEntity->ownMeshes : nullptr;
    if (!model || model->MeshCount() <= 0) return false;
    return SegmentHitsMeshBoxes(modelEntity->inverseWorld, &model->Mesh(0), static_cast<size_t>(model->MeshCount()), a,
                                b, distance);
}

int32_t CZPH_TerrainCollision::SegmentTest(const Vector3& a, const Vector3& b, float limit, uint32_t) {
    const Vector3 ab(b.x - a.x, b.y - a.y, b.z - a.z);
    const float length = std::sqrt(ab.LengthSq());
    // This also catches a NaN length, since every comparison with NaN is false; a zero-length
    // segment is never blocked.
    if (!(length > 0.0f)) return 0;
    const float reach = std::min(length, limit);
    const Vector3 d(ab.x / length, ab.y / length, ab.z / length);
    int32_t blocked = 0;
    // Samples lie at 25, 50, ... units from a, up to the shorter of the segment and the limit: for
    // a 60-unit segment and a limit of 1000 only 25 and 50 are tested.
    for (int32_t k = 1; !blocked && k * kSegmentStep <= reach; ++k) {
        const Vector3 p = Along(a, d, k * kSegmentStep);
        int32_t tile = -1;
        const float h = GroundAt(p.x, p.z, tile);
        CZPH_TerrainObjectGrid::TileLists* lists = tile >= 0 ? ListsOf(tile) : nullptr;
        // A sample off the terrain or on a tile without lists is skipped, its ground check
        // included.
        if (!lists) continue;
        if (h >= p.y) {
            blocked = 1;
            break;
        }
        for (lists->objects.MoveFirst(); CZPH_SceneEntity* e = lists->objects.GetCursorItem(); lists->objects.MoveNext()) {
            if (e->kind == kKindNoCollision || !MarkEntity(e)) continue;
            float fraction = 0.0f, distance = 0.0f;
            Vector3 point;
            // The bounding sphere along the ray is a cheap reject; the mesh boxes are then tested
            // against the whole segment from a to b.
            if (!RayIntersectSphere(a, d, limit, e->centre.x, e->centre.y, e->centre.z, e->radius, fraction, point)) continue;
            if (HitsEntity(e, a, b, false, distance)) {
                blocked = 1;
                break;
            }
        }
    }
    ClearMarks();
    return blocked;
}

float CZPH_TerrainCollision::PickObject(CZPH_SceneEntity** picked, const Vector3& o, const Vector3& d, float maxDistance,
                                        uint32_t) {
    float best = FLT_MAX;
    CZPH_SceneEntity* nearest = nullptr;
    const Vector3 end = Along(o, d, maxDistance);
    float answer = -1.0f;
    for (int32_t k = 1; k * kSegmentStep <= maxDistance; ++k) {
        const float s = k * kSegmentStep;
        const Vector3 p = Along(o, d, s);
        int32_t tile = -1;
        const float h = GroundAt(p.x, p.z, tile);
        if (CZPH_TerrainObjectGrid::TileLists* lists = tile >= 0 ? ListsOf(tile) : nullptr) {
            for (lists->objects.MoveFirst(); CZPH_SceneEntity* e = lists->objects.GetCursorItem(); lists->objects.MoveNext()) {
                if (e->kind == kKindNoCollision || !MarkEntity(e) || (e->flags & kEntityNotPickable)) continue;
                auto* modelEntity = dynamic_cast<CZPH_ModelEntity*>(e);
                float fraction = 0.0f, distance = 0.0f;
                Vector3 point;
                if (!modelEntity || !modelEntity->model ||
                    !RayIntersectSphere(o, d, maxDistance, e->centre.x, e->centre.y, e->centre.z, e->radius, fraction, point))
                    continue;
                if (HitsEntity(e, o, end, true, distance) && distance < best) {
                    best = distance;
                    nearest = e;
                }
            }
            for (lists->boxes.MoveFirst(); CZPH_SceneBox* box = lists->boxes.GetCursorItem(); lists->boxes.MoveNext()) {
                float t = 0.0f;
                if (!(box->roleFlags & kBoxSolid) || !MarkBox(box) || !RayMeetsBox(*box, o, d, best, t)) continue;
                best = t;
                nearest = box->owner;
            }
            // A result is given only once the sample has passed the best distance. With samples at
            // 25 and 50, a box met at 30 from the 25 sample's tile is answered at the 50 sample,
            // after that tile's lists could offer something nearer.
            if (nearest && s > best) {
                if (picked) *picked = nearest;
                answer = best;
                break;
            }
        }
        // The ground check comes after the tile's lists, so the sample's own tile still counts; a
        // hit not yet passed when the ground is reached leaves the answer at -1.
        if (h >= p.y) break;
    }
    ClearMarks();
    return answer;
}

float CZPH_TerrainCollision::RayDistance(const Vector3& o, const Vector3& d, float maxDistance, int32_t* kind,
                                         int32_t coarse, int32_t groundOnly) {
    // With the coarse step a ground rise narrower than 25 units can fall between samples.
    const float step = coarse ? kSegmentStep : kFineStep;
    float best = FLT_MAX;
    bool found = false;
    int32_t lastTile = -1;
    float answer = -1.0f;
    const auto give = [&](int32_t what, float distance) {
        if (kind) *kind = what;
        answer = distance;
    };
    for (int32_t n = 1; n * step <= maxDistance && answer < 0.0f; ++n) {
        const float s = n * step;
        const Vector3 p = Along(o, d, s);
        int32_t tile = -1;
        const float h = GroundAt(p.x, p.z, tile);
        // A tile's lists are fetched only on the first sample inside it; later samples in the same
        // tile use the branch below, which can still answer a box found earlier. groundOnly never
        // fetches lists.
        CZPH_TerrainObjectGrid::TileLists* lists = tile >= 0 && tile != lastTile && !groundOnly ? ListsOf(tile) : nullptr;
        if (lists) {
            for (lists->boxes.MoveFirst(); CZPH_SceneBox* box = lists->boxes.GetCursorItem(); lists->boxes.MoveNext()) {
                float t = 0.0f;
                // Boxes flagged kBoxNoRayDistance are left out of this query only; PickObject and
                // MoveEllipsoid still test them.
                if (!(box->roleFlags & kBoxSolid) || (box->roleFlags & kBoxNoRayDistance) || !MarkBox(box) ||
                    !RayMeetsBox(*box, o, d, best, t))
                    continue;
                best = t;
                found = true;
            }
            if (found) {
                if (kind) *kind = 1;
                // With a 2-unit step, a box met at 5.3 is not answered at the sample at 2 but at
                // the first sample past it, 6.
                if (s > best) give(1, best);
            }
            if (answer < 0.0f && h >= p.y) give(0, s);
            lastTile = tile;
            continue;
        }
        // In this branch the ground is checked before any box, so a sample both at the ground and
        // past a box reports the ground (kind 0).
        if (h >= p.y) give(0, s);
        else if (found && s > best) give(1, best);
    }
    ClearMarks();
    return answer;
}

int32_t CZPH_TerrainCollision::BoxAtPoint(const Matrix4& m, uint32_t roleMask) {
    const Vector3 p(m.m[3][0], m.m[3][1], m.m[3][2]);
    // Only the range's first column and row are looked at, so boxes listed in neighbouring tiles
    // alone are not tested.
    const CZPH_TileRange range = TilesAround(p.x, p.z, 0.0f);
    CZPH_TerrainObjectGrid::TileLists* lists = range.firstColumn >= 0 ? ListsAt(range.firstColumn, range.firstRow) : nullptr;
    if (!lists) return 0;
    const Vector3 half(kPointHalf, kPointHalf, kPointHalf);
    // One tile's list is walked once, so no marks are needed; the first matching box in list order
    // wins even if others hold the point too.
    for (lists->boxes.MoveFirst(); CZPH_SceneBox* box = lists->boxes.GetCursorItem(); lists->boxes.MoveNext())
        if ((box->roleFlags & roleMask) && TestOBBOverlap(p, half, FromD3D(box->matrix), HalfOf(*box))) return box->roleValue;
    return 0;
}

int32_t CZPH_TerrainCollision::MoveEllipsoid(Matrix4& world, const Vector3& radii, const Vector3& v, CZPH_Contact* contact,
                                             int32_t walking, int32_t slide) {
    // A move shorter than 0.1 units returns 0 and leaves world and contact as they were.
    if (v.LengthSq() < kStillSq) return 0;
    const Vector3 p(world.m[3][0], world.m[3][1], world.m[3][2]);
    const Vector3 c(p.x + v.x * 0.5f, p.y + v.y * 0.5f, p.z + v.z * 0.5f);
    // By size: a fast move towards -x or -z reaches as far as one towards +x or +z.
    const float r = kMoveReach * std::max({std::fabs(v.x), std::fabs(v.z), kLeastReach});
    // For v = (300, 0, -50), r is 1.7 x 300 = 510 around the move's midpoint c; any move with
    // |v.x| and |v.z| at most 200 searches 340.
    const CZPH_TileRange range = TilesAround(c.x, c.z, r);
    m_sweep.Clear();
    if (contact) std::memset(contact, 0, sizeof *contact);
    CZPH_SweepPacket packet = StartSweep(world, radii, v, walking);

    uint32_t triangles = 0;
    CollectTriangles(c, r, m_vertices.data(), kTriangleVertices, triangles);
    for (uint32_t t = 0; t < triangles; ++t) {
        CZPH_SweepTriangle* s = m_sweep.Append();
        if (!s) break;
        for (uint32_t k = 0; k < 3; ++k) {
            // Corners are taken in reverse order (2, 1, 0), which flips the buffer's winding and
            // so the side the normal from TriangleNormal faces.
            const float* corner = &m_vertices[(t * 3 + 2 - k) * 11];
            Vector3TransformPoint(s->plane.corners[k], packet.toEllipsoid, Vector3(corner[0], corner[1], corner[2]));
        }
        TriangleNormal(s->plane.corners[0], s->plane.corners[1], s->plane.corners[2], s->plane.normal);
        // d makes n·x + d zero on the plane, fixed through the first corner in ellipsoid space.
        s->plane.d = -(s->plane.normal.x * s->plane.corners[0].x + s->plane.normal.y * s->plane.corners[0].y +
                       s->plane.normal.z * s->plane.corners[0].z);
        s->plane.surface = 1.0f;
        s->source = 0;
        s->triangle = 0;
        s->isBrush = 0;
        s->owner = 0;
    }
    const Vector3 reach(r, r, r);
    for (int32_t row = range.firstRow; range.firstColumn >= 0 && row <= range.lastRow; ++row)
        for (int32_t column = range.firstColumn; column <= range.lastColumn; ++column) {
            CZPH_TerrainObjectGrid::TileLists* lists = ListsAt(column, row);
            for (lists->boxes.MoveFirst(); CZPH_SceneBox* box = lists->boxes.GetCursorItem(); lists->boxes.MoveNext()) {
                // Testing the mark bit here and marking below adds each box's triangles once, even
                // when several tiles in the range list it.
                if (!(box->roleFlags & kBoxSolid) || (box->collisionMark & 1) ||
                    !TestOBBOverlap(c, reach, FromD3D(box->matrix), HalfOf(*box)))
                    continue;
                MarkBox(box);
                AddBoxTriangles(m_sweep, packet, FromD3D(box->matrix), HalfOf(*box), 0);
            }
        }

    // The velocity enters the same ellipsoid space as the triangles; the solver's result comes
    // back through fromEllipsoid.
    Vector3TransformNormal(packet.velocity, packet.toEllipsoid, v);
    Vector3 moved;
    SweptMove(moved, packet, m_sweep, contact, slide);
    Vector3 displacement;
    Vector3TransformNormal(displacement, packet.fromEllipsoid, moved);
    Vector3 to(p.x + displacement.x, p.y + displacement.y, p.z + displacement.z);
    int32_t tile = -1;
    const float ground = GroundAt(to.x, to.z, tile);
    // When the ellipsoid's lowest point (centre minus radii.y) ends below the ground at the new x,
    // z, it is lifted to sit 0.00001 above it.
    if (to.y - radii.y < ground) to.y = ground + radii.y + kGroundGap;
    world.m[3][0] = to.x;
    world.m[3][1] = to.y;
    world.m[3][2] = to.z;
    ClearMarks();
    return packet.foundAny;
}
