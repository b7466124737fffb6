/*
 * Serialises DDS, TGA and BMP images through ByteWriter. DdsPixelFormatOf and DdsLevelBytes
 * describe a D3D format, and DdsBytes puts a 128-byte header in front of the caller's data.
 * TgaBytes and BmpBytes write their fixed headers, then the given map or palette and then the
 * pixels. TgaRunLengthPackets and BmpPaddedRows turn packed pixels into the layout those files
 * store, and no writer checks the pixel bytes against the header fields.
 */
#include "tools/datagen/ImageWriters.h"
#include "platform/core/ByteIO.h"
#include <algorithm>
#include <cstring>

using namespace plat;

namespace datagen {

namespace {

bool IsDxt(D3DFORMAT f) {
    return f == D3DFMT_DXT1 || f == D3DFMT_DXT2 || f == D3DFMT_DXT3 || f == D3DFMT_DXT4 || f == D3DFMT_DXT5;
}

// Returns 0 for any format not listed, so DdsLevelBytes gives 0 bytes for it.
uint32_t PlainBytesPerPixel(D3DFORMAT f) {
    switch (f) {
    case D3DFMT_A8R8G8B8: case D3DFMT_X8R8G8B8: return 4;
    case D3DFMT_R5G6B5: case D3DFMT_X1R5G5B5: case D3DFMT_A1R5G5B5: case D3DFMT_A4R4G4B4: case D3DFMT_A8L8: case D3DFMT_V8U8:
        return 2;
    case D3DFMT_A8: case D3DFMT_L8: return 1;
    default: return 0;
    }
}

} // namespace

DdsPixelFormat DdsPixelFormatOf(D3DFORMAT format) {
    // Block formats carry only the four-character-code flag, with the format's own value written
    // as the code; bit count and masks stay zero.
    if (IsDxt(format)) return {kDdpfFourCc, static_cast<uint32_t>(format), 0, 0, 0, 0, 0};
    switch (format) {
    case D3DFMT_A8R8G8B8: return {kDdpfRgb | kDdpfAlphaPixels, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u};
    case D3DFMT_X8R8G8B8: return {kDdpfRgb, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0};
    case D3DFMT_R5G6B5: return {kDdpfRgb, 0, 16, 0xF800, 0x7E0, 0x1F, 0};
    case D3DFMT_X1R5G5B5: return {kDdpfRgb, 0, 16, 0x7C00, 0x3E0, 0x1F, 0};
    case D3DFMT_A1R5G5B5: return {kDdpfRgb | kDdpfAlphaPixels, 0, 16, 0x7C00, 0x3E0, 0x1F, 0x8000};
    case D3DFMT_A4R4G4B4: return {kDdpfRgb | kDdpfAlphaPixels, 0, 16, 0xF00, 0xF0, 0xF, 0xF000};
    case D3DFMT_A8: return {kDdpfAlpha, 0, 8, 0, 0, 0, 0xFF};
    case D3DFMT_L8: return {kDdpfLuminance, 0, 8, 0xFF, 0, 0, 0};
    case D3DFMT_A8L8: return {kDdpfLuminance | kDdpfAlphaPixels, 0, 16, 0xFF, 0, 0, 0xFF00};
    case D3DFMT_V8U8: return {kDdpfBumpDuDv, 0, 16, 0xFF, 0xFF00, 0, 0};
    default: return {};
    }
}

size_t DdsLevelBytes(D3DFORMAT format, uint32_t width, uint32_t height) {
    if (IsDxt(format))
        return static_cast<size_t>(std::max(1u, (width + 3) / 4)) * std::max(1u, (height + 3) / 4) * (format == D3DFMT_DXT1 ? 8 : 16);
    return static_cast<size_t>(width) * height * PlainBytesPerPixel(format);
}

std::vector<uint8_t> DdsBytes(const DdsFile& file) {
    const DdsPixelFormat& pf = file.pixelFormat;
    const bool compressed = (pf.flags & kDdpfFourCc) != 0;
    // An explicit value wins. Otherwise a compressed file gets its top level's size (the
    // four-character code cast back to a format), and a plain one gets its row bytes: 512 wide at
    // 32 bits gives 2048.
    const uint32_t pitch = file.pitchOrLinearSize ? *file.pitchOrLinearSize
                           : compressed ? static_cast<uint32_t>(DdsLevelBytes(static_cast<D3DFORMAT>(pf.fourCc), file.width, file.height))
                                        : file.width * (pf.bits / 8);
    // caps, height, width and pixel format, with the mip-map count and the linear size or pitch named
    uint32_t flags = 0x1007 | (compressed ? 0x80000u : 0x8u);
    uint32_t caps = 0x1000;
    // A mip count of 0 or 1 leaves out both the mip-map-count flag and the complex and mip-map
    // caps.
    if (file.mipCount > 1) {
        flags |= 0x20000;
        caps |= 0x400008;   // complex, mip-map
    }
    ByteWriter o;
    o.Bytes("DDS ", 4);
    // The size field counts the header without the 4-byte magic: 7 words, 44 reserved bytes, the
    // 32-byte pixel format, two caps words and 12 more bytes add up to 124.
    o.U32(124);
    o.U32(flags);
    o.U32(file.height);
    o.U32(file.width);
    o.U32(pitch);
    o.U32(0);   // depth
    o.U32(file.mipCount);
    // The reserved words between the mip count and the pixel format.
    o.Zeros(44);
    // The size of the pixel-format record: eight 32-bit words.
    o.U32(32);
    o.U32(pf.flags);
    o.U32(pf.fourCc);
    o.U32(pf.bits);
    o.U32(pf.red);
    o.U32(pf.green);
    o.U32(pf.blue);
    o.U32(pf.alpha);
    o.U32(caps);
    o.U32(file.caps2);
    // The remaining caps and reserved words, which end the 128-byte header.
    o.Zeros(12);
    o.Bytes(file.data.data(), file.data.size());
    return o.Data();
}

std::vector<uint8_t> TgaBytes(const TgaFile& file) {
    // The ID length is a single byte, so longer IDs are cut to 255 bytes.
    const size_t idLength = std::min<size_t>(file.id.size(), 255);
    // Entry size in whole bytes, rounded up: 24 bits give 3, 15 bits give 2.
    const uint32_t entryBytes = (file.colourMapBits + 7u) / 8u;
    const auto mapLength = static_cast<uint16_t>(entryBytes ? file.colourMap.size() / entryBytes : 0);
    // Whether a map is present depends only on the map bytes being non-empty, not on the image
    // type.
    const bool hasMap = !file.colourMap.empty();
    ByteWriter o;
    // The 18-byte header: ID length, map type, image type, map spec (5 bytes), origin, size, depth
    // and descriptor.
    o.U8(static_cast<uint8_t>(idLength));
    o.U8(hasMap ? 1 : 0);
    o.U8(file.imageType);
    o.U16(0);   // first map entry
    o.U16(hasMap ? mapLength : 0);
    o.U8(hasMap ? file.colourMapBits : 0);
    o.U16(0);   // origin
    o.U16(0);
    o.U16(file.width);
    o.U16(file.height);
    o.U8(file.bitsPerPixel);
    o.U8(file.descriptor);
    o.Bytes(file.id.data(), idLength);
    o.Bytes(file.colourMap.data(), file.colourMap.size());
    o.Bytes(file.pixels.data(), file.pixels.size());
    return o.Data();
}

std::vector<uint8_t> TgaRunLengthPackets(const std::vector<uint8_t>& pixels, uint32_t bytesPerPixel) {
    std::vector<uint8_t> out;
    // A zero pixel size gives no packets rather than dividing by zero.
    if (bytesPerPixel == 0) return out;
    // Bytes past the last whole pixel are ignored.
    const size_t count = pixels.size() / bytesPerPixel;
    auto same = [&](size_t a, size_t b) { return std::memcmp(&pixels[a * bytesPerPixel], &pixels[b * bytesPerPixel], bytesPerPixel) == 0; };
    size_t i = 0;
    while (i < count) {
        size_t run = 1;
        while (i + run < count && run < 128 && same(i, i + run)) ++run;
        if (run > 1) {
            // A run packet has the high bit set and holds count - 1, followed by one copy of the
            // pixel. Five equal pixels give 0x84.
            out.push_back(static_cast<uint8_t>(0x80 | (run - 1)));
            out.insert(out.end(), pixels.begin() + static_cast<std::ptrdiff_t>(i * bytesPerPixel),
                       pixels.begin() + static_cast<std::ptrdiff_t>((i + 1) * bytesPerPixel));
            i += run;
            continue;
        }
        size_t raw = 1;   // up to the next pair of equal pixels
        while (i + raw < count && raw < 128 && !(i + raw + 1 < count && same(i + raw, i + raw + 1))) ++raw;
        // With the high bit clear, the header holds count - 1, followed by every pixel of the
        // packet.
        out.push_back(static_cast<uint8_t>(raw - 1));
        out.insert(out.end(), pixels.begin() + static_cast<std::ptrdiff_t>(i * bytesPerPixel),
                   pixels.begin() + static_cast<std::ptrdiff_t>((i + raw) * bytesPerPixel));
        i += raw;
    }
    return out;
}

std::vector<uint8_t> BmpBytes(const BmpFile& file) {
    // Pixel data starts after the 14-byte file header, the 40-byte info header and the palette.
    const auto offset = static_cast<uint32_t>(14 + 40 + file.palette.size());
    ByteWriter o;
    o.U8('B');
    o.U8('M');
    // The file size field, followed by the reserved words.
    o.U32(offset + static_cast<uint32_t>(file.rows.size()));
    o.U32(0);
    o.U32(offset);
    o.U32(40);
    o.I32(file.width);
    o.I32(file.height);
    // One colour plane, as the format requires.
    o.U16(1);
    o.U16(file.bitsPerPixel);
    o.U32(file.compression);
    // The image-size field is the byte length of the given rows, padding included.
    o.U32(static_cast<uint32_t>(file.rows.size()));
    o.U32(0);   // pixels per metre
    o.U32(0);
    // The colours-used count assumes 4 bytes per palette entry.
    o.U32(static_cast<uint32_t>(file.palette.size() / 4));
    o.U32(0);   // important colours
    o.Bytes(file.palette.data(), file.palette.size());
    o.Bytes(file.rows.data(), file.rows.size());
    return o.Data();
}

std::vector<uint8_t> BmpPaddedRows(const std::vector<uint8_t>& packed, uint32_t width, uint32_t height, uint32_t bytesPerPixel) {
    const size_t row = static_cast<size_t>(width) * bytesPerPixel;
    // Row bytes rounded up to a multiple of 4: 5 pixels of 3 bytes give 15, padded to 16.
    const size_t stride = (row + 3) & ~size_t{3};
    std::vector<uint8_t> out(stride * height, 0);
    // Only rows fully present in the packed data are copied; any later rows and all padding stay
    // zero.
    for (uint32_t y = 0; y < height && (y + 1) * row <= packed.size(); ++y)
        std::memcpy(&out[y * stride], &packed[y * row], row);
    return out;
}

} // namespace datagen
