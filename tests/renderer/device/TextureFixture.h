#pragma once
#include "Engine/core/FileLocator.h"
#include "platform/gfx/StandaloneWindow.h"
#include "renderer/Renderer.h"
#include "tests/renderer/device/FakeDirect3D.h"
#include "tests/support/TempFolder.h"
#include "tools/datagen/ImageWriters.h"
#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// A windowed renderer of the given size with a small dynamic buffer.
inline CZPH_EngineSettings WindowedSettings(plat::HWND window, int32_t width, int32_t height) {
    CZPH_EngineSettings settings;
    settings.windowed = 1;
    settings.width = width;
    settings.height = height;
    settings.viewportFar = 1.0f;
    settings.dynamicVertexCount = 100;
    settings.dynamicIndexCount = 200;
    settings.window = window;
    return settings;
}

// A renderer on a hidden window whose caches read from a temporary data folder, and the fixture files the
// texture tests share. The renderer's waits between device reset tries are counted instead of slept (a reset
// that keeps failing would sleep for minutes).
class TextureTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_window = std::make_unique<plat::gfx::StandaloneWindow>(m_width, m_height, false);
        ASSERT_TRUE(m_window->Ok());
        m_locator.AddSearchDir(m_data.Path().c_str());
    }

    void TearDown() override {
        m_renderer.reset();
        if (m_fake) m_fake->Release();
    }

    // Starts the renderer; without compressed formats the device refuses every DXT format.
    void Start(bool compressedFormats = true, int32_t passCount = 0, int32_t dynamicVertexCount = 100) {
        if (!compressedFormats) UseFake().dxtAvailable = false;
        CZPH_EngineSettings settings = WindowedSettings(m_window->Handle(), m_width, m_height);
        settings.passCount = passCount;
        settings.dynamicVertexCount = dynamicVertexCount;
        settings.dynamicIndexCount = m_dynamicIndexCount;
        m_renderer->SetFileLocator(&m_locator);
        m_renderer->SetRetryWait(CountResetWait);
        ASSERT_EQ(m_renderer->Init(settings, m_data.Unix("ZPHLog.txt").c_str()), 0);
        ASSERT_EQ(m_renderer->DxtSupport() != 0, compressedFormats);
    }

    // The renderer's Direct3D object becomes a made-up one (before Init).
    FakeDirect3D& UseFake() {
        m_fake = new FakeDirect3D;
        s_fake = m_fake;
        m_renderer->SetDirect3DFactory([](plat::UINT) -> plat::IDirect3D9* { s_fake->AddRef(); return s_fake; });
        return *m_fake;
    }

    CZPH_TextureManager& Manager() { return m_renderer->TextureManager(); }
    std::string Log() const { return m_data.Read("ZPHLog.txt"); }
    bool Logged(const std::string& line) const { return Log().find(line) != std::string::npos; }

    // A top-down 32-bit TGA whose pixel (x, y) is 0xFF000000 | y << 8 | x, so each texel tells where it came from.
    static std::vector<uint8_t> Tga(uint16_t width, uint16_t height) {
        std::vector<uint8_t> pixels;
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
                pixels.insert(pixels.end(), {static_cast<uint8_t>(x), static_cast<uint8_t>(y), 0, 0xFF});
        return datagen::TgaBytes(datagen::TgaFile(width, height, 32, datagen::kTgaTopDown | 8, pixels));
    }
    static uint32_t TexelOf(uint32_t x, uint32_t y) { return 0xFF000000u | y << 8 | x; }

    // The 32-bit texel (x, y) of a level of a 2D texture.
    static uint32_t Texel(plat::IDirect3DTexture9* texture, uint32_t level, uint32_t x, uint32_t y) {
        plat::D3DLOCKED_RECT lr;
        if (plat::FAILED(texture->LockRect(level, &lr, nullptr, plat::D3DLOCK_READONLY))) return 0xDEADBEEF;
        uint32_t v;
        std::memcpy(&v, static_cast<const uint8_t*>(lr.pBits) + y * static_cast<uint32_t>(lr.Pitch) + x * 4, 4);
        texture->UnlockRect(level);
        return v;
    }

    // The 32-bit pixel of the back buffer at (x, y).
    uint32_t BackBufferPixel(plat::UINT x, plat::UINT y) {
        plat::IDirect3DDevice9* device = m_renderer->Device();
        plat::IDirect3DSurface9* back = nullptr;
        device->GetRenderTarget(0, &back);
        plat::D3DSURFACE_DESC desc;
        back->GetDesc(&desc);
        plat::IDirect3DSurface9* copy = nullptr;
        EXPECT_EQ(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, plat::D3DPOOL_SYSTEMMEM, &copy, nullptr), plat::D3D_OK);
        EXPECT_EQ(device->GetRenderTargetData(back, copy), plat::D3D_OK);
        plat::D3DLOCKED_RECT lr;
        copy->LockRect(&lr, nullptr, plat::D3DLOCK_READONLY);
        uint32_t v = 0;
        std::memcpy(&v, static_cast<const uint8_t*>(lr.pBits) + y * static_cast<plat::UINT>(lr.Pitch) + x * 4, 4);
        copy->UnlockRect();
        copy->Release();
        back->Release();
        return v;
    }

    static void CountResetWait(plat::DWORD) { ++s_resetWaits; }

    static inline int s_resetWaits = 0;
    int32_t m_width = 64, m_height = 48;   // of the window and back buffer; set before SetUp
    int32_t m_dynamicIndexCount = 200;     // of the renderer's dynamic buffer; set before Start
    TempFolder m_data;
    CZPH_FileLocator m_locator;
    std::unique_ptr<plat::gfx::StandaloneWindow> m_window;
    std::unique_ptr<CZPH_Renderer> m_renderer = std::make_unique<CZPH_Renderer>();
    FakeDirect3D* m_fake = nullptr;
    static inline FakeDirect3D* s_fake = nullptr;
};
