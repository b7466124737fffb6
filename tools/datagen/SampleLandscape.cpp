/*
 * Builds the sample hills landscape as files in memory, keyed by name, from one height function:
 * SampleHillHeight over a 48000-unit square centred on the origin. The tile textures, the layer
 * weights and the baked shadows each sample that function on their own grid, so changing it moves
 * all of them together. Each ground texture is drawn from noise seeded by its kind, and the lake
 * is a separate flat model. SampleHillsSceneBytes ties the terrain, the lake and the sky's colour
 * tracks into a version 15 scene. Texture names must agree across the tile-set list, the layer
 * list, the detail name and the map of generated DDS files.
 */
#include "tools/datagen/SampleLandscape.h"

#include "tools/datagen/ModelWriters.h"
#include "tools/datagen/SceneFileWriter.h"
#include "tools/datagen/TerrainFileWriter.h"
#include "tools/datagen/TerrainTextureWriters.h"
#include "tools/datagen/TextureNoise.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace datagen {

namespace {

// Tiles per side, 2000 units each, so the map spans -24000 to 24000 on both axes and holds 2 x 2
// chunks of 12 tiles.
constexpr uint32_t kSide = 24;

// The weights (0-15) of grass, rock, sand and snow at a point of chunk texel space.
uint16_t LayerWeights(uint32_t chunk, uint32_t x, uint32_t y) {
    // Chunks run left to right, then top to bottom. Each is 24000 units across 256 texels, about
    // 94 units a texel, sampled at texel centres. Rows go southward, so z falls as y grows.
    const float worldX = -24000.0f + (chunk % 2) * 24000.0f + (x + 0.5f) * 24000.0f / 256;
    const float worldZ = 24000.0f - (chunk / 2) * 24000.0f - (y + 0.5f) * 24000.0f / 256;
    const float h = SampleHillHeight(worldX, worldZ);
    // The slope is a forward difference along x only. Example: h = 0 and slope 0.1 give rock 3, no
    // snow or sand, and grass 12, packed as 0x003C.
    const float slope = std::fabs(SampleHillHeight(worldX + 200.0f, worldZ) - h) / 200.0f;
    const uint32_t snow = h > 900.0f ? 15 : 0;
    const uint32_t rock = std::min<uint32_t>(15, static_cast<uint32_t>(slope * 30.0f));
    const uint32_t sand = h < -600.0f ? 15 - rock : 0;
    // Rock plus snow can pass 15 on steep high ground; grass then clamps to 0 and the other
    // weights are not rescaled. Below -600, sand takes 15 minus rock, which leaves grass at 0.
    const uint32_t grass = 15 - std::min<uint32_t>(15, rock + snow + sand);
    return static_cast<uint16_t>(grass | rock << 4 | sand << 8 | snow << 12);
}

// Baked shadows: the sun stands low in the west (15 degrees up), and a point is shadowed when the hills
// toward the sun rise above its ray within 6000 units. Worked out per 8 x 8-texel cell of each chunk's block.
constexpr uint32_t kShadowCell = 8, kShadowCells = 512 / kShadowCell;
constexpr uint16_t kLit = 0xFFFF, kShadowed = 0xBDEF;   // A1R5G5B5 white and half grey

std::vector<uint8_t> HillShadowBytes(const TerrainBlockHeader& header) {
    const uint32_t chunks = header.chunksPerSide * header.chunksPerSide;
    // Each chunk has 64 x 64 cells of 375 units, each worked out once, so the texel callback below
    // only looks up its cell. A texel at (100, 20) falls in cell (12, 2).
    std::vector<bool> shadowed(chunks * kShadowCells * kShadowCells);
    for (uint32_t chunk = 0; chunk < chunks; ++chunk)
        for (uint32_t cy = 0; cy < kShadowCells; ++cy)
            for (uint32_t cx = 0; cx < kShadowCells; ++cx) {
                const float cell = 24000.0f / kShadowCells;
                const float x = -24000.0f + (chunk % header.chunksPerSide) * 24000.0f + (cx + 0.5f) * cell;
                const float z = 24000.0f - (chunk / header.chunksPerSide) * 24000.0f - (cy + 0.5f) * cell;
                shadowed[(chunk * kShadowCells + cy) * kShadowCells + cx] = SampleHillShadowed(x, z);
            }
    return ShadowBytes(header, [&](uint32_t chunk, uint32_t x, uint32_t y) {
        return shadowed[(chunk * kShadowCells + y / kShadowCell) * kShadowCells + x / kShadowCell] ? kShadowed : kLit;
    });
}

enum class Ground { Grass, Dirt, Rock, Sand, Snow, Detail, Water };

// The colour of a ground texel: a base colour varied by noise, with the kind's own marks (grass blades,
// pebbles, cracks, ripples).
uint32_t GroundTexel(Ground kind, uint32_t x, uint32_t y, uint32_t size) {
    // The seeds differ by kind, so no two ground textures share a pattern. Passing size keeps the
    // noise wrapping at the texture's edge.
    const float n = NoiseOctaves(x, y, size, static_cast<uint32_t>(kind) * 7 + 1);
    const float fine = TiledNoise(x, y, size, 1, static_cast<uint32_t>(kind) * 7 + 5);
    switch (kind) {
    case Ground::Grass: {
        TexelMix c(0x2E6A26);
        c.Mix(0x5A8A30, n);                                // drier patches
        if (fine > 0.85f) c.Mix(0x9AB848, 0.7f);           // blades catching the light
        if (fine < 0.12f) c.Mix(0x1A3A14, 0.6f);
        return c.Argb();
    }
    case Ground::Dirt: {
        TexelMix c(0x6A4A2C);
        c.Mix(0x8A6A44, n);
        if (fine > 0.9f) c.Mix(0xA09080, 0.8f);            // pebbles
        return c.Argb();
    }
    case Ground::Rock: {
        TexelMix c(0x686868);
        c.Mix(0x8C8A84, n);
        // Cracks are the thin band where a coarser noise passes close to its midpoint, which gives
        // lines rather than patches.
        const float vein = std::fabs(TiledNoise(x, y, size, size / 8, 40) - 0.5f);
        if (vein < 0.03f) c.Mix(0x303030, 0.8f);           // cracks
        if (fine > 0.93f) c.Mix(0x6A7A50, 0.5f);           // lichen
        return c.Argb();
    }
    case Ground::Sand: return TexelMix(0xB09A6A).Mix(0xC8B488, n * fine).Argb();
    case Ground::Snow: return TexelMix(0xD8DCE4).Mix(0xF4F4F8, n).Argb();
    case Ground::Detail:
        // Around mid grey: a doubled modulation leaves the ground's colour on average.
        return TexelMix(0x606060).Mix(0xA0A0A0, 0.6f * n + 0.4f * fine).Argb();
    case Ground::Water: return TexelMix(0x1E4468).Mix(0x3A6C90, n * n).Argb();
    }
    return 0;
}

// A 64 x 64 A8R8G8B8 texture of a ground kind.
std::vector<uint8_t> GroundDds(Ground kind) {
    return ArgbDds(64, [kind](uint32_t x, uint32_t y) { return GroundTexel(kind, x, y, 64); });
}

// The tile set's texture of a tile of the single-texture layout: rock on steep or high ground, sand by the
// lake, grass elsewhere with patches of bare earth.
uint16_t TileTexture(uint32_t tile) {
    constexpr uint16_t kGrass = 0, kDirt = 1, kRock = 2, kSand = 3;
    // The tile's centre in world units, with tiles numbered row by row from the corner at (-24000,
    // 24000).
    const float x = -24000.0f + (tile % kSide + 0.5f) * 2000.0f, z = 24000.0f - (tile / kSide + 0.5f) * 2000.0f;
    const float h = SampleHillHeight(x, z);
    // Central differences across one tile's width on both axes; the steeper axis decides.
    const float slope = std::max(std::fabs(SampleHillHeight(x + 1000.0f, z) - SampleHillHeight(x - 1000.0f, z)),
                                 std::fabs(SampleHillHeight(x, z + 1000.0f) - SampleHillHeight(x, z - 1000.0f))) / 2000.0f;
    if (slope > 0.3f || h > 1000.0f) return kRock;
    if (h < -700.0f) return kSand;
    // Tiles whose multiplicative hash is divisible by 5 become earth, fixed by tile number so the
    // output repeats. Slopes above 0.22 are earth too. The returned indices must follow the order
    // of the tile-set list in SampleLandscapeFiles.
    return (tile * 2654435761u >> 7) % 5 == 0 || slope > 0.22f ? kDirt : kGrass;
}

constexpr float kLakeHalf = 1500.0f;
constexpr int32_t kLandscapeTerrainChunk = 1, kEnvironmentChunk = 0, kModelChunk = 6;
constexpr uint32_t kWaterFlag = 0x10;

// A flat square facing up, its own texture repeated eight times across.
ModelFileDesc LakeModel() {
    ModelMeshDesc mesh;
    mesh.name = "lake";
    mesh.half = {kLakeHalf, 0.0f, kLakeHalf};
    const float corners[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    for (const auto& c : corners) {
        ModelVertexDesc v;
        v.position = {c[0] * kLakeHalf, 0.0f, c[1] * kLakeHalf};
        v.normal = {0.0f, 1.0f, 0.0f};
        v.diffuse = 0xC0FFFFFFu;
        // The UV runs from 0 to 8 across the square, repeating lake.dds eight times over its 3000
        // units.
        v.uv = {4.0f + 4.0f * c[0], 4.0f + 4.0f * c[1], 0.0f, 0.0f};
        mesh.vertices.push_back(v);
    }
    // Two triangles that share the diagonal from corner 1 to corner 2.
    mesh.indices = {0, 2, 1, 1, 2, 3};
    ModelFileDesc model;
    model.meshes.push_back(std::move(mesh));
    ModelMaterialDesc material;
    material.diffuse = 0xFFFFFFFFu;
    material.textures = {"lake.dds"};
    material.userShader = "waterref.ush";
    model.materials = {{material}};
    return model;
}

// Red, green and blue of a track key (0..1 each, kept as the bits of floats).
SceneTrackKey Key(float hour, uint32_t rgb) {
    // Key times are seconds into the day.
    SceneTrackKey key{hour * 3600.0f, {}};
    for (int i = 0; i < 3; ++i) {
        // Shifts of 16, 8 and 0 pick red, green and blue. For example, 0xFFA060 gives 1.0, about
        // 0.63 and about 0.38, copied bit for bit into the key's values.
        const float channel = static_cast<float>(rgb >> (16 - 8 * i) & 0xFF) / 255.0f;
        std::memcpy(&key.values[i], &channel, sizeof channel);
    }
    return key;
}

// A day of one colour track: night, dawn at six, noon, dusk at eighteen.
std::vector<SceneTrackKey> Day(uint32_t night, uint32_t dawn, uint32_t noon, uint32_t dusk) {
    // The last key repeats the night colour at 21 hours, so the colour goes from dusk to night
    // over three hours.
    return {Key(0.0f, night), Key(6.0f, dawn), Key(12.0f, noon), Key(18.0f, dusk), Key(21.0f, night)};
}

} // namespace

bool SampleHillShadowed(float x, float z) {
    // Steps toward the sun (decreasing x) in 15 steps of 400 units. The ray rises 0.268 units per
    // unit, so at 4000 units a hill must top h + 1072 to cast shade.
    constexpr float kRise = 0.268f, kStep = 400.0f;   // tan 15 degrees
    const float h = SampleHillHeight(x, z);
    for (float d = kStep; d <= 6000.0f; d += kStep)
        if (SampleHillHeight(x - d, z) > h + d * kRise) return true;
    return false;
}

float SampleHillHeight(float x, float z) {
    // Heights stay within ±1500. At the lake's x of -7480, the first term reaches its trough of
    // -1200 at z = 0 and the second adds about 260. That puts the ground near -940 under the
    // lake's surface at -700.
    return 1200.0f * std::sin(x * 0.00021f) * std::cos(z * 0.00017f) + 300.0f * std::sin((x + z) * 0.0007f);
}

std::map<std::string, std::vector<uint8_t>> SampleLandscapeFiles() {
    std::map<std::string, std::vector<uint8_t>> files;
    TerrainFileDesc single;
    single.tilesPerSide = kSide;
    single.height = SampleHillHeight;
    single.detailName = "detail.dds";
    single.detailScale = 4.0f;
    single.tiles.resize(kSide * kSide);
    for (uint32_t t = 0; t < single.tiles.size(); ++t) {
        single.tiles[t].textureIndex = TileTexture(t);
        // The low two bits cycle with t % 4, 0x80 marks every third tile and 0x100 every fifth.
        // Because 4, 3 and 5 share no factor, all sixteen combinations occur among the 576 tiles.
        single.tiles[t].orientation = static_cast<uint16_t>((t % 4) | (t % 3 == 0 ? 0x80 : 0) | (t % 5 == 0 ? 0x100 : 0));
    }
    files["hills.trn"] = TerrainFileBytes(single);
    // The list's order fixes the indices TileTexture returns: grass 0, dirt 1, rock 2, sand 3.
    const std::string list = TileSetListText(
        {{"grass.dds", {0, 0, 0, 0}}, {"dirt.dds", {1, 0, 0, 0}}, {"rock.dds", {2, 0, 0, 0}}, {"sand.dds", {3, 0, 0, 0}}});
    files["hills.tls"] = std::vector<uint8_t>(list.begin(), list.end());

    TerrainFileDesc layered = single;
    layered.version = 101;
    // The layer order matches the nibbles LayerWeights packs: grass lowest, then rock, sand and
    // snow. The copy keeps the heights, the detail texture and the tile textures of the single
    // layout.
    layered.layers = {{"grass.dds", 8.0f}, {"rock.dds", 4.0f}, {"sand.dds", 8.0f}, {"snow.dds", 2.0f}};
    for (TerrainTile& tile : layered.tiles) tile.layerOrder = {0, 1, 2, 3};
    files["hills_layered.trn"] = TerrainFileBytes(layered);
    TerrainBlockHeader header;
    // 24 tiles divided by 12 gives 2 chunks a side. The layer alpha file and the shadow file both
    // take their size from this header.
    header.chunksPerSide = kSide / 12;
    files["hills_layered.TLA"] = LayerAlphaBytes(header, LayerWeights);
    files["hills.SHA"] = HillShadowBytes(header);
    const std::pair<const char*, Ground> textures[] = {{"grass.dds", Ground::Grass}, {"dirt.dds", Ground::Dirt},
                                                       {"rock.dds", Ground::Rock},   {"sand.dds", Ground::Sand},
                                                       {"snow.dds", Ground::Snow},   {"detail.dds", Ground::Detail},
                                                       {"lake.dds", Ground::Water}};
    for (const auto& [name, kind] : textures) files[name] = GroundDds(kind);
    files["lake.zpm"] = WriteModelFile(LakeModel());
    return files;
}

std::vector<uint8_t> SampleHillsSceneBytes(const std::vector<SceneModelRecord>& props, const std::vector<SceneChunk>& extra) {
    SceneEnvironmentChunk environment;
    environment.names[0] = "clouds.dds";
    environment.names[1] = "sun.dds";
    environment.names[2] = "moon.dds";
    environment.names[3] = "stars.dds";
    environment.names[4] = "skybox.zpm";
    environment.valueA = 2.0f;                                 // the clouds' tiling
    float starTiling = 4.0f;
    // The star tiling is stored as the bits of a float in valueB.
    std::memcpy(&environment.valueB, &starTiling, sizeof starTiling);
    // File order: ambient, sun, second light, zenith, rings 2 to 4, horizon, clouds.
    environment.tracks[0] = Day(0x202030, 0x605048, 0x808080, 0x605048);
    environment.tracks[1] = Day(0x101020, 0xFFA060, 0xFFFFF0, 0xFF9050);
    environment.tracks[2] = Day(0x101020, 0x403040, 0x606070, 0x403040);
    environment.tracks[3] = Day(0x000010, 0x304080, 0x2050C0, 0x303070);
    environment.tracks[4] = Day(0x040818, 0x6070A0, 0x4070D0, 0x605080);
    environment.tracks[5] = Day(0x081020, 0xC08070, 0x6090E0, 0xB06060);
    environment.tracks[6] = Day(0x101828, 0xF0A060, 0x90B0F0, 0xF08040);
    environment.tracks[7] = Day(0x101820, 0xE0A070, 0xA0B8E0, 0xE09060);
    environment.tracks[8] = Day(0x404050, 0xFFD0B0, 0xF0F0F0, 0xFFC0A0);
    environment.fogId = 1;
    environment.minViewDistance = 15000.0f;

    SceneModelRecord lake;
    lake.name = "lake";
    lake.model = "lake.zpm";
    // The lake's square is centred over the valley floor; only the translation is set.
    lake.matrix = SceneIdentity(kSampleLakeX, kSampleLakeHeight, kSampleLakeZ);
    lake.flags = kWaterFlag;
    std::vector<SceneModelRecord> models = {lake};
    models.insert(models.end(), props.begin(), props.end());
    // Version 15 goes to the environment body, the model body and the file, and the three must
    // agree. The chunk order is environment, terrain, models, then the caller's extra chunks.
    std::vector<SceneChunk> chunks = {{kEnvironmentChunk, SceneEnvironmentBody(environment, 15)},
                                      {kLandscapeTerrainChunk, TerrainChunkBody("hills.trn", "hills.tls")},
                                      {kModelChunk, SceneModelBody(models, 15)}};
    chunks.insert(chunks.end(), extra.begin(), extra.end());
    return SceneFileBytes(15, 0, chunks);
}

} // namespace datagen
