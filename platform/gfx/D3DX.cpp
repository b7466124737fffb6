/*
 * Loads image files into textures and surfaces, rebuilds mip chains, writes BMP screenshots, and
 * supplies three matrix helpers and an error-name table. File data is decoded by
 * gfx::DecodeImageFile into a DecodedImage. The loaders then pick a size, format and level count
 * and create the texture through the device. Each level is filled either by copying the file's
 * compressed blocks unchanged, or by converting to 32-bit BGRA, resizing and encoding between
 * LockRect and UnlockRect. Levels the file cannot supply are rebuilt by D3DXFilterTexture, which
 * halves the top level repeatedly in memory.
 */
#include "platform/gfx/D3DX.h"
#include "platform/core/ByteIO.h"
#include "platform/gfx/ImageDecode.h"
#include "platform/gfx/PixelFormat.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace plat {

namespace {

bool Stored(D3DFORMAT f) {
    gfx::FormatInfo info;
    return gfx::DescribeFormat(f, &info) && !info.depth;
}

// The format a texture gets for a file format the layer does not store.
D3DFORMAT Storable(D3DFORMAT f) {
    // Any format that fails Stored becomes D3DFMT_X8R8G8B8; this covers depth formats and formats
    // DescribeFormat does not know.
    if (Stored(f)) return f;
    return D3DFMT_X8R8G8B8;
}

// Counts levels down to a longest side of 1. For 256 x 64 the longest side shifts to zero at n =
// 9, giving nine levels from 256 down to 1; 1 x 1 gives one level.
UINT FullChain(UINT w, UINT h) {
    UINT n = 1;
    while ((std::max(w, h) >> n) > 0) ++n;
    return n;
}

// Point-sampled resize of tightly packed 32-bit pixels.
std::vector<uint8_t> Resize(const std::vector<uint8_t>& src, UINT sw, UINT sh, UINT dw, UINT dh) {
    // Equal sizes return an untouched copy. Otherwise each target pixel takes the source pixel at
    // the floored scaled position: with sw = 4 and dw = 2, x = 1 reads source column 1 * 4 / 2 =
    // 2.
    if (sw == dw && sh == dh) return src;
    std::vector<uint8_t> out(static_cast<size_t>(dw) * dh * 4);
    for (UINT y = 0; y < dh; ++y)
        for (UINT x = 0; x < dw; ++x)
            std::memcpy(&out[(static_cast<size_t>(y) * dw + x) * 4],
                        &src[(static_cast<size_t>(y * sh / dh) * sw + x * sw / dw) * 4], 4);
    return out;
}

// 2 x 2 box average of 32-bit pixels (a side of 1 stays 1).
std::vector<uint8_t> HalveBox(const std::vector<uint8_t>& src, UINT w, UINT h) {
    // Each side halves by integer division but never drops below 1, so 5 x 1 becomes 2 x 1 and the
    // fifth column is not read.
    const UINT dw = std::max(1u, w / 2), dh = std::max(1u, h / 2);
    std::vector<uint8_t> out(static_cast<size_t>(dw) * dh * 4);
    for (UINT y = 0; y < dh; ++y)
        for (UINT x = 0; x < dw; ++x)
            for (int c = 0; c < 4; ++c) {
                unsigned sum = 0;
                for (UINT dy = 0; dy < 2; ++dy)
                    for (UINT dx = 0; dx < 2; ++dx) {
                        // Clamping to the last row or column makes a side of 1 read its single
                        // pixel twice, so the average keeps that pixel's value.
                        const UINT sx = std::min(w - 1, x * 2 + dx), sy = std::min(h - 1, y * 2 + dy);
                        sum += src[(static_cast<size_t>(sy) * w + sx) * 4 + c];
                    }
                // Adding 2 before dividing by 4 rounds to nearest: 1, 2, 2, 2 sum to 7, and 9 / 4
                // gives 2.
                out[(static_cast<size_t>(y) * dw + x) * 4 + c] = static_cast<uint8_t>((sum + 2) / 4);
            }
    return out;
}

// Writes 32-bit pixels (or, for the same compressed format, the file's blocks) into a locked surface.
HRESULT WriteSurface(IDirect3DSurface9* surface, const std::vector<uint8_t>& bgra, UINT w, UINT h) {
    D3DSURFACE_DESC desc;
    surface->GetDesc(&desc);
    // Compressed surfaces are refused here; the loaders send matching compressed data through
    // WriteBlocks instead.
    if (gfx::IsCompressed(desc.Format)) return D3DERR_NOTAVAILABLE;
    // The pixels are point-sampled to the surface's own size, so a caller may pass an image of any
    // size.
    const std::vector<uint8_t> px = Resize(bgra, w, h, desc.Width, desc.Height);
    D3DLOCKED_RECT lr;
    HRESULT hr = surface->LockRect(&lr, nullptr, 0);
    if (FAILED(hr)) return hr;
    gfx::EncodeFromBgra(desc.Format, px.data(), desc.Width, desc.Height, static_cast<uint8_t*>(lr.pBits),
                        static_cast<uint32_t>(lr.Pitch));
    return surface->UnlockRect();
}

// Copies the file's bytes for a level as one run from the locked pointer. Callers use it only when
// format, width and height all equal the file's.
HRESULT WriteBlocks(IDirect3DSurface9* surface, const std::vector<uint8_t>& blocks) {
    D3DLOCKED_RECT lr;
    HRESULT hr = surface->LockRect(&lr, nullptr, 0);
    if (FAILED(hr)) return hr;
    std::memcpy(lr.pBits, blocks.data(), blocks.size());
    return surface->UnlockRect();
}

// ImageFileFormat is cast straight from img.type, so the decoder's type values must equal
// D3DXIMAGE_FILEFORMAT's. Every file reports Depth 1 and a plain texture type.
void FillInfo(const gfx::DecodedImage& img, D3DXIMAGE_INFO* info) {
    if (!info) return;
    info->Width = img.width;
    info->Height = img.height;
    info->Depth = 1;
    info->MipLevels = static_cast<UINT>(img.levels.size());
    info->Format = img.fileFormat;
    info->ResourceType = D3DRTYPE_TEXTURE;
    info->ImageFileFormat = static_cast<D3DXIMAGE_FILEFORMAT>(img.type);
}

// A level already in D3DFMT_A8R8G8B8 is returned as stored. Other levels are decoded at the top
// size shifted by the level, kept at least 1, so level 2 of 10 x 3 is 2 x 1.
std::vector<uint8_t> ToBgra(const gfx::DecodedImage& img, size_t level) {
    if (img.format == D3DFMT_A8R8G8B8) return img.levels[level];
    const UINT w = std::max(1u, img.width >> level), h = std::max(1u, img.height >> level);
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4);
    gfx::DecodeToBgra(img.format, img.levels[level].data(), gfx::RowPitch(img.format, w), w, h, out.data());
    return out;
}

} // namespace

// Zero or D3DX_DEFAULT sides become 256, and D3DX_DEFAULT levels are passed on as 0. An unknown
// format becomes D3DFMT_A8R8G8B8, and Storable then replaces any format the layer does not store.
HRESULT D3DXCreateTexture(IDirect3DDevice9* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                          D3DPOOL pool, IDirect3DTexture9** texture) {
    if (!device || !texture) return D3DERR_INVALIDCALL;
    if (width == 0 || width == D3DX_DEFAULT) width = 256;
    if (height == 0 || height == D3DX_DEFAULT) height = 256;
    if (levels == D3DX_DEFAULT) levels = 0;
    if (format == D3DFMT_UNKNOWN) format = D3DFMT_A8R8G8B8;
    return device->CreateTexture(width, height, levels, usage, Storable(format), pool, texture, nullptr);
}

// The filter, mip filter, colour key and palette arguments are accepted and ignored. The output is
// set to null first, so any failure after the argument check leaves it null.
HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* device, const void* data, UINT size, UINT width,
                                            UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                            DWORD, DWORD, D3DCOLOR, D3DXIMAGE_INFO* info, PALETTEENTRY*,
                                            IDirect3DTexture9** texture) {
    if (!device || !texture) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    gfx::DecodedImage img;
    if (!gfx::DecodeImageFile(data, size, &img)) return D3DXERR_INVALIDDATA;
    FillInfo(img, info);
    // D3DX_DEFAULT_NONPOW2 keeps the file's side, and any value other than 0 and D3DX_DEFAULT is
    // used as given. Those two round the file's side up to a power of two: 300 becomes 512, 256
    // stays 256.
    auto sideOf = [](UINT asked, UINT file) {
        if (asked == D3DX_DEFAULT_NONPOW2) return file;
        if (asked != 0 && asked != D3DX_DEFAULT) return asked;
        UINT p = 1;
        while (p < file) p <<= 1;
        return p;
    };
    const UINT w = sideOf(width, img.width);
    const UINT h = sideOf(height, img.height);
    const D3DFORMAT f = Storable(format == D3DFMT_UNKNOWN || format == D3DFMT_FORCE_DWORD ? img.fileFormat : format);
    // A compressed texture can be filled only by copying the file's blocks, which needs the same
    // format and size. Any other compressed request is refused on the next line.
    const bool sameBlocks = gfx::IsCompressed(f) && f == img.format && w == img.width && h == img.height;
    if (gfx::IsCompressed(f) && !sameBlocks) return D3DERR_NOTAVAILABLE;
    // A count of 0 or D3DX_DEFAULT asks for the full chain; an explicit count is capped at it, so
    // 20 levels on 512 x 256 give 10.
    UINT n = (levels == 0 || levels == D3DX_DEFAULT) ? FullChain(w, h) : std::min(levels, FullChain(w, h));
    // Copied blocks cannot be filtered, so the count is also capped at the number of levels the
    // file holds.
    if (sameBlocks) n = std::min<UINT>(n, static_cast<UINT>(img.levels.size()));
    IDirect3DTexture9* tex = nullptr;
    HRESULT hr = device->CreateTexture(w, h, n, usage, f, pool, &tex, nullptr);
    if (FAILED(hr)) return hr;
    // The loop stops at the first failure. When the file's size is kept, each level the file has
    // is converted. When the size differs, only level 0 is written, resized from the file's top
    // image, and the other levels wait for the filter.
    for (UINT l = 0; l < n && SUCCEEDED(hr); ++l) {
        IDirect3DSurface9* s = nullptr;
        tex->GetSurfaceLevel(l, &s);
        if (sameBlocks) {
            hr = WriteBlocks(s, img.levels[l]);
        } else if (l < img.levels.size() && w == img.width && h == img.height) {
            hr = WriteSurface(s, ToBgra(img, l), std::max(1u, w >> l), std::max(1u, h >> l));
        } else if (l == 0) {
            hr = WriteSurface(s, ToBgra(img, 0), img.width, img.height);
        }
        s->Release();
    }
    // Filtering runs when the file lacked levels or was resized. It rebuilds every level above 0
    // from level 0, including any level the file supplied.
    if (SUCCEEDED(hr) && !sameBlocks && n > 1 && (img.levels.size() < n || w != img.width || h != img.height))
        hr = D3DXFilterTexture(tex, nullptr, 0, D3DX_DEFAULT);
    // On failure the new texture is released, so the caller receives nothing.
    if (FAILED(hr)) {
        tex->Release();
        return hr;
    }
    *texture = tex;
    return D3D_OK;
}

HRESULT D3DXLoadSurfaceFromFileInMemory(IDirect3DSurface9* surface, const PALETTEENTRY*, const RECT* destRect,
                                        const void* data, UINT size, const RECT* sourceRect, DWORD, D3DCOLOR,
                                        D3DXIMAGE_INFO* info) {
    // Only whole-image loads are handled: passing a destination or source rectangle gives
    // D3DERR_INVALIDCALL.
    if (!surface || destRect || sourceRect) return D3DERR_INVALIDCALL;
    gfx::DecodedImage img;
    if (!gfx::DecodeImageFile(data, size, &img)) return D3DXERR_INVALIDDATA;
    FillInfo(img, info);
    D3DSURFACE_DESC desc;
    surface->GetDesc(&desc);
    // A compressed surface of the file's format and size receives the file's top-level blocks.
    // Anything else goes through WriteSurface, which converts and resizes and refuses other
    // compressed surfaces.
    if (gfx::IsCompressed(desc.Format) && desc.Format == img.format && desc.Width == img.width && desc.Height == img.height)
        return WriteBlocks(surface, img.levels[0]);
    return WriteSurface(surface, ToBgra(img, 0), img.width, img.height);
}

// Only 2D textures are filtered; a cube texture gives D3DERR_INVALIDCALL. The filter argument is
// ignored and a 2 x 2 box is always used.
HRESULT D3DXFilterTexture(IDirect3DBaseTexture9* base, const PALETTEENTRY*, UINT sourceLevel, DWORD) {
    if (!base || base->GetType() != D3DRTYPE_TEXTURE) return D3DERR_INVALIDCALL;
    auto* tex = static_cast<IDirect3DTexture9*>(base);
    if (sourceLevel == D3DX_DEFAULT) sourceLevel = 0;
    const UINT levels = tex->GetLevelCount();
    if (sourceLevel >= levels) return D3DERR_INVALIDCALL;
    D3DSURFACE_DESC desc;
    tex->GetLevelDesc(sourceLevel, &desc);
    if (gfx::IsCompressed(desc.Format)) return D3DERR_NOTAVAILABLE;
    D3DLOCKED_RECT lr;
    // The source level is read once into 32-bit pixels. Each lower level is then halved in memory
    // from the one before it, so 8 x 2 yields 4 x 1, 2 x 1 and 1 x 1 without reading the texture
    // again.
    HRESULT hr = tex->LockRect(sourceLevel, &lr, nullptr, D3DLOCK_READONLY);
    if (FAILED(hr)) return hr;
    UINT w = desc.Width, h = desc.Height;
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    gfx::DecodeToBgra(desc.Format, static_cast<uint8_t*>(lr.pBits), static_cast<uint32_t>(lr.Pitch), w, h, px.data());
    tex->UnlockRect(sourceLevel);
    for (UINT l = sourceLevel + 1; l < levels; ++l) {
        px = HalveBox(px, w, h);
        w = std::max(1u, w / 2);
        h = std::max(1u, h / 2);
        hr = tex->LockRect(l, &lr, nullptr, 0);
        // If a lock fails, the function returns with the levels before it already rewritten.
        if (FAILED(hr)) return hr;
        gfx::EncodeFromBgra(desc.Format, px.data(), w, h, static_cast<uint8_t*>(lr.pBits), static_cast<uint32_t>(lr.Pitch));
        tex->UnlockRect(l);
    }
    return D3D_OK;
}

HRESULT D3DXSaveSurfaceToFileA(const char* path, D3DXIMAGE_FILEFORMAT format, IDirect3DSurface9* surface,
                               const PALETTEENTRY*, const RECT* sourceRect) {
    if (!path || !surface || format != D3DXIFF_BMP || sourceRect) return D3DERR_INVALIDCALL;
    D3DSURFACE_DESC desc;
    surface->GetDesc(&desc);
    D3DLOCKED_RECT lr;
    HRESULT hr = surface->LockRect(&lr, nullptr, D3DLOCK_READONLY);
    if (FAILED(hr)) return hr;
    std::vector<uint8_t> px(static_cast<size_t>(desc.Width) * desc.Height * 4);
    // Pixels are decoded before the unlock. A format DecodeToBgra cannot read is reported only
    // after unlocking, and before any file is opened.
    const bool ok = gfx::DecodeToBgra(desc.Format, static_cast<uint8_t*>(lr.pBits), static_cast<uint32_t>(lr.Pitch),
                                      desc.Width, desc.Height, px.data());
    surface->UnlockRect();
    if (!ok) return D3DERR_INVALIDCALL;
    // BMP rows are padded to four bytes: width 5 needs 15 bytes and is stored in 16.
    const uint32_t stride = (desc.Width * 3 + 3) & ~3u;
    ByteWriter w;
    // The 14-byte file header plus the 40-byte info header place the pixel data at offset 54.
    w.U8('B'); w.U8('M');
    w.U32(54 + stride * desc.Height);
    w.U32(0);
    w.U32(54);
    w.U32(40);
    w.I32(static_cast<int32_t>(desc.Width));
    // A positive height marks the rows as bottom-up, which is why the loop below starts with the
    // last row.
    w.I32(static_cast<int32_t>(desc.Height));
    w.U16(1); w.U16(24);
    w.U32(0); w.U32(stride * desc.Height);
    // 2835 pixels per metre in both directions, and no palette entries.
    w.U32(2835); w.U32(2835); w.U32(0); w.U32(0);
    for (UINT y = desc.Height; y-- > 0;) {
        // The first three bytes of each BGRA pixel are blue, green and red, the order BMP stores;
        // alpha is dropped.
        for (UINT x = 0; x < desc.Width; ++x) w.Bytes(&px[(static_cast<size_t>(y) * desc.Width + x) * 4], 3);
        w.Zeros(stride - desc.Width * 3);
    }
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return D3DERR_INVALIDCALL;
    const bool written = std::fwrite(w.Data().data(), 1, w.Size(), f) == w.Size();
    return std::fclose(f) == 0 && written ? D3D_OK : D3DERR_INVALIDCALL;
}

// Rows of a combine with columns of b, so with row vectors a applies first. The product goes
// through r, so out may be a or b.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b) {
    D3DXMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a->m[i][0] * b->m[0][j] + a->m[i][1] * b->m[1][j] + a->m[i][2] * b->m[2][j] + a->m[i][3] * b->m[3][j];
    *out = r;
    return out;
}

// Builds a centred projection in which x from -width/2 to width/2 maps to -1..1, zNear maps to 0
// and zFar to 1. With zNear 1 and zFar 11, m22 is 0.1 and m32 is -0.1, so z = 11 gives 1.1 - 0.1 =
// 1.
D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* out, float width, float height, float zNear, float zFar) {
    *out = D3DXMATRIX{};
    out->m[0][0] = 2.0f / width;
    out->m[1][1] = 2.0f / height;
    out->m[2][2] = 1.0f / (zFar - zNear);
    out->m[3][2] = zNear / (zNear - zFar);
    out->m[3][3] = 1.0f;
    return out;
}

// The plane is normalised first, so (0, 2, 0, -4) acts as y = 2: m11 = -1 and m31 = 4, which sends
// y to 4 - y. A zero normal is left unscaled and yields the identity.
D3DXMATRIX* D3DXMatrixReflect(D3DXMATRIX* out, const D3DXPLANE* plane) {
    float a = plane->a, b = plane->b, c = plane->c, d = plane->d;
    const float len = std::sqrt(a * a + b * b + c * c);
    if (len > 0) { a /= len; b /= len; c /= len; d /= len; }
    const float n[3] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) out->m[i][j] = (i == j ? 1.0f : 0.0f) - 2 * n[i] * n[j];
        out->m[i][3] = 0;
        out->m[3][i] = -2 * d * n[i];
    }
    out->m[3][3] = 1;
    return out;
}

// Searches the table linearly and the first entry with the code wins; D3D_OK is named "S_OK".
const char* DXGetErrorString9A(HRESULT result) {
    struct Name { HRESULT code; const char* name; };
    static constexpr Name kNames[] = {
        {D3D_OK, "S_OK"}, {S_FALSE, "S_FALSE"}, {E_FAIL, "E_FAIL"}, {E_INVALIDARG, "E_INVALIDARG"},
        {E_OUTOFMEMORY, "E_OUTOFMEMORY"}, {E_NOTIMPL, "E_NOTIMPL"},
        {D3DERR_WRONGTEXTUREFORMAT, "D3DERR_WRONGTEXTUREFORMAT"},
        {D3DERR_UNSUPPORTEDCOLOROPERATION, "D3DERR_UNSUPPORTEDCOLOROPERATION"},
        {D3DERR_UNSUPPORTEDCOLORARG, "D3DERR_UNSUPPORTEDCOLORARG"},
        {D3DERR_UNSUPPORTEDALPHAOPERATION, "D3DERR_UNSUPPORTEDALPHAOPERATION"},
        {D3DERR_UNSUPPORTEDALPHAARG, "D3DERR_UNSUPPORTEDALPHAARG"}, {D3DERR_TOOMANYOPERATIONS, "D3DERR_TOOMANYOPERATIONS"},
        {D3DERR_UNSUPPORTEDTEXTUREFILTER, "D3DERR_UNSUPPORTEDTEXTUREFILTER"},
        {D3DERR_DRIVERINTERNALERROR, "D3DERR_DRIVERINTERNALERROR"}, {D3DERR_NOTFOUND, "D3DERR_NOTFOUND"},
        {D3DERR_MOREDATA, "D3DERR_MOREDATA"}, {D3DERR_DEVICELOST, "D3DERR_DEVICELOST"},
        {D3DERR_DEVICENOTRESET, "D3DERR_DEVICENOTRESET"}, {D3DERR_NOTAVAILABLE, "D3DERR_NOTAVAILABLE"},
        {D3DERR_OUTOFVIDEOMEMORY, "D3DERR_OUTOFVIDEOMEMORY"}, {D3DERR_INVALIDDEVICE, "D3DERR_INVALIDDEVICE"},
        {D3DERR_INVALIDCALL, "D3DERR_INVALIDCALL"}, {D3DERR_WASSTILLDRAWING, "D3DERR_WASSTILLDRAWING"},
        {D3DXERR_INVALIDDATA, "D3DXERR_INVALIDDATA"},
    };
    for (const Name& n : kNames)
        if (n.code == result) return n.name;
    return "Unknown";
}

} // namespace plat
