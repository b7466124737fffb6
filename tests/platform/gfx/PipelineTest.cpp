/*
 * Checks the fixed-function pipeline by setting device state, drawing one quad and reading pixels
 * back against values worked out from the blending, alpha-test, fog, lighting and
 * texture-coordinate formulas. Each test drives m_dev directly, draws through DrawQuad,
 * DrawVertices or DrawWorldQuad, then compares Pixel results with ExpectColour within a small
 * tolerance for 8-bit rounding. DrawWorldQuad feeds untransformed vertices through identity world,
 * view and projection so positions land straight in clip space. ShowTexture routes an uploaded
 * texture to the output, and UseA8R8G8B8Target swaps in a target with stored alpha that TearDown
 * unbinds. Most tests are table-driven, with SCOPED_TRACE naming the failing case.
 */
#include "GfxFixture.h"
#include <functional>

using namespace plat;

namespace {

// Takes the 8-bit channel at bit offset shift and scales it to 0..1, e.g. Unit(0xA0306090, 24) =
// 0xA0 / 255 ≈ 0.627.
float Unit(uint32_t c, int shift) { return static_cast<float>((c >> shift) & 0xFF) / 255.0f; }
// Clamps each channel to 0..1, rounds to the nearest of 255 steps and packs 0xRRGGBB with no alpha
// byte, e.g. Pack(0.5, 0, 1) = 0x8000FF because lround takes 127.5 up to 128; negative results
// such as a SUBTRACT below zero become 0.
uint32_t Pack(float r, float g, float b) {
    auto q = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return q(r) << 16 | q(g) << 8 | q(b);
}

D3DMATRIX Identity() {
    D3DMATRIX m;
    for (int i = 0; i < 4; ++i) m.m[i][i] = 1;
    return m;
}

// A screen-filling quad of untransformed vertices at depth z, facing the viewer, with identity transforms.
struct LitVertex { float x, y, z, nx, ny, nz; uint32_t diffuse; float u, v; };
// The flags must name the LitVertex fields in the order they appear (position, normal, diffuse,
// one 2D texture coordinate), because that order fixes the vertex layout.
constexpr DWORD kLitFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;

} // namespace

// Adds world-space drawing, a textured output and an alpha-capable render target to GfxTest.
class PipelineTest : public GfxTest {
protected:
    // With all three transforms identity, x and y of -1..1 cover the whole viewport and z is used
    // directly as depth; every normal is (0, 0, -1), facing the eye at the origin, which the
    // lighting and reflection expectations assume. The strip order top-left, top-right,
    // bottom-left, bottom-right gives the two triangles.
    void DrawWorldQuad(float z, uint32_t diffuse = 0xFFFFFFFF) {
        const D3DMATRIX I = Identity();
        m_dev->SetTransform(D3DTS_WORLD, &I);
        m_dev->SetTransform(D3DTS_VIEW, &I);
        m_dev->SetTransform(D3DTS_PROJECTION, &I);
        const LitVertex v[4] = {{-1, 1, z, 0, 0, -1, diffuse, 0, 0}, {1, 1, z, 0, 0, -1, diffuse, 1, 0},
                                {-1, -1, z, 0, 0, -1, diffuse, 0, 1}, {1, -1, z, 0, 0, -1, diffuse, 1, 1}};
        DrawVertices(v, sizeof(v), sizeof(LitVertex), kLitFvf, D3DPT_TRIANGLESTRIP, 2);
    }

    // A texture of the given texels, rows from the top, shown unlit as the only colour with clamped addressing.
    IDirect3DTexture9* ShowTexture(uint32_t width, const std::vector<uint32_t>& texels) {
        // Texels are whole rows of width; any remainder after the last full row is not uploaded.
        const auto height = static_cast<uint32_t>(texels.size() / width);
        IDirect3DTexture9* tex = nullptr;
        EXPECT_EQ(m_dev->CreateTexture(width, height, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr), D3D_OK);
        D3DLOCKED_RECT lr;
        tex->LockRect(0, &lr, nullptr, 0);
        // Copies one row at a time because lr.Pitch may be wider than width * 4 bytes.
        for (uint32_t y = 0; y < height; ++y)
            std::memcpy(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch, &texels[y * width], width * 4);
        tex->UnlockRect(0);
        m_dev->SetTexture(0, tex);
        // Lighting off and SELECTARG1 of the texture make the texel the only colour; clamped
        // addressing makes coordinates past 0..1 read the edge texels, which the PASSTHRU case
        // relies on at u ≈ 1.27.
        m_dev->SetRenderState(D3DRS_LIGHTING, FALSE);
        m_dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        m_dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        m_dev->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        m_dev->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
        // The caller owns this reference and releases it at the end of the test.
        return tex;
    }

    // The target stores destination alpha, which the DESTALPHA and INVDESTALPHA cases read from
    // the cleared kDest.
    void UseA8R8G8B8Target() {
        ASSERT_EQ(m_dev->CreateTexture(kSize, kSize, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &m_target,
                                       nullptr), D3D_OK);
        IDirect3DSurface9* s = nullptr;
        m_target->GetSurfaceLevel(0, &s);
        m_dev->SetRenderTarget(0, s);
        // Dropping the local reference after binding is fine, since the device holds its own for
        // the bound target.
        s->Release();
    }

    // Rebinds the back buffer before releasing m_target so the device is not left drawing into a
    // released texture, and runs before the base teardown.
    void TearDown() override {
        if (m_target) {
            IDirect3DSurface9* bb = nullptr;
            m_dev->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &bb);
            m_dev->SetRenderTarget(0, bb);
            bb->Release();
            m_target->Release();
        }
        GfxTest::TearDown();
    }

    // Stays null unless UseA8R8G8B8Target ran; TearDown only restores the back buffer when it is
    // set.
    IDirect3DTexture9* m_target = nullptr;
};

// channel gives the expected result of one colour channel from source s, destination d, source
// alpha sa and destination alpha da, all in 0..1.
struct BlendCase {
    const char* what;
    DWORD src, dst, op;
    std::function<float(float s, float d, float sa, float da)> channel;
};

TEST_F(PipelineTest, BlendFactorsAndOperations) {
    UseA8R8G8B8Target();
    // The factor's red, green and blue are all 0x80, so one value fa = 128/255 ≈ 0.502 serves
    // every channel.
    constexpr uint32_t kDest = 0x60C08040, kSource = 0xA0306090, kFactor = 0x40808080;
    // sa = 0xA0/255 ≈ 0.627 and da = 0x60/255 ≈ 0.376 come from the alpha bytes.
    const float sa = Unit(kSource, 24), da = Unit(kDest, 24), fa = Unit(kFactor, 16);
    // BOTHSRCALPHA and BOTHINVSRCALPHA set the destination factor themselves, so the ZERO given as
    // dst has no effect. SUBTRACT on red gives 0x30/255 - 0xC0/255 ≈ -0.56, clamped by Pack to 0.
    const BlendCase cases[] = {
        {"ZERO, ONE", D3DBLEND_ZERO, D3DBLEND_ONE, D3DBLENDOP_ADD, [](float, float d, float, float) { return d; }},
        {"ONE, ZERO", D3DBLEND_ONE, D3DBLEND_ZERO, D3DBLENDOP_ADD, [](float s, float, float, float) { return s; }},
        {"SRCCOLOR, INVSRCCOLOR", D3DBLEND_SRCCOLOR, D3DBLEND_INVSRCCOLOR, D3DBLENDOP_ADD,
         [](float s, float d, float, float) { return s * s + d * (1 - s); }},
        {"SRCALPHA, INVSRCALPHA", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD,
         [](float s, float d, float a, float) { return s * a + d * (1 - a); }},
        {"DESTALPHA, INVDESTALPHA", D3DBLEND_DESTALPHA, D3DBLEND_INVDESTALPHA, D3DBLENDOP_ADD,
         [](float s, float d, float, float b) { return s * b + d * (1 - b); }},
        {"DESTCOLOR, INVDESTCOLOR", D3DBLEND_DESTCOLOR, D3DBLEND_INVDESTCOLOR, D3DBLENDOP_ADD,
         [](float s, float d, float, float) { return s * d + d * (1 - d); }},
        {"SRCALPHASAT, ONE", D3DBLEND_SRCALPHASAT, D3DBLEND_ONE, D3DBLENDOP_ADD,
         [](float s, float d, float a, float b) { return s * std::min(a, 1 - b) + d; }},
        {"BOTHSRCALPHA", D3DBLEND_BOTHSRCALPHA, D3DBLEND_ZERO, D3DBLENDOP_ADD,
         [](float s, float d, float a, float) { return s * a + d * (1 - a); }},
        {"BOTHINVSRCALPHA", D3DBLEND_BOTHINVSRCALPHA, D3DBLEND_ZERO, D3DBLENDOP_ADD,
         [](float s, float d, float a, float) { return s * (1 - a) + d * a; }},
        {"BLENDFACTOR, INVBLENDFACTOR", D3DBLEND_BLENDFACTOR, D3DBLEND_INVBLENDFACTOR, D3DBLENDOP_ADD,
         [&](float s, float d, float, float) { return s * fa + d * (1 - fa); }},
        {"SUBTRACT", D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_SUBTRACT, [](float s, float d, float, float) { return s - d; }},
        {"REVSUBTRACT", D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_REVSUBTRACT, [](float s, float d, float, float) { return d - s; }},
        {"MIN", D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_MIN, [](float s, float d, float, float) { return std::min(s, d); }},
        {"MAX", D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_MAX, [](float s, float d, float, float) { return std::max(s, d); }},
    };
    m_dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_dev->SetRenderState(D3DRS_ZENABLE, FALSE);
    m_dev->SetRenderState(D3DRS_BLENDFACTOR, kFactor);
    m_dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    m_dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    // Alpha also comes from the vertex colour, so the source alpha the device blends with is
    // kSource's 0xA0.
    m_dev->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    for (const BlendCase& c : cases) {
        SCOPED_TRACE(c.what);
        m_dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        m_dev->SetRenderState(D3DRS_SRCBLEND, c.src);
        m_dev->SetRenderState(D3DRS_DESTBLEND, c.dst);
        m_dev->SetRenderState(D3DRS_BLENDOP, c.op);
        // Re-clearing to kDest makes each case blend onto the same destination instead of the
        // previous case's result.
        m_dev->Clear(0, nullptr, D3DCLEAR_TARGET, kDest, 1.0f, 0);
        DrawQuad(kSource);
        float ch[3];
        int i = 0;
        // Shifts 16, 8 and 0 are red, green and blue; the blended alpha is not checked.
        for (int shift : {16, 8, 0}) ch[i++] = c.channel(Unit(kSource, shift), Unit(kDest, shift), sa, da);
        ExpectColour(Pixel(5, 5), Pack(ch[0], ch[1], ch[2]), 2);
    }
}

// Expected outcome of the comparison for a pixel alpha one below, equal to and one above the
// reference.
struct AlphaCase { const char* what; DWORD func; bool belowPasses, equalPasses, abovePasses; };

TEST_F(PipelineTest, AlphaTestComparesWithTheReference) {
    const AlphaCase cases[] = {
        {"NEVER", D3DCMP_NEVER, false, false, false},       {"LESS", D3DCMP_LESS, true, false, false},
        {"EQUAL", D3DCMP_EQUAL, false, true, false},        {"LESSEQUAL", D3DCMP_LESSEQUAL, true, true, false},
        {"GREATER", D3DCMP_GREATER, false, false, true},    {"NOTEQUAL", D3DCMP_NOTEQUAL, true, false, true},
        {"GREATEREQUAL", D3DCMP_GREATEREQUAL, false, true, true}, {"ALWAYS", D3DCMP_ALWAYS, true, true, true},
    };
    m_dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_dev->SetRenderState(D3DRS_ZENABLE, FALSE);
    m_dev->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    // The draws below use alpha 0x7F, 0x80 and 0x81 around this reference.
    m_dev->SetRenderState(D3DRS_ALPHAREF, 0x80);
    m_dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    m_dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    m_dev->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    for (const AlphaCase& c : cases) {
        SCOPED_TRACE(c.what);
        m_dev->SetRenderState(D3DRS_ALPHAFUNC, c.func);
        const std::pair<uint32_t, bool> draws[] = {{0x7F00FF00, c.belowPasses}, {0x8000FF00, c.equalPasses}, {0x8100FF00, c.abovePasses}};
        for (const auto& [colour, passes] : draws) {
            // Clearing to black before each draw leaves the green channel 0 when the pixel is
            // rejected.
            m_dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
            DrawQuad(colour);
            EXPECT_EQ(Pixel(5, 5) & 0xFFFFFF, passes ? 0x00FF00u : 0u) << std::hex << colour;
        }
    }
}

// factor is the expected share of the vertex colour that survives; 1 - factor is the share of fog
// colour.
struct FogCase { const char* what; DWORD vertexMode, tableMode; float factor; };

TEST_F(PipelineTest, FogModesBlendTowardTheFogColour) {
    // The quad lies at eye depth 0.5; start 0, end 1, density 1.
    const FogCase cases[] = {
        {"vertex LINEAR", D3DFOG_LINEAR, D3DFOG_NONE, 0.5f},
        {"vertex EXP", D3DFOG_EXP, D3DFOG_NONE, std::exp(-0.5f)},
        {"vertex EXP2", D3DFOG_EXP2, D3DFOG_NONE, std::exp(-0.25f)},
        {"table LINEAR", D3DFOG_NONE, D3DFOG_LINEAR, 0.5f},
        {"table EXP", D3DFOG_NONE, D3DFOG_EXP, std::exp(-0.5f)},
        {"table EXP2", D3DFOG_NONE, D3DFOG_EXP2, std::exp(-0.25f)},
    };
    m_dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_dev->SetRenderState(D3DRS_FOGENABLE, TRUE);
    // Red fog over a blue quad puts 1 - f in red and f in blue, e.g. EXP with f = exp(-0.5) ≈
    // 0.607 gives Pack(0.393, 0, 0.607) = 0x64009B.
    m_dev->SetRenderState(D3DRS_FOGCOLOR, 0xFFFF0000);
    // Fog start, end and density are float states passed as their raw bits.
    m_dev->SetRenderState(D3DRS_FOGSTART, Bits(0.0f));
    m_dev->SetRenderState(D3DRS_FOGEND, Bits(1.0f));
    m_dev->SetRenderState(D3DRS_FOGDENSITY, Bits(1.0f));
    m_dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    m_dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    for (const FogCase& c : cases) {
        SCOPED_TRACE(c.what);
        m_dev->SetRenderState(D3DRS_FOGVERTEXMODE, c.vertexMode);
        m_dev->SetRenderState(D3DRS_FOGTABLEMODE, c.tableMode);
        // Clearing depth to 1.0 lets the quad at 0.5 pass the depth test in every case.
        m_dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        DrawWorldQuad(0.5f, 0xFF0000FF);
        ExpectColour(Pixel(16, 16), Pack(1 - c.factor, 0, c.factor), 2);
    }
    // Range fog measures from the eye to each vertex: the corners (+-1, +-1, 0.5) lie 1.5 away.
    m_dev->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
    m_dev->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_NONE);
    // Linear fog is (end - distance) / (end - start); with end 2 a plain depth of 0.5 gives 0.75,
    // so red 0.25 and blue 0.75.
    m_dev->SetRenderState(D3DRS_FOGEND, Bits(2.0f));
    m_dev->SetRenderState(D3DRS_RANGEFOGENABLE, FALSE);
    DrawWorldQuad(0.5f, 0xFF0000FF);
    ExpectColour(Pixel(16, 16), Pack(0.25f, 0, 0.75f), 2);
    m_dev->SetRenderState(D3DRS_RANGEFOGENABLE, TRUE);
    DrawWorldQuad(0.5f, 0xFF0000FF);
    // Range fog gives each corner (2 - 1.5) / 2 = 0.25, and the centre pixel shows the same value
    // interpolated between the corners.
    ExpectColour(Pixel(16, 16), Pack(0.75f, 0, 0.25f), 2);

    // Pre-transformed vertices with no fog mode take the factor from the specular alpha.
    m_dev->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_NONE);
    m_dev->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_NONE);
    DrawQuad(0xFF0000FF, 0x40000000);
    // The specular alpha 0x40 = 64 gives f ≈ 0.251, so about a quarter of the blue survives and
    // red takes the rest.
    ExpectColour(Pixel(16, 16), Pack(1 - 64 / 255.0f, 0, 64 / 255.0f), 2);
}

TEST_F(PipelineTest, DirectionalAndPointLightsFollowTheLightingFormula) {
    D3DMATERIAL9 mat;
    mat.Diffuse = {1, 1, 1, 1};
    mat.Ambient = {1, 1, 1, 1};
    m_dev->SetMaterial(&mat);
    // Diffuse comes from the material (white) rather than the vertex colour.
    m_dev->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
    // Global ambient is 0x10 = 16/255 per channel, scaled by the material ambient of 1.
    m_dev->SetRenderState(D3DRS_AMBIENT, 0xFF101010);
    m_dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    m_dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);

    D3DLIGHT9 dir;
    dir.Type = D3DLIGHT_DIRECTIONAL;
    dir.Diffuse = {0.5f, 0.25f, 1.0f, 1};
    dir.Ambient = {0.1f, 0.1f, 0.1f, 0};
    // The direction points away from the light; lighting uses its negation (0, -0.6, -0.8).
    dir.Direction = {0, 0.6f, 0.8f};
    m_dev->SetLight(0, &dir);
    m_dev->LightEnable(0, TRUE);
    DrawWorldQuad(0.5f);
    // N.L = (0, 0, -1).(0, -0.6, -0.8) = 0.8; ambient = global 16/255 + light 0.1.
    const float amb = 16 / 255.0f + 0.1f;
    // With amb ≈ 0.163, red is 0.163 + 0.4 ≈ 0.563 and blue 0.163 + 0.8 ≈ 0.963.
    ExpectColour(Pixel(16, 16), Pack(amb + 0.5f * 0.8f, amb + 0.25f * 0.8f, amb + 1.0f * 0.8f), 2);

    D3DLIGHT9 point;
    point.Type = D3DLIGHT_POINT;
    point.Diffuse = {1, 1, 1, 1};
    point.Position = {0, 0, -1};
    point.Range = 10;
    // Attenuation here is 1 / (0.5 + 0.25 * distance).
    point.Attenuation0 = 0.5f;
    point.Attenuation1 = 0.25f;
    m_dev->LightEnable(0, FALSE);
    m_dev->SetLight(1, &point);
    m_dev->LightEnable(1, TRUE);
    // Switching off global ambient and the directional light leaves only the point light's diffuse
    // term.
    m_dev->SetRenderState(D3DRS_AMBIENT, 0);
    m_dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    DrawWorldQuad(0.5f);
    // Every corner is sqrt(1 + 1 + 2.25) from the light; the centre takes the corners' value.
    const float dist = std::sqrt(4.25f), ndl = 1.5f / dist, att = 1 / (0.5f + 0.25f * dist);
    ExpectColour(Pixel(16, 16), Pack(ndl * att, ndl * att, ndl * att), 2);

    // Out of range: no light at all.
    point.Range = 2;
    m_dev->SetLight(1, &point);
    DrawWorldQuad(0.5f);
    ExpectColour(Pixel(16, 16), 0x000000, 1);

    // Specular with a local viewer: H = normalize(V + L) at the corner (1, 1, 0.5).
    point.Range = 10;
    // Zero diffuse makes the specular highlight the only contribution.
    point.Diffuse = {0, 0, 0, 0};
    point.Specular = {1, 1, 1, 1};
    m_dev->SetLight(1, &point);
    mat.Specular = {1, 1, 1, 1};
    mat.Power = 4;
    m_dev->SetMaterial(&mat);
    m_dev->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
    m_dev->SetRenderState(D3DRS_SPECULARMATERIALSOURCE, D3DMCS_MATERIAL);
    DrawWorldQuad(0.5f);
    // V runs from the corner (1, 1, 0.5) to the eye at the origin, vl = 1.5; L runs from the
    // corner to the light at (0, 0, -1).
    const float vx = -1, vy = -1, vz = -0.5f, vl = std::sqrt(vx * vx + vy * vy + vz * vz);
    const float lx = -1 / dist, ly = -1 / dist, lz = -1.5f / dist;
    const float hx = vx / vl + lx, hy = vy / vl + ly, hz = vz / vl + lz, hl = std::sqrt(hx * hx + hy * hy + hz * hz);
    // N.H is -hz / hl because N = (0, 0, -1); with power 4 and the same attenuation the result is
    // about 0.087, roughly 22 of 255.
    const float specular = std::pow(-hz / hl, 4.0f) * att;
    ExpectColour(Pixel(16, 16), Pack(specular, specular, specular), 3);
}

// index selects the coordinate source, matrix is the texture transform, and topLeft and
// bottomRight are the colours expected at pixels (8, 8) and (24, 24).
struct TexGenCase { const char* what; DWORD index; D3DMATRIX matrix; uint32_t topLeft, bottomRight; };

TEST_F(PipelineTest, TextureCoordinateGenerationAndTransforms) {
    // A 2 x 2 texture: red and green on the top row, blue and white on the bottom.
    IDirect3DTexture9* tex = ShowTexture(2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF});
    m_dev->SetRenderState(D3DRS_LOCALVIEWER, FALSE);

    // Fills the matrix row by row from exactly 16 values.
    auto rows = [](std::initializer_list<float> v) {
        D3DMATRIX m;
        auto it = v.begin();
        for (int r = 0; r < 4; ++r) for (int c = 0; c < 4; ++c) m.m[r][c] = *it++;
        return m;
    };
    // For the position case, pixel (8, 8) lies near (-0.47, 0.47), mapping to about (0.27, 0.27),
    // the red texel; pixel (24, 24) maps near (0.77, 0.77), the white one.
    const TexGenCase cases[] = {
        // Camera-space position (x, y) in -1..1 mapped to u = x/2 + 1/2, v = -y/2 + 1/2.
        {"CAMERASPACEPOSITION", D3DTSS_TCI_CAMERASPACEPOSITION,
         rows({0.5f, 0, 0, 0, 0, -0.5f, 0, 0, 0, 0, 0, 0, 0.5f, 0.5f, 0, 1}), 0xFF0000, 0xFFFFFF},
        // The normal (0, 0, -1): u = -z/4 + 1/2 = 0.75, v = z/4 + 1/2 = 0.25, the top-right texel.
        {"CAMERASPACENORMAL", D3DTSS_TCI_CAMERASPACENORMAL,
         rows({0, 0, 0, 0, 0, 0, 0, 0, -0.25f, 0.25f, 0, 0, 0.5f, 0.5f, 0, 1}), 0x00FF00, 0x00FF00},
        // Reflection of (0, 0, 1) about (0, 0, -1) is (0, 0, -1): u = z/4 + 1/2, v = -z/4 + 1/2, bottom-left.
        {"CAMERASPACEREFLECTIONVECTOR", D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR,
         rows({0, 0, 0, 0, 0, 0, 0, 0, 0.25f, -0.25f, 0, 0, 0.5f, 0.5f, 0, 1}), 0x0000FF, 0x0000FF},
        // Passed-through (u, v) with the translation of a 2D transform in the third row, moving by half.
        {"PASSTHRU with COUNT2", D3DTSS_TCI_PASSTHRU | 0,
         rows({1, 0, 0, 0, 0, 1, 0, 0, 0.5f, 0, 1, 0, 0, 0, 0, 1}), 0x00FF00, 0xFFFFFF},
    };
    // In the PASSTHRU case the vertex u of about 0.27 at column 8 moves to 0.77, the green texel;
    // at column 24 it passes 1 and clamps to the right column, reading white on the bottom row.
    for (const TexGenCase& c : cases) {
        SCOPED_TRACE(c.what);
        m_dev->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, c.index);
        // COUNT2 uses only the first two transformed coordinates as (u, v).
        m_dev->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
        m_dev->SetTransform(D3DTS_TEXTURE0, &c.matrix);
        m_dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        DrawWorldQuad(0.5f);
        ExpectColour(Pixel(8, 8), c.topLeft, 1);
        ExpectColour(Pixel(24, 24), c.bottomRight, 1);
    }

    // Projected: (1.5, 0.5, 2) divided by its third component is (0.75, 0.25), the top-right texel.
    struct V3 { float x, y, z, rhw; float u, v, w; };
    // Corners at -0.5 and kSize - 0.5 align pre-transformed vertices with pixel edges so the quad
    // covers the whole target.
    const float lo = -0.5f, hi = kSize - 0.5f;
    const V3 v[4] = {{lo, lo, 0.5f, 1, 1.5f, 0.5f, 2}, {hi, lo, 0.5f, 1, 1.5f, 0.5f, 2},
                     {lo, hi, 0.5f, 1, 1.5f, 0.5f, 2}, {hi, hi, 0.5f, 1, 1.5f, 0.5f, 2}};
    const D3DMATRIX I = Identity();
    m_dev->SetTransform(D3DTS_TEXTURE0, &I);
    m_dev->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    m_dev->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3 | D3DTTFF_PROJECTED);
    // TEXCOORDSIZE3(0) declares three floats for coordinate set 0, matching V3's u, v and w.
    DrawVertices(v, sizeof(v), sizeof(V3), D3DFVF_XYZRHW | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE3(0), D3DPT_TRIANGLESTRIP, 2);
    // Every vertex carries the same coordinates, so one pixel stands for the whole quad.
    ExpectColour(Pixel(8, 8), 0x00FF00, 1);
    tex->Release();
}

// Reflection coordinates come from each vertex's camera-space position, whether or not the viewer is local
// (that setting concerns specular highlights only). A quad at z = 0.5 facing the eye: at pixel column 8 the
// position is about (-0.47, 0, 0.5), whose unit vector reflected about the normal (0, 0, -1) is
// (-0.68, 0, -0.73), so u = x / 2 + 1/2 = 0.16 reads the left texel; column 24 mirrors it to u = 0.84.
TEST_F(PipelineTest, ReflectionCoordinatesFollowTheEyeToVertexDirection) {
    IDirect3DTexture9* tex = ShowTexture(2, {0xFFFF0000, 0xFF0000FF});
    // Point filtering picks one texel outright, so pixels near u = 0.5 do not mix red and blue.
    m_dev->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    m_dev->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    m_dev->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR);
    m_dev->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    // Only u is worked out: u = 0.5 * x + 0.5 from the reflected vector's x.
    D3DMATRIX halfX;
    halfX.m[0][0] = 0.5f;
    halfX.m[3][0] = 0.5f;
    halfX.m[3][3] = 1;
    m_dev->SetTransform(D3DTS_TEXTURE0, &halfX);
    for (DWORD localViewer : {FALSE, TRUE}) {
        SCOPED_TRACE(localViewer ? "local viewer" : "viewer at infinity");
        m_dev->SetRenderState(D3DRS_LOCALVIEWER, localViewer);
        m_dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        DrawWorldQuad(0.5f);
        ExpectColour(Pixel(8, 16), 0xFF0000, 1);
        ExpectColour(Pixel(24, 16), 0x0000FF, 1);
    }
    tex->Release();
}

TEST_F(PipelineTest, ClipPlaneCutsInWorldSpace) {
    m_dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    m_dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    // A point is kept where a*x + b*y + c*z + d >= 0, here x >= 0.
    const float plane[4] = {1, 0, 0, 0};   // keeps x >= 0
    m_dev->SetClipPlane(0, plane);
    m_dev->SetRenderState(D3DRS_CLIPPLANEENABLE, D3DCLIPPLANE0);
    DrawWorldQuad(0.5f, 0xFF00FF00);
    // Column 4 lies at x < 0 and stays unwritten; column 28 lies at x > 0 and turns green.
    EXPECT_EQ(Pixel(4, 16) & 0xFFFFFF, 0u);
    EXPECT_EQ(Pixel(28, 16) & 0xFFFFFF, 0x00FF00u);
}

TEST_F(PipelineTest, CullingDepthAndColourWriteMask) {
    m_dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    m_dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    // The strip's first triangle runs clockwise on screen: the default (cull counter-clockwise) keeps it.
    DrawQuad(0xFF00FF00);
    EXPECT_EQ(Pixel(2, 2) & 0xFFFFFF, 0x00FF00u);
    // Culling clockwise now removes the red quad even though it is nearer, at depth 0.1.
    m_dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    DrawQuad(0xFFFF0000, 0, 0.1f);
    EXPECT_EQ(Pixel(2, 2) & 0xFFFFFF, 0x00FF00u);
    m_dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    DrawQuad(0xFF0000FF, 0, 0.9f);   // behind: the depth test refuses it
    EXPECT_EQ(Pixel(2, 2) & 0xFFFFFF, 0x00FF00u);
    // Only red is written: magenta's red 0xFF lands, green 0xFF stays from the first quad, blue
    // stays 0.
    m_dev->SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_RED);
    DrawQuad(0xFFFF00FF, 0, 0.1f);
    EXPECT_EQ(Pixel(2, 2) & 0xFFFFFF, 0xFFFF00u);
}

// The light shines along +z, so -Direction = (0, 0, -1) and N.L = 1 for every vertex.
TEST_F(PipelineTest, VertexColourSourcesAndNormalisedNormals) {
    D3DMATERIAL9 mat;
    mat.Diffuse = {1, 1, 1, 1};
    m_dev->SetMaterial(&mat);
    m_dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    m_dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    D3DLIGHT9 dir;
    dir.Type = D3DLIGHT_DIRECTIONAL;
    dir.Diffuse = {0.4f, 0.4f, 0.4f, 1};
    dir.Direction = {0, 0, 1};
    m_dev->SetLight(0, &dir);
    m_dev->LightEnable(0, TRUE);
    DrawWorldQuad(0.5f, 0xFF808080);   // diffuse from the vertex colour (COLOR1, the default)
    // 0.4 * 128/255 ≈ 0.201, about 51 (0x33) per channel.
    ExpectColour(Pixel(16, 16), Pack(0.4f * 128 / 255, 0.4f * 128 / 255, 0.4f * 128 / 255), 2);
    m_dev->SetRenderState(D3DRS_COLORVERTEX, FALSE);
    DrawWorldQuad(0.5f, 0xFF808080);   // the material instead
    ExpectColour(Pixel(16, 16), Pack(0.4f, 0.4f, 0.4f), 2);

    // A world matrix squashing z by half lengthens the normal to 2: N.L doubles unless normals are normalised.
    D3DMATRIX world = Identity();
    world.m[2][2] = 0.5f;
    struct Quad { float x, y, z, nx, ny, nz; uint32_t diffuse; float u, v; };
    // The vertex diffuse of 0 is not used, since COLORVERTEX is still FALSE and the material's
    // white applies.
    const Quad q[4] = {{-1, 1, 0.5f, 0, 0, -1, 0, 0, 0}, {1, 1, 0.5f, 0, 0, -1, 0, 1, 0},
                       {-1, -1, 0.5f, 0, 0, -1, 0, 0, 1}, {1, -1, 0.5f, 0, 0, -1, 0, 1, 1}};
    const D3DMATRIX I = Identity();
    m_dev->SetTransform(D3DTS_VIEW, &I);
    m_dev->SetTransform(D3DTS_PROJECTION, &I);
    m_dev->SetTransform(D3DTS_WORLD, &world);
    m_dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    DrawVertices(q, sizeof(q), sizeof(Quad), kLitFvf, D3DPT_TRIANGLESTRIP, 2);
    // The doubled normal gives N.L = 2 and 0.4 * 2 = 0.8.
    ExpectColour(Pixel(16, 16), Pack(0.8f, 0.8f, 0.8f), 2);
    m_dev->SetRenderState(D3DRS_NORMALIZENORMALS, TRUE);
    DrawVertices(q, sizeof(q), sizeof(Quad), kLitFvf, D3DPT_TRIANGLESTRIP, 2);
    ExpectColour(Pixel(16, 16), Pack(0.4f, 0.4f, 0.4f), 2);
}
