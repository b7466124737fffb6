#pragma once
#include "Engine/core/EntryTypeLists.h"
#include "Engine/core/HandleBase.h"
#include "Engine/core/IntrusiveList.h"
#include "Engine/core/MathLib.h"
#include "renderer/GeometryBuffer.h"
#include "renderer/RenderMesh.h"

#include <cstdint>
#include <vector>

class CZPH_Frustum;
class CZPH_Renderer;
class CZPH_SceneCollision;
class CZPH_UserShader;
struct CZPH_Texture;

// Flat marks laid over whatever lies around a point: the scene's triangles within the decal's radius are
// copied into a fixed slice of one shared vertex buffer and textured from above in the decal's own frame.
// A decal fades out after its time and is kept, textures and all, for the next decal of its type.
class CZPH_DecalManager : public CZPH_DecalTypeList {
public:
    static constexpr uint32_t kDecals = 50;
    static constexpr uint32_t kSliceVertices = 600;
    static constexpr uint32_t kBufferVertices = kDecals * kSliceVertices;
    static constexpr uint32_t kHashBuckets = 1024;
    static constexpr uint16_t kStageShader = 15;
    static constexpr float kDefaultDuration = 15.0f;
    static constexpr float kFadePerSecond = 0.5f;

    struct Decal : CHandleBase {
        CZPH_RenderMesh mesh;
        Vector3 centre{0.0f, 0.0f, 0.0f};
        Vector3 halfExtents{0.0f, 0.0f, 0.0f};
        int32_t type = -1;
        int32_t sliceStart = 0;
        float startTime = 0.0f;
        float size = 0.0f;
        float alpha = 0.0f;
        float duration = 0.0f;
        Decal* hashNext = nullptr;                             // the spent decals of one hash bucket
    };

    // Where a decal may go: the active scene's collision part (null without a loaded scene), the time and
    // the billboard detail (0: no decals).
    struct Site {
        CZPH_SceneCollision* collision = nullptr;
        float now = 0.0f;
        int32_t billboardDetail = 0;
    };

    CZPH_DecalManager();
    ~CZPH_DecalManager();
    CZPH_DecalManager(const CZPH_DecalManager&) = delete;
    CZPH_DecalManager& operator=(const CZPH_DecalManager&) = delete;

    // Makes the shared buffer (without it no decal is ever placed), then takes "border.tga" and "adec.ush".
    plat::HRESULT Init(CZPH_Renderer* renderer);
    // A decal of the type at the placement's translation; dropped silently when anything is missing.
    void AddDecal(const Matrix4& placement, uint32_t type, const Site& site);
    // Fades the decals past their time and queues those in the frustum.
    void Update(float now, float frameStep, const CZPH_Frustum& frustum);
    // Every decal back on the free list, textures given back.
    void Clear();
    // The buffer and the shared texture and shader, then Clear.
    void Release();

    int32_t ActiveCount() const { return m_active.Count(); }
    int32_t SpentCount() const { return m_spent.Count(); }
    int32_t FreeCount() const { return m_free.Count(); }
    const Decal* Active() const { return m_active.Head(); }
    static const Decal* Next(const Decal* decal) { return CIntrusiveList<Decal>::Next(decal); }
    const GeometryBuffer& Buffer() const { return m_buffer; }

private:
    Decal* AllocDecal(uint32_t type, float now);
    Decal* TakeSpent(uint32_t type);
    void Unhash(Decal* decal);
    void ReleaseTextures(Decal* decal);

    std::vector<float> m_staging;                              // kSliceVertices vertices of 11 floats
    std::vector<PlainVertex> m_sliceVertices;                  // the new decal's slice before it is copied
    GeometryBuffer m_buffer;
    bool m_bufferMade = false;
    CZPH_Renderer* m_renderer = nullptr;
    CZPH_UserShader* m_shader = nullptr;
    CZPH_Texture* m_border = nullptr;
    std::vector<Decal> m_decals;
    Decal* m_hash[kHashBuckets] = {};
    int32_t m_hashCount = 0;
    CIntrusiveList<Decal> m_free{false};
    CIntrusiveList<Decal> m_active{false};
    CIntrusiveList<Decal> m_spent{false};
};
