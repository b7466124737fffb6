#include "tools/datagen/SampleGrove.h"

#include "tools/datagen/ImageWriters.h"
#include "tools/datagen/LodModelWriter.h"
#include "tools/datagen/ModelWriters.h"
#include "tools/datagen/SampleLandscape.h"
#include "tools/datagen/SceneFileWriter.h"
#include "tools/datagen/TerrainFileWriter.h"
#include "tools/datagen/TextureNoise.h"

#include <cmath>

namespace datagen {

namespace {

constexpr int32_t kTerrainChunk = 1;
constexpr int32_t kModelChunk = 6;
constexpr uint32_t kSceneVersion = 15;
constexpr uint16_t kImposterSize = 32;
constexpr uint32_t kTextureSize = 64;
constexpr float kPi = 3.14159265f;

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

Vec3 Sub(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec3 Cross(const Vec3& a, const Vec3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
float Dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec3 Normalised(const Vec3& v) {
    const float length = std::sqrt(Dot(v, v));
    return {v[0] / length, v[1] / length, v[2] / length};
}

uint32_t AddVertex(ModelMeshDesc& mesh, const Vec3& position, const Vec3& normal, float u, float v) {
    ModelVertexDesc vertex;
    vertex.position = position;
    vertex.normal = normal;
    vertex.uv = {u, v, u, v};
    mesh.vertices.push_back(vertex);
    return static_cast<uint32_t>(mesh.vertices.size() - 1);
}

// A triangle wound clockwise as seen from the side its vertices' normals point to: the front the device
// draws. A triangle without area (at a pole of a round shape) is left out.
void AddTriangle(ModelMeshDesc& mesh, uint32_t a, uint32_t b, uint32_t c) {
    const ModelVertexDesc &pa = mesh.vertices[a], &pb = mesh.vertices[b], &pc = mesh.vertices[c];
    const Vec3 facing = Cross(Sub(pb.position, pa.position), Sub(pc.position, pa.position));
    if (Dot(facing, facing) < 1e-6f) return;
    Vec3 outward{0.0f, 0.0f, 0.0f};
    for (const ModelVertexDesc* v : {&pa, &pb, &pc})
        for (size_t i = 0; i < 3; ++i) outward[i] += v->normal[i];
    if (Dot(facing, outward) > 0.0f) mesh.indices.insert(mesh.indices.end(), {a, b, c});
    else mesh.indices.insert(mesh.indices.end(), {a, c, b});
}

struct Corner {
    Vec3 position;
    float u, v;
};

// A flat face of three or four corners in order round its edge, facing `normal`.
void AddFace(ModelMeshDesc& mesh, const std::vector<Corner>& corners, const Vec3& normal) {
    std::vector<uint32_t> at;
    for (const Corner& c : corners) at.push_back(AddVertex(mesh, c.position, normal, c.u, c.v));
    for (size_t i = 1; i + 1 < at.size(); ++i) AddTriangle(mesh, at[0], at[i], at[i + 1]);
}

// The sides of an upright box from y0 to y1, its texture repeated every `tile` units across and up.
void AddBoxSides(ModelMeshDesc& mesh, float x0, float x1, float z0, float z1, float y0, float y1, float tile) {
    const float up = (y1 - y0) / tile;
    const struct { float ax, az, bx, bz; Vec3 normal; } sides[] = {
        {x1, z0, x1, z1, {1, 0, 0}}, {x0, z1, x0, z0, {-1, 0, 0}}, {x1, z1, x0, z1, {0, 0, 1}}, {x0, z0, x1, z0, {0, 0, -1}}};
    for (const auto& s : sides) {
        const float across = std::hypot(s.bx - s.ax, s.bz - s.az) / tile;
        AddFace(mesh, {{{s.ax, y1, s.az}, 0, 0}, {{s.bx, y1, s.bz}, across, 0}, {{s.bx, y0, s.bz}, across, up}, {{s.ax, y0, s.az}, 0, up}},
                s.normal);
    }
}

// A round shape about the vertical: rings of (height, radius, normal's outward and upward parts) joined by
// `segments` quads each, its texture wrapped `wrap` times round and `rise` times from the first ring to the last.
struct Ring {
    float y, radius, out, up;
};
void AddLathe(ModelMeshDesc& mesh, const std::vector<Ring>& rings, uint32_t segments, float wrap, float rise) {
    const uint32_t first = static_cast<uint32_t>(mesh.vertices.size());
    for (size_t r = 0; r < rings.size(); ++r) {
        const Ring& ring = rings[r];
        for (uint32_t s = 0; s <= segments; ++s) {
            const float angle = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
            const float c = std::cos(angle), n = std::sin(angle);
            AddVertex(mesh, {ring.radius * c, ring.y, ring.radius * n}, Normalised({ring.out * c, ring.up, ring.out * n}),
                      wrap * static_cast<float>(s) / static_cast<float>(segments),
                      rise * static_cast<float>(r) / static_cast<float>(rings.size() - 1));
        }
    }
    for (uint32_t r = 0; r + 1 < rings.size(); ++r)
        for (uint32_t s = 0; s < segments; ++s) {
            const uint32_t a = first + r * (segments + 1) + s, b = a + 1, c = a + segments + 1, d = c + 1;
            AddTriangle(mesh, a, b, c);
            AddTriangle(mesh, b, d, c);
        }
}

// A model of textured meshes lit by the world's lights, each mesh wearing its own material.
ModelFileDesc TexturedModel(std::vector<ModelMeshDesc> meshes, const std::vector<std::string>& textures) {
    ModelFileDesc model;
    for (size_t m = 0; m < meshes.size(); ++m) {
        meshes[m].material = static_cast<int32_t>(m);
        FitMeshBox(meshes[m]);
        ModelMaterialDesc material;
        material.diffuse = 0xFFFFFFFFu;
        material.textures = {textures[m]};
        material.userShader = "";
        model.materials.push_back({material});
    }
    model.materialsPerSet = static_cast<uint16_t>(meshes.size());
    model.meshes = std::move(meshes);
    return model;
}

// Lime plaster between dark timbers.
uint32_t Plaster(uint32_t x, uint32_t y) {
    const float n = NoiseOctaves(x, y, kTextureSize, 61), fine = TiledNoise(x, y, kTextureSize, 1, 62);
    TexelMix c(0xD6C8A4);
    c.Mix(0xBFAE88, n);
    if (fine > 0.9f) c.Mix(0x9C8C70, 0.5f);
    return c.Argb();
}
uint32_t Timber(uint32_t x, uint32_t y) {
    const float grain = TiledNoise(x, y / 8, kTextureSize, 1, 63);
    return TexelMix(0x4A3220).Mix(0x6A4A30, grain).Argb();
}

// One bay of a wall: plaster framed by timbers at its edges, with a glazed window or a plank door in the middle.
uint32_t WallBay(uint32_t x, uint32_t y, bool door) {
    const bool post = x < 3 || x >= kTextureSize - 3, beam = y < 3 || y >= kTextureSize - 3;
    if (post || beam) return Timber(x, y);
    if (door) {
        if (x < 19 || x > 44 || y < 14) return Plaster(x, y);
        if (x < 22 || x > 41 || y < 17) return Timber(x, y);       // the door's frame
        const uint32_t plank = x % 5;
        const TexelMix wood = TexelMix(0x7A5232).Mix(0x5C3C24, TiledNoise(x, y / 6, kTextureSize, 1, 64));
        if (x == 37 && y == 40) return 0xFF202020u;                 // the latch
        return plank == 0 ? TexelMix(wood).Mix(0x2A1A10, 0.6f).Argb() : wood.Argb();
    }
    if (x < 19 || x > 44 || y < 16 || y > 43) return Plaster(x, y);
    if (x < 22 || x > 41 || y < 19 || y > 40 || x == 31 || x == 32 || y == 29 || y == 30) return Timber(x, y);
    // Panes: dark glass with a pale sky's reflection across their upper corners.
    const uint32_t px = (x - 22) % 10, py = (y - 19) % 11;
    return TexelMix(0x28384A).Mix(0x8AA0B4, px + py < 6 ? 0.45f : 0.0f).Argb();
}

// Rows of red clay tiles, each row's tiles shifted by half a tile.
uint32_t RoofTile(uint32_t x, uint32_t y) {
    const uint32_t row = y / 8, shift = row % 2 ? 4 : 0;
    const float n = NoiseOctaves(x, y, kTextureSize, 71);
    TexelMix c(0x8C3A26);
    c.Mix(0xA85036, n);
    c.Mix(0x5A2418, static_cast<float>(y % 8) / 10.0f);                   // each row's shadow under the next
    if ((x + shift) % 8 == 0) c.Mix(0x3A1810, 0.7f);
    return c.Argb();
}

// Grey stones in courses of mortar.
uint32_t Stone(uint32_t x, uint32_t y) {
    const uint32_t course = y / 16, shift = course % 2 ? 12 : 0;
    const float n = NoiseOctaves(x, y, kTextureSize, 81);
    const uint32_t block = ((x + shift) / 24 % 3) * 7 + course;
    TexelMix c(0x7C7A74);
    c.Mix(0x9C988E, n);
    c.Mix(0x5E5C58, static_cast<float>(block % 4) * 0.15f);
    if (y % 16 < 2 || (x + shift) % 24 < 2) c.Mix(0xB8B0A0, 0.8f);
    return c.Argb();
}

// Bark: brown with long dark furrows up the trunk.
uint32_t Bark(uint32_t x, uint32_t y) {
    const float furrow = TiledNoise(x, y / 8, kTextureSize, 4, 91), n = NoiseOctaves(x, y, kTextureSize, 92);
    TexelMix c(0x6A4E36);
    c.Mix(0x8A6C4C, n);
    if (furrow < 0.3f) c.Mix(0x2E2014, 0.7f);
    return c.Argb();
}

// Leaves: clusters of greens over dark gaps.
uint32_t Leaves(uint32_t x, uint32_t y) {
    const float cluster = NoiseOctaves(x, y, kTextureSize, 101), fine = TiledNoise(x, y, kTextureSize, 1, 102);
    TexelMix c(0x1C3A16);
    c.Mix(0x3E7A2A, cluster * 1.3f);
    if (fine > 0.8f) c.Mix(0x7AAA44, 0.6f);
    if (fine < 0.15f) c.Mix(0x10200C, 0.5f);
    return c.Argb();
}

// The tree's imposter: its crown over its trunk on clear texels.
std::vector<uint8_t> ImposterTga() {
    std::vector<uint8_t> pixels;
    const float middle = kImposterSize / 2.0f;
    for (uint16_t y = 0; y < kImposterSize; ++y)
        for (uint16_t x = 0; x < kImposterSize; ++x) {
            const float dx = (x + 0.5f - middle) / 10.0f, dy = (y + 0.5f - 11.0f) / 9.5f;
            const bool crown = dx * dx + dy * dy <= 1.0f, trunk = y >= 18 && y < 30 && std::fabs(x + 0.5f - middle) < 2.0f;
            const uint32_t c = crown ? Leaves(x * 2, y * 2) : trunk ? Bark(x * 2, y * 2) : 0;
            pixels.insert(pixels.end(), {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c >> 16),
                                         static_cast<uint8_t>(crown || trunk ? 0xFF : 0)});
        }
    return TgaBytes(TgaFile(kImposterSize, kImposterSize, 32, kTgaTopDown | 8, pixels));
}

// A tree of `segments` round its trunk and crown: a tapering trunk from below the ground into a lumpy crown.
ModelFileDesc TreeModel(uint32_t segments) {
    const float top = 2.0f * kSampleTreeHalfHeight, crownHalf = kSampleTreeCrownHalf, crownMiddle = top - crownHalf;
    ModelMeshDesc trunk;
    trunk.name = "trunk";
    AddLathe(trunk, {{-60.0f, 32.0f, 1, 0}, {0.0f, 30.0f, 1, 0.05f}, {crownMiddle, 16.0f, 1, 0.05f}}, segments, 2.0f,
             (crownMiddle + 60.0f) / 120.0f);
    ModelMeshDesc crown;
    crown.name = "crown";
    std::vector<Ring> rings;
    const uint32_t ringCount = segments / 2 + 2;
    for (uint32_t r = 0; r < ringCount; ++r) {
        const float a = kPi * static_cast<float>(r) / static_cast<float>(ringCount - 1);   // from the bottom up
        const float lump = 1.0f + 0.08f * std::sin(3.0f * a);
        rings.push_back({crownMiddle - crownHalf * std::cos(a), kSampleTreeCrownRadius * std::sin(a) * lump, std::sin(a),
                         -std::cos(a)});
    }
    AddLathe(crown, rings, segments, 3.0f, 3.0f);
    return TexturedModel({std::move(trunk), std::move(crown)}, {"bark.dds", "leaves.dds"});
}

// The house: stone footings from below the ground, timbered walls with windows and a door facing -z, a roof
// of two tiled slopes over gables along z, and a stone chimney.
ModelFileDesc HouseModel() {
    const float hx = kSampleHouseHalf[0], hz = kSampleHouseHalf[2], eaves = 2.0f * kSampleHouseHalf[1];
    const float footing = kSampleHouseFooting, ridge = eaves + kSampleHouseRoofRise, bay = 200.0f;
    ModelMeshDesc walls, door, roof, footings, chimney;
    walls.name = "walls";
    door.name = "door";
    roof.name = "roof";
    footings.name = "footings";
    chimney.name = "chimney";
    AddBoxSides(footings, -hx, hx, -hz, hz, -kSampleHouseDepth, footing, 100.0f);
    // Bays along each wall, seen from outside from left to right; the front's right bay is the door's.
    const struct { Vec3 from, along, normal; int bays; } fronts[] = {
        {{-hx, 0, -hz}, {1, 0, 0}, {0, 0, -1}, 2}, {{hx, 0, -hz}, {0, 0, 1}, {1, 0, 0}, 3},
        {{hx, 0, hz}, {-1, 0, 0}, {0, 0, 1}, 2},   {{-hx, 0, hz}, {0, 0, -1}, {-1, 0, 0}, 3}};
    for (const auto& f : fronts)
        for (int b = 0; b < f.bays; ++b) {
            const float s0 = bay * static_cast<float>(b), s1 = s0 + bay;
            const Vec3 p0{f.from[0] + f.along[0] * s0, 0, f.from[2] + f.along[2] * s0};
            const Vec3 p1{f.from[0] + f.along[0] * s1, 0, f.from[2] + f.along[2] * s1};
            ModelMeshDesc& mesh = &f == &fronts[0] && b == 1 ? door : walls;
            AddFace(mesh, {{{p0[0], eaves, p0[2]}, 0, 0}, {{p1[0], eaves, p1[2]}, 1, 0}, {{p1[0], footing, p1[2]}, 1, 1},
                           {{p0[0], footing, p0[2]}, 0, 1}},
                    f.normal);
        }
    // The gables: plaster from the band under the windows, the texture's plainest.
    for (const float side : {-1.0f, 1.0f})
        AddFace(walls, {{{-hx, eaves, side * hz}, 0.0f, 0.8f}, {{hx, eaves, side * hz}, 2.0f, 0.8f}, {{0, ridge, side * hz}, 1.0f, 0.7f}},
                {0, 0, side});
    // Each slope from the ridge past the eaves, tiled on top and at its underside.
    const float over = kSampleHouseOverhang, slope = kSampleHouseRoofRise / hx;
    const float run = hx + over, low = eaves - over * slope, length = std::hypot(run, ridge - low) / 100.0f;
    for (const float side : {-1.0f, 1.0f}) {
        const Vec3 up = Normalised({side * kSampleHouseRoofRise, hx, 0});
        const float zs = (hz + over) / 50.0f;
        const std::vector<Corner> slopeCorners = {{{0, ridge, -hz - over}, 0, 0},
                                                  {{0, ridge, hz + over}, zs, 0},
                                                  {{side * run, low, hz + over}, zs, length},
                                                  {{side * run, low, -hz - over}, 0, length}};
        AddFace(roof, slopeCorners, up);
        AddFace(roof, slopeCorners, {-up[0], -up[1], -up[2]});
    }
    // A mesh of its own: rays meet a model at its meshes' boxes, and the footings' box would reach over the
    // whole roof up to the chimney's top.
    AddBoxSides(chimney, 60.0f, 110.0f, 120.0f, 170.0f, eaves, ridge + 50.0f, 100.0f);
    return TexturedModel({std::move(walls), std::move(door), std::move(roof), std::move(footings), std::move(chimney)},
                         {"housewall.dds", "housedoor.dds", "houseroof.dds", "stone.dds", "stone.dds"});
}

} // namespace

std::map<std::string, std::vector<uint8_t>> SampleGroveFiles() {
    std::map<std::string, std::vector<uint8_t>> files;
    const uint32_t segments[3] = {10, 8, 6};
    for (int i = 0; i < 3; ++i) files["tree" + std::to_string(i) + ".zms"] = WriteModelFile(TreeModel(segments[i]));
    LodModelDesc tree;
    tree.levels = {{"tree0.zms", 2500.0f}, {"tree1.zms", 6000.0f}, {"tree2.zms", 9000.0f}};
    // The picture's top row (v 0) at the quad's top corners.
    tree.imposter = LodModelImposter{"treeimp.tga", 0.0f, 1.0f, 1.0f, 0.0f};
    files["tree.zlm"] = Bytes(WriteLodModelFile(tree));
    files["treeimp.tga"] = ImposterTga();

    ModelFileDesc house = HouseModel();
    // The walls' box and the roof's box, in the house's own space.
    const Vec3 houseHalf{kSampleHouseHalf[0], kSampleHouseHalf[1], kSampleHouseHalf[2]};
    ModelFrameDesc walls;
    walls.matrix[13] = houseHalf[1];
    walls.half = houseHalf;
    ModelFrameDesc roof;
    roof.matrix[13] = 2.0f * houseHalf[1] + kSampleHouseRoofRise / 2.0f;
    roof.half = {houseHalf[0], kSampleHouseRoofRise / 2.0f, houseHalf[2]};
    house.frames = {walls, roof};
    files["house.zms"] = WriteModelFile(house);

    const std::pair<const char*, uint32_t (*)(uint32_t, uint32_t)> textures[] = {
        {"housewall.dds", [](uint32_t x, uint32_t y) { return WallBay(x, y, false); }},
        {"housedoor.dds", [](uint32_t x, uint32_t y) { return WallBay(x, y, true); }},
        {"houseroof.dds", RoofTile}, {"stone.dds", Stone}, {"bark.dds", Bark}, {"leaves.dds", Leaves}};
    for (const auto& [name, texel] : textures) files[name] = ArgbDds(kTextureSize, texel);

    files["grove.zsc"] = SceneFileBytes(kSceneVersion, 0, {{kTerrainChunk, TerrainChunkBody("hills.trn", "hills.tls")},
                                                           {kModelChunk, SceneModelBody(SampleGroveRecords(), kSceneVersion)}});
    return files;
}

std::vector<SceneModelRecord> SampleGroveRecords() {
    std::vector<SceneModelRecord> records;
    for (const SampleGroveObject& o : kSampleGrove) {
        SceneModelRecord r;
        r.name = o.name;
        r.model = o.model;
        r.matrix = SceneIdentity(o.x, SampleHillHeight(o.x, o.z), o.z);
        records.push_back(r);
    }
    return records;
}

} // namespace datagen
