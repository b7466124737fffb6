// Vertex and pixel shaders on the device, from token streams built here word by word.
#include "GfxFixture.h"
#include <vector>

using namespace plat;

namespace {

// These register-type numbers go into bits 28-30 of a parameter token.
enum Reg : uint32_t { kTemp = 0, kInput = 1, kConst = 2, kTex = 3, kRast = 4, kAttr = 5 };
// Example: Dst(kRast, 0) is 0x80000000 | 0x40000000 | 0xF0000 = 0xC00F0000, writing all four
// components of oPos.
uint32_t Dst(uint32_t type, uint32_t n, uint32_t mask = 0xF) { return 0x80000000u | type << 28 | n | mask << 16; }
// 0xE4 is 11 10 01 00 in two-bit fields, the identity swizzle xyzw.
uint32_t Src(uint32_t type, uint32_t n, uint32_t swizzle = 0xE4) { return 0x80000000u | type << 28 | n | swizzle << 16; }
// The high half marks vertex (0xFFFE) or pixel (0xFFFF) programs, and the low bytes give major and
// minor version; kEnd closes each stream.
constexpr uint32_t kVs11 = 0xFFFE0101, kPs11 = 0xFFFF0101, kPs20 = 0xFFFF0200, kEnd = 0x0000FFFF;
constexpr uint32_t kMov = 1, kAdd = 2, kMul = 5, kM4x4 = 20, kDcl = 31, kTexOp = 66;
// Usage tokens for dcl have bit 31 set; the low bits give the usage, 0 for position and 1 for
// blend weight.
constexpr uint32_t kDclPosition = 0x80000000u, kDclBlendWeight = 0x80000001u;

// dcl_position v0; m4x4 oPos, v0, c0; mov oD0, c4
const std::vector<uint32_t> kTransform = {kVs11, kDcl, kDclPosition, Dst(kInput, 0), kM4x4, Dst(kRast, 0), Src(kInput, 0),
                                          Src(kConst, 0), kMov, Dst(kAttr, 0), Src(kConst, 4), kEnd};
// tex t0; mul r0, t0, c1
const std::vector<uint32_t> kTextureTimesConstant = {kPs11, kTexOp, Dst(kTex, 0), kMul, Dst(kTemp, 0), Src(kTex, 0),
                                                     Src(kConst, 1), kEnd};
// mov r0, c0
const std::vector<uint32_t> kConstantColour = {kPs11, kMov, Dst(kTemp, 0), Src(kConst, 0), kEnd};

struct PositionColour { float x, y, z; uint32_t diffuse; };
constexpr DWORD kPositionColourFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;

} // namespace

class ShaderTest : public GfxTest {
protected:
    IDirect3DVertexShader9* MakeVertexShader(const std::vector<uint32_t>& t) {
        IDirect3DVertexShader9* s = nullptr;
        // EXPECT rather than ASSERT lets the helper still return, so callers must check for null
        // themselves.
        EXPECT_EQ(m_dev->CreateVertexShader(t.data(), static_cast<UINT>(t.size()), &s), D3D_OK);
        return s;
    }
    IDirect3DPixelShader9* MakePixelShader(const std::vector<uint32_t>& t) {
        IDirect3DPixelShader9* s = nullptr;
        EXPECT_EQ(m_dev->CreatePixelShader(t.data(), static_cast<UINT>(t.size()), &s), D3D_OK);
        return s;
    }
    // The stages pass the vertex colour through.
    void DiffuseOnly() {
        m_dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        m_dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        m_dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        m_dev->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    }
    void DrawScreenQuad() {
        // The corners span the whole of clip space at depth 0.5; with no shader bound, an identity
        // transform makes the quad fill the target.
        const PositionColour v[4] = {{-1, 1, 0.5f, 0xFFFFFFFF}, {1, 1, 0.5f, 0xFFFFFFFF}, {-1, -1, 0.5f, 0xFFFFFFFF},
                                     {1, -1, 0.5f, 0xFFFFFFFF}};
        DrawVertices(v, sizeof(v), sizeof(PositionColour), kPositionColourFvf, D3DPT_TRIANGLESTRIP, 2);
    }
    // Positions scaled by one half and moved right by one half; colour c4 = (1, 0.5, 0.25, 1).
    void SetTransformConstants() {
        // m4x4 dots v0 with c0 to c3 in turn. With w = 1, c0 gives x' = 0.5x + 0.5, so -1 maps to
        // 0 and 1 maps to 1, and c1 gives y' = 0.5y.
        const float c[5][4] = {{0.5f, 0, 0, 0.5f}, {0, 0.5f, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}, {1, 0.5f, 0.25f, 1}};
        ASSERT_EQ(m_dev->SetVertexShaderConstantF(0, &c[0][0], 5), D3D_OK);
    }
};

TEST_F(ShaderTest, CreationRefusesWhatItCannotRun) {
    std::vector<uint32_t> noEnd = kTransform;
    noEnd.pop_back();
    // Declares v1 as a blend weight and feeds it to oPos; the position-and-colour format has no
    // such input.
    const std::vector<uint32_t> blendWeight = {kVs11, kDcl, kDclBlendWeight, Dst(kInput, 1), kMov, Dst(kRast, 0),
                                               Src(kInput, 1), kEnd};
    // dcl_2d s8; dcl t0; texld r0, t0, s8; mov oC0, r0
    const std::vector<uint32_t> ninthSampler = {kPs20, kDcl | 2u << 24, 0x90000000u, Dst(10 & 7, 8) | (10u & 0x18) << 8,
                                                kDcl | 2u << 24, 0x80000000u, Dst(kTex, 0),
                                                kTexOp | 3u << 24, Dst(kTemp, 0), Src(kTex, 0), Src(2, 8) | 0x80000000u | 1u << 11,
                                                kMov | 2u << 24, Dst(0, 0) | 1u << 11, Src(kTemp, 0), kEnd};
    const struct {
        const char* what;
        std::vector<uint32_t> tokens;
        bool vertex;
    } cases[] = {
        {"end token missing", noEnd, true},
        {"pixel program as a vertex shader", kConstantColour, true},
        {"vertex program as a pixel shader", kTransform, false},
        {"unknown opcode", {kVs11, 0x77, kEnd}, true},
        {"input no vertex format carries", blendWeight, true},
        {"sampler past the eight stages", ninthSampler, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.vertex) {
            // The out pointer starts non-null, so the check below proves that a refused call
            // writes null.
            IDirect3DVertexShader9* s = reinterpret_cast<IDirect3DVertexShader9*>(1);
            EXPECT_EQ(m_dev->CreateVertexShader(c.tokens.data(), static_cast<UINT>(c.tokens.size()), &s), D3DERR_INVALIDCALL);
            EXPECT_EQ(s, nullptr);
        } else {
            IDirect3DPixelShader9* s = reinterpret_cast<IDirect3DPixelShader9*>(1);
            EXPECT_EQ(m_dev->CreatePixelShader(c.tokens.data(), static_cast<UINT>(c.tokens.size()), &s), D3DERR_INVALIDCALL);
            EXPECT_EQ(s, nullptr);
        }
    }
    // A null out pointer is refused.
    EXPECT_EQ(m_dev->CreateVertexShader(kTransform.data(), 3, nullptr), D3DERR_INVALIDCALL);
}

TEST_F(ShaderTest, ConstantsStayInsideTheirRegisters) {
    // Eight zeros cover the two-register call.
    const float four[8] = {};
    // Vertex constants run c0 to c255: one register from 255 fits, and two run past the end.
    EXPECT_EQ(m_dev->SetVertexShaderConstantF(255, four, 1), D3D_OK);
    EXPECT_EQ(m_dev->SetVertexShaderConstantF(255, four, 2), D3DERR_INVALIDCALL);
    // 0x7FFFFFFF plus 2 overflows a signed 32-bit sum, and the call is still refused.
    EXPECT_EQ(m_dev->SetVertexShaderConstantF(0x7FFFFFFF, four, 2), D3DERR_INVALIDCALL);
    // Pixel constants run c0 to c31.
    EXPECT_EQ(m_dev->SetPixelShaderConstantF(31, four, 1), D3D_OK);
    EXPECT_EQ(m_dev->SetPixelShaderConstantF(32, four, 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_dev->SetPixelShaderConstantF(0, nullptr, 1), D3DERR_INVALIDCALL);
}

TEST_F(ShaderTest, VertexShaderTransformsPositions) {
    IDirect3DVertexShader9* vs = MakeVertexShader(kTransform);
    ASSERT_NE(vs, nullptr);
    SetTransformConstants();
    DiffuseOnly();
    m_dev->SetVertexShader(vs);
    DrawScreenQuad();
    // x from -1..1 becomes 0..1 (columns 16-31), y becomes -0.5..0.5 (rows 8-23).
    ExpectColour(Pixel(24, 16), 0xFFFF8040);
    ExpectColour(Pixel(17, 9), 0xFFFF8040);
    ExpectColour(Pixel(8, 16), 0);
    ExpectColour(Pixel(24, 4), 0);
    ExpectColour(Pixel(24, 27), 0);
    // Back to the fixed-function path once the shader is unbound; the device let go of it.
    m_dev->SetVertexShader(nullptr);
    // A count of 0 shows that unbinding dropped the device's reference.
    EXPECT_EQ(vs->Release(), 0u);
    // With lighting off, the fixed-function path keeps the white vertex colour over the whole
    // target.
    m_dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    DrawScreenQuad();
    ExpectColour(Pixel(8, 16), 0xFFFFFFFF);
}

TEST_F(ShaderTest, PixelShaderScalesTheTexture) {
    IDirect3DPixelShader9* ps = MakePixelShader(kTextureTimesConstant);
    ASSERT_NE(ps, nullptr);
    IDirect3DTexture9* tex = SolidTexture(D3DFMT_A8R8G8B8, {50, 100, 200, 255});   // B, G, R, A
    m_dev->SetTexture(0, tex);
    // c1 is (r 0.5, g 1, b 0, a 1), multiplied per channel with the texel.
    const float c1[4] = {0.5f, 1.0f, 0.0f, 1.0f};
    m_dev->SetPixelShaderConstantF(1, c1, 1);
    m_dev->SetPixelShader(ps);
    // The quad's vertex colour does not reach the result; the shader output uses only t0 and c1.
    DrawQuad(0xFF000000);
    ExpectColour(Pixel(16, 16), 0xFF646400);   // (200 x 0.5, 100 x 1, 50 x 0)
    m_dev->SetPixelShader(nullptr);
    m_dev->SetTexture(0, nullptr);
    tex->Release();
    ps->Release();
}

// An unset sampler reads (0, 0, 0, 1), whatever texture an earlier draw left on its unit: the opaque sum
// covers the white behind it.
TEST_F(ShaderTest, AnUnsetSamplerReadsOpaqueBlack) {
    // tex t0; add r0, t0, c1
    IDirect3DPixelShader9* ps = MakePixelShader({kPs11, kTexOp, Dst(kTex, 0), kAdd, Dst(kTemp, 0), Src(kTex, 0), Src(kConst, 1), kEnd});
    ASSERT_NE(ps, nullptr);
    IDirect3DTexture9* tex = SolidTexture(D3DFMT_A8R8G8B8, {50, 100, 200, 0});   // B, G, R, A
    const float c1[4] = {0.25f, 0.5f, 0.75f, 0.0f};
    m_dev->SetPixelShaderConstantF(1, c1, 1);
    m_dev->SetPixelShader(ps);
    m_dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    m_dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    m_dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    m_dev->SetTexture(0, tex);
    // White underneath makes the blend visible: source alpha 0 keeps it, and alpha 1 replaces it.
    m_dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
    DrawQuad(0xFF000000);
    ExpectColour(Pixel(16, 16), 0xFFFFFFFF);   // the texture's alpha 0 leaves the white
    m_dev->SetTexture(0, nullptr);
    DrawQuad(0xFF000000);
    // (0, 0, 0, 1) + c1 gives 0.25 * 255 = 63.75 as 0x40, 0.5 as 0x80 and 0.75 * 255 = 191.25 as
    // 0xBF, with alpha 1 covering the white.
    ExpectColour(Pixel(16, 16), 0xFF4080BF);
    m_dev->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    m_dev->SetPixelShader(nullptr);
    tex->Release();
    ps->Release();
}

TEST_F(ShaderTest, VertexAndPixelShaderTogether) {
    IDirect3DVertexShader9* vs = MakeVertexShader(kTransform);
    IDirect3DPixelShader9* ps = MakePixelShader(kConstantColour);
    ASSERT_TRUE(vs && ps);
    SetTransformConstants();
    const float green[4] = {0, 1, 0, 1};
    m_dev->SetPixelShaderConstantF(0, green, 1);
    m_dev->SetVertexShader(vs);
    m_dev->SetPixelShader(ps);
    DrawScreenQuad();
    // The vertex shader places the quad in the right half, and the pixel shader colours it from c0
    // instead of the vertex's c4.
    ExpectColour(Pixel(24, 16), 0xFF00FF00);
    ExpectColour(Pixel(8, 16), 0);
    // New constants reach the linked program on the next draw.
    const float blue[4] = {0, 0, 1, 1};
    m_dev->SetPixelShaderConstantF(0, blue, 1);
    DrawScreenQuad();
    ExpectColour(Pixel(24, 16), 0xFF0000FF);
    m_dev->SetVertexShader(nullptr);
    m_dev->SetPixelShader(nullptr);
    vs->Release();
    ps->Release();
}

// The alpha test compares the pixel shader's output alpha, not the opaque vertex colour passed to
// DrawQuad.
TEST_F(ShaderTest, AlphaTestFollowsThePixelShader) {
    IDirect3DPixelShader9* ps = MakePixelShader(kConstantColour);
    ASSERT_NE(ps, nullptr);
    const float quarter[4] = {1, 1, 1, 0.25f};   // alpha 64
    m_dev->SetPixelShaderConstantF(0, quarter, 1);
    m_dev->SetPixelShader(ps);
    m_dev->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    m_dev->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    m_dev->SetRenderState(D3DRS_ALPHAREF, 128);
    DrawQuad(0xFFFFFFFF);
    // 64 is not greater than 128, so the pixel is discarded and the target keeps 0.
    ExpectColour(Pixel(16, 16), 0);
    m_dev->SetRenderState(D3DRS_ALPHAREF, 32);
    DrawQuad(0xFFFFFFFF);
    // 64 is greater than 32, so the white pixel is written.
    ExpectColour(Pixel(16, 16), 0xFFFFFFFF);
    m_dev->SetPixelShader(nullptr);
    ps->Release();
}
