#pragma once
#include "Engine/core/MathLib.h"
#include "Engine/scene/TerrainBlockFile.h"
#include "Engine/scene/TerrainGrid.h"
#include "Engine/scene/TerrainTexturePool.h"
#include "platform/core/Result.h"

#include <cstdint>
#include <vector>

class CZPH_Renderer;
struct CZPH_Texture;

// The per-chunk textures of a landscape: the shadow texture (from the "ZTSH" file) and the four layer alpha
// textures (from the "ZTLA" file), lent by their pools to the chunks near the camera. A chunk that leaves
// the refresh reach gives its entries back, so a pool of 16 serves a terrain of any size.
class CZPH_TerrainChunkTextures {
public:
    static constexpr uint32_t kLayers = 4;
    static constexpr uint32_t kPoolEntries = 16;
    static constexpr float kRefreshReach = 19000.0f;
    static constexpr uint32_t kLayerFormat = 26;                 // A4R4G4B4
    static constexpr uint32_t kShadowFormat = 25;                // A1R5G5B5

    struct Chunk {
        CZPH_Texture* shadow = nullptr;
        CZPH_Texture* layers[kLayers] = {};
    };

    explicit CZPH_TerrainChunkTextures(const CZPH_TerrainGrid& grid) : m_grid(grid) {}

    // The renderer the pools make their textures with, and one empty record per chunk of the grid.
    void Reset(CZPH_Renderer* renderer);
    // Opens the file and builds its pools (the layer pools 256 x 256, the shadow pool 512 x 512, 16 each).
    plat::HRESULT ReadLayerFile(const char* path);
    plat::HRESULT ReadShadowFile(const char* path);
    // Fills a chunk's textures from its block, unless its entries are still in use. E_FAIL without the
    // file, for a chunk off the terrain, when no entry is left or the block does not read whole.
    plat::HRESULT LoadChunkLayers(int32_t column, int32_t row);
    plat::HRESULT LoadChunkShadow(int32_t column, int32_t row);
    // The chunks within the reach of the camera in x and z keep or get their textures; the others give theirs
    // back to the pools.
    void Refresh(const Vector3& camera, bool shadows, bool layers);
    // Closes both files, empties the pools and forgets every chunk's textures.
    void Unload();

    const Chunk& ChunkAt(uint32_t index) const { return m_chunks[index]; }
    bool LayerFileOpen() const { return m_layerFile.IsOpen(); }
    bool ShadowFileOpen() const { return m_shadowFile.IsOpen(); }
    const std::string& LayerError() const { return m_layerFile.Error(); }
    const std::string& ShadowError() const { return m_shadowFile.Error(); }

private:
    // The chunk index of a column and row on the terrain, or -1.
    int32_t IndexOf(int32_t column, int32_t row) const;
    void ReleaseChunk(uint32_t index, bool shadows, bool layers);

    const CZPH_TerrainGrid& m_grid;
    CZPH_Renderer* m_renderer = nullptr;
    CZPH_TerrainBlockFile m_layerFile;
    CZPH_TerrainBlockFile m_shadowFile;
    CZPH_TerrainTexturePool m_layerPools[kLayers];
    CZPH_TerrainTexturePool m_shadowPool;
    std::vector<Chunk> m_chunks;
    std::vector<uint8_t> m_block;
};
