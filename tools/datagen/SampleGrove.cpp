#include "tools/datagen/SampleGrove.h"

#include "tools/datagen/ImageWriters.h"
#include "tools/datagen/LodModelWriter.h"
#include "tools/datagen/ModelWriters.h"
#include "tools/datagen/SampleLandscape.h"
#include "tools/datagen/SceneFileWriter.h"
#include "tools/datagen/TerrainFileWriter.h"

namespace datagen {

namespace {

constexpr int32_t kTerrainChunk = 1;
constexpr int32_t kModelChunk = 6;
constexpr uint32_t kSceneVersion = 15;
constexpr uint16_t kImposterSize = 8;

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// A box model standing on its origin: its vertices raised by its half height.
ModelFileDesc StandingBox(const Vec3& half) {
    ModelFileDesc model = MakeBoxModel(half);
    for (ModelMeshDesc& mesh : model.meshes) {
        mesh.centre[1] += half[1];
        for (ModelVertexDesc& v : mesh.vertices) v.position[1] += half[1];
    }
    return model;
}

// A green imposter with a clear border, so its quad's edges show.
std::vector<uint8_t> ImposterTga() {
    std::vector<uint8_t> pixels;
    for (uint16_t y = 0; y < kImposterSize; ++y)
        for (uint16_t x = 0; x < kImposterSize; ++x) {
            const bool edge = x == 0 || y == 0 || x + 1 == kImposterSize || y + 1 == kImposterSize;
            pixels.insert(pixels.end(), {0x20, 0x90, 0x30, static_cast<uint8_t>(edge ? 0 : 0xFF)});
        }
    return TgaBytes(TgaFile(kImposterSize, kImposterSize, 32, 8, pixels));
}

} // namespace

std::map<std::string, std::vector<uint8_t>> SampleGroveFiles() {
    std::map<std::string, std::vector<uint8_t>> files;
    const float trunk[3] = {60.0f, 40.0f, 20.0f};
    for (int i = 0; i < 3; ++i)
        files["tree" + std::to_string(i) + ".zms"] = WriteModelFile(StandingBox({trunk[i], kSampleTreeHalfHeight, trunk[i]}));
    LodModelDesc tree;
    tree.levels = {{"tree0.zms", 2500.0f}, {"tree1.zms", 6000.0f}, {"tree2.zms", 9000.0f}};
    tree.imposter = LodModelImposter{"treeimp.tga", 0.0f, 0.0f, 1.0f, 1.0f};
    files["tree.zlm"] = Bytes(WriteLodModelFile(tree));
    files["treeimp.tga"] = ImposterTga();

    const Vec3 houseHalf{kSampleHouseHalf[0], kSampleHouseHalf[1], kSampleHouseHalf[2]};
    ModelFileDesc house = StandingBox(houseHalf);
    // The walls' box and the roof's box, in the house's own space.
    ModelFrameDesc walls;
    walls.matrix[13] = houseHalf[1];
    walls.half = houseHalf;
    ModelFrameDesc roof;
    roof.matrix[13] = 2.0f * houseHalf[1] + 50.0f;
    roof.half = {houseHalf[0], 50.0f, houseHalf[2]};
    house.frames = {walls, roof};
    files["house.zms"] = WriteModelFile(house);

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
