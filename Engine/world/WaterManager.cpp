/*
 * Keeps world-space copies of water meshes and draws them with a planar reflection and ripple
 * quads. AddSurface transforms a mesh, finds its plane and mirror matrix, builds a ray tree and
 * registers a scene entity. Update ages the ripples, orders visible surfaces by camera distance
 * and, when reflection is on, renders the mirrored scene into a temp target and then a fade pass
 * into the target texture. Render queues the filled surfaces under a projective texture matrix.
 * SetReflectionMode, the render-target functions and FillSurface together switch each surface
 * between the reflection shader and its own material. Ripples move between a free list and an
 * active list over a fixed pool.
 */
#include "Engine/world/WaterManager.h"

#include "Engine/world/SceneObjectLink.h"
#include "Engine/world/WorldQuadBatch.h"
#include "platform/gfx/D3DX.h"
#include "renderer/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr uint32_t kTextureFlags = 5;
constexpr float kRippleLift = 0.05f;
constexpr float kReflectionLift = 55.2f;
constexpr uint32_t kFadeFormat = 0x244;
constexpr uint32_t kFadeStride = 36;

PlainVertex PlainOf(const CZPH_RenderMesh& mesh, uint32_t i) {
    // Tangent vertices drop their tangents, and their single uv set is copied into both uv0 and
    // uv1.
    if (!mesh.tangentFlag) return mesh.plain[i];
    const TangentVertex& t = mesh.tangents[i];
    PlainVertex v{};
    std::memcpy(v.position, t.position, sizeof v.position);
    std::memcpy(v.normal, t.normal, sizeof v.normal);
    v.diffuse = t.diffuse;
    std::memcpy(v.uv0, t.uv0, sizeof v.uv0);
    std::memcpy(v.uv1, t.uv0, sizeof v.uv1);
    return v;
}

} // namespace

// The pool is sized once and never resized, so the ripple pointers held by the lists stay valid.
CZPH_WaterManager::CZPH_WaterManager() : m_ripples(kRipples) {
    for (Ripple& r : m_ripples) m_freeRipples.PushBack(&r);
    m_visible.reserve(200);
    // Two triangles cover 256 by 256 with uv running 0..1 in both texture sets.
    const float corners[6][4] = {{0, 0, 0, 0}, {256, 0, 1, 0}, {0, 256, 0, 1}, {0, 256, 0, 1}, {256, 0, 1, 0}, {256, 256, 1, 1}};
    for (uint32_t i = 0; i < 6; ++i)
        m_fade[i] = {corners[i][0], corners[i][1], i == 0 ? 1.0f : 7.0f, 1.0f, 0xFFFFFFFFu,
                     corners[i][2], corners[i][3], corners[i][2], corners[i][3]};
}

CZPH_WaterManager::~CZPH_WaterManager() { Shutdown(); }

// Only a null renderer fails. Missing shaders and textures are not checked.
plat::HRESULT CZPH_WaterManager::Init(CZPH_Renderer* renderer) {
    m_renderer = renderer;
    if (!renderer) return plat::E_FAIL;
    m_rippleBatch = std::make_unique<CZPH_WorldQuadBatch>();
    m_rippleBatch->SetRenderer(renderer);
    // If the ripple batch cannot be made it is dropped, and Update and Render then skip ripples.
    if (m_rippleBatch->Create("ripple.dds", "alphaNoZ.ush", 0, kRippleQuads) < 0) m_rippleBatch.reset();
    m_waveShader = renderer->UserShaders().Get("embmwave.ush");
    m_reflectShader = renderer->UserShaders().Get("waterref.ush");
    m_fadeShader = renderer->UserShaders().Get("fade.ush");
    m_fadeTexture = renderer->TextureManager().GetTexture("Fade.dds", kTextureFlags, 1, 0, 0);
    m_bumpTexture = renderer->TextureManager().GetTexture("bumpwave.dds", kTextureFlags, 1, 0, 0);
    m_fadeDesc = DrawDesc{};
    m_fadeDesc.primitiveType = plat::D3DPT_TRIANGLELIST;
    m_fadeDesc.vertices = m_fade;
    m_fadeDesc.vertexCount = 6;
    m_fadeDesc.primitiveCount = 2;
    m_fadeDesc.fvf = kFadeFormat;
    m_fadeDesc.stride = kFadeStride;
    // Slot 1 takes the fade texture. CreateRenderTargets puts the temp target in slot 0.
    m_fadeDesc.textures.textures[1] = m_fadeTexture;
    m_fadeDesc.textures.count = 2;
    m_fadeDesc.userShader = m_fadeShader;
    m_initialised = 1;
    return 0;
}

plat::HRESULT CZPH_WaterManager::AddSurface(const CZPH_RenderMesh& mesh, const Matrix4& world, CZPH_Scene* scene) {
    // Counts are clamped to the mesh's actual storage, and indices are cut to whole triangles. For
    // example, 10 indices become 9.
    const uint32_t vertexCount = std::min<uint32_t>(mesh.vertexCount, mesh.tangentFlag ? static_cast<uint32_t>(mesh.tangents.size())
                                                                                       : static_cast<uint32_t>(mesh.plain.size()));
    const uint32_t indexCount = std::min<uint32_t>(mesh.indexCount, static_cast<uint32_t>(mesh.indices.size())) / 3 * 3;
    auto surface = std::make_unique<Surface>();
    Surface& s = *surface;
    s.source = &mesh;
    s.vertices.reserve(vertexCount);
    Vector3 low(INFINITY, INFINITY, INFINITY), high(-INFINITY, -INFINITY, -INFINITY);
    for (uint32_t i = 0; i < vertexCount; ++i) {
        PlainVertex v = PlainOf(mesh, i);
        Vector3 p;
        Vector3TransformPoint(p, world, Vector3(v.position[0], v.position[1], v.position[2]));
        v.position[0] = p.x;
        v.position[1] = p.y;
        v.position[2] = p.z;
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
        s.vertices.push_back(v);
    }
    s.indices.assign(mesh.indices.begin(), mesh.indices.begin() + indexCount);
    // An index past the copied vertices fails before any lookup uses it. The unique_ptr frees the
    // partial surface.
    for (uint16_t index : s.indices)
        if (index >= vertexCount) return plat::E_FAIL;

    // The plane of the first triangle that has one: a mesh of none has no plane to mirror in.
    bool planeFound = false;
    // Zero-area or non-finite triangles are skipped. The plane is n·p + d = 0 with d = -n·a, and
    // it is kept only when d is finite.
    for (uint32_t t = 0; t + 2 < indexCount && !planeFound; t += 3) {
        const float* v0 = s.vertices[s.indices[t]].position;
        const float* v1 = s.vertices[s.indices[t + 1]].position;
        const float* v2 = s.vertices[s.indices[t + 2]].position;
        const Vector3 a(v2[0], v2[1], v2[2]), b(v1[0], v1[1], v1[2]), c(v0[0], v0[1], v0[2]);
        const Vector3 u(a.x - b.x, a.y - b.y, a.z - b.z), w(c.x - b.x, c.y - b.y, c.z - b.z);
        const Vector3 cross(u.y * w.z - u.z * w.y, u.z * w.x - u.x * w.z, u.x * w.y - u.y * w.x);
        if (!(cross.LengthSq() > 0.0f)) continue;
        Vector3 n;
        TriangleNormal(a, b, c, n);
        s.plane[0] = n.x;
        s.plane[1] = n.y;
        s.plane[2] = n.z;
        s.plane[3] = -(n.x * a.x + n.y * a.y + n.z * a.z);
        planeFound = std::isfinite(s.plane[3]);
    }
    if (!planeFound) return plat::E_FAIL;
    const plat::D3DXPLANE plane{s.plane[0], s.plane[1], s.plane[2], s.plane[3]};
    plat::D3DXMATRIX reflect;
    // The matrix mirrors points across that plane and is used later to build the reflected camera.
    plat::D3DXMatrixReflect(&reflect, &plane);
    s.reflection = FromD3D(reflect);

    // The tree takes 32-bit indices and a vertex stride given in floats.
    std::vector<uint32_t> wide(s.indices.begin(), s.indices.end());
    if (!s.tree.Build(s.vertices.front().position, PlainVertex::kStride / sizeof(float), vertexCount, wide.data(),
                      indexCount / 3))
        return plat::E_FAIL;

    SurfaceEntity& e = s.entity;
    e.kind = kSurfaceKind;
    // The box comes from the transformed vertices, and the radius is 1.7 times the largest half
    // extent. For example, half extents (10,1,4) give a radius of 17.
    e.halfExtents = {(high.x - low.x) * 0.5f, (high.y - low.y) * 0.5f, (high.z - low.z) * 0.5f};
    e.centre = {low.x + e.halfExtents.x, low.y + e.halfExtents.y, low.z + e.halfExtents.z};
    e.radius = 1.7f * std::max({e.halfExtents.x, e.halfExtents.y, e.halfExtents.z});
    e.user = this;
    // Only the last scene passed is remembered. Clear removes every surface's entity from it.
    m_scene = scene;
    if (scene) InsertSceneObject(*scene, e);
    m_surfaces.push_back(std::move(surface));
    return 0;
}

plat::HRESULT CZPH_WaterManager::CreateRenderTargets() {
    if (!m_renderer) return plat::E_FAIL;
    CZPH_TextureManager& textures = m_renderer->TextureManager();
    // Each target is a kTargetSize square R5G6B5 render-target texture with one mip level.
    const auto make = [&](const char* name) -> CZPH_Texture* {
        auto* record = new CZPH_Texture;
        std::strncpy(record->name, name, sizeof record->name - 1);
        record->width = record->height = kTargetSize;
        record->mipLevels = 1;
        record->format = plat::D3DFMT_R5G6B5;
        record->usage = plat::D3DUSAGE_RENDERTARGET;
        record->flags = kTexture2D;
        return textures.CreateTexture(record, 1) < 0 ? nullptr : record;
    };
    m_targetTexture = make(kTargetName);
    // The temp texture is made only after the first succeeds. Any failure below releases whatever
    // was made.
    m_tempTexture = m_targetTexture ? make(kTempTargetName) : nullptr;
    m_target = RenderTarget{};
    m_target.width = m_target.height = kTargetSize;
    m_target.depthFormat = plat::D3DFMT_D16;
    m_target.flags = kTargetDepth;
    if (!m_tempTexture || m_renderer->CreateRenderTarget(&m_target, true) < 0) {
        ReleaseRenderTargets();
        return plat::E_FAIL;
    }
    m_targetMade = true;
    m_fadeDesc.textures.textures[0] = m_tempTexture;
    // Both start black rather than with whatever the device's memory held.
    for (CZPH_Texture* t : {m_targetTexture, m_tempTexture}) {
        // Each colour surface is fetched, cleared through the shared target, then released. The
        // colour pointer is left null for RenderReflection to fill.
        if (!t->Texture2D() || t->Texture2D()->GetSurfaceLevel(0, &m_target.colour) < 0 || !m_target.colour) continue;
        if (m_renderer->SetRenderTarget(&m_target) >= 0)
            m_renderer->Device()->Clear(0, nullptr, plat::D3DCLEAR_TARGET | plat::D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        m_renderer->RestoreRenderTarget();
        m_target.colour->Release();
        m_target.colour = nullptr;
    }
    return 0;
}

void CZPH_WaterManager::ReleaseRenderTargets() {
    if (!m_renderer) return;
    for (CZPH_Texture** t : {&m_targetTexture, &m_tempTexture}) {
        if (*t) m_renderer->TextureManager().Release(*t);
        *t = nullptr;
    }
    // The device target is released if it was made or still holds depth.
    if (m_targetMade || m_target.depth) m_renderer->ReleaseRenderTarget(&m_target, true);
    m_target = RenderTarget{};
    m_targetMade = false;
    m_fadeDesc.textures.textures[0] = nullptr;
    // Without the targets the surfaces are drawn with their own material, until new targets come (a device
    // restore may never come).
    for (auto& s : m_surfaces) {
        // Each surface goes back to its source shader and stage with only its first texture, so it
        // can still be drawn.
        DrawDesc& desc = s->mesh.desc;
        desc.userShader = s->source->desc.userShader;
        desc.textures.textures[1] = desc.textures.textures[2] = nullptr;
        desc.textures.count = 1;
        desc.stageShader = s->source->desc.stageShader;
    }
}

void CZPH_WaterManager::RestoreRenderTargets() {
    // Only acts when reflection is wanted but its targets are missing.
    if (m_mode == 0 || m_targetMade) return;
    // New targets give the surfaces their reflection again; without them the reflection is off.
    SetReflectionMode(CreateRenderTargets() < 0 ? 0 : m_mode);
}

void CZPH_WaterManager::SetReflectionMode(int32_t mode) {
    // Without hardware transform and lighting, reflection stays off.
    if (!m_renderer || !(m_renderer->Caps().DevCaps & plat::D3DDEVCAPS_HWTRANSFORMANDLIGHT)) {
        m_mode = 0;
        return;
    }
    // Mode 2 is handled as 1.
    m_mode = mode == 2 ? 1 : mode;
    // If targets cannot be made the mode falls to 0, and that branch then releases them.
    if (m_mode != 0 && !m_targetMade && CreateRenderTargets() < 0) m_mode = 0;
    if (m_mode == 0) {
        ReleaseRenderTargets();
        return;
    }
    // Every surface is refilled to use the reflection shader and the target.
    for (auto& s : m_surfaces) FillSurface(*s);
}

void CZPH_WaterManager::FillSurface(Surface& s) {
    DrawDesc& desc = s.mesh.desc;
    // The source's desc is copied, then pointed at this surface's world-space arrays instead of
    // any geometry buffer.
    desc = s.source->desc;
    desc.geometryBuffer = nullptr;
    desc.freesArrays = 0;
    desc.vertices = s.vertices.data();
    desc.indices = s.indices.empty() ? nullptr : s.indices.data();
    desc.baseVertexIndex = 0;
    desc.startIndex = 0;
    desc.vertexCount = static_cast<uint32_t>(s.vertices.size());
    desc.indexCount = static_cast<uint32_t>(s.indices.size());
    desc.primitiveCount = desc.indexCount / 3;
    desc.primitiveType = plat::D3DPT_TRIANGLELIST;
    desc.fvf = PlainVertex::kFVF;
    desc.stride = PlainVertex::kStride;
    desc.textures = MaterialTextures{};
    desc.textures.textures[0] = s.source->desc.textures.textures[0];
    // Slot 0 keeps the mesh's own texture. Slot 1 samples the reflection target.
    desc.textures.textures[1] = m_targetTexture;
    desc.textures.count = 2;
    desc.userShader = m_reflectShader;
    desc.stageShader = kReflectionStage;
    // Only filled surfaces are queued by Render.
    s.filled = true;
}

void CZPH_WaterManager::Update(const CZPH_WaterFrame& frame) {
    if (m_rippleBatch) {
        m_rippleBatch->Clear();
        Ripple* r = m_activeRipples.Head();
        while (r) {
            // next is read before r can be moved to the free list.
            Ripple* next = CIntrusiveList<Ripple>::Next(r);
            const float age = frame.now - r->start;
            const bool small = r->size < 2.0f;
            // Small ripples (size under 2) last 1.25 s and fade by 0.6 per second. Others last 2.5
            // s and fade by 0.4. Radius grows by 9 per second. For example, size 1 at age 1 gives
            // alpha 0.4 and radius 10.
            if (age > (small ? 1.25f : 2.5f)) {
                m_activeRipples.Remove(r);
                m_freeRipples.PushBack(r);
                r = next;
                continue;
            }
            r->alpha = small ? 1.0f - 0.6f * age : 1.0f - 0.4f * age;
            r->radius = r->size + 9.0f * age;
            const float corners[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
            const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            CZPH_QuadVertex quad[4];
            // A flat quad in the xz plane at the ripple's height, facing up.
            for (uint32_t k = 0; k < 4; ++k)
                quad[k] = {{r->centre.x + corners[k][0] * r->radius, r->centre.y, r->centre.z + corners[k][1] * r->radius},
                           {0.0f, 1.0f, 0.0f}, 0xFFFFFFFFu, uv[k][0], uv[k][1]};
            m_rippleBatch->AddQuad(quad, r->alpha);
            r = next;
        }
    }

    m_visible.clear();
    const Vector3 camera(frame.cameraWorld.m[3][0], frame.cameraWorld.m[3][1], frame.cameraWorld.m[3][2]);
    for (auto& s : m_surfaces) {
        // Only surfaces flagged visible count. The flag is cleared here, so it must be set again
        // before the next Update.
        if (!s->entity.visible) continue;
        const Vector3& c = s->entity.centre;
        s->distanceSq = (c.x - camera.x) * (c.x - camera.x) + (c.y - camera.y) * (c.y - camera.y) +
                        (c.z - camera.z) * (c.z - camera.z);
        s->entity.visible = 0;
        m_visible.push_back(s.get());
    }
    // The stable sort keeps insertion order for equal distances. The front entry becomes the
    // nearest surface.
    std::stable_sort(m_visible.begin(), m_visible.end(),
                     [](const Surface* a, const Surface* b) { return a->distanceSq < b->distanceSq; });
    m_nearest = m_visible.empty() ? nullptr : m_visible.front();
    if (!m_nearest) return;
    // The reflection needs Init, an enabled mode and made targets.
    if (m_initialised && m_mode != 0 && m_targetMade) RenderReflection(frame);
}

void CZPH_WaterManager::RenderReflection(const CZPH_WaterFrame& frame) {
    const Matrix4 keptView = m_renderer->ViewMatrix();
    Matrix4 mirrored, view;
    // The mirrored camera is inverted into a view and raised by kReflectionLift, with a 60-degree
    // field of view.
    MatrixMultiply(mirrored, frame.cameraWorld, m_nearest->reflection);
    mirrored.Inverse(view);
    view.m[3][1] += kReflectionLift;
    m_renderer->SetPerspectiveFov(1.0471976f, 5.0f, 70000.0f);

    const auto targetOf = [&](CZPH_Texture* texture) {
        plat::IDirect3DSurface9* surface = nullptr;
        if (texture->Texture2D()) texture->Texture2D()->GetSurfaceLevel(0, &surface);
        return surface;
    };
    plat::IDirect3DDevice9* device = m_renderer->Device();
    m_target.colour = targetOf(m_tempTexture);
    // The scene is drawn into the temp target with clip plane 0 set to the nearest surface's
    // plane.
    if (m_target.colour && m_renderer->SetRenderTarget(&m_target) >= 0) {
        device->SetClipPlane(0, m_nearest->plane);
        m_renderer->StateCache().SetRenderState(plat::D3DRS_CLIPPLANEENABLE, 1);
        if (frame.renderScene) frame.renderScene(view);
        const plat::D3DVIEWPORT9 viewport{0, 0, kTargetSize, kTargetSize, 0.0f, 1.0f};
        device->SetViewport(&viewport);
        m_renderer->StateCache().SetRenderState(plat::D3DRS_CLIPPLANEENABLE, 0);
    }
    // Each surface from GetSurfaceLevel is released once it has been used.
    if (m_target.colour) m_target.colour->Release();
    m_target.colour = targetOf(m_targetTexture);
    if (m_target.colour && m_renderer->SetRenderTarget(&m_target) >= 0) {
        // A separate frame draws the fade quad (the temp target plus the fade texture) into the
        // target texture.
        m_renderer->BeginFrame(0, plat::D3DCLEAR_TARGET | plat::D3DCLEAR_ZBUFFER);
        m_renderer->SetDrawLayer(0);
        m_renderer->QueueScreenItem(&m_fadeDesc);
        m_renderer->EndFrame(frame.now);
    }
    if (m_target.colour) m_target.colour->Release();
    m_target.colour = nullptr;
    // The main target, projection, clip state and the saved view are restored in turn.
    m_renderer->RestoreRenderTarget();
    if (frame.restoreProjection) frame.restoreProjection();
    m_renderer->StateCache().SetRenderState(plat::D3DRS_CLIPPLANEENABLE, 0);
    m_renderer->SetViewMatrix(keptView);
}

void CZPH_WaterManager::Render() {
    if (!m_nearest || !m_renderer) return;
    m_renderer->PushMatrix(Matrix4(true));
    // Projection followed by the bias maps clip x and y to texture u and v with y flipped. For
    // example, clip (-1,1) goes to (0,0) and (1,-1) to (1,1). The 0.9995 factor shrinks the lookup
    // slightly.
    if (m_mode != 0 && m_targetTexture) {
        Matrix4 bias(true);
        bias.m[0][0] = 0.5f;
        bias.m[1][1] = -0.5f;
        bias.m[3][0] = 0.5f;
        bias.m[3][1] = 0.5f;
        Matrix4 projected;
        MatrixMultiply(projected, FromD3D(m_renderer->StateCache().Projection(0)), bias);
        for (int row = 0; row < 4; ++row) {
            projected.m[row][0] *= 0.9995f;
            projected.m[row][1] *= 0.9995f;
        }
        m_renderer->TextureStack(1).Push(projected);
    } else {
        m_renderer->TextureStack(0).Push(Matrix4(true));
    }
    // Surfaces never filled by FillSurface are not queued.
    for (Surface* s : m_visible)
        if (s->filled) m_renderer->QueueMesh(&s->mesh);
    if (m_rippleBatch) m_rippleBatch->Draw();
}

void CZPH_WaterManager::AddRipple(const Vector3& point, float tolerance, float size, float now) {
    float h = 0.0f;
    // Needs a nearest surface and an upward hit at a distance from 0 up to, but not including, the
    // tolerance. A NaN tolerance fails the test.
    if (!m_nearest || !RayTestWater(point, h) || h < 0.0f || !(h < tolerance)) return;
    Ripple* r = m_freeRipples.Head();
    // When the pool is exhausted, the ripple is dropped.
    if (!r) return;
    m_freeRipples.Remove(r);
    m_activeRipples.PushBack(r);
    // The ripple sits at the hit height plus a small lift.
    const float y = point.y + h + kRippleLift;
    r->start = now;
    r->centre = {point.x, y, point.z};
    r->size = size;
    r->radius = size;
    r->alpha = 1.0f;
}

int32_t CZPH_WaterManager::RayTestWater(const Vector3& origin, float& distance) const {
    // The ray is cast straight up for kRayLength, against the nearest surface only.
    return RayWater(origin, {0.0f, 1.0f, 0.0f}, kRayLength, distance) ? 1 : 0;
}

bool CZPH_WaterManager::RayWater(const Vector3& origin, const Vector3& direction, float length, float& distance) const {
    return m_nearest && m_nearest->tree.RayNearest(origin, direction, length, distance);
}

// -d equals the plane's height when its normal is (0,1,0). With no nearest surface the result is
// 0.
float CZPH_WaterManager::GetWaterHeight() const { return m_nearest ? -m_nearest->plane[3] : 0.0f; }

void CZPH_WaterManager::Clear() {
    // All ripples go back to the free list. The entities leave the scene before their surfaces are
    // destroyed.
    m_activeRipples.Clear();
    m_freeRipples.Clear();
    for (Ripple& r : m_ripples) m_freeRipples.PushBack(&r);
    for (auto& s : m_surfaces)
        if (m_scene) RemoveSceneObject(*m_scene, s->entity);
    m_surfaces.clear();
    m_visible.clear();
    m_nearest = nullptr;
    m_scene = nullptr;
}

void CZPH_WaterManager::Shutdown() {
    // Surfaces and ripples go first, then the ripple batch. Shaders and textures are released only
    // when there is a renderer.
    Clear();
    m_rippleBatch.reset();
    if (m_renderer) {
        for (CZPH_UserShader** s : {&m_waveShader, &m_reflectShader, &m_fadeShader}) {
            if (*s) m_renderer->UserShaders().Release(*s);
            *s = nullptr;
        }
        for (CZPH_Texture** t : {&m_fadeTexture, &m_bumpTexture}) {
            if (*t) m_renderer->TextureManager().Release(*t);
            *t = nullptr;
        }
    }
    ReleaseRenderTargets();
    m_initialised = 0;
}
