#include "GfxFixture.h"
#include "platform/window/Window.h"

using namespace plat;

TEST_F(GfxTest, ClearFillsTheViewportOnly) {
    ASSERT_EQ(m_dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF102030, 1.0f, 0), D3D_OK);
    D3DVIEWPORT9 vp{8, 8, 8, 8, 0, 1};
    ASSERT_EQ(m_dev->SetViewport(&vp), D3D_OK);
    ASSERT_EQ(m_dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFC0B0A0, 1.0f, 0), D3D_OK);
    EXPECT_EQ(Pixel(0, 0) & 0xFFFFFF, 0x102030u);
    EXPECT_EQ(Pixel(10, 10) & 0xFFFFFF, 0xC0B0A0u);
    EXPECT_EQ(Pixel(16, 16) & 0xFFFFFF, 0x102030u);
}

TEST_F(GfxTest, DrawsPretransformedQuadWithVertexColour) {
    m_dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    m_dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    m_dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    DrawQuad(0xFF4080C0, 0, 0.5f, 16);
    ExpectColour(Pixel(0, 0), 0x4080C0, 1);
    ExpectColour(Pixel(15, 15), 0x4080C0, 1);
    ExpectColour(Pixel(16, 16), 0x000000, 0);
}

TEST(DeviceWindow, CreatesTheDeviceOnAClientWindow) {
    WNDCLASSA wc;
    wc.lpfnWndProc = [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; };
    wc.lpszClassName = "gfx test window";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND window = CreateWindowExA(0, "gfx test window", "gfx", 0, 0, 0, 40, 30);
    ASSERT_NE(window, nullptr);
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DDISPLAYMODE desktop;
    ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &desktop), D3D_OK);
    D3DPRESENT_PARAMETERS pp;
    pp.Windowed = TRUE;
    pp.BackBufferFormat = desktop.Format;
    pp.hDeviceWindow = window;
    IDirect3DDevice9* dev = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &dev), D3D_OK);
    EXPECT_EQ(pp.BackBufferWidth, 40u);   // the client area when no size is given
    EXPECT_EQ(pp.BackBufferHeight, 30u);
    EXPECT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), D3D_OK);
    EXPECT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    dev->Release();
    d3d->Release();
    DestroyWindow(window);
    UnregisterClassA("gfx test window");
}

TEST_F(GfxTest, SoftwareVertexProcessingIsRecorded) {
    EXPECT_FALSE(m_dev->GetSoftwareVertexProcessing());   // created with hardware vertex processing
    EXPECT_EQ(m_dev->SetSoftwareVertexProcessing(TRUE), D3D_OK);
    EXPECT_TRUE(m_dev->GetSoftwareVertexProcessing());
    EXPECT_EQ(m_dev->SetSoftwareVertexProcessing(FALSE), D3D_OK);
    const uint64_t before = gfx::DeviceCallCount(m_dev);
    EXPECT_FALSE(m_dev->GetSoftwareVertexProcessing());
    EXPECT_EQ(m_dev->SetSoftwareVertexProcessing(TRUE), D3D_OK);
    EXPECT_EQ(gfx::DeviceCallCount(m_dev) - before, 2u);   // counted like every other device call
}
