/*
 * Brings up the Direct3D 9 device and keeps it usable. Init logs processor, memory and OS details,
 * copies the settings, creates a fullscreen or windowed device, then sets the viewport and builds
 * the white texture, dynamic buffer and shaders that drawing depends on. Device creation tries a
 * 24-bit depth format first and falls back to 16-bit once. Reset releases the resources a device
 * reset requires gone, retries the reset with waits, then recreates them and reapplies view,
 * projection and shaders. The view and projection setters keep copies in the renderer and its
 * state cache so Reset and shader constant uploads can reapply them.
 */
#include "renderer/Renderer.h"
#include "platform/core/Threads.h"
#include "platform/gfx/D3DX.h"
#include <cmath>
#include <cstring>
#include <ctime>

using namespace plat;

// Shared by the other renderer files through their own Log helpers, and Init points it at a file
// before anything is written.
CZPH_LogWriter g_RendererLog;

namespace {

// With 500 tries and 500 ms between them, Reset gives up on the 500th failure after 499 waits,
// about 250 seconds.
constexpr int kResetTries = 500;
constexpr DWORD kResetWait = 500;

void Log(const char* text) { CZPH_LogWriter::Message(&g_RendererLog, 0, "%s", text); }

bool IsWindows2000(const OSVERSIONINFOA& v) {
    return v.dwPlatformId == VER_PLATFORM_WIN32_NT && v.dwMajorVersion == 5 && v.dwMinorVersion == 0;
}
bool IsWindowsXP(const OSVERSIONINFOA& v) {
    return v.dwPlatformId == VER_PLATFORM_WIN32_NT && v.dwMajorVersion == 5 && v.dwMinorVersion == 1;
}

} // namespace

// Swaps rows and columns, and SetViewConstants uses it to lay matrices out for vertex shader
// constant registers.
D3DMATRIX Transposed(const D3DMATRIX& m) {
    D3DMATRIX out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out.m[r][c] = m.m[c][r];
    return out;
}

// Indices map one to one with no transpose, as in FromD3D below.
D3DMATRIX ToD3D(const Matrix4& m) {
    D3DMATRIX out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out.m[r][c] = m.m[r][c];
    return out;
}

Matrix4 FromD3D(const D3DMATRIX& m) {
    Matrix4 out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out.m[r][c] = m.m[r][c];
    return out;
}

// Returns a log line for the recognised platform and version pairs and null for any other, which
// Init then skips. For the 4.x Windows platform, minor versions 10 to 89 are split further by the
// low 16 bits of the build number.
const char* OsVersionLine(const OSVERSIONINFOA& v) {
    if (v.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS && v.dwMajorVersion == 4) {
        if (v.dwMinorVersion < 10) return "...OS is Win95";
        if (v.dwMinorVersion < 90) return (v.dwBuildNumber & 0xFFFF) <= 2222 ? "...OS is Win98SE" : "...OS is Win98";
        if (v.dwMinorVersion == 90) return "...OS is WinME";
    }
    if (v.dwPlatformId == VER_PLATFORM_WIN32_NT && v.dwMajorVersion == 4) return "...OS is WinNT";
    if (IsWindows2000(v)) return "...OS is Win2K";
    if (IsWindowsXP(v)) return "...OS is WinXP";
    return nullptr;
}

// The Direct3D factory and the wait function are held as members, so Init and Reset call through
// them rather than straight to the platform functions.
CZPH_Renderer::CZPH_Renderer() : m_createDirect3D(Direct3DCreate9), m_wait(plat::Sleep) { InitMathTables(); }

CZPH_Renderer::~CZPH_Renderer() { Release(); }

HRESULT CZPH_Renderer::Init(const CZPH_EngineSettings& settings, const char* logName) {
    g_RendererLog.SetToFile(1);
    // A null name falls back to the default log file.
    g_RendererLog.Open(logName ? logName : "ZPHLog.txt");
    const std::time_t now = std::time(nullptr);
    CZPH_LogWriter::Message(&g_RendererLog, 0, "Zepine, Started: %s \n", std::asctime(std::localtime(&now)));

    if (FAILED(GetProcessorInfo(&m_cpu))) {
        Log("Error:: Failed to detect CPU Information\n");
    } else {
        Log("Processor Info...\n");
        CZPH_LogWriter::Message(&g_RendererLog, 0, "...Manufacturer = %s\n", m_cpu.vendor);
        CZPH_LogWriter::Message(&g_RendererLog, 0, "...Name = %s\n", m_cpu.name);
        CZPH_LogWriter::Message(&g_RendererLog, 0, "...Family, Model, Type, Stepping = %u, %u, %u, %u\n", m_cpu.family,
                                m_cpu.model, m_cpu.type, m_cpu.stepping);
        CZPH_LogWriter::Message(&g_RendererLog, 0, "...Speed = %f MHz\n", static_cast<double>(m_cpu.speed));
        CZPH_LogWriter::Message(&g_RendererLog, 0, "...Streaming SIMD Extensions = %s\n", (m_cpu.features & 0x100000) ? "yes" : "no");
    }

    MEMORYSTATUS memory;
    GlobalMemoryStatus(&memory);
    CZPH_LogWriter::Message(&g_RendererLog, 0, "...Physical Memory = %u/%u\n", memory.dwAvailPhys, memory.dwTotalPhys);
    CZPH_LogWriter::Message(&g_RendererLog, 0, "...Virtual Memory = %u/%u\n", memory.dwAvailVirtual, memory.dwTotalVirtual);
    CZPH_LogWriter::Message(&g_RendererLog, 0, "...Memory Load = %u\n\n", memory.dwMemoryLoad);

    OSVERSIONINFOA version;
    // GetVersionExA needs the structure size filled in before the call.
    version.dwOSVersionInfoSize = kOsVersionInfoSize;
    GetVersionExA(&version);
    Log("Windows Version...\n");
    CZPH_LogWriter::Message(&g_RendererLog, 0, "...Major=%d, Minor=%d, Build=%d, Platform=%d\n", static_cast<int>(version.dwMajorVersion),
                            static_cast<int>(version.dwMinorVersion), static_cast<int>(version.dwBuildNumber),
                            static_cast<int>(version.dwPlatformId));
    if (const char* line = OsVersionLine(version)) Log(line);
    if (version.szCSDVersion[0])
        CZPH_LogWriter::Message(&g_RendererLog, 0, "...%s\n\n", version.szCSDVersion);
    else
        Log("\n\n");

    Log("Initializing Renderer...\n");
    m_settings = settings;
    CZPH_LogWriter::Message(&g_RendererLog, 0, "...Windowed = %d\n", m_settings.windowed);
    CZPH_LogWriter::Message(&g_RendererLog, 0, "...Size (%dx%d)\n", m_settings.width, m_settings.height);
    CZPH_LogWriter::Message(&g_RendererLog, 0, "...Pixel Format = %d\n", m_settings.backBufferFormat);
    CZPH_LogWriter::Message(&g_RendererLog, 0, "...BackBufferCount = %d\n", m_settings.backBufferCount);
    CZPH_LogWriter::Message(&g_RendererLog, 0, "...Multisample = %d\n", m_settings.multisampleType);
    // Logged as 1 when hardware vertex processing is requested, the inverse of the stored setting.
    CZPH_LogWriter::Message(&g_RendererLog, 0, "...TNL = %d\n", m_settings.softwareVertexProcessing ? 0 : 1);
    CZPH_LogWriter::Message(&g_RendererLog, 0, "...Adapter = %d\n", m_settings.adapter);
    Log("\n");

    m_d3d = m_createDirect3D(D3D_SDK_VERSION);
    if (!m_d3d) {
        Log("Failed to get D3D object!\n");
        return E_FAIL;
    }
    if (FAILED(m_adapters.Enumerate(m_d3d)))
        Log("\nFailed to enumerate device...\n");
    else
        LogAdapters();

    // A windowed value of 0 means fullscreen, and any nonzero value takes the windowed path.
    if (FAILED(m_settings.windowed == 0 ? CreateDeviceFullscreen() : CreateDeviceWindowed())) return E_FAIL;
    m_stateCache.Bind(m_device);

    Log("\nGetting Device Caps...\n");
    m_device->GetDeviceCaps(&m_caps);
    LogCaps();
    // The viewport is sized from the back buffer the device actually created rather than from the
    // requested settings.
    ReadBackBufferDesc();
    m_viewport = {0, 0, m_backBufferDesc.Width, m_backBufferDesc.Height, m_settings.viewportNear, m_settings.viewportFar};
    const HRESULT hr = m_device->SetViewport(&m_viewport);
    if (FAILED(hr)) {
        CZPH_LogWriter::Message(&g_RendererLog, 0, "\nFailed to set Viewport! (%s)\n", DXGetErrorString9A(hr));
        return E_FAIL;
    }
    m_textures.SetRenderer(this);
    CheckCompressedFormats();
    CreateDynamicBuffer();
    // After the viewport, the white texture is the only step whose failure aborts Init, since
    // compressed-format checks, buffer and shader loading only log.
    if (FAILED(CreateWhiteTexture())) return E_FAIL;
    Log("\nInitializing Vertex Shaders...\n");
    LoadVertexShaders();
    Log("Initializing Pixel Shaders...\n");
    LoadPixelShaders();
    // Reset turns dialog box mode on again after a device reset.
    if (m_settings.lockableBackBuffer) {
        m_device->SetDialogBoxMode(TRUE);
        Log("\tSetting Dialog Box Mode to 1");
    }
    return 0;
}

HRESULT CZPH_Renderer::CreateDeviceFullscreen() {
    const auto adapter = static_cast<UINT>(m_settings.adapter);
    const auto type = static_cast<D3DDEVTYPE>(m_settings.deviceType);
    const DeviceEntry* entry = m_adapters.SelectedDevice(adapter);
    const auto format = static_cast<D3DFORMAT>(m_settings.backBufferFormat);
    // Depth defaults to D24X8, or D24S8 with stencil, and m_stencil records whether the chosen
    // format has stencil bits.
    D3DFORMAT depth = D3DFMT_D24X8;
    m_stencil = 0;
    if (m_settings.stencil) {
        depth = D3DFMT_D24S8;
        m_stencil = 1;
    }
    // The probe always uses the HAL device type and D24X8, even when stencil asked for D24S8, and
    // on failure both fall back to D16 without stencil.
    if (FAILED(m_d3d->CheckDeviceFormat(adapter, D3DDEVTYPE_HAL, format, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D24X8))) {
        depth = D3DFMT_D16;
        m_stencil = 0;
    }
    m_presentParams = D3DPRESENT_PARAMETERS{};
    m_presentParams.BackBufferWidth = static_cast<UINT>(m_settings.width);
    m_presentParams.BackBufferHeight = static_cast<UINT>(m_settings.height);
    m_presentParams.BackBufferFormat = format;
    m_presentParams.BackBufferCount = 1;
    m_presentParams.MultiSampleType = static_cast<D3DMULTISAMPLE_TYPE>(m_settings.multisampleType);
    m_presentParams.Windowed = FALSE;
    m_presentParams.SwapEffect = m_settings.swapEffect ? static_cast<D3DSWAPEFFECT>(m_settings.swapEffect) : D3DSWAPEFFECT_DISCARD;
    m_presentParams.hDeviceWindow = m_settings.window;
    m_presentParams.EnableAutoDepthStencil = TRUE;
    m_presentParams.AutoDepthStencilFormat = depth;
    // A lockable back buffer overrides multisampling and swap effect, and also clears the
    // multisample setting so logs and later resets see the value actually used.
    if (m_settings.lockableBackBuffer) {
        m_settings.multisampleType = 0;
        m_presentParams.MultiSampleType = D3DMULTISAMPLE_NONE;
        m_presentParams.SwapEffect = D3DSWAPEFFECT_DISCARD;
        m_presentParams.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    }
    Log("\n");
    if (m_settings.immediatePresentation) {
        m_presentParams.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        Log("Using Immediate Presentation Interval...\n");
    }
    // Software processing stays unless the settings allow hardware and the adapter has a selected
    // device entry.
    DWORD behaviour = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    if (!m_settings.softwareVertexProcessing && entry)
        behaviour = FindModeVertexProcessing(*entry, m_presentParams.BackBufferWidth, m_presentParams.BackBufferHeight, format);
    // A hardware result is promoted to mixed, which lets the device switch to software vertex
    // processing when needed.
    if (behaviour == D3DCREATE_HARDWARE_VERTEXPROCESSING) {
        behaviour = D3DCREATE_MIXED_VERTEXPROCESSING;
        Log("Using Mixed Vertex Processing...\n");
    } else {
        Log("Using Software Vertex Processing...\n");
    }
    CZPH_LogWriter::Message(&g_RendererLog, 0, "Using Device %d...\n", m_settings.deviceType);
    Log("Trying 24bit Depth Buffer...\n");
    // CreateDevice gets a copy, and the copy from the successful call is what ends up in
    // m_presentParams.
    D3DPRESENT_PARAMETERS pp = m_presentParams;
    HRESULT hr = m_d3d->CreateDevice(adapter, type, m_settings.window, behaviour, &pp, &m_device);
    // One retry with D16 and no stencil, and none when the format probe had already chosen D16.
    if (FAILED(hr) && depth != D3DFMT_D16) {
        Log("Trying 16bit Depth Buffer...\n");
        m_presentParams.AutoDepthStencilFormat = D3DFMT_D16;
        m_stencil = 0;
        pp = m_presentParams;
        hr = m_d3d->CreateDevice(adapter, type, m_settings.window, behaviour, &pp, &m_device);
    }
    if (FAILED(hr)) {
        CZPH_LogWriter::Message(&g_RendererLog, 0, "Failed to init D3D FullScreen! (%s)\n", DXGetErrorString9A(hr));
        return E_FAIL;
    }
    m_presentParams = pp;
    return 0;
}

HRESULT CZPH_Renderer::CreateDeviceWindowed() {
    // Windowed mode needs a target window, and without one no device is created.
    if (!m_settings.window) return E_FAIL;
    const auto adapter = static_cast<UINT>(m_settings.adapter);
    const auto type = static_cast<D3DDEVTYPE>(m_settings.deviceType);
    D3DDISPLAYMODE desktop;
    if (FAILED(m_d3d->GetAdapterDisplayMode(adapter, &desktop))) return E_FAIL;
    D3DFORMAT depth = D3DFMT_D24X8;
    m_stencil = 0;
    if (m_settings.stencil) {
        depth = D3DFMT_D24S8;
        m_stencil = 1;
    }
    m_presentParams = D3DPRESENT_PARAMETERS{};
    m_presentParams.Windowed = TRUE;
    m_presentParams.SwapEffect = m_settings.swapEffect ? static_cast<D3DSWAPEFFECT>(m_settings.swapEffect) : D3DSWAPEFFECT_DISCARD;
    m_presentParams.BackBufferWidth = static_cast<UINT>(m_settings.width);
    m_presentParams.BackBufferHeight = static_cast<UINT>(m_settings.height);
    // The back buffer takes the desktop's current format, not the backBufferFormat setting.
    m_presentParams.BackBufferFormat = desktop.Format;
    m_presentParams.BackBufferCount = 1;
    m_presentParams.EnableAutoDepthStencil = TRUE;
    m_presentParams.AutoDepthStencilFormat = depth;
    m_presentParams.MultiSampleType = static_cast<D3DMULTISAMPLE_TYPE>(m_settings.multisampleType);
    m_presentParams.hDeviceWindow = m_settings.window;
    DWORD stored = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    // The behaviour stored with the adapter's selected display mode is used only when that mode
    // index is in range, and otherwise software processing is assumed.
    if (const DeviceEntry* entry = m_adapters.SelectedDevice(adapter); entry && entry->selectedMode < entry->modes.size())
        stored = entry->modes[entry->selectedMode].behaviour;
    // A stored hardware value becomes mixed. A forced software setting overrides it, and a stored
    // software value marks the settings as software so the rest of the renderer sees the mode in
    // use.
    DWORD behaviour = stored == D3DCREATE_HARDWARE_VERTEXPROCESSING ? D3DCREATE_MIXED_VERTEXPROCESSING : stored;
    if (m_settings.softwareVertexProcessing)
        behaviour = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    else if (stored == D3DCREATE_SOFTWARE_VERTEXPROCESSING)
        m_settings.softwareVertexProcessing = 1;
    D3DPRESENT_PARAMETERS pp = m_presentParams;
    HRESULT hr = m_d3d->CreateDevice(adapter, type, m_settings.window, behaviour, &pp, &m_device);
    // The same single D16 fallback as the fullscreen path.
    if (FAILED(hr) && depth != D3DFMT_D16) {
        m_presentParams.AutoDepthStencilFormat = D3DFMT_D16;
        m_stencil = 0;
        pp = m_presentParams;
        hr = m_d3d->CreateDevice(adapter, type, m_settings.window, behaviour, &pp, &m_device);
    }
    if (FAILED(hr)) {
        CZPH_LogWriter::Message(&g_RendererLog, 0, "Failed to init D3D window! (%s) \n", DXGetErrorString9A(hr));
        return E_FAIL;
    }
    m_presentParams = pp;
    return 0;
}

// The texture manager and the user shader set get the same locator, so all three load from one
// place.
void CZPH_Renderer::SetFileLocator(CZPH_FileLocator* locator) {
    m_locator = locator;
    m_textures.SetFileLocator(locator);
    m_userShaders.SetFileLocator(locator);
}

HRESULT CZPH_Renderer::CreateWhiteTexture() {
    auto* white = new CZPH_Texture;
    white->format = D3DFMT_R5G6B5;
    white->flags = kTexture2D | kTextureManaged;
    white->mipLevels = 1;
    white->width = 2;
    white->height = 2;
    if (FAILED(m_textures.CreateTexture(white, 1))) {   // the manager has freed the record
        Log("\nFailed to create white texture!");
        return E_FAIL;
    }
    D3DLOCKED_RECT lr;
    if (FAILED(white->Texture2D()->LockRect(0, &lr, nullptr, 0))) {
        m_textures.Release(white);
        Log("\nFailed to lock white texture!");
        return E_FAIL;
    }
    // Pitch times two covers both rows of the 2x2 texture, including any row padding. Every bit
    // set in R5G6B5 is full red, green and blue, so each texel is white.
    std::memset(lr.pBits, 0xFF, static_cast<size_t>(lr.Pitch) * 2);
    white->Texture2D()->UnlockRect(0);
    // Stored only once filled, so m_whiteTexture is either null or a finished white texture.
    m_whiteTexture = white;
    return 0;
}

// Caches the description that sizes the viewport, screen captures and the SetPerspectiveFov aspect
// ratio.
HRESULT CZPH_Renderer::ReadBackBufferDesc() {
    IDirect3DSurface9* bb = nullptr;
    if (FAILED(m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &bb))) return E_FAIL;
    bb->GetDesc(&m_backBufferDesc);
    bb->Release();
    return 0;
}

HRESULT CZPH_Renderer::Reset() {
    if (!m_device) return E_FAIL;
    // Device Reset cannot succeed while default-pool resources remain, so buffers, the textures
    // the manager releases for a reset, render target surfaces and shaders all go first.
    ReleaseBuffersForReset();
    m_textures.ReleaseForReset();
    ReleaseRenderTargetSurfaces();
    ReleaseVertexShaders();
    ReleasePixelShaders();
    Log("Resseting device: ");
    int failures = 0;
    for (;;) {
        // Each try starts again from the stored parameters.
        D3DPRESENT_PARAMETERS pp = m_presentParams;
        const HRESULT hr = m_device->Reset(&pp);
        if (SUCCEEDED(hr)) break;
        CZPH_LogWriter::Message(&g_RendererLog, 0, "\tFailed to Reset device: %s", DXGetErrorString9A(hr));
        if (++failures == kResetTries) {
            // The device is still lost: say so, rather than report a recovery that did not happen.
            Log("\tFailed to Reset device: GIVING UP!");
            return E_FAIL;
        }
        m_wait(kResetWait);
    }
    Log("Device Reset OK!\n");
    if (FAILED(ReadBackBufferDesc())) {
        Log("\tFailed to Get backbuffer");
        return E_FAIL;
    }
    // Resources come back only after the new back buffer description is known.
    m_textures.RestoreAfterReset();
    RecreateRenderTargets();
    RecreateBuffers();   // a buffer that cannot be made again stays empty; its draws fail on their own
    // Reset clears device transforms, so the cached view and level 0 projection are applied again,
    // with the projection set only if the view call succeeded.
    const D3DMATRIX view = ToD3D(m_view);
    if (SUCCEEDED(m_device->SetTransform(D3DTS_VIEW, &view)))
        m_device->SetTransform(D3DTS_PROJECTION, &m_stateCache.Projection(0));
    m_device->SetVertexShader(nullptr);
    // The same vertex format value the stage shader validation sets before validating.
    m_device->SetFVF(0x252);
    LoadVertexShaders();
    LoadPixelShaders();
    // Bind is called with the device again, as after creation in Init.
    m_stateCache.Bind(m_device);
    if (m_settings.lockableBackBuffer) m_device->SetDialogBoxMode(TRUE);
    return 0;
}

HRESULT CZPH_Renderer::Resize(int32_t width, int32_t height) {
    // Only a windowed renderer resizes, and the new size goes into both the settings and the
    // present parameters before the reset that applies it.
    if (!m_settings.windowed) return E_FAIL;
    m_settings.width = width;
    m_settings.height = height;
    m_presentParams.BackBufferWidth = static_cast<UINT>(width);
    m_presentParams.BackBufferHeight = static_cast<UINT>(height);
    return Reset();
}

HRESULT CZPH_Renderer::Present(const RECT* source, const RECT* dest, HWND window) {
    return m_device ? m_device->Present(source, dest, window, nullptr) : E_FAIL;
}

HRESULT CZPH_Renderer::SetViewMatrix(const Matrix4& view) {
    m_view = view;
    // The inverse and inverse rotation are recomputed on every change, and the matrix is stored
    // even when there is no device.
    m_view.Inverse(m_viewInverse);
    m_view.InverseRotation(m_viewInverseRotation);
    const D3DMATRIX d = ToD3D(m_view);
    return m_device ? m_device->SetTransform(D3DTS_VIEW, &d) : E_FAIL;
}

HRESULT CZPH_Renderer::SetPerspective(float fov, float aspect, float zNear, float zFar) {
    const float s = std::sin(fov / 2);
    for (int32_t i = 0; i < CZPH_RenderStateCache::kProjectionLevels; ++i) {
        // Each level pushes near and far out by 0.01 per level. For zNear 1, zFar 100 and level 2,
        // n is 1.02, f is 100.02 and q is 100.02/99, about 1.0103.
        const float n = zNear + 0.01f * static_cast<float>(i), f = zFar + 0.01f * static_cast<float>(i);
        // A near and far closer than 0.01, or a half-angle sine below 0.01, fails, and levels
        // built before the failing one stay written.
        if (std::fabs(f - n) < 0.01f || std::fabs(s) < 0.01f) return E_FAIL;
        // c is the cotangent of half the field of view, scaling y directly and x through c times
        // aspect.
        const float c = std::cos(fov / 2) / s, q = f / (f - n);
        D3DMATRIX& m = m_stateCache.Projection(i);
        m = D3DMATRIX{};
        m.m[0][0] = c * aspect;
        m.m[1][1] = c;
        m.m[2][2] = q;
        m.m[2][3] = 1;
        // With w taken from view-space z by the 1 above, z at n maps to depth 0 and z at f to
        // depth 1.
        m.m[3][2] = -n * q;
    }
    // Level 0 becomes current and is the one sent to the device.
    m_stateCache.SetCurrentProjectionLevel(0);
    return m_device ? m_device->SetTransform(D3DTS_PROJECTION, &m_stateCache.Projection(0)) : E_FAIL;
}

HRESULT CZPH_Renderer::SetPerspectiveFov(float fov, float zNear, float zFar) {
    // Aspect is height over width because SetPerspective multiplies the x scale by it, so an
    // 800x600 back buffer gives 0.75.
    return SetPerspective(fov, static_cast<float>(m_backBufferDesc.Height) / static_cast<float>(m_backBufferDesc.Width),
                          zNear, zFar);
}

HRESULT CZPH_Renderer::SetProjection(const Matrix4& projection, bool allLevels) {
    const D3DMATRIX m = ToD3D(projection);
    // Without allLevels only level 0 is replaced, and the other levels keep their earlier
    // matrices.
    for (int32_t i = 0; i < (allLevels ? CZPH_RenderStateCache::kProjectionLevels : 1); ++i) m_stateCache.Projection(i) = m;
    return m_device ? m_device->SetTransform(D3DTS_PROJECTION, &m) : E_FAIL;
}

void CZPH_Renderer::Release() {
    if (m_device) m_device->SetVertexShader(nullptr);
    // The shader objects release their shaders only while the device they came from still exists.
    ReleaseVertexShaders();
    ReleasePixelShaders();
    // The white texture goes back through the manager before ReleaseAll clears the rest.
    if (m_whiteTexture) {
        m_textures.Release(m_whiteTexture);
        m_whiteTexture = nullptr;
    }
    m_textures.ReleaseAll();
    ReleaseAllBuffers();
    m_dynamicBuffer.reset();
    // Clearing the list afterwards means a second Release finds no targets to free.
    for (RenderTarget* target : m_targets) ReleaseRenderTarget(target, false);
    m_targets.clear();
    ForgetSavedSurfaces();   // a target still current would otherwise keep the back buffer alive
    // The device goes before the Direct3D object that made it, and both pointers are nulled so the
    // destructor's Release and a later Init start from empty.
    if (m_device) {
        m_device->Release();
        m_device = nullptr;
    }
    if (m_d3d) {
        m_d3d->Release();
        m_d3d = nullptr;
    }
}
