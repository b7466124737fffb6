/*
 * Decides once per cull call what the landscape draws and which sounds and spawners are live. Cull
 * records the camera, streams chunks, retries the buffers and collects the visible tiles. In the
 * main view WalkSounds then scans the object grid's tile range. WalkVisibleTiles lists objects and
 * billboards, offers lights to the light list for selection at render time, and starts spawners.
 * Flag bits and drawn marks set during the walk keep a record that is reached from several tiles
 * from being handled twice, and EndWalk clears the sound and spawner marks for the next frame.
 */
#include "Engine/scene/LandscapeScene.h"

#include "Engine/core/Frustum.h"
#include "renderer/Renderer.h"

#include <algorithm>

namespace {

constexpr uint32_t kTouched = 0x100;                       // a sound or spawner handled this frame
constexpr uint32_t kActive = 0x200;                        // a sound playing, a spawner spawned this frame
constexpr uint32_t kLightNotByWalk = 0x20;                 // a light the walk never offers for selection

// In the row-vector matrix layout row three holds the translation, so this gives the matrix's
// position.
Vector3 RowThree(const plat::D3DMATRIX& m) { return Vector3(m.m[3][0], m.m[3][1], m.m[3][2]); }

float DistanceSq(const Vector3& a, const Vector3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

} // namespace

void CZPH_LandscapeScene::Cull(CZPH_Camera*, CZPH_Frustum* frustum, int32_t viewMode, const Vector3* focus) {
    if (m_grid.TileCount() == 0 || !m_engine || !m_renderer || !frustum) return;
    m_viewMode = viewMode;
    m_cameraMatrix = m_renderer->ViewInverse();
    m_cameraPosition = m_renderer->CameraPosition();
    StreamChunks(m_cameraPosition);
    // Retried every cull, so the buffers appear as soon as the terrain is open and the pool has a
    // budget; CreateBuffers drops the chunks just streamed, and they come back on a later stream.
    if (!m_buffers.Hardware()) CreateBuffers();
    // Only the sky uses the focus point; streaming, culling and sound reach still measure from the
    // camera.
    m_referencePosition = focus ? *focus : m_cameraPosition;

    // The object grid's row and column range around the camera's x and z covers the streamer's
    // view range plus the tile cull's margin; WalkSounds scans every tile in it.
    const float reach = m_streamer.ViewRange() + CZPH_TerrainTileCull::kRangeMargin;
    m_range = m_objects.RangeOf(m_cameraPosition.x, m_cameraPosition.z, reach);
    m_chunkTextures.Refresh(m_cameraPosition, !m_shadowsOff, Layered());

    m_visibleObjects.Clear();
    m_visibleBillboards.Clear();
    m_nearSounds.Clear();
    m_lightList.BeginFrame(m_cameraMatrix);
    m_engine->World().ClearBillboardBatches();
    CZPH_TerrainTileCull::Collect(m_grid, m_terrain.Tiles(), *frustum, m_cameraPosition, m_streamer.ViewRange(),
                                  m_lodFactor, m_visibleTiles);
    if (m_viewMode == 0) WalkSounds();
    WalkVisibleTiles(*frustum);
    EndWalk();
}

void CZPH_LandscapeScene::WalkSounds() {
    CZPH_SceneWorldServices& world = m_engine->World();
    for (int32_t row = m_range.firstRow; row <= m_range.lastRow; ++row)
        for (int32_t column = m_range.firstColumn; column <= m_range.lastColumn; ++column) {
            // Tiles are numbered row by row: on a side of 64 tiles, row 2, column 3 is tile 131.
            auto& sounds = m_objects.Tile(static_cast<uint32_t>(row) * m_grid.TilesPerSide() + static_cast<uint32_t>(column)).sounds;
            for (sounds.MoveFirst(); CZPH_SceneSound* sound = sounds.GetCursorItem(); sounds.MoveNext()) {
                // A sound already touched this frame, or at or beyond kSoundReachSq squared
                // distance from the camera, is skipped; a playing sound left untouched is stopped
                // in EndWalk.
                if ((sound->flags & kTouched) || DistanceSq(RowThree(sound->matrix), m_cameraPosition) >= kSoundReachSq)
                    continue;
                sound->flags |= kTouched;
                world.UpdateSound(*sound);
                // kActive marks a sound already in m_playingSounds, so each playing sound is
                // listed once.
                if (!(sound->flags & kActive)) {
                    sound->flags |= kActive;
                    m_playingSounds.push_back(sound);
                }
                m_nearSounds.Push(sound);
            }
        }
}

void CZPH_LandscapeScene::WalkVisibleTiles(const CZPH_Frustum& frustum) {
    m_nearSpawners.Clear();
    CZPH_SceneWorldServices& world = m_engine->World();
    const bool mainView = m_viewMode == 0;
    const float timeOfDay = GetTimeOfDay();
    for (const CZPH_VisibleTile& visible : m_visibleTiles) {
        CZPH_TerrainObjectGrid::TileLists& lists = m_objects.Tile(visible.tile);
        for (lists.objects.MoveFirst(); CZPH_SceneEntity* entity = lists.objects.GetCursorItem(); lists.objects.MoveNext()) {
            // The drawn mark stops an entity that is listed on several visible tiles from being
            // counted twice.
            if (entity->drawn || (entity->flags & kEntitySkip)) continue;
            const float d2 = DistanceSq(entity->centre, m_cameraPosition);
            const bool inside = frustum.TestSphere(entity->centre, entity->radius);
            // In the main view the radius is taken off the squared distance, never below zero: d2
            // 100 with radius 4 gives 96. Other views use d2 as it is.
            const float v = mainView ? std::max(0.0f, d2 - entity->radius) : d2;
            if (inside) {
                // Past the budget the entity stays listed but unmarked, and the tile's other objects wait.
                if (!m_visibleObjects.Push(entity)) break;
                entity->drawn = 1;
                entity->distance = TableSqrt(v);
                if (mainView) entity->Shown(m_engine, entity->distance);
            } else if (mainView && v <= kUpdateReachSq) {
                entity->Update(m_engine->EngineTime());
            }
        }
        // Billboards are considered only on tiles whose depth is within the engine's billboard
        // distance.
        if (visible.depth <= m_engine->BillboardDistance())
            for (lists.billboards.MoveFirst(); CZPH_Billboard* billboard = lists.billboards.GetCursorItem();
                 lists.billboards.MoveNext()) {
                if (billboard->drawn || !frustum.TestSphere(billboard->centre, billboard->radius)) continue;
                if (!m_visibleBillboards.Push(billboard)) break;
                billboard->drawn = 1;
                billboard->distance = DistanceSq(billboard->centre, m_cameraPosition);
            }
        for (lists.lights.MoveFirst(); CZPH_SceneLight* light = lists.lights.GetCursorItem(); lists.lights.MoveNext())
            if (!(light->flags & kLightNotByWalk)) m_lightList.AddLight(light, timeOfDay);
        if (!mainView) continue;
        for (lists.spawners.MoveFirst(); CZPH_AmbientSpawner* spawner = lists.spawners.GetCursorItem();
             lists.spawners.MoveNext()) {
            // kActive keeps a spawner that is reached from several tiles to one spawn per frame;
            // EndWalk clears it, so a spawner that stays visible spawns again each main-view
            // frame.
            if (spawner->flags & kActive) continue;
            spawner->flags |= kActive;
            world.Spawn(*spawner);
            m_nearSpawners.Push(spawner);
        }
    }
}

void CZPH_LandscapeScene::EndWalk() {
    if (m_viewMode == 0) {
        CZPH_SceneWorldServices& world = m_engine->World();
        // Each playing sound the walk did not touch this frame is stopped, loses kActive and
        // leaves the playing list.
        std::erase_if(m_playingSounds, [&](CZPH_SceneSound* sound) {
            if (sound->flags & kTouched) return false;
            world.StopSound(*sound);
            sound->flags &= ~kActive;
            return true;
        });
        // The touched marks are cleared only after the sweep, which reads them.
        for (uint32_t i = 0; i < m_nearSounds.Count(); ++i) (*m_nearSounds.SlotAt(i))->flags &= ~kTouched;
        m_nearSounds.Clear();
        for (uint32_t i = 0; i < m_nearSpawners.Count(); ++i) (*m_nearSpawners.SlotAt(i))->flags &= ~kActive;
        m_nearSpawners.Clear();
    }
    // The quad batches are cleared in every view mode, not only the main one.
    ClearQuadBatches();
}
