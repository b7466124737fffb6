/*
 * Builds small DDS, TGA and BMP files in memory for reader tests by appending header fields in
 * file order through a ByteWriter, then the caller's data as given. The pixel bytes must already
 * be in the file's layout: TGA run-length packets and BMP row padding are the caller's to make.
 * Each builder returns a new byte vector.
 */
#pragma once
#include "platform/core/ByteIO.h"
#include <cstdint>
#include <vector>

// Small image files built by code for the readers' tests.
namespace imagefiles {

// Height is written before width, as the DDS header stores them; the flag word gains an extra bit
// only when more than one level is declared, and the level data follows the header unchanged.
inline std::vector<uint8_t> Dds(uint32_t w, uint32_t h, uint32_t mips, uint32_t pfFlags, uint32_t fourCc, uint32_t bits,
                                uint32_t r, uint32_t g, uint32_t b, uint32_t a, const std::vector<uint8_t>& data) {
    plat::ByteWriter o;
    o.Bytes("DDS ", 4);
    o.U32(124);
    o.U32(0x1007 | (mips > 1 ? 0x20000 : 0));
    o.U32(h);
    o.U32(w);
    o.U32(0);
    o.U32(0);
    o.U32(mips);
    o.Zeros(44);
    o.U32(32);
    o.U32(pfFlags);
    o.U32(fourCc);
    o.U32(bits);
    o.U32(r); o.U32(g); o.U32(b); o.U32(a);
    o.U32(0x1000);
    o.Zeros(16);
    o.Bytes(data.data(), data.size());
    return o.Data();
}

// Uncompressed (type 2) or run-length (type 10) true colour, with an ID field and an unused colour map.
inline std::vector<uint8_t> Tga(uint16_t w, uint16_t h, uint8_t bits, uint8_t descriptor, const std::vector<uint8_t>& pixels,
                                uint8_t type = 2, const char* id = "id!", uint16_t mapLength = 2) {
    plat::ByteWriter o;
    // The ID length comes from the C string, so the default "id!" adds three bytes the reader must
    // skip.
    const uint8_t idLength = static_cast<uint8_t>(std::char_traits<char>::length(id));
    o.U8(idLength);
    // Any nonzero map length marks a colour map present; entries are 24-bit, so mapLength entries
    // take mapLength * 3 zero bytes after the ID.
    o.U8(mapLength ? 1 : 0);
    o.U8(type);
    o.U16(0);
    o.U16(mapLength);
    o.U8(mapLength ? 24 : 0);
    o.U16(0); o.U16(0);
    o.U16(w); o.U16(h);
    o.U8(bits);
    o.U8(descriptor);
    o.Bytes(id, idLength);
    o.Zeros(static_cast<size_t>(mapLength) * 3);
    o.Bytes(pixels.data(), pixels.size());
    return o.Data();
}

inline std::vector<uint8_t> Bmp(int32_t w, int32_t h, uint16_t bits, const std::vector<uint8_t>& rows,
                                const std::vector<uint8_t>& palette = {}) {
    plat::ByteWriter o;
    // 54 bytes come before the palette: 14 of file header (two magic bytes and three 4-byte
    // fields) and the 40-byte info header written below.
    const uint32_t offset = 54 + static_cast<uint32_t>(palette.size());
    o.U8('B'); o.U8('M');
    o.U32(offset + static_cast<uint32_t>(rows.size()));
    o.U32(0);
    o.U32(offset);
    o.U32(40);
    // h keeps its sign, so a negative height marks rows stored from the top.
    o.I32(w); o.I32(h);
    o.U16(1); o.U16(bits);
    o.U32(0); o.U32(static_cast<uint32_t>(rows.size()));
    o.U32(0); o.U32(0);
    // Palette entries are 4 bytes each, so the count is the palette size over 4.
    o.U32(static_cast<uint32_t>(palette.size() / 4));
    o.U32(0);
    o.Bytes(palette.data(), palette.size());
    o.Bytes(rows.data(), rows.size());
    return o.Data();
}

} // namespace imagefiles
