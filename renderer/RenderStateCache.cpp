/*
 * Stands between the renderer and a Direct3D 9 device, remembering the last value of each render,
 * stage and sampler state, texture, material, light and shader so that a repeated value is not
 * sent again. Bind must come first: it sends the default table, reads the device's values back
 * into the cache, clears lights and textures, and copies the result into the base arrays. The Set
 * methods then update the cached copy and call the device only while one is bound.
 * ApplyUserShaders turns one or two user-shader records into blend, alpha-test, cull, depth,
 * projection-level and stage states, and any value a shader leaves unset falls back to the base.
 * TakeBaseStates makes the current states the new base.
 */
#include "renderer/RenderStateCache.h"
#include "renderer/UserShader.h"
#include <bit>
#include <cstring>

using namespace plat;

namespace {

// Float render and stage states travel as the raw bits of the float in a DWORD.
constexpr DWORD FloatBits(float f) { return std::bit_cast<DWORD>(f); }

} // namespace

// The list must fill all kDefaultRenderStateCount slots. A longer list does not compile, and a
// shorter one leaves zeroed pairs that Bind would send as well.
const RenderStatePair DefaultRenderStates[kDefaultRenderStateCount] = {
    {D3DRS_ZENABLE, 1}, {D3DRS_FILLMODE, 3}, {D3DRS_SHADEMODE, 2}, {D3DRS_ZWRITEENABLE, 1},
    {D3DRS_ALPHATESTENABLE, 0}, {D3DRS_LASTPIXEL, 1}, {D3DRS_SRCBLEND, 2}, {D3DRS_DESTBLEND, 1},
    {D3DRS_CULLMODE, 3}, {D3DRS_ZFUNC, 4}, {D3DRS_ALPHAREF, 0}, {D3DRS_ALPHAFUNC, 8},
    {D3DRS_DITHERENABLE, 0}, {D3DRS_ALPHABLENDENABLE, 0}, {D3DRS_FOGENABLE, 0}, {D3DRS_SPECULARENABLE, 0},
    {D3DRS_FOGCOLOR, 0}, {D3DRS_FOGTABLEMODE, 0}, {D3DRS_FOGSTART, FloatBits(0.0f)}, {D3DRS_FOGEND, FloatBits(1.0f)},
    {D3DRS_FOGDENSITY, FloatBits(1.0f)}, {D3DRS_DEPTHBIAS, 0}, {D3DRS_RANGEFOGENABLE, 1}, {D3DRS_STENCILENABLE, 0},
    {D3DRS_STENCILFAIL, 1}, {D3DRS_STENCILZFAIL, 1}, {D3DRS_STENCILPASS, 1}, {D3DRS_STENCILFUNC, 8},
    {D3DRS_STENCILREF, 0}, {D3DRS_STENCILMASK, 0xFFFFFFFF}, {D3DRS_STENCILWRITEMASK, 0xFFFFFFFF},
    {D3DRS_TEXTUREFACTOR, 0xFFFFFFFF}, {D3DRS_WRAP0, 0}, {D3DRS_WRAP1, 0}, {D3DRS_WRAP2, 0}, {D3DRS_WRAP3, 0},
    {D3DRS_WRAP4, 0}, {D3DRS_WRAP5, 0}, {D3DRS_WRAP6, 0}, {D3DRS_WRAP7, 0}, {D3DRS_CLIPPING, 0}, {D3DRS_LIGHTING, 0},
    {D3DRS_AMBIENT, 0}, {D3DRS_FOGVERTEXMODE, 0}, {D3DRS_COLORVERTEX, 1}, {D3DRS_LOCALVIEWER, 0},
    {D3DRS_NORMALIZENORMALS, 0}, {D3DRS_DIFFUSEMATERIALSOURCE, 1}, {D3DRS_SPECULARMATERIALSOURCE, 2},
    {D3DRS_AMBIENTMATERIALSOURCE, 0}, {D3DRS_EMISSIVEMATERIALSOURCE, 0}, {D3DRS_VERTEXBLEND, 0},
    {D3DRS_CLIPPLANEENABLE, 0}, {D3DRS_POINTSIZE, FloatBits(1.0f)}, {D3DRS_POINTSIZE_MIN, FloatBits(1.0f)},
    {D3DRS_POINTSPRITEENABLE, 0}, {D3DRS_POINTSCALEENABLE, 0}, {D3DRS_POINTSCALE_A, FloatBits(1.0f)},
    {D3DRS_POINTSCALE_B, FloatBits(1.0f)}, {D3DRS_POINTSCALE_C, FloatBits(1.0f)}, {D3DRS_MULTISAMPLEANTIALIAS, 1},
    {D3DRS_MULTISAMPLEMASK, 0xFFFFFFFF}, {D3DRS_PATCHEDGESTYLE, 0}, {D3DRS_DEBUGMONITORTOKEN, 0},
    {D3DRS_POINTSIZE_MAX, FloatBits(1.0f)}, {D3DRS_INDEXEDVERTEXBLENDENABLE, 0}, {D3DRS_COLORWRITEENABLE, 15},
    {D3DRS_TWEENFACTOR, 0}, {D3DRS_BLENDOP, 1},
};

// Each type here indexes m_stage[stage][type], so it must stay below kStageTypes. Likewise, each
// sampler type below must stay below kSamplerTypes.
const D3DTEXTURESTAGESTATETYPE kBoundStageTypes[kBoundStageTypeCount] = {
    D3DTSS_COLOROP, D3DTSS_COLORARG1, D3DTSS_COLORARG2, D3DTSS_ALPHAOP, D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2,
    D3DTSS_BUMPENVMAT00, D3DTSS_BUMPENVMAT01, D3DTSS_BUMPENVMAT10, D3DTSS_BUMPENVMAT11, D3DTSS_TEXCOORDINDEX,
    D3DTSS_BUMPENVLSCALE, D3DTSS_BUMPENVLOFFSET, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTSS_COLORARG0, D3DTSS_ALPHAARG0,
    D3DTSS_RESULTARG,
};

const D3DSAMPLERSTATETYPE kBoundSamplerTypes[kBoundSamplerTypeCount] = {
    D3DSAMP_ADDRESSU, D3DSAMP_ADDRESSV, D3DSAMP_ADDRESSW, D3DSAMP_BORDERCOLOR, D3DSAMP_MAGFILTER,
    D3DSAMP_MINFILTER, D3DSAMP_MIPFILTER, D3DSAMP_MIPMAPLODBIAS, D3DSAMP_MAXMIPLEVEL, D3DSAMP_MAXANISOTROPY,
    D3DSAMP_SRGBTEXTURE, D3DSAMP_ELEMENTINDEX, D3DSAMP_DMAPOFFSET,
};

// Until Bind runs, every cached value is 0 and there is no device, so the Set methods only record.
CZPH_RenderStateCache::CZPH_RenderStateCache() {
    std::memset(static_cast<void*>(m_projections), 0, sizeof m_projections);
    std::memset(m_base, 0, sizeof m_base);
    std::memset(m_current, 0, sizeof m_current);
    std::memset(m_baseStage, 0, sizeof m_baseStage);
    std::memset(m_stage, 0, sizeof m_stage);
    std::memset(m_sampler, 0, sizeof m_sampler);
    std::memset(static_cast<void*>(m_textures), 0, sizeof m_textures);
    std::memset(m_lightEnabled, 0, sizeof m_lightEnabled);
    std::memset(static_cast<void*>(m_lights), 0, sizeof m_lights);
}

void CZPH_RenderStateCache::Bind(IDirect3DDevice9* device) {
    m_device = device;
    // The defaults are sent first and read back afterwards, so the cache holds what the device
    // reports rather than what was asked for.
    for (const RenderStatePair& p : DefaultRenderStates) m_device->SetRenderState(p.state, p.value);
    for (const RenderStatePair& p : DefaultRenderStates)
        if (p.state < kRenderStates) m_device->GetRenderState(p.state, &m_current[p.state]);
    for (uint32_t stage = 0; stage < kStages; ++stage) {
        for (D3DTEXTURESTAGESTATETYPE type : kBoundStageTypes) m_device->GetTextureStageState(stage, type, &m_stage[stage][type]);
        for (D3DSAMPLERSTATETYPE type : kBoundSamplerTypes) m_device->GetSamplerState(stage, type, &m_sampler[stage][type]);
    }
    for (uint32_t light = 0; light < kLights; ++light) {
        // Lights are switched off on the device as well, so the cleared flags match it.
        m_lightEnabled[light] = 0;
        m_device->LightEnable(light, FALSE);
    }
    for (IDirect3DBaseTexture9*& t : m_textures) t = nullptr;
    // This clears device texture stages 0 through 16, although the cache tracks only kStages of
    // them.
    for (DWORD stage = 0; stage <= 16; ++stage) m_device->SetTexture(stage, nullptr);
    // The base is taken after the read-back, so the user-shader fallbacks are the device's own
    // values.
    std::memcpy(m_base, m_current, sizeof m_base);
    std::memcpy(m_baseStage, m_stage, sizeof m_baseStage);
    m_material = nullptr;
    m_lastFirst = m_lastSecond = nullptr;
    // A cached word of 0 means the next nonzero shader or FVF is always sent.
    m_vertexShaderOrFvf = 0;
    m_pixelShader = nullptr;
    std::memset(static_cast<void*>(m_lights), 0, sizeof m_lights);
}

void CZPH_RenderStateCache::SetRenderState(uint32_t state, DWORD value) {
    // Out-of-range states are ignored. A change made on the device outside this class is not seen,
    // so a later request for the value the cache still holds would be skipped.
    if (state >= kRenderStates || m_current[state] == value) return;
    m_current[state] = value;
    // Without a device the value is still cached, and it is not resent once a device is bound.
    if (m_device) m_device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(state), value);
}

void CZPH_RenderStateCache::SetTextureStageState(uint32_t stage, uint32_t type, DWORD value) {
    if (stage >= kStages || type >= kStageTypes || m_stage[stage][type] == value) return;
    m_stage[stage][type] = value;
    if (m_device) m_device->SetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(type), value);
}

DWORD CZPH_RenderStateCache::GetTextureStageState(uint32_t stage, uint32_t type) const {
    return stage < kStages && type < kStageTypes ? m_stage[stage][type] : 0;
}

void CZPH_RenderStateCache::SetSamplerState(uint32_t stage, uint32_t type, DWORD value) {
    if (stage >= kStages || type >= kSamplerTypes || m_sampler[stage][type] == value) return;
    m_sampler[stage][type] = value;
    if (m_device) m_device->SetSamplerState(stage, static_cast<D3DSAMPLERSTATETYPE>(type), value);
}

DWORD CZPH_RenderStateCache::GetSamplerState(uint32_t stage, uint32_t type) const {
    return stage < kStages && type < kSamplerTypes ? m_sampler[stage][type] : 0;
}

void CZPH_RenderStateCache::SetTexture(uint32_t stage, IDirect3DBaseTexture9* texture) {
    // Stages from kStages upward are ignored.
    if (stage >= kStages || m_textures[stage] == texture) return;
    m_textures[stage] = texture;
    if (m_device) m_device->SetTexture(stage, texture);
}

void CZPH_RenderStateCache::SetMaterial(const D3DMATERIAL9* material) {
    // Materials are compared by pointer: new contents behind the same pointer are not sent again.
    if (m_material == material) return;
    m_material = material;
    if (m_device) m_device->SetMaterial(material);
}

void CZPH_RenderStateCache::LightEnable(uint32_t light, bool enable) {
    // Both sides are compared as booleans, so any nonzero stored flag counts as enabled.
    if (light >= kLights || (m_lightEnabled[light] != 0) == enable) return;
    m_lightEnabled[light] = enable ? 1 : 0;
    if (m_device) m_device->LightEnable(light, enable ? TRUE : FALSE);
}

void CZPH_RenderStateCache::SetLight(uint32_t light, const D3DLIGHT9& record) {
    // The whole record is compared byte by byte, and only a differing record reaches the device.
    if (light >= kLights || std::memcmp(&m_lights[light], &record, sizeof record) == 0) return;
    m_lights[light] = record;
    if (m_device) m_device->SetLight(light, &record);
}

void CZPH_RenderStateCache::SetVertexShaderOrFVF(uintptr_t value, bool isShader) {
    // A shader pointer and an FVF code share this word, so equal numbers are treated as the same
    // binding. Without a device, the stage states below are left untouched.
    if (value == m_vertexShaderOrFvf) return;
    m_vertexShaderOrFvf = value;
    if (!m_device) return;
    if (isShader) {
        m_device->SetVertexShader(reinterpret_cast<IDirect3DVertexShader9*>(value));
        for (uint32_t s = 0; s < kStages; ++s) SetTextureStageState(s, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
        // With a shader bound, stage s reads coordinate set s. For example, stage 3 reads set 3.
        for (uint32_t s = 0; s < kStages; ++s) SetTextureStageState(s, D3DTSS_TEXCOORDINDEX, s);
        return;
    }
    m_device->SetFVF(static_cast<DWORD>(value));
    m_device->SetVertexShader(nullptr);
    for (uint32_t s = 0; s < kStages; ++s)
        SetTextureStageState(s, D3DTSS_TEXTURETRANSFORMFLAGS, m_baseStage[s][D3DTSS_TEXTURETRANSFORMFLAGS]);
    // The coordinate indices are restored from the base, starting at the last stage.
    for (uint32_t s = kStages; s-- > 0;) SetTextureStageState(s, D3DTSS_TEXCOORDINDEX, m_baseStage[s][D3DTSS_TEXCOORDINDEX]);
}

void CZPH_RenderStateCache::SetPixelShader(IDirect3DPixelShader9* shader) {
    if (m_pixelShader == shader) return;
    m_pixelShader = shader;
    if (m_device) m_device->SetPixelShader(shader);
}

HRESULT CZPH_RenderStateCache::SetProjectionLevel(int32_t level) {
    // An unchanged level returns 0 without a call. This also covers -1 while the level is
    // kNoLevel.
    if (level == m_projectionLevel) return 0;
    // Read as unsigned, as the levels of the pass blocks are: a negative level is above 9 too.
    const int32_t used = static_cast<uint32_t>(level) > 9 ? 9 : level;
    // The level is recorded before the device check, so without a device it counts as current even
    // though E_FAIL is returned.
    m_projectionLevel = used;
    return m_device ? m_device->SetTransform(D3DTS_PROJECTION, &m_projections[used]) : E_FAIL;
}

void CZPH_RenderStateCache::TakeBaseStates() {
    std::memcpy(m_base, m_current, sizeof m_base);
    std::memcpy(m_baseStage, m_stage, sizeof m_baseStage);
    // Forgetting the last pair makes the next ApplyUserShaders rebuild against the new base.
    m_lastFirst = m_lastSecond = nullptr;
}

void CZPH_RenderStateCache::ApplyUserShaders(const CZPH_UserShader* first, const CZPH_UserShader* second) {
    // The pair is compared by pointer, so edits to the same shader records are not applied again.
    if (first == m_lastFirst && second == m_lastSecond) return;
    if (first && second) ApplyTwo(*first, *second);
    else if (first || second) ApplyOne(first ? *first : *second);
    else ApplyNone();
    m_lastFirst = first;
    m_lastSecond = second;
}

void CZPH_RenderStateCache::UseBlending(const CZPH_UserShader& shader) {
    SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    SetRenderState(D3DRS_SRCBLEND, static_cast<DWORD>(shader.srcBlend));
    SetRenderState(D3DRS_DESTBLEND, static_cast<DWORD>(shader.destBlend));
}

void CZPH_RenderStateCache::UseAlphaTest(const CZPH_UserShader& shader) {
    SetRenderState(D3DRS_ALPHATESTENABLE, 1);
    SetRenderState(D3DRS_ALPHAFUNC, static_cast<DWORD>(shader.alphaFunc));
    SetRenderState(D3DRS_ALPHAREF, static_cast<DWORD>(shader.alphaRef));
}

namespace {

// The six stage values a user shader may set, with where each is kept in its stage record.
struct StageField {
    D3DTEXTURESTAGESTATETYPE type;
    // This is a member pointer into UserShaderStage. The argument flag tells SetStageValue to undo
    // the plus-one storage.
    int32_t UserShaderStage::*field;
    bool argument;
};
constexpr StageField kStageFields[] = {
    {D3DTSS_COLOROP, &UserShaderStage::colourOp, false},   {D3DTSS_ALPHAOP, &UserShaderStage::alphaOp, false},
    {D3DTSS_COLORARG1, &UserShaderStage::colourArg1, true}, {D3DTSS_COLORARG2, &UserShaderStage::colourArg2, true},
    {D3DTSS_ALPHAARG1, &UserShaderStage::alphaArg1, true},  {D3DTSS_ALPHAARG2, &UserShaderStage::alphaArg2, true},
};

} // namespace

// A stored value of 0 is unset and falls back to the base; arguments are stored plus 1.
void CZPH_RenderStateCache::SetStageValue(uint32_t stage, uint32_t type, int32_t stored, bool argument) {
    // For example, a stored colour argument 3 sends 2, a stored operation 4 sends 4, and 0 sends
    // the base value.
    if (stored == 0) SetTextureStageState(stage, type, m_baseStage[stage][type]);
    else SetTextureStageState(stage, type, static_cast<DWORD>(argument ? stored - 1 : stored));
}

void CZPH_RenderStateCache::ApplyTwo(const CZPH_UserShader& first, const CZPH_UserShader& second) {
    // The first shader's blend wins over the second's only when both its source and destination
    // factors are 2. Otherwise the second's blend applies, then the first's, and with neither
    // blending is turned off.
    if (first.blend && first.srcBlend == 2 && first.destBlend == 2) UseBlending(first);
    else if (second.blend) UseBlending(second);
    else if (first.blend) UseBlending(first);
    else SetRenderState(D3DRS_ALPHABLENDENABLE, 0);

    // The second shader's alpha test takes precedence over the first's.
    if (second.alphaFunc) UseAlphaTest(second);
    else if (first.alphaFunc) UseAlphaTest(first);
    else SetRenderState(D3DRS_ALPHATESTENABLE, 0);

    const int32_t cull = second.cull ? second.cull : first.cull;
    SetRenderState(D3DRS_CULLMODE, cull ? static_cast<DWORD>(cull) : m_base[D3DRS_CULLMODE]);
    // The second shader's flag gates depth, and the first supplies the value. For example, second
    // 1 with first 0 sends 0, and second 0 sends 0 whatever the first holds.
    SetRenderState(D3DRS_ZENABLE, second.zEnable ? static_cast<DWORD>(first.zEnable) : 0);
    SetRenderState(D3DRS_ZWRITEENABLE, second.zWriteEnable ? static_cast<DWORD>(first.zWriteEnable) : 0);
    // The first positive bias is used, second before first; a value above 9 is clamped by
    // SetProjectionLevel.
    SetProjectionLevel(second.zBias > 0 ? second.zBias : first.zBias > 0 ? first.zBias : 0);

    for (uint32_t stage = 0; stage < CZPH_UserShader::kStages; ++stage) {
        for (const StageField& f : kStageFields) {
            const int32_t s = second.stages[stage].*f.field;
            // In each stage field, a nonzero value from the second shader overrides the first's.
            SetStageValue(stage, f.type, s ? s : first.stages[stage].*f.field, f.argument);
        }
    }
    // Only the first shader's bump matrix is used, and the luminance scale and offset are left as
    // they are.
    if (first.embmMode && first.embmStage >= 0 && first.embmStage < static_cast<int32_t>(kStages)) {
        const auto stage = static_cast<uint32_t>(first.embmStage);
        for (uint32_t i = 0; i < 4; ++i) SetTextureStageState(stage, D3DTSS_BUMPENVMAT00 + i, FloatBits(first.bumpMatrix[i]));
    }
}

void CZPH_RenderStateCache::ApplyOne(const CZPH_UserShader& shader) {
    if (shader.blend) UseBlending(shader);
    else SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    if (shader.alphaFunc) UseAlphaTest(shader);
    else SetRenderState(D3DRS_ALPHATESTENABLE, 0);
    SetRenderState(D3DRS_CULLMODE, shader.cull ? static_cast<DWORD>(shader.cull) : m_base[D3DRS_CULLMODE]);
    SetRenderState(D3DRS_ZENABLE, static_cast<DWORD>(shader.zEnable));
    SetRenderState(D3DRS_ZWRITEENABLE, static_cast<DWORD>(shader.zWriteEnable));
    // A negative bias selects level 0.
    SetProjectionLevel(shader.zBias >= 0 ? shader.zBias : 0);
    for (uint32_t stage = 0; stage < CZPH_UserShader::kStages; ++stage)
        for (const StageField& f : kStageFields) SetStageValue(stage, f.type, shader.stages[stage].*f.field, f.argument);
    if (shader.embmMode && shader.embmStage >= 0 && shader.embmStage < static_cast<int32_t>(kStages)) {
        const auto stage = static_cast<uint32_t>(shader.embmStage);
        for (uint32_t i = 0; i < 4; ++i) SetTextureStageState(stage, D3DTSS_BUMPENVMAT00 + i, FloatBits(shader.bumpMatrix[i]));
        // A single shader also sets luminance scale 8 and offset 0 on its bump stage.
        SetTextureStageState(stage, D3DTSS_BUMPENVLSCALE, FloatBits(8.0f));
        SetTextureStageState(stage, D3DTSS_BUMPENVLOFFSET, FloatBits(0.0f));
    }
}

void CZPH_RenderStateCache::ApplyNone() {
    // Without user shaders, blending and the alpha test go off, cull and both depth states return
    // to the base, and level 0 is requested.
    SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    SetRenderState(D3DRS_ALPHATESTENABLE, 0);
    SetRenderState(D3DRS_CULLMODE, m_base[D3DRS_CULLMODE]);
    SetRenderState(D3DRS_ZENABLE, m_base[D3DRS_ZENABLE]);
    SetRenderState(D3DRS_ZWRITEENABLE, m_base[D3DRS_ZWRITEENABLE]);
    SetProjectionLevel(0);
    for (uint32_t stage = 0; stage < CZPH_UserShader::kStages; ++stage)
        for (const StageField& f : kStageFields) SetStageValue(stage, f.type, 0, f.argument);
}
