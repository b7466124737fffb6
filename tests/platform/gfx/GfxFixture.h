/*
 * Sets up a hidden 32 x 32 window with a hardware device on it for pixel tests, and gives them
 * helpers to draw and read back. SetUp creates the window, then the IDirect3D9 object, then a
 * windowed device with one back buffer and a D24S8 depth-stencil buffer, and clears colour to
 * black, depth to 1 and stencil to 0. TearDown releases in reverse order and expects the device's
 * count to reach zero, so each test must release and unbind whatever it creates. DrawQuad builds
 * on DrawVertices, which uploads into a fresh managed buffer per draw, and Pixel copies the render
 * target to system memory to read one pixel.
 */
#pragma once
#include "platform/gfx/D3D9.h"
#include "platform/gfx/StandaloneWindow.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

// A hidden window with a device on it, and the small helpers the pixel tests share.
class GfxTest : public ::testing::Test {
protected:
    // Width and height of the window and back buffer, and DrawQuad's default size.
    static constexpr int kSize = 32;

    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so no draw runs without a
        // window.
        m_window = std::make_unique<plat::gfx::StandaloneWindow>(kSize, kSize, false);
        ASSERT_TRUE(m_window->Ok());
        m_d3d = plat::Direct3DCreate9(plat::D3D_SDK_VERSION);
        ASSERT_NE(m_d3d, nullptr);
        plat::D3DPRESENT_PARAMETERS pp = WindowedParams();
        pp.BackBufferCount = 1;
        pp.EnableAutoDepthStencil = plat::TRUE;
        pp.AutoDepthStencilFormat = plat::D3DFMT_D24S8;
        ASSERT_EQ(m_d3d->CreateDevice(0, plat::D3DDEVTYPE_HAL, m_window->Handle(), plat::D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                      &pp, &m_dev), plat::D3D_OK);
        // Black, depth 1 and stencil 0 give every test a known start: undrawn pixels read 0, and
        // any depth below 1 passes a LESS test.
        m_dev->Clear(0, nullptr, plat::D3DCLEAR_TARGET | plat::D3DCLEAR_ZBUFFER | plat::D3DCLEAR_STENCIL, 0, 1.0f, 0);
    }

    void TearDown() override {
        // Release returns the remaining count; anything a test leaves holding the device keeps it
        // above zero and fails here.
        if (m_dev) { EXPECT_EQ(m_dev->Release(), 0u); }
        if (m_d3d) m_d3d->Release();
        // The window goes last, after the device drawn on it is gone.
        m_window.reset();
    }

    // A windowed back buffer of the test's size on the hidden window.
    plat::D3DPRESENT_PARAMETERS WindowedParams() const {
        plat::D3DPRESENT_PARAMETERS pp;
        pp.Windowed = plat::TRUE;
        pp.BackBufferWidth = kSize;
        pp.BackBufferHeight = kSize;
        pp.BackBufferFormat = plat::D3DFMT_X8R8G8B8;
        pp.hDeviceWindow = m_window->Handle();
        return pp;
    }

    // Render states such as D3DRS_DEPTHBIAS take a float as its raw bits in a DWORD; memcpy copies
    // the bits unchanged, so 1.0f gives 0x3F800000.
    static uint32_t Bits(float f) { uint32_t u; std::memcpy(&u, &f, 4); return u; }

    // A full-target quad of pre-transformed vertices with one colour and texture coordinates 0..1.
    struct TlVertex { float x, y, z, rhw; uint32_t diffuse; uint32_t specular; float u, v; };
    // The flags match TlVertex field for field: 16 bytes of position, two 4-byte colours and one
    // two-float set, 32 bytes in all.
    static constexpr plat::DWORD kTlFvf = plat::D3DFVF_XYZRHW | plat::D3DFVF_DIFFUSE | plat::D3DFVF_SPECULAR | plat::D3DFVF_TEX1;

    // Corners at -0.5 and size - 0.5 put the edges between pixel centres, so exactly size x size
    // pixels from the top-left are covered, size 16 covering rows and columns 0 to 15; vertices
    // are in strip order.
    void DrawQuad(uint32_t diffuse, uint32_t specular = 0, float z = 0.5f, float size = kSize) {
        const float lo = -0.5f, hi = size - 0.5f;
        const TlVertex v[4] = {{lo, lo, z, 1, diffuse, specular, 0, 0}, {hi, lo, z, 1, diffuse, specular, 1, 0},
                               {lo, hi, z, 1, diffuse, specular, 0, 1}, {hi, hi, z, 1, diffuse, specular, 1, 1}};
        DrawVertices(v, sizeof(v), sizeof(TlVertex), kTlFvf, plat::D3DPT_TRIANGLESTRIP, 2);
    }

    // Each call uploads into a new managed buffer and releases it after the draw; the FVF stays
    // set afterwards, but the stream is unbound so the buffer is freed. An ASSERT failing here
    // returns from this helper only, not from the calling test.
    void DrawVertices(const void* data, size_t bytes, uint32_t stride, plat::DWORD fvf, plat::D3DPRIMITIVETYPE type,
                      uint32_t count) {
        plat::IDirect3DVertexBuffer9* vb = nullptr;
        ASSERT_EQ(m_dev->CreateVertexBuffer(static_cast<uint32_t>(bytes), plat::D3DUSAGE_WRITEONLY, fvf,
                                            plat::D3DPOOL_MANAGED, &vb, nullptr), plat::D3D_OK);
        void* p = nullptr;
        // Offset and size 0 lock the whole buffer.
        ASSERT_EQ(vb->Lock(0, 0, &p, 0), plat::D3D_OK);
        std::memcpy(p, data, bytes);
        vb->Unlock();
        m_dev->SetFVF(fvf);
        m_dev->SetStreamSource(0, vb, 0, stride);
        EXPECT_EQ(m_dev->DrawPrimitive(type, 0, count), plat::D3D_OK);
        m_dev->SetStreamSource(0, nullptr, 0, 0);
        vb->Release();
    }

    // Fills every texel of a single-level size x size texture with `pixel`, whose length must be
    // the format's bytes per texel; rows step by the locked pitch, and the caller owns and
    // releases the result.
    plat::IDirect3DTexture9* SolidTexture(plat::D3DFORMAT format, const std::vector<uint8_t>& pixel, uint32_t size = 4) {
        plat::IDirect3DTexture9* t = nullptr;
        EXPECT_EQ(m_dev->CreateTexture(size, size, 1, 0, format, plat::D3DPOOL_MANAGED, &t, nullptr), plat::D3D_OK);
        plat::D3DLOCKED_RECT lr;
        EXPECT_EQ(t->LockRect(0, &lr, nullptr, 0), plat::D3D_OK);
        for (uint32_t y = 0; y < size; ++y)
            for (uint32_t x = 0; x < size; ++x)
                std::memcpy(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch + x * pixel.size(), pixel.data(), pixel.size());
        t->UnlockRect(0);
        return t;
    }

    // The 32-bit pixel (0xAARRGGBB) of the current render target at (x, y).
    uint32_t Pixel(int x, int y) {
        // GetRenderTargetData copies the target into a lockable system-memory surface of the same
        // size and format; the x * 4 offset below assumes 4 bytes per pixel, as in the X8R8G8B8
        // back buffer.
        plat::IDirect3DSurface9* rt = nullptr;
        m_dev->GetRenderTarget(0, &rt);
        plat::D3DSURFACE_DESC desc;
        rt->GetDesc(&desc);
        plat::IDirect3DSurface9* copy = nullptr;
        EXPECT_EQ(m_dev->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, plat::D3DPOOL_SYSTEMMEM, &copy,
                                                     nullptr), plat::D3D_OK);
        EXPECT_EQ(m_dev->GetRenderTargetData(rt, copy), plat::D3D_OK);
        plat::D3DLOCKED_RECT lr;
        copy->LockRect(&lr, nullptr, plat::D3DLOCK_READONLY);
        uint32_t v = 0;
        std::memcpy(&v, static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch + x * 4, 4);
        copy->UnlockRect();
        copy->Release();
        // GetRenderTarget added a reference, which this returns.
        rt->Release();
        return v;
    }

    // Channel(0xFF20A040, 8) gives 0xA0, 160.
    static int Channel(uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

    // Compares red, green and blue (and alpha when asked) within a tolerance of a few steps.
    static void ExpectColour(uint32_t actual, uint32_t expected, int tolerance = 3, bool alpha = false) {
        // Red, green, blue, then alpha, which is skipped unless asked; with tolerance 3, 200
        // against 203 passes and 204 fails.
        for (int shift : {16, 8, 0, 24}) {
            if (shift == 24 && !alpha) continue;
            EXPECT_NEAR(Channel(actual, shift), Channel(expected, shift), tolerance)
                << std::hex << "actual " << actual << " expected " << expected << " channel shift " << std::dec << shift;
        }
    }

    std::unique_ptr<plat::gfx::StandaloneWindow> m_window;
    plat::IDirect3D9* m_d3d = nullptr;
    // Owned by the fixture from SetUp to TearDown; tests borrow it.
    plat::IDirect3DDevice9* m_dev = nullptr;
};
