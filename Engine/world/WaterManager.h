#pragma once
#include "Engine/core/HandleBase.h"
#include "Engine/core/IntrusiveList.h"
#include "Engine/core/MathLib.h"
#include "Engine/scene/SceneEntity.h"
#include "Engine/world/TriangleBVH.h"
#include "platform/core/Result.h"
#include "renderer/GeometryBuffer.h"
#include "renderer/RenderMesh.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CZPH_Renderer;
class CZPH_Scene;
class CZPH_UserShader;
class CZPH_WorldQuadBatch;
struct CZPH_Texture;

// What the water's frame needs of the engine: the time, the camera, and the scene drawn with another view
// into the current render target (the reflection) followed by the engine's own projection again.
struct CZPH_WaterFrame {
    float now = 0.0f;
    Matrix4 cameraWorld{true};
    std::function<void(const Matrix4& view)> renderScene;
    std::function<void()> restoreProjection;
};

// The scene's water: each surface keeps a world-space copy of its mesh, its plane and reflection matrix, a
// triangle tree for vertical ray tests and a scene entity that tells when it was seen. Each frame the
// scene is drawn mirrored in the nearest seen surface into a small target, its edges softened into a second
// one, and the seen surfaces are drawn with that image projected onto them. Ripple rings spread on the water.
class CZPH_WaterManager {
public:
    static constexpr uint32_t kRipples = 500;
    static constexpr uint32_t kRippleQuads = 800;
    static constexpr uint32_t kTargetSize = 256;
    static constexpr float kRayLength = 500.0f;
    static constexpr uint32_t kSurfaceKind = 4;
    static constexpr uint16_t kReflectionStage = 13;
    static constexpr const char* kTargetName = "$ZPH$WaterRen";
    static constexpr const char* kTempTargetName = "$ZPH$WaterRenTemp";

    struct Ripple : CHandleBase {
        float start = 0.0f;
        Vector3 centre{0.0f, 0.0f, 0.0f};
        float size = 0.0f;
        float radius = 0.0f;                                   // as last drawn
        float alpha = 0.0f;
    };

    struct Surface;
    // Tells the manager the surface was drawn this frame.
    class SurfaceEntity final : public CZPH_SceneEntity {
    public:
        void Render(CZPH_SceneEngineServices*, float) override { visible = 1; }
        uint32_t visible = 0;
    };
    struct Surface {
        CZPH_TriangleBVH tree;
        float plane[4] = {};                                   // n.p + d = 0
        Matrix4 reflection{true};
        SurfaceEntity entity;
        const CZPH_RenderMesh* source = nullptr;
        std::vector<PlainVertex> vertices;                     // world space
        std::vector<uint16_t> indices;
        float distanceSq = 0.0f;
        CZPH_RenderMesh mesh;                                  // what is drawn
        bool filled = false;                                   // the mesh has had its geometry
    };

    CZPH_WaterManager();
    ~CZPH_WaterManager();
    CZPH_WaterManager(const CZPH_WaterManager&) = delete;
    CZPH_WaterManager& operator=(const CZPH_WaterManager&) = delete;

    plat::HRESULT Init(CZPH_Renderer* renderer);
    // A surface of the placed mesh (its source stays the caller's) put into the scene. E_FAIL for a mesh
    // without a triangle of some area, whose plane would be undefined.
    plat::HRESULT AddSurface(const CZPH_RenderMesh& mesh, const Matrix4& world, CZPH_Scene* scene);
    // 0 off, else reflection (2 counts as 1); always 0 without hardware transform and lighting.
    void SetReflectionMode(int32_t mode);
    void Update(const CZPH_WaterFrame& frame);
    void Render();
    // A ring at the water over the point, when the water lies above it but less than the tolerance above.
    void AddRipple(const Vector3& point, float tolerance, float size, float now);
    // The distance straight up from the origin to the nearest seen surface, at most kRayLength; 1 on a hit.
    int32_t RayTestWater(const Vector3& origin, float& distance) const;
    // The same towards any direction and length (the weather looks down from high above).
    bool RayWater(const Vector3& origin, const Vector3& direction, float length, float& distance) const;
    float GetWaterHeight() const;
    void ReleaseRenderTargets();
    void RestoreRenderTargets();
    void Clear();
    void Shutdown();

    int32_t ReflectionMode() const { return m_mode; }
    bool HasRenderTargets() const { return m_targetMade; }
    const Surface* Nearest() const { return m_nearest; }
    const std::vector<Surface*>& Visible() const { return m_visible; }
    uint32_t SurfaceCount() const { return static_cast<uint32_t>(m_surfaces.size()); }
    const Surface& SurfaceAt(uint32_t i) const { return *m_surfaces[i]; }
    int32_t ActiveRipples() const { return m_activeRipples.Count(); }
    const Ripple* FirstRipple() const { return m_activeRipples.Head(); }
    CZPH_WorldQuadBatch* RippleBatch() const { return m_rippleBatch.get(); }

private:
    plat::HRESULT CreateRenderTargets();
    void FillSurface(Surface& s);
    void RenderReflection(const CZPH_WaterFrame& frame);

    struct FadeVertex {
        float x, y, z, rhw;
        uint32_t colour;
        float u0, v0, u1, v1;
    };
    FadeVertex m_fade[6] = {};
    std::vector<Ripple> m_ripples;
    std::vector<std::unique_ptr<Surface>> m_surfaces;
    std::vector<Surface*> m_visible;
    CIntrusiveList<Ripple> m_freeRipples{false};
    CIntrusiveList<Ripple> m_activeRipples{false};
    std::unique_ptr<CZPH_WorldQuadBatch> m_rippleBatch;
    CZPH_Texture* m_fadeTexture = nullptr;
    CZPH_Texture* m_bumpTexture = nullptr;
    CZPH_Texture* m_targetTexture = nullptr;
    CZPH_Texture* m_tempTexture = nullptr;
    RenderTarget m_target;
    bool m_targetMade = false;
    Surface* m_nearest = nullptr;
    CZPH_UserShader* m_waveShader = nullptr;
    CZPH_UserShader* m_reflectShader = nullptr;
    CZPH_UserShader* m_fadeShader = nullptr;
    CZPH_Renderer* m_renderer = nullptr;
    CZPH_Scene* m_scene = nullptr;
    DrawDesc m_fadeDesc;
    uint32_t m_initialised = 0;
    int32_t m_mode = 0;
};
