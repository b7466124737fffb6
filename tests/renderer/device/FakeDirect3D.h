#pragma once
#include "platform/gfx/D3D9.h"
#include <vector>

// Stands in for the Direct3D object: its own display modes, format answers and simultaneous texture count,
// device creation by the real layer on its behalf (the device reports this object's caps and makes the
// render-target textures whose format this object offers) unless told to fail.
namespace fake_d3d {
using namespace plat;

class FakeDirect3D final : public IDirect3D9 {
public:
    std::vector<D3DDISPLAYMODE> modes;
    bool depth24Available = true;
    bool dxtAvailable = true;
    int createFailures = 0;
    std::vector<D3DFORMAT> createdDepths;
    std::vector<DWORD> behaviours;
    DWORD simultaneousTextures = 0;      // reported instead of the layer's when not 0
    DWORD devCapsRemoved = 0;            // device capability bits reported as missing
    bool renderTargetTextures = true;    // false: no format is offered for render-target textures from then on
    bool ownIdentifier = false;          // report identifier instead of the layer's
    D3DADAPTER_IDENTIFIER9 identifier;

    FakeDirect3D() : m_real(Direct3DCreate9(D3D_SDK_VERSION)) {}
    ~FakeDirect3D() override { m_real->Release(); }

    UINT GetAdapterCount() override { return 1; }
    HRESULT GetAdapterIdentifier(UINT a, DWORD f, D3DADAPTER_IDENTIFIER9* id) override {
        if (!ownIdentifier) return m_real->GetAdapterIdentifier(a, f, id);
        *id = identifier;
        return D3D_OK;
    }
    UINT GetAdapterModeCount(UINT, D3DFORMAT format) override {
        UINT n = 0;
        for (const auto& m : modes) n += m.Format == format;
        return n;
    }
    HRESULT EnumAdapterModes(UINT, D3DFORMAT format, UINT index, D3DDISPLAYMODE* out) override {
        for (const auto& m : modes)
            if (m.Format == format && index-- == 0) { *out = m; return D3D_OK; }
        return D3DERR_INVALIDCALL;
    }
    HRESULT GetAdapterDisplayMode(UINT a, D3DDISPLAYMODE* m) override { return m_real->GetAdapterDisplayMode(a, m); }
    HRESULT CheckDeviceType(UINT, D3DDEVTYPE type, D3DFORMAT, D3DFORMAT, BOOL) override {
        return type == D3DDEVTYPE_HAL ? D3D_OK : D3DERR_NOTAVAILABLE;
    }
    HRESULT CheckDeviceFormat(UINT a, D3DDEVTYPE t, D3DFORMAT af, DWORD usage, D3DRESOURCETYPE r, D3DFORMAT f) override {
        if (f == D3DFMT_D24X8 && !depth24Available) return D3DERR_NOTAVAILABLE;
        if (f >= D3DFMT_DXT1 && f <= D3DFMT_DXT5 && !dxtAvailable) return D3DERR_NOTAVAILABLE;
        if ((usage & D3DUSAGE_RENDERTARGET) && r != D3DRTYPE_SURFACE && !renderTargetTextures) return D3DERR_NOTAVAILABLE;
        return m_real->CheckDeviceFormat(a, t, af, usage, r, f);
    }
    HRESULT GetDeviceCaps(UINT a, D3DDEVTYPE t, D3DCAPS9* caps) override {
        const HRESULT hr = m_real->GetDeviceCaps(a, t, caps);
        if (SUCCEEDED(hr) && simultaneousTextures) caps->MaxSimultaneousTextures = simultaneousTextures;
        if (SUCCEEDED(hr)) caps->DevCaps &= ~devCapsRemoved;
        return hr;
    }
    HRESULT CreateDevice(UINT a, D3DDEVTYPE t, HWND w, DWORD behaviour, D3DPRESENT_PARAMETERS* pp, IDirect3DDevice9** dev) override {
        createdDepths.push_back(pp->AutoDepthStencilFormat);
        behaviours.push_back(behaviour);
        if (createFailures > 0) { --createFailures; return D3DERR_NOTAVAILABLE; }
        pp->BackBufferFormat = D3DFMT_X8R8G8B8;   // the layer's window is not a real full-screen display
        return gfx::CreateDevice(*this, a, t, w, behaviour, pp, dev);
    }

private:
    IDirect3D9* m_real;
};

} // namespace fake_d3d

using fake_d3d::FakeDirect3D;
