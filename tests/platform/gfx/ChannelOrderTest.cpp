// Textures in the 32-bit colour formats live in OpenGL in the order their bytes lie in memory when nothing
// renders into them, and in the plain order when something does. Every way pixels go in or come out must give
// the same colours whichever order each side keeps: a swap of red and blue anywhere shows in these texels.
#include "GfxFixture.h"
#include "platform/gfx/PixelFormat.h"
#include <functional>

using namespace plat;

namespace {

constexpr uint32_t kTexel = 0x80C04010;     // alpha 0x80, red 0xC0, green 0x40, blue 0x10
constexpr uint32_t kOther = 0xFF1060E0;     // red and blue the other way round from kTexel
constexpr uint32_t kBorder = 0xFF2080F0;

uint32_t Opaque(D3DFORMAT format, uint32_t argb) { return format == D3DFMT_X8R8G8B8 ? argb | 0xFF000000u : argb; }

void Fill(void* bits, int32_t pitch, uint32_t width, uint32_t height, uint32_t argb) {
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            std::memcpy(static_cast<uint8_t*>(bits) + y * static_cast<uint32_t>(pitch) + x * 4, &argb, 4);
}

} // namespace

class ChannelOrderTest : public GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        m_dev->SetRenderState(D3DRS_LIGHTING, FALSE);
        m_dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        m_dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        m_dev->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        m_dev->SetSamplerState(0, D3DSAMP_BORDERCOLOR, kBorder);
    }

    // The colour and the alpha a quad sampling the texture draws into the back buffer at (5, 5); with
    // `outside` the quad's coordinates all lie beyond the texture, under border addressing.
    uint32_t Sampled(IDirect3DBaseTexture9* texture, bool outside = false) {
        m_dev->SetTexture(0, texture);
        const DWORD mode = outside ? D3DTADDRESS_BORDER : D3DTADDRESS_CLAMP;
        m_dev->SetSamplerState(0, D3DSAMP_ADDRESSU, mode);
        m_dev->SetSamplerState(0, D3DSAMP_ADDRESSV, mode);
        const float lo = -0.5f, hi = kSize - 0.5f, u0 = outside ? 2.0f : 0.0f, u1 = u0 + 1.0f;
        const TlVertex v[4] = {{lo, lo, 0.5f, 1, 0, 0, u0, u0}, {hi, lo, 0.5f, 1, 0, 0, u1, u0},
                               {lo, hi, 0.5f, 1, 0, 0, u0, u1}, {hi, hi, 0.5f, 1, 0, 0, u1, u1}};
        m_dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE);
        DrawVertices(v, sizeof(v), sizeof(TlVertex), kTlFvf, D3DPT_TRIANGLESTRIP, 2);
        const uint32_t alpha = Pixel(5, 5) & 0xFF;
        m_dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        DrawVertices(v, sizeof(v), sizeof(TlVertex), kTlFvf, D3DPT_TRIANGLESTRIP, 2);   // left in the back buffer
        const uint32_t rgb = Pixel(5, 5) & 0xFFFFFF;
        m_dev->SetTexture(0, nullptr);
        return alpha << 24 | rgb;
    }

    // The pixel (0xAARRGGBB) of any colour surface at (x, y): read through its lock, or copied out of a render
    // target first.
    uint32_t Read(IDirect3DSurface9* surface, int x, int y) {
        D3DSURFACE_DESC desc;
        surface->GetDesc(&desc);
        IDirect3DSurface9* from = surface;
        if (desc.Usage & D3DUSAGE_RENDERTARGET) {
            from = nullptr;
            EXPECT_EQ(m_dev->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &from,
                                                         nullptr), D3D_OK);
            EXPECT_EQ(m_dev->GetRenderTargetData(surface, from), D3D_OK);
        }
        D3DLOCKED_RECT lr;
        const RECT one{x, y, x + 1, y + 1};
        uint32_t v = 0;
        EXPECT_EQ(from->LockRect(&lr, &one, D3DLOCK_READONLY), D3D_OK);
        gfx::DecodeToBgra(desc.Format, static_cast<const uint8_t*>(lr.pBits), static_cast<uint32_t>(lr.Pitch), 1, 1,
                          reinterpret_cast<uint8_t*>(&v));
        from->UnlockRect();
        if (from != surface) from->Release();
        return v;
    }

    // A 4 x 4 texture whose top level holds kTexel and every level below kOther, written through its locks.
    IDirect3DTexture9* Filled(D3DFORMAT format, DWORD usage = 0, D3DPOOL pool = D3DPOOL_MANAGED, uint32_t levels = 1) {
        IDirect3DTexture9* tex = nullptr;
        EXPECT_EQ(m_dev->CreateTexture(4, 4, levels, usage, format, pool, &tex, nullptr), D3D_OK);
        for (uint32_t l = 0; tex && l < levels; ++l) {
            D3DLOCKED_RECT lr;
            EXPECT_EQ(tex->LockRect(l, &lr, nullptr, 0), D3D_OK);
            Fill(lr.pBits, lr.Pitch, 4 >> l, 4 >> l, l == 0 ? kTexel : kOther);
            tex->UnlockRect(l);
        }
        return tex;
    }

    // Fills a whole surface with one colour: through its lock, or as the render target's clear colour.
    void Paint(IDirect3DSurface9* surface, uint32_t argb) {
        D3DSURFACE_DESC desc;
        surface->GetDesc(&desc);
        if (desc.Usage & D3DUSAGE_RENDERTARGET) {
            IDirect3DSurface9* old = nullptr;
            m_dev->GetRenderTarget(0, &old);
            m_dev->SetRenderTarget(0, surface);
            m_dev->Clear(0, nullptr, D3DCLEAR_TARGET, argb, 1.0f, 0);
            m_dev->SetRenderTarget(0, old);
            old->Release();
            return;
        }
        D3DLOCKED_RECT lr;
        ASSERT_EQ(surface->LockRect(&lr, nullptr, 0), D3D_OK);
        Fill(lr.pBits, lr.Pitch, desc.Width, desc.Height, argb);
        surface->UnlockRect();
    }
};

struct TextureKind { const char* what; D3DFORMAT format; DWORD usage; D3DPOOL pool; };

const TextureKind kLockedKinds[] = {
    {"managed A8R8G8B8", D3DFMT_A8R8G8B8, 0, D3DPOOL_MANAGED},
    {"managed X8R8G8B8", D3DFMT_X8R8G8B8, 0, D3DPOOL_MANAGED},
    {"dynamic A8R8G8B8", D3DFMT_A8R8G8B8, D3DUSAGE_DYNAMIC, D3DPOOL_DEFAULT},
    {"dynamic X8R8G8B8", D3DFMT_X8R8G8B8, D3DUSAGE_DYNAMIC, D3DPOOL_DEFAULT},
};

TEST_F(ChannelOrderTest, LockedTexelsSampleReadBackAndReplaceLevelByLevel) {
    for (const TextureKind& k : kLockedKinds) {
        SCOPED_TRACE(k.what);
        IDirect3DTexture9* tex = Filled(k.format, k.usage, k.pool, 2);
        ASSERT_NE(tex, nullptr);
        EXPECT_EQ(Sampled(tex), Opaque(k.format, kTexel));
        EXPECT_EQ(Sampled(tex, true), kBorder);

        m_dev->SetSamplerState(0, D3DSAMP_MAXMIPLEVEL, 1);
        m_dev->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT);
        EXPECT_EQ(Sampled(tex), kOther);
        m_dev->SetSamplerState(0, D3DSAMP_MAXMIPLEVEL, 0);
        m_dev->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);

        // A second write of part of the level replaces what it covers and keeps the rest.
        const RECT part{0, 0, 2, 4};
        D3DLOCKED_RECT lr;
        ASSERT_EQ(tex->LockRect(0, &lr, &part, 0), D3D_OK);
        Fill(lr.pBits, lr.Pitch, 2, 4, kOther);
        tex->UnlockRect(0);
        IDirect3DSurface9* level = nullptr;
        tex->GetSurfaceLevel(0, &level);
        EXPECT_EQ(Read(level, 1, 1), kOther);
        EXPECT_EQ(Read(level, 3, 1), Opaque(k.format, kTexel));
        EXPECT_EQ(Sampled(tex), kOther);   // (5, 5) samples the left half
        level->Release();
        tex->Release();
    }
}

TEST_F(ChannelOrderTest, RowsUpdatedFromMemorySampleReadBackAndSurviveLaterLocks) {
    // Three columns a row, the third beyond the updated rectangle: it must never land in the texture.
    const uint32_t rows[4][3] = {{kOther, kOther, kBorder}, {kOther, kOther, kBorder}, {kOther, kOther, kBorder},
                                 {kOther, kOther, kBorder}};
    const RECT left{0, 0, 2, 4};
    for (const TextureKind& k : kLockedKinds) {
        SCOPED_TRACE(k.what);
        IDirect3DTexture9* tex = Filled(k.format, k.usage, k.pool);
        ASSERT_NE(tex, nullptr);
        EXPECT_EQ(Sampled(tex), Opaque(k.format, kTexel));
        ASSERT_EQ(tex->UpdateFromMemory(0, &left, rows, sizeof(rows[0])), D3D_OK);
        EXPECT_EQ(Sampled(tex), kOther);
        IDirect3DSurface9* level = nullptr;
        tex->GetSurfaceLevel(0, &level);
        EXPECT_EQ(Read(level, 1, 1), kOther);
        EXPECT_EQ(Read(level, 2, 1), Opaque(k.format, kTexel));

        // A lock of another corner uploads the whole level again from memory: the update stays.
        const RECT corner{3, 3, 4, 4};
        D3DLOCKED_RECT lr;
        ASSERT_EQ(tex->LockRect(0, &lr, &corner, 0), D3D_OK);
        EXPECT_EQ(tex->UpdateFromMemory(0, &left, rows, sizeof(rows[0])), D3DERR_INVALIDCALL);   // while locked
        Fill(lr.pBits, lr.Pitch, 1, 1, kBorder);
        tex->UnlockRect(0);
        EXPECT_EQ(Sampled(tex), kOther);
        EXPECT_EQ(Read(level, 0, 3), kOther);
        EXPECT_EQ(Read(level, 3, 3), kBorder);
        level->Release();
        tex->Release();
    }

    // A texture in system memory has only its memory copy, which takes the rows.
    IDirect3DTexture9* memory = Filled(D3DFMT_X8R8G8B8, 0, D3DPOOL_SYSTEMMEM);
    ASSERT_NE(memory, nullptr);
    ASSERT_EQ(memory->UpdateFromMemory(0, &left, rows, sizeof(rows[0])), D3D_OK);
    IDirect3DSurface9* level = nullptr;
    memory->GetSurfaceLevel(0, &level);
    EXPECT_EQ(Read(level, 1, 3), kOther);
    EXPECT_EQ(Read(level, 2, 3), Opaque(D3DFMT_X8R8G8B8, kTexel));
    level->Release();
    memory->Release();
}

TEST_F(ChannelOrderTest, UpdateFromMemoryRefusesWhatItCannotWrite) {
    const uint32_t rows[4][4] = {};
    struct Case { const char* what; D3DFORMAT format; DWORD usage; D3DPOOL pool; RECT rect; int32_t pitch; };
    const Case cases[] = {
        {"rectangle past the level", D3DFMT_X8R8G8B8, 0, D3DPOOL_MANAGED, {2, 0, 5, 4}, 16},
        {"empty rectangle", D3DFMT_X8R8G8B8, 0, D3DPOOL_MANAGED, {2, 0, 2, 4}, 16},
        {"pitch shorter than a row", D3DFMT_X8R8G8B8, 0, D3DPOOL_MANAGED, {0, 0, 4, 4}, 12},
        {"pitch between texels", D3DFMT_A8R8G8B8, 0, D3DPOOL_MANAGED, {0, 0, 2, 4}, 10},
        {"compressed blocks", D3DFMT_DXT1, 0, D3DPOOL_MANAGED, {0, 0, 4, 4}, 16},
        {"render target", D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, {0, 0, 4, 4}, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IDirect3DTexture9* tex = nullptr;
        ASSERT_EQ(m_dev->CreateTexture(4, 4, 1, c.usage, c.format, c.pool, &tex, nullptr), D3D_OK);
        EXPECT_EQ(tex->UpdateFromMemory(0, &c.rect, rows, c.pitch), D3DERR_INVALIDCALL);
        EXPECT_EQ(tex->UpdateFromMemory(1, nullptr, rows, 16), D3DERR_INVALIDCALL);
        EXPECT_EQ(tex->UpdateFromMemory(0, nullptr, nullptr, 16), D3DERR_INVALIDCALL);
        tex->Release();
    }
}

TEST_F(ChannelOrderTest, RenderTargetsDrawnFromLockedTexturesSampleAndReadBack) {
    IDirect3DTexture9* source = Filled(D3DFMT_A8R8G8B8);
    ASSERT_NE(source, nullptr);
    for (D3DFORMAT format : {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8}) {
        SCOPED_TRACE(format == D3DFMT_A8R8G8B8 ? "A8R8G8B8 target" : "X8R8G8B8 target");
        IDirect3DTexture9* target = nullptr;
        ASSERT_EQ(m_dev->CreateTexture(kSize, kSize, 1, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT, &target, nullptr),
                  D3D_OK);
        IDirect3DSurface9* surface = nullptr;
        target->GetSurfaceLevel(0, &surface);
        IDirect3DSurface9* back = nullptr;
        m_dev->GetRenderTarget(0, &back);

        // Cleared, then half drawn over by sampling the locked texture.
        m_dev->SetRenderTarget(0, surface);
        m_dev->Clear(0, nullptr, D3DCLEAR_TARGET, kOther, 1.0f, 0);
        m_dev->SetTexture(0, source);
        m_dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        DrawQuad(0, 0, 0.5f, kSize / 2);
        m_dev->SetTexture(0, nullptr);
        m_dev->SetRenderTarget(0, back);
        EXPECT_EQ(Read(surface, 5, 5), Opaque(format, kTexel));
        EXPECT_EQ(Read(surface, 25, 25), kOther);
        EXPECT_EQ(Sampled(target), Opaque(format, kTexel));
        EXPECT_EQ(Sampled(target, true), kBorder);
        back->Release();
        surface->Release();
        target->Release();
    }
    source->Release();
}

TEST_F(ChannelOrderTest, FrontBufferCaptureOfASampledTexture) {
    IDirect3DTexture9* tex = Filled(D3DFMT_X8R8G8B8);
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(Sampled(tex), kTexel | 0xFF000000u);
    m_dev->Present(nullptr, nullptr, nullptr, nullptr);
    IDirect3DSurface9* capture = nullptr;
    ASSERT_EQ(m_dev->CreateOffscreenPlainSurface(kSize, kSize, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &capture, nullptr),
              D3D_OK);
    ASSERT_EQ(m_dev->GetFrontBufferData(0, capture), D3D_OK);
    EXPECT_EQ(Read(capture, 5, 5), kTexel | 0xFF000000u);
    capture->Release();
    tex->Release();
}

// Copies between surfaces, each side keeping either order: memory to OpenGL, render target to render target,
// and from a locked surface (bytes as they lie) into a render target (plain order), stretched and converted.
// A side made as a texture level keeps its texture, which the destination's check samples too.
struct Made {
    IDirect3DSurface9* surface = nullptr;
    IDirect3DTexture9* texture = nullptr;
};
using Maker = std::function<Made(IDirect3DDevice9*)>;
struct CopyCase { const char* what; Maker source; Maker dest; bool update; };   // UpdateSurface, else StretchRect

namespace {

Maker LevelOf(uint32_t edge, DWORD usage, D3DFORMAT format, D3DPOOL pool) {
    return [=](IDirect3DDevice9* d) {
        Made m;
        if (d->CreateTexture(edge, edge, 1, usage, format, pool, &m.texture, nullptr) == D3D_OK)
            m.texture->GetSurfaceLevel(0, &m.surface);
        return m;
    };
}

Maker Plain(D3DFORMAT format, D3DPOOL pool) {
    return [=](IDirect3DDevice9* d) {
        Made m;
        d->CreateOffscreenPlainSurface(4, 4, format, pool, &m.surface, nullptr);
        return m;
    };
}

Maker Target(D3DFORMAT format) {
    return [=](IDirect3DDevice9* d) {
        Made m;
        d->CreateRenderTarget(16, 16, format, D3DMULTISAMPLE_NONE, 0, FALSE, &m.surface, nullptr);
        return m;
    };
}

void Drop(Made& m) {
    if (m.surface) m.surface->Release();
    if (m.texture) m.texture->Release();
}

} // namespace

TEST_F(ChannelOrderTest, CopiesKeepColoursWhateverOrderEachSideKeeps) {
    const CopyCase cases[] = {
        {"memory into a dynamic texture", Plain(D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM),
         LevelOf(4, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT), true},
        {"memory into a render-target texture", Plain(D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM),
         LevelOf(4, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT), true},
        {"locked surface into a render target", Plain(D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT), Target(D3DFMT_A8R8G8B8), false},
        {"dynamic texture into a render-target texture", LevelOf(4, D3DUSAGE_DYNAMIC, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT),
         LevelOf(16, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT), false},
        {"locked surface into a 16-bit render target", Plain(D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT), Target(D3DFMT_R5G6B5),
         false},
        {"render target into render target", Target(D3DFMT_A8R8G8B8), Target(D3DFMT_X8R8G8B8), false},
    };
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(c.what);
        Made from = c.source(m_dev);
        Made to = c.dest(m_dev);
        ASSERT_NE(from.surface, nullptr);
        ASSERT_NE(to.surface, nullptr);
        D3DSURFACE_DESC fd, td;
        from.surface->GetDesc(&fd);
        to.surface->GetDesc(&td);
        Paint(to.surface, kOther);
        Paint(from.surface, kTexel);
        if (c.update) {
            EXPECT_EQ(m_dev->UpdateSurface(from.surface, nullptr, to.surface, nullptr), D3D_OK);
        } else {
            const RECT left{0, 0, static_cast<LONG>(td.Width / 2), static_cast<LONG>(td.Height)};
            EXPECT_EQ(m_dev->StretchRect(from.surface, nullptr, to.surface, &left, D3DTEXF_LINEAR), D3D_OK);
        }
        // Alpha survives only from A8R8G8B8 into A8R8G8B8.
        const uint32_t copied = fd.Format == D3DFMT_A8R8G8B8 && td.Format == D3DFMT_A8R8G8B8 ? kTexel : kTexel | 0xFF000000u;
        const int tolerance = td.Format == D3DFMT_R5G6B5 ? 4 : 0;
        ExpectColour(Read(to.surface, 1, 1), copied, tolerance, true);
        if (!c.update) ExpectColour(Read(to.surface, static_cast<int>(td.Width) - 1, 1), kOther, tolerance, true);
        if (to.texture) {
            EXPECT_EQ(Sampled(to.texture), copied);   // (5, 5) samples the copied left half
        }
        Drop(from);
        Drop(to);
    }
}
