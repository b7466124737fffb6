/*
 * Walks the portal graph from the cell holding the reference position and collects what can be
 * seen this frame. Cull resets the per-frame lists, then calls VisitCell for each start cell the
 * grid yields. VisitCell records the cell on m_path, meets its sounds and spawners, and gathers
 * its lights, billboards, objects and brushes against the current frustum. It then recurses
 * through every portal PassPortal lets through, using a frustum narrowed to that portal. Drawn and
 * visible marks keep an item listed once even when several cells reach it, and sound and spawner
 * marks last until ForgetSoundsAndSpawners clears them after a primary pass.
 */
#include "Engine/scene/PortalFrustum.h"
#include "Engine/scene/PortalScene.h"
#include "platform/core/DebugOutput.h"
#include "renderer/Renderer.h"
#include "renderer/UserShader.h"

#include <algorithm>
#include <cstdlib>

using namespace plat;

namespace {

// Both limits are compared with squared distances from DistanceSq, so no square root is taken in
// these per-item tests.
constexpr float kHeardDistanceSq = 1e8f;                   // 10000 units
constexpr float kHiddenUpdateDistanceSq = 2.5e7f;          // 5000 units
// Bits in a sound's flags: Met marks it handled in the current walk, Heard that it was within
// range of the camera, and Playing that it is held in m_playingSounds. ForgetSoundsAndSpawners
// clears Met and Heard.
constexpr uint32_t kSoundNeedsStop = 0x1;                  // the looping flag of the file
constexpr uint32_t kSoundHeard = 0x100;
constexpr uint32_t kSoundPlaying = 0x200;
constexpr uint32_t kSoundMet = 0x400;
// Marks a spawner already spawned in the current walk; ForgetSoundsAndSpawners clears it again.
constexpr uint32_t kSpawnerMet = 0x200;
// Lights with this bit are left out of the light list gathered while walking cells.
constexpr uint32_t kLightNotByWalk = 0x20;
// Bounds for the two dot-product tests in PassPortal. The upper bound sits just above 1, so a dot
// product of exactly 1, or a little over from rounding, still passes.
constexpr float kFacingLow = -0.5f;
constexpr float kFacingHigh = 1.05001f;
constexpr float kSideLow = -0.05f;
constexpr uint16_t kOutlineStageShader = 1;
// One colour per outline vertex; the two vertices of each line segment share a colour.
constexpr uint32_t kOutlineColours[8] = {0xFFFF0000, 0xFFFF0000, 0xFF00FF00, 0xFF00FF00,
                                         0xFF0000FF, 0xFF0000FF, 0xFFFFFF00, 0xFFFFFF00};

// Cull reads row 3 of the camera-to-world matrix as the camera position and row 2 as its forward
// direction.
Vector3 Row(const Matrix4& m, int row) { return Vector3(m.m[row][0], m.m[row][1], m.m[row][2]); }

float DistanceSq(const Vector3& a, const Vector3& b) {
    return Vector3(a.x - b.x, a.y - b.y, a.z - b.z).LengthSq();
}

float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

} // namespace

// When focus is given, it replaces the camera position only where cells are looked up and the sky
// is placed; distances to items still use m_cameraPosition. Returns before any reset if the
// engine, view or frustum is missing.
void CZPH_PortalScene::Cull(CZPH_Camera* view, CZPH_Frustum* frustum, int32_t viewMode, const Vector3* focus) {
    if (!m_engine || !view || !frustum) return;
    m_visibleBillboards.Clear();
    m_depth = 0;
    const float time = m_engine->EngineTime();
    // Fades advance here, once per walk, so FadedLight in Update reads values that have moved
    // toward the targets it set earlier.
    for (CZPH_SmoothedVector3& fade : m_fades) fade.Update(time);
    const Matrix4 viewMatrix = m_engine->ViewOf(*view);
    viewMatrix.Inverse(m_cameraMatrix);
    m_cameraPosition = Row(m_cameraMatrix, 3);
    m_referencePosition = focus ? *focus : m_cameraPosition;
    m_visibleObjects.Clear();
    m_opaqueBrushes.Clear();
    m_blendedBrushes.Clear();
    // BeginFrame runs before the empty-scene check, so the light list is reset even when there are
    // no cells.
    m_lightList.BeginFrame(m_engine->ViewValue() ? m_cameraMatrix : m_engine->CameraWorld());

    const int32_t start = m_grid.FirstCell(m_cells, m_referencePosition, m_enclosed != 0);
    m_secondaryPass = viewMode;
    m_indoorLight = 0;
    m_outdoorReached = 0;
    // With no cells the method stops after clearing the lists, so ForgetSoundsAndSpawners and
    // ClearQuadBatches are skipped for this call.
    if (m_cells.Count() == 0) return;
    if (m_cells[static_cast<uint32_t>(start)].flags & kCellIndoorLighting) m_indoorLight = 1;

    const bool tracing = m_engine->DebugLevel() == kTraceLevel;
    // The grid may yield several start cells; before each one, the view fields are set again from
    // the camera so every walk starts from the camera itself.
    for (int32_t cell = start; cell >= 0; cell = m_grid.NextCell(m_cells, m_referencePosition, cell)) {
        m_viewCamera = m_cameraMatrix;
        m_view = viewMatrix;
        m_viewPosition = m_cameraPosition;
        // PassPortal reads m_forward[0] for its facing test.
        m_forward[0] = m_forward[1] = Row(m_cameraMatrix, 2);
        if (tracing) {
            m_trace.Clear();
            m_trace.Append("%10u Traversing", m_engine->FrameNumber());
            OutputDebugStringA("Traversing ");
        }
        VisitCell(cell, *frustum);
        if (tracing) {
            m_trace.Append("\n");
            m_engine->Print(m_trace.Text().c_str());
            OutputDebugStringA("\n");
        }
    }
    m_engine->World().ClearBillboardBatches();
    // Only a primary pass (viewMode 0) stops unheard sounds and clears the met marks, matching
    // VisitCell, which meets sounds only in that pass.
    if (viewMode == 0) ForgetSoundsAndSpawners();
    ClearQuadBatches();
}

// Reaching cell 0 or any sky-visible cell sets m_outdoorReached, which Render uses to decide
// whether to draw the sky.
void CZPH_PortalScene::VisitCell(int32_t c, const CZPH_Frustum& frustum) {
    const bool tracing = m_engine->DebugLevel() == kTraceLevel;
    if (tracing) OutputDebugStringA(m_trace.Append(" %d ", c));
    PortalCell& cell = m_cells[static_cast<uint32_t>(c)];
    if (c == 0 || (cell.flags & kCellSkyVisible)) m_outdoorReached = 1;
    // The guard runs before m_path is written, so the index used there stays below kMaxDepth.
    if (m_depth >= kMaxDepth) {
        m_engine->Print("ERROR:: Cell traverse count is bigger than 1000!");
        return;
    }
    m_path[static_cast<size_t>(m_depth++)] = c;
    const CZPH_Frustum own = frustum;

    // Sounds and spawners are met only in a primary pass.
    if (!m_secondaryPass) MeetSoundsAndSpawners(cell);
    const float timeOfDay = m_engine->TimeOfDay();
    for (cell.lights.MoveFirst(); CZPH_SceneLight* light = cell.lights.GetCursorItem(); cell.lights.MoveNext())
        if (!(light->flags & kLightNotByWalk)) m_lightList.AddLight(light, timeOfDay);
    CullBillboards(cell, own);
    const uint32_t objects = CullObjects(cell, own);
    const uint32_t brushes = CullBrushes(cell, own);
    if (tracing) OutputDebugStringA(m_trace.Append("<B=%u M=%u> (", brushes, objects));

    // Saving and restoring m_depth around each portal means m_path holds only the cells from the
    // start down to this one when the next sibling portal is tried. The cycle check in PassPortal
    // therefore sees just the current branch.
    for (const PortalLink& portal : cell.portals) {
        const int32_t depth = m_depth;
        CZPH_Frustum next;
        if (PassPortal(portal, own, next)) VisitCell(portal.target, next);
        m_depth = depth;
    }
    if (tracing) OutputDebugStringA(m_trace.Append(")"));
}

// Decides whether the portal leads on from the frustum, and writes the frustum to use beyond it
// into next.
bool CZPH_PortalScene::PassPortal(const PortalLink& portal, const CZPH_Frustum& frustum, CZPH_Frustum& next) {
    // The tests are cheapest first; all must pass, so their order changes nothing but the cost.
    // A portal the camera stands in (corners before and behind the near plane) cannot be narrowed to and
    // is entered whichever way it faces.
    const Plane& near = frustum.WorldPlane(CZPH_Frustum::kNear);
    bool before = false, behind = false;
    for (const Vector3& corner : portal.corners) {
        // This is the plane equation value: below zero counts as before the near plane and above
        // zero as behind. A corner exactly on the plane counts as neither.
        const float side = near.a * corner.x + near.b * corner.y + near.c * corner.z + near.d;
        before = before || side < 0.0f;
        behind = behind || side > 0.0f;
    }
    const bool crossing = before && behind;
    if (!crossing) {
        // A portal that does not straddle the near plane must face roughly along the view: f1
        // compares its normal with the camera's forward, and f2 compares it with the direction
        // from the camera to its centre. For example, a normal equal to forward gives f1 = 1 and
        // passes, while one pointing back at the camera gives -1 and fails.
        const float f1 = Dot(portal.normal, m_forward[0]);
        if (!(f1 > kFacingLow && f1 <= kFacingHigh)) return false;
        Vector3 towards(portal.centre.x - m_viewPosition.x, portal.centre.y - m_viewPosition.y,
                        portal.centre.z - m_viewPosition.z);
        towards.Normalize();
        const float f2 = Dot(towards, portal.normal);
        if (!(f2 > kSideLow && f2 <= kFacingHigh)) return false;
    }
    // A target already on the current path is refused, which stops the walk from going round a
    // loop of cells.
    if (std::find(m_path.begin(), m_path.begin() + m_depth, portal.target) != m_path.begin() + m_depth) return false;
    if (!frustum.TestQuad(portal.corners)) return false;
    Vector3 rectangle[4];
    // NarrowToPortal also yields the view-space rectangle drawn as a debug outline, so it runs
    // even for a crossing portal. In that case its narrowed frustum is then replaced by the parent
    // one.
    NarrowToPortal(frustum, m_view, portal, next, rectangle);
    if (m_engine->DebugLevel() != 0 && !m_secondaryPass) QueueOutline(rectangle);
    if (crossing) next = frustum;
    return true;
}

// Each sound is handled once per walk through its Met bit. Only sounds within kHeardDistanceSq of
// the camera are marked heard and updated, and a looping one not yet playing joins m_playingSounds
// once. Every met sound, heard or not, goes on m_nearSounds so its marks can be cleared later.
void CZPH_PortalScene::MeetSoundsAndSpawners(PortalCell& cell) {
    CZPH_SceneWorldServices& world = m_engine->World();
    for (cell.sounds.MoveFirst(); CZPH_SceneSound* sound = cell.sounds.GetCursorItem(); cell.sounds.MoveNext()) {
        if (sound->flags & kSoundMet) continue;
        sound->flags |= kSoundMet;
        const Vector3 at(sound->matrix.m[3][0], sound->matrix.m[3][1], sound->matrix.m[3][2]);
        if (DistanceSq(at, m_cameraPosition) < kHeardDistanceSq) {
            sound->flags |= kSoundHeard;
            world.UpdateSound(*sound);
            if ((sound->flags & kSoundNeedsStop) && !(sound->flags & kSoundPlaying)) {
                sound->flags |= kSoundPlaying;
                m_playingSounds.push_back(sound);
            }
        }
        m_nearSounds.Push(sound);
    }
    // A spawner is spawned on every primary walk that reaches its cell, since its mark is cleared
    // after each such walk.
    for (cell.spawners.MoveFirst(); CZPH_AmbientSpawner* spawner = cell.spawners.GetCursorItem(); cell.spawners.MoveNext()) {
        if (spawner->flags & kSpawnerMet) continue;
        spawner->flags |= kSpawnerMet;
        world.Spawn(*spawner);
        m_nearSpawners.Push(spawner);
    }
}

// The stop test has to run before the Heard bits are cleared below. In the other order, no playing
// sound would count as heard and all of them would stop.
void CZPH_PortalScene::ForgetSoundsAndSpawners() {
    CZPH_SceneWorldServices& world = m_engine->World();
    auto stopped = [&](CZPH_SceneSound* sound) {
        if (sound->flags & kSoundHeard) return false;
        world.StopSound(*sound);
        sound->flags &= ~kSoundPlaying;
        return true;
    };
    m_playingSounds.erase(std::remove_if(m_playingSounds.begin(), m_playingSounds.end(), stopped), m_playingSounds.end());
    for (uint32_t i = 0; i < m_nearSounds.Count(); ++i) (*m_nearSounds.SlotAt(i))->flags &= ~(kSoundHeard | kSoundMet);
    m_nearSounds.Clear();
    for (uint32_t i = 0; i < m_nearSpawners.Count(); ++i) (*m_nearSpawners.SlotAt(i))->flags &= ~kSpawnerMet;
    m_nearSpawners.Clear();
}

// Unlike objects, billboards keep their squared distance in distance.
void CZPH_PortalScene::CullBillboards(PortalCell& cell, const CZPH_Frustum& frustum) {
    CZPH_NodeList<CZPH_Billboard>& list = cell.billboards;
    for (list.MoveFirst(); CZPH_Billboard* billboard = list.GetCursorItem(); list.MoveNext()) {
        if (billboard->drawn || !frustum.TestSphere(billboard->centre, billboard->radius)) continue;
        // Past the list's budget the rest of the cell waits for a later frame.
        if (!m_visibleBillboards.Push(billboard)) return;
        billboard->drawn = 1;
        billboard->distance = DistanceSq(billboard->centre, m_cameraPosition);
    }
}

// Returns how many objects were listed from this cell. Listed objects store their true distance
// and, in a primary pass, are told they were shown at that distance.
uint32_t CZPH_PortalScene::CullObjects(PortalCell& cell, const CZPH_Frustum& frustum) {
    const float time = m_engine->EngineTime();
    uint32_t shown = 0;
    CZPH_NodeList<CZPH_SceneEntity>& list = cell.objects;
    for (list.MoveFirst(); CZPH_SceneEntity* entity = list.GetCursorItem(); list.MoveNext()) {
        if (entity->drawn || (entity->flags & kEntitySkip)) continue;
        const float d2 = DistanceSq(entity->centre, m_cameraPosition);
        if (!frustum.TestSphere(entity->centre, entity->radius)) {
            // Things just out of view keep moving, so they do not jump when they come back.
            if (!m_secondaryPass && d2 <= kHiddenUpdateDistanceSq) entity->Update(time);
            continue;
        }
        // A full visible list ends this cell's scan early, returning the count so far.
        if (!m_visibleObjects.Push(entity)) return shown;
        entity->drawn = 1;
        entity->distance = Sqrt(d2);
        if (!m_secondaryPass) entity->Shown(m_engine, entity->distance);
        ++shown;
    }
    return shown;
}

// Marks each listed brush visible so that a brush shared by several cells is queued once;
// QueueBrushes clears the mark. Brushes whose user shader blends go to the blended list and the
// rest to the opaque list. In cells with clusters, each cluster's box is tested first, and all its
// brushes are skipped when the box is outside.
uint32_t CZPH_PortalScene::CullBrushes(const PortalCell& cell, const CZPH_Frustum& frustum) {
    uint32_t listed = 0;
    auto consider = [&](int32_t index) {
        PortalBrush& brush = m_brushes[static_cast<uint32_t>(index)];
        if (brush.visible || (brush.flags & kPortalBrushHidden) || !frustum.TestSphere(brush.centre, brush.radius)) return;
        brush.visible = 1;
        const CZPH_UserShader* shader = brush.desc.userShader;
        (shader && shader->blend ? m_blendedBrushes : m_opaqueBrushes).Push(&brush);
        ++listed;
    };
    if (cell.clusters.empty()) {
        for (int32_t index : cell.brushes) consider(index);
    } else {
        for (const BrushCluster& cluster : cell.clusters)
            if (frustum.TestBox(cluster.centre, cluster.half))
                for (int32_t index : cluster.brushes) consider(index);
    }
    return listed;
}

// Draws the rectangle from NarrowToPortal as four world-space lines on the top pass. An identity
// matrix is pushed because the vertices are already in world space. The vertex array is not freed
// here; the desc is marked with freesArrays.
void CZPH_PortalScene::QueueOutline(const Vector3 rectangle[4]) {
    if (!m_renderer) return;
    constexpr uint32_t kVertices = 8;
    auto* vertices = static_cast<PlainVertex*>(std::calloc(kVertices, sizeof(PlainVertex)));
    if (!vertices) return;
    for (uint32_t v = 0; v < kVertices; ++v) {
        // Segment s runs from corner s to corner s + 1, the last back to the first.
        const uint32_t corner = (v / 2 + v % 2) % 4;
        Vector3 world;
        Vector3TransformPoint(world, m_viewCamera, rectangle[corner]);
        vertices[v].position[0] = world.x;
        vertices[v].position[1] = world.y;
        vertices[v].position[2] = world.z;
        vertices[v].diffuse = kOutlineColours[v];
    }
    DrawDesc desc;
    desc.primitiveType = D3DPT_LINELIST;
    desc.vertices = vertices;
    desc.freesArrays = 1;
    desc.stageShader = kOutlineStageShader;
    desc.vertexCount = kVertices;
    desc.primitiveCount = kVertices / 2;
    desc.fvf = PlainVertex::kFVF;
    desc.stride = PlainVertex::kStride;
    SetPass(4);
    m_renderer->PushMatrix(Matrix4(true));
    m_renderer->QueueScreenItem(&desc);
}
