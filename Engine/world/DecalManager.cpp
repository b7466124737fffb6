/*
 * Projects decals onto nearby collision triangles and draws them from one shared vertex buffer in
 * which each decal owns a fixed slice. Decals move between free, active and spent lists; spent
 * ones are also hashed by type, so a new decal of that type takes one back with its textures still
 * set. AddDecal collects and maps the triangles, AllocDecal finds a decal, Update fades and queues
 * active ones, and Clear and Release return everything.
 */
#include "Engine/world/DecalManager.h"

#include "Engine/core/Frustum.h"
#include "Engine/scene/SceneCollision.h"
#include "renderer/Renderer.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t kFloatsPerVertex = 11;
constexpr const char* kBorderTexture = "border.tga";
constexpr const char* kShaderName = "adec.ush";

} // namespace

CZPH_DecalManager::CZPH_DecalManager()
    : m_staging(kSliceVertices * kFloatsPerVertex), m_sliceVertices(kSliceVertices), m_decals(kDecals) {
    for (uint32_t i = 0; i < kDecals; ++i) {
        // Decal i owns the vertices from i × kSliceVertices, so AddDecal can write one slice
        // without touching the others.
        m_decals[i].sliceStart = static_cast<int32_t>(i * kSliceVertices);
        m_free.PushBack(&m_decals[i]);
    }
}

CZPH_DecalManager::~CZPH_DecalManager() { Release(); }

plat::HRESULT CZPH_DecalManager::Init(CZPH_Renderer* renderer) {
    m_renderer = renderer;
    if (!renderer) return plat::E_FAIL;
    m_buffer = GeometryBuffer{};
    m_buffer.flags = kGeometryManaged | kGeometryNoIB;
    m_buffer.vertexCount = kBufferVertices;
    m_buffer.fvf = PlainVertex::kFVF;
    m_buffer.stride = PlainVertex::kStride;
    // Both a non-negative result and a vertex buffer are needed; AddDecal does nothing while this
    // is false.
    m_bufferMade = renderer->CreateBuffers(&m_buffer, true) >= 0 && m_buffer.vertexBuffer;
    if (!m_bufferMade) return plat::E_FAIL;
    m_border = renderer->TextureManager().GetTexture(kBorderTexture, 5, 1, 0, 0);
    m_shader = renderer->UserShaders().Get(kShaderName);
    return 0;
}

void CZPH_DecalManager::AddDecal(const Matrix4& placement, uint32_t type, const Site& site) {
    const DecalType* decalType = Entry(type);
    if (!decalType || !m_bufferMade || !site.collision || site.billboardDetail == 0) return;
    const Vector3 centre(placement.m[3][0], placement.m[3][1], placement.m[3][2]);
    const float radius = decalType->size * 0.5f;
    uint32_t triangles = 0;
    site.collision->CollectTriangles(centre, radius, m_staging.data(), kSliceVertices, triangles);
    // Clamped so that a decal's vertices fit its slice.
    triangles = std::min(triangles, kSliceVertices / 3);
    if (triangles == 0) return;
    Decal* decal = AllocDecal(type, site.now);
    if (!decal) return;
    decal->startTime = site.now;
    decal->size = decalType->size;

    Matrix4 inverse;
    placement.Inverse(inverse);
    const uint32_t count = triangles * 3;
    Vector3 low(INFINITY, INFINITY, INFINITY), high(-INFINITY, -INFINITY, -INFINITY);
    float normal[3] = {};
    for (uint32_t i = 0; i < count; ++i) {
        const float* source = &m_staging[i * kFloatsPerVertex];
        if (i % 3 == 0)
            ComputeFaceNormal(source, source + 2 * kFloatsPerVertex, source + kFloatsPerVertex, normal);
        PlainVertex& v = m_sliceVertices[i];
        const Vector3 world(source[0], source[1], source[2]);
        Vector3 local;
        Vector3TransformPoint(local, inverse, world);
        v = PlainVertex{{world.x, world.y, world.z}, {normal[0], normal[1], normal[2]}, 0xFFFFFFFFu, {}, {}};
        // Local x and z run from -radius to radius over the decal and map to 0-1: size 2, radius
        // 1, local x -1 gives 0 and 1 gives 1; both coordinate sets get the same values.
        v.uv0[0] = v.uv1[0] = (local.x + radius) / decalType->size;
        v.uv0[1] = v.uv1[1] = (local.z + radius) / decalType->size;
        low = {std::min(low.x, world.x), std::min(low.y, world.y), std::min(low.z, world.z)};
        high = {std::max(high.x, world.x), std::max(high.y, world.y), std::max(high.z, world.z)};
    }
    // The world box of the vertices becomes the centre and half extents that Update tests against
    // the frustum.
    decal->halfExtents = {(high.x - low.x) * 0.5f, (high.y - low.y) * 0.5f, (high.z - low.z) * 0.5f};
    decal->centre = {low.x + decal->halfExtents.x, low.y + decal->halfExtents.y, low.z + decal->halfExtents.z};
    FillVB(m_buffer.vertexBuffer, m_sliceVertices.data(), static_cast<uint32_t>(decal->sliceStart) * PlainVertex::kStride,
           count * PlainVertex::kStride, false);

    DrawDesc& desc = decal->mesh.desc;
    desc.geometryBuffer = &m_buffer;
    desc.primitiveType = plat::D3DPT_TRIANGLELIST;
    desc.vertices = nullptr;
    desc.indices = nullptr;
    desc.baseVertexIndex = decal->sliceStart;
    desc.startIndex = 0;
    desc.vertexCount = count;
    desc.indexCount = 0;
    desc.primitiveCount = triangles;
    desc.fvf = PlainVertex::kFVF;
    desc.stride = PlainVertex::kStride;
    desc.stageShader = kStageShader;
    desc.userShader = m_shader;
    desc.centre = decal->centre;
    decal->alpha = 1.0f;
    // A type duration of 1 or less falls back to kDefaultDuration.
    decal->duration = decalType->duration > 1.0f ? decalType->duration : kDefaultDuration;
}

CZPH_DecalManager::Decal* CZPH_DecalManager::AllocDecal(uint32_t type, float now) {
    // A spent decal of the same type keeps its textures and is reused as it is.
    if (Decal* spent = TakeSpent(type)) {
        m_spent.Remove(spent);
        m_active.PushBack(spent);
        return spent;
    }
    Decal* decal = m_free.Tail();
    if (decal) {
        m_free.Remove(decal);
    } else if ((decal = m_spent.Tail())) {
        m_spent.Remove(decal);
        Unhash(decal);
        ReleaseTextures(decal);
    } else {
        // Every decal is active, so the new decal is dropped.
        return nullptr;
    }
    m_active.PushBack(decal);
    decal->type = static_cast<int32_t>(type);
    MaterialTextures& textures = decal->mesh.desc.textures;
    SetMaterialTexture(m_renderer, &textures, Entry(type)->texture, 0, 1, 0);
    if (CZPH_AnimatedTexture* animated = textures.animated[0]) {
        // An animated texture restarts and shows its first frame from this moment.
        animated->Restart(now);
        textures.textures[0] = animated->Frame(0);
    }
    textures.textures[1] = m_border;
    textures.count = 2;
    return decal;
}

CZPH_DecalManager::Decal* CZPH_DecalManager::TakeSpent(uint32_t type) {
    // The bucket is chosen by the type's low bits, so decals of other types can share it and each
    // is compared.
    for (Decal* decal = m_hash[type & (kHashBuckets - 1)]; decal; decal = decal->hashNext)
        if (decal->type == static_cast<int32_t>(type)) {
            Unhash(decal);
            return decal;
        }
    return nullptr;
}

void CZPH_DecalManager::Unhash(Decal* decal) {
    // Walking the link pointers removes a bucket head and an inner node alike; a decal not found
    // changes nothing.
    for (Decal** link = &m_hash[static_cast<uint32_t>(decal->type) & (kHashBuckets - 1)]; *link; link = &(*link)->hashNext)
        if (*link == decal) {
            *link = decal->hashNext;
            decal->hashNext = nullptr;
            --m_hashCount;
            return;
        }
}

void CZPH_DecalManager::ReleaseTextures(Decal* decal) {
    MaterialTextures& textures = decal->mesh.desc.textures;
    textures.textures[1] = nullptr;                            // the shared border is not the decal's
    ClearMaterialTextures(m_renderer, &textures);
    textures.count = 1;
}

void CZPH_DecalManager::Update(float now, float frameStep, const CZPH_Frustum& frustum) {
    if (!m_renderer) return;
    const Matrix4 identity(true);
    // Identity world matrix and texture stacks 0 to 2, for every decal queued below.
    m_renderer->PushMatrix(identity);
    for (int32_t stage = 0; stage < 3; ++stage) m_renderer->TextureStack(stage).Push(identity);
    Decal* decal = m_active.Head();
    while (decal) {
        // Taken before the decal may move to the spent list.
        Decal* next = CIntrusiveList<Decal>::Next(decal);
        uint32_t factor = 0xFFFFFFFFu;
        if (now - decal->startTime > decal->duration) {
            decal->alpha -= frameStep * kFadePerSecond;
            if (decal->alpha < 0.00001f) {
                m_active.Remove(decal);
                // Kept with its textures and hashed by type, for TakeSpent to find.
                m_spent.PushFront(decal);
                Decal*& bucket = m_hash[static_cast<uint32_t>(decal->type) & (kHashBuckets - 1)];
                decal->hashNext = bucket;
                bucket = decal;
                ++m_hashCount;
                decal = next;
                continue;
            }
            // Alpha in the top byte, RGB white: alpha 0.2 gives 51 and factor 0x33FFFFFF.
            factor = static_cast<uint32_t>(RoundToInt(decal->alpha * 255.0f)) << 24 | 0x00FFFFFFu;
        }
        // A non-zero frustum test queues the decal; its fade advances off screen too.
        if (frustum.TestBox(decal->centre, decal->halfExtents) != 0) {
            m_renderer->Context().textureFactor = factor;
            m_renderer->QueueMesh(&decal->mesh);
        }
        decal = next;
    }
    // Restored so that later items are not faded.
    m_renderer->Context().textureFactor = 0xFFFFFFFFu;
}

void CZPH_DecalManager::Clear() {
    for (CIntrusiveList<Decal>* list : {&m_active, &m_spent})
        for (Decal* decal = list->Head(); decal; decal = CIntrusiveList<Decal>::Next(decal)) ReleaseTextures(decal);
    m_free.Clear();
    m_active.Clear();
    m_spent.Clear();
    std::fill(std::begin(m_hash), std::end(m_hash), nullptr);
    m_hashCount = 0;
    for (Decal& decal : m_decals) {
        decal.hashNext = nullptr;
        decal.type = -1;
        m_free.PushBack(&decal);
    }
}

void CZPH_DecalManager::Release() {
    if (m_renderer) {
        if (m_bufferMade) m_renderer->ReleaseBuffers(&m_buffer);
        if (m_shader) m_renderer->UserShaders().Release(m_shader);
        if (m_border) m_renderer->TextureManager().Release(m_border);
    }
    m_bufferMade = false;
    m_shader = nullptr;
    m_border = nullptr;
    // Clear runs last, while the renderer is still set for the decals' textures.
    Clear();
}
