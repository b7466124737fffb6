/*
 * Streams per-chunk layer-weight and shadow textures from two block files into fixed-size texture
 * pools around the camera. A chunk's slot in m_chunks records the pool textures lent to it, and
 * the pools key them by chunk index + 1. Acquiring an entry can evict another chunk's, whose slot
 * is then cleared. Reset comes first, to set the renderer and size the slots. Next, ReadLayerFile
 * and ReadShadowFile open the files and create the pools. Refresh then releases chunks outside a
 * square reach before loading those inside it.
 */
#include "Engine/scene/TerrainChunkTextures.h"

#include "renderer/TextureManager.h"

namespace {

// Locks level 0 of a pool texture, lets fill write the texels at the locked pitch, unlocks.
template <class Fill>
plat::HRESULT FillTexture(CZPH_Texture* texture, Fill&& fill) {
    // A null texture, or one without a device texture, fails without calling fill.
    plat::IDirect3DTexture9* device = texture ? texture->Texture2D() : nullptr;
    plat::D3DLOCKED_RECT locked;
    if (!device || plat::FAILED(device->LockRect(0, &locked, nullptr, 0))) return plat::E_FAIL;
    // fill gets the driver's pitch, which can exceed the row width. UnpackLayer and CopyShadowRows
    // both step rows by it.
    fill(static_cast<uint8_t*>(locked.pBits), static_cast<size_t>(locked.Pitch));
    device->UnlockRect(0);
    return plat::S_OK;
}

} // namespace

void CZPH_TerrainChunkTextures::Reset(CZPH_Renderer* renderer) {
    // Unload first, so the previous terrain's files and pools are gone before the slots are
    // resized to this grid.
    Unload();
    m_renderer = renderer;
    m_chunks.assign(m_grid.ChunkCount(), Chunk{});
}

plat::HRESULT CZPH_TerrainChunkTextures::ReadLayerFile(const char* path) {
    if (m_layerFile.Open(path, CZPH_TerrainBlockFile::kLayers, m_grid.ChunksPerSide()) != plat::S_OK) return plat::E_FAIL;
    // One pool per layer, each of kPoolEntries textures of 256 x 256 texels.
    for (CZPH_TerrainTexturePool& pool : m_layerPools)
        pool.Create(m_renderer, kLayerFormat, CZPH_TerrainBlockFile::kLayerSide, kPoolEntries);
    return plat::S_OK;
}

plat::HRESULT CZPH_TerrainChunkTextures::ReadShadowFile(const char* path) {
    if (m_shadowFile.Open(path, CZPH_TerrainBlockFile::kShadows, m_grid.ChunksPerSide()) != plat::S_OK)
        return plat::E_FAIL;
    m_shadowPool.Create(m_renderer, kShadowFormat, CZPH_TerrainBlockFile::kShadowSide, kPoolEntries);
    return plat::S_OK;
}

int32_t CZPH_TerrainChunkTextures::IndexOf(int32_t column, int32_t row) const {
    const int32_t chunks = static_cast<int32_t>(m_grid.ChunksPerSide());
    if (column < 0 || row < 0 || column >= chunks || row >= chunks) return -1;
    const int32_t index = row * chunks + column;
    return static_cast<size_t>(index) < m_chunks.size() ? index : -1;
}

plat::HRESULT CZPH_TerrainChunkTextures::LoadChunkLayers(int32_t column, int32_t row) {
    const int32_t index = IndexOf(column, row);
    if (!m_layerFile.IsOpen() || index < 0) return plat::E_FAIL;
    // The key is index + 1, so an evicted value of 0 means nothing was evicted and a positive
    // value names chunk evicted - 1. Chunk 0 has key 1.
    const int32_t key = index + 1;
    // All layer pools lend under the same key, and pool 0 is checked for the set.
    if (m_layerPools[0].Find(key)) return plat::S_OK;
    CZPH_Texture* textures[kLayers] = {};
    for (uint32_t k = 0; k < kLayers; ++k) {
        int32_t evicted = 0;
        textures[k] = m_layerPools[k].Acquire(key, evicted);
        // Only pool 0's eviction report clears the evicted chunk's layer pointers.
        if (k == 0 && evicted > 0)
            for (CZPH_Texture*& layer : m_chunks[evicted - 1].layers) layer = nullptr;
    }
    m_block.resize(CZPH_TerrainBlockFile::kLayers.blockSize);
    // The block is read once and unpacked into each layer's texture at shift 4k. A missing first
    // texture or a failed read or lock stops the filling.
    bool filled = textures[0] && m_layerFile.ReadBlock(static_cast<uint32_t>(index), m_block.data()) == plat::S_OK;
    for (uint32_t k = 0; k < kLayers && filled; ++k)
        filled = FillTexture(textures[k], [&](uint8_t* texels, size_t pitch) {
                     CZPH_TerrainBlockFile::UnpackLayer(m_block.data(), k, texels, pitch);
                 }) == plat::S_OK;
    if (!filled) {
        // Nothing half-filled stays lent under the chunk's key.
        for (CZPH_TerrainTexturePool& pool : m_layerPools) pool.Release(key);
        return plat::E_FAIL;
    }
    for (uint32_t k = 0; k < kLayers; ++k) m_chunks[index].layers[k] = textures[k];
    return plat::S_OK;
}

plat::HRESULT CZPH_TerrainChunkTextures::LoadChunkShadow(int32_t column, int32_t row) {
    const int32_t index = IndexOf(column, row);
    // Without a shadow file the chunk's slot loses its shadow pointer even though the call fails.
    if (index >= 0 && !m_shadowFile.IsOpen()) m_chunks[index].shadow = nullptr;
    if (!m_shadowFile.IsOpen() || index < 0) return plat::E_FAIL;
    const int32_t key = index + 1;
    if (m_shadowPool.Find(key)) return plat::S_OK;
    int32_t evicted = 0;
    CZPH_Texture* texture = m_shadowPool.Acquire(key, evicted);
    // The eviction has already happened, so the other chunk's slot is cleared before this
    // acquisition's result is checked.
    if (evicted > 0) m_chunks[evicted - 1].shadow = nullptr;
    if (!texture) return plat::E_FAIL;
    m_block.resize(CZPH_TerrainBlockFile::kShadows.blockSize);
    if (m_shadowFile.ReadBlock(static_cast<uint32_t>(index), m_block.data()) != plat::S_OK ||
        FillTexture(texture, [&](uint8_t* texels, size_t pitch) {
            CZPH_TerrainBlockFile::CopyShadowRows(m_block.data(), texels, pitch);
        }) != plat::S_OK) {
        m_shadowPool.Release(key);
        return plat::E_FAIL;
    }
    m_chunks[index].shadow = texture;
    return plat::S_OK;
}

void CZPH_TerrainChunkTextures::ReleaseChunk(uint32_t index, bool shadows, bool layers) {
    const int32_t key = static_cast<int32_t>(index) + 1;
    Chunk& chunk = m_chunks[index];
    if (shadows && chunk.shadow) {
        m_shadowPool.Release(key);
        chunk.shadow = nullptr;
    }
    // layers[0] stands for the whole set, since LoadChunkLayers records all layers together.
    if (layers && chunk.layers[0]) {
        for (CZPH_TerrainTexturePool& pool : m_layerPools) pool.Release(key);
        for (CZPH_Texture*& layer : chunk.layers) layer = nullptr;
    }
}

void CZPH_TerrainChunkTextures::Refresh(const Vector3& camera, bool shadows, bool layers) {
    if (!shadows && !layers) return;
    int32_t firstColumn = 0, firstRow = 0, lastColumn = 0, lastRow = 0;
    // The corners of a square of half-side kRefreshReach around the camera, with height ignored,
    // give the inclusive column and row range.
    m_grid.ChunkAt(Vector3(camera.x - kRefreshReach, 0.0f, camera.z + kRefreshReach), firstColumn, firstRow);
    m_grid.ChunkAt(Vector3(camera.x + kRefreshReach, 0.0f, camera.z - kRefreshReach), lastColumn, lastRow);
    const int32_t chunks = static_cast<int32_t>(m_grid.ChunksPerSide());
    // Those leaving the reach first, so their entries serve the chunks coming into it.
    for (int32_t row = 0; row < chunks; ++row)
        for (int32_t column = 0; column < chunks; ++column)
            if (column < firstColumn || column > lastColumn || row < firstRow || row > lastRow)
                ReleaseChunk(static_cast<uint32_t>(IndexOf(column, row)), shadows, layers);
    // Chunks in range load in row order, shadow before layers for each. Already lent chunks return
    // at the Find check.
    for (int32_t row = firstRow; row <= lastRow; ++row)
        for (int32_t column = firstColumn; column <= lastColumn; ++column) {
            if (shadows) LoadChunkShadow(column, row);
            if (layers) LoadChunkLayers(column, row);
        }
}

void CZPH_TerrainChunkTextures::Unload() {
    m_layerFile.Close();
    m_shadowFile.Close();
    for (CZPH_TerrainTexturePool& pool : m_layerPools) pool.Destroy();
    m_shadowPool.Destroy();
    // Slots are cleared but keep their number; Reset reassigns them.
    for (Chunk& chunk : m_chunks) chunk = Chunk{};
}
