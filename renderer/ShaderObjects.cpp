/*
 * Loads compiled shader files through the renderer's file locator into device vertex and pixel
 * shaders, and binds them with their constants for an item. Each shader object keeps the renderer
 * passed to Load and uses that renderer's device and state cache. Release frees the device shaders
 * only while the renderer still has a device. Apply returns false when the shader it needs is
 * missing, so the batch skips the item. The skinning shader reads the enabled lights from the
 * state cache and picks one of three shader families and an influence variant. It then fills a
 * fixed register layout: c0, c8–c13 texture rows, c14 ambient, c15–c26 lights, and bones from c27.
 */
#include "renderer/ShaderObjects.h"
#include "Engine/core/FileLocator.h"
#include "platform/core/ByteIO.h"
#include "renderer/DrawItems.h"
#include "renderer/Renderer.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace plat;

namespace {

// The file's bytes as 32-bit tokens; empty when the size is not a whole number of tokens.
std::vector<DWORD> ReadShaderTokens(CZPH_Renderer* renderer, const char* name) {
    // tokens stays empty on every failure, and LoadShaderFile treats an empty result as no shader.
    std::vector<DWORD> tokens;
    CZPH_FileLocator* locator = renderer->TextureManager().FileLocator();
    uint8_t* bytes = nullptr;
    uint32_t size = 0;
    // Nothing was handed out on these paths, so nothing goes back to the locator.
    if (!locator || FAILED(locator->LoadFile(name, bytes, size, 1)) || !bytes) return tokens;
    // A size such as 10 bytes leaves tokens empty, but the buffer still reaches the release below.
    if (size % 4 == 0) {
        ByteReader r(bytes, size);
        tokens.resize(size / 4);
        for (DWORD& t : tokens) t = r.U32();
    }
    locator->ReleaseBuffer(bytes);
    return tokens;
}

// Clears the pointer even when it was already null, so a second Release does nothing.
template <typename T> void ReleaseShader(T*& shader) {
    if (shader) shader->Release();
    shader = nullptr;
}

// Directional light k uses c15+2k (c15–c18 for two lights). Each point slot takes three registers.
// Bones start at c27 with three rows apiece.
constexpr uint32_t kFirstLightRegister = 15;
constexpr uint32_t kFirstBoneRegister = 27;
constexpr uint32_t kMaxDirectional = 2;
constexpr uint32_t kPointSlots = 4;

// distanceSq is the squared distance from the item's centre and is used only for ordering.
struct PointLight {
    const D3DLIGHT9* light;
    float distanceSq;
};

} // namespace

namespace {

// create is the device member that builds the shader from the token array. The device is asked
// only after the file gave at least one token. Any failure gives null, and the caller owns a
// returned shader.
template <typename Shader>
Shader* LoadShaderFile(CZPH_Renderer* renderer, const char* name,
                       HRESULT (IDirect3DDevice9::*create)(const DWORD*, UINT, Shader**)) {
    const std::vector<DWORD> tokens = ReadShaderTokens(renderer, name);
    Shader* shader = nullptr;
    if (tokens.empty() || !renderer->Device() ||
        FAILED((renderer->Device()->*create)(tokens.data(), static_cast<UINT>(tokens.size()), &shader)))
        return nullptr;
    return shader;
}

} // namespace

IDirect3DVertexShader9* LoadVertexShaderFile(CZPH_Renderer* renderer, const char* name) {
    return LoadShaderFile(renderer, name, &IDirect3DDevice9::CreateVertexShader);
}

IDirect3DPixelShader9* LoadPixelShaderFile(CZPH_Renderer* renderer, const char* name) {
    return LoadShaderFile(renderer, name, &IDirect3DDevice9::CreatePixelShader);
}

void CZPH_BlurPixelShader::Release() {
    // Without a renderer or a device, the pointer is left as it is.
    if (m_renderer && m_renderer->Device()) ReleaseShader(m_shader);
}

HRESULT CZPH_BlurPixelShader::Load(CZPH_Renderer* renderer) {
    m_renderer = renderer;
    m_shader = LoadPixelShaderFile(renderer, "Blur.pso");
    return m_shader ? 0 : E_FAIL;
}

bool CZPH_BlurPixelShader::Apply(const ParameterRecord& record) {
    if (!m_shader) return false;
    // The shader is bound through the state cache, but the constant goes straight to the device.
    m_renderer->StateCache().SetPixelShader(m_shader);
    // Word 0 is read as a pointer to four floats; a zero word leaves c1 as it was.
    if (const auto* scale = reinterpret_cast<const float*>(record.words[0]))
        m_renderer->Device()->SetPixelShaderConstantF(1, scale, 1);
    return true;
}

void CZPH_BillboardVertexShader::Release() {
    if (m_renderer && m_renderer->Device()) ReleaseShader(m_shader);
}

HRESULT CZPH_BillboardVertexShader::Load(CZPH_Renderer* renderer) {
    m_renderer = renderer;
    m_shader = LoadVertexShaderFile(renderer, "bboard.vso");
    return m_shader ? 0 : E_FAIL;
}

// Only c0 is sent; the world matrix, centre and record are not used.
bool CZPH_BillboardVertexShader::Apply(const Matrix4&, const Vector3&, const ParameterRecord&) {
    if (!m_shader) return false;
    // true marks the value as a shader handle rather than an FVF code.
    m_renderer->StateCache().SetVertexShaderOrFVF(reinterpret_cast<uintptr_t>(m_shader), true);
    const float c0[4] = {1.0f, 0.5f, 0.0f, 765.01f};
    m_renderer->Device()->SetVertexShaderConstantF(0, c0, 1);
    return true;
}

void CZPH_SkinningVertexShader::Release() {
    if (!m_renderer || !m_renderer->Device()) return;
    // Entries left null by a Load that stopped part way are skipped by ReleaseShader.
    for (auto*& s : m_directional) ReleaseShader(s);
    for (auto*& s : m_point) ReleaseShader(s);
    ReleaseShader(m_unlit);
}

HRESULT CZPH_SkinningVertexShader::Load(CZPH_Renderer* renderer) {
    m_renderer = renderer;
    char name[32];
    // Names are a prefix plus the variant number: skinn0.vso to skinn3.vso, then skinnp0 to
    // skinnp3, then skinnnl.vso. The first missing file stops Load with E_FAIL, leaving the later
    // entries null.
    for (uint32_t i = 0; i < kVariants; ++i) {
        std::snprintf(name, sizeof name, "%s%u.vso", "skinn", i);
        if (!(m_directional[i] = LoadVertexShaderFile(renderer, name))) return E_FAIL;
    }
    for (uint32_t i = 0; i < kVariants; ++i) {
        std::snprintf(name, sizeof name, "%s%u.vso", "skinnp", i);
        if (!(m_point[i] = LoadVertexShaderFile(renderer, name))) return E_FAIL;
    }
    m_unlit = LoadVertexShaderFile(renderer, "skinnnl.vso");
    return m_unlit ? 0 : E_FAIL;
}

void CZPH_SkinningVertexShader::SetConstant(uint32_t reg, float x, float y, float z, float w) {
    const float v[4] = {x, y, z, w};
    m_renderer->Device()->SetVertexShaderConstantF(reg, v, 1);
}

void CZPH_SkinningVertexShader::SetRows(uint32_t reg, const float* matrix) {
    // Sends three registers of four floats, which are the first twelve floats of the 16-float
    // matrix.
    m_renderer->Device()->SetVertexShaderConstantF(reg, matrix, 3);
}

void CZPH_SkinningVertexShader::SetAmbient(bool addMaterial) {
    // The ambient state packs A, R, G, B bytes: 0x80FF4000 gives r 1.0, g 0.251, b 0.0, a 0.502.
    const DWORD a = m_renderer->StateCache().GetRenderState(D3DRS_AMBIENT);
    float c[4] = {static_cast<float>((a >> 16) & 0xFF) / 255.0f, static_cast<float>((a >> 8) & 0xFF) / 255.0f,
                  static_cast<float>(a & 0xFF) / 255.0f, static_cast<float>(a >> 24) / 255.0f};
    if (addMaterial) {
        // A lit skinned vertex adds the default material's ambient colour to the device's.
        const plat::D3DCOLORVALUE& m = DefaultMaterial.Ambient;
        const float add[4] = {m.r, m.g, m.b, m.a};
        // Each sum is clamped to 1, so 0.8 + 0.5 gives 1.0.
        for (int i = 0; i < 4; ++i) c[i] = std::min(1.0f, c[i] + add[i]);
    }
    SetConstant(14, c[0], c[1], c[2], c[3]);
}

bool CZPH_SkinningVertexShader::Apply(const Matrix4&, const Vector3& centre, const ParameterRecord& record) {
    const CZPH_RenderStateCache& cache = m_renderer->StateCache();
    // With lighting off the loop collects nothing, so the unlit shader is chosen and c14 becomes
    // white.
    const bool lighting = cache.GetRenderState(D3DRS_LIGHTING) != 0;
    const D3DLIGHT9* directional[kMaxDirectional] = {};
    uint32_t directionalCount = 0;
    PointLight points[8];
    uint32_t pointCount = 0;
    // Only light indices 0–7 are looked at. Directional lights past the second are dropped, every
    // enabled point light in reach is kept, and spot lights are ignored.
    for (uint32_t i = 0; lighting && i < 8; ++i) {
        if (!cache.IsLightEnabled(i)) continue;
        const D3DLIGHT9& l = cache.Light(i);
        if (l.Type == D3DLIGHT_DIRECTIONAL) {
            if (directionalCount < kMaxDirectional) directional[directionalCount++] = &l;
        } else if (l.Type == D3DLIGHT_POINT) {
            const float dx = l.Position.x - centre.x, dy = l.Position.y - centre.y, dz = l.Position.z - centre.z;
            // reach adds 500 to the light's range. A light of range 100 at distance 550 has d2
            // 302500, below 360000, so it is kept.
            const float d2 = dx * dx + dy * dy + dz * dz, reach = l.Range + 500.0f;
            if (d2 < reach * reach) points[pointCount++] = {&l, d2};
        }
    }
    // Nearest first; distances compare as whole numbers, and equal ones keep their light order.
    auto sortPoints = [&] {
        // lround makes 10.4 and 10.2 equal, so the light with the lower index stays first.
        std::stable_sort(points, points + pointCount,
                         [](const PointLight& a, const PointLight& b) { return std::lround(a.distanceSq) < std::lround(b.distanceSq); });
    };
    // A slot without a light gets (0, 0, 0, 1) in all its registers, never what an earlier item left there.
    auto pointSlot = [&](uint32_t reg, const PointLight* p) {
        if (!p) {
            for (uint32_t k = 0; k < 3; ++k) SetConstant(reg + k, 0, 0, 0, 1);
            return;
        }
        const D3DLIGHT9& l = *p->light;
        SetConstant(reg, l.Position.x, l.Position.y, l.Position.z, 1.0f);
        SetConstant(reg + 1, l.Diffuse.r, l.Diffuse.g, l.Diffuse.b, l.Diffuse.a);
        SetConstant(reg + 2, l.Attenuation0, l.Attenuation1, l.Attenuation2, 0.0f);
    };

    // Word 4 is clamped to the last variant, so 7 selects variant 3.
    const uint32_t variant = std::min<uintptr_t>(record.words[4], kVariants - 1);
    // Any directional light picks the directional family even when point lights are also present.
    IDirect3DVertexShader9* shader = directionalCount > 0 ? m_directional[variant] : pointCount > 0 ? m_point[variant] : m_unlit;
    if (!shader) return false;
    m_renderer->StateCache().SetVertexShaderOrFVF(reinterpret_cast<uintptr_t>(shader), true);
    if (directionalCount > 0) {
        for (uint32_t k = 0; k < kMaxDirectional; ++k) {
            // Light k goes to c(15+2k) for direction and c(16+2k) for diffuse; missing lights get
            // (0, 0, 0, 1).
            const uint32_t reg = kFirstLightRegister + 2 * k;
            if (k >= directionalCount) {
                SetConstant(reg, 0, 0, 0, 1);
                SetConstant(reg + 1, 0, 0, 0, 1);
                continue;
            }
            const D3DLIGHT9& l = *directional[k];
            // The shader gets the direction toward the light. A zero direction is sent as zero,
            // never normalised.
            Vector3 toLight(-l.Direction.x, -l.Direction.y, -l.Direction.z);
            if (toLight.LengthSq() > 0) toLight.Normalize();
            SetConstant(reg, toLight.x, toLight.y, toLight.z, 0.0f);
            SetConstant(reg + 1, l.Diffuse.r, l.Diffuse.g, l.Diffuse.b, l.Diffuse.a);
        }
        // Only the two nearest point lights fill c19–c24. With two or fewer, they keep their light
        // order unsorted.
        if (pointCount > 2) sortPoints();
        pointSlot(19, pointCount > 0 ? &points[0] : nullptr);
        pointSlot(22, pointCount > 1 ? &points[1] : nullptr);
        SetAmbient(true);
    } else if (pointCount > 0) {
        if (pointCount > kPointSlots) sortPoints();
        // The slots are c15, c18, c21 and c24, sorted only when more than four lights compete for
        // them.
        for (uint32_t q = 0; q < kPointSlots; ++q) pointSlot(kFirstLightRegister + 3 * q, q < pointCount ? &points[q] : nullptr);
        SetAmbient(true);
    } else if (lighting) {
        SetAmbient(false);
    } else {
        // Unlit and unlighted: the ambient constant is white.
        SetConstant(14, 1, 1, 1, 1);
    }

    // Bones whose rows would pass the last constant register are not sent.
    const auto* matrices = reinterpret_cast<const float*>(record.words[0]);
    const auto* list = reinterpret_cast<const uint8_t*>(record.words[2]);
    const uint32_t registers = m_renderer->Caps().MaxVertexShaderConst;
    // Bone k goes to c(27+3k) from the matrix whose index is byte k of the list.
    for (uintptr_t k = 0; matrices && list && k < record.words[3]; ++k) {
        const uintptr_t reg = kFirstBoneRegister + 3 * k;
        // With 256 registers, bone 76 would start at c255 and stops the loop, so bones 0–75 are
        // sent.
        if (reg + 3 > registers) break;
        SetRows(static_cast<uint32_t>(reg), matrices + 16 * static_cast<size_t>(list[k]));
    }
    SetConstant(0, 0, 0, 0, 1);
    // These are the texture transforms of stages 0 and 1, stored already transposed by the batch.
    SetRows(8, &m_renderer->VertexShaderTextureTransform(0).m[0][0]);
    SetRows(11, &m_renderer->VertexShaderTextureTransform(1).m[0][0]);
    return true;
}
