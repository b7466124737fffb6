#pragma once
#include "platform/gfx/D3D9Types.h"
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Image files the client reads: DDS (block-compressed and plain formats with their mip levels), TGA (true
// colour and grey, raw or run-length) and BMP (8-bit paletted, 24 and 32 bits). Pixels are given as the
// file stores them; the writers lay out headers and nothing else, so a test can also write a file that
// lies about itself.
namespace datagen {

// The DDS pixel-format record: flags, four-character code, bit count and the red, green, blue and alpha
// masks (the luminance mask in the red one, U and V in red and green for bump maps).
struct DdsPixelFormat {
    uint32_t flags = 0;
    uint32_t fourCc = 0;
    uint32_t bits = 0;
    uint32_t red = 0, green = 0, blue = 0, alpha = 0;
};

inline constexpr uint32_t kDdpfAlphaPixels = 0x1, kDdpfAlpha = 0x2, kDdpfFourCc = 0x4, kDdpfRgb = 0x40,
                          kDdpfLuminance = 0x20000, kDdpfBumpDuDv = 0x80000;
inline constexpr uint32_t kDdsCaps2CubeMap = 0x200, kDdsCaps2Volume = 0x200000;

// The record of DXT1 to DXT5, A8R8G8B8, X8R8G8B8, R5G6B5, X1R5G5B5, A1R5G5B5, A4R4G4B4, A8, L8, A8L8 and
// V8U8; an empty record for any other format.
DdsPixelFormat DdsPixelFormatOf(plat::D3DFORMAT format);
// Bytes of one level: 8 or 16 per 4 x 4 block for DXT, else width x height x bytes per pixel.
size_t DdsLevelBytes(plat::D3DFORMAT format, uint32_t width, uint32_t height);

struct DdsFile {
    DdsFile(const DdsPixelFormat& format, uint32_t width, uint32_t height, uint32_t mipCount, std::vector<uint8_t> data)
        : width(width), height(height), mipCount(mipCount), pixelFormat(format), data(std::move(data)) {}

    uint32_t width, height;
    uint32_t mipCount;                          // the header's count; the data need not hold as many
    DdsPixelFormat pixelFormat;
    std::optional<uint32_t> pitchOrLinearSize;  // default: the top level's bytes (DXT) or row bytes
    uint32_t caps2 = 0;                          // cube-map or volume bits
    std::vector<uint8_t> data;                  // the levels, top first, as stored
};
std::vector<uint8_t> DdsBytes(const DdsFile& file);

inline constexpr uint8_t kTgaTrueColour = 2, kTgaGrey = 3, kTgaRunLengthTrueColour = 10, kTgaRunLengthGrey = 11;
inline constexpr uint8_t kTgaTopDown = 0x20;   // in the descriptor, above the alpha-bit count

struct TgaFile {
    TgaFile(uint16_t width, uint16_t height, uint8_t bitsPerPixel, uint8_t descriptor, std::vector<uint8_t> pixels,
            std::string id = "", std::vector<uint8_t> colourMap = {}, uint8_t imageType = kTgaTrueColour)
        : imageType(imageType), width(width), height(height), bitsPerPixel(bitsPerPixel), descriptor(descriptor),
          id(std::move(id)), colourMap(std::move(colourMap)), pixels(std::move(pixels)) {}

    uint8_t imageType;
    uint16_t width, height;
    uint8_t bitsPerPixel;
    uint8_t descriptor;                      // alpha bits in the low four, kTgaTopDown for rows from the top
    std::string id;                          // the ID field, at most 255 bytes
    std::vector<uint8_t> colourMap;          // entries of colourMapBits each; a map is present when not empty
    uint8_t colourMapBits = 24;
    std::vector<uint8_t> pixels;             // as stored: pixels, or packets for the run-length types
};
std::vector<uint8_t> TgaBytes(const TgaFile& file);
// Run-length packets of pixels of bytesPerPixel each: equal neighbours as run packets, the rest as raw
// packets, at most 128 pixels a packet.
std::vector<uint8_t> TgaRunLengthPackets(const std::vector<uint8_t>& pixels, uint32_t bytesPerPixel);

struct BmpFile {
    BmpFile(int32_t width, int32_t height, uint16_t bitsPerPixel, std::vector<uint8_t> rows, std::vector<uint8_t> palette = {},
            uint32_t compression = 0)
        : width(width), height(height), bitsPerPixel(bitsPerPixel), compression(compression), palette(std::move(palette)),
          rows(std::move(rows)) {}

    int32_t width;
    int32_t height;                          // negative for rows stored from the top
    uint16_t bitsPerPixel;
    uint32_t compression;
    std::vector<uint8_t> palette;            // blue, green, red, 0 per entry (8-bit files)
    std::vector<uint8_t> rows;               // as stored, each row padded to four bytes
};
std::vector<uint8_t> BmpBytes(const BmpFile& file);
// Rows of packed pixels padded to four bytes each, as BMP stores them.
std::vector<uint8_t> BmpPaddedRows(const std::vector<uint8_t>& packed, uint32_t width, uint32_t height, uint32_t bytesPerPixel);

} // namespace datagen
