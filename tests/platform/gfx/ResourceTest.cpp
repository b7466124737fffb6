/*
 * Covers resource behaviour and the Direct3D object: DXT block decoding through
 * gfx::DecodeDxtBlock, compressed mip chains, device loss and Reset, front-buffer capture with a
 * gamma ramp, surface copies, lock rules by pool and usage, suppression of repeated state, refusal
 * of unsupported requests, and reported caps and formats. Most tests use the GfxTest fixture's
 * m_dev with DrawQuad, Pixel and SolidTexture, and release each object they create. Several tests
 * depend on the order of releases, because Reset refuses while default-pool resources or
 * swap-chain surfaces are still referenced.
 */
#include "GfxFixture.h"
#include "platform/gfx/PixelFormat.h"
#include <functional>

using namespace plat;

// block holds one compressed 4 x 4 block; expected lists 0xAARRGGBB values for the first pixels
// only, and the remaining pixels are not checked.
struct DxtCase { const char* what; D3DFORMAT format; std::vector<uint8_t> block; std::vector<uint32_t> expected; };

TEST(DxtBlocks, DecodeToTheDocumentedColours) {
    // Colours as 0xAARRGGBB for indices 0..3 placed in the first four pixels (index bits 0b11100100).
    const DxtCase cases[] = {
        {"DXT1 four colours: red, blue, 2/3 red + 1/3 blue, 1/3 red + 2/3 blue", D3DFMT_DXT1,
         {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0, 0, 0}, {0xFFFF0000, 0xFF0000FF, 0xFFAA0055, 0xFF5500AA}},
        {"DXT1 three colours and transparent black when colour 0 <= colour 1", D3DFMT_DXT1,
         {0x1F, 0x00, 0x00, 0xF8, 0xE4, 0, 0, 0}, {0xFF0000FF, 0xFFFF0000, 0xFF7F007F, 0x00000000}},
        {"DXT3 explicit 4-bit alpha", D3DFMT_DXT3,
         {0xF0, 0x08, 0, 0, 0, 0, 0, 0, 0xE0, 0x07, 0xE0, 0x07, 0, 0, 0, 0},
         {0x0000FF00, 0xFF00FF00, 0x8800FF00, 0x0000FF00}},
        {"DXT5 eight alphas: 255, 0, 6/7..1/7", D3DFMT_DXT5,
         {0xFF, 0x00, 0x88, 0xC6, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0},
         {0xFFFFFFFF, 0x00FFFFFF, 0xDAFFFFFF, 0xB6FFFFFF}},
        {"DXT5 six alphas with 0 and 255: 0, 255, 51, 102", D3DFMT_DXT5,
         {0x00, 0xFF, 0x88, 0xC6, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0},
         {0x00FFFFFF, 0xFFFFFFFF, 0x33FFFFFF, 0x66FFFFFF}},
    };
    for (const DxtCase& c : cases) {
        SCOPED_TRACE(c.what);
        // 16 pixels of 4 bytes each for one decoded 4 x 4 block.
        uint8_t out[64];
        gfx::DecodeDxtBlock(c.format, c.block.data(), out);
        for (size_t i = 0; i < c.expected.size(); ++i) {
            // Decoded bytes come in blue, green, red, alpha order, so they are assembled
            // little-endian into 0xAARRGGBB for comparison.
            const uint32_t px = out[i * 4] | out[i * 4 + 1] << 8 | out[i * 4 + 2] << 16 | static_cast<uint32_t>(out[i * 4 + 3]) << 24;
            EXPECT_EQ(px, c.expected[i]) << "pixel " << i;
        }
    }
}

TEST_F(GfxTest, CompressedTextureLevelsLockWithBlockPitchAndDrawDecoded) {
    IDirect3DTexture9* tex = nullptr;
    // Level count 0 asks for the full chain: 16x8, 8x4, 4x2, 2x1, 1x1, which is five levels.
    ASSERT_EQ(m_dev->CreateTexture(16, 8, 0, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &tex, nullptr), D3D_OK);
    EXPECT_EQ(tex->GetLevelCount(), 5u);
    // Pitch is one row of 4 x 4 blocks at 8 bytes each: 16 wide is 4 blocks = 32, 8 wide is 16,
    // and anything 4 or narrower is a single block of 8.
    const int pitches[] = {32, 16, 8, 8, 8};
    for (UINT level = 0; level < 5; ++level) {
        D3DLOCKED_RECT lr;
        ASSERT_EQ(tex->LockRect(level, &lr, nullptr, 0), D3D_OK);
        EXPECT_EQ(lr.Pitch, pitches[level]) << "level " << level;
        const uint8_t green[8] = {0xE0, 0x07, 0xE0, 0x07, 0, 0, 0, 0};
        // Block counts are 4 x 2 = 8 at level 0 and 2 x 1 = 2 at level 1; smaller levels hold one
        // block. Filling every level with green keeps the result the same whichever level is
        // sampled.
        for (int b = 0; b < (level == 0 ? 8 : level == 1 ? 2 : 1); ++b) std::memcpy(static_cast<uint8_t*>(lr.pBits) + b * 8, green, 8);
        EXPECT_EQ(tex->UnlockRect(level), D3D_OK);
    }
    m_dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_dev->SetTexture(0, tex);
    m_dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    DrawQuad(0xFFFFFFFF);
    // Tolerance 0: the decoded green must come through exactly.
    ExpectColour(Pixel(10, 10), 0x00FF00, 0);
    tex->Release();
}

TEST_F(GfxTest, LostDeviceIsResetAndDrawsAgain) {
    // The managed texture should read back as red after Reset, as checked below.
    IDirect3DTexture9* managed = SolidTexture(D3DFMT_A8R8G8B8, {0x00, 0x00, 0xFF, 0xFF});
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(m_dev->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &target, nullptr), D3D_OK);

    // gfx::LoseDevice and gfx::RestoreDevice drive the device into the lost and then the not-reset
    // state for the test.
    gfx::LoseDevice(m_dev);
    EXPECT_EQ(m_dev->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(m_dev->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    D3DPRESENT_PARAMETERS pp;
    pp.Windowed = TRUE;
    pp.BackBufferWidth = pp.BackBufferHeight = kSize;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D24X8;
    pp.hDeviceWindow = m_window->Handle();
    // Reset while still lost fails with DEVICELOST.
    EXPECT_EQ(m_dev->Reset(&pp), D3DERR_DEVICELOST);
    gfx::RestoreDevice(m_dev);
    EXPECT_EQ(m_dev->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    // Each Reset stays refused while an application reference remains to a default-pool texture,
    // the back buffer or the depth-stencil surface; they are released one by one until it
    // succeeds.
    EXPECT_EQ(m_dev->Reset(&pp), D3DERR_INVALIDCALL);   // a default-pool texture is still alive
    target->Release();
    IDirect3DSurface9* back = nullptr;
    m_dev->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    EXPECT_EQ(m_dev->Reset(&pp), D3DERR_INVALIDCALL);   // so is a surface of the swap chain
    back->Release();
    IDirect3DSurface9* depth = nullptr;
    m_dev->GetDepthStencilSurface(&depth);
    EXPECT_EQ(m_dev->Reset(&pp), D3DERR_INVALIDCALL);
    depth->Release();
    ASSERT_EQ(m_dev->Reset(&pp), D3D_OK);
    EXPECT_EQ(m_dev->TestCooperativeLevel(), D3D_OK);
    DWORD lighting = 0;
    m_dev->GetRenderState(D3DRS_LIGHTING, &lighting);
    // Reset returns render states to their defaults, where lighting is on.
    EXPECT_EQ(lighting, 1u);   // states are back to their defaults

    m_dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_dev->SetTexture(0, managed);
    m_dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    DrawQuad(0xFFFFFFFF);
    ExpectColour(Pixel(5, 5), 0xFF0000, 0);   // the managed texture survived
    EXPECT_EQ(m_dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    managed->Release();
}

TEST_F(GfxTest, FrontBufferHoldsThePresentedImageAfterTheGammaRamp) {
    IDirect3DSurface9* capture = nullptr;
    ASSERT_EQ(m_dev->CreateOffscreenPlainSurface(kSize, kSize, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &capture, nullptr), D3D_OK);
    auto front = [&](int x, int y) {
        EXPECT_EQ(m_dev->GetFrontBufferData(0, capture), D3D_OK);
        D3DLOCKED_RECT lr;
        capture->LockRect(&lr, nullptr, D3DLOCK_READONLY);
        uint32_t v;
        std::memcpy(&v, static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch + x * 4, 4);
        capture->UnlockRect();
        return v;
    };
    m_dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    m_dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    m_dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204060, 1.0f, 0);
    // This quad covers pixel (2, 2) but not (20, 20), which keeps the clear colour.
    DrawQuad(0xFFC08000, 0, 0.5f, 8);
    m_dev->Present(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(front(2, 2), 0xFFC08000u);
    EXPECT_EQ(front(20, 20), 0xFF204060u);
    // The front buffer matches the back buffer except for alpha, which is opaque in the capture.
    EXPECT_EQ(front(2, 2), Pixel(2, 2) | 0xFF000000u);

    D3DGAMMARAMP ramp;
    // Entry i is 65535 - 257 * i, an inversion mapping channel c to 255 - c: 0xC0 → 0x3F, 0x80 →
    // 0x7F, 0x00 → 0xFF, and the clear 0x20, 0x40, 0x60 → 0xDF, 0xBF, 0x9F.
    for (int i = 0; i < 256; ++i) ramp.red[i] = ramp.green[i] = ramp.blue[i] = static_cast<WORD>(65535 - i * 257);
    m_dev->SetGammaRamp(0, D3DSGR_NO_CALIBRATION, &ramp);
    m_dev->Present(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(front(2, 2), 0xFF3F7FFFu);
    EXPECT_EQ(front(20, 20), 0xFFDFBF9Fu);
    EXPECT_EQ(Pixel(20, 20) & 0xFFFFFF, 0x204060u);   // the back buffer itself is untouched
    capture->Release();
}

TEST_F(GfxTest, SurfaceCopiesBetweenMemoryAndRenderTargets) {
    IDirect3DSurface9* sys = nullptr;
    ASSERT_EQ(m_dev->CreateOffscreenPlainSurface(4, 4, D3DFMT_R5G6B5, D3DPOOL_SYSTEMMEM, &sys, nullptr), D3D_OK);
    D3DLOCKED_RECT lr;
    ASSERT_EQ(sys->LockRect(&lr, nullptr, 0), D3D_OK);
    // 4 pixels of 2 bytes each with no padding.
    EXPECT_EQ(lr.Pitch, 8);
    // 0xF800 sets all five red bits of R5G6B5, so every pixel is pure red.
    for (int i = 0; i < 16; ++i) reinterpret_cast<uint16_t*>(lr.pBits)[i] = 0xF800;
    sys->UnlockRect();
    IDirect3DTexture9* rtTex = nullptr;
    ASSERT_EQ(m_dev->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_R5G6B5, D3DPOOL_DEFAULT, &rtTex, nullptr), D3D_OK);
    IDirect3DSurface9* rt = nullptr;
    rtTex->GetSurfaceLevel(0, &rt);
    // System memory to the default-pool target is allowed; the reverse copy is refused.
    EXPECT_EQ(m_dev->UpdateSurface(sys, nullptr, rt, nullptr), D3D_OK);
    EXPECT_EQ(m_dev->UpdateSurface(rt, nullptr, sys, nullptr), D3DERR_INVALIDCALL);

    // Stretch the red 4 x 4 into the left half of the back buffer.
    IDirect3DSurface9* bb = nullptr;
    m_dev->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &bb);
    const RECT left{0, 0, kSize / 2, kSize};
    m_dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    EXPECT_EQ(m_dev->StretchRect(rt, nullptr, bb, &left, D3DTEXF_POINT), D3D_OK);
    // Column 3 falls in the stretched left half; column 20 keeps the blue clear.
    EXPECT_EQ(Pixel(3, 20) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(Pixel(20, 20) & 0xFFFFFF, 0x0000FFu);
    const RECT outside{0, 0, kSize + 1, kSize};
    // A destination wider than the back buffer is refused.
    EXPECT_EQ(m_dev->StretchRect(rt, nullptr, bb, &outside, D3DTEXF_POINT), D3DERR_INVALIDCALL);

    // Render into the texture and read it back through its own lock... refused: not lockable in the default pool.
    EXPECT_EQ(rtTex->LockRect(0, &lr, nullptr, 0), D3DERR_INVALIDCALL);
    bb->Release();
    rt->Release();
    rtTex->Release();
    sys->Release();
}

TEST_F(GfxTest, LockableRenderTargetReadsWhatWasDrawn) {
    IDirect3DSurface9* rt = nullptr;
    ASSERT_EQ(m_dev->CreateRenderTarget(8, 8, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, TRUE, &rt, nullptr), D3D_OK);
    IDirect3DSurface9* old = nullptr;
    m_dev->GetRenderTarget(0, &old);
    // Binding a render target resets the viewport to its size, so the width reads 8.
    m_dev->SetRenderTarget(0, rt);
    D3DVIEWPORT9 vp;
    m_dev->GetViewport(&vp);
    EXPECT_EQ(vp.Width, 8u);
    m_dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0x80112233, 1.0f, 0);
    D3DLOCKED_RECT lr;
    const RECT r{2, 3, 4, 5};
    // Locking a sub-rectangle makes pBits point at its first pixel, (2, 3).
    ASSERT_EQ(rt->LockRect(&lr, &r, D3DLOCK_READONLY), D3D_OK);
    uint32_t v;
    std::memcpy(&v, lr.pBits, 4);
    EXPECT_EQ(v, 0x80112233u);
    EXPECT_EQ(rt->LockRect(&lr, nullptr, 0), D3DERR_INVALIDCALL);   // already locked
    rt->UnlockRect();
    m_dev->SetRenderTarget(0, old);
    old->Release();
    rt->Release();
}

TEST_F(GfxTest, RepeatedDrawsSendNoRedundantState) {
    m_dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    IDirect3DVertexBuffer9* vb = nullptr;
    ASSERT_EQ(m_dev->CreateVertexBuffer(4 * sizeof(TlVertex), D3DUSAGE_WRITEONLY, kTlFvf, D3DPOOL_MANAGED, &vb, nullptr), D3D_OK);
    m_dev->SetFVF(kTlFvf);
    m_dev->SetStreamSource(0, vb, 0, sizeof(TlVertex));
    m_dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    // Setting the value it already holds should cost nothing at the next draw.
    m_dev->SetRenderState(D3DRS_LIGHTING, FALSE);   // unchanged value
    const uint64_t before = gfx::GlCallCount();
    m_dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    // gfx::GlCallCount counts GL calls made by the device; only the draw itself may be issued.
    EXPECT_EQ(gfx::GlCallCount() - before, 1u);   // the draw call alone
    m_dev->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF123456);
    const uint64_t mid = gfx::GlCallCount();
    m_dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    EXPECT_LE(gfx::GlCallCount() - mid, 3u);   // the factor uniforms and the draw
    m_dev->SetStreamSource(0, nullptr, 0, 0);
    vb->Release();
}

// Each create below asks for a format, pool, size or index type the device does not offer and gets
// INVALIDCALL.
TEST_F(GfxTest, RefusesWhatTheDeviceDoesNotOffer) {
    IDirect3DTexture9* t = nullptr;
    EXPECT_EQ(m_dev->CreateTexture(4, 4, 1, 0, D3DFMT_P8, D3DPOOL_MANAGED, &t, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_dev->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_dev->CreateTexture(0, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3DERR_INVALIDCALL);
    IDirect3DIndexBuffer9* ib = nullptr;
    EXPECT_EQ(m_dev->CreateIndexBuffer(12, 0, D3DFMT_INDEX32, D3DPOOL_MANAGED, &ib, nullptr), D3DERR_INVALIDCALL);
    // A state number the device does not recognise is refused.
    EXPECT_EQ(m_dev->SetRenderState(static_cast<D3DRENDERSTATETYPE>(300), 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_dev->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);   // no stream
    // EndScene without BeginScene and a nested BeginScene are both refused.
    EXPECT_EQ(m_dev->EndScene(), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_dev->BeginScene(), D3D_OK);
    EXPECT_EQ(m_dev->BeginScene(), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_dev->EndScene(), D3D_OK);
    DWORD passes = 0;
    // The set call is not checked; the unsupported colour operation is reported by ValidateDevice.
    m_dev->SetTextureStageState(0, D3DTSS_COLOROP, 40);
    EXPECT_EQ(m_dev->ValidateDevice(&passes), D3DERR_UNSUPPORTEDCOLOROPERATION);
    m_dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    EXPECT_EQ(m_dev->ValidateDevice(&passes), D3D_OK);
    // A valid setup renders in one pass.
    EXPECT_EQ(passes, 1u);
}

TEST(Direct3DObject, ReportsTheCapsTheRendererChecks) {
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    // Any version other than D3D_SDK_VERSION yields no object.
    EXPECT_EQ(Direct3DCreate9(30), nullptr);
    D3DCAPS9 caps;
    ASSERT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
    EXPECT_TRUE(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT);
    EXPECT_GE(caps.MaxTextureWidth, 2048u);
    EXPECT_TRUE(caps.TextureCaps & D3DPTEXTURECAPS_ALPHA);
    EXPECT_TRUE(caps.TextureCaps & D3DPTEXTURECAPS_MIPMAP);
    EXPECT_FALSE(caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY);
    EXPECT_GE(caps.MaxSimultaneousTextures, 8u);
    EXPECT_EQ(caps.VertexShaderVersion, D3DVS_VERSION(2, 0));
    EXPECT_EQ(caps.PixelShaderVersion, D3DPS_VERSION(2, 0));
    // Only the HAL device type is reported.
    EXPECT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_REF, &caps), D3DERR_NOTAVAILABLE);
    for (D3DFORMAT f : {D3DFMT_DXT1, D3DFMT_DXT2, D3DFMT_DXT3, D3DFMT_DXT4, D3DFMT_DXT5, D3DFMT_A8L8, D3DFMT_V8U8})
        EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, f), D3D_OK);
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D24X8), D3D_OK);
    // A compressed format cannot be a render target.
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_DXT1),
              D3DERR_NOTAVAILABLE);
    EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, FALSE), D3D_OK);
    const UINT modes = d3d->GetAdapterModeCount(0, D3DFMT_X8R8G8B8);
    ASSERT_GT(modes, 0u);
    D3DDISPLAYMODE m;
    EXPECT_EQ(d3d->EnumAdapterModes(0, D3DFMT_X8R8G8B8, 0, &m), D3D_OK);
    EXPECT_EQ(m.Width, 640u);
    // An index equal to the mode count is one past the end.
    EXPECT_EQ(d3d->EnumAdapterModes(0, D3DFMT_X8R8G8B8, modes, &m), D3DERR_INVALIDCALL);
    // A8R8G8B8 is not offered as a display mode format.
    EXPECT_EQ(d3d->GetAdapterModeCount(0, D3DFMT_A8R8G8B8), 0u);
    IDirect3DDevice9* dev = nullptr;
    D3DPRESENT_PARAMETERS pp;
    pp.Windowed = TRUE;
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &dev), D3DERR_INVALIDCALL);
    d3d->Release();
}

// texel is the raw bytes in memory order; rgb is the expected colour and alpha the expected alpha
// as the texture stage sees them.
struct FormatCase { const char* what; D3DFORMAT format; std::vector<uint8_t> texel; uint32_t rgb; uint32_t alpha; };

TEST_F(GfxTest, EveryTextureFormatSamplesAsDocumented) {
    const FormatCase cases[] = {
        {"A8R8G8B8", D3DFMT_A8R8G8B8, {0x10, 0x20, 0x30, 0x40}, 0x302010, 0x40},
        {"X8R8G8B8 reads alpha 1", D3DFMT_X8R8G8B8, {0x10, 0x20, 0x30, 0x40}, 0x302010, 0xFF},
        {"R5G6B5", D3DFMT_R5G6B5, {0x00, 0xF8}, 0xFF0000, 0xFF},
        {"X1R5G5B5 ignores its top bit", D3DFMT_X1R5G5B5, {0x00, 0x7C}, 0xFF0000, 0xFF},
        {"A1R5G5B5 with alpha 0", D3DFMT_A1R5G5B5, {0xE0, 0x03}, 0x00FF00, 0x00},
        {"A4R4G4B4", D3DFMT_A4R4G4B4, {0x00, 0x8F}, 0xFF0000, 0x88},
        {"A8 is black with alpha", D3DFMT_A8, {0x80}, 0x000000, 0x80},
        {"L8 is grey and opaque", D3DFMT_L8, {0x80}, 0x808080, 0xFF},
        {"A8L8", D3DFMT_A8L8, {0x40, 0x80}, 0x404040, 0x80},
    };
    m_dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.what);
        IDirect3DTexture9* tex = SolidTexture(c.format, c.texel);
        D3DLOCKED_RECT lr;
        tex->LockRect(0, &lr, nullptr, D3DLOCK_READONLY);
        // Expects a row of four texels with no padding, so the pitch is four times the texel size.
        EXPECT_EQ(lr.Pitch, static_cast<int32_t>(4 * c.texel.size()));
        tex->UnlockRect(0);
        m_dev->SetTexture(0, tex);
        m_dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        DrawQuad(0xFFFFFFFF);
        EXPECT_EQ(Pixel(5, 5) & 0xFFFFFF, c.rgb);
        // ALPHAREPLICATE copies the texel alpha into every channel, so the blue byte of the pixel
        // shows the alpha.
        m_dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE);
        DrawQuad(0xFFFFFFFF);
        EXPECT_EQ(Pixel(5, 5) & 0xFF, c.alpha);
        // Unbinding before Release keeps the device from holding the texture into the next case.
        m_dev->SetTexture(0, nullptr);
        tex->Release();
    }
}

TEST_F(GfxTest, LockableBackBufferAndTextureMemory) {
    IDirect3DSurface9* bb = nullptr;
    m_dev->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &bb);
    D3DLOCKED_RECT lr;
    EXPECT_EQ(bb->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3DERR_INVALIDCALL);   // not asked to be lockable
    // Dialog box mode needs a lockable back buffer, which is refused before the Reset and allowed
    // after it.
    EXPECT_EQ(m_dev->SetDialogBoxMode(TRUE), D3DERR_INVALIDCALL);
    bb->Release();
    D3DPRESENT_PARAMETERS pp;
    pp.Windowed = TRUE;
    pp.BackBufferWidth = pp.BackBufferHeight = kSize;
    pp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    pp.hDeviceWindow = m_window->Handle();
    ASSERT_EQ(m_dev->Reset(&pp), D3D_OK);
    EXPECT_EQ(m_dev->SetDialogBoxMode(TRUE), D3D_OK);
    m_dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF123456, 1.0f, 0);
    m_dev->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &bb);
    ASSERT_EQ(bb->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    // Only the low 24 bits are compared, since the back buffer's alpha byte is not part of the
    // cleared colour checked here.
    EXPECT_EQ(static_cast<uint32_t*>(lr.pBits)[0] & 0xFFFFFF, 0x123456u);
    bb->UnlockRect();
    bb->Release();

    const UINT before = m_dev->GetAvailableTextureMem();
    IDirect3DTexture9* big = nullptr;
    ASSERT_EQ(m_dev->CreateTexture(256, 256, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &big, nullptr), D3D_OK);
    // A single 256 x 256 A8R8G8B8 level is charged 256 * 256 * 4 = 262144 bytes.
    EXPECT_EQ(before - m_dev->GetAvailableTextureMem(), 256u * 256u * 4u);
    EXPECT_EQ(m_dev->EvictManagedResources(), D3D_OK);
    big->Release();
    // The memory is back only once the texture is released.
    EXPECT_EQ(m_dev->GetAvailableTextureMem(), before);
}

// make returns a surface, or null when its creation fails; lockable is whether LockRect with no
// flags should succeed.
struct LockCase { const char* what; std::function<IDirect3DSurface9*(IDirect3DDevice9*)> make; bool lockable; };

TEST_F(GfxTest, LocksFollowPoolAndUsage) {
    auto level = [](IDirect3DDevice9* d, DWORD usage, D3DPOOL pool) -> IDirect3DSurface9* {
        IDirect3DTexture9* t = nullptr;
        if (d->CreateTexture(4, 4, 1, usage, D3DFMT_A8R8G8B8, pool, &t, nullptr) != D3D_OK) return nullptr;
        IDirect3DSurface9* s = nullptr;
        t->GetSurfaceLevel(0, &s);
        t->Release();   // the surface keeps its texture
        return s;
    };
    const LockCase cases[] = {
        {"managed texture", [&](IDirect3DDevice9* d) { return level(d, 0, D3DPOOL_MANAGED); }, true},
        {"system-memory texture", [&](IDirect3DDevice9* d) { return level(d, 0, D3DPOOL_SYSTEMMEM); }, true},
        {"default-pool texture", [&](IDirect3DDevice9* d) { return level(d, 0, D3DPOOL_DEFAULT); }, false},
        {"dynamic default-pool texture", [&](IDirect3DDevice9* d) { return level(d, D3DUSAGE_DYNAMIC, D3DPOOL_DEFAULT); }, true},
        {"render-target texture", [&](IDirect3DDevice9* d) { return level(d, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT); }, false},
        {"default-pool offscreen surface", [](IDirect3DDevice9* d) {
             IDirect3DSurface9* s = nullptr;
             d->CreateOffscreenPlainSurface(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &s, nullptr);
             return s;
         }, true},
        {"depth-stencil surface", [](IDirect3DDevice9* d) {
             IDirect3DSurface9* s = nullptr;
             d->CreateDepthStencilSurface(4, 4, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, TRUE, &s, nullptr);
             return s;
         }, false},
    };
    for (const LockCase& c : cases) {
        SCOPED_TRACE(c.what);
        IDirect3DSurface9* s = c.make(m_dev);
        ASSERT_NE(s, nullptr);
        D3DLOCKED_RECT lr;
        const HRESULT hr = s->LockRect(&lr, nullptr, 0);
        // Only success against the expectation is compared; the failure code is not.
        EXPECT_EQ(hr == D3D_OK, c.lockable);
        // Unlocks only a lock that succeeded, before releasing the surface.
        if (hr == D3D_OK) s->UnlockRect();
        s->Release();
    }
}
