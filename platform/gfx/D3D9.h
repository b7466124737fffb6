#pragma once
#include "platform/gfx/D3D9Types.h"
#include <cstdint>

// A Direct3D-9-shaped device over OpenGL 3.3: the object, the device and its resources, reference counted
// with AddRef and Release as the renderer calls them.
namespace plat {

using ULONG = uint32_t;

namespace gfx {
struct DeviceImpl;
struct TextureStore;
struct BufferStore;
struct ShaderStore;
} // namespace gfx

class IUnknownObject {
public:
    ULONG AddRef() { return ++m_refs; }
    ULONG Release();

protected:
    IUnknownObject() = default;
    virtual ~IUnknownObject() = default;
    IUnknownObject(const IUnknownObject&) = delete;
    IUnknownObject& operator=(const IUnknownObject&) = delete;

private:
    ULONG m_refs = 1;
};

class IDirect3DDevice9;

class IDirect3DSurface9 : public IUnknownObject {
public:
    HRESULT GetDesc(D3DSURFACE_DESC* desc);
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags);
    HRESULT UnlockRect();

    // Layer side: the image this surface shows (a level or cube face of a texture, or an image of its own).
    IDirect3DSurface9(gfx::TextureStore* store, IUnknownObject* container, uint32_t face, uint32_t level);
    gfx::TextureStore* Store() const { return m_store; }
    uint32_t Face() const { return m_face; }
    uint32_t Level() const { return m_level; }

private:
    ~IDirect3DSurface9() override;
    gfx::TextureStore* m_store;
    IUnknownObject* m_container;   // holds a reference; null when the surface owns its store
    uint32_t m_face;
    uint32_t m_level;
};

class IDirect3DBaseTexture9 : public IUnknownObject {
public:
    DWORD GetLevelCount();
    D3DRESOURCETYPE GetType();
    gfx::TextureStore* Store() const { return m_store; }

protected:
    explicit IDirect3DBaseTexture9(gfx::TextureStore* store) : m_store(store) {}
    ~IDirect3DBaseTexture9() override;
    gfx::TextureStore* m_store;
};

class IDirect3DTexture9 : public IDirect3DBaseTexture9 {
public:
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc);
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface);
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags);
    HRESULT UnlockRect(UINT level);
    // Layer side: writes `rect` of a level (all of it when null) from the caller's rows, `pitch` bytes apart,
    // with one copy where a lock and its unlock take two.
    HRESULT UpdateFromMemory(UINT level, const RECT* rect, const void* rows, int32_t pitch);

    explicit IDirect3DTexture9(gfx::TextureStore* store) : IDirect3DBaseTexture9(store) {}
};

class IDirect3DCubeTexture9 : public IDirect3DBaseTexture9 {
public:
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc);
    HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level, IDirect3DSurface9** surface);
    HRESULT LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags);
    HRESULT UnlockRect(D3DCUBEMAP_FACES face, UINT level);

    explicit IDirect3DCubeTexture9(gfx::TextureStore* store) : IDirect3DBaseTexture9(store) {}
};

class IDirect3DVertexBuffer9 : public IUnknownObject {
public:
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags);
    HRESULT Unlock();
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc);

    explicit IDirect3DVertexBuffer9(gfx::BufferStore* store) : m_store(store) {}
    gfx::BufferStore* Store() const { return m_store; }

private:
    ~IDirect3DVertexBuffer9() override;
    gfx::BufferStore* m_store;
};

class IDirect3DIndexBuffer9 : public IUnknownObject {
public:
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags);
    HRESULT Unlock();
    HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc);

    explicit IDirect3DIndexBuffer9(gfx::BufferStore* store) : m_store(store) {}
    gfx::BufferStore* Store() const { return m_store; }

private:
    ~IDirect3DIndexBuffer9() override;
    gfx::BufferStore* m_store;
};

// A vertex or pixel shader program, translated to GLSL when the device made it.
class IDirect3DVertexShader9 : public IUnknownObject {
public:
    explicit IDirect3DVertexShader9(gfx::ShaderStore* store) : m_store(store) {}
    gfx::ShaderStore* Store() const { return m_store; }

private:
    ~IDirect3DVertexShader9() override;
    gfx::ShaderStore* m_store;
};

class IDirect3DPixelShader9 : public IUnknownObject {
public:
    explicit IDirect3DPixelShader9(gfx::ShaderStore* store) : m_store(store) {}
    gfx::ShaderStore* Store() const { return m_store; }

private:
    ~IDirect3DPixelShader9() override;
    gfx::ShaderStore* m_store;
};

class IDirect3DDevice9 : public IUnknownObject {
public:
    HRESULT TestCooperativeLevel();
    UINT GetAvailableTextureMem();
    HRESULT EvictManagedResources();
    HRESULT GetDeviceCaps(D3DCAPS9* caps);
    HRESULT GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode);
    HRESULT Reset(D3DPRESENT_PARAMETERS* params);
    HRESULT Present(const RECT* source, const RECT* dest, HWND window, const void* dirtyRegion);
    HRESULT GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** surface);
    HRESULT SetDialogBoxMode(BOOL enable);
    void SetGammaRamp(UINT swapChain, DWORD flags, const D3DGAMMARAMP* ramp);
    void GetGammaRamp(UINT swapChain, D3DGAMMARAMP* ramp);

    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** texture, void** shared);
    HRESULT CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DCubeTexture9** texture, void** shared);
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** buffer,
                               void** shared);
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DIndexBuffer9** buffer, void** shared);
    HRESULT CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                               DWORD quality, BOOL lockable, IDirect3DSurface9** surface, void** shared);
    HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                      DWORD quality, BOOL discard, IDirect3DSurface9** surface, void** shared);
    HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                        IDirect3DSurface9** surface, void** shared);
    HRESULT UpdateSurface(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* dest,
                          const POINT* destPoint);
    HRESULT GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* dest);
    HRESULT GetFrontBufferData(UINT swapChain, IDirect3DSurface9* dest);
    HRESULT StretchRect(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* dest,
                        const RECT* destRect, D3DTEXTUREFILTERTYPE filter);
    HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface);
    HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** surface);
    HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface);
    HRESULT GetDepthStencilSurface(IDirect3DSurface9** surface);

    HRESULT BeginScene();
    HRESULT EndScene();
    HRESULT Clear(DWORD count, const RECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil);
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix);
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix);
    HRESULT SetViewport(const D3DVIEWPORT9* viewport);
    HRESULT GetViewport(D3DVIEWPORT9* viewport);
    HRESULT SetMaterial(const D3DMATERIAL9* material);
    HRESULT GetMaterial(D3DMATERIAL9* material);
    HRESULT SetLight(DWORD index, const D3DLIGHT9* light);
    HRESULT GetLight(DWORD index, D3DLIGHT9* light);
    HRESULT LightEnable(DWORD index, BOOL enable);
    HRESULT GetLightEnable(DWORD index, BOOL* enable);
    HRESULT SetClipPlane(DWORD index, const float* plane);
    HRESULT GetClipPlane(DWORD index, float* plane);
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value);
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value);
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture);
    HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9** texture);
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value);
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value);
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value);
    HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value);
    HRESULT ValidateDevice(DWORD* passes);
    // Recorded only: one OpenGL pipeline processes every vertex. Starts as the creation behaviour asked.
    HRESULT SetSoftwareVertexProcessing(BOOL software);
    BOOL GetSoftwareVertexProcessing();
    HRESULT SetFVF(DWORD fvf);
    HRESULT GetFVF(DWORD* fvf);
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride);
    HRESULT SetIndices(IDirect3DIndexBuffer9* buffer);
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount);
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int32_t baseVertex, UINT minIndex, UINT vertexCount,
                                 UINT startIndex, UINT primitiveCount);

    // Shader programs are token streams (version token, instructions, end token) of tokenCount tokens at
    // most: a stream that is malformed, unsupported or of the other kind gives D3DERR_INVALIDCALL.
    HRESULT CreateVertexShader(const DWORD* function, UINT tokenCount, IDirect3DVertexShader9** shader);
    HRESULT CreatePixelShader(const DWORD* function, UINT tokenCount, IDirect3DPixelShader9** shader);
    HRESULT SetVertexShader(IDirect3DVertexShader9* shader);   // null: the fixed-function vertex path
    HRESULT SetPixelShader(IDirect3DPixelShader9* shader);     // null: the texture stages
    HRESULT SetVertexShaderConstantF(UINT start, const float* data, UINT count);   // count four-float registers
    HRESULT SetPixelShaderConstantF(UINT start, const float* data, UINT count);

    explicit IDirect3DDevice9(gfx::DeviceImpl* impl) : m_impl(impl) {}
    gfx::DeviceImpl* Impl() const { return m_impl; }

private:
    ~IDirect3DDevice9() override;
    gfx::DeviceImpl* m_impl;
};

// The Direct3D object: adapters, modes, capabilities and device creation. Abstract so that tests of the
// renderer's fall-backs can stand in for it.
class IDirect3D9 : public IUnknownObject {
public:
    virtual UINT GetAdapterCount() = 0;
    virtual HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* identifier) = 0;
    virtual UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) = 0;
    virtual HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* out) = 0;
    virtual HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) = 0;
    virtual HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat,
                                    D3DFORMAT backBufferFormat, BOOL windowed) = 0;
    virtual HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                                      D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) = 0;
    virtual HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) = 0;
    virtual HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviour,
                                 D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device) = 0;
};

// The OpenGL-backed object; null for an SDK version other than D3D_SDK_VERSION or without video.
IDirect3D9* Direct3DCreate9(UINT sdkVersion);

namespace gfx {

// The layer's device made on behalf of a Direct3D object, as that object's CreateDevice: the device answers
// GetDeviceCaps with what the creator answers for the adapter and type (taken once, at creation), so an
// object standing in for the layer's decides the capabilities the device's users see.
HRESULT CreateDevice(IDirect3D9& creator, UINT adapter, D3DDEVTYPE type, HWND focus, DWORD behaviour,
                     D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device);

// Device loss as a display change causes it: Lose makes the device report D3DERR_DEVICELOST; Restore makes
// it report D3DERR_DEVICENOTRESET until the caller resets it.
void LoseDevice(IDirect3DDevice9* device);
void RestoreDevice(IDirect3DDevice9* device);

// OpenGL calls made by the layer so far (for measurements).
uint64_t GlCallCount();
// Calls the device has received so far, from any caller (so callers' redundancy can be measured).
uint64_t DeviceCallCount(IDirect3DDevice9* device);

} // namespace gfx
} // namespace plat
