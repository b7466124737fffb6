#pragma once
#include "platform/gfx/D3D9.h"
#include <cstddef>
#include <cstdint>

class CZPH_UserShader;

// The render states the renderer starts every device with, set by CZPH_RenderStateCache::Bind in this order.
struct RenderStatePair {
    plat::D3DRENDERSTATETYPE state;
    plat::DWORD value;
};
inline constexpr size_t kDefaultRenderStateCount = 69;
extern const RenderStatePair DefaultRenderStates[kDefaultRenderStateCount];

// The texture-stage and sampler types Bind reads back, shared with the stage-shader files.
inline constexpr size_t kBoundStageTypeCount = 17;
inline constexpr size_t kBoundSamplerTypeCount = 13;
extern const plat::D3DTEXTURESTAGESTATETYPE kBoundStageTypes[kBoundStageTypeCount];
extern const plat::D3DSAMPLERSTATETYPE kBoundSamplerTypes[kBoundSamplerTypeCount];

// Every state the renderer sets while drawing goes through here: the last value sent is remembered and an
// equal one is not sent again. Also holds the ten depth-bias projections and the base states that user
// shaders fall back to.
class CZPH_RenderStateCache {
public:
    static constexpr uint32_t kRenderStates = 175;
    static constexpr uint32_t kStages = 8;
    static constexpr uint32_t kStageTypes = 33;
    static constexpr uint32_t kSamplerTypes = 14;
    static constexpr uint32_t kLights = 256;
    static constexpr int32_t kProjectionLevels = 10;
    static constexpr int32_t kNoLevel = -1;

    CZPH_RenderStateCache();
    CZPH_RenderStateCache(const CZPH_RenderStateCache&) = delete;
    CZPH_RenderStateCache& operator=(const CZPH_RenderStateCache&) = delete;

    // Sets the default states on the device, reads back what it holds and makes that the base.
    void Bind(plat::IDirect3DDevice9* device);

    void SetRenderState(uint32_t state, plat::DWORD value);
    plat::DWORD GetRenderState(uint32_t state) const { return state < kRenderStates ? m_current[state] : 0; }
    plat::DWORD GetBaseRenderState(uint32_t state) const { return state < kRenderStates ? m_base[state] : 0; }
    void SetTextureStageState(uint32_t stage, uint32_t type, plat::DWORD value);
    plat::DWORD GetTextureStageState(uint32_t stage, uint32_t type) const;
    void SetSamplerState(uint32_t stage, uint32_t type, plat::DWORD value);
    plat::DWORD GetSamplerState(uint32_t stage, uint32_t type) const;
    void SetTexture(uint32_t stage, plat::IDirect3DBaseTexture9* texture);
    void SetMaterial(const plat::D3DMATERIAL9* material);
    void LightEnable(uint32_t light, bool enable);
    void SetLight(uint32_t light, const plat::D3DLIGHT9& record);
    bool IsLightEnabled(uint32_t light) const { return light < kLights && m_lightEnabled[light] != 0; }
    const plat::D3DLIGHT9& Light(uint32_t light) const { return m_lights[light < kLights ? light : 0]; }
    // A vertex shader and an FVF code share one cached word: switching to a shader turns the texture
    // transforms off and numbers the coordinate sets by stage; switching back restores the base values.
    void SetVertexShaderOrFVF(uintptr_t value, bool isShader);
    void SetPixelShader(plat::IDirect3DPixelShader9* shader);

    // 0 when the level was current already, else the device's answer; levels above 9 select 9.
    plat::HRESULT SetProjectionLevel(int32_t level);
    int32_t ProjectionLevel() const { return m_projectionLevel; }
    // Records a level as current without sending it (kNoLevel: the next request is always sent).
    void SetCurrentProjectionLevel(int32_t level) { m_projectionLevel = level; }
    plat::D3DMATRIX& Projection(int32_t level) { return m_projections[level]; }

    void TakeBaseStates();
    // The states of a draw item's user shaders: (first, second), (first, none) or (none, none).
    void ApplyUserShaders(const CZPH_UserShader* first, const CZPH_UserShader* second);

private:
    void ApplyTwo(const CZPH_UserShader& first, const CZPH_UserShader& second);
    void ApplyOne(const CZPH_UserShader& shader);
    void ApplyNone();
    void UseBlending(const CZPH_UserShader& shader);
    void UseAlphaTest(const CZPH_UserShader& shader);
    void SetStageValue(uint32_t stage, uint32_t type, int32_t stored, bool argument);

    plat::D3DMATRIX m_projections[kProjectionLevels];
    plat::DWORD m_base[kRenderStates];
    plat::DWORD m_current[kRenderStates];
    plat::DWORD m_baseStage[kStages][kStageTypes];
    plat::DWORD m_stage[kStages][kStageTypes];
    plat::DWORD m_sampler[kStages][kSamplerTypes];
    plat::IDirect3DBaseTexture9* m_textures[kStages];
    const plat::D3DMATERIAL9* m_material = nullptr;
    uint32_t m_lightEnabled[kLights];
    plat::D3DLIGHT9 m_lights[kLights];
    plat::IDirect3DDevice9* m_device = nullptr;
    const CZPH_UserShader* m_lastFirst = nullptr;
    const CZPH_UserShader* m_lastSecond = nullptr;
    uintptr_t m_vertexShaderOrFvf = 0;
    plat::IDirect3DPixelShader9* m_pixelShader = nullptr;
    int32_t m_projectionLevel = kNoLevel;
};
