/*
 * Renders one terrain chunk from straight above into an offscreen target, then copies it into a
 * system-memory surface that the caller keeps: white ground with the chunk's objects in black.
 * BakeTargets owns the temporary texture, target and shader, and releases them on every return.
 * The renderer's view, projection levels, render target and draw context are saved or reset around
 * the frame, and the objects' drawn flags are cleared again. CollectChunkObjects gathers the
 * objects of one chunk's tiles into the visible list, and its caller must clear the flags it sets.
 */
#include "Engine/model/Model.h"
#include "Engine/scene/LandscapeScene.h"
#include "platform/gfx/D3DX.h"
#include "renderer/RenderMatrices.h"
#include "renderer/Renderer.h"

#include <cstring>
#include <memory>

using namespace plat;

namespace {

constexpr const char* kBakeTarget = "$ZPH$TerShadowRen";
constexpr const char* kGroundShader = "NoTex2.ush";
constexpr const char* kProxyModel = "x.zpm";
// The eye height above the ground, from which the camera looks straight down.
constexpr float kBakeHeight = 24000.0f + 10.0f;
constexpr float kBakeFar = 50000.0f;
constexpr float kTurn = 0.0872665f;                        // 5 degrees
constexpr float kCollectedDistance = 100.0f;
constexpr float kDrawDistance = 2000.0f;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kOpaqueBlack = 0xFF000000;
constexpr uint32_t kBakeFormat = D3DFMT_R5G6B5;
constexpr uint32_t kDepthFormat = D3DFMT_D16;
constexpr uint32_t kRenderTargetUse = 1;

// What the bake makes and gives back on every path.
struct BakeTargets {
    explicit BakeTargets(CZPH_Renderer& r) : renderer(r) {}

    CZPH_Renderer& renderer;
    CZPH_Texture* texture = nullptr;
    RenderTarget target;
    CZPH_UserShader* shader = nullptr;

    // GetSurfaceLevel added a reference to the colour surface, so that surface is released here
    // before the target itself.
    ~BakeTargets() {
        if (target.colour) target.colour->Release();
        target.colour = nullptr;
        renderer.ReleaseRenderTarget(&target, false);
        if (texture) renderer.TextureManager().Release(texture);
        if (shader) renderer.UserShaders().Release(shader);
    }
};

} // namespace

void CZPH_LandscapeScene::CollectChunkObjects(uint32_t firstTile, float distance) {
    const uint32_t n = m_grid.TilesPerSide();
    // Tile rows within a chunk lie n tiles apart in the grid, starting at the chunk's first tile.
    for (uint32_t i = 0; i < CZPH_TerrainGrid::kTilesPerChunk; ++i)
        for (uint32_t j = 0; j < CZPH_TerrainGrid::kTilesPerChunk; ++j) {
            auto& objects = m_objects.Tile(firstTile + i * n + j).objects;
            for (objects.MoveFirst(); CZPH_SceneEntity* entity = objects.GetCursorItem(); objects.MoveNext()) {
                // The drawn flag keeps an object listed in several tiles from being pushed twice.
                // Skipped objects never enter the list.
                if (entity->drawn || (entity->flags & kEntitySkip)) continue;
                // Past the budget the tile's other objects wait.
                if (!m_visibleObjects.Push(entity)) break;
                entity->drawn = 1;
                entity->distance = distance;
            }
        }
}

HRESULT CZPH_LandscapeScene::BakeChunkShadow(int32_t column, int32_t row, IDirect3DSurface9** out, uint32_t size,
                                             bool proxies) {
    const int32_t chunks = static_cast<int32_t>(m_grid.ChunksPerSide());
    // Bad arguments return before *out is touched. Past this check every failure leaves *out null,
    // or releases it.
    if (!out || !m_renderer || !m_engine || column < 0 || row < 0 || column >= chunks || row >= chunks) return E_FAIL;
    *out = nullptr;
    IDirect3DDevice9* device = m_renderer->Device();
    if (!device) return E_FAIL;
    device->EvictManagedResources();

    BakeTargets made(*m_renderer);
    auto* record = new CZPH_Texture{};
    std::strcpy(record->name, kBakeTarget);
    record->width = record->height = static_cast<uint16_t>(size);
    record->mipLevels = 1;
    record->format = kBakeFormat;
    record->flags = kRenderTargetUse;
    record->usage = D3DUSAGE_RENDERTARGET;
    // A texture record the manager cannot create ends the bake before any target exists.
    if (m_renderer->TextureManager().CreateTexture(record, 1) < 0) return E_FAIL;
    made.texture = record;
    made.target.width = made.target.height = size;
    made.target.depthFormat = kDepthFormat;
    made.target.flags = kTargetDepth;
    // Any failure here returns E_FAIL, and made releases whatever has been created so far. The
    // output surface is created last, in the system-memory pool, so the render target can be
    // copied into it.
    if (FAILED(m_renderer->CreateRenderTarget(&made.target, false)) || !record->Texture2D() ||
        FAILED(record->Texture2D()->GetSurfaceLevel(0, &made.target.colour)) ||
        FAILED(device->CreateOffscreenPlainSurface(size, size, static_cast<D3DFORMAT>(kBakeFormat), D3DPOOL_SYSTEMMEM, out, nullptr)))
        return E_FAIL;

    // The view and every projection level are saved here and restored after the frame.
    const Matrix4 view = m_renderer->ViewMatrix();
    D3DMATRIX projections[CZPH_RenderStateCache::kProjectionLevels];
    for (int32_t k = 0; k < CZPH_RenderStateCache::kProjectionLevels; ++k) projections[k] = m_renderer->StateCache().Projection(k);
    m_renderer->SetRenderTarget(&made.target);

    // Straight down on the chunk's middle, +z up the target: texel row 0 at the chunk's largest z.
    const Vector3& origin = m_grid.Origin();
    // With 4 chunks a side, column 1 and row 0 put the eye at origin.x + 1.5 edges and origin.z +
    // 3.5 edges, over the chunk of largest z.
    const Vector3 eye(origin.x + (static_cast<float>(column) + 0.5f) * CZPH_TerrainGrid::kChunkEdge, kBakeHeight,
                      origin.z + (static_cast<float>(chunks - row - 1) + 0.5f) * CZPH_TerrainGrid::kChunkEdge);
    Matrix4 look;
    BuildLookAtMatrix(look, eye, Vector3(eye.x, 0.0f, eye.z), Vector3(0.0f, 0.0f, 1.0f));
    m_renderer->SetViewMatrix(look);
    D3DXMATRIX ortho;
    // An orthographic box one chunk edge wide and high makes the target cover exactly that chunk,
    // down from the eye height to far.
    D3DXMatrixOrthoLH(&ortho, CZPH_TerrainGrid::kChunkEdge, CZPH_TerrainGrid::kChunkEdge, 1.0f, kBakeFar);
    Matrix4 projection;
    std::memcpy(projection.m, ortho.m, sizeof projection.m);
    m_renderer->SetProjection(projection, true);
    made.shader = m_renderer->UserShaders().Get(kGroundShader);

    m_renderer->BeginFrame(kWhite, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
    m_renderer->PushMatrix(Matrix4(true));
    Update();
    m_renderer->SetDrawLayer(0);
    DrawContext& context = m_renderer->Context();
    context.userShader = nullptr;
    context.textureFactor = kWhite;
    const uint32_t chunk = static_cast<uint32_t>(row * chunks + column);
    const uint32_t first = m_grid.FirstTileOfChunk(chunk), n = m_grid.TilesPerSide();
    for (uint32_t i = 0; i < CZPH_TerrainGrid::kTilesPerChunk; ++i)
        for (uint32_t j = 0; j < CZPH_TerrainGrid::kTilesPerChunk; ++j) {
            const uint32_t tile = first + i * n + j;
            // Streaming around each tile's centre loads its chunk; a tile whose vertices are still
            // missing is not drawn.
            StreamChunks(m_grid.TileCentre(tile));
            if (!m_grid.TileVertices(tile)) continue;
            DrawDesc desc = TileDesc(tile, 0);
            desc.userShader = made.shader;
            m_renderer->QueueScreenItem(&desc);
        }

    // The objects are drawn untextured with an opaque black factor, which makes them black shapes
    // on the white ground.
    context.userShader = m_shaders[kShaderNoTex];
    context.textureFactor = kOpaqueBlack;
    m_visibleObjects.Clear();
    CollectChunkObjects(first, kCollectedDistance);
    auto proxy = std::make_unique<CZPH_Model>(m_renderer->TextureManager().FileLocator(), m_renderer);
    // Proxies are used only when asked for and when the model loads; otherwise each object renders
    // itself.
    const bool withProxies = proxies && proxy->Load(kProxyModel, 0, nullptr, 0) == S_OK;
    Matrix4 turn;
    turn.RotationZ(kTurn);
    for (uint32_t k = m_visibleObjects.Count(); k-- > 0;) {
        CZPH_SceneEntity* entity = *m_visibleObjects.SlotAt(k);
        if (withProxies) {
            m_renderer->PushMatrix(entity->world);
            proxy->QueueMeshes();
            continue;
        }
        const Matrix4 kept = entity->world;
        // Each object's world matrix is turned 5 degrees about z for its draw, then restored. Its
        // drawn flag, set by the collection, is cleared first.
        MatrixMultiply(entity->world, turn, kept);
        entity->drawn = 0;
        entity->Render(m_engine, kDrawDistance);
        entity->world = kept;
    }

    m_renderer->EndFrame(0.0f);
    m_renderer->SetViewMatrix(view);
    for (int32_t k = 0; k < CZPH_RenderStateCache::kProjectionLevels; ++k) m_renderer->StateCache().Projection(k) = projections[k];
    m_renderer->RestoreRenderTarget();
    context.userShader = nullptr;
    context.textureFactor = kWhite;
    // The proxy path never clears drawn, so every collected object is cleared here before the list
    // empties.
    for (uint32_t k = 0; k < m_visibleObjects.Count(); ++k) (*m_visibleObjects.SlotAt(k))->drawn = 0;
    m_visibleObjects.Clear();
    // The finished target is copied into the caller's surface. If the copy fails, that surface is
    // released and *out is null.
    if (FAILED(device->GetRenderTargetData(made.target.colour, *out))) {
        (*out)->Release();
        *out = nullptr;
        return E_FAIL;
    }
    return S_OK;
}
