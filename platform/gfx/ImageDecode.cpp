/*
 * Turns an image file held in memory into pixel levels and a pair of formats. DecodeImageFile
 * picks a reader from the first bytes, and each reader fills the same DecodedImage. DDS keeps its
 * stored format and every mip level. TGA, BMP and JPEG are converted to one BGRA level through the
 * PixelFormat helpers. Each reader checks header fields and sizes against the bytes remaining
 * before it allocates or copies, and returns false without a partial result it relies on.
 */
#include "platform/gfx/ImageDecode.h"
#include "platform/core/ByteIO.h"
#include "platform/gfx/PixelFormat.h"
#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <jerror.h>

namespace plat::gfx {

namespace {

// TGA, BMP and DDS are held to kMaxImageSide on each side; zero sides are refused.
bool SizeOk(uint32_t w, uint32_t h) { return w > 0 && h > 0 && w <= kMaxImageSide && h <= kMaxImageSide; }
// The product is widened to 64 bits so that 8192 by 8192 cannot wrap before it is compared with
// the pixel total.
bool JpegSizeOk(uint32_t w, uint32_t h) {
    return w > 0 && h > 0 && w <= kMaxTextureSide && h <= kMaxTextureSide && static_cast<uint64_t>(w) * h <= kMaxJpegPixels;
}

// DDS: "DDS " and a 124-byte header; pixel format at offset 76 of the header.
constexpr uint32_t kDdpfAlphaPixels = 0x1, kDdpfAlpha = 0x2, kDdpfFourCc = 0x4, kDdpfRgb = 0x40,
                   kDdpfLuminance = 0x20000, kDdpfBumpDuDv = 0x80000;

// Maps a DDS pixel-format block to a format by exact bit masks; any combination not listed gives
// D3DFMT_UNKNOWN, which the caller refuses.
D3DFORMAT DdsFormat(uint32_t flags, uint32_t fourCc, uint32_t bits, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    if (flags & kDdpfFourCc) {
        switch (fourCc) {
        case D3DFMT_DXT1: case D3DFMT_DXT2: case D3DFMT_DXT3: case D3DFMT_DXT4: case D3DFMT_DXT5:
            return static_cast<D3DFORMAT>(fourCc);
        default: return D3DFMT_UNKNOWN;
        }
    }
    // A bump map is accepted only as two 8-bit channels, U in the low byte and V in the next.
    if (flags & kDdpfBumpDuDv) return bits == 16 && r == 0xFF && g == 0xFF00 ? D3DFMT_V8U8 : D3DFMT_UNKNOWN;
    if (flags & kDdpfLuminance) {
        if (bits == 8 && r == 0xFF) return D3DFMT_L8;
        if (bits == 16 && r == 0xFF && a == 0xFF00) return D3DFMT_A8L8;
        return D3DFMT_UNKNOWN;
    }
    if ((flags & kDdpfAlpha) && bits == 8 && a == 0xFF) return D3DFMT_A8;
    if (!(flags & kDdpfRgb)) return D3DFMT_UNKNOWN;
    const bool alpha = (flags & kDdpfAlphaPixels) != 0;
    // With all four 8-bit masks this is A8R8G8B8; without the alpha flag or mask, the top byte is
    // ignored as X8R8G8B8.
    if (bits == 32 && r == 0xFF0000 && g == 0xFF00 && b == 0xFF) return alpha && a == 0xFF000000u ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    if (bits == 16 && r == 0xF800 && g == 0x7E0 && b == 0x1F) return D3DFMT_R5G6B5;
    if (bits == 16 && r == 0x7C00 && g == 0x3E0 && b == 0x1F) return alpha && a == 0x8000 ? D3DFMT_A1R5G5B5 : D3DFMT_X1R5G5B5;
    if (bits == 16 && r == 0xF00 && g == 0xF0 && b == 0xF && alpha && a == 0xF000) return D3DFMT_A4R4G4B4;
    return D3DFMT_UNKNOWN;
}

// Reads the header field by field in its fixed order; ByteReader stays usable after a short read
// and Ok() reports it, so one check afterwards covers every field.
bool DecodeDds(const uint8_t* data, size_t size, DecodedImage* out) {
    ByteReader r(data, size);
    // The second word is the header size, which must be 124 for the offsets below to hold.
    if (r.U32() != MAKEFOURCC('D', 'D', 'S', ' ') || r.U32() != 124) return false;
    r.U32();   // flags
    const uint32_t height = r.U32(), width = r.U32();
    r.U32();   // pitch or linear size
    r.U32();   // depth
    const uint32_t mips = r.U32();
    // Skips the reserved words between the mip count and the pixel-format block.
    r.Skip(44);
    if (r.U32() != 32) return false;   // pixel-format size
    const uint32_t pfFlags = r.U32(), fourCc = r.U32(), bits = r.U32();
    const uint32_t rm = r.U32(), gm = r.U32(), bm = r.U32(), am = r.U32();
    r.U32();   // caps
    const uint32_t caps2 = r.U32();
    r.Skip(12);
    // Pos() of 128 proves the 4-byte magic and the 124-byte header were consumed exactly; files
    // with either caps2 bit set are refused.
    if (!r.Ok() || r.Pos() != 128 || !SizeOk(width, height) || (caps2 & 0x200) || (caps2 & 0x200000)) return false;
    const D3DFORMAT format = DdsFormat(pfFlags, fourCc, bits, rm, gm, bm, am);
    if (format == D3DFMT_UNKNOWN) return false;
    // Counts the levels of a full chain down to one pixel: for a largest side of 8 the loop stops
    // at full = 4, covering 8, 4, 2 and 1.
    uint32_t full = 1;
    while ((std::max(width, height) >> full) > 0) ++full;
    // A mip count of 0 is read as one level, and a count beyond the full chain is cut to it.
    const uint32_t levels = std::min(std::max<uint32_t>(mips, 1), full);
    out->type = ImageFileType::Dds;
    out->fileFormat = out->format = format;
    out->width = width;
    out->height = height;
    out->levels.clear();
    for (uint32_t l = 0; l < levels; ++l) {
        // Each level halves both sides but never goes below 1, so a 16 by 4 image gives levels of
        // 16x4, 8x2, 4x1, 2x1 and 1x1.
        const size_t bytes = ImageBytes(format, std::max(1u, width >> l), std::max(1u, height >> l));
        if (bytes > r.Remaining()) return false;   // a truncated file is refused, not over-read
        out->levels.emplace_back(r.Here(), r.Here() + bytes);
        r.Skip(bytes);
    }
    return true;
}

// TGA fields are little-endian, in header order; the 4 skipped bytes are the image origin.
bool DecodeTga(const uint8_t* data, size_t size, DecodedImage* out) {
    ByteReader r(data, size);
    const uint8_t idLength = r.U8(), mapType = r.U8(), imageType = r.U8();
    r.U16();   // first colour-map entry
    const uint16_t mapLength = r.U16();
    const uint8_t mapBits = r.U8();
    r.Skip(4);   // origin
    const uint32_t width = r.U16(), height = r.U16();
    const uint8_t bits = r.U8(), descriptor = r.U8();
    // Only colour-map types 0 and 1 are known, and a map is skipped rather than used.
    if (!r.Ok() || !SizeOk(width, height) || mapType > 1) return false;
    // Types 2 and 3 are stored true colour and grey; 10 and 11 are their run-length forms.
    if (imageType != 2 && imageType != 3 && imageType != 10 && imageType != 11) return false;
    const bool grey = imageType == 3 || imageType == 11;
    if (grey ? bits != 8 : (bits != 16 && bits != 24 && bits != 32)) return false;
    if (!r.Skip(idLength)) return false;
    // The map size is its entry count times the entry size rounded up to whole bytes: 256 entries
    // of 24 bits skip 768 bytes.
    if (mapType == 1 && !r.Skip(static_cast<size_t>(mapLength) * ((mapBits + 7) / 8))) return false;
    const uint32_t bpp = bits / 8;
    const size_t count = static_cast<size_t>(width) * height;
    // The pixels must fit in the bytes left before room is made for them: stored, each takes its bytes;
    // run-length, a packet of at most 128 pixels takes at least its head and one pixel.
    const size_t leastBytes = imageType < 9 ? count * bpp : (count + 127) / 128 * (1 + bpp);
    // For 300 run-length pixels of 3 bytes this needs at least 3 packets of 4 bytes, so a 10-byte
    // remainder is refused before 900 bytes are allocated.
    if (leastBytes > r.Remaining()) return false;
    std::vector<uint8_t> raw(count * bpp);
    if (imageType < 9) {
        if (!r.Bytes(raw.data(), raw.size())) return false;
    } else {
        size_t done = 0;
        while (done < count) {
            const uint8_t head = r.U8();
            const size_t n = (head & 0x7F) + 1u;
            // The low 7 bits give a count of 1 to 128; a packet that would run past the last pixel
            // is refused rather than written past raw.
            if (!r.Ok() || n > count - done) return false;
            // The top bit marks a run, one pixel repeated n times; otherwise n literal pixels
            // follow.
            if (head & 0x80) {
                uint8_t px[4];
                if (!r.Bytes(px, bpp)) return false;
                for (size_t i = 0; i < n; ++i) std::memcpy(&raw[(done + i) * bpp], px, bpp);
            } else if (!r.Bytes(&raw[done * bpp], n * bpp)) {
                return false;
            }
            done += n;
        }
    }
    // The low 4 descriptor bits give the alpha bits per pixel; for 16-bit files any nonzero value
    // selects A1R5G5B5.
    const uint32_t alphaBits = descriptor & 0xF;
    out->type = ImageFileType::Tga;
    out->fileFormat = grey ? D3DFMT_L8 : bits == 32 ? D3DFMT_A8R8G8B8 : bits == 24 ? D3DFMT_R8G8B8
                      : alphaBits ? D3DFMT_A1R5G5B5 : D3DFMT_X1R5G5B5;
    out->format = D3DFMT_A8R8G8B8;
    out->width = width;
    out->height = height;
    std::vector<uint8_t> px(count * 4);
    // Bit 0x20 marks rows stored top first; otherwise the file's first row is the bottom one and
    // is read from the far end.
    const bool topDown = (descriptor & 0x20) != 0;
    for (uint32_t y = 0; y < height; ++y) {
        const uint32_t row = topDown ? y : height - 1 - y;
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* s = &raw[(static_cast<size_t>(row) * width + x) * bpp];
            uint8_t* d = &px[(static_cast<size_t>(y) * width + x) * 4];
            if (grey) {
                d[0] = d[1] = d[2] = s[0]; d[3] = 255;
            } else if (bpp == 2) {
                DecodeToBgra(out->fileFormat, s, 2, 1, 1, d);
            } else {
                // True-colour TGA stores blue, green, red and optional alpha, already the BGRA
                // byte order of the output.
                d[0] = s[0]; d[1] = s[1]; d[2] = s[2]; d[3] = bpp == 4 ? s[3] : 255;
            }
        }
    }
    out->levels.assign(1, std::move(px));
    return true;
}

// Reads the 14-byte file header and a header of at least 40 bytes; only uncompressed 8, 24 and 32
// bit images are accepted.
bool DecodeBmp(const uint8_t* data, size_t size, DecodedImage* out) {
    ByteReader r(data, size);
    if (r.U8() != 'B' || r.U8() != 'M') return false;
    r.Skip(8);
    const uint32_t pixelOffset = r.U32();
    const uint32_t headerSize = r.U32();
    const int32_t width = r.I32(), rawHeight = r.I32();
    const uint16_t planes = r.U16(), bits = r.U16();
    const uint32_t compression = r.U32();
    r.Skip(12);
    const uint32_t colours = r.U32();
    if (!r.Ok() || headerSize < 40 || planes != 1 || compression != 0) return false;
    if (bits != 8 && bits != 24 && bits != 32) return false;
    // A negative height marks top-down rows; INT32_MIN is refused because its negation does not
    // fit.
    if (width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN) return false;
    const uint32_t height = static_cast<uint32_t>(rawHeight < 0 ? -rawHeight : rawHeight);
    if (!SizeOk(static_cast<uint32_t>(width), height)) return false;
    uint8_t palette[256][4] = {};
    if (bits == 8) {
        // A colour count of 0 means the full 256 entries.
        const uint32_t n = colours ? colours : 256;
        ByteReader p(data, size);
        // The palette follows the file header and info header, 4 bytes per entry in blue, green,
        // red, reserved order.
        if (n > 256 || !p.Skip(14 + static_cast<size_t>(headerSize)) || !p.Bytes(palette, n * 4)) return false;
    }
    // Rows are padded to 4 bytes: 5 pixels of 24 bits take 15 bytes and are stored in 16.
    const size_t stride = (static_cast<size_t>(width) * bits / 8 + 3) & ~size_t{3};
    // The offset is checked first so that size minus pixelOffset cannot wrap.
    if (pixelOffset > size || stride * height > size - pixelOffset) return false;
    const uint8_t* pixels = data + pixelOffset;
    out->type = ImageFileType::Bmp;
    out->fileFormat = bits == 8 ? D3DFMT_P8 : bits == 24 ? D3DFMT_R8G8B8 : D3DFMT_X8R8G8B8;
    out->format = D3DFMT_A8R8G8B8;
    out->width = static_cast<uint32_t>(width);
    out->height = height;
    std::vector<uint8_t> px(static_cast<size_t>(width) * height * 4);
    for (uint32_t y = 0; y < height; ++y) {
        // A positive height stores the bottom row first, so output row y reads from the opposite
        // end.
        const uint8_t* row = pixels + stride * (rawHeight > 0 ? height - 1 - y : y);
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* d = &px[(static_cast<size_t>(y) * width + x) * 4];
            // Both paths point at blue, green, red bytes; the fourth byte of 32-bit pixels is not
            // used and alpha is always 255.
            const uint8_t* s = bits == 8 ? palette[row[x]] : row + x * (bits / 8);
            d[0] = s[0]; d[1] = s[1]; d[2] = s[2]; d[3] = 255;
        }
    }
    out->levels.assign(1, std::move(px));
    return true;
}

// Bundles the library's error manager with a jump target, so a callback given only the manager can
// cast back and reach the jump buffer.
struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
};

// The library expects error_exit not to return; jumping back to JpegRead's setjmp is how a fatal
// error leaves the decoder.
void JpegFail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }

// The library makes up the pixels of a file that ends early and only warns: such a file is refused
// instead. Its decoder reads ahead into the end marker, so a file without one ends early too.
void JpegWarning(j_common_ptr info, int level) {
    // The library calls this with a negative level for warnings and higher levels for trace
    // messages.
    const int code = info->err->msg_code;
    if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER)) JpegFail(info);
}

// Kept free of objects with destructors between setjmp and the library calls that may jump back.
bool JpegRead(const uint8_t* data, size_t size, uint8_t** pixels, uint32_t* width, uint32_t* height) {
    jpeg_decompress_struct info;
    JpegError err;
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegFail;
    err.mgr.emit_message = JpegWarning;
    *pixels = nullptr;
    // A jump from JpegFail, or from a failed realloc, lands here with a nonzero value; the decoder
    // is destroyed and any rows grown so far are freed.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        std::free(*pixels);
        *pixels = nullptr;
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    // The declared size is held to what a texture can be before the library sets anything up for it.
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || !JpegSizeOk(info.image_width, info.image_height)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // Asking for RGB output makes the library convert grey or YCbCr input, so each pixel has three
    // bytes.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    // Sizes are checked again once decompression starts, because the output dimensions and
    // component count are only known from here.
    if (!JpegSizeOk(info.output_width, info.output_height) || info.output_components != 3) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    *width = info.output_width;
    *height = info.output_height;
    // The pixels grow with the rows decoded, so a file that ends early never gets the room it claims.
    const size_t rowBytes = static_cast<size_t>(*width) * 3, allBytes = rowBytes * *height;
    // Capacity at least doubles but never passes the whole image: with 300-byte rows in a 100-row
    // image it grows to 300, 600, 1200 and so on, capped at 30000.
    size_t capacity = 0;
    while (info.output_scanline < info.output_height) {
        const size_t end = (static_cast<size_t>(info.output_scanline) + 1) * rowBytes;
        if (end > capacity) {
            capacity = std::min(std::max(end, capacity * 2), allBytes);
            auto* grown = static_cast<uint8_t*>(std::realloc(*pixels, capacity));
            // Leaving by the jump sends a failed allocation through the same cleanup as a library
            // error.
            if (!grown) std::longjmp(err.jump, 1);
            *pixels = grown;
        }
        // The row for the current scanline is the last rowBytes of the range ending at end.
        JSAMPROW row = *pixels + end - rowBytes;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

bool DecodeJpeg(const uint8_t* data, size_t size, DecodedImage* out) {
    uint8_t* rgb = nullptr;
    uint32_t w = 0, h = 0;
    if (!JpegRead(data, size, &rgb, &w, &h)) return false;
    out->type = ImageFileType::Jpg;
    out->fileFormat = D3DFMT_X8R8G8B8;
    out->format = D3DFMT_A8R8G8B8;
    out->width = w;
    out->height = h;
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    // The library's R, G, B bytes are reversed into the BGRA order of the other readers, with
    // alpha set to 255.
    for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i) {
        px[i * 4] = rgb[i * 3 + 2]; px[i * 4 + 1] = rgb[i * 3 + 1]; px[i * 4 + 2] = rgb[i * 3]; px[i * 4 + 3] = 255;
    }
    std::free(rgb);
    out->levels.assign(1, std::move(px));
    return true;
}

} // namespace

// Refuses null pointers and files under 4 bytes, the length of the longest signature compared.
bool DecodeImageFile(const void* data, size_t size, DecodedImage* out) {
    const auto* p = static_cast<const uint8_t*>(data);
    if (!p || !out || size < 4) return false;
    if (std::memcmp(p, "DDS ", 4) == 0) return DecodeDds(p, size, out);
    if (p[0] == 'B' && p[1] == 'M') return DecodeBmp(p, size, out);
    // 0xFF 0xD8 is the JPEG start-of-image marker.
    if (p[0] == 0xFF && p[1] == 0xD8) return DecodeJpeg(p, size, out);
    return DecodeTga(p, size, out);   // TGA has no signature; its header is checked field by field
}

} // namespace plat::gfx
