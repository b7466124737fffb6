/*
 * Finds the nearest entity that a segment from o along d hits, walking the portal cells the
 * segment reaches. TraceEntities picks the start cells: the only cell, or every grid box the
 * segment enters. TraceCell tests each cell's entities with a bounding sphere and then their
 * meshes or box, then follows each portal the ray crosses nearer than the best hit so far. Cells
 * and entities are marked while the trace runs and recorded in two temporary lists, which
 * TraceEntities walks afterwards to clear the marks, so each is tested at most once per trace.
 */
#include "Engine/core/Geometry.h"
#include "Engine/model/Model.h"
#include "Engine/scene/ModelEntity.h"
#include "Engine/scene/PortalScene.h"
#include "Engine/scene/SegmentTests.h"
#include "platform/core/DebugOutput.h"

#include <cfloat>
#include <cstdio>

using namespace plat;

namespace {

constexpr uint32_t kKindStatic = 0;
constexpr uint32_t kKindAnimated = 1;
constexpr uint32_t kKindBoxed = 2;
constexpr uint32_t kKindNeverHit = 4;
constexpr const char* kSourcePath = "Engine\\zph_Portalscene";
constexpr int kCellListLine = 3234;
constexpr int kObjectListLine = 3250;

// The message is formatted with the given number and the source path; text longer than the
// 128-byte buffer is cut by snprintf.
void Overflow(const char* format, int line) {
    char text[128];
    std::snprintf(text, sizeof text, format, line, kSourcePath);
    OutputDebugStringA(text);
}

// False without a model or meshes; otherwise the segment is tested against the model's mesh boxes
// through the entity's inverse world matrix, and t receives the hit value.
bool HitsMeshes(const CZPH_ModelEntity& entity, const CZPH_Model* model, const Vector3& a, const Vector3& b, float& t) {
    return model && model->MeshCount() > 0 &&
           SegmentHitsMeshBoxes(entity.inverseWorld, &model->Mesh(0), static_cast<size_t>(model->MeshCount()), a, b, t);
}

} // namespace

int32_t CZPH_PortalScene::TraceEntities(const Vector3& o, const Vector3& d, float maximum, float& distance,
                                        CZPH_SceneEntity*& entity) {
    // The end is o + d * maximum, so d's length scales the segment: d (0, 0, 2) with maximum 50
    // ends 100 units along z. best starts at FLT_MAX to mean no hit yet.
    Ray ray{nullptr, o, d, Vector3(o.x + d.x * maximum, o.y + d.y * maximum, o.z + d.z * maximum), maximum, FLT_MAX};
    m_rayObjects.Clear();
    m_rayCells.Clear();
    const uint32_t count = m_cells.Count();
    if (count == 0) return 0;
    if (count == 1) {
        TraceCell(0, ray);
    } else {
        ClearSeen();
        m_grid.ForEachBox(o, ray.end, [&](CellBox& box) {
            Vector3 entry;
            // m_seen keeps a cell that spans several grid boxes from being entered again here;
            // boxes whose bounds the segment misses are skipped.
            if (m_seen[static_cast<uint32_t>(box.cell)] || !ClipSegmentToBox(box.boundsMin, box.boundsMax, o, ray.end, entry))
                return;
            TraceCell(box.cell, ray);
            m_seen[static_cast<uint32_t>(box.cell)] = 1;
        });
    }
    // ray.hit stays null unless some test lowered best, so entity is null on a 0 return.
    entity = ray.hit;
    // Push keeps the pointer even when it reports an overflow, so these loops reach every marked
    // entity and cell and the next trace starts with clear marks.
    for (uint32_t i = m_rayObjects.Count(); i-- > 0;) (*m_rayObjects.SlotAt(i))->queried = 0;
    for (uint32_t i = m_rayCells.Count(); i-- > 0;) (*m_rayCells.SlotAt(i))->rayFlag = 0;
    if (!(ray.best < FLT_MAX)) return 0;
    distance = ray.best;
    return 1;
}

void CZPH_PortalScene::TraceCell(int32_t c, Ray& ray) {
    PortalCell& cell = m_cells[static_cast<uint32_t>(c)];
    // A cell already traced, for instance one reached again through a portal loop, is skipped,
    // which also ends the recursion.
    if (cell.rayFlag) return;
    // On overflow the cell stays unmarked, and none of its entities or portals are tested.
    if (!m_rayCells.Push(&cell)) {
        Overflow("ERROR:: Max temp cell list reached! (%i, %s)", kCellListLine);
        return;
    }
    cell.rayFlag = 1;
    CZPH_NodeList<CZPH_SceneEntity>& objects = cell.objects;
    for (objects.MoveFirst(); CZPH_SceneEntity* entity = objects.GetCursorItem(); objects.MoveNext()) {
        // The trace marks with the entities' query word, so a pick between cull and drawing sees them all.
        if (entity->queried || entity->kind == kKindNeverHit) continue;
        // Marked before Push, so the reset loop clears it even when Push reports an overflow and
        // this cell's trace ends.
        entity->queried = 1;
        if (!m_rayObjects.Push(entity)) {
            Overflow("ERROR:: Max temp object reached in RayTrace! (%i, %s)", kObjectListLine);
            return;
        }
        auto* model = dynamic_cast<CZPH_ModelEntity*>(entity);
        if (!model || !model->model || model->model->MeshCount() == 0) continue;
        float fraction = 0.0f;
        Vector3 point;
        // The bounding sphere is a cheap rejection before the mesh or box test; its fraction and
        // point are not used further.
        if (!RayIntersectSphere(ray.origin, ray.direction, ray.maximum, entity->centre.x, entity->centre.y,
                                entity->centre.z, entity->radius, fraction, point))
            continue;
        float t = 0.0f;
        bool hit = false;
        // Static entities test the shared model's meshes, animated ones their own meshes, and
        // boxed ones their bounding box unless marked not pickable; any other kind is never hit.
        if (entity->kind == kKindStatic) {
            hit = HitsMeshes(*model, model->model, ray.origin, ray.end, t);
        } else if (entity->kind == kKindAnimated) {
            hit = HitsMeshes(*model, model->ownMeshes, ray.origin, ray.end, t);
        } else if (entity->kind == kKindBoxed && !(entity->flags & kEntityNotPickable)) {
            Vector3 centre, half;
            model->GetBoundingBox(centre, half);
            hit = SegmentHitsBox(model->inverseWorld, centre, half, ray.origin, ray.end, t);
        }
        if (hit && t < ray.best) {
            ray.best = t;
            ray.hit = entity;
        }
    }
    // Each quadrilateral is tried as two triangles wound so that a ray crossing it into the target cell meets
    // their front.
    for (size_t i = cell.portals.size(); i-- > 0;) {
        const PortalLink& link = cell.portals[i];
        const Vector3* q = link.corners;
        float t = 0.0f, u = 0.0f, v = 0.0f;
        const bool crossed = RayIntersectTriangle(ray.origin, ray.direction, q[0], q[2], q[1], t, u, v) ||
                             RayIntersectTriangle(ray.origin, ray.direction, q[2], q[0], q[3], t, u, v);
        // A portal at or beyond the best hit is not followed, which prunes the cells behind it.
        if (crossed && t < ray.best) TraceCell(link.target, ray);
    }
}
