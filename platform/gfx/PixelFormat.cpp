/*
 * Describes Direct3D 9 pixel formats and converts their pixels to and from 8-bit BGRA.
 * DescribeFormat is the single table of sizes; the pitch, row-count and byte-count helpers, and
 * both converters, derive everything from it, so a format it does not list is rejected everywhere.
 * DXT formats are counted in 4 by 4 blocks and only decoded. Depth formats are sized but never
 * converted.
 */
#include "platform/gfx/PixelFormat.h"
#include <algorithm>
#include <cmath>
#include <cstring>

namespace plat::gfx {

// Fills a local copy and writes to info only on success, so a caller's info is untouched for an
// unknown format; info may be null to just test whether a format is known.
bool DescribeFormat(D3DFORMAT format, FormatInfo* info) {
    FormatInfo f;
    switch (format) {
    case D3DFMT_A8R8G8B8: case D3DFMT_X8R8G8B8: f.bytesPerPixel = 4; break;
    case D3DFMT_R5G6B5: case D3DFMT_X1R5G5B5: case D3DFMT_A1R5G5B5: case D3DFMT_A4R4G4B4:
    case D3DFMT_A8L8: case D3DFMT_V8U8: f.bytesPerPixel = 2; break;
    case D3DFMT_A8: case D3DFMT_L8: f.bytesPerPixel = 1; break;
    case D3DFMT_DXT1: f.blockBytes = 8; break;
    case D3DFMT_DXT2: case D3DFMT_DXT3: case D3DFMT_DXT4: case D3DFMT_DXT5: f.blockBytes = 16; break;
    case D3DFMT_D16: f.bytesPerPixel = 2; f.depth = true; break;
    case D3DFMT_D24S8: case D3DFMT_D24X8: f.bytesPerPixel = 4; f.depth = true; break;
    default: return false;
    }
    if (info) *info = f;
    return true;
}

bool IsCompressed(D3DFORMAT format) {
    FormatInfo f;
    return DescribeFormat(format, &f) && f.blockBytes != 0;
}

uint32_t RowPitch(D3DFORMAT format, uint32_t width) {
    FormatInfo f;
    if (!DescribeFormat(format, &f)) return 0;
    // Compressed rows are counted in whole 4-pixel blocks with at least one block: a DXT1 row 10
    // pixels wide takes 3 blocks of 8 bytes, 24 bytes. An unknown format gives 0.
    if (f.blockBytes) return std::max<uint32_t>(1, (width + 3) / 4) * f.blockBytes;
    return width * f.bytesPerPixel;
}

// For compressed formats a row is a row of blocks, so a height of 10 gives 3.
uint32_t RowCount(D3DFORMAT format, uint32_t height) {
    return IsCompressed(format) ? std::max<uint32_t>(1, (height + 3) / 4) : height;
}

size_t ImageBytes(D3DFORMAT format, uint32_t width, uint32_t height) {
    return static_cast<size_t>(RowPitch(format, width)) * RowCount(format, height);
}

namespace {

// Replicates the top bits into the low ones so the full range maps onto 0 to 255: 31 becomes 255
// and 16 becomes 132.
uint8_t Expand5(uint32_t v) { return static_cast<uint8_t>((v << 3) | (v >> 2)); }
uint8_t Expand6(uint32_t v) { return static_cast<uint8_t>((v << 2) | (v >> 4)); }
uint8_t Expand4(uint32_t v) { return static_cast<uint8_t>(v * 17); }
// Rounds to the nearest step: 128 narrowed to 5 bits gives (3968 + 127) / 255 = 16.
uint32_t Narrow(uint8_t v, uint32_t maxValue) { return (v * maxValue + 127) / 255; }
uint16_t Word(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
void PutWord(uint8_t* p, uint32_t v) { p[0] = static_cast<uint8_t>(v); p[1] = static_cast<uint8_t>(v >> 8); }

void Colour565(uint16_t c, uint8_t* bgra) {
    bgra[0] = Expand5(c & 0x1F);
    bgra[1] = Expand6((c >> 5) & 0x3F);
    bgra[2] = Expand5(c >> 11);
    bgra[3] = 255;
}

} // namespace

void DecodeDxtBlock(D3DFORMAT format, const uint8_t* block, uint8_t* out) {
    // DXT2 to DXT5 put 8 bytes of alpha before the 8-byte colour block; DXT1 has only the colour
    // block.
    const uint8_t* colourBlock = format == D3DFMT_DXT1 ? block : block + 8;
    const uint16_t c0 = Word(colourBlock), c1 = Word(colourBlock + 2);
    uint8_t palette[4][4];
    Colour565(c0, palette[0]);
    Colour565(c1, palette[1]);
    // DXT1 with c0 not above c1 uses three colours and a transparent black fourth entry; all other
    // formats always interpolate four opaque colours.
    const bool fourColours = format != D3DFMT_DXT1 || c0 > c1;
    for (int ch = 0; ch < 3; ++ch) {
        if (fourColours) {
            palette[2][ch] = static_cast<uint8_t>((2 * palette[0][ch] + palette[1][ch]) / 3);
            palette[3][ch] = static_cast<uint8_t>((palette[0][ch] + 2 * palette[1][ch]) / 3);
        } else {
            palette[2][ch] = static_cast<uint8_t>((palette[0][ch] + palette[1][ch]) / 2);
            palette[3][ch] = 0;
        }
    }
    palette[2][3] = 255;
    palette[3][3] = fourColours ? 255 : 0;
    const uint32_t indices = static_cast<uint32_t>(colourBlock[4]) | colourBlock[5] << 8 | colourBlock[6] << 16 |
                             static_cast<uint32_t>(colourBlock[7]) << 24;
    // Each pixel takes 2 bits of the 32-bit index word, lowest bits first, for pixels in row order
    // across the block.
    for (int i = 0; i < 16; ++i) std::memcpy(out + i * 4, palette[(indices >> (2 * i)) & 3], 4);

    if (format == D3DFMT_DXT2 || format == D3DFMT_DXT3) {
        // DXT2 and DXT3 store 4 bits of alpha per pixel, the low nibble of each byte first,
        // widened by 17.
        for (int i = 0; i < 16; ++i) out[i * 4 + 3] = Expand4((block[i / 2] >> ((i & 1) * 4)) & 0xF);
    } else if (format == D3DFMT_DXT4 || format == D3DFMT_DXT5) {
        const uint32_t a0 = block[0], a1 = block[1];
        uint8_t alpha[8] = {static_cast<uint8_t>(a0), static_cast<uint8_t>(a1)};
        if (a0 > a1) {
            // With a0 above a1 there are six interpolated values: a0 = 255 and a1 = 0 give 218 for
            // the first. Otherwise four are interpolated and the last two are fixed at 0 and 255.
            for (uint32_t i = 1; i < 7; ++i) alpha[i + 1] = static_cast<uint8_t>(((7 - i) * a0 + i * a1) / 7);
        } else {
            for (uint32_t i = 1; i < 5; ++i) alpha[i + 1] = static_cast<uint8_t>(((5 - i) * a0 + i * a1) / 5);
            alpha[6] = 0;
            alpha[7] = 255;
        }
        uint64_t bits = 0;
        // Gathers the 48 bits of 3-bit alpha indices that follow the two end values,
        // little-endian.
        for (int i = 0; i < 6; ++i) bits |= static_cast<uint64_t>(block[2 + i]) << (8 * i);
        for (int i = 0; i < 16; ++i) out[i * 4 + 3] = alpha[(bits >> (3 * i)) & 7];
    }
}

// Writes width * height BGRA pixels tightly packed; pitch is the source byte distance between
// rows, or between block rows for DXT.
bool DecodeToBgra(D3DFORMAT format, const uint8_t* source, uint32_t pitch, uint32_t width, uint32_t height,
                  uint8_t* out) {
    FormatInfo f;
    if (!DescribeFormat(format, &f) || f.depth) return false;
    if (f.blockBytes) {
        uint8_t pixels[64];
        for (uint32_t by = 0; by < RowCount(format, height); ++by) {
            // At least one block is decoded across even for widths under 4; pixels falling outside
            // width or height are dropped below.
            for (uint32_t bx = 0; bx < std::max<uint32_t>(1, (width + 3) / 4); ++bx) {
                DecodeDxtBlock(format, source + by * pitch + bx * f.blockBytes, pixels);
                for (uint32_t y = 0; y < 4; ++y) {
                    for (uint32_t x = 0; x < 4; ++x) {
                        const uint32_t px = bx * 4 + x, py = by * 4 + y;
                        if (px < width && py < height)
                            std::memcpy(out + (static_cast<size_t>(py) * width + px) * 4, pixels + (y * 4 + x) * 4, 4);
                    }
                }
            }
        }
        return true;
    }
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* row = source + static_cast<size_t>(y) * pitch;
        uint8_t* o = out + static_cast<size_t>(y) * width * 4;
        for (uint32_t x = 0; x < width; ++x, o += 4) {
            const uint8_t* p = row + x * f.bytesPerPixel;
            switch (format) {
            case D3DFMT_A8R8G8B8: std::memcpy(o, p, 4); break;
            // The X byte is ignored and alpha forced to 255.
            case D3DFMT_X8R8G8B8: std::memcpy(o, p, 3); o[3] = 255; break;
            case D3DFMT_R5G6B5: Colour565(Word(p), o); break;
            case D3DFMT_X1R5G5B5: case D3DFMT_A1R5G5B5: {
                const uint16_t w = Word(p);
                o[0] = Expand5(w & 0x1F); o[1] = Expand5((w >> 5) & 0x1F); o[2] = Expand5((w >> 10) & 0x1F);
                o[3] = format == D3DFMT_X1R5G5B5 || (w & 0x8000) ? 255 : 0;
                break;
            }
            case D3DFMT_A4R4G4B4: {
                const uint16_t w = Word(p);
                o[0] = Expand4(w & 0xF); o[1] = Expand4((w >> 4) & 0xF); o[2] = Expand4((w >> 8) & 0xF);
                o[3] = Expand4(w >> 12);
                break;
            }
            case D3DFMT_A8: o[0] = o[1] = o[2] = 0; o[3] = p[0]; break;
            case D3DFMT_L8: o[0] = o[1] = o[2] = p[0]; o[3] = 255; break;
            case D3DFMT_A8L8: o[0] = o[1] = o[2] = p[0]; o[3] = p[1]; break;
            // The first byte goes to red and the second to green, with blue and alpha fixed at
            // 255.
            case D3DFMT_V8U8: o[0] = 255; o[1] = p[1]; o[2] = p[0]; o[3] = 255; break;
            default: return false;
            }
        }
    }
    return true;
}

// Converts tightly packed BGRA to format rows pitch bytes apart; compressed and depth formats are
// refused.
bool EncodeFromBgra(D3DFORMAT format, const uint8_t* bgra, uint32_t width, uint32_t height, uint8_t* out,
                    uint32_t pitch) {
    FormatInfo f;
    if (!DescribeFormat(format, &f) || f.depth || f.blockBytes) return false;
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* row = out + static_cast<size_t>(y) * pitch;
        const uint8_t* s = bgra + static_cast<size_t>(y) * width * 4;
        for (uint32_t x = 0; x < width; ++x, s += 4) {
            uint8_t* p = row + x * f.bytesPerPixel;
            const uint8_t b = s[0], g = s[1], r = s[2], a = s[3];
            switch (format) {
            case D3DFMT_A8R8G8B8: std::memcpy(p, s, 4); break;
            case D3DFMT_X8R8G8B8: std::memcpy(p, s, 3); p[3] = 255; break;
            case D3DFMT_R5G6B5: PutWord(p, Narrow(r, 31) << 11 | Narrow(g, 63) << 5 | Narrow(b, 31)); break;
            // X1R5G5B5 always sets the unused top bit.
            case D3DFMT_X1R5G5B5: PutWord(p, 0x8000 | Narrow(r, 31) << 10 | Narrow(g, 31) << 5 | Narrow(b, 31)); break;
            case D3DFMT_A1R5G5B5:
                // Alpha is reduced to one bit: 128 and above is opaque.
                PutWord(p, (a >= 128 ? 0x8000 : 0) | Narrow(r, 31) << 10 | Narrow(g, 31) << 5 | Narrow(b, 31));
                break;
            case D3DFMT_A4R4G4B4:
                PutWord(p, Narrow(a, 15) << 12 | Narrow(r, 15) << 8 | Narrow(g, 15) << 4 | Narrow(b, 15));
                break;
            case D3DFMT_A8: p[0] = a; break;
            // Luminance uses weights 0.299, 0.587 and 0.114, scaled by 1000 and rounded: white
            // gives (255000 + 500) / 1000 = 255.
            case D3DFMT_L8: p[0] = static_cast<uint8_t>((r * 299 + g * 587 + b * 114 + 500) / 1000); break;
            case D3DFMT_A8L8: p[0] = static_cast<uint8_t>((r * 299 + g * 587 + b * 114 + 500) / 1000); p[1] = a; break;
            case D3DFMT_V8U8: p[0] = r; p[1] = g; break;
            default: return false;
            }
        }
    }
    return true;
}

} // namespace plat::gfx
