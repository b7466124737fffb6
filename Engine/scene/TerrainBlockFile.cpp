/*
 * Opens a per-chunk texture file through a terrain source, checks its 16-byte header against a
 * format, and reads fixed-size blocks addressed by chunk index; two static helpers turn a block's
 * bytes into texture rows. Open must succeed before ReadBlock returns anything, and every header
 * failure goes through Fail, which closes the source and keeps the reason for Error(). The chunk
 * count kept for addressing is the terrain's, not the file's.
 */
#include "Engine/scene/TerrainBlockFile.h"

#include "platform/core/ByteIO.h"

#include <cstdio>
#include <cstring>

plat::HRESULT CZPH_TerrainBlockFile::Open(const char* path, const Format& format, uint32_t chunksPerSide) {
    std::unique_ptr<CZPH_TerrainSource> source = OpenTerrainSource(path);
    if (!source) return Fail("does not open");
    return Open(std::move(source), format, chunksPerSide);
}

plat::HRESULT CZPH_TerrainBlockFile::Open(std::unique_ptr<CZPH_TerrainSource> source, const Format& format,
                                          uint32_t chunksPerSide) {
    Close();
    m_source = std::move(source);
    m_format = format;
    uint8_t header[kHeaderSize];
    // A file shorter than the 16-byte header fails here, before any word is read.
    if (!m_source->ReadAt(0, header, sizeof header)) return Fail("has no header");
    plat::ByteReader r(header, sizeof header);
    const uint32_t magic = r.U32();
    const uint32_t version = r.U32();
    m_fileChunks = r.U32();
    const uint32_t word = r.U32();
    // Both the magic and the version: a file of another kind whose second word is 100 is not taken.
    if (magic != format.magic || version != kVersion) return Fail("is not of its kind or version");
    // For example, a file of 8 chunks per side on a 16-per-side terrain is refused as a layer
    // file. As a shadow file it is accepted only when its fourth word is 2; blocks past its end
    // then fail later in ReadBlock.
    if (m_fileChunks != chunksPerSide && !(format.countMayDiffer && word == kCountMayDifferWord))
        return Fail("has another chunk count than the terrain");
    m_chunks = chunksPerSide;
    return plat::S_OK;
}

void CZPH_TerrainBlockFile::Close() {
    m_source.reset();
    m_error.clear();
    m_chunks = 0;
    m_fileChunks = 0;
}

plat::HRESULT CZPH_TerrainBlockFile::ReadBlock(uint32_t chunk, uint8_t* out) {
    // The bound is the terrain's square: with 16 per side, chunks 0 to 255 pass. Chunk 3 of a
    // shadow file starts at 16 + 3 * 524288; the 64-bit product keeps large offsets from wrapping.
    if (!m_source || chunk >= m_chunks * m_chunks) return plat::E_FAIL;
    // A file whose count differs may end before the terrain's chunk: only whole blocks are read.
    return m_source->ReadAt(kHeaderSize + uint64_t{chunk} * m_format.blockSize, out, m_format.blockSize)
               ? plat::S_OK
               : plat::E_FAIL;
}

void CZPH_TerrainBlockFile::UnpackLayer(const uint8_t* block, uint32_t layer, uint8_t* texels, size_t pitch) {
    // Each 16-bit little-endian word holds layer k in bits 4k to 4k+3. For layer 2 the shift is 8,
    // so bytes 0x30, 0x0A give packed 0x0A30, alpha 0xA, and texel bytes 0xFF, 0xAF.
    const uint32_t shift = layer * 4;
    for (uint32_t y = 0; y < kLayerSide; ++y) {
        const uint8_t* from = block + size_t{y} * kLayerSide * 2;
        uint8_t* to = texels + y * pitch;
        for (uint32_t x = 0; x < kLayerSide; ++x) {
            const uint32_t packed = from[2 * x] | from[2 * x + 1] << 8;
            const uint32_t alpha = packed >> shift & 0xF;
            to[2 * x] = 0xFF;
            to[2 * x + 1] = static_cast<uint8_t>(alpha << 4 | 0xF);
        }
    }
}

void CZPH_TerrainBlockFile::CopyShadowRows(const uint8_t* block, uint8_t* texels, size_t pitch) {
    // When the texture's rows are exactly 1024 bytes apart, they are contiguous like the block, so
    // one copy of the whole block does.
    if (pitch == kShadowRowBytes) {
        std::memcpy(texels, block, kShadows.blockSize);
        return;
    }
    for (uint32_t y = 0; y < kShadowSide; ++y) std::memcpy(texels + y * pitch, block + y * kShadowRowBytes, kShadowRowBytes);
}

plat::HRESULT CZPH_TerrainBlockFile::Fail(const char* error) {
    Close();
    m_error = error;
    return plat::E_FAIL;
}
