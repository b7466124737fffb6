#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The portal scene's "ZPLM" lightmap file: a 28-byte header and one record per lightmap. Version 101 stores
// each lightmap as a DXT3 DDS file and an A1R5G5B5 one, each after its length; version 100 stores one DDS
// file after its length and then the A1R5G5B5 texels raw. The record writers and the header are separate
// so a test can also write a file that lies about itself.
namespace datagen {

// A square image of 0xAARRGGBB pixels, rows from the top.
struct LightmapImage {
    uint32_t size = 0;
    std::vector<uint32_t> pixels;
};
// An image whose every pixel is the same.
LightmapImage SolidLightmap(uint32_t size, uint32_t argb);

// The image block-compressed as DXT3 (libsquish), one level, in a DDS file.
std::vector<uint8_t> Dxt3Dds(const LightmapImage& image);
// The image as A1R5G5B5: alpha set from 128 up, each colour's top five bits.
std::vector<uint8_t> A1R5G5B5Texels(const LightmapImage& image);
std::vector<uint8_t> A1R5G5B5Dds(const LightmapImage& image);

// A record: the length of the first blob and the blob; then, for version 101, the second blob after its
// length, and for version 100 the raw texels.
std::vector<uint8_t> LightmapRecord101(const std::vector<uint8_t>& first, const std::vector<uint8_t>& second);
std::vector<uint8_t> LightmapRecord100(const std::vector<uint8_t>& first, const std::vector<uint8_t>& texels);

struct LightmapHeader {
    char magic[4] = {'Z', 'P', 'L', 'M'};
    uint32_t version = 101;
    uint32_t count = 0;
    uint32_t size = 0;     // the edge of every lightmap, in texels
    uint32_t value = 0;    // the header's last word, kept by the reader
};
std::vector<uint8_t> LightmapFileBytes(const LightmapHeader& header, const std::vector<std::vector<uint8_t>>& records);

// The whole file of the images as a lighting tool writes it: version 101, DXT3 and A1R5G5B5 blobs, or
// version 100 with a DXT3 blob and raw texels.
std::vector<uint8_t> LightmapFile(const std::vector<LightmapImage>& images, uint32_t value, uint32_t version = 101);
// Writes version 101 to a file: 0, or -1 for an empty image list or a file that cannot be opened.
int32_t WriteLightmapFile(const std::vector<LightmapImage>& images, uint32_t value, const std::string& path);

} // namespace datagen
