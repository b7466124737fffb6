#include "GfxFixture.h"
#include "platform/gfx/DeviceImpl.h"
#include <functional>

using namespace plat;

namespace {

struct ColourVertex { float x, y, z; uint32_t diffuse; float u, v; };
constexpr DWORD kColourFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

} // namespace

// A frame that sets every state it uses, drawn again with nothing changed, sends OpenGL its draws and nothing
// else: no state, no binding, no uniform.
TEST_F(GfxTest, FrameDrawnAgainReachesOpenGlAsItsDrawsAlone) {
    IDirect3DTexture9* tex = SolidTexture(D3DFMT_A8R8G8B8, {0x00, 0x00, 0xFF, 0x80});   // red, half alpha
    // Two quads: the left and the right half of the target.
    const ColourVertex quads[8] = {
        {-1, 1, 0.5f, 0xFFFFFFFF, 0, 0}, {0, 1, 0.5f, 0xFFFFFFFF, 1, 0}, {-1, -1, 0.5f, 0xFFFFFFFF, 0, 1},
        {0, -1, 0.5f, 0xFFFFFFFF, 1, 1}, {0, 1, 0.5f, 0xFF00FF00, 0, 0}, {1, 1, 0.5f, 0xFF00FF00, 1, 0},
        {0, -1, 0.5f, 0xFF00FF00, 0, 1}, {1, -1, 0.5f, 0xFF00FF00, 1, 1}};
    IDirect3DVertexBuffer9* vb = nullptr;
    ASSERT_EQ(m_dev->CreateVertexBuffer(sizeof(quads), D3DUSAGE_WRITEONLY, kColourFvf, D3DPOOL_MANAGED, &vb, nullptr), D3D_OK);
    void* p = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &p, 0), D3D_OK);
    std::memcpy(p, quads, sizeof(quads));
    vb->Unlock();
    D3DMATRIX identity, shifted;
    for (int i = 0; i < 4; ++i) identity.m[i][i] = shifted.m[i][i] = 1;
    shifted.m[3][2] = 0.25f;   // a depth shift the identity projection keeps inside the depth range
    D3DMATERIAL9 material{};
    material.Diffuse = {1, 1, 1, 1};
    const D3DVIEWPORT9 viewport{0, 0, kSize, kSize, 0.0f, 1.0f};
    auto frame = [&] {
        m_dev->SetRenderState(D3DRS_LIGHTING, FALSE);
        m_dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        m_dev->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
        m_dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        m_dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        m_dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        m_dev->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF808080);
        m_dev->SetTexture(0, tex);
        m_dev->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        m_dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        m_dev->SetTransform(D3DTS_WORLD, &shifted);
        m_dev->SetTransform(D3DTS_VIEW, &identity);
        m_dev->SetTransform(D3DTS_PROJECTION, &identity);
        m_dev->SetViewport(&viewport);
        m_dev->SetMaterial(&material);
        m_dev->SetFVF(kColourFvf);
        m_dev->SetStreamSource(0, vb, 0, sizeof(ColourVertex));
        EXPECT_EQ(m_dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
        EXPECT_EQ(m_dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 4, 2), D3D_OK);
    };
    frame();
    const uint64_t before = gfx::GlCallCount();
    const uint64_t deviceBefore = gfx::DeviceCallCount(m_dev);
    frame();
    EXPECT_EQ(gfx::GlCallCount() - before, 2u);
    EXPECT_EQ(gfx::DeviceCallCount(m_dev) - deviceBefore, 19u);   // the device still counts every call it received
    EXPECT_EQ(gfx::DeviceCallCount(nullptr), 0u);
    // Half red over black, twice; the right half modulated to black by the green vertices.
    ExpectColour(Pixel(4, 16), 0xBF0000);
    ExpectColour(Pixel(28, 16), 0x000000);
    m_dev->SetTexture(0, nullptr);
    m_dev->SetStreamSource(0, nullptr, 0, 0);
    vb->Release();
    tex->Release();
}

// A state that changes the generated program, changed between two draws, shows in the second: the first draw's
// program is not reused for it. The stage adds a red texture to the diffuse colour: green, then blue.
TEST_F(GfxTest, ProgramStatesChangedBetweenDrawsTakeEffect) {
    struct Case {
        const char* what;
        std::function<void(IDirect3DDevice9*)> change;
        uint32_t expected;
    };
    const Case cases[] = {
        {"nothing changed", [](IDirect3DDevice9*) {}, 0xFF00FF},
        {"colour operation", [](IDirect3DDevice9* d) { d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2); }, 0x0000FF},
        {"colour argument", [](IDirect3DDevice9* d) { d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR); }, 0xFFFFFF},
        {"texture removed", [](IDirect3DDevice9* d) { d->SetTexture(0, nullptr); }, 0x0000FF},
        {"fog from the specular alpha", [](IDirect3DDevice9* d) { d->SetRenderState(D3DRS_FOGENABLE, TRUE); }, 0x808080},
        {"alpha test", [](IDirect3DDevice9* d) {   // the second quad is not drawn
             d->SetRenderState(D3DRS_ALPHAREF, 0x80);
             d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_LESS);
         }, 0xFFFF00},
    };
    IDirect3DTexture9* red = SolidTexture(D3DFMT_A8R8G8B8, {0x00, 0x00, 0xFF, 0xFF});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0x123456, 1.0f, 0);
        m_dev->SetRenderState(D3DRS_LIGHTING, FALSE);
        m_dev->SetRenderState(D3DRS_FOGENABLE, FALSE);
        m_dev->SetRenderState(D3DRS_FOGCOLOR, 0x808080);
        m_dev->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
        m_dev->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_ALWAYS);
        m_dev->SetTexture(0, red);
        m_dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_ADD);
        m_dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        m_dev->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        m_dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        m_dev->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
        DrawQuad(0xC000FF00);
        ExpectColour(Pixel(16, 16), 0xFFFF00);
        c.change(m_dev);
        DrawQuad(0xC00000FF);
        ExpectColour(Pixel(16, 16), c.expected);
    }
    m_dev->SetTexture(0, nullptr);
    red->Release();
}

// OpenGL state changed by calls outside the layer on its context is forgotten on request: the next draw sets
// again all it needs.
TEST_F(GfxTest, DrawsRightAfterOpenGlWasChangedOutsideTheLayer) {
    m_dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    DrawQuad(0xFF00FF00);
    ExpectColour(Pixel(16, 16), 0x00FF00);
    GLF(Enable)(GL_BLEND);
    GLF(BlendFuncSeparate)(GL_ZERO, GL_ONE, GL_ZERO, GL_ONE);
    GLF(ColorMask)(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    GLF(Enable)(GL_CULL_FACE);
    GLF(CullFace)(GL_FRONT_AND_BACK);
    GLF(UseProgram)(0);
    GLF(BindFramebuffer)(GL_FRAMEBUFFER, 0);
    GLF(Viewport)(0, 0, 1, 1);
    m_dev->Impl()->ForgetGlState();
    DrawQuad(0xFF0000FF);
    ExpectColour(Pixel(16, 16), 0x0000FF);
}

// The vertex attributes are set again when the stream, its offset or the vertex format changed between draws
// of the same buffer.
TEST_F(GfxTest, StreamChangesBetweenDrawsTakeEffect) {
    // Two full-target quads in one buffer: green, then blue; colour is the stage's diffuse argument.
    TlVertex v[8];
    const float lo = -0.5f, hi = kSize - 0.5f;
    const float corners[4][2] = {{lo, lo}, {hi, lo}, {lo, hi}, {hi, hi}};
    for (int i = 0; i < 8; ++i)
        v[i] = {corners[i % 4][0], corners[i % 4][1], 0.5f, 1, i < 4 ? 0xFF00FF00u : 0xFF0000FFu, 0, 0, 0};
    IDirect3DVertexBuffer9* vb = nullptr;
    ASSERT_EQ(m_dev->CreateVertexBuffer(sizeof(v), D3DUSAGE_WRITEONLY, kTlFvf, D3DPOOL_MANAGED, &vb, nullptr), D3D_OK);
    void* p = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &p, 0), D3D_OK);
    std::memcpy(p, v, sizeof(v));
    vb->Unlock();
    m_dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_dev->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    m_dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    m_dev->SetFVF(kTlFvf);
    m_dev->SetStreamSource(0, vb, 0, sizeof(TlVertex));
    m_dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    ExpectColour(Pixel(16, 16), 0x00FF00);
    m_dev->SetStreamSource(0, vb, 4 * sizeof(TlVertex), sizeof(TlVertex));   // the second quad by offset
    m_dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    ExpectColour(Pixel(16, 16), 0x0000FF);
    // The same bytes read as a format without diffuse colour: the stage's diffuse is white.
    m_dev->SetFVF(D3DFVF_XYZRHW);
    m_dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    ExpectColour(Pixel(16, 16), 0xFFFFFF);
    m_dev->SetStreamSource(0, nullptr, 0, 0);
    vb->Release();
}
