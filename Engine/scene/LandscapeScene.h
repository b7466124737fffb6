#pragma once
#include "Engine/scene/Scene.h"
#include "Engine/scene/TerrainBuffers.h"
#include "Engine/scene/TerrainChunkStreamer.h"
#include "Engine/scene/TerrainChunkTextures.h"
#include "Engine/scene/TerrainCollision.h"
#include "Engine/scene/TerrainFile.h"
#include "Engine/scene/TerrainGrid.h"
#include "Engine/scene/TerrainObjectGrid.h"
#include "Engine/scene/TerrainTileCull.h"
#include "Engine/scene/TerrainTileItems.h"
#include "Engine/scene/TileSetList.h"

#include <cstdint>
#include <string>

struct DrawDesc;
struct PassStateBlock;
#include <vector>

// The outdoor scene kind: a square height-field terrain of tiles and chunks streamed from its open terrain
// file around the camera, textured by a tile set (one texture a tile) or by four blended layers, with the
// scene's things filed in the tiles they cover. Each frame it culls the tiles around the camera nearest
// first, walks their things, and queues each tile with textures and user shaders chosen by distance, layout
// and shadows. Its collision part, the second base, answers over the ground and the tiles' lists.
class CZPH_LandscapeScene : public CZPH_Scene, public CZPH_TerrainCollision {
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
    static constexpr uint32_t kVisibleTileBudget = 5000;
    static constexpr uint32_t kTerrainFvf = 0x212;
    static constexpr uint32_t kTerrainStride = 40;
    // The lit pass's light slots: the sun and the second light, then up to six chosen lights.
    static constexpr uint32_t kPassLights = 6;
    static constexpr int32_t kFirstDynamicLight = 2;
    static constexpr float kSoundReachSq = 1e8f;              // 10000 units
    static constexpr float kUpdateReachSq = 25e6f;            // 5000 units: unseen entities still update
    static const plat::D3DMATERIAL9 kTerrainMaterial;

    struct Layer {
        std::string name;
        CZPH_Texture* texture = nullptr;
        float scale = 0.0f;
    };

    CZPH_LandscapeScene();
    ~CZPH_LandscapeScene() override;

    plat::HRESULT Load(const char* path, const uint8_t* image, size_t size) override;
    int32_t Unload() override;
    // View range and chunk-mesh budget, then the buffers and the ring around the camera.
    void SetViewDistance(float distance) override;
    // The chunks and the buffers go with the device and come back, around the camera, after the reset.
    void OnDeviceLost() override;
    void OnDeviceReset() override;
    // Hardware mode: the index buffer and a vertex buffer a chunk mesh; the loaded chunks go, to come back
    // into their buffers. A failure leaves software mode. Only with a terrain and not in hardware mode.
    void CreateBuffers();
    void ReleaseBuffers();
    // The ring of chunks around the camera; in hardware mode each chunk read fills its mesh's buffer.
    void StreamChunks(const Vector3& camera);

    // The collision part's segment test and box at a point.
    int32_t TestSegment(const Vector3& from, const Vector3& to, float limit) override { return SegmentTest(from, to, limit, 0); }
    int32_t FindObjectAt(const Matrix4& m, uint32_t roleMask) override { return BoxAtPoint(m, roleMask); }
    // The collision part's box slots are the scene's, and its triangles those of the ground.
    void InsertBox(CZPH_SceneBox* box) override { InsertCollisionBox(*box); }
    void RemoveBox(CZPH_SceneBox* box) override { RemoveCollisionBox(*box); }
    void CollectTriangles(const Vector3& centre, float halfSize, float* vertices, uint32_t vertexCapacity,
                          uint32_t& triangleCount) override {
        m_grid.CollectTriangles(centre, halfSize, vertices, vertexCapacity, triangleCount);
    }
    float HeightAt(float x, float z, int32_t& tile) const { return m_grid.HeightAt(x, z, tile); }

    // The pass after the terrain's: two passes, three in the layered layout.
    int32_t GetPassCount() override;
    // The lights, ambient colours and fog of the terrain's passes, after the sun and the second light.
    void Update() override;
    // Clears with flags 2, or with the second clear colour and flags 3 while there is weather.
    void GetPasses(uint32_t& clearColour, uint32_t& clearFlags) override;
    // The camera is the renderer's (the inverse of its view). Streams the chunks around it, refreshes their
    // shadow and layer textures, finds the visible tiles nearest first and walks their things.
    void Cull(CZPH_Camera* view, CZPH_Frustum* frustum, int32_t viewMode, const Vector3* focus) override;
    // The sky, every visible tile in its passes, the visible things, the batches and the pass lights.
    void Render() override;
    // Renders one chunk seen from above, white ground and its objects in black (with proxies each as the
    // model "x.zpm" when that loads), into a new s x s R5G6B5 system-memory surface the caller releases.
    // Texel row 0 lies at the chunk's edge of largest z, texel 0 of a row at its smallest x. 0, or E_FAIL for
    // a chunk off the terrain or when a target or the surface cannot be made.
    plat::HRESULT BakeChunkShadow(int32_t column, int32_t row, plat::IDirect3DSurface9** out, uint32_t size, bool proxies);
    // Gets the nine terrain user shaders, or releases them; a missing one stays empty.
    void LoadShaders();
    void ReleaseShaders();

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
    const CZPH_TerrainBuffers& Buffers() const { return m_buffers; }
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
    const std::vector<CZPH_VisibleTile>& VisibleTiles() const { return m_visibleTiles; }
    uint32_t QueuedTiles() const { return m_queuedTiles; }
    const CZPH_UserShader* Shader(CZPH_TerrainShader shader) const { return m_shaders[shader]; }
    // What Render draws the terrain with this frame.
    CZPH_TerrainLook Look() const;
    CZPH_TileLook TileLook(const CZPH_VisibleTile& tile) const;

protected:
    KindChunk ReadKindChunk(int32_t id, const uint8_t* body, size_t size, uint32_t version) override;
    float GroundAt(float x, float z, int32_t& tile) const override { return HeightAt(x, z, tile); }
    CZPH_TerrainObjectGrid::TileLists* ListsOf(int32_t tile) override;
    CZPH_TerrainObjectGrid::TileLists* ListsAt(int32_t column, int32_t row) override;
    CZPH_TileRange TilesAround(float x, float z, float reach) const override;

private:
    // Everything the terrain chunk builds, and nothing the other chunks placed.
    void UnloadTerrain();
    // A file found through the file locator: its path, or empty.
    std::string FindFile(const std::string& name) const;
    CZPH_Texture* LoadTexture(const char* name, uint32_t levels) const;
    // The things of the tiles: sounds of every tile in reach, then the objects, billboards, lights and
    // spawners of the visible tiles, nearest first; last the sounds left behind stop and the marks clear.
    void WalkSounds();
    void WalkVisibleTiles(const CZPH_Frustum& frustum);
    void EndWalk();
    void QueueTile(const CZPH_VisibleTile& tile, const CZPH_TerrainLook& look);
    // A tile's geometry at a level: its chunk mesh's buffer in hardware mode, else its arrays.
    DrawDesc TileDesc(uint32_t tile, uint32_t level) const;
    // The objects of a chunk's tiles not yet collected and not skipped, into the visible list, marked.
    void CollectChunkObjects(uint32_t firstTile, float distance);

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
    CZPH_TerrainBuffers m_buffers;
    CZPH_UserShader* m_shaders[kTerrainShaderCount] = {};
    std::vector<CZPH_VisibleTile> m_visibleTiles;
    CZPH_TileRange m_range;                                   // this frame's tiles around the camera
    int32_t m_viewMode = 0;
    uint32_t m_queuedTiles = 0;
    float m_layerDistance = 5200.0f;
    float m_lodFactor = 30.5f;
    bool m_shadowsOff = false;
};
