/*
 * Moves image data between files, memory, surfaces and texture levels. It reads and writes
 * uncompressed TGA, loads DXT DDS files into mip-mapped textures, and converts, halves, flips,
 * fills, fades and copies pixels. kPixelFormats is the shared table of formats with their bytes
 * per pixel and alpha bits: FindPixelFormatIndex maps a TGA's depth and alpha bits into it, and
 * FadeMipLevels uses it to choose a per-pixel path. Widen and Narrow rescale channels between
 * n-bit and 8-bit ranges, and every 16-bit conversion goes through them. The int32_t functions
 * return 0 or E_FAIL.
 */
#include "renderer/ImageFiles.h"
#include "Engine/core/MathLib.h"
#include "platform/core/ByteIO.h"
#include "platform/core/Files.h"
#include "platform/gfx/D3DX.h"
#include "platform/gfx/PixelFormat.h"
#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace plat;

// Order matters because FindPixelFormatIndex returns the first match. Two bytes with no alpha
// gives X1R5G5B5 rather than R5G6B5, and four bytes with none gives X8R8G8B8 ahead of the DXT
// rows. ReadTGA relies on index 0 being A8R8G8B8 and index 1 being X8R8G8B8.
const PixelFormatEntry kPixelFormats[kPixelFormatCount] = {
    {D3DFMT_A8R8G8B8, 4, 8}, {D3DFMT_X8R8G8B8, 4, 0}, {D3DFMT_X1R5G5B5, 2, 0}, {D3DFMT_A1R5G5B5, 2, 1},
    {D3DFMT_A4R4G4B4, 2, 4}, {D3DFMT_R5G6B5, 2, 0},   {D3DFMT_DXT1, 4, 0},     {D3DFMT_DXT2, 4, 0},
    {D3DFMT_DXT3, 4, 0},     {D3DFMT_DXT4, 4, 0},     {D3DFMT_DXT5, 4, 0},
};

// A linear search that gives null for a format not in the table; FadeMipLevels treats that as
// unsupported.
const PixelFormatEntry* FindPixelFormat(D3DFORMAT format) {
    for (const PixelFormatEntry& e : kPixelFormats)
        if (e.format == format) return &e;
    return nullptr;
}

// Gives kNoPixelFormat when no entry has both values, for example 2 bytes with 8 alpha bits.
uint32_t FindPixelFormatIndex(uint32_t bytesPerPixel, uint32_t alphaBits) {
    for (uint32_t i = 0; i < kPixelFormatCount; ++i)
        if (kPixelFormats[i].bytesPerPixel == bytesPerPixel && kPixelFormats[i].alphaBits == alphaBits) return i;
    return kNoPixelFormat;
}

namespace {

// Widen scales 0..maxValue to 0..255 and Narrow goes back. Widen(31, 31) is 255 and Narrow(255,
// 31) is 31, so a 6-bit 63 widened and then narrowed with 31 becomes 31.
uint32_t Widen(uint32_t v, float maxValue) { return static_cast<uint32_t>(RoundToInt(static_cast<float>(v) * 255.0f / maxValue)); }
uint32_t Narrow(uint32_t v, float maxValue) { return static_cast<uint32_t>(RoundToInt(static_cast<float>(v) * maxValue / 255.0f)); }
// Reads and writes 16-bit pixels little-endian byte by byte, independent of alignment and host
// byte order.
uint16_t Word(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
void PutWord(uint8_t* p, uint32_t v) { p[0] = static_cast<uint8_t>(v); p[1] = static_cast<uint8_t>(v >> 8); }

// 0 only when every byte was written and the file closed without error; the file is closed even
// after a short write.
int32_t WriteWholeFile(const char* path, const std::vector<uint8_t>& bytes) {
    FILE* f = OpenFile(path, "wb");
    if (!f) return E_FAIL;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && written ? 0 : E_FAIL;
}

// An 18-byte header: no ID field, no colour map, image type 2, zeroed map spec and origin, then
// size, depth and descriptor. The sides are cut to 16 bits, which is why the writers reject sides
// above 0xFFFF.
void TgaHeader(ByteWriter& w, int32_t width, int32_t height, uint8_t bits, uint8_t descriptor) {
    w.U8(0);
    w.U8(0);
    w.U8(2);
    w.Zeros(9);
    w.U16(static_cast<uint16_t>(width));
    w.U16(static_cast<uint16_t>(height));
    w.U8(bits);
    w.U8(descriptor);
}

} // namespace

// Parses an uncompressed TGA. 32-bit pixels stay where they lie in bytes, so the result aliases
// the caller's buffer, which must outlive it and is flipped in place. 16- and 24-bit pixels are
// copied into the image's own vector. Any failure returns a default TgaImage.
TgaImage ReadTGA(uint8_t* bytes, size_t count) {
    TgaImage img;
    ByteReader r(bytes, count);
    const uint8_t idLength = r.U8(), mapType = r.U8();
    r.U8();   // image type, not looked at
    r.U16();
    const uint16_t mapLength = r.U16();
    const uint8_t mapBits = r.U8();
    // The x and y origin.
    r.Skip(4);
    const uint16_t width = r.U16(), height = r.U16();
    const uint8_t bits = r.U8(), descriptor = r.U8();
    // The ID field and a colour map lie between the header and the pixels.
    r.Skip(idLength);
    if (mapType != 0) r.Skip(static_cast<size_t>(mapLength) * ((mapBits + 7u) / 8u));
    // An image without pixels has nothing to show or flip.
    if (!r.Ok() || bits < 16 || width == 0 || height == 0) return img;
    const uint32_t bpp = bits / 8u;
    const size_t pixelCount = static_cast<size_t>(width) * height;
    // Compared by division so that width × height × bpp cannot overflow. A 100 × 100 32-bit image
    // needs Remaining() / 4 ≥ 10000.
    if (r.Remaining() / bpp < pixelCount) return img;
    uint8_t* src = bytes + r.Pos();
    if (bits == 16) {
        // The descriptor's low four bits give the alpha depth: 0 maps to X1R5G5B5, 1 to A1R5G5B5
        // and 4 to A4R4G4B4; any other value is refused.
        const uint32_t index = FindPixelFormatIndex(2, descriptor & 0xF);
        if (index == kNoPixelFormat) return img;
        img.owned.assign(src, src + pixelCount * 2);
        img.formatIndex = index;
    } else if (bits == 24) {
        // Each 3-byte pixel becomes the low three bytes of a 4-byte one with a zero fourth byte,
        // tagged X8R8G8B8 (index 1).
        img.owned.resize(pixelCount * 4);
        for (size_t i = 0; i < pixelCount; ++i) {
            std::memcpy(&img.owned[i * 4], src + i * 3, 3);
            img.owned[i * 4 + 3] = 0;
        }
        img.formatIndex = 1;
    } else if (bits == 32) {
        img.formatIndex = 0;
    } else {
        return img;
    }
    // allocated tells the caller whether pixels points into owned; for 32 bits it points at src
    // instead.
    img.allocated = bits != 32;
    img.pixels = img.allocated ? img.owned.data() : src;
    img.width = width;
    img.height = height;
    // Bit 5 of the descriptor marks rows stored top to bottom. Without it the file is bottom-up
    // and gets flipped so that row 0 is the top.
    if (!(descriptor & 0x20)) FlipRows(img.pixels, width, height, bits == 16 ? 2 : 4);
    return img;
}

int32_t WriteTGA16(const char* path, uint8_t* pixels, int32_t width, int32_t height, int32_t pitch, uint32_t alphaBits) {
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) return E_FAIL;
    if (alphaBits == 0) {
        // R5G6B5 becomes A1R5G5B5 with the alpha bit set, in the caller's buffer.
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                uint8_t* p = pixels + static_cast<size_t>(y) * pitch + x * 2;
                const uint32_t v = Word(p);
                // Green goes from 6 bits to 5 through the 8-bit range, so 63 becomes 255 and then
                // 31; red and blue make the same round trip at 5 bits.
                const uint32_t r = Narrow(Widen(v >> 11, 31), 31), g = Narrow(Widen((v >> 5) & 63, 63), 31),
                               b = Narrow(Widen(v & 31, 31), 31);
                PutWord(p, 0x8000 | r << 10 | g << 5 | b);
            }
        }
        // The data is now A1R5G5B5, so the header records one alpha bit.
        alphaBits = 1;
    }
    ByteWriter w;
    TgaHeader(w, width, height, 16, static_cast<uint8_t>(alphaBits));
    // Rows are written last to first, the bottom-up order that a clear bit 5 in the descriptor
    // means; pitch allows source rows wider than width × 2.
    for (int32_t y = height - 1; y >= 0; --y) w.Bytes(pixels + static_cast<size_t>(y) * pitch, static_cast<size_t>(width) * 2);
    return WriteWholeFile(path, w.Data());
}

int32_t WriteTGA32(const char* path, const uint8_t* pixels, int32_t width, int32_t height, int32_t pitch) {
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) return E_FAIL;
    ByteWriter w;
    // Descriptor 8 records eight alpha bits; an X8R8G8B8 source is written with whatever its
    // fourth byte holds.
    TgaHeader(w, width, height, 32, 8);
    for (int32_t y = height - 1; y >= 0; --y) w.Bytes(pixels + static_cast<size_t>(y) * pitch, static_cast<size_t>(width) * 4);
    return WriteWholeFile(path, w.Data());
}

// Saves a surface as TGA according to its format: 32-bit formats as they are, 16-bit ones with
// their alpha depth. Any other format gives E_FAIL after the lock.
int32_t SaveSurfaceTGA(IDirect3DDevice9* device, IDirect3DSurface9* surface, const char* path) {
    D3DSURFACE_DESC desc;
    if (!device || !surface || FAILED(surface->GetDesc(&desc))) return E_FAIL;
    IDirect3DSurface9* readable = surface;
    IDirect3DSurface9* temp = nullptr;
    // A surface outside system memory is first copied by GetRenderTargetData into a system-memory
    // surface of the same size and format, and that copy is what gets locked and read.
    if (desc.Pool != D3DPOOL_SYSTEMMEM) {
        if (FAILED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &temp, nullptr)))
            return E_FAIL;
        if (FAILED(device->GetRenderTargetData(surface, temp))) {
            temp->Release();
            return E_FAIL;
        }
        readable = temp;
    }
    D3DLOCKED_RECT lr;
    int32_t result = E_FAIL;
    if (SUCCEEDED(readable->LockRect(&lr, nullptr, D3DLOCK_READONLY))) {
        auto* px = static_cast<uint8_t*>(lr.pBits);
        const auto w = static_cast<int32_t>(desc.Width), h = static_cast<int32_t>(desc.Height);
        switch (desc.Format) {
        case D3DFMT_A8R8G8B8: case D3DFMT_X8R8G8B8: result = WriteTGA32(path, px, w, h, lr.Pitch); break;
        // WriteTGA16 converts R5G6B5 inside the locked pixels. For a system-memory source this
        // rewrites the caller's surface; otherwise it rewrites only the temporary copy.
        case D3DFMT_R5G6B5: result = WriteTGA16(path, px, w, h, lr.Pitch, 0); break;
        case D3DFMT_A4R4G4B4: result = WriteTGA16(path, px, w, h, lr.Pitch, 4); break;
        case D3DFMT_X1R5G5B5: case D3DFMT_A1R5G5B5: result = WriteTGA16(path, px, w, h, lr.Pitch, 1); break;
        default: break;
        }
        readable->UnlockRect();
    }
    if (temp) temp->Release();
    return result;
}

// Reads the header at fixed offsets. After the magic it skips size and flags, reads height and
// width, skips the linear size, skips depth and reads the mip count. It then skips 48 bytes up to
// the pixel-format flags and FourCC.
int32_t ProbeDDS(const uint8_t* bytes, size_t count, DdsInfo* info) {
    ByteReader r(bytes, count);
    if (r.U32() != MAKEFOURCC('D', 'D', 'S', ' ')) return E_FAIL;
    r.Skip(8);
    const uint32_t height = r.U32(), width = r.U32();
    r.Skip(4);
    r.U32();
    const uint32_t mips = r.U32();
    r.Skip(80 - 32);
    const uint32_t pfFlags = r.U32(), fourCc = r.U32();
    // Flag value 4 marks a FourCC. The file needs the full 128-byte header, at least one mip level
    // and one of the five DXT FourCCs.
    if (!r.Ok() || count < 128 || mips == 0 || !(pfFlags & 4)) return E_FAIL;
    if (fourCc != D3DFMT_DXT1 && fourCc != D3DFMT_DXT2 && fourCc != D3DFMT_DXT3 && fourCc != D3DFMT_DXT4 && fourCc != D3DFMT_DXT5)
        return E_FAIL;
    info->format = static_cast<D3DFORMAT>(fourCc);
    // Both sides are kept to 16 bits.
    info->width = width & 0xFFFF;
    info->height = height & 0xFFFF;
    info->levels = mips;
    return 0;
}

// Creates a texture in the file's format and copies each kept level's bytes straight in. skip
// drops that many of the largest levels, so a 512 × 512 file with skip 1 loads as 256 × 256.
int32_t LoadDDS(IDirect3DDevice9* device, const uint8_t* bytes, size_t count, IDirect3DTexture9** texture, D3DPOOL pool,
                DdsInfo* loaded, int32_t skip) {
    DdsInfo file;
    if (!texture || ProbeDDS(bytes, count, &file) != 0) return E_FAIL;
    const auto levels = static_cast<int32_t>(file.levels);
    if (skip < 0) skip = 0;   // the texture manager's "no downsampling" (-1) skips nothing
    while (skip > 0 && (levels - skip == 0 || (file.width >> skip) == 0 || (file.height >> skip) == 0)) --skip;
    if (skip >= levels || skip >= 32) return E_FAIL;
    const uint32_t w = file.width >> skip, h = file.height >> skip;
    IDirect3DTexture9* tex = nullptr;
    if (FAILED(D3DXCreateTexture(device, w, h, static_cast<UINT>(levels - skip), 0, file.format, pool, &tex))) return E_FAIL;
    if (loaded) *loaded = {file.format, w, h, static_cast<uint32_t>(levels - skip)};
    // DXT1 blocks are 8 bytes and the other formats 16; level data starts after the 128-byte
    // header.
    const size_t block = file.format == D3DFMT_DXT1 ? 8 : 16;
    size_t offset = 128;
    const uint32_t texLevels = tex->GetLevelCount();
    bool ok = true;
    // Square textures step through the file by the header's linear size at offset 20, quartered
    // per level and never below one block. For example, 32768 with skip 1 moves the offset to
    // 32896 and copies 8192 bytes into level 0.
    if (w == h) {
        size_t size = ByteReader(bytes + 20, 4).U32();
        for (int32_t i = 0; i < skip; ++i) { offset += size; size /= 4; }
        for (uint32_t i = 0; i < texLevels && ok; ++i) {
            const size_t n = std::max(size, block);
            // Each level's range is checked against count before copying, so a short file fails
            // rather than reading past its end.
            ok = offset <= count && n <= count - offset && CopyLevelBytes(tex, bytes + offset, i, n) == 0;
            offset += n;
            size /= 4;
        }
    } else {
        // Counts 4 × 4 blocks, at least one per side. A 256 × 64 DXT1 level is 64 × 16 × 8 = 8192
        // bytes, and a 2 × 2 level still takes one block.
        auto levelBytes = [&](uint32_t lw, uint32_t lh) {
            return static_cast<size_t>(std::max(1u, lw / 4)) * std::max(1u, lh / 4) * block;
        };
        uint32_t lw = file.width, lh = file.height;
        for (int32_t i = 0; i < skip; ++i) { offset += levelBytes(lw, lh); lw /= 2; lh /= 2; }
        for (uint32_t i = 0; i < texLevels && ok; ++i) {
            const size_t n = levelBytes(lw, lh);
            ok = offset <= count && n <= count - offset && CopyLevelBytes(tex, bytes + offset, i, n) == 0;
            offset += n;
            lw /= 2;
            lh /= 2;
        }
    }
    // A failed level releases the whole texture; *texture is set only on success.
    if (!ok) {
        tex->Release();
        return E_FAIL;
    }
    *texture = tex;
    return 0;
}

// Takes 4-byte pixels with blue in byte 0 and alpha in byte 3. Any nonzero alpha sets the alpha
// bit, so 0x01 counts as opaque, and each colour is narrowed to 5 bits, 255 becoming 31.
std::vector<uint8_t> ConvertToA1R5G5B5(const uint8_t* pixels, uint32_t width, uint32_t height) {
    const size_t n = static_cast<size_t>(width) * height;
    std::vector<uint8_t> out(n * 2);
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* p = pixels + i * 4;
        PutWord(&out[i * 2], (p[3] ? 0x8000u : 0u) | Narrow(p[2], 31) << 10 | Narrow(p[1], 31) << 5 | Narrow(p[0], 31));
    }
    return out;
}

// Point-samples: each output pixel copies the top-left pixel of its 2 × 2 block, with no
// averaging. A 5 × 3 image becomes 2 × 1 from source pixels (0,0) and (2,0); a zero side gives an
// empty vector.
std::vector<uint8_t> HalveImage(const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t bytesPerPixel) {
    std::vector<uint8_t> out;
    if (width == 0 || height == 0) return out;
    // A side of 1 stays 1, as the device's levels do, so long thin images keep a full chain.
    const uint32_t w = std::max(width / 2, 1u), h = std::max(height / 2, 1u);
    out.resize(static_cast<size_t>(w) * h * bytesPerPixel);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            std::memcpy(&out[(static_cast<size_t>(y) * w + x) * bytesPerPixel],
                        pixels + (static_cast<size_t>(y) * 2 * width + x * 2) * bytesPerPixel, bytesPerPixel);
    return out;
}

// Swaps row i with row rows − 1 − i through a temporary row. With an odd count the middle row
// stays put, and 0 or 1 rows changes nothing.
void FlipRows(uint8_t* pixels, uint32_t rowWidth, uint32_t rows, uint32_t bytesPerPixel) {
    const size_t rowBytes = static_cast<size_t>(rowWidth) * bytesPerPixel;
    std::vector<uint8_t> row(rowBytes);
    for (uint32_t i = 0; i < rows / 2; ++i) {
        uint8_t* a = pixels + i * rowBytes;
        uint8_t* b = pixels + (rows - 1 - i) * rowBytes;
        std::memcpy(row.data(), a, rowBytes);
        std::memcpy(a, b, rowBytes);
        std::memcpy(b, row.data(), rowBytes);
    }
}

namespace {

// Copies rows into a locked level; refuses a source larger than the level.
int32_t CopyRows(D3DLOCKED_RECT& lr, const D3DSURFACE_DESC& desc, const uint8_t* src, size_t srcPitch, uint32_t width,
                 uint32_t height, uint32_t bytesPerPixel) {
    if (width > desc.Width || height > desc.Height) return E_FAIL;
    for (uint32_t y = 0; y < height; ++y)
        std::memcpy(static_cast<uint8_t*>(lr.pBits) + static_cast<size_t>(y) * lr.Pitch, src + y * srcPitch,
                    static_cast<size_t>(width) * bytesPerPixel);
    return 0;
}

} // namespace

// The source is tightly packed at width × bytesPerPixel per row; the level is unlocked whether or
// not the copy fits.
int32_t UploadTextureLevel(IDirect3DTexture9* texture, const uint8_t* pixels, uint32_t width, uint32_t height,
                           uint32_t level, uint32_t bytesPerPixel) {
    D3DSURFACE_DESC desc;
    D3DLOCKED_RECT lr;
    if (FAILED(texture->GetLevelDesc(level, &desc)) || FAILED(texture->LockRect(level, &lr, nullptr, D3DLOCK_NOSYSLOCK)))
        return E_FAIL;
    const int32_t r = CopyRows(lr, desc, pixels, static_cast<size_t>(width) * bytesPerPixel, width, height, bytesPerPixel);
    texture->UnlockRect(level);
    return r;
}

// Takes a horizontal strip of the six faces side by side in D3DCUBEMAP_FACES order, where face k
// starts k × faceWidth pixels into each stripWidth-pixel row. Columns past 6 × faceWidth are
// unused, and a failure stops at that face with earlier faces already written.
int32_t UploadCubeLevel(IDirect3DCubeTexture9* texture, const uint8_t* strip, uint32_t stripWidth, uint32_t height,
                        uint32_t level, uint32_t bytesPerPixel) {
    const uint32_t faceWidth = stripWidth / 6;
    for (uint32_t face = 0; face < 6; ++face) {
        const auto f = static_cast<D3DCUBEMAP_FACES>(face);
        D3DSURFACE_DESC desc;
        D3DLOCKED_RECT lr;
        if (FAILED(texture->GetLevelDesc(level, &desc)) || FAILED(texture->LockRect(f, level, &lr, nullptr, 0))) return E_FAIL;
        const int32_t r = CopyRows(lr, desc, strip + static_cast<size_t>(face) * faceWidth * bytesPerPixel,
                                   static_cast<size_t>(stripWidth) * bytesPerPixel, faceWidth, height, bytesPerPixel);
        texture->UnlockRect(f, level);
        if (r != 0) return r;
    }
    return 0;
}

// Copies raw bytes, such as DXT blocks, with one memcpy. They fit when count is at most
// gfx::RowCount's rows for the level's format times the locked pitch.
int32_t CopyLevelBytes(IDirect3DTexture9* texture, const uint8_t* bytes, uint32_t level, size_t count) {
    D3DSURFACE_DESC desc;
    D3DLOCKED_RECT lr;
    if (FAILED(texture->GetLevelDesc(level, &desc)) || FAILED(texture->LockRect(level, &lr, nullptr, 0))) return E_FAIL;
    const size_t rows = gfx::RowCount(desc.Format, desc.Height);
    const bool fits = count <= rows * static_cast<size_t>(lr.Pitch);
    if (fits) std::memcpy(lr.pBits, bytes, count);
    texture->UnlockRect(level);
    return fits ? 0 : E_FAIL;
}

// Locks only the destination rectangle, so lr.pBits is its top-left corner, and reads source rows
// at sourceWidth pixels each from source.left. The source needs a non-negative origin, a
// non-negative size and a right edge within sourceWidth.
int32_t CopyRectToSurface(IDirect3DSurface9* surface, POINT dest, RECT source, const uint8_t* pixels, uint32_t sourceWidth,
                          uint32_t bytesPerPixel) {
    const RECT target{dest.x, dest.y, dest.x + (source.right - source.left), dest.y + (source.bottom - source.top)};
    D3DLOCKED_RECT lr;
    if (source.left < 0 || source.top < 0 || source.right < source.left || source.bottom < source.top ||
        static_cast<uint32_t>(source.right) > sourceWidth || FAILED(surface->LockRect(&lr, &target, 0)))
        return E_FAIL;
    const size_t rowBytes = static_cast<size_t>(source.right - source.left) * bytesPerPixel;
    for (LONG y = 0; y < source.bottom - source.top; ++y)
        std::memcpy(static_cast<uint8_t*>(lr.pBits) + static_cast<size_t>(y) * lr.Pitch,
                    pixels + (static_cast<size_t>(source.top + y) * sourceWidth + source.left) * bytesPerPixel, rowBytes);
    surface->UnlockRect();
    return 0;
}

// Copies one level between textures whose surfaces at that level share format and size. A
// default-pool destination takes UpdateSurface; any other is copied row by row under locks, using
// the smaller pitch. Both surfaces are released on every path once obtained.
int32_t CopyLevelToCopy(IDirect3DDevice9* device, IDirect3DTexture9* dest, IDirect3DTexture9* source, uint32_t level) {
    IDirect3DSurface9* from = nullptr;
    IDirect3DSurface9* to = nullptr;
    if (FAILED(source->GetSurfaceLevel(level, &from))) return E_FAIL;
    if (FAILED(dest->GetSurfaceLevel(level, &to))) {
        from->Release();
        return E_FAIL;
    }
    D3DSURFACE_DESC sd, dd;
    from->GetDesc(&sd);
    to->GetDesc(&dd);
    int32_t result = E_FAIL;
    if (sd.Format == dd.Format && sd.Width == dd.Width && sd.Height == dd.Height) {
        if (dd.Pool == D3DPOOL_DEFAULT) {
            result = SUCCEEDED(device->UpdateSurface(from, nullptr, to, nullptr)) ? 0 : E_FAIL;
        } else {
            D3DLOCKED_RECT a, b;
            if (SUCCEEDED(from->LockRect(&a, nullptr, D3DLOCK_READONLY))) {
                if (SUCCEEDED(to->LockRect(&b, nullptr, 0))) {
                    const uint32_t rows = gfx::RowCount(sd.Format, sd.Height);
                    for (uint32_t y = 0; y < rows; ++y)
                        std::memcpy(static_cast<uint8_t*>(b.pBits) + static_cast<size_t>(y) * b.Pitch,
                                    static_cast<uint8_t*>(a.pBits) + static_cast<size_t>(y) * a.Pitch,
                                    static_cast<size_t>(std::min(a.Pitch, b.Pitch)));
                    to->UnlockRect();
                    result = 0;
                }
                from->UnlockRect();
            }
        }
    }
    from->Release();
    to->Release();
    return result;
}

// Fills a surface by writing a system-memory copy of the same size and format, then UpdateSurface.
// The value's low bytesPerPixel bytes go in little-endian: 0x80FF0000 at 4 bytes writes 00 00 FF
// 80, and at 2 bytes writes 00 00.
int32_t FillSurface(IDirect3DDevice9* device, IDirect3DSurface9* surface, uint32_t value, uint32_t bytesPerPixel) {
    D3DSURFACE_DESC desc;
    IDirect3DSurface9* temp = nullptr;
    if (bytesPerPixel == 0 || bytesPerPixel > 4 || FAILED(surface->GetDesc(&desc)) ||
        FAILED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &temp, nullptr)))
        return E_FAIL;
    D3DLOCKED_RECT lr;
    int32_t result = E_FAIL;
    if (SUCCEEDED(temp->LockRect(&lr, nullptr, 0))) {
        const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                                  static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
        for (uint32_t y = 0; y < desc.Height; ++y)
            for (uint32_t x = 0; x < desc.Width; ++x)
                std::memcpy(static_cast<uint8_t*>(lr.pBits) + static_cast<size_t>(y) * lr.Pitch + x * bytesPerPixel, bytes,
                            bytesPerPixel);
        temp->UnlockRect();
        result = SUCCEEDED(device->UpdateSurface(temp, nullptr, surface, nullptr)) ? 0 : E_FAIL;
    }
    temp->Release();
    return result;
}

// Blends each level after the first towards colour by t = i / (levels − 1). With 4 levels, levels
// 1, 2 and 3 take a third, two thirds and all of it, so the smallest becomes the colour. Level 0
// is untouched, and fewer than two levels does nothing.
int32_t FadeMipLevels(IDirect3DTexture9* texture, uint32_t width, uint32_t height, uint32_t levels, uint32_t colour) {
    if (levels < 2) return 0;
    const uint8_t c[4] = {static_cast<uint8_t>(colour), static_cast<uint8_t>(colour >> 8), static_cast<uint8_t>(colour >> 16),
                          static_cast<uint8_t>(colour >> 24)};
    for (uint32_t i = 1; i < levels; ++i) {
        const uint32_t w = width >> i, h = height >> i;
        const float t = static_cast<float>(i) / static_cast<float>(levels - 1);
        // Truncates: at t 0.5, blending 255 with 0 gives 127.
        auto blend = [t](uint32_t target, uint32_t value) {
            return static_cast<uint32_t>(static_cast<float>(target) * t + static_cast<float>(value) * (1.0f - t));
        };
        D3DSURFACE_DESC desc;
        D3DLOCKED_RECT lr;
        if (FAILED(texture->GetLevelDesc(i, &desc)) || FAILED(texture->LockRect(i, &lr, nullptr, 0))) return E_FAIL;
        if (w > desc.Width || h > desc.Height) {
            texture->UnlockRect(i);
            return E_FAIL;
        }
        const PixelFormatEntry* f = FindPixelFormat(desc.Format);
        // Compressed formats, X1R5G5B5 and R5G6B5 are refused, so within the table the last 2-byte
        // branch below only ever sees A4R4G4B4.
        if (!f || gfx::IsCompressed(desc.Format) || desc.Format == D3DFMT_X1R5G5B5 || desc.Format == D3DFMT_R5G6B5) {
            texture->UnlockRect(i);
            return E_FAIL;
        }
        for (uint32_t y = 0; y < h; ++y) {
            uint8_t* row = static_cast<uint8_t*>(lr.pBits) + static_cast<size_t>(y) * lr.Pitch;
            for (uint32_t x = 0; x < w; ++x) {
                // Blends all four bytes, colour byte k with pixel byte k, including the unused
                // byte of X8R8G8B8.
                if (f->bytesPerPixel == 4) {
                    for (int k = 0; k < 4; ++k) row[x * 4 + k] = static_cast<uint8_t>(blend(c[k], row[x * 4 + k]));
                } else if (desc.Format == D3DFMT_A1R5G5B5) {
                    const uint32_t v = Word(row + x * 2);
                    const uint32_t r = Narrow(blend(c[2], Widen((v >> 10) & 31, 31)), 31);
                    const uint32_t g = Narrow(blend(c[1], Widen((v >> 5) & 31, 31)), 31);
                    const uint32_t b = Narrow(blend(c[0], Widen(v & 31, 31)), 31);
                    // The bit stays set whenever the blended alpha is nonzero. A set bit at t 0.5
                    // with colour alpha 0 gives 127, so it remains set.
                    const uint32_t a = blend(c[3], v & 0x8000 ? 255 : 0) != 0 ? 0x8000 : 0;
                    PutWord(row + x * 2, a | r << 10 | g << 5 | b);
                } else {
                    const uint32_t v = Word(row + x * 2);
                    uint32_t out = 0;
                    for (int k = 0; k < 4; ++k)
                        out |= Narrow(blend(c[k], Widen((v >> (4 * k)) & 15, 15)), 15) << (4 * k);
                    PutWord(row + x * 2, out);
                }
            }
        }
        texture->UnlockRect(i);
    }
    return 0;
}

// Expands a surface to 4 bytes per pixel, blue first and alpha last, in a vector of width × height
// × 4. Formats other than these five are refused before out is touched. X formats get alpha 255,
// and 16-bit channels are widened, so 31 at 5 bits and 15 at 4 bits both become 255.
int32_t SurfaceToA8R8G8B8(IDirect3DSurface9* surface, std::vector<uint8_t>& out) {
    D3DSURFACE_DESC desc;
    D3DLOCKED_RECT lr;
    if (FAILED(surface->GetDesc(&desc))) return E_FAIL;
    if (desc.Format != D3DFMT_A8R8G8B8 && desc.Format != D3DFMT_X8R8G8B8 && desc.Format != D3DFMT_X1R5G5B5 &&
        desc.Format != D3DFMT_A1R5G5B5 && desc.Format != D3DFMT_A4R4G4B4)
        return E_FAIL;
    if (FAILED(surface->LockRect(&lr, nullptr, D3DLOCK_READONLY))) return E_FAIL;
    out.assign(static_cast<size_t>(desc.Width) * desc.Height * 4, 0);
    for (uint32_t y = 0; y < desc.Height; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(lr.pBits) + static_cast<size_t>(y) * lr.Pitch;
        for (uint32_t x = 0; x < desc.Width; ++x) {
            uint8_t* o = &out[(static_cast<size_t>(y) * desc.Width + x) * 4];
            if (desc.Format == D3DFMT_A8R8G8B8 || desc.Format == D3DFMT_X8R8G8B8) {
                std::memcpy(o, row + x * 4, 4);
                if (desc.Format == D3DFMT_X8R8G8B8) o[3] = 255;
                continue;
            }
            const uint32_t v = Word(row + x * 2);
            if (desc.Format == D3DFMT_A4R4G4B4) {
                for (int k = 0; k < 4; ++k) o[k] = static_cast<uint8_t>(Widen((v >> (4 * k)) & 15, 15));
            } else {
                o[0] = static_cast<uint8_t>(Widen(v & 31, 31));
                o[1] = static_cast<uint8_t>(Widen((v >> 5) & 31, 31));
                o[2] = static_cast<uint8_t>(Widen((v >> 10) & 31, 31));
                o[3] = desc.Format == D3DFMT_X1R5G5B5 || (v & 0x8000) ? 255 : 0;
            }
        }
    }
    surface->UnlockRect();
    return 0;
}
