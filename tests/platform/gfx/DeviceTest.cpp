#include "GfxFixture.h"
#include "platform/gfx/ProgramCount.h"
#include "platform/gfx/StandaloneWindow.h"
#include "platform/window/Window.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>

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

namespace {

// 0 when starting SDL through start left SIGINT's and SIGTERM's actions as they were, 1 when it changed one,
// 2 when the start failed.
int SignalsKeptBy(const std::function<bool()>& start) {
    struct sigaction interruptBefore {}, termBefore {}, interruptAfter {}, termAfter {};
    sigaction(SIGINT, nullptr, &interruptBefore);
    sigaction(SIGTERM, nullptr, &termBefore);
    if (!start()) return 2;
    sigaction(SIGINT, nullptr, &interruptAfter);
    sigaction(SIGTERM, nullptr, &termAfter);
    return interruptAfter.sa_handler == interruptBefore.sa_handler && termAfter.sa_handler == termBefore.sa_handler
               ? 0
               : 1;
}

} // namespace

// SDL would turn an interrupt or a termination into a quit event that no window message carries, leaving the
// program unable to be stopped; whichever graphics entry starts SDL first, both signals keep the action they had.
TEST(DeviceDeathTest, StartingSdlThroughTheGraphicsLeavesTheSignalsAlone) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case { const char* what; std::function<bool()> start; };
    const Case cases[] = {
        {"Direct3DCreate9", [] {
             IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
             if (d3d) d3d->Release();
             return d3d != nullptr;
         }},
        {"a standalone window", [] { return gfx::StandaloneWindow(8, 8, false).Ok(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(std::exit(SignalsKeptBy(c.start)), ::testing::ExitedWithCode(0), "");
    }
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

// A program is built the first time its state key is drawn, never again for the same key.
TEST_F(GfxTest, FixedFunctionProgramsAreCountedOncePerStateKey) {
    m_dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    const uint64_t before = gfx::FixedFunctionProgramCount(m_dev);
    DrawQuad(0xFF102030);
    EXPECT_EQ(gfx::FixedFunctionProgramCount(m_dev), before + 1);
    DrawQuad(0xFF405060);   // another colour: a uniform, the same program
    EXPECT_EQ(gfx::FixedFunctionProgramCount(m_dev), before + 1);
    m_dev->SetRenderState(D3DRS_FOGENABLE, TRUE);
    DrawQuad(0xFF102030);
    m_dev->SetRenderState(D3DRS_FOGENABLE, FALSE);
    DrawQuad(0xFF102030);
    EXPECT_EQ(gfx::FixedFunctionProgramCount(m_dev), before + 2);
    EXPECT_EQ(gfx::FixedFunctionProgramCount(nullptr), 0u);
}

namespace {

// A Direct3D object over the layer's that edits the caps it reports, or fails to report them, and may offer
// no format for render-target textures.
class CapsEditor final : public IDirect3D9 {
public:
    explicit CapsEditor(IDirect3D9& real) : m_real(real) {}
    std::function<void(D3DCAPS9&)> edit;
    HRESULT capsResult = D3D_OK;
    bool renderTextures = true;

    UINT GetAdapterCount() override { return m_real.GetAdapterCount(); }
    HRESULT GetAdapterIdentifier(UINT a, DWORD f, D3DADAPTER_IDENTIFIER9* id) override { return m_real.GetAdapterIdentifier(a, f, id); }
    UINT GetAdapterModeCount(UINT a, D3DFORMAT f) override { return m_real.GetAdapterModeCount(a, f); }
    HRESULT EnumAdapterModes(UINT a, D3DFORMAT f, UINT m, D3DDISPLAYMODE* out) override { return m_real.EnumAdapterModes(a, f, m, out); }
    HRESULT GetAdapterDisplayMode(UINT a, D3DDISPLAYMODE* m) override { return m_real.GetAdapterDisplayMode(a, m); }
    HRESULT CheckDeviceType(UINT a, D3DDEVTYPE t, D3DFORMAT d, D3DFORMAT b, BOOL w) override { return m_real.CheckDeviceType(a, t, d, b, w); }
    HRESULT CheckDeviceFormat(UINT a, D3DDEVTYPE t, D3DFORMAT af, DWORD u, D3DRESOURCETYPE r, D3DFORMAT f) override {
        if ((u & D3DUSAGE_RENDERTARGET) && r != D3DRTYPE_SURFACE && !renderTextures) return D3DERR_NOTAVAILABLE;
        return m_real.CheckDeviceFormat(a, t, af, u, r, f);
    }
    HRESULT GetDeviceCaps(UINT a, D3DDEVTYPE t, D3DCAPS9* caps) override {
        if (FAILED(capsResult)) return capsResult;
        const HRESULT hr = m_real.GetDeviceCaps(a, t, caps);
        if (SUCCEEDED(hr) && edit) edit(*caps);
        return hr;
    }
    HRESULT CreateDevice(UINT a, D3DDEVTYPE t, HWND w, DWORD b, D3DPRESENT_PARAMETERS* pp, IDirect3DDevice9** dev) override {
        return gfx::CreateDevice(*this, a, t, w, b, pp, dev);
    }

private:
    IDirect3D9& m_real;
};

} // namespace

// A device reports the caps of the object that made it, as they were when it was made.
TEST_F(GfxTest, TheDeviceReportsTheCapsOfTheObjectThatMadeIt) {
    D3DCAPS9 object, device;
    ASSERT_EQ(m_d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &object), D3D_OK);
    ASSERT_EQ(m_dev->GetDeviceCaps(&device), D3D_OK);
    EXPECT_EQ(std::memcmp(&object, &device, sizeof object), 0);
    EXPECT_EQ(m_dev->GetDeviceCaps(nullptr), D3DERR_INVALIDCALL);

    CapsEditor editor(*m_d3d);
    editor.edit = [](D3DCAPS9& caps) {
        caps.MaxSimultaneousTextures = 2;
        caps.MaxTextureWidth = 512;
    };
    D3DPRESENT_PARAMETERS pp = WindowedParams();
    IDirect3DDevice9* made = nullptr;
    ASSERT_EQ(editor.CreateDevice(0, D3DDEVTYPE_HAL, m_window->Handle(), D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &made), D3D_OK);
    editor.edit = nullptr;
    ASSERT_EQ(made->GetDeviceCaps(&device), D3D_OK);
    EXPECT_EQ(device.MaxSimultaneousTextures, 2u);
    EXPECT_EQ(device.MaxTextureWidth, 512u);
    EXPECT_EQ(device.MaxTextureHeight, object.MaxTextureHeight);
    EXPECT_EQ(made->Release(), 0u);

    // An object that cannot say what its device can do makes none.
    editor.capsResult = D3DERR_NOTAVAILABLE;
    made = nullptr;
    EXPECT_EQ(editor.CreateDevice(0, D3DDEVTYPE_HAL, m_window->Handle(), D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &made),
              D3DERR_NOTAVAILABLE);
    EXPECT_EQ(made, nullptr);
}

// A render-target texture is made in a format its creator offers for one at the time it is asked for; other
// textures do not ask. The device holds its creator for as long as it lives.
TEST_F(GfxTest, RenderTargetTexturesTakeTheFormatsTheirCreatorOffers) {
    CapsEditor editor(*m_d3d);
    D3DPRESENT_PARAMETERS pp = WindowedParams();
    IDirect3DDevice9* made = nullptr;
    ASSERT_EQ(editor.CreateDevice(0, D3DDEVTYPE_HAL, m_window->Handle(), D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &made), D3D_OK);
    struct Case { const char* what; bool offered; DWORD usage; D3DPOOL pool; bool cube; HRESULT result; };
    const Case cases[] = {
        {"offered", true, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, false, D3D_OK},
        {"offered cube", true, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, true, D3D_OK},
        {"no longer offered", false, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, false, D3DERR_INVALIDCALL},
        {"no longer offered cube", false, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, true, D3DERR_INVALIDCALL},
        {"a plain texture does not ask", false, 0, D3DPOOL_MANAGED, false, D3D_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        editor.renderTextures = c.offered;
        IDirect3DTexture9* texture = nullptr;
        IDirect3DCubeTexture9* cube = nullptr;
        const HRESULT result = c.cube ? made->CreateCubeTexture(16, 1, c.usage, D3DFMT_R5G6B5, c.pool, &cube, nullptr)
                                      : made->CreateTexture(16, 16, 1, c.usage, D3DFMT_R5G6B5, c.pool, &texture, nullptr);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(texture != nullptr || cube != nullptr, SUCCEEDED(c.result));
        if (texture) texture->Release();
        if (cube) cube->Release();
    }
    EXPECT_EQ(editor.AddRef(), 3u) << "the device holds its creator";
    editor.Release();
    EXPECT_EQ(made->Release(), 0u);
    EXPECT_EQ(editor.AddRef(), 2u) << "and lets it go with its end";
    editor.Release();
}
