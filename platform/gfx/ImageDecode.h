#pragma once
#include "platform/gfx/D3D9Types.h"
#include <cstddef>
#include <cstdint>
#include <vector>

// Image files read from memory: DDS (compressed and plain formats, with their mip levels), TGA (true colour,
// grey, run-length), BMP (8, 24 and 32 bits) and JPEG. Every reader checks each size against the bytes it has
// and refuses a short or inconsistent file.
namespace plat::gfx {

enum class ImageFileType { Bmp = 0, Jpg = 1, Tga = 2, Png = 3, Dds = 4 };

struct DecodedImage {
    ImageFileType type = ImageFileType::Bmp;
    D3DFORMAT fileFormat = D3DFMT_UNKNOWN;   // the format the file stores
    D3DFORMAT format = D3DFMT_UNKNOWN;       // the format of `levels`: a DDS format as stored, else A8R8G8B8
    uint32_t width = 0, height = 0;
    std::vector<std::vector<uint8_t>> levels;   // top level first, rows tightly packed
};

bool DecodeImageFile(const void* data, size_t size, DecodedImage* out);

inline constexpr uint32_t kMaxImageSide = 16384;
// The device's largest texture side. A JPEG is also held to it, and to a total of pixels: its library
// makes up missing data, so the bytes of the file do not bound what it decodes.
inline constexpr uint32_t kMaxTextureSide = 8192;
inline constexpr uint64_t kMaxJpegPixels = uint64_t{1} << 24;

} // namespace plat::gfx
