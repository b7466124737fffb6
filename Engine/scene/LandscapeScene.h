#pragma once
#include "Engine/scene/Scene.h"
#include "Engine/scene/TerrainChunkStreamer.h"
#include "Engine/scene/TerrainChunkTextures.h"
#include "Engine/scene/TerrainFile.h"
#include "Engine/scene/TerrainGrid.h"
#include "Engine/scene/TerrainObjectGrid.h"
#include "Engine/scene/TileSetList.h"

#include <cstdint>
#include <string>
#include <vector>

// The outdoor scene kind: a square height-field terrain of tiles and chunks streamed from its open terrain
// file around the camera, textured by a tile set (one texture a tile) or by four blended layers, with the
// scene's things filed in the tiles they cover. Collision, culling and drawing come with the kinds' own
// slots in the classes that finish it.
class CZPH_LandscapeScene : public CZPH_Scene {
public:
    static constexpr int32_t kTerrainChunk = 1;
    static constexpr int32_t kLoadSteps = 11;
    static constexpr uint32_t kFirstLandscapeVersion = 7;
    static constexpr size_t kTerrainChunkSize = 512;              // terrain file name, tile-set list name
    static constexpr uint32_t kTileTextureFlags = 5;
    static constexpr uint32_t kTileTextureLevels = 3;
    static constexpr uint32_t kDetailLevels = 7;
    static constexpr uint32_t kLayerSlots = CZPH_TerrainFile::kLayerSlots;
    static constexpr uint32_t kDebugBoxes = 5000;
    static constexpr uint32_t kDebugBoxColour = 0xFF00FF00;

    struct Layer {
        std::string name;
        CZPH_Texture* texture = nullptr;
        float scale = 0.0f;
    };

    CZPH_LandscapeScene();
    ~CZPH_LandscapeScene() override;

    plat::HRESULT Load(const char* path, const uint8_t* image, size_t size) override;
    int32_t Unload() override;
    // View range and chunk-mesh budget, then the ring around the camera.
    void SetViewDistance(float distance) override;
    // The chunks go with the device and come back around the camera after the reset.
    void OnDeviceLost() override;
    void OnDeviceReset() override;

    // The tile lists: each thing is filed in the tiles it covers.
    void PlaceLight(CZPH_SceneLight& light) override { m_objects.PlaceLight(light); }
    void InsertObject(CZPH_SceneEntity& entity) override { m_objects.InsertObject(entity); }
    void RemoveObject(CZPH_SceneEntity& entity) override { m_objects.RemoveObject(entity); }
    void MoveObject(CZPH_SceneEntity& entity, const Vector3& centre) override { m_objects.MoveObject(entity, centre); }
    void InsertBillboard(CZPH_Billboard& billboard) override { m_objects.InsertBillboard(billboard); }
    void InsertSound(CZPH_SceneSound& sound) override { m_objects.InsertSound(sound); }
    void InsertSpawner(CZPH_AmbientSpawner& spawner) override { m_objects.InsertSpawner(spawner); }
    void InsertCollisionBox(CZPH_SceneBox& box) override { m_objects.InsertCollisionBox(box); }
    void RemoveCollisionBox(CZPH_SceneBox& box) override { m_objects.RemoveCollisionBox(box); }
    // The collision view: every solid box filed in the tiles of position +- radius, once each, in green.
    void DebugDrawObjects(const Vector3& position, float radius);

    // Body of the scene file's terrain chunk: the terrain file, its tile set and the sky.
    plat::HRESULT ReadTerrainChunk(const uint8_t* body, size_t size);
    // Opens the terrain file and keeps it open; its chunks are read as they are streamed in.
    plat::HRESULT ReadTerrainFile(const char* path);
    plat::HRESULT LoadTileSetList(const char* name);
    // all: every entry of the list; otherwise only the entries some tile uses (single-texture layout).
    void LoadTileTextures(bool all);
    void ReleaseTileTextures();
    // An empty name drops the detail texture; otherwise its mip levels fade toward white.
    plat::HRESULT SetDetailTexture(const char* name);
    void LoadLayerTextures();
    void ReleaseLayerTextures();

    // The texture a tile of the single-texture layout is drawn with: its entry, entry 0 when its index is
    // past the list; null while tile textures are not loaded.
    CZPH_Texture* TileTexture(uint32_t tile) const;

    const CZPH_TerrainGrid& Grid() const { return m_grid; }
    const CZPH_TerrainFile& TerrainFile() const { return m_terrain; }
    const CZPH_TerrainChunkStreamer& Streamer() const { return m_streamer; }
    const CZPH_TerrainObjectGrid& Objects() const { return m_objects; }
    const CZPH_TerrainChunkTextures& ChunkTextures() const { return m_chunkTextures; }
    const CZPH_TileSetList& TileSet() const { return m_tileSet; }
    const std::vector<CZPH_Texture*>& TileTextures() const { return m_tileTextures; }
    const std::string& TerrainPath() const { return m_terrainPath; }
    const std::string& DetailName() const { return m_detailName; }
    CZPH_Texture* DetailTexture() const { return m_detailTexture; }
    float DetailScale() const { return m_detailScale; }
    const Layer& LayerAt(uint32_t layer) const { return m_layers[layer]; }
    bool Layered() const { return m_terrain.IsOpen() && m_terrain.Layered(); }
    bool ShadowsOff() const { return m_shadowsOff; }
    float LayerDistance() const { return m_layerDistance; }
    float LodFactor() const { return m_lodFactor; }

protected:
    KindChunk ReadKindChunk(int32_t id, const uint8_t* body, size_t size, uint32_t version) override;

private:
    // Everything the terrain chunk builds, and nothing the other chunks placed.
    void UnloadTerrain();
    // A file found through the file locator: its path, or empty.
    std::string FindFile(const std::string& name) const;
    CZPH_Texture* LoadTexture(const char* name, uint32_t levels) const;

    std::string m_terrainPath;
    std::string m_detailName;
    CZPH_Texture* m_detailTexture = nullptr;
    float m_detailScale = 1.0f;
    CZPH_TileSetList m_tileSet;
    std::vector<CZPH_Texture*> m_tileTextures;
    Layer m_layers[kLayerSlots];
    CZPH_TerrainFile m_terrain;
    CZPH_TerrainGrid m_grid;
    CZPH_TerrainChunkStreamer m_streamer{m_terrain, m_grid};
    CZPH_TerrainObjectGrid m_objects{m_grid};
    CZPH_TerrainChunkTextures m_chunkTextures{m_grid};
    float m_layerDistance = 5200.0f;
    float m_lodFactor = 30.5f;
    bool m_shadowsOff = false;
};
