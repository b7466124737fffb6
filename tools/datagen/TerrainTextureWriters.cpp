/*
 * Builds the tile-set list text and two texel block files: layer alpha with 256 x 256 blocks and
 * shadow with 512 x 512 blocks. Both go through BlockFile, which writes a 16-byte header and then
 * one block per chunk. It asks the caller's function for each texel by chunk, x and y.
 */
#include "tools/datagen/TerrainTextureWriters.h"

#include "platform/core/ByteIO.h"

#include <cstdio>

namespace datagen {

namespace {

std::vector<uint8_t> BlockFile(const TerrainBlockHeader& header, uint32_t magic, uint32_t side,
                               const std::function<uint16_t(uint32_t, uint32_t, uint32_t)>& texel) {
    plat::ByteWriter w;
    // A negative blocks count means chunksPerSide squared. Any other count is used as given, even
    // if it differs from the header's chunk count.
    const uint64_t blocks = header.blocks < 0 ? uint64_t{header.chunksPerSide} * header.chunksPerSide
                                              : static_cast<uint64_t>(header.blocks);
    w.Data().reserve(16 + blocks * side * side * 2);
    // A zero magic in the header takes the file kind's default.
    w.U32(header.magic ? header.magic : magic);
    w.U32(header.version);
    w.U32(header.chunksPerSide);
    w.U32(header.word);
    for (uint32_t chunk = 0; chunk < blocks; ++chunk)
        for (uint32_t y = 0; y < side; ++y)
            for (uint32_t x = 0; x < side; ++x) w.U16(texel(chunk, x, y));
    return std::move(w.Data());
}

} // namespace

std::string TileSetListText(const std::vector<TileSetEntry>& entries) {
    std::string text;
    for (const TileSetEntry& e : entries) {
        char numbers[64];
        // Each line is the name and its four values separated by single spaces, ending in LF.
        snprintf(numbers, sizeof numbers, " %u %u %u %u\n", e.values[0], e.values[1], e.values[2], e.values[3]);
        text += e.name + numbers;
    }
    return text;
}

std::vector<uint8_t> LayerAlphaBytes(const TerrainBlockHeader& header, const LayerTexel& texel) {
    return BlockFile(header, 0x414C545A, 256, texel);
}

std::vector<uint8_t> ShadowBytes(const TerrainBlockHeader& header, const ShadowTexel& texel) {
    return BlockFile(header, 0x4853545A, 512, texel);
}

} // namespace datagen
