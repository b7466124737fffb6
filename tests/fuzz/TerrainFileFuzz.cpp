// A terrain file as it may be found: Open takes any header and tail, reads nothing outside the file and
// answers 0 or E_FAIL; an open file keeps whole tile records for its side and at most four layers, and a
// chunk on its grid reads whole.
#include "Engine/scene/TerrainFile.h"
#include "tests/Engine/scene/TerrainDoubles.h"
#include "tools/datagen/TerrainFileWriter.h"

#include "FuzzSeeds.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // Byte 0: bit 0 puts the side's vertex blocks (zeros) after the header, so the tile records and the
    // trailer come from the input; bit 1 reads the chunk byte 1 names. The rest is the file.
    std::vector<uint8_t> bytes(data + 2, data + size);
    uint64_t gap = 0;
    if ((data[0] & 1) && bytes.size() >= CZPH_TerrainFile::kHeaderSize) {
        const uint32_t side = bytes[12] | bytes[13] << 8 | bytes[14] << 16 | static_cast<uint32_t>(bytes[15]) << 24;
        if (side <= CZPH_TerrainFile::kMaxTilesPerSide) gap = CZPH_TerrainFile::BlocksSize(side);
    }
    CZPH_TerrainFile file;
    const plat::HRESULT opened =
        file.Open(std::make_unique<MemoryTerrain>(std::move(bytes), CZPH_TerrainFile::kHeaderSize, gap));
    if (opened != plat::S_OK && opened != plat::E_FAIL) std::abort();
    if (opened == plat::E_FAIL) {
        if (file.IsOpen() || !file.Tiles().empty() || file.Error().empty()) std::abort();
        return 0;
    }
    const uint32_t side = file.TilesPerSide();
    if (side == 0 || side % 12 != 0 || file.Tiles().size() != uint64_t{side} * side) std::abort();
    if (file.Layers().size() > CZPH_TerrainFile::kLayerSlots || file.Layers().size() > file.LayerCount()) std::abort();
    if (data[0] & 2) {
        std::vector<CZPH_TerrainRenderVertex> vertices(CZPH_TerrainFile::kChunkVertices);
        const uint32_t chunks = file.ChunksPerSide() * file.ChunksPerSide();
        const plat::HRESULT read = file.ReadChunkVertices(data[1], vertices.data());
        if ((read == plat::S_OK) != (data[1] < chunks)) std::abort();
    }
    return 0;
}

// Both layouts with their trailers, the vertex blocks taken out (bit 0 puts them back), and one whole file.
std::vector<std::vector<uint8_t>> FuzzSeeds() {
    std::vector<std::vector<uint8_t>> seeds;
    datagen::TerrainFileDesc single;
    single.detailName = "detail.dds";
    single.tiles.assign(144, datagen::TerrainTile{3, 2, {0xFF, 0xFF, 0xFF, 0xFF}, 1, {1200.0f, 7680.0f, 1200.0f}});
    datagen::TerrainFileDesc layered;
    layered.version = 101;
    layered.layers = {{"grass.dds", 4.0f}, {"rock.dds", 2.0f}, {"sand.dds", 1.0f}, {"snow.dds", 3.0f}, {"mud.dds", 1.0f}};
    for (const datagen::TerrainFileDesc& desc : {single, layered}) {
        std::vector<uint8_t> file = datagen::TerrainFileBytes(desc);
        file.erase(file.begin() + CZPH_TerrainFile::kHeaderSize,
                   file.begin() + CZPH_TerrainFile::kHeaderSize + CZPH_TerrainFile::kChunkBlockSize);
        seeds.push_back(SeedAfter({3, 0}, file));
        seeds.push_back(SeedAfter({1, 1}, file));
    }
    return seeds;
}
