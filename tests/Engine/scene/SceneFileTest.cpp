/*
 * Tests the scene-file reading in CZPH_Scene against byte images built by the datagen writer. It
 * covers the header checks, the chunk walk, each chunk reader by file version, the messages and
 * progress each reader emits, the placement order, and the refusal of every truncated body or
 * file. Each case builds a fresh Fixture, so engine logs, world objects and scene lists start
 * empty. Readers with and without a version argument are wrapped as one Reader type, so tables of
 * cases can drive them alike.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Engine/scene/Scene.h"
#include "tests/Engine/scene/SceneDoubles.h"
#include "tools/datagen/SceneFileWriter.h"

namespace {

using datagen::SceneChunk;
using Bytes = std::vector<uint8_t>;

using Reader = std::function<plat::HRESULT(CZPH_Scene&, const Bytes&)>;

// Binds a versioned reader and its version into a Reader that takes only the scene and the body
// bytes.
Reader Versioned(plat::HRESULT (CZPH_Scene::*read)(const uint8_t*, size_t, uint32_t), uint32_t version) {
    return [=](CZPH_Scene& s, const Bytes& b) { return (s.*read)(b.data(), b.size(), version); };
}

// Wraps a reader that takes no version in the same Reader shape.
Reader Plain(plat::HRESULT (CZPH_Scene::*read)(const uint8_t*, size_t)) {
    return [=](CZPH_Scene& s, const Bytes& b) { return (s.*read)(b.data(), b.size()); };
}

// The world is declared before the engine because the engine keeps a reference to it, and members
// are built in declaration order.
struct Fixture {
    RecordingWorld world;
    RecordingEngine engine{world};
    RecordingScene scene;

    Fixture() { scene.SetEngine(&engine); }

    // Starts progress at 11 steps before walking, so progress lines read step/11.
    plat::HRESULT Walk(const Bytes& file, uint32_t version) {
        scene.BeginLoad(11);
        return scene.WalkChunks(file.data(), file.size(), version);
    }
};

// One key holding v, v + 1 and v + 2; for example, Key(0, 1) holds 1, 2 and 3.
datagen::SceneTrackKey Key(float time, uint32_t v) { return {time, {v, v + 1, v + 2}}; }

// An environment whose track in file position t holds one key with value 100 x (t + 1).
datagen::SceneEnvironmentChunk Environment() {
    datagen::SceneEnvironmentChunk env;
    env.audioEnvironment = 7;
    env.names[0] = "sky.dds";
    env.names[4] = "dome.zpm";
    env.valueA = 0.5f;
    env.valueB = 3;
    // Track t is keyed at hour t; for example, t = 4 gives one key at 14400 seconds holding 500,
    // 501 and 502.
    for (uint32_t t = 0; t < 9; ++t) env.tracks[t] = {Key(3600.0f * static_cast<float>(t), 100 * (t + 1))};
    env.fogId = 12;
    env.legacyFog[0] = 9;
    env.minViewDistance = 800.0f;
    return env;
}

TEST(SceneFileHeader, ChecksMagicVersionAndSize) {
    struct Case {
        const char* what;
        Bytes image;
        plat::HRESULT result;
        const char* line;
        int32_t kind;
    };
    // The version comes first, then the kind that ReadHeader hands back, as the version 6 case
    // reading kind 2 shows.
    Bytes wrongMagic = datagen::SceneFileBytes(6, 1, {});
    wrongMagic[0] = 'X';
    // Dropping one byte leaves 103 bytes, one short of the 104-byte header.
    Bytes cutHeader = datagen::SceneFileBytes(6, 1, {});
    cutHeader.pop_back();
    // Version 16 is refused while 15 and 6 pass. A refused header leaves kind at 0, and an empty
    // image fails the magic check rather than the size check.
    const Case cases[] = {
        {"version 16", datagen::SceneFileBytes(16, 1, {}), plat::E_FAIL, "ERROR::Version no differ! Version is 16\n",
         0},
        {"version 15", datagen::SceneFileBytes(15, 0, {}), plat::S_OK, nullptr, 0},
        {"version 6", datagen::SceneFileBytes(6, 2, {}), plat::S_OK, nullptr, 2},
        {"wrong magic", wrongMagic, plat::E_FAIL, "ERROR::Magic no differ!\n", 0},
        {"empty image", Bytes{}, plat::E_FAIL, "ERROR::Magic no differ!\n", 0},
        {"header cut", cutHeader, plat::E_FAIL, "ERROR::Scene header is 103 bytes, not 104\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        int32_t kind = 0;
        EXPECT_EQ(f.scene.ReadHeader(c.image.data(), c.image.size(), kind), c.result);
        EXPECT_EQ(kind, c.kind);
        // Each refusal prints exactly one line; a good header prints nothing.
        EXPECT_EQ(f.engine.lines, c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{});
    }
}

TEST(SceneFileWalk, CountsReadChunksAndWarnsOfUnknownOnes) {
    Fixture f;
    // Chunks 8 and 99 are unknown and warned of, 14 and 17 pass silently, and only chunk 5 and the
    // boxes count as load steps.
    const Bytes file = datagen::SceneFileBytes(
        14, 1, {{14, {1, 2, 3}}, {8, {}}, {99, {5}}, {17, {0}}, {5, {1, 2}}, {CZPH_Scene::kBoxes, {0, 0, 0, 0}}});
    ASSERT_EQ(f.Walk(file, 14), plat::S_OK);
    EXPECT_EQ(f.scene.LoadStep(), 2);  // the kind's chunk 5 and the boxes
    EXPECT_EQ(f.scene.kindChunkSizes, std::vector<size_t>{2});
    EXPECT_TRUE(f.engine.Printed("WARNING::Unidentified chunk found! (chunk id = 8)\n"));
    EXPECT_TRUE(f.engine.Printed("WARNING::Unidentified chunk found! (chunk id = 99)\n"));
    for (const std::string& l : f.engine.lines) {
        EXPECT_EQ(l.find("chunk id = 14"), std::string::npos);
        EXPECT_EQ(l.find("chunk id = 17"), std::string::npos);
    }
    // The boxes reader's first report already shows step 2, counting chunk 5's step and its own.
    EXPECT_EQ(f.engine.progress.front(), "Loading Bounding Box 2/11 0");
}

TEST(SceneFileWalk, RefusesBrokenChunkHeadersAndStopsAtSizeZero) {
    // A chunk header is a 4-byte id followed by a 4-byte little-endian size that includes those 8
    // bytes. So this single chunk with a 1-byte body ends at 104 + 9 = 113, where every tail below
    // starts.
    const Bytes good = datagen::SceneFileBytes(14, 1, {{5, {1}}});
    struct Case {
        const char* what;
        Bytes file;
        plat::HRESULT result;
        int32_t steps;
    };
    auto withTail = [&](Bytes tail) {
        Bytes b = good;
        b.insert(b.end(), tail.begin(), tail.end());
        return b;
    };
    // A size of 0 ends the walk with success even though bytes follow. Sizes 1 to 7 are shorter
    // than the chunk header and are refused, as is any size whose end passes the image, including
    // 0xFFFFFFF8. A kind reader's failure still counts as a step before the walk returns E_FAIL.
    const Case cases[] = {
        {"size 0 ends the walk", withTail({5, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 9, 0, 0, 0, 1}), plat::S_OK, 1},
        {"under 8 bytes left", withTail({5, 0, 0, 0, 9, 0, 0}), plat::E_FAIL, 1},
        {"size 7", withTail({5, 0, 0, 0, 7, 0, 0, 0}), plat::E_FAIL, 1},
        {"size 1", withTail({5, 0, 0, 0, 1, 0, 0, 0}), plat::E_FAIL, 1},
        {"end past the image", withTail({5, 0, 0, 0, 10, 0, 0, 0, 1}), plat::E_FAIL, 1},
        {"size near 4 GiB", withTail({5, 0, 0, 0, 0xF8, 0xFF, 0xFF, 0xFF}), plat::E_FAIL, 1},
        {"a kind's reader fails", withTail({5, 0, 0, 0, 9, 0, 0, 0, 0xFF, 5, 0, 0, 0, 9, 0, 0, 0, 1}), plat::E_FAIL, 2},
        {"only the header", datagen::SceneFileBytes(14, 1, {}), plat::S_OK, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        EXPECT_EQ(f.Walk(c.file, 14), c.result);
        EXPECT_EQ(f.scene.LoadStep(), c.steps);
        // Only the broken chunk headers, which stop after one step, are checked for the line
        // naming offset 113.
        if (c.result == plat::E_FAIL && c.steps == 1) {
            EXPECT_EQ(f.engine.lines.back().rfind("ERROR::Broken chunk at offset 113", 0), 0u) << f.engine.lines.back();
        }
    }
}

TEST(SceneFileEnvironment, FillsTracksByVersion) {
    // Entries of the engine's table that each file track lands in: T1 -> 7, T2 .. T8 -> 0 .. 6, T9 -> 8.
    struct Case {
        uint32_t version;
        std::map<uint32_t, uint32_t> firstValueByEntry;
    };
    // Version 12 gives entry 3 the same first value as entry 4 (600), where version 13 gives it
    // 500, and only version 14 fills entry 8 from T9.
    const Case cases[] = {
        {12, {{7, 100}, {0, 200}, {1, 300}, {2, 400}, {3, 600}, {4, 600}, {5, 700}, {6, 800}}},
        {13, {{7, 100}, {0, 200}, {1, 300}, {2, 400}, {3, 500}, {4, 600}, {5, 700}, {6, 800}}},
        {14, {{7, 100}, {0, 200}, {1, 300}, {2, 400}, {3, 500}, {4, 600}, {5, 700}, {6, 800}, {8, 900}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        Fixture f;
        const Bytes body = datagen::SceneEnvironmentBody(Environment(), c.version);
        ASSERT_EQ(f.scene.ReadEnvironment(body.data(), body.size(), c.version), plat::S_OK);
        std::map<uint32_t, uint32_t> got;
        // Keeps the first value of each entry's first key; for example, entry 0 holding T2 reads
        // 200.
        for (const auto& [entry, keys] : f.engine.tracks) got[entry] = keys.at(0).values[0];
        EXPECT_EQ(got, c.firstValueByEntry);
        EXPECT_EQ(f.engine.audioEnvironment, 7);
        EXPECT_EQ(f.engine.lines.front(), "Reading Environment Chunk...\n");
        EXPECT_EQ(f.engine.lines.back().rfind("Finish Reading Environment Chunk...(", 0), 0u);
    }
}

TEST(SceneFileEnvironment, ClosesTracksAtMidnightAndKeepsEmptyOnes) {
    Fixture f;
    // These are keys left in entry 0 by a previous scene; the empty file track that maps there
    // must not replace them.
    f.engine.tracks[0] = {{1.0f, {42, 0, 0}}};
    datagen::SceneEnvironmentChunk env = Environment();
    // Keys at 0, 1 and 2 hours. The reader appends a fourth key at 86400 seconds (24 hours) that
    // repeats the first key's values 1, 2 and 3, so the day wraps back to its start.
    env.tracks[0] = {Key(0.0f, 1), Key(3600.0f, 4), Key(7200.0f, 7)};
    env.tracks[1] = {};
    const Bytes body = datagen::SceneEnvironmentBody(env, 14);
    ASSERT_EQ(f.scene.ReadEnvironment(body.data(), body.size(), 14), plat::S_OK);
    const std::vector<CZPH_TrackKey>& keys = f.engine.tracks.at(7);
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(keys[2].time, 7200.0f);
    EXPECT_EQ(keys[3].time, 86400.0f);
    EXPECT_EQ(keys[3].values[0], 1u);
    EXPECT_EQ(keys[3].values[2], 3u);
    EXPECT_EQ(f.engine.tracks.at(0).at(0).values[0], 42u);  // the previous scene's keys stay
}

TEST(SceneFileEnvironment, ReadsNamesAndFogWordsByVersion) {
    struct Case {
        const char* what;
        uint32_t version;
        int32_t fileFog;
        int32_t fogId;
        const char* name5;
        uint32_t legacy;
    };
    // Only version 15 reads the fifth name. Fog ids 0 to 99 are presets kept as read, while 100
    // and negative ids become 0. Before version 11 the fog id reads as 0, and the legacy fog words
    // carry the file's 9.
    const Case cases[] = {
        {"version 15 has a sky model", 15, 12, 12, "dome.zpm", 0},
        {"version 14 has none", 14, 12, 12, "", 0},
        {"fog id 99", 14, 99, 99, "", 0},
        {"fog id 100 is no preset", 14, 100, 0, "", 0},
        {"negative fog id", 14, -3, 0, "", 0},
        {"legacy fog before 11", 10, 12, 0, "", 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        datagen::SceneEnvironmentChunk env = Environment();
        env.fogId = c.fileFog;
        const Bytes body = datagen::SceneEnvironmentBody(env, c.version);
        ASSERT_EQ(f.scene.ReadEnvironment(body.data(), body.size(), c.version), plat::S_OK);
        EXPECT_EQ(f.scene.DefaultFogId(), c.fogId);
        EXPECT_EQ(f.scene.LegacyFog()[0], c.legacy);
        EXPECT_EQ(f.scene.Environment().names[0], "sky.dds");
        EXPECT_EQ(f.scene.Environment().names[4], c.name5);
        EXPECT_EQ(f.scene.Environment().valueA, 0.5f);
        EXPECT_EQ(f.scene.Environment().valueB, 3);
        EXPECT_EQ(f.scene.Environment().minViewDistance, 800.0f);
    }
}

// Hours 20 to 6 give a window from 72000 to 21600 seconds that crosses midnight.
datagen::SceneLightRecord Light(uint32_t flags, float range, int32_t placement = 1) {
    datagen::SceneLightRecord l;
    l.position = {1, 2, 3};
    l.ambient = {1, 0.5f, 0};
    l.diffuse = {0.25f, 0.5f, 1};
    l.range = range;
    l.attenuation0 = 0.5f;
    l.attenuation1 = 0.25f;
    l.flags = flags;
    l.placement = placement;
    l.startHour = 20;
    l.endHour = 6;
    l.valueC = 2;
    l.valueD = 0.3f;
    return l;
}

TEST(SceneFileLights, ConvertsAttenuationsAndWindows) {
    struct Case {
        const char* what;
        uint32_t version;
        datagen::SceneLightRecord record;
        float a0, a1, a2, start;
    };
    // With flag bit 0 clear, the file's attenuations give way to 0, 0.001 and 0. With it set, the
    // first two are kept and the third comes from the range: 0.01 for range 10 and 0 for range 0.
    // Version 5 records carry no time window, so start, end and blink all read 0.
    const Case cases[] = {
        {"bit 0 clear ignores the file", 6, Light(0, 10), 0.0f, 0.001f, 0.0f, 72000.0f},
        {"bit 0 set keeps the file", 6, Light(1, 10), 0.5f, 0.25f, 0.01f, 72000.0f},
        {"range 0 never attenuates", 6, Light(1, 0), 0.5f, 0.25f, 0.0f, 72000.0f},
        {"version 5 has no window", 5, Light(1, 10), 0.5f, 0.25f, 0.01f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        const Bytes body = datagen::SceneLightBody({c.record}, c.version);
        // Each record is 176 bytes from version 6 and 164 bytes before it, after a 4-byte count.
        EXPECT_EQ(body.size(), 4u + (c.version >= 6 ? 176u : 164u));
        ASSERT_EQ(f.scene.ReadLights(body.data(), body.size(), c.version), plat::S_OK);
        const CZPH_SceneLight& l = f.scene.Lights().at(0);
        EXPECT_EQ(l.light.Type, plat::D3DLIGHT_POINT);
        EXPECT_EQ(l.light.Attenuation0, c.a0);
        EXPECT_EQ(l.light.Attenuation1, c.a1);
        EXPECT_FLOAT_EQ(l.light.Attenuation2, c.a2);
        EXPECT_EQ(l.windowStart, c.start);
        EXPECT_EQ(l.windowEnd, c.start == 0.0f ? 0.0f : 21600.0f);
        EXPECT_EQ(l.blinkPeriod, c.start == 0.0f ? 0.0f : 2.0f);
        EXPECT_FLOAT_EQ(l.blinkFraction, c.start == 0.0f ? 0.0f : 0.3f);
        EXPECT_EQ(l.light.Position.z, 3.0f);
        // The file's ambient (1, 0.5, 0) is not copied as is: red reads 0.3 and alpha is forced to
        // 1, while the kept base colours take alpha 0.
        EXPECT_FLOAT_EQ(l.light.Ambient.r, 0.3f);
        EXPECT_EQ(l.light.Ambient.a, 1.0f);
        EXPECT_EQ(l.baseAmbient.a, 0.0f);
        EXPECT_EQ(l.baseDiffuse.b, 1.0f);
        // The id follows the record's position: 10 for the first, as the placement test's 10 and
        // 12 for the first and third records also show.
        EXPECT_EQ(l.lightId, 10);
        EXPECT_EQ(f.engine.lines.back(), "Finish Reading Light Chunk...\n");
    }
}

TEST(SceneFileLights, EmptyBodyGivesNoLights) {
    Fixture f;
    // A null, empty body is valid and yields no lights.
    ASSERT_EQ(f.scene.ReadLights(nullptr, 0, 6), plat::S_OK);
    EXPECT_TRUE(f.scene.Lights().empty());
}

TEST(SceneFilePlacement, PlacesInOrderAndOnlyLightsOfPlacementOne) {
    Fixture f;
    datagen::SceneSoundRecord sound;
    sound.soundId = 4;
    datagen::SceneSpawnerRecord spawner;
    spawner.spawnName = "bird.zpm";
    datagen::SceneBillboardRecord billboard;
    billboard.name = "grass";
    datagen::SceneGroupRecord group;
    group.name = "bushes";
    datagen::SceneBoxRecord box;
    box.type = 3;
    // Chunks are written boxes first, yet placement follows its own order: sounds, spawners,
    // billboards, groups, lights, then boxes. Of the three lights, the middle one has placement 0,
    // so it is read but never placed.
    const Bytes file = datagen::SceneFileBytes(
        14, 1,
        {
            {CZPH_Scene::kBoxes, datagen::SceneBoxBody({box})},
            {CZPH_Scene::kLights, datagen::SceneLightBody({Light(0, 5, 1), Light(0, 5, 0), Light(0, 5, 1)}, 14)},
            {CZPH_Scene::kBillboardGroups, datagen::SceneGroupBody({group})},
            {CZPH_Scene::kBillboards, datagen::SceneBillboardBody({billboard})},
            {CZPH_Scene::kSpawners, datagen::SceneSpawnerBody({spawner}, 14)},
            {CZPH_Scene::kSounds, datagen::SceneSoundBody({sound})},
        });
    ASSERT_EQ(f.Walk(file, 14), plat::S_OK);
    f.scene.PlaceObjects();
    EXPECT_EQ(f.scene.Lights().size(), 3u);
    EXPECT_EQ(f.scene.placed, (std::vector<std::string>{"sound 4", "spawner bird.zpm", "billboard grass",
                                                        "group bushes", "light 10", "light 12", "box 3"}));
    // Placement prints its opening line and then a timed closing line, last of all.
    EXPECT_EQ(f.engine.lines.at(f.engine.lines.size() - 2), "Placing object into the scene...\n");
    EXPECT_EQ(f.engine.lines.back().rfind("Finish placing object! (", 0), 0u);
}

// Flags 0x100, flags2 1, first 2 and second 3; the models test checks that these reach the world.
datagen::SceneModelRecord Model(const char* name, const char* model, const char* set = "") {
    datagen::SceneModelRecord m;
    m.name = name;
    m.model = model;
    m.animationSet = set;
    m.flags = 0x100;
    m.flags2 = 1;
    m.first = 2;
    m.second = 3;
    return m;
}

TEST(SceneFileWalk, AKindWithoutChunksOfItsOwnWarnsOfEveryOne) {
    Fixture f;
    f.scene.ownsChunks = false;
    // With ownsChunks false, every chunk here, including 5 and 17, is warned of and none counts a
    // step; only 14 passes silently.
    const Bytes file = datagen::SceneFileBytes(14, 0, {{1, {0}}, {4, {}}, {5, {}}, {7, {}}, {11, {}}, {17, {}}, {14, {}}});
    ASSERT_EQ(f.Walk(file, 14), plat::S_OK);
    EXPECT_EQ(f.scene.LoadStep(), 0);
    // A load prints its opening line before any warning.
    EXPECT_EQ(f.engine.lines, (std::vector<std::string>{
                                  "Loading scene file...\n",
                                  "WARNING::Unidentified chunk found! (chunk id = 1)\n",
                                  "WARNING::Unidentified chunk found! (chunk id = 4)\n",
                                  "WARNING::Unidentified chunk found! (chunk id = 5)\n",
                                  "WARNING::Unidentified chunk found! (chunk id = 7)\n",
                                  "WARNING::Unidentified chunk found! (chunk id = 11)\n",
                                  "WARNING::Unidentified chunk found! (chunk id = 17)\n",
                              }));
}

// Each reader's opening and closing lines, its count line and its progress reports, for a chunk of n records.
TEST(SceneFileMessages, EachReaderOpensCountsReportsAndCloses) {
    struct Case {
        const char* what;
        Bytes body;
        Reader read;
        const char* open;
        const char* count;                                      // null: the reader prints no count
        const char* close;                                      // the text before the seconds
        std::vector<std::string> progress;
    };
    // Forty models and twenty effects each produce a middle report at 50 percent, and the closing
    // 100 comes twice.
    std::vector<datagen::SceneModelRecord> models(40, Model("tree", "tree.zpm"));
    std::vector<datagen::SceneEffectRecord> effects(20, {"fx", "fire.vfx", datagen::SceneIdentity(), 0, 0});
    const Case cases[] = {
        {"environment", datagen::SceneEnvironmentBody(Environment(), 14), Versioned(&CZPH_Scene::ReadEnvironment, 14),
         "Reading Environment Chunk...\n", nullptr, "Finish Reading Environment Chunk...(",
         {"Loading Environment Data 0/0 0", "Loading Environment Data 0/0 100"}},
        {"lights", datagen::SceneLightBody({Light(0, 1)}, 6), Versioned(&CZPH_Scene::ReadLights, 6),
         "Reading Light Chunk...\n", nullptr, "Finish Reading Light Chunk...\n",
         {"Loading Lights 0/0 0", "Loading Lights 0/0 100"}},
        {"boxes", datagen::SceneBoxBody({{}}), Plain(&CZPH_Scene::ReadBoxes), "Reading BBox Chunk...\n", nullptr,
         "Finish Reading BBox Chunk...(", {"Loading Bounding Box 0/0 0", "Loading Bounding Box 0/0 100"}},
        {"models", datagen::SceneModelBody(models, 8), Versioned(&CZPH_Scene::ReadModels, 8),
         "Reading Model Chunk...\n", "\tNo of Model in Chunk = 40\n", "Finish Reading Model Chunk (",
         {"Loading Models 0/0 0", "Loading Models 0/0 50", "Loading Models 0/0 100", "Loading Models 0/0 100"}},
        {"effects", datagen::SceneEffectBody(effects), Plain(&CZPH_Scene::ReadEffects), "Reading VFX Chunk...\n",
         nullptr, "Finish Reading VFX Chunk...(",
         {"Loading Effects 0/0 0", "Loading Effects 0/0 50", "Loading Effects 0/0 100", "Loading Effects 0/0 100"}},
        {"sounds", datagen::SceneSoundBody({{}}), Plain(&CZPH_Scene::ReadSounds), "Reading Sound Chunk...\n",
         "\tNo of Sound Object in Chunk = 1\n", "Finish Reading Sound Chunk...(",
         {"Loading Sound Objects 0/0 0", "Loading Sound Objects 0/0 100"}},
        {"spawners", datagen::SceneSpawnerBody({{}}, 12), Versioned(&CZPH_Scene::ReadSpawners, 12),
         "Reading Event Chunk...\n", "\tNo of Event Object in Chunk = 1\n", "Finish Reading Event Chunk...(",
         {"Loading Event Objects 0/0 0", "Loading Event Objects 0/0 100"}},
        {"billboards", datagen::SceneBillboardBody({{}}), Plain(&CZPH_Scene::ReadBillboards),
         "Reading Billboard Chunk...\n", "\tNo of Billboard in Chunk = 1\n", "Finish Reading Billboard Chunk...(",
         {"Loading Billboards 0/0 0", "Loading Billboards 0/0 100"}},
        {"groups", datagen::SceneGroupBody({{}}), Plain(&CZPH_Scene::ReadBillboardGroups),
         "Reading Billboard Group Chunk...\n", "\tNo of Billboard Group in Chunk = 1\n",
         "Finish Reading Billboard Group Chunk...(",
         {"Loading Billboards Groups 0/0 0", "Loading Billboards Groups 0/0 100"}},
    };
    for (const Case& c : cases) {
        // Count lines appear only above message level 0, while opening and closing lines print at
        // every level.
        for (int32_t level : {0, 1}) {
            SCOPED_TRACE(std::string(c.what) + " at message level " + std::to_string(level));
            Fixture f;
            f.engine.messageLevel = level;
            ASSERT_EQ(c.read(f.scene, c.body), plat::S_OK);
            std::vector<std::string> expected = {c.open};
            if (c.count && level > 0) expected.push_back(c.count);
            // There is one line more than expected, the closing line, which is checked by prefix
            // because it ends with the elapsed time.
            ASSERT_EQ(f.engine.lines.size(), expected.size() + 1);
            EXPECT_EQ(std::vector<std::string>(f.engine.lines.begin(), f.engine.lines.end() - 1), expected);
            EXPECT_EQ(f.engine.lines.back().rfind(c.close, 0), 0u) << f.engine.lines.back();
            // Progress reads 0/0 because these readers run without the BeginLoad that Walk
            // performs.
            EXPECT_EQ(f.engine.progress, c.progress);
        }
    }
}

TEST(SceneFileModels, SkipsDisabledRecordsButCountsThem) {
    Fixture f;
    // A disabled record is counted in the chunk's total but creates no object and never appears in
    // any line.
    datagen::SceneModelRecord off = Model("off", "off.zpm");
    off.disabled = 1;
    datagen::SceneModelRecord water = Model("lake", "lake.zpm");
    // Flag 0x10 marks water: the object becomes a water surface and flags2 gains 4, turning 1 into
    // 5.
    water.flags = 0x10;
    for (uint32_t version : {7u, 8u}) {
        SCOPED_TRACE(version);
        Fixture f;
        const Bytes body = datagen::SceneModelBody(
            {off, Model("tree", "tree.zpm"), water, Model("npc", "npc.zpm", "walk.zpa")}, version);
        // Records are 284 bytes from version 8 and 280 bytes before it.
        EXPECT_EQ(body.size(), 4u + 4u * (version >= 8 ? 284u : 280u));
        ASSERT_EQ(f.scene.ReadModels(body.data(), body.size(), version), plat::S_OK);
        ASSERT_EQ(f.world.objects.size(), 3u);
        // Objects keep their record index, so the tree read after the skipped record carries
        // record 1.
        EXPECT_EQ(f.world.objects[0].record, 1);
        EXPECT_EQ(f.world.objects[0].name, "tree");
        EXPECT_EQ(f.world.objects[0].flags2, 1u);
        EXPECT_TRUE(f.world.objects[1].water && f.world.objects[1].surface);
        EXPECT_EQ(f.world.objects[1].flags2, 5u);
        EXPECT_EQ(f.world.objects[2].animationSet, "walk.zpa");
        EXPECT_EQ(f.world.objects[2].first, 2);
        EXPECT_EQ(f.world.objects[2].record, 3);
        EXPECT_TRUE(f.engine.Printed("\tNo of Model in Chunk = 4\n"));
        for (const std::string& l : f.engine.lines) EXPECT_EQ(l.find("off"), std::string::npos);
    }
}

TEST(SceneFileModels, FailedModelsStopUnlessContinuing) {
    struct Case {
        const char* what;
        int32_t continueOnError;
        int32_t disableDownsample;
        plat::HRESULT result;
        size_t loaded;
        std::vector<int32_t> levels;
    };
    // With downsampling disabled no level is set at all. The stop case ends at the first failure,
    // so the line for the second failing model never prints.
    const Case cases[] = {
        {"stop", 0, 0, plat::E_FAIL, 0, {2, 0}},
        {"continue", 1, 0, plat::S_OK, 2, {2, 0, 0, 0}},
        {"continue without downsampling", 1, 1, plat::S_OK, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        f.engine.continueOnError = c.continueOnError;
        f.engine.downsample = 2;
        f.engine.disableDownsample = c.disableDownsample;
        f.world.missing = {"gone.zpm", "lost.zpm"};
        const Bytes body = datagen::SceneModelBody({Model("rock", "gone.zpm"), Model("tree", "tree.zpm"),
                                                    Model("dog", "lost.zpm", "run.zpa"), Model("cat", "cat.zpm")},
                                                   8);
        EXPECT_EQ(f.scene.ReadModels(body.data(), body.size(), 8), c.result);
        EXPECT_EQ(f.world.objects.size(), c.loaded);
        EXPECT_TRUE(f.engine.Printed("\tERROR::Cannot load lod model (gone.zpm) for object (rock), index 0\n"));
        EXPECT_EQ(f.engine.Printed("\tERROR::Cannot model (lost.zpm) for object (dog), index 2\n"),
                  c.continueOnError == 1);
        EXPECT_EQ(f.engine.downsampleLevels, c.levels);
    }
}

TEST(SceneFileBillboards, FillsQuadsAndAsksForBatches) {
    Fixture f;
    datagen::SceneBillboardRecord b;
    b.name = "grass";
    b.texture = "grass.dds";
    b.shader = "plant.ush";
    b.quad[0].position = {0, 300, 0};
    b.quad[1].position = {0, 0, 0};
    b.quad[2].position = {1, 0, 0};
    b.quad[3].position = {1, 300, 0};
    b.quad[2].colour = 0xFF00FF00;
    b.quad[2].u = 1.0f;
    b.extent = {1, 4, 2};
    b.flags = 1;
    datagen::SceneBillboardRecord low = b;
    low.quad[0].position = {0, 100, 0};
    // The second record copies the first, so both ask for the same texture and shader.
    const Bytes body = datagen::SceneBillboardBody({b, low});
    ASSERT_EQ(f.scene.ReadBillboards(body.data(), body.size()), plat::S_OK);
    const CZPH_Billboard& tall = f.scene.Billboards().at(0);
    EXPECT_EQ(tall.quad.heightFactor, 1.3f);
    EXPECT_FLOAT_EQ(f.scene.Billboards().at(1).quad.heightFactor, 0.5f);
    EXPECT_EQ(tall.quad.top.y, 300.0f);
    EXPECT_EQ(tall.quad.bottom.x, 1.0f);
    EXPECT_EQ(tall.quad.vertices[2].colour, 0xFF00FF00u);
    EXPECT_EQ(tall.quad.vertices[2].u, 1.0f);
    // (v0 - v2) x (v1 - v2) for v0 = (0,300,0), v2 = (1,0,0), v1 = (0,0,0) points along +z (through InvSqrt).
    for (const CZPH_QuadVertex& v : tall.quad.vertices) EXPECT_NEAR(v.normal.z, 1.0f, 1e-3f);
    EXPECT_FLOAT_EQ(tall.radius, 6.8f);
    EXPECT_EQ(tall.flags, 1u);
    // Both share one batch of their texture and shader, made once.
    ASSERT_EQ(f.world.batches.size(), 1u);
    EXPECT_TRUE(f.world.batches[0].shared);
    EXPECT_EQ(f.world.batches[0].quads, 800u);
    EXPECT_EQ(f.world.batches[0].shader, "plant.ush");
    ASSERT_NE(tall.look.batch, nullptr);
    EXPECT_EQ(f.scene.Billboards().at(1).look.batch, tall.look.batch);
    // Each billboard using the batch adds one reference.
    EXPECT_EQ(tall.look.batch->refCount, 2);
}

TEST(SceneFileBillboards, GroupsTakeUnsharedBatchesOfTheirQuads) {
    struct Case {
        const char* what;
        uint32_t flags;
        uint32_t quads;
    };
    // Each group gets its own unshared batch sized to its quad count, which is doubled when flags
    // is 1, so 3 quads give 3 or 6.
    const Case cases[] = {{"one-sided", 0, 3}, {"two-sided", 1, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        datagen::SceneGroupRecord g;
        g.name = "bushes";
        g.texture = "bush.dds";
        g.flags = c.flags;
        g.quads.resize(3);
        g.quads[1][0].position = {0, 260, 0};
        const Bytes body = datagen::SceneGroupBody({g, g});
        ASSERT_EQ(f.scene.ReadBillboardGroups(body.data(), body.size()), plat::S_OK);
        ASSERT_EQ(f.scene.BillboardGroups().size(), 2u);
        EXPECT_EQ(f.scene.BillboardGroups()[1].quads.size(), 3u);
        // The second quad's top at y 260 gives the same 1.3 height factor that a top at y 300
        // gives a billboard.
        EXPECT_EQ(f.scene.BillboardGroups()[1].quads[1].heightFactor, 1.3f);
        ASSERT_EQ(f.world.batches.size(), 2u);
        EXPECT_FALSE(f.world.batches[0].shared);
        EXPECT_EQ(f.world.batches[0].quads, c.quads);
    }
}

TEST(SceneFileBillboards, MissingBatchStopsUnlessContinuing) {
    for (int32_t continueOnError : {0, 1}) {
        SCOPED_TRACE(continueOnError);
        Fixture f;
        f.engine.continueOnError = continueOnError;
        f.world.missing = {"gone.dds"};
        datagen::SceneBillboardRecord b;
        b.name = "weed";
        b.texture = "gone.dds";
        b.shader = "plant.ush";
        datagen::SceneGroupRecord g;
        g.name = "hedge";
        g.texture = "gone.dds";
        g.shader = "plant.ush";
        const Bytes billboards = datagen::SceneBillboardBody({b});
        const Bytes groups = datagen::SceneGroupBody({g});
        // Both readers print their error; continuing returns S_OK and keeps the billboard with a
        // null batch.
        const plat::HRESULT expected = continueOnError ? plat::S_OK : plat::E_FAIL;
        EXPECT_EQ(f.scene.ReadBillboards(billboards.data(), billboards.size()), expected);
        EXPECT_EQ(f.scene.ReadBillboardGroups(groups.data(), groups.size()), expected);
        EXPECT_TRUE(f.engine.Printed(
            "\tERROR::Cannot load billboard (weed) using texture (gone.dds) and shader (plant.ush), index 0\n"));
        EXPECT_TRUE(f.engine.Printed(
            "\tERROR::Cannot load billboard group (hedge) using texture (gone.dds) and shader (plant.ush), index 0\n"));
        EXPECT_EQ(f.scene.Billboards().at(0).look.batch, nullptr);
    }
}

TEST(SceneFileSpawners, OlderRecordsTakeAPositionNewerAMatrix) {
    datagen::SceneSpawnerRecord s;
    // The rows of a rotation with translation (5, 6, 7). Version 11 reads only the position and
    // leaves the identity rotation, while version 12 reads the whole matrix.
    s.matrix = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 5, 6, 7, 1};
    // 1.5 hours opens the window at 5400 seconds.
    s.startHour = 1.5f;
    s.animationSet = "fly.zpa";
    struct Case {
        uint32_t version;
        size_t record;
        float m02;
    };
    // Records are 628 bytes before version 12 and 680 bytes from it.
    const Case cases[] = {{11, 628, 0.0f}, {12, 680, -1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        Fixture f;
        const Bytes body = datagen::SceneSpawnerBody({s}, c.version);
        EXPECT_EQ(body.size(), 4 + c.record);
        ASSERT_EQ(f.scene.ReadSpawners(body.data(), body.size(), c.version), plat::S_OK);
        const CZPH_AmbientSpawner& got = f.scene.Spawners().at(0);
        EXPECT_EQ(got.matrix.m[0][2], c.m02);
        EXPECT_EQ(got.matrix.m[0][0], c.version >= 12 ? 0.0f : 1.0f);
        EXPECT_EQ(got.matrix.m[3][1], 6.0f);
        EXPECT_EQ(got.position.z, 7.0f);
        EXPECT_EQ(got.windowStart, 5400.0f);
        EXPECT_EQ(got.animationSet, "fly.zpa");
        EXPECT_TRUE(f.engine.Printed("\tNo of Event Object in Chunk = 1\n"));
    }
}

TEST(SceneFileRecords, SoundsEffectsAndBoxes) {
    Fixture f;
    f.engine.continueOnError = 1;
    f.world.missing = {"boom.vfx"};
    datagen::SceneSoundRecord sound;
    sound.soundId = 9;
    sound.flags = 3;
    // Hours 22 and 2 become 79200 and 7200 seconds.
    sound.startHour = 22;
    sound.endHour = 2;
    sound.chance = 40;
    sound.value = 77;
    // The start of 2.5 is added to the engine time of 100, giving 102.5.
    datagen::SceneEffectRecord fire{"fire1", "fire.vfx", datagen::SceneIdentity(), 2.5f, 0x30};
    // boom.vfx is on the missing list; continuing on error skips it, so the effect list keeps only
    // fire.
    datagen::SceneEffectRecord boom{"boom1", "boom.vfx", datagen::SceneIdentity(), 0.0f, 0};
    datagen::SceneBoxRecord fog;
    fog.roleFlags = kBoxFog;
    // 150 lies outside the fog presets 0 to 99, so the fog box's value becomes 0 while the plain
    // box keeps its value.
    fog.roleValue = 150;
    fog.half = {1, 2, 3};
    datagen::SceneBoxRecord plain;
    plain.roleValue = 150;
    const Bytes sounds = datagen::SceneSoundBody({sound});
    const Bytes effects = datagen::SceneEffectBody({boom, fire});
    const Bytes boxes = datagen::SceneBoxBody({fog, plain});
    ASSERT_EQ(f.scene.ReadSounds(sounds.data(), sounds.size()), plat::S_OK);
    ASSERT_EQ(f.scene.ReadEffects(effects.data(), effects.size()), plat::S_OK);
    ASSERT_EQ(f.scene.ReadBoxes(boxes.data(), boxes.size()), plat::S_OK);
    const CZPH_SceneSound& s = f.scene.Sounds().at(0);
    EXPECT_EQ(s.windowStart, 79200.0f);
    EXPECT_EQ(s.windowEnd, 7200.0f);
    EXPECT_EQ(s.chance, 40);
    EXPECT_EQ(s.value, 77);
    EXPECT_EQ(s.matrix.m[3][3], 1.0f);
    EXPECT_TRUE(f.engine.Printed("\tERROR:: Failed to load effect index 0 (boom.vfx)(boom1)"));
    ASSERT_EQ(f.world.effects.size(), 1u);
    EXPECT_EQ(f.world.effects[0].start, 102.5f);
    EXPECT_EQ(f.world.effects[0].flags, 0x30u);
    EXPECT_EQ(f.scene.Boxes().at(0).roleValue, 0);    // no such fog preset
    EXPECT_EQ(f.scene.Boxes().at(1).roleValue, 150);  // not a fog box: kept as the file says
    EXPECT_EQ(f.scene.Boxes().at(0).halfExtents.z, 3.0f);
    // Boxes start outside any collision cell.
    EXPECT_EQ(f.scene.Boxes().at(0).collisionCell, -1);
}

TEST(SceneFileRecords, EmptyChunksCloseShort) {
    struct Case {
        const char* what;
        Reader read;
        const char* line;
    };
    const Case cases[] = {
        {"models", Versioned(&CZPH_Scene::ReadModels, 8), "Finish Reading Model Chunk\n"},
        {"sounds", Plain(&CZPH_Scene::ReadSounds), "Finish Reading Sound Chunk...\n"},
        {"spawners", Versioned(&CZPH_Scene::ReadSpawners, 12), "Finish Reading Event Chunk...\n"},
        {"billboards", Plain(&CZPH_Scene::ReadBillboards), "Finish Reading Billboard Chunk\n"},
        {"groups", Plain(&CZPH_Scene::ReadBillboardGroups), "Finish Reading Billboard Group Chunk\n"},
        {"boxes", Plain(&CZPH_Scene::ReadBoxes), "Finish Reading BBox Chunk...\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        // A chunk whose record count is 0 succeeds and prints its short closing line without a
        // time.
        const Bytes zero = {0, 0, 0, 0};
        EXPECT_EQ(c.read(f.scene, zero), plat::S_OK);
        EXPECT_TRUE(f.engine.Printed(c.line));
    }
}

// Every chunk reader refuses every cut of a valid body: a clear line, E_FAIL, and no record kept.
TEST(SceneFileTruncation, EveryCutOfEveryChunkIsRefused) {
    // Two quads per group, so cuts fall inside a quad array as well as between records.
    datagen::SceneGroupRecord group;
    group.quads.resize(2);
    struct Case {
        const char* what;
        Bytes body;
        Reader read;
    };
    const Case cases[] = {
        {"environment v14", datagen::SceneEnvironmentBody(Environment(), 14),
         Versioned(&CZPH_Scene::ReadEnvironment, 14)},
        {"environment v10", datagen::SceneEnvironmentBody(Environment(), 10),
         Versioned(&CZPH_Scene::ReadEnvironment, 10)},
        {"environment v15", datagen::SceneEnvironmentBody(Environment(), 15),
         Versioned(&CZPH_Scene::ReadEnvironment, 15)},
        {"lights v6", datagen::SceneLightBody({Light(1, 5), Light(1, 5)}, 6),
         Versioned(&CZPH_Scene::ReadLights, 6)},
        {"lights v5", datagen::SceneLightBody({Light(1, 5), Light(1, 5)}, 5),
         Versioned(&CZPH_Scene::ReadLights, 5)},
        {"boxes", datagen::SceneBoxBody({{}, {}}), Plain(&CZPH_Scene::ReadBoxes)},
        {"models v7", datagen::SceneModelBody({Model("a", "a.zpm"), Model("b", "b.zpm")}, 7),
         Versioned(&CZPH_Scene::ReadModels, 7)},
        {"models v8", datagen::SceneModelBody({Model("a", "a.zpm"), Model("b", "b.zpm")}, 8),
         Versioned(&CZPH_Scene::ReadModels, 8)},
        {"effects",
         datagen::SceneEffectBody(
             {{"e", "e.vfx", datagen::SceneIdentity(), 0, 0}, {"f", "f.vfx", datagen::SceneIdentity(), 0, 0}}),
         Plain(&CZPH_Scene::ReadEffects)},
        {"sounds", datagen::SceneSoundBody({{}, {}}), Plain(&CZPH_Scene::ReadSounds)},
        {"spawners v11", datagen::SceneSpawnerBody({{}, {}}, 11), Versioned(&CZPH_Scene::ReadSpawners, 11)},
        {"spawners v12", datagen::SceneSpawnerBody({{}, {}}, 12), Versioned(&CZPH_Scene::ReadSpawners, 12)},
        {"billboards", datagen::SceneBillboardBody({{}, {}}), Plain(&CZPH_Scene::ReadBillboards)},
        {"groups", datagen::SceneGroupBody({group, group}), Plain(&CZPH_Scene::ReadBillboardGroups)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            Fixture f;
            // Each full body must read first, so a refusal below comes from the cut alone.
            ASSERT_EQ(c.read(f.scene, c.body), plat::S_OK);
        }
        // Lights with an empty body are simply none.
        const size_t shortest = std::string(c.what).rfind("lights", 0) == 0 ? 1 : 0;
        // Every length from the shortest up to one byte short of the full body.
        for (size_t cut = shortest; cut < c.body.size(); ++cut) {
            Fixture f;
            const Bytes part(c.body.begin(), c.body.begin() + static_cast<std::ptrdiff_t>(cut));
            ASSERT_EQ(c.read(f.scene, part), plat::E_FAIL) << "cut at " << cut;
            ASSERT_FALSE(f.engine.lines.empty());
            EXPECT_EQ(f.engine.lines.back().rfind("\tERROR:: Failed to finish reading chunk, read until index ", 0), 0u)
                << f.engine.lines.back();
            // A refused chunk leaves no object, effect or track behind.
            EXPECT_TRUE(f.world.objects.empty() && f.world.effects.empty() && f.engine.tracks.empty());
        }
    }
}

TEST(SceneFileTruncation, ShortBodyNamesTheRecordsThatFit) {
    Fixture f;
    const Bytes body = datagen::SceneBoxBody({{}, {}, {}});
    // One byte short: two of the three box records fit, which the error line reports as index 2,
    // yet none is kept.
    const Bytes part(body.begin(), body.end() - 1);
    EXPECT_EQ(f.scene.ReadBoxes(part.data(), part.size()), plat::E_FAIL);
    EXPECT_EQ(f.engine.lines.back(), "\tERROR:: Failed to finish reading chunk, read until index 2");
    EXPECT_TRUE(f.scene.Boxes().empty());
}

TEST(SceneFileTruncation, EveryCutOfAFileIsRefused) {
    const Bytes file =
        datagen::SceneFileBytes(14, 1,
                                {
                                    {CZPH_Scene::kEnvironment, datagen::SceneEnvironmentBody(Environment(), 14)},
                                    {CZPH_Scene::kLights, datagen::SceneLightBody({Light(1, 5)}, 14)},
                                    {CZPH_Scene::kBoxes, datagen::SceneBoxBody({{}})},
                                    {CZPH_Scene::kSounds, datagen::SceneSoundBody({{}})},
                                });
    // A cut between two chunks leaves a shorter file that is whole.
    std::vector<size_t> ends;
    // The chunk sizes here fit in two bytes, so the low two bytes of the size field at offset 4
    // give each chunk's length; the ends found are where a cut leaves only whole chunks.
    for (size_t at = CZPH_Scene::kHeaderSize; at < file.size();) {
        at += file[at + 4] | file[at + 5] << 8;
        ends.push_back(at);
    }
    ASSERT_EQ(ends.size(), 4u);
    // Starts one byte past the header, because a cut exactly at the header would leave a valid
    // header-only file.
    for (size_t cut = CZPH_Scene::kHeaderSize + 1; cut < file.size(); ++cut) {
        Fixture f;
        const Bytes part(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut));
        const bool whole = std::find(ends.begin(), ends.end(), cut) != ends.end();
        // Only cuts at a chunk end succeed; any other cut leaves a partial chunk header or body.
        ASSERT_EQ(f.Walk(part, 14), whole ? plat::S_OK : plat::E_FAIL) << "cut at " << cut;
    }
}

}  // namespace
