#pragma once
#include "platform/gfx/D3D9Types.h"
#include <cstddef>
#include <cstdint>

// Layout of the formats the layer stores: row pitch, rows, block decoding and conversion to 32-bit pixels
// (bytes blue, green, red, alpha, as A8R8G8B8 lies in memory).
namespace plat::gfx {

struct FormatInfo {
    uint32_t bytesPerPixel = 0;   // 0 for block-compressed formats
    uint32_t blockBytes = 0;      // bytes per 4 x 4 block, 0 for plain formats
    bool depth = false;
};

// False for a format the layer does not store.
bool DescribeFormat(D3DFORMAT format, FormatInfo* info);
bool IsCompressed(D3DFORMAT format);
uint32_t RowPitch(D3DFORMAT format, uint32_t width);        // bytes per row (per row of blocks when compressed)
uint32_t RowCount(D3DFORMAT format, uint32_t height);       // rows (rows of blocks when compressed)
size_t ImageBytes(D3DFORMAT format, uint32_t width, uint32_t height);

// One 4 x 4 block of DXT1 to DXT5 into 16 pixels of 4 bytes, row by row.
void DecodeDxtBlock(D3DFORMAT format, const uint8_t* block, uint8_t* out);

// A whole image into tightly packed 32-bit pixels; false for a format without colour (depth, unknown).
bool DecodeToBgra(D3DFORMAT format, const uint8_t* source, uint32_t pitch, uint32_t width, uint32_t height,
                  uint8_t* out);
// Tightly packed 32-bit pixels into a plain (not compressed) format at the given pitch; false otherwise.
bool EncodeFromBgra(D3DFORMAT format, const uint8_t* bgra, uint32_t width, uint32_t height, uint8_t* out,
                    uint32_t pitch);

} // namespace plat::gfx
