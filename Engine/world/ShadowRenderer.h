#pragma once
#include "Engine/core/MathLib.h"
#include "Engine/scene/SmoothedVector3.h"
#include "platform/core/Result.h"
#include "renderer/DrawItems.h"
#include "renderer/GeometryBuffer.h"

#include <cstdint>
#include <vector>

class CZPH_CharBase;
class CZPH_Renderer;
class CZPH_SceneCollision;
class CZPH_UserShader;
struct CZPH_Texture;

// A ground vertex that receives a shadow (format 0x252).
struct CZPH_ShadowVertex {
    float x, y, z;
    float nx, ny, nz;
    uint32_t colour;
    float u0, v0, u1, v1;
};

// A corner of the blur quad, already in screen pixels (format 0x444).
struct CZPH_BlurVertex {
    float x, y, z, rhw;
    uint32_t colour;
    float uv[4][2];
};

struct CZPH_ShadowCaster {
    CZPH_CharBase* character = nullptr;
    float distance = 0.0f;
    Matrix4 texture0{true};
    Matrix4 texture1{true};
};

// What the shadow renderer reads of the engine.
class CZPH_ShadowEngine {
public:
    virtual ~CZPH_ShadowEngine() = default;
    virtual float EngineTime() const = 0;
    virtual float CharacterRange() const = 0;              // characters farther away are not drawn
};

// The characters' shadows on the ground around them: projected (each caster flattened along the light into a
// cell of a 512 x 512 target, blurred, then projected onto the ground triangles near it), round blobs, or
// none. The cull offers casters each frame; Render builds the receivers before the frame, RenderCasterShadows
// queues them with it.
class CZPH_ShadowRenderer {
public:
    static constexpr uint32_t kProjected = 0, kBlob = 1, kOff = 2;
    static constexpr int32_t kMaxCasters = 100;
    static constexpr int32_t kMaxBlobs = 32;
    static constexpr int32_t kMaxProjected = 16;
    static constexpr uint32_t kVertices = 3000;
    static constexpr float kRange = 2500.0f;
    static constexpr float kReceiverRadius = 200.0f;
    static constexpr float kLargeCaster = 120.0f;          // wider characters cast none
    static constexpr uint32_t kTargetSize = 512;
    static constexpr uint32_t kRenderTargetCaps = 0x10000;

    CZPH_ShadowRenderer();
    ~CZPH_ShadowRenderer();
    CZPH_ShadowRenderer(const CZPH_ShadowRenderer&) = delete;
    CZPH_ShadowRenderer& operator=(const CZPH_ShadowRenderer&) = delete;

    void Init(CZPH_ShadowEngine* engine, CZPH_Renderer* renderer);
    void SetCollision(CZPH_SceneCollision* collision) { m_collision = collision; }
    // The shadow detail: 0 projected, 1 blob, 2 off; a larger value is refused (false).
    bool SetMode(uint32_t mode);
    // Where the light of projected shadows comes from; its x and z steer them.
    void SetLightTarget(const Vector3& direction) { m_light.target = direction; }

    void ResetCasters();
    void AddCaster(CZPH_CharBase* character, float distance);
    void Render();
    void RenderCasterShadows();

    plat::HRESULT CreateTargets();
    void ReleaseTargets();
    void RestoreTargets();
    void Release();

    uint32_t Mode() const { return m_mode; }
    int32_t CasterCount() const { return m_casterCount; }
    const CZPH_ShadowCaster& Caster(int32_t i) const { return m_casters[static_cast<size_t>(i)]; }
    int32_t DrawCount() const { return m_drawCount; }
    const DrawDesc& Draw(int32_t i) const { return m_draws[static_cast<size_t>(i)]; }
    const CZPH_ShadowVertex* Vertices() const { return m_vertices.data(); }
    // A blob's texture scales along u and v.
    float BlobScaleU(int32_t k) const { return m_blobs[static_cast<size_t>(k)].su; }
    float BlobScaleV(int32_t k) const { return m_blobs[static_cast<size_t>(k)].sv; }
    bool HasTargets() const { return m_shadowTarget != nullptr; }
    const CZPH_BlurVertex* BlurQuad() const { return m_blur; }

private:
    struct Blob {
        float fx = 0.0f, fz = 0.0f;
        float su = 1.0f, sv = 1.0f;
    };
    // The ground triangles around a point into the vertices after those used; their count.
    uint32_t Collect(const Vector3& centre);
    void BuildBlob(const Matrix4& world, float sx, float sz, float distance);
    void BuildReceivers(int32_t i);
    void RenderProjected(int32_t count);
    void FillTables();
    CZPH_Texture* MakeTarget(const char* name);
    static float BlobScale(float v);
    static Matrix4 Turn(float fx, float fz, float su, float sv);
    Matrix4 LookDown(const Vector3& at) const;

    uint32_t m_mode = kBlob;
    std::vector<CZPH_ShadowVertex> m_vertices = std::vector<CZPH_ShadowVertex>(kVertices);
    CZPH_BlurVertex m_blur[6] = {};
    CZPH_ShadowCaster m_casters[kMaxCasters];
    int32_t m_casterCount = 0;
    CZPH_SceneCollision* m_collision = nullptr;
    CZPH_Renderer* m_renderer = nullptr;
    CZPH_ShadowEngine* m_engine = nullptr;
    DrawDesc m_draws[kMaxBlobs];
    DrawDesc m_blurDesc;
    CZPH_UserShader* m_blobShader = nullptr;               // "mod.USH"
    CZPH_UserShader* m_receiverShader = nullptr;           // "shdmod.USH"
    CZPH_UserShader* m_casterShader = nullptr;             // "ShdMap.USH"
    CZPH_UserShader* m_blurShader = nullptr;               // "shdmy.USH"
    CZPH_Texture* m_blobTexture = nullptr;                 // "shadow.tga"
    CZPH_Texture* m_tempTarget = nullptr;
    CZPH_Texture* m_shadowTarget = nullptr;
    CZPH_Texture* m_border = nullptr;                      // "border.tga"
    RenderTarget m_target;
    Blob m_blobs[kMaxBlobs];
    Matrix4 m_cells[16];
    uint32_t m_used = 0;
    int32_t m_drawCount = 0;
    Matrix4 m_borderMatrix{true};
    CZPH_SmoothedVector3 m_light;
};
