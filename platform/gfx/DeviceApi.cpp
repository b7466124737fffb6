/*
 * Implements the Direct3D 9 device interface on top of an SDL window and OpenGL, with DeviceImpl
 * holding all device state. Every method except the destructor first counts the call in
 * deviceCalls, then checks its arguments and answers D3DERR_INVALIDCALL on a bad one. State
 * setters store the value in DeviceImpl and, when it changed, set dirty flags (key, raster, blend,
 * stream, target, sampler) or touch a uniform group; the GL work is left to DeviceImpl, and the
 * draw calls at the end hand over to DeviceImpl::Draw. Creation methods wrap new TextureStore or
 * BufferStore objects and count default-pool ones in defaultResources, which must be zero before
 * Reset succeeds. Surface copies run through each store's CPU images: ReadBack, memcpy, then
 * Upload.
 */
#include "platform/gfx/DeviceImpl.h"
#include "platform/gfx/PixelFormat.h"
#include <algorithm>
#include <cstring>

namespace plat {

using gfx::BufferStore;
using gfx::DeviceImpl;
using gfx::TextureStore;
using gfx::UniformGroup;

namespace {

// AddRef comes before Release so that storing the pointer a slot already holds cannot drop its
// last reference in between; a null value just empties the slot.
template <typename T> void Swap(T*& slot, T* value) {
    if (value) value->AddRef();
    if (slot) slot->Release();
    slot = value;
}

// Stores a value that only feeds uniforms; false when it is the one held already, so nothing is sent again.
template <typename T> bool Changed(T& held, const T& value) {
    // The comparison is bytewise, so padding and bit patterns count: 0.0f and -0.0f differ and
    // trigger a resend, while two NaNs with the same bits count as equal.
    if (std::memcmp(&held, &value, sizeof(T)) == 0) return false;
    held = value;
    return true;
}

// What the fixed-function key holds of a stage's texture: none, 2D or cube.
int TextureKind(IDirect3DBaseTexture9* t) { return t ? (t->Store()->cube ? 2 : 1) : 0; }

// Render states that only the blend state applied before a draw reads.
bool BlendOnly(D3DRENDERSTATETYPE state) {
    // SetRenderState asks this first, so a state listed here sets only the blend flags and never
    // rasterDirty or keyDirty.
    switch (state) {
    case D3DRS_ALPHABLENDENABLE: case D3DRS_SRCBLEND: case D3DRS_DESTBLEND: case D3DRS_SEPARATEALPHABLENDENABLE:
    case D3DRS_SRCBLENDALPHA: case D3DRS_DESTBLENDALPHA: case D3DRS_BLENDOP: case D3DRS_BLENDOPALPHA: case D3DRS_BLENDFACTOR:
        return true;
    default:
        return false;
    }
}

// Render states that only the rest of the raster state applied before a draw reads.
bool RasterOnly(D3DRENDERSTATETYPE state) {
    // Asked only for states BlendOnly rejected; a state in neither list, such as D3DRS_LIGHTING,
    // marks keyDirty as well as rasterDirty.
    switch (state) {
    case D3DRS_ZENABLE: case D3DRS_ZFUNC: case D3DRS_ZWRITEENABLE: case D3DRS_CULLMODE: case D3DRS_FILLMODE:
    case D3DRS_STENCILENABLE: case D3DRS_STENCILFUNC: case D3DRS_STENCILREF: case D3DRS_STENCILMASK:
    case D3DRS_STENCILFAIL: case D3DRS_STENCILZFAIL: case D3DRS_STENCILPASS: case D3DRS_STENCILWRITEMASK:
    case D3DRS_COLORWRITEENABLE: case D3DRS_DEPTHBIAS: case D3DRS_SLOPESCALEDEPTHBIAS: case D3DRS_POINTSIZE:
        return true;
    default:
        return false;
    }
}

// True only for formats DescribeFormat knows that are neither depth nor block-compressed; an
// unknown format gives false.
bool PlainColourFormat(D3DFORMAT f) {
    gfx::FormatInfo info;
    return gfx::DescribeFormat(f, &info) && !info.depth && !info.blockBytes;
}

// Six fixed 16- and 32-bit RGB formats. CreateRenderTarget relies on this list alone, while
// render-target textures must also pass the creator's format check.
bool RenderableFormat(D3DFORMAT f) {
    return f == D3DFMT_A8R8G8B8 || f == D3DFMT_X8R8G8B8 || f == D3DFMT_R5G6B5 || f == D3DFMT_X1R5G5B5 ||
           f == D3DFMT_A1R5G5B5 || f == D3DFMT_A4R4G4B4;
}

// A render-target texture takes a format its creator offers for one, at the time it is made.
bool RenderTextureFormat(DeviceImpl* d, D3DRESOURCETYPE type, D3DFORMAT f) {
    // The fixed list is tested first, so the creator is asked only about listed formats, on
    // adapter 0 with a HAL device, against the current back buffer format.
    return RenderableFormat(f) &&
           SUCCEEDED(d->creator->CheckDeviceFormat(0, D3DDEVTYPE_HAL, d->params.BackBufferFormat, D3DUSAGE_RENDERTARGET,
                                                   type, f));
}

// Covers one level exactly as LevelWidth and LevelHeight report it; UpdateSurface and StretchRect
// use it when no rectangle is given.
RECT Whole(TextureStore* s, UINT level) {
    return RECT{0, 0, static_cast<LONG>(s->LevelWidth(level)), static_cast<LONG>(s->LevelHeight(level))};
}

// Rejects empty or inverted rectangles and any part outside the level. On a 64x32 level,
// {0,0,64,32} passes, {0,0,65,32} fails and {10,0,10,5} fails because left equals right.
bool Inside(const RECT& r, TextureStore* s, UINT level) {
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom &&
           r.right <= static_cast<LONG>(s->LevelWidth(level)) && r.bottom <= static_cast<LONG>(s->LevelHeight(level));
}

} // namespace

// The creator pointer lives inside the impl, so it is read before the delete and released only
// after the impl is gone.
IDirect3DDevice9::~IDirect3DDevice9() {
    IDirect3D9* creator = m_impl->creator;
    delete m_impl;
    if (creator) creator->Release();
}

// Maps the impl's loss state straight to a result; any state other than Lost or NotReset reads as
// usable.
HRESULT IDirect3DDevice9::TestCooperativeLevel() {
    ++m_impl->deviceCalls;
    switch (m_impl->loss) {
    case DeviceImpl::Loss::Lost: return D3DERR_DEVICELOST;
    case DeviceImpl::Loss::NotReset: return D3DERR_DEVICENOTRESET;
    default: return D3D_OK;
    }
}

UINT IDirect3DDevice9::GetAvailableTextureMem() {
    ++m_impl->deviceCalls;
    // A fixed 512 MiB budget minus the bytes textures hold; std::min keeps the subtraction from
    // wrapping. With 100 MiB in textures this gives 412 MiB (432013312); with 600 MiB it gives 0.
    constexpr size_t kBudget = size_t{512} << 20;
    return static_cast<UINT>(kBudget - std::min(kBudget, m_impl->textureBytes));
}

// Managed textures keep their pixels in memory and in OpenGL at once; there is nothing to evict.
HRESULT IDirect3DDevice9::EvictManagedResources() {
    ++m_impl->deviceCalls;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::GetDeviceCaps(D3DCAPS9* caps) {
    ++m_impl->deviceCalls;
    // A null pointer is rejected; otherwise the caps stored in the impl are copied out whole.
    if (!caps) return D3DERR_INVALIDCALL;
    *caps = m_impl->caps;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode) {
    ++m_impl->deviceCalls;
    if (!mode || swapChain != 0) return D3DERR_INVALIDCALL;
    const auto& p = m_impl->params;
    // Windowed mode reports display 0's desktop mode, always as X8R8G8B8; full screen echoes the
    // size, refresh rate and format from the present parameters.
    if (p.Windowed) {
        SDL_DisplayMode d{};
        SDL_GetDesktopDisplayMode(0, &d);
        *mode = {static_cast<UINT>(d.w), static_cast<UINT>(d.h), static_cast<UINT>(d.refresh_rate), D3DFMT_X8R8G8B8};
    } else {
        *mode = {p.BackBufferWidth, p.BackBufferHeight, p.FullScreen_RefreshRateInHz, p.BackBufferFormat};
    }
    return D3D_OK;
}

HRESULT IDirect3DDevice9::Reset(D3DPRESENT_PARAMETERS* params) {
    ++m_impl->deviceCalls;
    DeviceImpl& d = *m_impl;
    if (!params) return D3DERR_INVALIDCALL;
    // Order matters: a Lost device cannot reset yet, and any live default-pool resource or held
    // swap chain makes the reset invalid before anything is torn down.
    if (d.loss == DeviceImpl::Loss::Lost) return D3DERR_DEVICELOST;
    if (d.defaultResources > 0 || d.SwapChainHeld()) return D3DERR_INVALIDCALL;
    d.MakeCurrent();
    // States are reset once before the old swap chain is released and again after the new one
    // exists. If CreateSwapChain fails, params are already replaced and loss is left as it was.
    d.SetDefaultStates();
    d.ReleaseSwapChain();
    d.params = *params;
    // Only full-screen mode with both sizes nonzero resizes the window; a windowed reset leaves
    // the window size alone.
    if (!d.params.Windowed && d.params.BackBufferWidth && d.params.BackBufferHeight)
        SDL_SetWindowSize(d.window, static_cast<int>(d.params.BackBufferWidth), static_cast<int>(d.params.BackBufferHeight));
    if (!d.CreateSwapChain()) return D3DERR_NOTAVAILABLE;
    // D3DPRESENT_INTERVAL_IMMEDIATE turns vsync off with interval 0; every other interval value is
    // treated as one sync per frame.
    SDL_GL_SetSwapInterval(d.params.PresentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
    d.SetDefaultStates();
    d.dialogBoxMode = false;
    d.inScene = false;
    // Success clears scene and dialog-box mode and the loss state, then writes the stored
    // parameters back to the caller.
    d.loss = DeviceImpl::Loss::None;
    *params = d.params;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::Present(const RECT* source, const RECT* dest, HWND, const void*) {
    ++m_impl->deviceCalls;
    // Both Lost and NotReset refuse to present; the window override and dirty region arguments are
    // ignored.
    if (m_impl->loss != DeviceImpl::Loss::None) return D3DERR_DEVICELOST;
    m_impl->MakeCurrent();
    m_impl->Present(source, dest);
    return D3D_OK;
}

HRESULT IDirect3DDevice9::GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE, IDirect3DSurface9** surface) {
    ++m_impl->deviceCalls;
    // Only swap chain 0 and buffer 0 exist; the back buffer is returned with an added reference
    // the caller must release, and the buffer type is ignored.
    if (!surface || swapChain != 0 || index != 0) return D3DERR_INVALIDCALL;
    *surface = m_impl->backBuffer;
    (*surface)->AddRef();
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetDialogBoxMode(BOOL enable) {
    ++m_impl->deviceCalls;
    // Allowed only when the present parameters asked for a lockable back buffer; otherwise only
    // the flag is stored.
    if (!(m_impl->params.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER)) return D3DERR_INVALIDCALL;
    m_impl->dialogBoxMode = enable != FALSE;
    return D3D_OK;
}

void IDirect3DDevice9::SetGammaRamp(UINT swapChain, DWORD, const D3DGAMMARAMP* ramp) {
    ++m_impl->deviceCalls;
    // Being void, the call drops a nonzero swap chain or a null ramp silently. gammaDirty records
    // that the stored ramp has not yet been applied.
    if (swapChain != 0 || !ramp) return;
    m_impl->gamma = *ramp;
    m_impl->gammaDirty = true;
}

void IDirect3DDevice9::GetGammaRamp(UINT swapChain, D3DGAMMARAMP* ramp) {
    ++m_impl->deviceCalls;
    if (swapChain == 0 && ramp) *ramp = m_impl->gamma;
}

HRESULT IDirect3DDevice9::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                        IDirect3DTexture9** texture, void**) {
    ++m_impl->deviceCalls;
    // The output is nulled before any other check, so every failing call leaves the caller with
    // null.
    if (!texture) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    // Render-target textures must be in the default pool and in a format the creator accepts;
    // dynamic textures may not be managed; depth formats and formats DescribeFormat does not know
    // are refused.
    if ((usage & D3DUSAGE_RENDERTARGET) && (pool != D3DPOOL_DEFAULT || !RenderTextureFormat(m_impl, D3DRTYPE_TEXTURE, format)))
        return D3DERR_INVALIDCALL;
    if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED) return D3DERR_INVALIDCALL;
    gfx::FormatInfo info;
    if (!gfx::DescribeFormat(format, &info) || info.depth) return D3DERR_INVALIDCALL;
    TextureStore* s = gfx::NewTextureStore(m_impl, format, width, height, levels, false, usage, pool);
    if (!s) return D3DERR_INVALIDCALL;
    // countsAsDefault marks the store as counted in defaultResources, the count Reset requires to
    // be zero.
    if (pool == D3DPOOL_DEFAULT) { s->countsAsDefault = true; ++m_impl->defaultResources; }
    // Textures in the default pool lock only when dynamic; render-target textures never.
    s->lockable = pool != D3DPOOL_DEFAULT || ((usage & D3DUSAGE_DYNAMIC) && !(usage & D3DUSAGE_RENDERTARGET));
    *texture = new IDirect3DTexture9(s);
    return D3D_OK;
}

HRESULT IDirect3DDevice9::CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                            IDirect3DCubeTexture9** texture, void**) {
    ++m_impl->deviceCalls;
    if (!texture) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    // The same render-target rule as CreateTexture, checked for the cube resource type; the store
    // is built square, with edge used for both sides.
    if ((usage & D3DUSAGE_RENDERTARGET) &&
        (pool != D3DPOOL_DEFAULT || !RenderTextureFormat(m_impl, D3DRTYPE_CUBETEXTURE, format)))
        return D3DERR_INVALIDCALL;
    gfx::FormatInfo info;
    if (!gfx::DescribeFormat(format, &info) || info.depth) return D3DERR_INVALIDCALL;
    TextureStore* s = gfx::NewTextureStore(m_impl, format, edge, edge, levels, true, usage, pool);
    if (!s) return D3DERR_INVALIDCALL;
    if (pool == D3DPOOL_DEFAULT) { s->countsAsDefault = true; ++m_impl->defaultResources; }
    // Uses the same lock rule as 2D textures: anything outside the default pool locks, and in the
    // default pool only dynamic non-render-target textures do.
    s->lockable = pool != D3DPOOL_DEFAULT || ((usage & D3DUSAGE_DYNAMIC) && !(usage & D3DUSAGE_RENDERTARGET));
    *texture = new IDirect3DCubeTexture9(s);
    return D3D_OK;
}

namespace {
BufferStore* NewBuffer(DeviceImpl* d, UINT length, DWORD usage, D3DPOOL pool) {
    // A zero length or scratch pool yields null, which both buffer creators report as
    // D3DERR_INVALIDCALL.
    if (length == 0 || pool == D3DPOOL_SCRATCH) return nullptr;
    auto* b = new BufferStore;
    b->dev = d;
    // The CPU copy starts zero-filled and is uploaded as the GL buffer's first contents. Dynamic
    // usage picks GL_DYNAMIC_DRAW, anything else GL_STATIC_DRAW.
    b->data.assign(length, 0);
    b->usage = usage;
    b->pool = pool;
    d->MakeCurrent();
    GLF(GenBuffers)(1, &b->buffer);
    // The buffer is bound as an array buffer even for index buffers; CreateIndexBuffer switches
    // the target afterwards.
    d->BindArrayBuffer(b->buffer);
    GLF(BufferData)(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(length), b->data.data(),
                    usage & D3DUSAGE_DYNAMIC ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    if (pool == D3DPOOL_DEFAULT) { b->countsAsDefault = true; ++d->defaultResources; }
    // Each created buffer is registered in liveBuffers, and default-pool ones are also counted
    // toward the Reset check.
    d->liveBuffers.insert(b);
    return b;
}
} // namespace

HRESULT IDirect3DDevice9::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                             IDirect3DVertexBuffer9** buffer, void**) {
    ++m_impl->deviceCalls;
    if (!buffer) return D3DERR_INVALIDCALL;
    *buffer = nullptr;
    BufferStore* b = NewBuffer(m_impl, length, usage, pool);
    if (!b) return D3DERR_INVALIDCALL;
    // The FVF is stored on the buffer without being decoded or checked.
    b->fvf = fvf;
    *buffer = new IDirect3DVertexBuffer9(b);
    return D3D_OK;
}

HRESULT IDirect3DDevice9::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                            IDirect3DIndexBuffer9** buffer, void**) {
    ++m_impl->deviceCalls;
    if (!buffer) return D3DERR_INVALIDCALL;
    *buffer = nullptr;
    // Only 16-bit indices are accepted, so a D3DFMT_INDEX32 request fails before any buffer is
    // made.
    if (format != D3DFMT_INDEX16) return D3DERR_INVALIDCALL;
    BufferStore* b = NewBuffer(m_impl, length, usage, pool);
    if (!b) return D3DERR_INVALIDCALL;
    b->format = format;
    b->target = GL_ELEMENT_ARRAY_BUFFER;
    *buffer = new IDirect3DIndexBuffer9(b);
    return D3D_OK;
}

HRESULT IDirect3DDevice9::CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE, DWORD,
                                             BOOL lockable, IDirect3DSurface9** surface, void**) {
    ++m_impl->deviceCalls;
    if (!surface) return D3DERR_INVALIDCALL;
    *surface = nullptr;
    // The format must be on the fixed renderable list; multisample type and quality are ignored
    // and the target always has a single level in the default pool.
    if (!RenderableFormat(format)) return D3DERR_INVALIDCALL;
    TextureStore* s = gfx::NewTextureStore(m_impl, format, width, height, 1, false, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
    if (!s) return D3DERR_INVALIDCALL;
    s->lockable = lockable != FALSE;
    s->countsAsDefault = true;
    ++m_impl->defaultResources;
    *surface = new IDirect3DSurface9(s, nullptr, 0, 0);
    return D3D_OK;
}

HRESULT IDirect3DDevice9::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE,
                                                    DWORD, BOOL, IDirect3DSurface9** surface, void**) {
    ++m_impl->deviceCalls;
    if (!surface) return D3DERR_INVALIDCALL;
    *surface = nullptr;
    // Only D16, D24S8 and D24X8 are accepted; the multisample arguments and the trailing BOOL are
    // ignored.
    if (format != D3DFMT_D16 && format != D3DFMT_D24S8 && format != D3DFMT_D24X8) return D3DERR_INVALIDCALL;
    TextureStore* s = gfx::NewTextureStore(m_impl, format, width, height, 1, false, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT);
    if (!s) return D3DERR_INVALIDCALL;
    s->countsAsDefault = true;
    ++m_impl->defaultResources;
    *surface = new IDirect3DSurface9(s, nullptr, 0, 0);
    return D3D_OK;
}

HRESULT IDirect3DDevice9::CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                                      IDirect3DSurface9** surface, void**) {
    ++m_impl->deviceCalls;
    if (!surface) return D3DERR_INVALIDCALL;
    *surface = nullptr;
    // Managed pool is refused, and the format must be an uncompressed colour format or a
    // compressed one; the store gets no usage flags.
    if (pool == D3DPOOL_MANAGED || (!PlainColourFormat(format) && !gfx::IsCompressed(format))) return D3DERR_INVALIDCALL;
    TextureStore* s = gfx::NewTextureStore(m_impl, format, width, height, 1, false, 0, pool);
    if (!s) return D3DERR_INVALIDCALL;
    if (pool == D3DPOOL_DEFAULT) { s->countsAsDefault = true; ++m_impl->defaultResources; }
    *surface = new IDirect3DSurface9(s, nullptr, 0, 0);
    return D3D_OK;
}

HRESULT IDirect3DDevice9::UpdateSurface(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* dest,
                                        const POINT* destPoint) {
    ++m_impl->deviceCalls;
    if (!source || !dest) return D3DERR_INVALIDCALL;
    TextureStore* s = source->Store();
    TextureStore* d = dest->Store();
    // Copies only from system memory into the default pool, and only between identical formats.
    if (s->pool != D3DPOOL_SYSTEMMEM || d->pool != D3DPOOL_DEFAULT || s->format != d->format) return D3DERR_INVALIDCALL;
    const RECT sr = sourceRect ? *sourceRect : Whole(s, source->Level());
    const POINT dp = destPoint ? *destPoint : POINT{0, 0};
    // The destination rectangle has the source's size placed at destPoint: source {8,4,40,20} at
    // point {100,50} gives {100,50,132,66}.
    const RECT dr{dp.x, dp.y, dp.x + (sr.right - sr.left), dp.y + (sr.bottom - sr.top)};
    if (!Inside(sr, s, source->Level()) || !Inside(dr, d, dest->Level())) return D3DERR_INVALIDCALL;
    m_impl->MakeCurrent();
    // The destination level is read back first because the whole level is uploaded afterwards;
    // without this, pixels outside the copied rectangle would be lost.
    d->ReadBack(dest->Face(), dest->Level());
    // Compressed formats are copied in 4x4 blocks: unit is 4, cell is the block size, and every
    // corner must sit on a block boundary. A 10x6 region copies (10+3)/4 = 3 block columns and
    // (6+3)/4 = 2 block rows.
    const bool blocks = gfx::IsCompressed(s->format);
    const uint32_t unit = blocks ? 4 : 1;
    if (blocks && (sr.left % 4 || sr.top % 4 || dr.left % 4 || dr.top % 4)) return D3DERR_INVALIDCALL;
    gfx::FormatInfo info;
    gfx::DescribeFormat(s->format, &info);
    const uint32_t cell = blocks ? info.blockBytes : info.bytesPerPixel;
    const uint32_t sp = gfx::RowPitch(s->format, s->LevelWidth(source->Level()));
    const uint32_t dpitch = gfx::RowPitch(d->format, d->LevelWidth(dest->Level()));
    const uint32_t rows = (static_cast<uint32_t>(sr.bottom - sr.top) + unit - 1) / unit;
    const uint32_t cols = (static_cast<uint32_t>(sr.right - sr.left) + unit - 1) / unit;
    const auto& si = s->images[s->Index(source->Face(), source->Level())];
    auto& di = d->images[d->Index(dest->Face(), dest->Level())];
    // Each row's offset is (top/unit + row) times the pitch plus (left/unit) times the cell size.
    // At 4 bytes a pixel with a 1024-byte pitch, source corner (8,4) starts at 4*1024 + 8*4 =
    // 4128.
    for (uint32_t y = 0; y < rows; ++y)
        std::memcpy(di.data() + (dr.top / unit + y) * dpitch + (dr.left / unit) * cell,
                    si.data() + (sr.top / unit + y) * sp + (sr.left / unit) * cell, cols * cell);
    d->Upload(dest->Face(), dest->Level());
    return D3D_OK;
}

HRESULT IDirect3DDevice9::GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* dest) {
    ++m_impl->deviceCalls;
    if (!renderTarget || !dest) return D3DERR_INVALIDCALL;
    TextureStore* s = renderTarget->Store();
    TextureStore* d = dest->Store();
    // The destination must be system memory, with the source's format and exactly the source
    // level's size.
    if (d->pool != D3DPOOL_SYSTEMMEM || s->format != d->format ||
        s->LevelWidth(renderTarget->Level()) != d->width || s->LevelHeight(renderTarget->Level()) != d->height)
        return D3DERR_INVALIDCALL;
    m_impl->MakeCurrent();
    s->ReadBack(renderTarget->Face(), renderTarget->Level());
    // The whole level image replaces the destination's image 0; nothing is uploaded, since a
    // system-memory surface needs only its CPU copy.
    d->images[0] = s->images[s->Index(renderTarget->Face(), renderTarget->Level())];
    return D3D_OK;
}

HRESULT IDirect3DDevice9::GetFrontBufferData(UINT swapChain, IDirect3DSurface9* dest) {
    ++m_impl->deviceCalls;
    if (!dest || swapChain != 0) return D3DERR_INVALIDCALL;
    TextureStore* f = m_impl->front.get();
    TextureStore* d = dest->Store();
    // The destination must be A8R8G8B8 system memory at least as large as the front buffer; extra
    // columns and rows are left untouched.
    if (d->format != D3DFMT_A8R8G8B8 || d->pool != D3DPOOL_SYSTEMMEM || d->width < f->width || d->height < f->height)
        return D3DERR_INVALIDCALL;
    m_impl->MakeCurrent();
    f->ReadBack(0, 0);
    const auto& src = f->images[0];
    auto& dst = d->images[0];
    // Rows are 4 bytes a pixel in both images but with different pitches: copying 800x600 into
    // 1024 wide, row y reads from y*3200 and writes to y*4096. Alpha is then forced to 0xFF on
    // every copied pixel.
    for (UINT y = 0; y < f->height; ++y) {
        uint8_t* row = dst.data() + static_cast<size_t>(y) * d->width * 4;
        std::memcpy(row, src.data() + static_cast<size_t>(y) * f->width * 4, static_cast<size_t>(f->width) * 4);
        for (UINT x = 0; x < f->width; ++x) row[x * 4 + 3] = 0xFF;
    }
    return D3D_OK;
}

HRESULT IDirect3DDevice9::StretchRect(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* dest,
                                      const RECT* destRect, D3DTEXTUREFILTERTYPE filter) {
    ++m_impl->deviceCalls;
    // Source and destination must be different surfaces, both in the default pool, and the
    // destination must be a render target.
    if (!source || !dest || source == dest) return D3DERR_INVALIDCALL;
    TextureStore* s = source->Store();
    TextureStore* d = dest->Store();
    if (s->pool != D3DPOOL_DEFAULT || d->pool != D3DPOOL_DEFAULT || !(d->usage & D3DUSAGE_RENDERTARGET))
        return D3DERR_INVALIDCALL;
    const RECT sr = sourceRect ? *sourceRect : Whole(s, source->Level());
    const RECT dr = destRect ? *destRect : Whole(d, dest->Level());
    if (!Inside(sr, s, source->Level()) || !Inside(dr, d, dest->Level())) return D3DERR_INVALIDCALL;
    m_impl->MakeCurrent();
    // Any filter from D3DTEXF_LINEAR upward, anisotropic included, asks for linear filtering;
    // point and none ask for nearest. The result is whatever Blit returns.
    return m_impl->Blit(s, source->Face(), source->Level(), sr, d, dest->Face(), dest->Level(), dr, filter >= D3DTEXF_LINEAR);
}

HRESULT IDirect3DDevice9::SetRenderTarget(DWORD index, IDirect3DSurface9* surface) {
    ++m_impl->deviceCalls;
    // Only target 0 can be set, and it cannot be unbound with null.
    if (index != 0 || !surface || !(surface->Store()->usage & D3DUSAGE_RENDERTARGET)) return D3DERR_INVALIDCALL;
    Swap(m_impl->renderTarget, surface);
    m_impl->targetDirty = true;
    TextureStore* s = surface->Store();
    // The viewport is reset to cover the new target's level with depth 0 to 1, which is why the
    // transform uniforms are touched.
    m_impl->viewport = {0, 0, s->LevelWidth(surface->Level()), s->LevelHeight(surface->Level()), 0.0f, 1.0f};
    m_impl->Touch(UniformGroup::Transforms);
    m_impl->rasterDirty = true;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::GetRenderTarget(DWORD index, IDirect3DSurface9** surface) {
    ++m_impl->deviceCalls;
    if (!surface || index != 0) return D3DERR_INVALIDCALL;
    *surface = m_impl->renderTarget;
    (*surface)->AddRef();
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetDepthStencilSurface(IDirect3DSurface9* surface) {
    ++m_impl->deviceCalls;
    // Null is accepted and unbinds depth; a surface that is not a depth format is refused.
    if (surface && !surface->Store()->IsDepth()) return D3DERR_INVALIDCALL;
    Swap(m_impl->depthStencil, surface);
    m_impl->rasterDirty = true;
    m_impl->targetDirty = true;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::GetDepthStencilSurface(IDirect3DSurface9** surface) {
    ++m_impl->deviceCalls;
    if (!surface) return D3DERR_INVALIDCALL;
    *surface = m_impl->depthStencil;
    // With nothing bound the output stays null and the result is D3DERR_NOTFOUND, with no
    // reference taken.
    if (!*surface) return D3DERR_NOTFOUND;
    (*surface)->AddRef();
    return D3D_OK;
}

HRESULT IDirect3DDevice9::BeginScene() {
    ++m_impl->deviceCalls;
    // Only the flag is tracked; nested BeginScene or an unmatched EndScene is refused.
    if (m_impl->inScene) return D3DERR_INVALIDCALL;
    m_impl->inScene = true;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::EndScene() {
    ++m_impl->deviceCalls;
    if (!m_impl->inScene) return D3DERR_INVALIDCALL;
    m_impl->inScene = false;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::Clear(DWORD count, const RECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) {
    ++m_impl->deviceCalls;
    DeviceImpl& d = *m_impl;
    TextureStore* ds = d.depthStencil ? d.depthStencil->Store() : nullptr;
    // Arguments are checked before the loss state, so a bad clear still fails on a lost device,
    // while a valid one returns D3D_OK without drawing.
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !ds) return D3DERR_INVALIDCALL;
    // A stencil clear also needs D24S8, the only accepted depth format with stencil bits.
    if ((flags & D3DCLEAR_STENCIL) && ds->format != D3DFMT_D24S8) return D3DERR_INVALIDCALL;
    if (d.loss != DeviceImpl::Loss::None) return D3D_OK;
    d.MakeCurrent();
    d.BindDrawTarget();
    GLbitfield mask = 0;
    if (flags & D3DCLEAR_TARGET) {
        // Write masks are opened before each clear because GL clears honour them. Colour is split
        // from ARGB: 0x80FF4000 gives red 1.0, green 64/255, blue 0 and alpha 128/255.
        d.SetColorMask(0xF);
        GLF(ClearColor)(static_cast<float>((color >> 16) & 0xFF) / 255.0f, static_cast<float>((color >> 8) & 0xFF) / 255.0f,
                        static_cast<float>(color & 0xFF) / 255.0f, static_cast<float>(color >> 24) / 255.0f);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_ZBUFFER) {
        d.SetDepthMask(true);
        GLF(ClearDepth)(std::clamp(z, 0.0f, 1.0f));
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_STENCIL) {
        d.SetStencilWriteMask(0xFFFFFFFF);
        // Depth is clamped to [0,1] and only the low 8 bits of the stencil value are used.
        GLF(ClearStencil)(static_cast<GLint>(stencil & 0xFF));
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    const D3DVIEWPORT9& v = d.viewport;
    // The viewport becomes a rectangle: X=10, Width=100 gives left 10 and right 110. Every cleared
    // area is clipped to it through the scissor.
    const RECT vr{static_cast<LONG>(v.X), static_cast<LONG>(v.Y), static_cast<LONG>(v.X + v.Width), static_cast<LONG>(v.Y + v.Height)};
    d.Enable(GL_SCISSOR_TEST, true, d.gl.on.scissor);
    // With no rectangles, count is ignored and the viewport is cleared once; each given rectangle
    // is intersected with it, and empty results are skipped.
    const DWORD n = rects ? count : 1;
    for (DWORD i = 0; i < n; ++i) {
        RECT r = vr;
        if (rects) {
            r.left = std::max(r.left, rects[i].left);
            r.top = std::max(r.top, rects[i].top);
            r.right = std::min(r.right, rects[i].right);
            r.bottom = std::min(r.bottom, rects[i].bottom);
            if (r.left >= r.right || r.top >= r.bottom) continue;
        }
        d.SetScissorGl(r.left, r.top, r.right - r.left, r.bottom - r.top);
        GLF(Clear)(mask);
    }
    // The masks and scissor were changed directly, so the raster state is marked for reapplication
    // before the next draw.
    d.rasterDirty = true;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
    ++m_impl->deviceCalls;
    if (!matrix) return D3DERR_INVALIDCALL;
    DeviceImpl& d = *m_impl;
    switch (state) {
    case D3DTS_VIEW:
        // A view change touches lights as well as transforms, since the view also feeds the light
        // uniforms.
        if (Changed(d.view, *matrix)) { d.Touch(UniformGroup::Transforms); d.Touch(UniformGroup::Lights); }
        return D3D_OK;
    case D3DTS_PROJECTION: if (Changed(d.proj, *matrix)) d.Touch(UniformGroup::Transforms); return D3D_OK;
    case D3DTS_WORLD: if (Changed(d.world, *matrix)) d.Touch(UniformGroup::World); return D3D_OK;
    default:
        // Texture matrices 0 to 7 are indexed from D3DTS_TEXTURE0; any other transform type is
        // refused.
        if (state >= D3DTS_TEXTURE0 && state <= D3DTS_TEXTURE7) {
            if (Changed(d.texMatrix[state - D3DTS_TEXTURE0], *matrix)) d.Touch(UniformGroup::TextureMatrices);
            return D3D_OK;
        }
        return D3DERR_INVALIDCALL;
    }
}

HRESULT IDirect3DDevice9::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) {
    ++m_impl->deviceCalls;
    if (!matrix) return D3DERR_INVALIDCALL;
    DeviceImpl& d = *m_impl;
    switch (state) {
    case D3DTS_VIEW: *matrix = d.view; return D3D_OK;
    case D3DTS_PROJECTION: *matrix = d.proj; return D3D_OK;
    case D3DTS_WORLD: *matrix = d.world; return D3D_OK;
    default:
        // Reads mirror SetTransform: view, projection, world and texture matrices 0 to 7, refusing
        // anything else.
        if (state >= D3DTS_TEXTURE0 && state <= D3DTS_TEXTURE7) { *matrix = d.texMatrix[state - D3DTS_TEXTURE0]; return D3D_OK; }
        return D3DERR_INVALIDCALL;
    }
}

HRESULT IDirect3DDevice9::SetViewport(const D3DVIEWPORT9* viewport) {
    ++m_impl->deviceCalls;
    if (!viewport) return D3DERR_INVALIDCALL;
    TextureStore* rt = m_impl->renderTarget->Store();
    const UINT w = rt->LevelWidth(m_impl->renderTarget->Level()), h = rt->LevelHeight(m_impl->renderTarget->Level());
    // Checked against the current render target's level: on an 800x600 target, X=700 with
    // Width=100 passes and Width=101 fails. Depth must stay within [0,1] with MinZ no greater than
    // MaxZ.
    if (viewport->Width == 0 || viewport->Height == 0 || viewport->X + viewport->Width > w || viewport->Y + viewport->Height > h ||
        viewport->MinZ < 0 || viewport->MaxZ > 1 || viewport->MinZ > viewport->MaxZ)
        return D3DERR_INVALIDCALL;
    if (Changed(m_impl->viewport, *viewport)) m_impl->Touch(UniformGroup::Transforms);
    return D3D_OK;
}

HRESULT IDirect3DDevice9::GetViewport(D3DVIEWPORT9* viewport) {
    ++m_impl->deviceCalls;
    if (!viewport) return D3DERR_INVALIDCALL;
    *viewport = m_impl->viewport;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetMaterial(const D3DMATERIAL9* material) {
    ++m_impl->deviceCalls;
    if (!material) return D3DERR_INVALIDCALL;
    // The material is compared byte by byte, so an unchanged material does not mark the material
    // uniforms again.
    if (Changed(m_impl->material, *material)) m_impl->Touch(UniformGroup::Material);
    return D3D_OK;
}

HRESULT IDirect3DDevice9::GetMaterial(D3DMATERIAL9* material) {
    ++m_impl->deviceCalls;
    if (!material) return D3DERR_INVALIDCALL;
    *material = m_impl->material;
    return D3D_OK;
}

namespace {
// Caps how far the lights vector may grow: index 4095 makes it 4096 entries long.
constexpr DWORD kMaxLightIndex = 4096;
}

HRESULT IDirect3DDevice9::SetLight(DWORD index, const D3DLIGHT9* light) {
    ++m_impl->deviceCalls;
    // Only point, spot and directional types are accepted; a higher index grows the vector with
    // default entries.
    if (!light || index >= kMaxLightIndex || (light->Type < D3DLIGHT_POINT || light->Type > D3DLIGHT_DIRECTIONAL))
        return D3DERR_INVALIDCALL;
    auto& lights = m_impl->lights;
    if (index >= lights.size()) lights.resize(index + 1);
    // A type change matters to the program key only while the light is enabled; LightEnable marks
    // the key when a light is switched on.
    if (lights[index].enabled && lights[index].light.Type != light->Type) m_impl->keyDirty = true;
    if (Changed(lights[index].light, *light)) m_impl->Touch(UniformGroup::Lights);
    return D3D_OK;
}

HRESULT IDirect3DDevice9::GetLight(DWORD index, D3DLIGHT9* light) {
    ++m_impl->deviceCalls;
    if (!light || index >= m_impl->lights.size()) return D3DERR_INVALIDCALL;
    *light = m_impl->lights[index].light;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::LightEnable(DWORD index, BOOL enable) {
    ++m_impl->deviceCalls;
    if (index >= kMaxLightIndex) return D3DERR_INVALIDCALL;
    auto& lights = m_impl->lights;
    if (index >= lights.size()) {
        // A light enabled before it was set is the documented default: white, directional, along +z.
        lights.resize(index + 1);
        D3DLIGHT9& l = lights[index].light;
        l.Diffuse = {1, 1, 1, 0};
        l.Direction = {0, 0, 1};
    }
    // Enabling an already enabled light, or disabling a disabled one, returns early without
    // touching lights or the key.
    if (lights[index].enabled == (enable != FALSE)) return D3D_OK;
    lights[index].enabled = enable != FALSE;
    m_impl->Touch(UniformGroup::Lights);
    m_impl->keyDirty = true;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::GetLightEnable(DWORD index, BOOL* enable) {
    ++m_impl->deviceCalls;
    // Indices never grown by SetLight or LightEnable are refused rather than reported as disabled.
    if (!enable || index >= m_impl->lights.size()) return D3DERR_INVALIDCALL;
    *enable = m_impl->lights[index].enabled ? TRUE : FALSE;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetClipPlane(DWORD index, const float* plane) {
    ++m_impl->deviceCalls;
    if (!plane || index >= gfx::kMaxClipPlanes) return D3DERR_INVALIDCALL;
    // A plane is four floats, 16 bytes, copied without comparison, so every call touches the
    // clip-plane uniforms.
    std::memcpy(m_impl->clipPlanes[index], plane, 16);
    m_impl->Touch(UniformGroup::ClipPlanes);
    return D3D_OK;
}

HRESULT IDirect3DDevice9::GetClipPlane(DWORD index, float* plane) {
    ++m_impl->deviceCalls;
    if (!plane || index >= gfx::kMaxClipPlanes) return D3DERR_INVALIDCALL;
    std::memcpy(plane, m_impl->clipPlanes[index], 16);
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    ++m_impl->deviceCalls;
    if (state >= kRenderStateCount) return D3DERR_INVALIDCALL;
    DeviceImpl& d = *m_impl;
    // An unchanged value returns before any flag is set.
    if (d.rs[state] == value) return D3D_OK;
    d.rs[state] = value;
    switch (state) {
    // Fog, texture factor, alpha reference and ambient feed uniforms only and never dirty the key.
    case D3DRS_FOGCOLOR: case D3DRS_FOGSTART: case D3DRS_FOGEND: case D3DRS_FOGDENSITY: d.Touch(UniformGroup::Fog); break;
    case D3DRS_TEXTUREFACTOR: d.Touch(UniformGroup::Factor); break;
    case D3DRS_ALPHAREF: d.Touch(UniformGroup::AlphaRef); break;
    case D3DRS_AMBIENT: d.Touch(UniformGroup::Lights); break;
    default:
        // A state neither the blend nor the other raster states read may change the generated program.
        if (BlendOnly(state)) {
            d.blendDirty = true;
            // Blend enable alone sets only blendDirty; the other blend states also mark the
            // factors. Setting D3DRS_ZFUNC marks raster only, while D3DRS_LIGHTING marks raster
            // and the key.
            if (state != D3DRS_ALPHABLENDENABLE) d.blendFactorsDirty = true;
        } else {
            d.rasterDirty = true;
            if (!RasterOnly(state)) d.keyDirty = true;
        }
        break;
    }
    return D3D_OK;
}

HRESULT IDirect3DDevice9::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
    ++m_impl->deviceCalls;
    if (!value || state >= kRenderStateCount) return D3DERR_INVALIDCALL;
    *value = m_impl->rs[state];
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) {
    ++m_impl->deviceCalls;
    if (stage >= kMaxSamplers) return D3DERR_INVALIDCALL;
    IDirect3DBaseTexture9*& slot = m_impl->textures[stage];
    if (slot == texture) return D3D_OK;
    // The key changes only when the stage's kind changes among none, 2D and cube, so swapping one
    // 2D texture for another leaves it alone.
    if (TextureKind(slot) != TextureKind(texture)) m_impl->keyDirty = true;
    Swap(slot, texture);
    return D3D_OK;
}

HRESULT IDirect3DDevice9::GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) {
    ++m_impl->deviceCalls;
    if (!texture || stage >= kMaxSamplers) return D3DERR_INVALIDCALL;
    *texture = m_impl->textures[stage];
    // Only a non-null texture gets an added reference; an empty stage returns null.
    if (*texture) (*texture)->AddRef();
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    ++m_impl->deviceCalls;
    if (stage >= kMaxTextureStages || type >= kTextureStageStateCount) return D3DERR_INVALIDCALL;
    DeviceImpl& d = *m_impl;
    if (d.tss[stage][type] == value) return D3D_OK;
    d.tss[stage][type] = value;
    // The constant goes to the factor uniforms, and the bump matrix, scale and offset go to the
    // bump uniforms; every other stage state, such as the ops and arguments, changes the key.
    if (type == D3DTSS_CONSTANT)
        d.Touch(UniformGroup::Factor);
    else if ((type >= D3DTSS_BUMPENVMAT00 && type <= D3DTSS_BUMPENVMAT11) || type == D3DTSS_BUMPENVLSCALE || type == D3DTSS_BUMPENVLOFFSET)
        d.Touch(UniformGroup::Bump);
    else
        d.keyDirty = true;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
    ++m_impl->deviceCalls;
    if (!value || stage >= kMaxTextureStages || type >= kTextureStageStateCount) return D3DERR_INVALIDCALL;
    *value = m_impl->tss[stage][type];
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
    ++m_impl->deviceCalls;
    if (sampler >= kMaxSamplers || type >= kSamplerStateCount) return D3DERR_INVALIDCALL;
    DeviceImpl& d = *m_impl;
    if (d.ss[sampler][type] == value) return D3D_OK;
    d.ss[sampler][type] = value;
    // States for samplers at or beyond kMaxTextureStages are stored, but no dirty flag is set for
    // them.
    if (sampler < kMaxTextureStages) d.samplerDirty[sampler] = true;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) {
    ++m_impl->deviceCalls;
    if (!value || sampler >= kMaxSamplers || type >= kSamplerStateCount) return D3DERR_INVALIDCALL;
    *value = m_impl->ss[sampler][type];
    return D3D_OK;
}

HRESULT IDirect3DDevice9::ValidateDevice(DWORD* passes) {
    ++m_impl->deviceCalls;
    if (!passes) return D3DERR_INVALIDCALL;
    *passes = 0;
    // An argument passes when its source selector is at most D3DTA_CONSTANT and no bits above 0x3F
    // are set: D3DTA_TEXTURE|D3DTA_COMPLEMENT (0x12) passes, 0x07 fails.
    auto argOk = [](DWORD a) { return (a & D3DTA_SELECTMASK) <= D3DTA_CONSTANT && (a & ~0x3Fu) == 0; };
    for (DWORD s = 0; s < kMaxTextureStages; ++s) {
        const DWORD* t = m_impl->tss[s];
        // Stages are checked in order until the first disabled colour op; a failure returns its
        // error with *passes left at 0.
        if (t[D3DTSS_COLOROP] == D3DTOP_DISABLE) break;
        if (t[D3DTSS_COLOROP] < D3DTOP_DISABLE || t[D3DTSS_COLOROP] > D3DTOP_LERP) return D3DERR_UNSUPPORTEDCOLOROPERATION;
        if (t[D3DTSS_ALPHAOP] < D3DTOP_DISABLE || t[D3DTSS_ALPHAOP] > D3DTOP_LERP) return D3DERR_UNSUPPORTEDALPHAOPERATION;
        if (!argOk(t[D3DTSS_COLORARG0]) || !argOk(t[D3DTSS_COLORARG1]) || !argOk(t[D3DTSS_COLORARG2]))
            return D3DERR_UNSUPPORTEDCOLORARG;
        if (!argOk(t[D3DTSS_ALPHAARG0]) || !argOk(t[D3DTSS_ALPHAARG1]) || !argOk(t[D3DTSS_ALPHAARG2]))
            return D3DERR_UNSUPPORTEDALPHAARG;
    }
    *passes = 1;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetSoftwareVertexProcessing(BOOL software) {
    ++m_impl->deviceCalls;
    // Only stored and reported back; nothing else in this document reads it.
    m_impl->softwareVertexProcessing = software ? TRUE : FALSE;
    return D3D_OK;
}

BOOL IDirect3DDevice9::GetSoftwareVertexProcessing() {
    ++m_impl->deviceCalls;
    return m_impl->softwareVertexProcessing;
}

HRESULT IDirect3DDevice9::SetFVF(DWORD fvf) {
    ++m_impl->deviceCalls;
    if (fvf == m_impl->fvf) return D3D_OK;
    const gfx::VertexLayout layout = gfx::DecodeFvf(fvf);
    // Zero is accepted even though it decodes to no layout; any other FVF must decode to a valid
    // layout.
    if (fvf != 0 && !layout.valid) return D3DERR_INVALIDCALL;
    m_impl->fvf = fvf;
    m_impl->layout = layout;
    // A new FVF changes both the program key and the stream layout.
    m_impl->keyDirty = m_impl->streamDirty = true;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::GetFVF(DWORD* fvf) {
    ++m_impl->deviceCalls;
    if (!fvf) return D3DERR_INVALIDCALL;
    *fvf = m_impl->fvf;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) {
    ++m_impl->deviceCalls;
    // Only stream 0 exists; a call with the same buffer, offset and stride as the current ones
    // returns early.
    if (stream != 0) return D3DERR_INVALIDCALL;
    DeviceImpl& d = *m_impl;
    if (d.stream == buffer && d.streamOffset == offset && d.streamStride == stride) return D3D_OK;
    Swap(d.stream, buffer);
    d.streamOffset = offset;
    d.streamStride = stride;
    d.streamDirty = true;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetIndices(IDirect3DIndexBuffer9* buffer) {
    ++m_impl->deviceCalls;
    // There is no early return here; Swap's AddRef-first order keeps re-setting the same buffer
    // harmless.
    Swap(m_impl->indices, buffer);
    return D3D_OK;
}

HRESULT IDirect3DDevice9::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
    ++m_impl->deviceCalls;
    // Non-indexed draws pass startVertex as the start and a base vertex of 0.
    return m_impl->Draw(type, primitiveCount, false, 0, startVertex);
}

HRESULT IDirect3DDevice9::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int32_t baseVertex, UINT, UINT, UINT startIndex,
                                               UINT primitiveCount) {
    ++m_impl->deviceCalls;
    // The minimum index and vertex count are ignored; baseVertex and startIndex are forwarded
    // unchanged.
    return m_impl->Draw(type, primitiveCount, true, baseVertex, startIndex);
}

} // namespace plat
