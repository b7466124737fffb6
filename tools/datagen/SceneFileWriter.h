#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Writes "ZPSC" scene files: the 104-byte header and chunks, each common chunk in the record sizes of the
// file's version, and raw chunks for what only one scene kind reads.
namespace datagen {

using SceneMatrix = std::array<float, 16>;
using SceneVec3 = std::array<float, 3>;

SceneMatrix SceneIdentity(float x = 0.0f, float y = 0.0f, float z = 0.0f);

struct SceneTrackKey { float time; uint32_t values[3]; };

struct SceneEnvironmentChunk {
    int32_t audioEnvironment = 0;
    std::string names[5];                                     // the fifth is written only in version 15
    float valueA = 0.0f;
    int32_t valueB = 0;
    std::vector<SceneTrackKey> tracks[9];                     // file order T1 .. T9; T5 not written before 13,
                                                              // T9 only from 14
    int32_t fogId = 0;                                        // version 11 and later
    uint32_t legacyFog[4] = {};                               // before version 11
    float minViewDistance = 0.0f;
};

struct SceneLightRecord {
    SceneVec3 position{}, ambient{}, diffuse{}, specular{}, direction{};
    float range = 0.0f, falloff = 0.0f, attenuation0 = 0.0f, attenuation1 = 0.0f, theta = 0.0f, phi = 0.0f;
    int32_t placement = 1;
    uint32_t flags = 0;
    float startHour = 0.0f, endHour = 0.0f, valueC = 0.0f, valueD = 0.0f;   // version 6 and later
};

struct SceneBoxRecord {
    int32_t type = 0;
    SceneVec3 half{};
    SceneMatrix matrix = SceneIdentity();
    uint32_t roleFlags = 0;
    int32_t roleValue = 0;
};

struct SceneModelRecord {
    std::string name, model, animationSet;
    SceneMatrix matrix = SceneIdentity();
    int32_t first = 0, second = 0;
    uint32_t flags = 0, disabled = 0, flags2 = 0;
};

struct SceneEffectRecord {
    std::string name, effect;
    SceneMatrix matrix = SceneIdentity();
    float delay = 0.0f;
    uint32_t flags = 0;
};

struct SceneSoundRecord {
    SceneMatrix matrix = SceneIdentity();
    int32_t soundId = 0;
    uint32_t flags = 0;
    float startHour = 0.0f, endHour = 0.0f, interval = 0.0f;
    int32_t chance = 0, value = 0;
};

struct SceneSpawnerRecord {
    SceneMatrix matrix = SceneIdentity();                     // before version 12 only its last row is written
    SceneVec3 extent{};
    uint32_t flags = 0;
    float lifetime = 0.0f, startHour = 0.0f, endHour = 0.0f, interval = 0.0f;
    int32_t chance = 0, animationIndex = 0;
    std::string spawnName, animationSet;
};

struct SceneQuadVertex { SceneVec3 position{}; uint32_t colour = 0; float u = 0.0f, v = 0.0f; };
using SceneQuad = std::array<SceneQuadVertex, 4>;

struct SceneBillboardRecord {
    std::string name, texture, shader;
    SceneQuad quad{};
    uint32_t flags = 0;
    SceneVec3 extent{}, centre{};
};

struct SceneGroupRecord {
    std::string name, texture, shader;
    uint32_t flags = 0;
    SceneVec3 extent{}, centre{};
    std::vector<SceneQuad> quads;
};

// Chunk bodies, without the 8-byte chunk header.
std::vector<uint8_t> SceneEnvironmentBody(const SceneEnvironmentChunk& chunk, uint32_t version);
std::vector<uint8_t> SceneLightBody(const std::vector<SceneLightRecord>& lights, uint32_t version);
std::vector<uint8_t> SceneBoxBody(const std::vector<SceneBoxRecord>& boxes);
std::vector<uint8_t> SceneModelBody(const std::vector<SceneModelRecord>& models, uint32_t version);
std::vector<uint8_t> SceneEffectBody(const std::vector<SceneEffectRecord>& effects);
std::vector<uint8_t> SceneSoundBody(const std::vector<SceneSoundRecord>& sounds);
std::vector<uint8_t> SceneSpawnerBody(const std::vector<SceneSpawnerRecord>& spawners, uint32_t version);
std::vector<uint8_t> SceneBillboardBody(const std::vector<SceneBillboardRecord>& billboards);
std::vector<uint8_t> SceneGroupBody(const std::vector<SceneGroupRecord>& groups);

struct SceneChunk {
    int32_t id;
    std::vector<uint8_t> body;
};

// The header (magic "ZPSC", version, bounds, kind) and then every chunk with its id and full size.
std::vector<uint8_t> SceneFileBytes(uint32_t version, int32_t kind, const std::vector<SceneChunk>& chunks,
                                    const std::array<float, 6>& bounds = {});

} // namespace datagen
