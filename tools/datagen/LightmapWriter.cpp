/*
 * Builds ZPLM lightmap files from ARGB images. Each image becomes RGBA bytes that libsquish
 * compresses to DXT3 inside a DDS, and it is also reduced to A1R5G5B5, either as a DDS or as raw
 * texels. The record writers frame these blobs with 32-bit lengths, and LightmapFileBytes writes
 * the header and then the records. LightmapFile chooses the record layout by version, and
 * WriteLightmapFile saves the version 101 bytes to disk.
 */
#include "tools/datagen/LightmapWriter.h"

#include "platform/core/ByteIO.h"
#include "tools/datagen/ImageWriters.h"

#include <squish.h>

#include <cstdio>

using plat::ByteWriter;

namespace datagen {

LightmapImage SolidLightmap(uint32_t size, uint32_t argb) {
    return {size, std::vector<uint32_t>(static_cast<size_t>(size) * size, argb)};
}

std::vector<uint8_t> Dxt3Dds(const LightmapImage& image) {
    std::vector<uint8_t> rgba;
    rgba.reserve(image.pixels.size() * 4);
    // libsquish takes red, green, blue and alpha bytes in that order, so each 0xAARRGGBB word is
    // split and reordered.
    for (uint32_t p : image.pixels)
        rgba.insert(rgba.end(), {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p),
                                 static_cast<uint8_t>(p >> 24)});
    const auto edge = static_cast<int>(image.size);
    // The output is sized by libsquish itself: an 8 x 8 DXT3 image is 4 blocks of 16 bytes, so 64.
    std::vector<uint8_t> blocks(static_cast<size_t>(squish::GetStorageRequirements(edge, edge, squish::kDxt3)));
    squish::CompressImage(rgba.data(), edge, edge, blocks.data(), squish::kDxt3);
    return DdsBytes(DdsFile(DdsPixelFormatOf(plat::D3DFMT_DXT3), image.size, image.size, 1, std::move(blocks)));
}

std::vector<uint8_t> A1R5G5B5Texels(const LightmapImage& image) {
    ByteWriter o;
    for (uint32_t p : image.pixels) {
        // Alpha becomes a single bit: 128 and above set it.
        const uint32_t a = (p >> 24) >= 128 ? 1 : 0;
        // Takes bits 23 to 19, 15 to 11 and 7 to 3. For 0xFF80FF00 that is a = 1, r = 16, g = 31,
        // b = 0, giving 0xC3E0.
        o.U16(static_cast<uint16_t>(a << 15 | ((p >> 19) & 0x1F) << 10 | ((p >> 11) & 0x1F) << 5 | ((p >> 3) & 0x1F)));
    }
    return o.Data();
}

std::vector<uint8_t> A1R5G5B5Dds(const LightmapImage& image) {
    return DdsBytes(DdsFile(DdsPixelFormatOf(plat::D3DFMT_A1R5G5B5), image.size, image.size, 1, A1R5G5B5Texels(image)));
}

namespace {

void Blob(ByteWriter& o, const std::vector<uint8_t>& bytes) {
    // Each blob goes out as a 32-bit byte length followed by the bytes.
    o.U32(static_cast<uint32_t>(bytes.size()));
    o.Bytes(bytes.data(), bytes.size());
}

} // namespace

std::vector<uint8_t> LightmapRecord101(const std::vector<uint8_t>& first, const std::vector<uint8_t>& second) {
    ByteWriter o;
    Blob(o, first);
    Blob(o, second);
    return o.Data();
}

std::vector<uint8_t> LightmapRecord100(const std::vector<uint8_t>& first, const std::vector<uint8_t>& texels) {
    ByteWriter o;
    Blob(o, first);
    o.Bytes(texels.data(), texels.size());
    return o.Data();
}

std::vector<uint8_t> LightmapFileBytes(const LightmapHeader& header, const std::vector<std::vector<uint8_t>>& records) {
    ByteWriter o;
    // The header is 28 bytes: magic, version, count and size, 8 zero bytes, then value.
    o.Bytes(header.magic, sizeof header.magic);
    o.U32(header.version);
    o.U32(header.count);
    o.U32(header.size);
    o.Zeros(8);
    o.U32(header.value);
    for (const auto& record : records) o.Bytes(record.data(), record.size());
    return o.Data();
}

std::vector<uint8_t> LightmapFile(const std::vector<LightmapImage>& images, uint32_t value, uint32_t version) {
    LightmapHeader header;
    header.version = version;
    header.count = static_cast<uint32_t>(images.size());
    // The edge comes from the first image alone; the others are not compared with it.
    header.size = images.empty() ? 0 : images.front().size;
    header.value = value;
    std::vector<std::vector<uint8_t>> records;
    for (const LightmapImage& image : images)
        records.push_back(version == 100 ? LightmapRecord100(Dxt3Dds(image), A1R5G5B5Texels(image))
                                         : LightmapRecord101(Dxt3Dds(image), A1R5G5B5Dds(image)));
    return LightmapFileBytes(header, records);
}

int32_t WriteLightmapFile(const std::vector<LightmapImage>& images, uint32_t value, const std::string& path) {
    // An empty list fails before any file is created.
    if (images.empty()) return -1;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return -1;
    const std::vector<uint8_t> bytes = LightmapFile(images, value);
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose is checked too, because flushing the buffered write can fail there.
    return std::fclose(file) == 0 && written ? 0 : -1;
}

} // namespace datagen
