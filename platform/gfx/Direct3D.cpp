/*
 * Implements a Direct3D 9 entry object that reports one HAL adapter and creates devices backed by
 * an SDL window with OpenGL. Direct3DCreate9 checks the SDK version and starts SDL video before
 * returning a GlDirect3D9. That object answers adapter, mode, format and caps queries from fixed
 * tables and the current desktop mode. Device creation goes through the free CreateDevice, which
 * checks the parameters, finds the window and copies the creator's caps into a new DeviceImpl
 * before calling Init. A process-wide handle-to-window map, filled by RegisterWindow, takes
 * priority over SdlWindowOf when windows are looked up.
 */
#include "platform/gfx/DeviceImpl.h"
#include "platform/gfx/ProgramCount.h"
#include "platform/gfx/ImageDecode.h"
#include "platform/gfx/PixelFormat.h"
#include "platform/window/SdlWindow.h"
#include <cstdio>
#include <cstring>
#include <mutex>

namespace plat::gfx {

namespace {

// The map is a function-local static, built on first use and shared by WindowOf, RegisterWindow
// and UnregisterWindow.
std::unordered_map<HWND, SDL_Window*>& Windows() {
    static std::unordered_map<HWND, SDL_Window*> windows;
    return windows;
}

struct Mode { UINT w, h; };
// Kept in ascending order, which is the order ModeList reports and EnumAdapterModes indexes.
constexpr Mode kModes[] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 720}, {1280, 1024}, {1600, 900}, {1920, 1080}};

// Formats accepted for mode enumeration; CheckDeviceType also accepts X1R5G5B5 as a display
// format.
bool DisplayFormat(D3DFORMAT f) { return f == D3DFMT_X8R8G8B8 || f == D3DFMT_R5G6B5; }

// One list serves CheckDeviceType, render-target checks in CheckDeviceFormat and CreateDevice's
// back-buffer check.
bool BackBufferFormat(D3DFORMAT f) {
    return f == D3DFMT_X8R8G8B8 || f == D3DFMT_A8R8G8B8 || f == D3DFMT_R5G6B5 || f == D3DFMT_X1R5G5B5 ||
           f == D3DFMT_A1R5G5B5;
}

// Zeroing the whole struct first makes every cap not set below read as zero. CreateDevice copies
// this result into each device, so changes here change what devices report.
void FillCaps(D3DCAPS9* c) {
    *c = D3DCAPS9{};
    c->DeviceType = D3DDEVTYPE_HAL;
    c->Caps2 = D3DCAPS2_FULLSCREENGAMMA;
    c->PresentationIntervals = D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_IMMEDIATE;
    c->DevCaps = D3DDEVCAPS_EXECUTESYSTEMMEMORY | D3DDEVCAPS_EXECUTEVIDEOMEMORY | D3DDEVCAPS_TLVERTEXSYSTEMMEMORY |
                 D3DDEVCAPS_TLVERTEXVIDEOMEMORY | D3DDEVCAPS_TEXTURESYSTEMMEMORY | D3DDEVCAPS_TEXTUREVIDEOMEMORY |
                 D3DDEVCAPS_DRAWPRIMTLVERTEX | D3DDEVCAPS_CANRENDERAFTERFLIP | D3DDEVCAPS_HWTRANSFORMANDLIGHT |
                 D3DDEVCAPS_HWRASTERIZATION;
    c->PrimitiveMiscCaps = D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW | D3DPMISCCAPS_CULLCCW |
                           D3DPMISCCAPS_COLORWRITEENABLE | D3DPMISCCAPS_TSSARGTEMP | D3DPMISCCAPS_BLENDOP;
    c->RasterCaps = D3DPRASTERCAPS_FOGVERTEX | D3DPRASTERCAPS_FOGTABLE | D3DPRASTERCAPS_FOGRANGE | D3DPRASTERCAPS_DEPTHBIAS;
    c->ZCmpCaps = c->AlphaCmpCaps = 0xFF;
    c->SrcBlendCaps = c->DestBlendCaps = 0x3FFF;
    c->TextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_PROJECTED |
                     D3DPTEXTURECAPS_CUBEMAP | D3DPTEXTURECAPS_MIPMAP | D3DPTEXTURECAPS_MIPCUBEMAP;
    c->TextureFilterCaps = c->CubeTextureFilterCaps = 0x03030700;
    c->TextureAddressCaps = 0x3F;
    c->MaxTextureWidth = c->MaxTextureHeight = kMaxTextureSide;
    c->MaxTextureRepeat = 8192;
    c->MaxTextureAspectRatio = 8192;
    c->MaxAnisotropy = 16;
    c->MaxVertexW = 1e10f;
    c->StencilCaps = 0xFF;
    c->FVFCaps = 8;
    c->TextureOpCaps = D3DTEXOPCAPS_ALL;
    c->MaxTextureBlendStages = kMaxTextureStages;
    c->MaxSimultaneousTextures = kMaxTextureStages;
    c->VertexProcessingCaps = D3DVTXPCAPS_TEXGEN | D3DVTXPCAPS_MATERIALSOURCE7 | D3DVTXPCAPS_DIRECTIONALLIGHTS |
                              D3DVTXPCAPS_POSITIONALLIGHTS | D3DVTXPCAPS_LOCALVIEWER;
    c->MaxActiveLights = kMaxActiveLights;
    c->MaxUserClipPlanes = kMaxClipPlanes;
    c->MaxPointSize = 64;
    c->MaxPrimitiveCount = 0xFFFFF;
    c->MaxVertexIndex = 0xFFFFF;
    c->MaxStreams = 1;
    c->MaxStreamStride = 255;
    c->VertexShaderVersion = D3DVS_VERSION(2, 0);
    c->MaxVertexShaderConst = 256;
    c->PixelShaderVersion = D3DPS_VERSION(2, 0);
    c->PixelShader1xMaxValue = 8;
    c->NumSimultaneousRTs = 1;
}

class GlDirect3D9 final : public IDirect3D9 {
public:
    UINT GetAdapterCount() override { return 1; }

    // The flags argument is ignored; snprintf truncates each string to its field and always
    // terminates it.
    HRESULT GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER9* id) override {
        if (adapter != 0 || !id) return D3DERR_INVALIDCALL;
        *id = D3DADAPTER_IDENTIFIER9{};
        std::snprintf(id->Driver, sizeof(id->Driver), "%s", "plat_gfx");
        std::snprintf(id->Description, sizeof(id->Description), "%s", "OpenGL 3.3 device");
        std::snprintf(id->DeviceName, sizeof(id->DeviceName), "%s", "\\\\.\\DISPLAY1");
        id->DriverVersionHighPart = 9u << 16;
        id->WHQLLevel = 1;
        return D3D_OK;
    }

    // Both this and EnumAdapterModes re-query the desktop through ModeList, so a count and an
    // index agree only while the desktop mode is unchanged.
    UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) override {
        if (adapter != 0 || !DisplayFormat(format)) return 0;
        return static_cast<UINT>(ModeList().size());
    }

    HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* out) override {
        if (adapter != 0 || !out || !DisplayFormat(format)) return D3DERR_INVALIDCALL;
        // Example: on a 1600x900 desktop the list is 640x480, 800x600, 1024x768, 1280x720 and
        // 1600x900. 1280x1024 is dropped because 1024 exceeds 900, so mode 4 is 1600x900 at 60 Hz.
        const auto modes = ModeList();
        if (mode >= modes.size()) return D3DERR_INVALIDCALL;
        *out = {modes[mode].w, modes[mode].h, 60, format};
        return D3D_OK;
    }

    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override {
        if (adapter != 0 || !mode) return D3DERR_INVALIDCALL;
        SDL_DisplayMode d{};
        // An unknown refresh rate of zero is reported as 60.
        if (SDL_GetDesktopDisplayMode(0, &d) != 0) return D3DERR_NOTAVAILABLE;
        *mode = {static_cast<UINT>(d.w), static_cast<UINT>(d.h), static_cast<UINT>(d.refresh_rate ? d.refresh_rate : 60),
                 D3DFMT_X8R8G8B8};
        return D3D_OK;
    }

    HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT display, D3DFORMAT backBuffer, BOOL) override {
        if (adapter != 0 || type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
        if (!DisplayFormat(display) && display != D3DFMT_X1R5G5B5) return D3DERR_NOTAVAILABLE;
        if (!BackBufferFormat(backBuffer)) return D3DERR_NOTAVAILABLE;
        return D3D_OK;
    }

    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT, DWORD usage, D3DRESOURCETYPE resource,
                              D3DFORMAT format) override {
        // The adapter format argument is ignored. Depth formats are accepted only as depth-stencil
        // surfaces and rejected for any other usage.
        if (adapter != 0 || type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
        FormatInfo info;
        if (!DescribeFormat(format, &info)) return D3DERR_NOTAVAILABLE;
        if (usage & D3DUSAGE_DEPTHSTENCIL) return info.depth && resource == D3DRTYPE_SURFACE ? D3D_OK : D3DERR_NOTAVAILABLE;
        if (info.depth) return D3DERR_NOTAVAILABLE;
        if (usage & D3DUSAGE_RENDERTARGET)
            return BackBufferFormat(format) || format == D3DFMT_A4R4G4B4 ? D3D_OK : D3DERR_NOTAVAILABLE;
        if (resource == D3DRTYPE_TEXTURE || resource == D3DRTYPE_CUBETEXTURE || resource == D3DRTYPE_SURFACE) return D3D_OK;
        return D3DERR_NOTAVAILABLE;
    }

    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) override {
        // A bad adapter or null pointer is an invalid call, but a non-HAL type is only "not
        // available".
        if (adapter != 0 || !caps) return D3DERR_INVALIDCALL;
        if (type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
        FillCaps(caps);
        return D3D_OK;
    }

    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focus, DWORD behaviour, D3DPRESENT_PARAMETERS* params,
                         IDirect3DDevice9** device) override {
        // Passes itself as creator, so the device takes its caps from GetDeviceCaps on this
        // object.
        return gfx::CreateDevice(*this, adapter, type, focus, behaviour, params, device);
    }

private:
    static std::vector<Mode> ModeList() {
        SDL_DisplayMode d{};
        // The result is ignored. d starts zeroed, so a failed query leaves w at 0 and every mode
        // in kModes is returned unfiltered.
        SDL_GetDesktopDisplayMode(0, &d);
        std::vector<Mode> modes;
        for (const Mode& m : kModes)
            if (d.w <= 0 || (static_cast<int>(m.w) <= d.w && static_cast<int>(m.h) <= d.h)) modes.push_back(m);
        return modes;
    }
};

} // namespace

HRESULT CreateDevice(IDirect3D9& creator, UINT adapter, D3DDEVTYPE type, HWND focus, DWORD behaviour,
                     D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device) {
    if (!device) return D3DERR_INVALIDCALL;
    *device = nullptr;
    if (adapter != 0 || type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
    // At least one vertex-processing flag is required; combining several is not rejected here.
    if (!params || !(behaviour & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                                  D3DCREATE_MIXED_VERTEXPROCESSING)))
        return D3DERR_INVALIDCALL;
    if (params->EnableAutoDepthStencil && params->AutoDepthStencilFormat != D3DFMT_D16 &&
        params->AutoDepthStencilFormat != D3DFMT_D24S8 && params->AutoDepthStencilFormat != D3DFMT_D24X8)
        return D3DERR_INVALIDCALL;
    // D3DFMT_UNKNOWN passes through to Init unchanged.
    if (params->BackBufferFormat != D3DFMT_UNKNOWN && !BackBufferFormat(params->BackBufferFormat))
        return D3DERR_INVALIDCALL;
    // hDeviceWindow takes precedence over the focus window; the window must have been created with
    // OpenGL support.
    SDL_Window* window = WindowOf(params->hDeviceWindow ? params->hDeviceWindow : focus);
    if (!window || !(SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL)) return D3DERR_INVALIDCALL;
    // The device reports what its creator reports for the adapter and type, fixed for the device's life.
    D3DCAPS9 caps;
    const HRESULT capsResult = creator.GetDeviceCaps(adapter, type, &caps);
    if (FAILED(capsResult)) return capsResult;
    // impl->self links the implementation back to its wrapper. The creator is referenced before
    // Init, so the failure path releases the device object rather than deleting impl directly.
    auto* impl = new DeviceImpl;
    auto* dev = new IDirect3DDevice9(impl);
    impl->self = dev;
    impl->caps = caps;
    impl->creator = &creator;
    creator.AddRef();
    if (!impl->Init(window, *params, behaviour)) {
        dev->Release();
        return D3DERR_NOTAVAILABLE;
    }
    *params = impl->params;
    *device = dev;
    return D3D_OK;
}

SDL_Window* WindowOf(HWND window) {
    auto it = Windows().find(window);
    // A registered handle wins over SdlWindowOf, so a registration can override the default
    // lookup.
    return it == Windows().end() ? SdlWindowOf(window) : it->second;
}

// Registering an already-known handle replaces its window.
void RegisterWindow(HWND handle, SDL_Window* window) { Windows()[handle] = window; }
void UnregisterWindow(HWND handle) { Windows().erase(handle); }

void LoseDevice(IDirect3DDevice9* device) {
    // Marks the device Lost whatever its state; a null device is ignored.
    if (device) device->Impl()->loss = DeviceImpl::Loss::Lost;
}

void RestoreDevice(IDirect3DDevice9* device) {
    // Only a Lost device moves to NotReset; a device in any other state keeps it.
    if (device && device->Impl()->loss == DeviceImpl::Loss::Lost) device->Impl()->loss = DeviceImpl::Loss::NotReset;
}

uint64_t GlCallCount() { return gl.callCount; }

// These counters return 0 for a null device instead of dereferencing it.
uint64_t DeviceCallCount(IDirect3DDevice9* device) { return device ? device->Impl()->deviceCalls : 0; }

uint64_t FixedFunctionProgramCount(IDirect3DDevice9* device) { return device ? device->Impl()->programs.size() : 0; }

} // namespace plat::gfx

namespace plat {

IDirect3D9* Direct3DCreate9(UINT sdkVersion) {
    // Any SDK version other than the compiled-in one, or a failure to start SDL video, yields
    // null. Each successful call returns a new object.
    if (sdkVersion != D3D_SDK_VERSION) return nullptr;
    if (!StartSdlVideo()) return nullptr;
    return new gfx::GlDirect3D9;
}

} // namespace plat
