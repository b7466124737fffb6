/*
 * Draws character shadows on the ground triangles around each caster in the mode held in m_mode.
 * Blob mode lays a shadow texture under each caster, faded by distance. Projected mode flattens
 * casters along the smoothed light into 4 x 4 cells of a temporary target, blurs them into the
 * shadow target and maps that onto the ground; the third mode draws none. Each frame the caller
 * runs ResetCasters, AddCaster, Render and then RenderCasterShadows. Render sorts casters nearest
 * first and fills m_draws, whose vertices are taken in order from the shared m_vertices pool
 * through m_used, and projected mode drops to blob whenever its targets cannot be made.
 */
#include "Engine/world/ShadowRenderer.h"

#include "Engine/character/CharBase.h"
#include "Engine/model/AnimInstance.h"
#include "Engine/scene/SceneCollision.h"
#include "renderer/ImageFiles.h"
#include "renderer/RenderMatrices.h"
#include "renderer/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Vertex formats passed as fvf for CZPH_ShadowVertex and CZPH_BlurVertex draws.
constexpr uint32_t kReceiverFormat = 0x252;
constexpr uint32_t kBlurFormat = 0x444;
constexpr uint16_t kReceiverStage = 11;
constexpr float kPi = 3.14159265358979f;
// The 512-pixel target divided into 4 cells a side.
constexpr float kCellPixels = 128.0f;
// Pushed as the blur pixel shader's constant, but only when pixel shaders are used.
constexpr float kBlurConstant[4] = {0.5f, 0.5f, 0.5f, 1.0f};

const plat::D3DMATERIAL9 kReceiverMaterial = [] {
    plat::D3DMATERIAL9 m{};
    m.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    m.Ambient = {1.0f, 1.0f, 1.0f, 1.0f};
    return m;
}();

Matrix4 Multiply(const Matrix4& a, const Matrix4& b) {
    Matrix4 out;
    MatrixMultiply(out, a, b);
    return out;
}

Matrix4 Rows(const float (&r)[4][4]) {
    Matrix4 m;
    std::memcpy(m.m, r, sizeof m.m);
    return m;
}

} // namespace

// The light starts pointing straight down; FillTables precomputes the cell matrices, the border
// matrix and the blur quad.
CZPH_ShadowRenderer::CZPH_ShadowRenderer() {
    m_light.Reset({0.0f, -1.0f, 0.0f});
    m_light.rate = 0.8f;
    FillTables();
}

CZPH_ShadowRenderer::~CZPH_ShadowRenderer() { Release(); }

// Wider half-extents give smaller scales: v 10 gives 1.8, and v 100, the callers' cap, gives about
// 0.2.
float CZPH_ShadowRenderer::BlobScale(float v) { return v >= 25.0f ? 1.0f - (v - 25.0f) * 0.01064f : 3.0f - v * 0.12f; }

// Rows built from the facing's x and z turn the texture with the character and scale it by su and
// sv; a unit facing with su and sv at 1 gives a pure rotation.
Matrix4 CZPH_ShadowRenderer::Turn(float fx, float fz, float su, float sv) {
    const float rows[4][4] = {{fz * su, fx * sv, 0, 0}, {-fx * su, fz * sv, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    return Rows(rows);
}

Matrix4 CZPH_ShadowRenderer::LookDown(const Vector3& at) const {
    Matrix4 view(true);
    BuildLookAtMatrix(view, {at.x, at.y + 1000.0f, at.z}, {at.x, at.y + 990.0f, at.z}, {0.0f, 1.0f, 0.0f});
    return view;
}

void CZPH_ShadowRenderer::FillTables() {
    Matrix4 p(true);
    // Each cell matrix applies the same projection with a -2.15 scale and an offset to the centre
    // of cell (c, r); cell 5 (r 1, c 1) is centred at 0.375, 0.375.
    BuildPerspectiveOffset(p, kPi / 4.0f, 1.0f, 1.0f, 500.0f, 0.0f, 0.0f, 64.0f, 64.0f);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            const float rows[4][4] = {{-2.15f, 0, 0, 0}, {0, -2.15f, 0, 0}, {0, 0, 0, 0},
                                      {0.25f * static_cast<float>(c) + 0.125f, 0.25f * static_cast<float>(r) + 0.125f, 1, 1}};
            m_cells[4 * r + c] = Multiply(p, Rows(rows));
        }
    // The border matrix spans the whole texture, centred near 0.5, at a -8 scale.
    const float border[4][4] = {{-8, 0, 0, 0}, {0, -8, 0, 0}, {0, 0, 0, 0}, {0.5f, 0.51f, 1, 1}};
    m_borderMatrix = Multiply(p, Rows(border));

    // Two triangles that cover the 512 x 512 target in screen pixels.
    const float corners[6][2] = {{0, 0}, {512, 0}, {0, 512}, {0, 512}, {512, 0}, {512, 512}};
    constexpr float kTexel = 1.0f / 512.0f;
    for (int i = 0; i < 6; ++i) {
        CZPH_BlurVertex& v = m_blur[i];
        v.x = corners[i][0];
        v.y = corners[i][1];
        v.z = 1.0f;
        v.rhw = 1.0f;
        v.colour = 0x7FFFFFFFu;
        // Base coordinates are scaled by 1 - 1/512 so the one-texel shifts below stay within 0 to
        // 1; at corner 512 the shifted u is exactly 1. The four stages read the four texels of a 2
        // x 2 block.
        const float u = corners[i][0] / 512.0f * (1.0f - kTexel);
        const float w = corners[i][1] / 512.0f * (1.0f - kTexel);
        const float shift[4][2] = {{0, 0}, {kTexel, kTexel}, {0, kTexel}, {kTexel, 0}};
        for (int s = 0; s < 4; ++s) {
            v.uv[s][0] = u + shift[s][0];
            v.uv[s][1] = w + shift[s][1];
        }
    }
}

// Only the value changes here; Render later creates or releases the targets to match.
bool CZPH_ShadowRenderer::SetMode(uint32_t mode) {
    if (mode > kOff) return false;
    m_mode = mode;
    return true;
}

void CZPH_ShadowRenderer::Init(CZPH_ShadowEngine* engine, CZPH_Renderer* renderer) {
    // Whatever a previous Init held is released first.
    Release();
    m_engine = engine;
    m_renderer = renderer;
    // Without a renderer only the engine is stored and nothing is loaded.
    if (!renderer) return;
    CZPH_UserShaderCache& shaders = renderer->UserShaders();
    m_blobShader = shaders.Get("mod.USH");
    m_receiverShader = shaders.Get("shdmod.USH");
    m_casterShader = shaders.Get("ShdMap.USH");
    m_blurShader = shaders.Get("shdmy.USH");
    m_blobTexture = renderer->TextureManager().GetTexture("shadow.tga", 5, 1, 0, 0);
    m_border = renderer->TextureManager().GetTexture("border.tga", 5, 1, 0, 0);
    for (CZPH_ShadowVertex& v : m_vertices) {
        // BuildBlob and BuildReceivers later rewrite the colour of each vertex they use.
        v.nx = v.ny = v.nz = 1.0f;
        v.colour = 0xFFFFFFFFu;
    }
    // Every draw defaults to the blob texture and shader; Render sets both per mode before each
    // use.
    for (DrawDesc& d : m_draws) {
        d = DrawDesc{};
        d.material = &kReceiverMaterial;
        d.primitiveType = plat::D3DPT_TRIANGLELIST;
        d.fvf = kReceiverFormat;
        d.stride = sizeof(CZPH_ShadowVertex);
        d.stageShader = kReceiverStage;
        d.textures.textures[0] = m_blobTexture;
        d.textures.count = 1;
        d.userShader = m_blobShader;
    }
    if (m_mode == kProjected && CreateTargets() < 0) m_mode = kBlob;
    m_blurDesc = DrawDesc{};
    m_blurDesc.primitiveType = plat::D3DPT_TRIANGLELIST;
    m_blurDesc.vertices = m_blur;
    m_blurDesc.vertexCount = 6;
    m_blurDesc.primitiveCount = 2;
    m_blurDesc.fvf = kBlurFormat;
    m_blurDesc.stride = sizeof(CZPH_BlurVertex);
    // m_blurDesc is rebuilt after CreateTargets bound its stages, so the temp target is bound
    // again here; it is null unless targets were made.
    for (int s = 0; s < 4; ++s) m_blurDesc.textures.textures[s] = m_tempTarget;
    m_blurDesc.textures.count = 4;
}

void CZPH_ShadowRenderer::Release() {
    // Shaders and textures are returned only through a renderer; without one the pointers are left
    // as they are.
    if (m_renderer) {
        for (CZPH_UserShader** s : {&m_blobShader, &m_receiverShader, &m_casterShader, &m_blurShader}) {
            if (*s) m_renderer->UserShaders().Release(*s);
            *s = nullptr;
        }
        for (CZPH_Texture** t : {&m_border, &m_blobTexture}) {
            if (*t) m_renderer->TextureManager().Release(*t);
            *t = nullptr;
        }
    }
    ReleaseTargets();
}

CZPH_Texture* CZPH_ShadowRenderer::MakeTarget(const char* name) {
    auto* record = new CZPH_Texture;
    std::strncpy(record->name, name, sizeof record->name - 1);
    record->width = record->height = kTargetSize;
    record->mipLevels = 1;
    record->flags = kTexture2D;
    record->format = plat::D3DFMT_R5G6B5;
    record->usage = plat::D3DUSAGE_RENDERTARGET;
    // A record whose texture cannot be made is released, and freed, by the texture manager itself.
    return m_renderer->TextureManager().CreateTexture(record, 1) < 0 ? nullptr : record;
}

plat::HRESULT CZPH_ShadowRenderer::CreateTargets() {
    // A missing renderer or device fails without touching the mode, while a device lacking the
    // caps bit drops projected mode to blob.
    if (!m_renderer || !m_renderer->Device()) return plat::E_FAIL;
    if (!(m_renderer->Caps().DevCaps & kRenderTargetCaps)) {
        if (m_mode == kProjected) m_mode = kBlob;
        return plat::E_FAIL;
    }
    // Managed resources are evicted before the two render-target textures are made.
    m_renderer->Device()->EvictManagedResources();
    m_shadowTarget = MakeTarget("$ZPH$ShadowRen");
    // The temp target is made only once the shadow target exists.
    m_tempTarget = m_shadowTarget ? MakeTarget("$ZPH$ShadowRenTemp") : nullptr;
    m_target = RenderTarget{};
    m_target.width = m_target.height = kTargetSize;
    m_target.depthFormat = plat::D3DFMT_D16;
    m_target.flags = kTargetDepth;
    bool ok = m_tempTarget && m_renderer->CreateRenderTarget(&m_target, true) >= 0;
    // Each target's top surface is filled white. Any failure, from either texture or from the
    // render target, releases everything and falls back to blob.
    for (CZPH_Texture* t : {m_shadowTarget, m_tempTarget}) {
        plat::IDirect3DSurface9* surface = nullptr;
        if (!ok || !t->Texture2D() || t->Texture2D()->GetSurfaceLevel(0, &surface) < 0) {
            ok = false;
            break;
        }
        FillSurface(m_renderer->Device(), surface, 0xFFFFFFFFu, 2);
        surface->Release();
    }
    if (!ok) {
        ReleaseTargets();
        m_mode = kBlob;
        return plat::E_FAIL;
    }
    // The blur quad samples the temp target in all four stages.
    for (int s = 0; s < 4; ++s) m_blurDesc.textures.textures[s] = m_tempTarget;
    return plat::S_OK;
}

void CZPH_ShadowRenderer::ReleaseTargets() {
    if (!m_renderer) return;
    for (CZPH_Texture** t : {&m_shadowTarget, &m_tempTarget}) {
        if (*t) m_renderer->TextureManager().Release(*t);
        *t = nullptr;
    }
    if (m_target.depth || m_target.colour) m_renderer->ReleaseRenderTarget(&m_target, true);
    m_target = RenderTarget{};
    // The blur stages are cleared so they never name a released texture.
    for (int s = 0; s < 4; ++s) m_blurDesc.textures.textures[s] = nullptr;
}

void CZPH_ShadowRenderer::RestoreTargets() {
    // Targets are remade only by a projected renderer that already had them.
    if (m_mode != kProjected || !m_shadowTarget) return;
    ReleaseTargets();
    CreateTargets();
}

void CZPH_ShadowRenderer::ResetCasters() {
    // Also rewinds the vertex pool and the draw list for the new frame.
    m_casterCount = 0;
    m_used = 0;
    m_drawCount = 0;
}

void CZPH_ShadowRenderer::AddCaster(CZPH_CharBase* character, float distance) {
    // Casters are refused without a word when shadows are off, when they are beyond kRange or the
    // engine's character range, or when there is no collision. They are also refused when hidden,
    // not casting, wider than kLargeCaster on x or z, or past the 100th.
    if (m_mode == kOff || !character || distance > kRange || !m_collision || m_casterCount >= kMaxCasters) return;
    if (m_engine && distance > m_engine->CharacterRange()) return;
    if (character->DontRenderChar || !character->CastShadow) return;
    if (character->Model) {
        const float* half = character->Model->BoxHalf();
        if (half[0] > kLargeCaster || half[2] > kLargeCaster) return;
    }
    m_casters[m_casterCount].character = character;
    m_casters[m_casterCount++].distance = distance;
}

uint32_t CZPH_ShadowRenderer::Collect(const Vector3& centre) {
    uint32_t triangles = 0;
    // The collision writes triangles into the room left after m_used, and the count is capped to
    // what fits: with m_used at 2994, 6 vertices remain, so at most 2 triangles count.
    m_collision->CollectTriangles(centre, kReceiverRadius, &m_vertices[m_used].x, kVertices - m_used, triangles);
    return std::min(triangles, (kVertices - m_used) / 3);
}

void CZPH_ShadowRenderer::BuildBlob(const Matrix4& world, float sx, float sz, float distance) {
    if (m_drawCount >= kMaxBlobs || distance > kRange) return;
    // The position comes from the translation row, and the facing from the x and z of row 2.
    const Vector3 at{world.m[3][0], world.m[3][1], world.m[3][2]};
    const uint32_t n = Collect(at);
    Blob& blob = m_blobs[m_drawCount];
    blob.fx = world.m[2][0];
    blob.fz = world.m[2][2];
    // The half-extents are stretched, x by 0.8 and z by 1.1, and capped at 100 before BlobScale.
    blob.su = BlobScale(std::min(sx * 0.8f, 100.0f));
    blob.sv = BlobScale(std::min(sz * 1.1f, 100.0f));
    DrawDesc& d = m_draws[m_drawCount];
    d.vertices = &m_vertices[m_used];
    d.vertexCount = 3 * n;
    d.primitiveCount = n;
    d.centre = at;
    // Alpha falls linearly with distance to 0 at 2500 (kRange); a distance of 1250 gives 0.5,
    // stored as 127 in the top byte over white.
    const float fade = 1.0f - distance * 0.0004f;
    const uint32_t alpha = fade > 0.0f ? static_cast<uint32_t>(std::min(fade, 1.0f) * 255.0f) : 0u;
    for (uint32_t v = 0; v < 3 * n; ++v) m_vertices[m_used + v].colour = alpha << 24 | 0x00FFFFFFu;
    m_used += 3 * n;
    ++m_drawCount;
}

void CZPH_ShadowRenderer::BuildReceivers(int32_t i) {
    CZPH_ShadowCaster& caster = m_casters[i];
    caster.texture0.SetIdentity();
    const Matrix4& world = caster.character->Matrix;
    const Vector3 at{world.m[3][0], world.m[3][1], world.m[3][2]};
    const uint32_t n = Collect(at);
    // The receiver's texture chain is the inverse view, then the look-down view above the caster
    // turned by its facing at a fixed 0.12 scale, then caster i's cell, or the border matrix for
    // the second stage.
    const Matrix4 t = Multiply(LookDown(at), Turn(world.m[2][0], world.m[2][2], 0.12f, 0.12f));
    const Matrix4 placed = Multiply(m_renderer->ViewInverse(), t);
    // i must stay below 16, the cell count; Render caps projected casters at kMaxProjected.
    caster.texture0 = Multiply(placed, m_cells[i]);
    caster.texture1 = Multiply(placed, m_borderMatrix);
    DrawDesc& d = m_draws[m_drawCount];
    d.vertices = &m_vertices[m_used];
    d.vertexCount = 3 * n;
    d.primitiveCount = n;
    d.centre = {at.x, at.y + 1000.0f, at.z};
    // Vertices not above feet (20 units over the caster's origin), NaN heights included, stay
    // black. Above it, grey rises by 0.02 x 255 a unit, so 25 units over gives 128 and 50 gives
    // 255.
    const float feet = at.y + 20.0f;
    for (uint32_t v = 0; v < 3 * n; ++v) {
        CZPH_ShadowVertex& vertex = m_vertices[m_used + v];
        if (!(vertex.y > feet)) {
            vertex.colour = 0xFF000000u;
            continue;
        }
        // Ground above the feet receives less shadow, none from 50 units up.
        const float grey = std::min(255.0f, std::round((vertex.y - feet) * 0.02f * 255.0f));
        const uint32_t g = static_cast<uint32_t>(grey);
        vertex.colour = 0xFF000000u | g << 16 | g << 8 | g;
    }
    m_used += 3 * n;
    ++m_drawCount;
}

void CZPH_ShadowRenderer::Render() {
    if (!m_engine) return;
    // The light updates every frame, even when nothing is drawn.
    m_light.Update(m_engine->EngineTime());
    if (!m_collision || !m_renderer) return;
    // The targets follow the mode: they are made lazily when projected mode lacks them and
    // released once the mode leaves projected.
    if (m_mode == kProjected && !m_shadowTarget) {
        if (CreateTargets() < 0) m_mode = kBlob;
    } else if (m_mode != kProjected && m_shadowTarget) {
        ReleaseTargets();
    }
    if (m_mode == kOff || m_casterCount == 0) return;
    // Casters are sorted nearest first, and stable_sort keeps the offer order among equal
    // distances. Only the first 32 blobs or 16 projected casters are drawn.
    std::stable_sort(m_casters, m_casters + m_casterCount,
                     [](const CZPH_ShadowCaster& a, const CZPH_ShadowCaster& b) { return a.distance < b.distance; });
    const int32_t count = std::min(m_casterCount, m_mode == kBlob ? kMaxBlobs : kMaxProjected);
    if (m_mode == kBlob) {
        for (int32_t i = 0; i < count; ++i) {
            CZPH_CharBase* character = m_casters[i].character;
            if (!character->Model) continue;
            float centre[3], half[3];
            character->Model->GetAnimBoundingBox(1, centre, half);
            Matrix4 world = character->Matrix;
            // The blob follows the model root's x and z while keeping the character matrix's
            // height and axes.
            world.m[3][0] = character->Model->RootMatrix().m[3][0];
            world.m[3][2] = character->Model->RootMatrix().m[3][2];
            // Sets up the draw that BuildBlob fills next.
            DrawDesc& d = m_draws[m_drawCount < kMaxBlobs ? m_drawCount : kMaxBlobs - 1];
            d.textures.textures[0] = m_blobTexture;
            d.textures.textures[1] = nullptr;
            d.textures.count = 1;
            d.userShader = m_blobShader;
            BuildBlob(world, half[0], half[2], m_casters[i].distance);
        }
        return;
    }
    if (m_shadowTarget) RenderProjected(count);
}

void CZPH_ShadowRenderer::RenderProjected(int32_t count) {
    CZPH_Renderer& r = *m_renderer;
    // Pixel shaders need version 1.1 and renderer flag bit 0 clear; without them the blur samples
    // 2 stages instead of 4.
    const bool pixelShader = r.PixelShaderVersion() >= 1.1f && !(r.RenderFlags() & 1);
    m_blurDesc.textures.count = pixelShader ? 4 : 2;
    plat::IDirect3DSurface9* surface = nullptr;
    // Casters draw into the temp target, which is cleared white first; the current view and
    // projection are saved to restore afterwards.
    m_tempTarget->Texture2D()->GetSurfaceLevel(0, &surface);
    m_target.colour = surface;
    r.SetRenderTarget(&m_target);
    const Matrix4 savedView = r.ViewMatrix();
    const Matrix4 savedProjection = FromD3D(r.StateCache().Projection(0));
    Matrix4 projection(true);
    BuildPerspectiveOffset(projection, kPi / 2.0f, 1.0f, 5.0f, 2000.0f, 0.0f, 0.0f, 512.0f, 512.0f);
    r.SetProjection(projection, false);
    r.BeginFrame(0xFFFFFFFFu, 1);
    for (int32_t i = 0; i < count; ++i) {
        CZPH_CharBase* character = m_casters[i].character;
        if (!character->Model) continue;
        Matrix4 inverse;
        character->Matrix.Inverse(inverse);
        const int32_t level = character->Model->CurrentLevel();
        // A model at level 0 is drawn at level 1 for its shadow and set back afterwards.
        if (level == 0) character->SetLod(1);
        // The light defaults to straight above. Casters within 80 units on x and z instead take
        // the smoothed light's x and z, turned into the caster's own space.
        float light[4] = {0.0f, 500.0f, 0.0f, 1.0f};
        const float* half = character->Model->BoxHalf();
        if (half[0] <= 80.0f && half[2] <= 80.0f) {
            Vector3 d;
            Vector3TransformNormal(d, inverse, {-500.0f * m_light.current.x, 0.0f, -500.0f * m_light.current.z});
            light[0] = d.x;
            light[2] = d.z;
        }
        Matrix4 flatten(true);
        // The caster, in its own space, is flattened onto the y = 0 plane along the light and
        // viewed from 200 units below.
        BuildShadowMatrix(flatten, Plane{0.0f, 1.0f, 0.0f, 0.0f}, light);
        Matrix4 look(true);
        BuildLookAtMatrix(look, {0.0f, -200.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
        r.SetViewMatrix(Multiply(Multiply(inverse, flatten), look));
        r.SetProjection(projection, false);
        r.BeginFrame(0, 0);
        r.Context().userShader = m_casterShader;
        r.SetDrawLayer(0);
        r.Context().textureFactor = 0;
        character->Render(0);
        // Cell i sits at row i / 4 and column i % 4, inset one pixel and 127 wide, so caster 5
        // draws at 129, 129. The viewport is set after Render queued the model and before
        // EndFrame.
        const int32_t row = i / 4, column = i % 4;
        plat::D3DVIEWPORT9 viewport{static_cast<plat::DWORD>(kCellPixels * static_cast<float>(column) + 1.0f),
                                    static_cast<plat::DWORD>(kCellPixels * static_cast<float>(row) + 1.0f), 127, 127,
                                    0.0f, 1.0f};
        if (r.Device()) r.Device()->SetViewport(&viewport);
        r.EndFrame(m_engine->EngineTime());
        if (level == 0) character->SetLod(level);
    }
    // With the casters drawn, the temp surface is released, and the shadow target takes the
    // blurred quad.
    if (surface) surface->Release();
    surface = nullptr;
    m_shadowTarget->Texture2D()->GetSurfaceLevel(0, &surface);
    m_target.colour = surface;
    r.SetRenderTarget(&m_target);
    r.BeginFrame(0, 0);
    r.SetDrawLayer(0);
    if (pixelShader) {
        r.Context().pixelEffect = 1;
        ParameterRecord constant;
        constant.words[0] = reinterpret_cast<uintptr_t>(kBlurConstant);
        r.EffectParameters().Push(constant);
    }
    r.Context().userShader = m_blurShader;
    r.Context().textureFactor = 0xFF505050u;
    r.QueueScreenItem(&m_blurDesc);
    r.EndFrame(m_engine->EngineTime());
    // The device keeps a bound pixel shader: everything drawn later would go through the blur.
    if (pixelShader) {
        r.Context().pixelEffect = 0;
        r.StateCache().SetPixelShader(nullptr);
    }
    if (surface) surface->Release();
    m_target.colour = nullptr;
    r.SetViewMatrix(savedView);
    r.SetProjection(savedProjection, false);
    r.RestoreRenderTarget();
    r.Context().userShader = nullptr;
    r.Context().textureFactor = 0xFFFFFFFFu;
    // Each caster then gets a receiver draw textured by the shadow target and the border.
    // BuildReceivers advances m_drawCount, which keeps draw k paired with caster k.
    for (int32_t i = 0; i < count; ++i) {
        DrawDesc& d = m_draws[m_drawCount];
        d.textures.textures[0] = m_shadowTarget;
        d.textures.textures[1] = m_border;
        d.textures.count = 2;
        d.userShader = m_receiverShader;
        BuildReceivers(i);
    }
}

void CZPH_ShadowRenderer::RenderCasterShadows() {
    if (m_mode == kOff || !m_renderer) return;
    CZPH_Renderer& r = *m_renderer;
    r.PushMatrix(Matrix4(true));
    for (int32_t k = 0; k < m_drawCount; ++k) {
        // Blob draws compute their texture matrix here from the stored centre and the Blob record
        // with the same index. Projected draws use the matrices that BuildReceivers stored on the
        // caster with the same index.
        if (m_mode == kBlob) {
            const Blob& blob = m_blobs[k];
            const Matrix4 placed = Multiply(Multiply(r.ViewInverse(), LookDown(m_draws[k].centre)),
                                            Turn(blob.fx, blob.fz, blob.su, blob.sv));
            r.TextureStack(0).Push(Multiply(placed, m_borderMatrix));
        } else {
            r.TextureStack(0).Push(m_casters[k].texture0);
            r.TextureStack(1).Push(m_casters[k].texture1);
        }
        r.QueueScreenItem(&m_draws[k]);
    }
    // Both texture stacks return to identity after the last shadow.
    r.TextureStack(0).Push(Matrix4(true));
    r.TextureStack(1).Push(Matrix4(true));
}
