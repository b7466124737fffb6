/*
 * Loads and unloads the landscape's terrain. Load checks the header, version and kind, then walks
 * the scene file's chunks; the terrain chunk comes through ReadKindChunk to ReadTerrainChunk and
 * then ReadTerrainFile. Afterwards Load looks for the shadow file next to the scene path and the
 * layer file next to the terrain path, places the objects and rebuilds the device resources.
 * UnloadTerrain drops everything the terrain chunk built. ReadTerrainFile calls it first, so
 * reopening a terrain starts clean while other chunks' placements stay. Files are found through
 * the renderer's file locator and textures come from its texture manager, so without a renderer no
 * file is found and every texture is null.
 */
#include "Engine/scene/LandscapeScene.h"

#include "Engine/core/FileLocator.h"
#include "renderer/ImageFiles.h"
#include "renderer/Renderer.h"
#include "renderer/TextureManager.h"
#include "platform/core/ByteIO.h"
#include "platform/core/Clock.h"

#include <cstring>

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;

// The path with its extension (after the last dot of the file name) replaced, or appended when it has none.
std::string WithExtension(const std::string& path, const char* extension) {
    const size_t slash = path.find_last_of("/\\");
    const size_t dot = path.rfind('.');
    // The dot counts only after the last separator. For "maps/a.b/land" there is none, and the
    // result is "maps/a.b/land.SHA"; "land.scn" gives "land.SHA".
    const bool hasDot = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasDot ? path.substr(0, dot) : path) + "." + extension;
}

} // namespace

// Reserving the budget up front means filling the list within that many tiles does not reallocate
// it.
CZPH_LandscapeScene::CZPH_LandscapeScene() { m_visibleTiles.reserve(kVisibleTileBudget); }

CZPH_LandscapeScene::~CZPH_LandscapeScene() { UnloadTerrain(); }

// Only the terrain chunk id is claimed; every other id is reported as not this kind's, and the
// body is left untouched.
CZPH_Scene::KindChunk CZPH_LandscapeScene::ReadKindChunk(int32_t id, const uint8_t* body, size_t size, uint32_t) {
    if (id != kTerrainChunk) return KindChunk::kNotMine;
    CountChunk();
    return ReadTerrainChunk(body, size) == plat::S_OK ? KindChunk::kRead : KindChunk::kFailed;
}

plat::HRESULT CZPH_LandscapeScene::Load(const char* path, const uint8_t* image, size_t size) {
    BeginLoad(kLoadSteps);
    SetScenePath(path);
    int32_t kind = 0;
    if (ReadHeader(image, size, kind) != plat::S_OK) return plat::E_FAIL;
    plat::ByteReader r(image, size);
    // ReadHeader has already checked the header; the reader steps over its first four bytes to
    // reach the version.
    r.Skip(4);
    const uint32_t version = r.U32();
    if (version < kFirstLandscapeVersion) {
        Printf("ERROR::Scene Version is %d, Any Landscape Scene below Version 7 is not supported!\n",
               static_cast<int>(version));
        return plat::E_FAIL;
    }
    // Only kind 0 is a landscape, and any other kind is refused before anything is recorded.
    if (kind != 0) {
        m_engine->Print("ERROR::Loading a landscape using portal system!\n");
        return plat::E_FAIL;
    }
    m_version = version;
    m_kind = kind;
    // WalkChunks runs after version and kind are stored, and it gets the version so each chunk
    // body is read against it.
    if (WalkChunks(image, size, version) != plat::S_OK) return plat::E_FAIL;

    const bool hasPath = path && path[0];
    // Each load decides afresh: a landscape without its shadow file says nothing of the next one.
    m_shadowsOff = !hasPath;
    // Without a scene path there is no shadow file, so shadows stay off. A missing or unreadable
    // file also turns them off, but the load still succeeds.
    if (!m_shadowsOff) {
        const std::string shadowPath = FindFile(WithExtension(ScenePath(), "SHA"));
        if (shadowPath.empty()) {
            m_engine->Print("ERROR::Error cannot find terrain shadow file\n");
            m_shadowsOff = true;
        } else if (m_chunkTextures.ReadShadowFile(shadowPath.c_str()) != plat::S_OK) {
            m_shadowsOff = true;
        }
    }
    // The layer file is only looked for when the terrain is layered and the scene has a path.
    // Failing to find it only prints an error.
    if (Layered() && hasPath) {
        const std::string layerPath = FindFile(WithExtension(m_terrainPath, "TLA"));
        if (layerPath.empty())
            m_engine->Print("ERROR::Error cannot find terrain layer file\n");
        else
            m_chunkTextures.ReadLayerFile(layerPath.c_str());
    }
    PlaceObjects();
    OnDeviceReset();
    // The loaded flag is set only after every step above, so an early E_FAIL leaves it unset.
    m_loaded = 1;
    return plat::S_OK;
}

int32_t CZPH_LandscapeScene::Unload() {
    UnloadTerrain();
    return CZPH_Scene::Unload();
}

void CZPH_LandscapeScene::UnloadTerrain() {
    // GPU buffers and shaders go before the textures. Grid and object lists reset to zero tiles,
    // after which ListsOf, ListsAt, TilesAround and DebugDrawObjects answer null or empty.
    ReleaseBuffers();
    ReleaseShaders();
    ReleaseTileTextures();
    ReleaseLayerTextures();
    SetDetailTexture("");
    m_streamer.ReleaseChunks();
    m_terrain.Close();
    m_chunkTextures.Unload();
    m_tileSet.Clear();
    m_grid.Reset(0);
    m_objects.Reset();
    m_chunkTextures.Reset(m_renderer);
}

plat::HRESULT CZPH_LandscapeScene::ReadTerrainChunk(const uint8_t* body, size_t size) {
    // The body must be exactly kTerrainChunkSize bytes, holding the two fixed-size names read
    // below.
    if (size != kTerrainChunkSize) return plat::E_FAIL;
    Progress("Loading Terrain", 0.0f);
    const uint32_t start = plat::GetTickCount();
    m_engine->Print("Reading Terrain Chunk...\n");
    plat::ByteReader r(body, size);
    const std::string terrainName = r.FixedString(CZPH_TerrainFile::kNameSize);
    const std::string tileSetName = r.FixedString(CZPH_TerrainFile::kNameSize);
    if (terrainName.empty()) {
        m_engine->Print("ERROR::Terrain File Name is NULL\n");
        return plat::E_FAIL;
    }
    // An empty tile-set name only warns: the terrain still loads, but without tile textures.
    if (tileSetName.empty()) m_engine->Print("WARNING::Terrain Tile Set name is NULL\n");
    const std::string terrainPath = FindFile(terrainName);
    if (terrainPath.empty()) {
        m_engine->Print("ERROR::Error cannot find terrain file\n");
        return plat::E_FAIL;
    }
    m_engine->Print("\tReading Terrain mesh file...\n");
    if (ReadTerrainFile(terrainPath.c_str()) != plat::S_OK) {
        m_engine->Print("ERROR::Error loading Terrain file\n");
        return plat::E_FAIL;
    }
    m_engine->Print("\tDone reading terrain mesh file...\n");
    m_engine->Print("\tLoading terrain texture list file...\n");
    // A tile set that fails to parse fails the whole chunk. The terrain file is already open by
    // then.
    if (!tileSetName.empty()) {
        if (LoadTileSetList(tileSetName.c_str()) != plat::S_OK) {
            m_engine->Print("ERROR::Error loading texture tileset list\n");
            return plat::E_FAIL;
        }
        m_engine->Print("\tLoading terrain textures...\n");
        LoadTileTextures(false);
    }
    m_engine->Print("\tCreating sky...\n");
    CreateSky();
    Progress("Loading Terrain", 100.0f);
    // The tick difference is in milliseconds; multiplying by 0.001 prints seconds.
    Printf("Finish Reading terrrain Chunk! (%f)\n",
           static_cast<double>(static_cast<float>(plat::GetTickCount() - start) * 0.001f));
    return plat::S_OK;
}

plat::HRESULT CZPH_LandscapeScene::ReadTerrainFile(const char* path) {
    // Only the terrain's own state goes: the lights, boxes and sounds of the chunks before stay placed.
    UnloadTerrain();
    if (m_terrain.Open(path) != plat::S_OK) {
        m_engine->Print(m_terrain.Error().c_str());
        return plat::E_FAIL;
    }
    m_terrainPath = path;
    // The tile lists and chunk textures are rebuilt against the new grid size, so they must follow
    // this reset.
    m_grid.Reset(m_terrain.TilesPerSide());
    m_objects.Reset();
    m_chunkTextures.Reset(m_renderer);
    m_streamer.BuildMeshes();
    if (!m_terrain.Layered()) {
        // A file cut before the detail name ends here, without a detail texture or the fade ramp.
        if (!m_terrain.HasDetail()) return plat::S_OK;
        SetDetailTexture(m_terrain.DetailName().c_str());
        m_detailScale = m_terrain.DetailScale();
    } else {
        if (!m_terrain.Warning().empty()) m_engine->Print(m_terrain.Warning().c_str());
        const auto& layers = m_terrain.Layers();
        for (uint32_t k = 0; k < kLayerSlots; ++k)
            m_layers[k] = k < layers.size() ? Layer{layers[k].name, nullptr, layers[k].scale} : Layer{};
        LoadLayerTextures();
        m_chunkTextures.ReadLayerFile(WithExtension(m_terrainPath, "TLA").c_str());
    }
    LoadShaders();
    CreateFadeTexture();
    return plat::S_OK;
}

plat::HRESULT CZPH_LandscapeScene::LoadTileSetList(const char* name) {
    ReleaseTileTextures();
    m_tileSet.Clear();
    CZPH_FileLocator* locator = m_renderer ? m_renderer->TextureManager().FileLocator() : nullptr;
    uint8_t* buffer = nullptr;
    uint32_t size = 0;
    // A missing locator and a failed load both give E_FAIL before any buffer exists to release.
    if (!locator || plat::FAILED(locator->LoadFile(name, buffer, size, 0))) return plat::E_FAIL;
    // The buffer goes back to the locator whatever the parse returns, and the parse result is what
    // the caller gets.
    const plat::HRESULT hr = m_tileSet.Parse(reinterpret_cast<const char*>(buffer), size);
    locator->ReleaseBuffer(buffer);
    return hr;
}

void CZPH_LandscapeScene::LoadTileTextures(bool all) {
    ReleaseTileTextures();
    const auto& entries = m_tileSet.Entries();
    if (all) {
        // Loading every entry in list order keeps each slot's index equal to its entry's index.
        for (const CZPH_TileSetList::Entry& e : entries) m_tileTextures.push_back(LoadTexture(e.name.c_str(), kTileTextureLevels));
        return;
    }
    if (m_terrain.Layered() || entries.empty()) return;
    // In the used-only mode every entry gets a null slot. Each texture loads only once, for the
    // first tile that uses it; unused entries stay null.
    m_tileTextures.assign(entries.size(), nullptr);
    for (const CZPH_TerrainTileRecord& tile : m_terrain.Tiles()) {
        // An index past the list falls back to entry 0, as TileTexture does. With three entries,
        // index 7 loads and uses slot 0.
        const size_t index = tile.textureIndex < entries.size() ? tile.textureIndex : 0;
        if (!m_tileTextures[index]) m_tileTextures[index] = LoadTexture(entries[index].name.c_str(), kTileTextureLevels);
    }
}

void CZPH_LandscapeScene::ReleaseTileTextures() {
    // Textures are released in reverse order of loading.
    for (auto it = m_tileTextures.rbegin(); it != m_tileTextures.rend(); ++it)
        if (*it && m_renderer) m_renderer->TextureManager().Release(*it);
    m_tileTextures.clear();
    // Tiles take their textures when their chunks come back.
    m_streamer.ReleaseChunks();
}

CZPH_Texture* CZPH_LandscapeScene::TileTexture(uint32_t tile) const {
    // A tile past the terrain's tiles, or a scene with no tile textures, gets null. An index past
    // the loaded slots uses slot 0.
    if (m_tileTextures.empty() || tile >= m_terrain.Tiles().size()) return nullptr;
    const uint16_t index = m_terrain.Tiles()[tile].textureIndex;
    return m_tileTextures[index < m_tileTextures.size() ? index : 0];
}

plat::HRESULT CZPH_LandscapeScene::SetDetailTexture(const char* name) {
    // The previous texture is always released first, so any call, even a failing one, drops it.
    if (m_detailTexture && m_renderer) m_renderer->TextureManager().Release(m_detailTexture);
    m_detailTexture = nullptr;
    if (!name || !name[0]) {
        m_detailName.clear();
        return plat::S_OK;
    }
    m_detailName = name;
    CZPH_Texture* texture = LoadTexture(name, kDetailLevels);
    if (!texture) return plat::E_FAIL;
    m_detailTexture = texture;
    plat::IDirect3DTexture9* levels = texture->Texture2D();
    // When the fade fails, the texture stays held as the detail texture and only the result
    // reports the failure.
    if (!levels || FadeMipLevels(levels, texture->width, texture->height, texture->mipLevels, kWhite) != 0)
        return plat::E_FAIL;
    return plat::S_OK;
}

void CZPH_LandscapeScene::LoadLayerTextures() {
    for (Layer& layer : m_layers)
        if (!layer.name.empty()) layer.texture = LoadTexture(layer.name.c_str(), CZPH_TextureManager::kAllLevels);
}

void CZPH_LandscapeScene::ReleaseLayerTextures() {
    for (Layer& layer : m_layers) {
        if (layer.texture && m_renderer) m_renderer->TextureManager().Release(layer.texture);
        layer.texture = nullptr;
    }
}

void CZPH_LandscapeScene::DebugDrawObjects(const Vector3& position, float radius) {
    // Without a renderer or with no tiles (after UnloadTerrain), nothing is drawn.
    if (!m_renderer || m_grid.TileCount() == 0) return;
    const CZPH_TileRange range = m_objects.RangeOf(position.x, position.z, radius);
    // A box filed in several tiles is drawn once: the mark keeps it from being collected again.
    CZPH_PtrList<CZPH_SceneBox> boxes;
    boxes.Reserve(kDebugBoxes);
    for (int32_t row = range.firstRow; row <= range.lastRow; ++row)
        for (int32_t column = range.firstColumn; column <= range.lastColumn; ++column) {
            // Tiles are stored row by row, so the index is row times tiles per side plus column.
            auto& list = m_objects.Tile(static_cast<uint32_t>(row) * m_grid.TilesPerSide() + static_cast<uint32_t>(column)).boxes;
            for (list.MoveFirst(); CZPH_SceneBox* box = list.GetCursorItem(); list.MoveNext()) {
                // Only solid boxes are drawn. Bit 0 of the mark means already collected this call,
                // so a box listed in several tiles is pushed once.
                if (!(box->roleFlags & kBoxSolid) || (box->collisionMark & 1)) continue;
                box->collisionMark |= 1;
                boxes.Push(box);
            }
        }
    // Every collected box is drawn, and its bit 0 is cleared here, so no mark is left behind.
    for (uint32_t i = boxes.Count(); i-- > 0;) {
        CZPH_SceneBox* box = *boxes.SlotAt(i);
        Matrix4 matrix;
        std::memcpy(matrix.m, box->matrix.m, sizeof matrix.m);
        const float half[3] = {box->halfExtents.x, box->halfExtents.y, box->halfExtents.z};
        m_renderer->DrawDebugBox(matrix, half, kDebugBoxColour);
        box->collisionMark &= ~1;
    }
}

CZPH_TerrainObjectGrid::TileLists* CZPH_LandscapeScene::ListsOf(int32_t tile) {
    // Negative or too-large indices, including every index once the grid is reset to zero tiles,
    // give null.
    return tile >= 0 && static_cast<uint32_t>(tile) < m_grid.TileCount() ? &m_objects.Tile(static_cast<uint32_t>(tile)) : nullptr;
}

CZPH_TerrainObjectGrid::TileLists* CZPH_LandscapeScene::ListsAt(int32_t column, int32_t row) {
    const int32_t n = static_cast<int32_t>(m_grid.TilesPerSide());
    // Checking column and row separately keeps a column past the edge from wrapping into the next
    // row's tiles.
    return column >= 0 && row >= 0 && column < n && row < n ? ListsOf(row * n + column) : nullptr;
}

CZPH_TileRange CZPH_LandscapeScene::TilesAround(float x, float z, float reach) const {
    // With no tiles this is a default range, so callers see no tiles at all.
    return m_grid.TileCount() ? m_objects.RangeOf(x, z, reach) : CZPH_TileRange{};
}

std::string CZPH_LandscapeScene::FindFile(const std::string& name) const {
    CZPH_FileLocator* locator = m_renderer ? m_renderer->TextureManager().FileLocator() : nullptr;
    std::string path;
    uint32_t size = 0;
    // A missing locator and a failed search both give an empty path, which callers test as not
    // found.
    if (!locator || plat::FAILED(locator->FindFile(name.c_str(), path, size))) return {};
    return path;
}

CZPH_Texture* CZPH_LandscapeScene::LoadTexture(const char* name, uint32_t levels) const {
    return m_renderer ? m_renderer->TextureManager().GetTexture(name, kTileTextureFlags, levels, 0, 0) : nullptr;
}
