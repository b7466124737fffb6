// The shader files we write, drawn by the device into a 32 x 32 target with the constants the renderer sets.
#include "tests/platform/gfx/GfxFixture.h"
#include "tools/shaderasm/OwnShaders.h"
#include "tools/shaderasm/ShaderAssembler.h"
#include <map>

using namespace plat;

namespace {

// Identity projection (c1-c4) and view rows (c5-c7).
void SetCamera(IDirect3DDevice9* dev) {
    const float rows[7][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    // Seven rows starting at register 1 fill c1-c7 and leave c0 to each test.
    ASSERT_EQ(dev->SetVertexShaderConstantF(1, &rows[0][0], 7), D3D_OK);
}

// Field order follows kBillboardFvf, and sizeof gives the stride passed to DrawVertices. After
// position, colour and texture coordinates come the corner signs and the half edge.
struct BillboardVertex { float x, y, z; uint32_t diffuse; float u, v; float cornerX, cornerY, size; };
// Laid out for kSkinningFvf: position, normal, colour, two texture coordinate pairs, three
// weights, then four bone indices.
struct SkinnedVertex {
    float x, y, z, nx, ny, nz;
    uint32_t diffuse;
    float u0, v0, u1, v1;
    float w0, w1, w2;
    float bone0, bone1, bone2, bone3;
};
// Pretransformed (XYZRHW), so no vertex shader runs. The four uv pairs feed the blur's four taps.
struct BlurVertex { float x, y, z, rhw; uint32_t diffuse; float uv[4][2]; };
constexpr DWORD kBlurFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX4;

} // namespace

// SetUp assembles every shader source before each test and keeps the tokens by file name. A source
// that fails to assemble fails the test with the assembler's reason.
class OwnShadersDrawTest : public GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        for (const shaderasm::ShaderSource& s : shaderasm::OwnShaderSources()) {
            std::string why;
            ASSERT_TRUE(shaderasm::Assemble(s.text, &m_tokens[s.fileName], &why)) << why;
        }
        // The fixed-function stages pass the vertex colour on.
        m_dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        m_dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        // With culling off, the winding of the test quads does not matter.
        m_dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    }
    // Returns a new shader that the caller must Release, or null after recording a failure.
    // m_tokens[file] inserts an empty entry for an unknown name.
    IDirect3DVertexShader9* VertexShader(const std::string& file) {
        const std::vector<uint32_t>& t = m_tokens[file];
        IDirect3DVertexShader9* s = nullptr;
        EXPECT_EQ(m_dev->CreateVertexShader(t.data(), static_cast<UINT>(t.size()), &s), D3D_OK);
        return s;
    }
    std::map<std::string, std::vector<uint32_t>> m_tokens;
};

TEST_F(OwnShadersDrawTest, EveryProgramIsAcceptedByTheDevice) {
    for (const auto& [file, tokens] : m_tokens) {
        SCOPED_TRACE(file);
        // Blur.pso is the only pixel shader; every other file is created as a vertex shader.
        if (file == "Blur.pso") {
            IDirect3DPixelShader9* s = nullptr;
            ASSERT_EQ(m_dev->CreatePixelShader(tokens.data(), static_cast<UINT>(tokens.size()), &s), D3D_OK);
            s->Release();
        } else {
            IDirect3DVertexShader9* s = VertexShader(file);
            ASSERT_NE(s, nullptr);
            s->Release();
        }
    }
}

TEST_F(OwnShadersDrawTest, BillboardExpandsItsCornersAroundTheCentre) {
    IDirect3DVertexShader9* vs = VertexShader("bboard.vso");
    ASSERT_NE(vs, nullptr);
    SetCamera(m_dev);
    const float c0[4] = {1.0f, 0.5f, 0.0f, 765.01f};
    m_dev->SetVertexShaderConstantF(0, c0, 1);
    m_dev->SetVertexShader(vs);
    // Centre (0.25, 0), half edge 0.25: the square spans x 0..0.5 (columns 16-23), y -0.25..0.25 (rows 12-19).
    const uint32_t red = 0xFFFF0000;
    // All four vertices share the centre. The corner signs (±1, ±1) times the half edge 0.25 move
    // each one to a corner, in fan order around the square.
    const BillboardVertex v[4] = {{0.25f, 0, 0.5f, red, 0, 1, -1, -1, 0.25f}, {0.25f, 0, 0.5f, red, 0, 0, -1, 1, 0.25f},
                                  {0.25f, 0, 0.5f, red, 1, 0, 1, 1, 0.25f}, {0.25f, 0, 0.5f, red, 1, 1, 1, -1, 0.25f}};
    DrawVertices(v, sizeof(v), sizeof(BillboardVertex), shaderasm::kBillboardFvf, D3DPT_TRIANGLEFAN, 2);
    // With 32 pixels over -1..1, each pixel is 1/16 wide: x 0.5 ends column 23, and y 0.25 starts
    // row 12. The last four checks sit one pixel past each edge.
    ExpectColour(Pixel(16, 12), red);
    ExpectColour(Pixel(23, 19), red);
    ExpectColour(Pixel(15, 16), 0);
    ExpectColour(Pixel(24, 16), 0);
    ExpectColour(Pixel(20, 11), 0);
    ExpectColour(Pixel(20, 20), 0);
    m_dev->SetVertexShader(nullptr);
    vs->Release();
}

TEST_F(OwnShadersDrawTest, SkinnedVertexBlendsTwoBones) {
    IDirect3DVertexShader9* vs = VertexShader("skinnnl.vso");
    ASSERT_NE(vs, nullptr);
    SetCamera(m_dev);
    // c0 = (0, 0, 0, 1), unlit ambient c14 = white; bone 0 moves by (0.6, 0, 0), bone 1 by (0, 0.4, 0).
    const float c0[4] = {0, 0, 0, 1}, c14[4] = {1, 1, 1, 1};
    // Three rows per bone from c27: bone 0 adds 0.6 to x, bone 1 adds 0.4 to y, and both are
    // otherwise identity.
    const float bones[6][4] = {{1, 0, 0, 0.6f}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 0}, {0, 1, 0, 0.4f}, {0, 0, 1, 0}};
    m_dev->SetVertexShaderConstantF(0, c0, 1);
    m_dev->SetVertexShaderConstantF(14, c14, 1);
    m_dev->SetVertexShaderConstantF(27, &bones[0][0], 6);
    m_dev->SetVertexShader(vs);
    // A square -0.25..0.25 weighted half and half: it lands at x 0.05..0.55, y -0.05..0.45 (columns 17-24,
    // rows 9-16).
    const uint32_t green = 0xFF00FF00;
    auto vertex = [&](float x, float y) {
        // Weights 0.5 and 0.5 average the two moves to (0.3, 0.2), which shifts each ±0.25 corner
        // by that amount.
        return SkinnedVertex{x, y, 0.5f, 0, 0, -1, green, 0, 0, 0, 0, 0.5f, 0.5f, 0, 0, 3, 6, 0};
    };
    const SkinnedVertex v[4] = {vertex(-0.25f, -0.25f), vertex(-0.25f, 0.25f), vertex(0.25f, 0.25f), vertex(0.25f, -0.25f)};
    DrawVertices(v, sizeof(v), sizeof(SkinnedVertex), shaderasm::kSkinningFvf, D3DPT_TRIANGLEFAN, 2);
    // x 0.05..0.55 maps to columns 16.8..24.8, and y 0.45..-0.05 to rows 8.8..16.8, so columns
    // 17-24 and rows 9-16 are covered.
    ExpectColour(Pixel(17, 9), green);
    ExpectColour(Pixel(24, 16), green);
    ExpectColour(Pixel(16, 12), 0);
    ExpectColour(Pixel(25, 12), 0);
    ExpectColour(Pixel(20, 8), 0);
    ExpectColour(Pixel(20, 17), 0);
    m_dev->SetVertexShader(nullptr);
    vs->Release();
}

TEST_F(OwnShadersDrawTest, BlurAveragesFourTapsAndScalesThem) {
    const std::vector<uint32_t>& t = m_tokens["Blur.pso"];
    IDirect3DPixelShader9* ps = nullptr;
    ASSERT_EQ(m_dev->CreatePixelShader(t.data(), static_cast<UINT>(t.size()), &ps), D3D_OK);
    // A texture two texels wide: white on the right, black on the left. Three taps read white, one black.
    IDirect3DTexture9* tex = nullptr;
    ASSERT_EQ(m_dev->CreateTexture(2, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr), D3D_OK);
    D3DLOCKED_RECT lr;
    ASSERT_EQ(tex->LockRect(0, &lr, nullptr, 0), D3D_OK);
    const uint32_t texels[2] = {0xFF000000, 0xFFFFFFFF};
    std::memcpy(lr.pBits, texels, sizeof(texels));
    tex->UnlockRect(0);
    for (DWORD s = 0; s < 4; ++s) {
        m_dev->SetTexture(s, tex);
        // Point sampling keeps each tap on a single texel, so three white taps give exactly 3/4.
        m_dev->SetSamplerState(s, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        m_dev->SetSamplerState(s, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    }
    const float c1[4] = {0.5f, 0.5f, 0.5f, 1.0f};   // what the shadow renderer passes
    m_dev->SetPixelShaderConstantF(1, c1, 1);
    m_dev->SetPixelShader(ps);
    // Pretransformed edges at -0.5 and kSize - 0.5 line the quad up with the pixel grid, so it
    // covers every pixel of the kSize x kSize target.
    const float lo = -0.5f, hi = kSize - 0.5f;
    auto vertex = [&](float x, float y) {
        // u 0.75 falls in the right, white texel and 0.25 in the left, black one.
        return BlurVertex{x, y, 0.5f, 1, 0xFFFFFFFF, {{0.75f, 0.5f}, {0.75f, 0.5f}, {0.75f, 0.5f}, {0.25f, 0.5f}}};
    };
    const BlurVertex v[4] = {vertex(lo, lo), vertex(hi, lo), vertex(lo, hi), vertex(hi, hi)};
    DrawVertices(v, sizeof(v), sizeof(BlurVertex), kBlurFvf, D3DPT_TRIANGLESTRIP, 2);
    // 95.6 is written as 96, which is 0x60.
    ExpectColour(Pixel(16, 16), 0xFF606060);   // 255 x 3/4 x 1/2 = 95.6
    m_dev->SetPixelShader(nullptr);
    for (DWORD s = 0; s < 4; ++s) m_dev->SetTexture(s, nullptr);
    tex->Release();
    ps->Release();
}

TEST_F(OwnShadersDrawTest, SkinningLightsWithAmbientAndDirectionalLight) {
    IDirect3DVertexShader9* vs = VertexShader("skinn1.vso");
    ASSERT_NE(vs, nullptr);
    // One bone that leaves the vertex where it is; ambient 0.25; the first directional light shines straight
    // at the face with 0.5; the second directional light and both point-light slots are empty.
    float c[30][4] = {};
    // c0.w = 1; c14 is the 0.25 ambient; c15 is the light direction (0, 0, -1) and c16 its 0.5
    // colour; c27-c29 form an identity bone.
    c[0][3] = 1;
    c[14][0] = c[14][1] = c[14][2] = 0.25f;
    c[14][3] = 1;
    c[15][2] = -1;
    c[16][0] = c[16][1] = c[16][2] = 0.5f;
    c[27][0] = c[28][1] = c[29][2] = 1;
    m_dev->SetVertexShaderConstantF(0, &c[0][0], 30);
    // SetCamera must follow the 30-register upload, which would otherwise overwrite c1-c7 with
    // zeros.
    SetCamera(m_dev);
    m_dev->SetVertexShader(vs);
    auto vertex = [&](float x, float y) {
        // The whole weight is on the first bone index.
        return SkinnedVertex{x, y, 0.5f, 0, 0, -1, 0xFFFFFFFF, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0};
    };
    // The quad spans -1..1 and so covers the whole target; only the centre pixel is checked.
    const SkinnedVertex v[4] = {vertex(-1, -1), vertex(-1, 1), vertex(1, 1), vertex(1, -1)};
    DrawVertices(v, sizeof(v), sizeof(SkinnedVertex), shaderasm::kSkinningFvf, D3DPT_TRIANGLEFAN, 2);
    ExpectColour(Pixel(16, 16), 0xFFBFBFBF);   // (0.25 + 0.5) x 255
    m_dev->SetVertexShader(nullptr);
    vs->Release();
}
