#pragma once
#include "Engine/scene/TerrainFile.h"
#include "platform/core/Result.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// The per-chunk texture files of a landscape: the layer alpha file ("ZTLA", 256 x 256 texels of four 4-bit
// weights per chunk) and the shadow file ("ZTSH", 512 x 512 A1R5G5B5 texels per chunk). A 16-byte header
// {magic, version 100, chunks per side, word} and one block per chunk in chunk-index order; the file stays
// open while the scene is loaded and a chunk's block is read when the chunk comes near.
class CZPH_TerrainBlockFile {
public:
    struct Format {
        uint32_t magic;
        size_t blockSize;
        // A fourth header word of 2 lets the file's chunk count differ from the terrain's.
        bool countMayDiffer;
    };
    static constexpr size_t kHeaderSize = 16;
    static constexpr uint32_t kVersion = 100;
    static constexpr uint32_t kCountMayDifferWord = 2;
    static constexpr uint32_t kLayerSide = 256;
    static constexpr uint32_t kShadowSide = 512;
    static constexpr size_t kShadowRowBytes = kShadowSide * 2;
    static constexpr Format kLayers{0x414C545A, kLayerSide * kLayerSide * 2, false};      // "ZTLA", 131072
    static constexpr Format kShadows{0x4853545A, kShadowSide * kShadowRowBytes, true};    // "ZTSH", 524288

    CZPH_TerrainBlockFile() = default;
    CZPH_TerrainBlockFile(const CZPH_TerrainBlockFile&) = delete;
    CZPH_TerrainBlockFile& operator=(const CZPH_TerrainBlockFile&) = delete;

    // 0, or E_FAIL with Error() saying why: the file does not open, its magic or version is not the format's,
    // or its chunk count is not the terrain's (unless the format and the header allow it). Whatever was open
    // before is closed first.
    plat::HRESULT Open(const char* path, const Format& format, uint32_t chunksPerSide);
    plat::HRESULT Open(std::unique_ptr<CZPH_TerrainSource> source, const Format& format, uint32_t chunksPerSide);
    void Close();
    bool IsOpen() const { return m_source != nullptr; }
    const std::string& Error() const { return m_error; }
    uint32_t FileChunksPerSide() const { return m_fileChunks; }

    // The block of the terrain's chunk, whole, into out (the format's block size). E_FAIL when the file is
    // closed, the chunk is not on the terrain or its block does not lie wholly inside the file.
    plat::HRESULT ReadBlock(uint32_t chunk, uint8_t* out);

    // Layer k's weights of a layer block as 256 rows of A4R4G4B4 texels: white, alpha the 4-bit weight.
    // Rows go pitch bytes apart (at least 512).
    static void UnpackLayer(const uint8_t* block, uint32_t layer, uint8_t* texels, size_t pitch);
    // A shadow block's 512 rows of 1024 bytes, rows pitch bytes apart (at least 1024).
    static void CopyShadowRows(const uint8_t* block, uint8_t* texels, size_t pitch);

private:
    plat::HRESULT Fail(const char* error);

    std::unique_ptr<CZPH_TerrainSource> m_source;
    Format m_format{0, 0, false};
    std::string m_error;
    uint32_t m_chunks = 0;                      // the terrain's, per side
    uint32_t m_fileChunks = 0;
};
