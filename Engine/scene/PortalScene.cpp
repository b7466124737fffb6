/*
 * Loads, unloads and rebuilds the device buffers of a portal scene. Load reads the header, refuses
 * versions below 5 and landscapes, keeps the bounds for the cell grid and reads the lightmap file
 * beside the scene, then WalkChunks hands each chunk to ReadKindChunk. The brush chunk must come
 * before the cell chunk and the cell chunk before the portal chunk. Clusters, placement, lighting
 * and device buffers are built only after every chunk has been read. Unload releases the device
 * buffers and the per-frame lists before the brushes and cells they point into.
 */
#include "Engine/scene/PortalScene.h"

#include "Engine/core/PathNames.h"
#include "platform/core/ByteIO.h"
#include "platform/core/Clock.h"
#include "renderer/Renderer.h"

#include <cstdio>

using namespace plat;

namespace {

constexpr char kLightmapShader[] = "lmap.ush";
constexpr char kCollisionProgress[] = "Loading Collision Data";

// Only S_OK counts as read; any other result marks the chunk failed, including success codes.
CZPH_Scene::KindChunk Outcome(HRESULT hr) {
    return hr == S_OK ? CZPH_Scene::KindChunk::kRead : CZPH_Scene::KindChunk::kFailed;
}

} // namespace

CZPH_PortalScene::CZPH_PortalScene() {
    m_opaqueBrushes.Reserve(kListBudget);
    m_blendedBrushes.Reserve(kListBudget);
    m_rayObjects.Reserve(kRayBudget);
    m_rayCells.Reserve(kRayBudget);
    ResetFades();
}

void CZPH_PortalScene::ResetFades() {
    // Both light fades restart at mid grey, (0.5, 0.5, 0.5).
    for (CZPH_SmoothedVector3& fade : m_fades) fade.Reset(Vector3(0.5f, 0.5f, 0.5f));
}

// The qualified call names this class's Unload directly.
CZPH_PortalScene::~CZPH_PortalScene() { CZPH_PortalScene::Unload(); }

int32_t CZPH_PortalScene::TestSegment(const Vector3& from, const Vector3& to, float limit) {
    return SegmentTest(from, to, limit, 0);
}

int32_t CZPH_PortalScene::FindObjectAt(const Matrix4& m, uint32_t roleMask) {
    return CZPH_CollisionMesh::BoxAtPoint(m, roleMask);
}

void CZPH_PortalScene::OnDeviceLost() {
    if (m_renderer) m_brushes.ReleaseBatches(m_renderer);
}

void CZPH_PortalScene::OnDeviceReset() {
    if (!m_renderer) return;
    // A failed build only warns, and the scene stays loaded without device buffers.
    if (FAILED(m_brushes.BuildBatches(m_renderer, m_engine->UseVbWorkaround() != 0, Looks())))
        m_engine->Print("WARNING::Failed to create VB for scene!\n");
}

HRESULT CZPH_PortalScene::Load(const char* path, const uint8_t* image, size_t size) {
    // The shader is fetched only when none is held; Unload gives it back and clears the pointer.
    if (!m_lightmapShader && m_renderer) m_lightmapShader = m_renderer->UserShaders().Get(kLightmapShader);
    BeginLoad(kLoadSteps);
    SetScenePath(path);
    int32_t kind = 0;
    if (ReadHeader(image, size, kind) != S_OK) return E_FAIL;
    ByteReader r(image, size);
    // The version is the header's second 32-bit word.
    r.Skip(4);
    const uint32_t version = r.U32();
    if (version < kOldestVersion) {
        LoadState().Printf("ERROR::Scene Version is %d, Any scene below Version 5 is not supported!\n",
                           static_cast<int>(version));
        return E_FAIL;
    }
    if (kind == kKindLandscape) {
        m_engine->Print("ERROR::Loading a landscape using portal system!\n");
        return E_FAIL;
    }
    // Kind 1 is the open sky, with m_enclosed 0; every other kind that passed the checks is
    // enclosed.
    m_enclosed = kind == kKindOpenSky ? 0 : 1;
    m_version = version;
    m_kind = kind;
    // With 8 bytes already read, skipping kSceneBoundsOffset - 8 = 64 puts the reader at byte 72,
    // where the six bound floats start.
    r.Skip(kSceneBoundsOffset - 8);
    float bounds[6];
    for (float& b : bounds) b = r.F32();
    m_grid.SetBounds(bounds);

    ReadLightmaps();
    if (WalkChunks(image, size, version) != S_OK) return E_FAIL;

    // Clusters need the sorted cell brushes and the brush bounds, so they wait until every chunk
    // is read. The sky is created only under an open sky.
    m_cells.BuildClusters(m_brushes.Brushes());
    PlaceObjects();
    Update();
    OnDeviceReset();
    if (m_enclosed == 0) CreateSky();
    ResetFades();
    m_loaded = 1;
    return S_OK;
}

void CZPH_PortalScene::ReadLightmaps() {
    char lightmapPath[kPathSize] = {};
    // The lightmap path is the scene path with its extension changed to LMP, cut to kPathSize if
    // longer.
    std::snprintf(lightmapPath, sizeof lightmapPath, "%s", ScenePath());
    SetFileExt(lightmapPath, sizeof lightmapPath, "LMP");
    m_lightmaps.SetRenderer(m_renderer);
    m_lightmaps.Read(lightmapPath);
}

CZPH_Scene::KindChunk CZPH_PortalScene::ReadKindChunk(int32_t id, const uint8_t* body, size_t size, uint32_t version) {
    switch (id) {
    case kBrushChunk:
        CountChunk();
        return Outcome(m_brushes.Read(LoadState(), m_renderer, Looks(), body, size, version));
    case kCellChunk:
        CountChunk();
        // The brushes read so far go in; with no brush chunk before it, ReadCells fails.
        if (m_cells.ReadCells(LoadState(), body, size, m_brushes.Brushes(), m_brushes.Count()) != S_OK)
            return KindChunk::kFailed;
        // The grid is built right after the cells, from their boxes and the bounds SetBounds took
        // from the header.
        if (m_grid.Build(m_cells) != S_OK) {
            m_engine->Print("\tERROR::Scene bounds give more than 16777216 cell grid squares!\n");
            return KindChunk::kFailed;
        }
        return KindChunk::kRead;
    case kPortalChunk:
        CountChunk();
        return Outcome(m_cells.ReadPortals(LoadState(), body, size));
    case kCollisionChunk:
        CountChunk();
        return Outcome(ReadCollisionGrid(body, size));
    // Chunk 17 is claimed but not read, and any other id is answered kNotMine.
    case kSkippedChunk: return KindChunk::kSkipped;
    default: return KindChunk::kNotMine;
    }
}

HRESULT CZPH_PortalScene::ReadCollisionGrid(const uint8_t* body, size_t size) {
    const CZPH_PortalLoad load = LoadState();
    load.Progress(kCollisionProgress, 0.0f);
    m_engine->Print("Reading collision data...\n");
    const uint32_t start = GetTickCount();
    // The grid is read against the brushes' faces and count, so it also depends on the brush
    // chunk.
    if (ReadGrid(body, size, m_brushes.Faces().data(), m_brushes.Count()) != S_OK) {
        load.Printf("\t%s\n", LastError().c_str());
        return E_FAIL;
    }
    load.Finish(kCollisionProgress, 100.0f, "Finish Reading Colllision Data! (%f)\n", start);
    return S_OK;
}

int32_t CZPH_PortalScene::Unload() {
    // Device buffers go first, while the renderer and the brushes are still there.
    OnDeviceLost();
    m_lightmaps.Release();
    m_grid.Clear();
    if (m_lightmapShader && m_renderer) m_renderer->UserShaders().Release(m_lightmapShader);
    m_lightmapShader = nullptr;
    CZPH_CollisionMesh::Clear();
    // The per-frame lists point into the brushes and cells freed below.
    m_opaqueBrushes.Clear();
    m_blendedBrushes.Clear();
    m_rayObjects.Clear();
    m_rayCells.Clear();
    m_brushes.Release(m_renderer);
    m_cells.Clear();
    // The map holds cell indices per entity, which name nothing once the cells are cleared.
    m_otherCells.clear();
    m_enclosed = 0;
    ResetFades();
    return CZPH_Scene::Unload();
}
