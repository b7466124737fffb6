// The texture files of a terrain as they may be found: a tile-set list reads whole entries or none; a layer
// alpha or shadow file opens only with its own header and reads only whole blocks of the terrain's chunks.
#include "Engine/scene/TerrainBlockFile.h"
#include "Engine/scene/TileSetList.h"
#include "tests/Engine/scene/TerrainDoubles.h"
#include "tools/datagen/TerrainTextureWriters.h"

#include "FuzzSeeds.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // Byte 0: bit 0 the tile-set list, else bit 1 the shadow file or the layer file; byte 1 the terrain's
    // chunks per side (0 to 3). The rest is the file.
    const char* text = reinterpret_cast<const char*>(data + 2);
    if (data[0] & 1) {
        CZPH_TileSetList list;
        const plat::HRESULT result = list.Parse(text, size - 2);
        if (result != plat::S_OK && (result != plat::E_FAIL || list.Count() != 0)) std::abort();
        for (const CZPH_TileSetList::Entry& entry : list.Entries())
            if (entry.name.size() > 255) std::abort();
        return 0;
    }
    const CZPH_TerrainBlockFile::Format& format =
        (data[0] & 2) ? CZPH_TerrainBlockFile::kShadows : CZPH_TerrainBlockFile::kLayers;
    const uint32_t chunks = data[1] & 3;
    CZPH_TerrainBlockFile file;
    const plat::HRESULT opened =
        file.Open(std::make_unique<MemoryTerrain>(std::vector<uint8_t>(data + 2, data + size)), format, chunks);
    if (opened != plat::S_OK && (opened != plat::E_FAIL || file.IsOpen())) std::abort();
    std::vector<uint8_t> block(format.blockSize);
    for (uint32_t chunk = 0; chunk <= chunks * chunks; ++chunk) {
        const plat::HRESULT read = file.ReadBlock(chunk, block.data());
        const bool whole = opened == plat::S_OK && chunk < chunks * chunks &&
                           16 + (chunk + 1) * uint64_t{format.blockSize} <= size - 2;
        if ((read == plat::S_OK) != whole) std::abort();
    }
    return 0;
}

// A tile-set list, and short layer and shadow files whose headers pass (their blocks are cut off).
std::vector<std::vector<uint8_t>> FuzzSeeds() {
    const std::string list = datagen::TileSetListText({{"grass.dds", {1, 2, 3, 4}}, {"rock.dds", {5, 6, 7, 8}}});
    std::vector<uint8_t> layers = datagen::LayerAlphaBytes({0, 100, 1, 0, 1}, [](uint32_t, uint32_t x, uint32_t) {
        return static_cast<uint16_t>(x * 0x111);
    });
    layers.resize(64);
    std::vector<uint8_t> shadows = datagen::ShadowBytes({0, 100, 2, 2, 0}, [](uint32_t, uint32_t, uint32_t) {
        return uint16_t{0x7FFF};
    });
    return {SeedAfter({1, 0}, std::vector<uint8_t>(list.begin(), list.end())), SeedAfter({0, 1}, layers),
            SeedAfter({2, 1}, shadows)};
}
