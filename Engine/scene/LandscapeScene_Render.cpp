/*
 * Builds the landscape's per-frame render state and queues its draws. Update fills the pass state
 * blocks with the sun, the second light, ambient and fog. Render draws the sky, queues each
 * visible tile's items through TileDesc, TileLook and Look, and draws the objects, quad batches
 * and billboards. It then writes the selected dynamic lights into pass 1 and copies pass 1 into
 * the objects' pass. Every pass index after 1 moves up by one when the scene is layered, because
 * layering adds a pass, as GetPassCount counts. Shader handles are fetched by name into m_shaders
 * and released in a fixed order.
 */
#include "Engine/core/ColorArgb.h"
#include "Engine/scene/LandscapeScene.h"
#include "Engine/scene/TerrainTileMesh.h"
#include "renderer/Renderer.h"

#include <algorithm>
#include <cmath>

using namespace plat;

namespace {

// Indexed by shader enum value: LoadShaders stores the name at k into m_shaders[k], so this order
// has to match CZPH_TerrainShader.
constexpr const char* kShaderNames[kTerrainShaderCount] = {
    "Alpha.USH", "NoTex.USH", "SH5Alpha.USH", "shdmy.USH", "shblend.ush", "SHAlpha.USH", "SH3Alpha.USH",
    "SH2Alpha.USH", "SH4Alpha.USH",
};
// Lists all nine shaders once each, so ReleaseShaders clears every slot.
constexpr CZPH_TerrainShader kReleaseOrder[kTerrainShaderCount] = {
    kShaderSH4Alpha, kShaderAlpha, kShaderNoTex, kShaderShblend, kShaderShdmy, kShaderSH5Alpha, kShaderSHAlpha,
    kShaderSH2Alpha, kShaderSH3Alpha,
};
constexpr float kDayStart = 21600.0f;                      // 6:00
constexpr float kDayEnd = 64800.0f;                        // 18:00, inclusive
// The shadow direction outside day hours: almost straight down.
constexpr Vector3 kNightShadow(0.0f, -1.0f, 0.1f);
constexpr float kAmbientShare = 0.3f;
constexpr float kLeastNormalised = 0.1f;
constexpr uint32_t kOldSkyVersion = 14;                    // before it the sky takes five colours

// A light vector as the direction its light falls: negated and turned about z, normalised unless very short.
Vector3 Falling(const Vector3& v, float angle) {
    Matrix4 turn;
    turn.RotationZ(angle);
    Vector3 d;
    Vector3TransformNormal(d, turn, Vector3(-v.x, -v.y, -v.z));
    const float length = std::sqrt(d.LengthSq());
    // A turned vector of length 2 comes back with length 1; one of length 0.05 comes back as it
    // is.
    return length > kLeastNormalised ? Vector3(d.x / length, d.y / length, d.z / length) : d;
}

ColorArgb Bytes(const Vector3& colour, float alpha) {
    ColorArgb c;
    c.Set(alpha, colour.x, colour.y, colour.z);
    return c;
}

ColorArgb Packed(const D3DCOLORVALUE& c) {
    ColorArgb packed;
    packed.Set(c.a, c.r, c.g, c.b);
    return packed;
}

// Unpacks an ARGB word into 0 to 1 floats: 0xFF804000 gives r 0.502, g 0.251, b 0, a 1.
D3DCOLORVALUE Value(ColorArgb c) {
    return {static_cast<float>((c.value >> 16) & 0xFF) / 255.0f, static_cast<float>((c.value >> 8) & 0xFF) / 255.0f,
            static_cast<float>(c.value & 0xFF) / 255.0f, static_cast<float>(c.value >> 24) / 255.0f};
}

// Diffuse and specular take the full colour, and ambient takes 0.3 of it with zero alpha; the
// position, range and attenuation are fixed values.
D3DLIGHT9 DirectionalLight(ColorArgb colour, const Vector3& direction) {
    D3DLIGHT9 light;
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = light.Specular = Value(colour);
    D3DCOLORVALUE ambient = Value(ScaleColor(colour, kAmbientShare));
    ambient.a = 0.0f;
    light.Ambient = ambient;
    light.Position = {0.0f, 0.0f, 0.0f};
    light.Direction = {direction.x, direction.y, direction.z};
    light.Range = 1000.0f;
    light.Falloff = 1.0f;
    light.Attenuation0 = 1.0f;
    return light;
}

} // namespace

// Fields in D3DMATERIAL9 order: half-grey diffuse, full ambient response with zero alpha, faint
// specular, a small emissive floor and specular power 0.
const D3DMATERIAL9 CZPH_LandscapeScene::kTerrainMaterial = {
    {0.5f, 0.5f, 0.5f, 1.0f}, {1.0f, 1.0f, 1.0f, 0.0f}, {0.1f, 0.1f, 0.1f, 1.0f}, {0.05f, 0.05f, 0.05f, 1.0f}, 0.0f};

void CZPH_LandscapeScene::LoadShaders() {
    if (!m_renderer) return;
    // Only empty slots are fetched, so calling this again takes no second handle for a loaded
    // shader.
    for (uint32_t k = 0; k < kTerrainShaderCount; ++k)
        if (!m_shaders[k]) m_shaders[k] = m_renderer->UserShaders().Get(kShaderNames[k]);
}

void CZPH_LandscapeScene::ReleaseShaders() {
    for (CZPH_TerrainShader k : kReleaseOrder) {
        // The slot is emptied even when there is no renderer to release it through.
        if (m_shaders[k] && m_renderer) m_renderer->UserShaders().Release(m_shaders[k]);
        m_shaders[k] = nullptr;
    }
}

// The base count plus two passes, or three when layered.
int32_t CZPH_LandscapeScene::GetPassCount() { return m_passBase + (Layered() ? 3 : 2); }

// clearColour is written only when the weather level is above zero; otherwise the caller's value
// is left as it was.
void CZPH_LandscapeScene::GetPasses(uint32_t& clearColour, uint32_t& clearFlags) {
    clearFlags = 2;
    if (!m_engine || m_engine->World().WeatherLevel() <= 0) return;
    clearFlags = 3;
    clearColour = Packed(m_engine->ClearColour(1)).value;
}

void CZPH_LandscapeScene::Update() {
    // Needs PassBlock(0) and every pass up to 5 + layered; the early return checks only block 0.
    if (!m_engine || !m_renderer || !PassBlock(0)) return;
    const int32_t layered = Layered() ? 1 : 0;
    PassStateBlock& base = *PassBlock(0);
    base.lightingMode = PassStateBlock::kOff;
    base.fogMode = PassStateBlock::kOff;
    base.fillMode = PassStateBlock::kSet;
    base.fill = D3DFILL_SOLID;

    CZPH_SceneWorldServices& world = m_engine->World();
    // Gives a colour full alpha and, while weather is active, scales it by the weather darkness.
    const auto lit = [&](const Vector3& colour) {
        const ColorArgb c = Bytes(colour, 1.0f);
        return world.WeatherActive() ? ScaleColor(c, world.WeatherDarkness()) : c;
    };
    const float angle = m_engine->EnvironmentRotation();
    const Vector3 sunDirection = Falling(m_engine->SunVector(), angle);
    const float time = GetTimeOfDay();
    // From 21600 through 64800 seconds the shadows follow the sun; at any other time they use
    // kNightShadow.
    world.SetShadowLightDirection(time >= kDayStart && time <= kDayEnd ? sunDirection : kNightShadow);

    // Ambient keeps zero alpha and is scaled to 0.3 of the engine's ambient colour.
    ColorArgb ambient = Bytes(m_engine->AmbientColour(), 0.0f);
    ambient = ScaleColor(ambient, kAmbientShare);
    PassStateBlock& pass1 = *PassBlock(1);
    pass1.lights[0] = DirectionalLight(lit(m_engine->SunColour()), sunDirection);
    pass1.lights[1] = DirectionalLight(lit(m_engine->SecondLightColour()), Falling(m_engine->SecondLightVector(), angle));
    pass1.lightModes[0] = pass1.lightModes[1] = PassStateBlock::kSet;
    pass1.lightingMode = PassStateBlock::kSet;
    pass1.ambientMode = PassStateBlock::kSet;
    pass1.ambient = ambient.value;
    SetupPassFog(PassIndex(1), 0);

    // Not layered: objects 2, unlit 3, top passes 4 and 5. Layered: a pass 2 with ambient off,
    // then objects 3, unlit 4, top passes 5 and 6.
    PassStateBlock& unlit = *PassBlock(3 + layered);
    unlit.ambientMode = PassStateBlock::kSet;
    unlit.ambient = ambient.value;
    if (layered) PassBlock(2)->ambientMode = PassStateBlock::kOff;
    for (int32_t k : {4 + layered, 5 + layered}) {
        PassStateBlock& top = *PassBlock(k);
        top.lightingMode = PassStateBlock::kOff;
        top.fogMode = PassStateBlock::kOff;
    }
}

CZPH_TerrainLook CZPH_LandscapeScene::Look() const {
    CZPH_TerrainLook look;
    look.layered = Layered();
    look.shadows = !m_shadowsOff;
    // Zero when there is no renderer; likewise the view distance is 0 when there is no engine.
    look.simultaneousTextures = m_renderer ? m_renderer->Caps().MaxSimultaneousTextures : 0;
    look.layerDistance = m_layerDistance;
    look.viewDistance = m_engine ? m_engine->ViewDistance() : 0.0f;
    look.detail = m_detailTexture;
    look.fade = FadeTexture();
    look.fadeShader = FadeShader();
    std::copy(std::begin(m_shaders), std::end(m_shaders), look.shaders);
    look.detailMatrix = CZPH_TerrainTileItems::ScaleMatrix(m_detailScale);
    look.fadeMatrix = CZPH_TerrainTileItems::FadeMatrix(look.viewDistance);
    for (uint32_t k = 0; k < kLayerSlots; ++k) {
        look.layerMatrices[k] = CZPH_TerrainTileItems::ScaleMatrix(m_layers[k].scale);
        look.layerTextures[k] = m_layers[k].texture;
    }
    return look;
}

CZPH_TileLook CZPH_LandscapeScene::TileLook(const CZPH_VisibleTile& visible) const {
    CZPH_TileLook tile;
    tile.distance = visible.distance;
    tile.depth = visible.depth;
    tile.texture = TileTexture(visible.tile);
    // Shadow and layer alpha textures belong to the tile's chunk, so every tile of a chunk shares
    // them.
    const CZPH_TerrainChunkTextures::Chunk& chunk = m_chunkTextures.ChunkAt(m_grid.ChunkOfTile(visible.tile));
    tile.shadow = chunk.shadow;
    std::copy(std::begin(chunk.layers), std::end(chunk.layers), tile.alpha);
    std::copy(std::begin(m_terrain.Tiles()[visible.tile].layerOrder), std::end(m_terrain.Tiles()[visible.tile].layerOrder),
              tile.layerOrder);
    return tile;
}

DrawDesc CZPH_LandscapeScene::TileDesc(uint32_t tile, uint32_t levelNumber) const {
    const CZPH_TerrainLevel& level = CZPH_TerrainTileMesh::Level(levelNumber);
    DrawDesc desc;
    desc.material = &kTerrainMaterial;
    desc.primitiveType = D3DPT_TRIANGLELIST;
    // A negative mesh means the chunk is not streamed, and the tile draws from the grid's own
    // vertices instead.
    const int32_t mesh = m_streamer.MeshOfChunk(static_cast<int32_t>(m_grid.ChunkOfTile(tile)));
    if (GeometryBuffer* buffer = mesh >= 0 ? m_buffers.Buffer(static_cast<uint32_t>(mesh)) : nullptr) {
        const uint32_t n = m_grid.TilesPerSide(), side = CZPH_TerrainGrid::kTilesPerChunk;
        // The tile's place inside its chunk: with 64 tiles a side and 4 tiles a chunk side, tile
        // 200 is grid row 3, column 8, which is chunk row 3, column 0, or local tile 12.
        const uint32_t row = tile / n % side, column = tile % n % side;
        desc.geometryBuffer = buffer;
        // The chunk mesh holds its tiles row by row, kTileVertices each, so local tile 12 starts
        // at vertex 12 × kTileVertices.
        desc.baseVertexIndex = static_cast<int32_t>((row * side + column) * CZPH_TerrainChunkStreamer::kTileVertices);
        // The level's index table is shared by all tiles; in the hardware path it is reached
        // through its offset in the filled index buffer.
        desc.startIndex = level.startIndex;
    } else {
        // The renderer only reads the vertices and the shared index tables.
        desc.vertices = const_cast<CZPH_TerrainRenderVertex*>(m_grid.TileVertices(tile));
        desc.indices = const_cast<uint16_t*>(level.indices);
    }
    desc.vertexCount = CZPH_TerrainChunkStreamer::kTileVertices;
    desc.indexCount = level.indexCount;
    desc.primitiveCount = level.triangleCount;
    desc.fvf = kTerrainFvf;
    desc.stride = kTerrainStride;
    desc.centre = m_grid.TileCentre(tile);
    return desc;
}

// Queues the same tile geometry once per item from CZPH_TerrainTileItems, each with its own pass,
// shaders, texture slots and, when the item names a stack, a texture matrix pushed first.
void CZPH_LandscapeScene::QueueTile(const CZPH_VisibleTile& visible, const CZPH_TerrainLook& look) {
    DrawDesc desc = TileDesc(visible.tile, visible.level);
    CZPH_TerrainTileItem items[CZPH_TerrainTileItems::kMaxItems];
    const uint32_t count = CZPH_TerrainTileItems::Items(look, TileLook(visible), items);
    for (uint32_t k = 0; k < count; ++k) {
        const CZPH_TerrainTileItem& item = items[k];
        if (item.stack >= 0) m_renderer->TextureStack(item.stack).Push(item.matrix);
        m_renderer->SetDrawLayer(PassIndex(item.pass));
        desc.stageShader = item.stageShader;
        desc.userShader = item.userShader;
        // Reset for each item, so slots from the previous item do not carry over when this one
        // uses fewer.
        desc.textures = MaterialTextures{};
        for (uint16_t s = 0; s < item.slotCount; ++s) desc.textures.textures[s] = item.slots[s];
        desc.textures.count = item.slotCount;
        m_renderer->QueueScreenItem(&desc);
    }
    ++m_queuedTiles;
}

void CZPH_LandscapeScene::Render() {
    // Reset before the early return, so the count reads 0 when nothing is queued.
    m_queuedTiles = 0;
    if (!m_engine || !m_renderer || m_grid.TileCount() == 0) return;
    Update();
    const int32_t layered = Layered() ? 1 : 0;
    m_renderer->SetDrawLayer(PassIndex(0));
    CZPH_SceneWorldServices& world = m_engine->World();
    if (world.SkyCreated()) {
        // View mode 1 skips the sky update but still renders the sky with the last frame it was
        // given.
        if (m_viewMode != 1) {
            CZPH_SkyFrame frame;
            frame.sunVisible = IsSunVisible(m_cameraMatrix, m_cameraPosition);
            frame.moonVisible = IsMoonVisible(m_cameraMatrix, m_cameraPosition);
            frame.sun = m_engine->Orbit(0);
            frame.moon = m_engine->Orbit(1);
            frame.timeOfDay = GetTimeOfDay();
            // Scenes of version 13 or lower pass five environment colours; version 14 and later
            // pass six.
            frame.colourCount = m_version < kOldSkyVersion ? 5 : 6;
            for (uint32_t k = 0; k < frame.colourCount; ++k) frame.colours[k] = m_engine->EnvironmentColour(k);
            frame.time = m_engine->EngineTime();
            world.UpdateSky(frame);
        }
        world.RenderSky(m_referencePosition, m_viewMode);
    }

    const CZPH_TerrainLook look = Look();
    m_renderer->TextureStack(1).Push(look.detailMatrix);
    m_renderer->TextureStack(2).Push(Matrix4(true));
    // Fade items take the layer matrix on top of stack 0 when they are queued.
    if (look.layered) m_renderer->TextureStack(0).Push(look.layerMatrices[1]);
    for (const CZPH_VisibleTile& tile : m_visibleTiles) QueueTile(tile, look);

    // Identity matrices are pushed so the sky model, the objects and the quad batches do not
    // inherit the terrain's texture and world transforms.
    const Matrix4 identity(true);
    m_renderer->TextureStack(0).Push(identity);
    m_renderer->TextureStack(1).Push(identity);
    m_renderer->PushMatrix(identity);
    m_renderer->SetDrawLayer(PassIndex(4 + layered));
    world.RenderSkyModel(m_cameraPosition);
    m_renderer->SetDrawLayer(PassIndex(2 + layered));
    DrawVisible();
    m_renderer->PushMatrix(identity);
    DrawQuadBatches();
    // Billboards are drawn under the view's inverse rotation.
    m_renderer->PushMatrix(m_renderer->ViewInverseRotation());
    world.DrawBillboardBatches();

    if (PassStateBlock* pass1 = PassBlock(1)) {
        // The chosen lights take the slots after the sun's and the second light's that Update set: the ground
        // and the objects, whose pass is a copy of this one, stay in their light.
        for (int32_t slot = kFirstDynamicLight; slot < PassStateBlock::kLights; ++slot)
            pass1->lightModes[slot] = PassStateBlock::kOff;
        CZPH_SceneLight* lights[kPassLights];
        // The light list hands back at most kPassLights lights, with their colours already set for
        // this frame.
        m_dynamicLightCount = m_lightList.Select(lights, kPassLights, m_engine->EngineTime(), m_engine->FrameStep());
        for (int32_t k = 0; k < m_dynamicLightCount; ++k) {
            pass1->lights[kFirstDynamicLight + k] = lights[k]->light;
            pass1->lightModes[kFirstDynamicLight + k] = PassStateBlock::kSet;
        }
    }
    m_renderer->SetDrawLayer(PassIndex(4 + layered));
    world.RenderSunFlare(m_cameraPosition, m_engine->EngineTime());
    // The copy comes after the light selection, so the objects' pass carries this frame's dynamic
    // lights along with Update's sun, ambient and fog.
    if (PassBlock(1)) *PassBlock(2 + layered) = *PassBlock(1);
}
