// A scene file as it may be found: the header check, the chunk walk and every common reader take any bytes,
// read nothing outside them and answer 0 or E_FAIL; what they kept can be placed and unloaded.
#include "Engine/scene/Scene.h"
#include "tests/Engine/scene/SceneDoubles.h"
#include "tools/datagen/SceneFileWriter.h"

#include "FuzzSeeds.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void Check(plat::HRESULT result) {
    if (result != plat::S_OK && result != plat::E_FAIL) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte picks the version and the settings; the rest is the image or the body.
    const uint32_t version = data[0] & 0x0F;
    const uint8_t* rest = data + 1;
    const size_t restSize = size - 1;
    RecordingWorld world;
    RecordingEngine engine{world};
    engine.continueOnError = data[0] >> 7;
    engine.downsample = (data[0] >> 6) & 1;
    if (data[0] & 0x20) world.missing = {"", "a"};

    // Half the inputs get a valid header and chunks framed from the bytes (id, length / 4, body), so the
    // walk hands the readers bodies of many sizes; the last chunk may run past the image.
    std::vector<uint8_t> image;
    if (data[0] & 0x10) {
        image = {'Z', 'P', 'S', 'C', static_cast<uint8_t>(version), 0, 0, 0};
        image.resize(CZPH_Scene::kHeaderSize, 0);
        for (size_t at = 0; at + 2 <= restSize;) {
            const uint32_t length = rest[at + 1] * 4u;
            const uint32_t chunkSize = length + 8;
            image.insert(image.end(), {static_cast<uint8_t>(rest[at] % 18), 0, 0, 0, static_cast<uint8_t>(chunkSize),
                                       static_cast<uint8_t>(chunkSize >> 8), 0, 0});
            at += 2;
            const size_t take = length < restSize - at ? length : restSize - at;
            image.insert(image.end(), rest + at, rest + at + take);
            at += take;
        }
    } else {
        image.assign(rest, rest + restSize);
    }
    {
        RecordingScene scene;
        scene.SetEngine(&engine);
        int32_t kind = 0;
        Check(scene.ReadHeader(image.data(), image.size(), kind));
        Check(scene.WalkChunks(image.data(), image.size(), version));
        scene.PlaceObjects();
        scene.Unload();
        if (scene.DefaultFogId() < 0 || scene.DefaultFogId() >= CZPH_Scene::kFogPresets) std::abort();
    }

    // Each reader on the bytes as a chunk body, copied so that nothing past them is readable.
    // Small counts half the time, so records are reached rather than refused for their count.
    std::vector<uint8_t> body(rest, rest + restSize);
    if ((data[0] & 0x08) && body.size() >= 4) {
        body[0] &= 3;
        body[1] = body[2] = body[3] = 0;
    }
    RecordingScene scene;
    scene.SetEngine(&engine);
    Check(scene.ReadEnvironment(body.data(), body.size(), version));
    Check(scene.ReadLights(body.data(), body.size(), version));
    Check(scene.ReadBoxes(body.data(), body.size()));
    Check(scene.ReadModels(body.data(), body.size(), version));
    Check(scene.ReadEffects(body.data(), body.size()));
    Check(scene.ReadSounds(body.data(), body.size()));
    Check(scene.ReadSpawners(body.data(), body.size(), version));
    Check(scene.ReadBillboards(body.data(), body.size()));
    Check(scene.ReadBillboardGroups(body.data(), body.size()));
    for (const CZPH_SceneBox& box : scene.Boxes())
        if ((box.roleFlags & kBoxFog) && (box.roleValue < 0 || box.roleValue >= CZPH_Scene::kFogPresets))
            std::abort();
    scene.PlaceObjects();
    scene.Unload();
    return 0;
}

// Whole files of versions 6, 14 and 15 with every common chunk, and each chunk body alone (the first byte
// carries the version with the framing and small-count bits clear).
std::vector<std::vector<uint8_t>> FuzzSeeds() {
    using namespace datagen;
    std::vector<std::vector<uint8_t>> seeds;
    for (const uint32_t version : {6u, 14u, 15u}) {
        SceneEnvironmentChunk environment;
        environment.names[0] = "sky";
        environment.tracks[0] = {{0.0f, {1, 2, 3}}, {43200.0f, {4, 5, 6}}};
        environment.fogId = 3;
        SceneLightRecord light;
        light.range = 100.0f;
        SceneBoxRecord box;
        box.half = {1.0f, 2.0f, 3.0f};
        SceneModelRecord model;
        model.name = "tree";
        model.model = "tree.zpm";
        SceneEffectRecord effect;
        effect.effect = "fire.vfx";
        SceneSoundRecord sound;
        sound.soundId = 7;
        SceneSpawnerRecord spawner;
        spawner.spawnName = "bird";
        SceneBillboardRecord billboard;
        billboard.texture = "leaf.tga";
        billboard.quad[1].position = {1.0f, 0.0f, 0.0f};
        billboard.quad[2].position = {0.0f, 1.0f, 0.0f};
        SceneGroupRecord group;
        group.texture = "grass.tga";
        group.quads = {billboard.quad};
        const std::vector<SceneChunk> chunks = {
            {CZPH_Scene::kEnvironment, SceneEnvironmentBody(environment, version)},
            {CZPH_Scene::kLights, SceneLightBody({light}, version)},
            {CZPH_Scene::kBoxes, SceneBoxBody({box})},
            {CZPH_Scene::kModels, SceneModelBody({model}, version)},
            {CZPH_Scene::kEffects, SceneEffectBody({effect})},
            {CZPH_Scene::kSounds, SceneSoundBody({sound})},
            {CZPH_Scene::kBillboards, SceneBillboardBody({billboard})},
            {CZPH_Scene::kSpawners, SceneSpawnerBody({spawner}, version)},
            {CZPH_Scene::kBillboardGroups, SceneGroupBody({group})},
        };
        const auto lead = static_cast<uint8_t>(version & 0x0F);
        seeds.push_back(SeedAfter({lead}, SceneFileBytes(version, 1, chunks)));
        for (const SceneChunk& chunk : chunks) seeds.push_back(SeedAfter({lead}, chunk.body));
    }
    return seeds;
}
