// One frame's name labels and minimap markers: the character markers of 500 characters and the object labels
// of 200 game objects, beside two baselines. The lower bound ("baseline_ns") runs the same distance and
// view-frustum tests over plain arrays of the same places: it skips work the frame must do, so no goal is set on
// it. The same-work loop ("same_work_ns") does by hand what the frame must do: each record followed to its
// engine character behind pointers, the range test with the handle's skip bit, the marker's square on the map
// (map coordinates, the window's fractions and the rotation's case, kept while the place holds), the label's
// mask, range and in-view tests on the character's world box, and a shown label placed from the box's eight
// corners in view space; each game object's placed model followed, its sphere and range tested and its label
// placed the same way. The characters and objects lie on a spiral 0 to 4000 units out, so some are culled beyond
// 3000 units, some are labelled within 1500, about a third stand in front of the camera. The minimap is loaded
// on an offscreen renderer, so its markers are placed as in play. Each side runs 50 frames per iteration (the
// row's time is theirs), so reading the processor-time clock, a few tenths of a microsecond, weighs on none.
// Prints "speed_vs_baseline" and "speed_vs_same_work" (the other's time over the frame's) and
// "allocations_per_frame" (the goal is 0). Of the figure the characters' markers take about half, their labels a
// quarter and the game objects' labels the rest; following each record to its registry entry, engine character
// or placed model and running the lower bound's tests there, with no marker or label work at all, takes about
// twice the lower bound.
#include "bench/BareWorld.h"
#include "bench/Beside.h"
#include "bench/CountedAllocations.h"
#include "bench/OffscreenRenderer.h"

#include "client/app/MVL_Game.h"
#include "Engine/core/Frustum.h"
#include "Engine/engine/RegistryEntry.h"
#include "Engine/world/GameObjects.h"
#include "renderer/RenderMatrices.h"
#include "tools/datagen/ImageWriters.h"
#include "tools/datagen/UserShaderWriter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <vector>

namespace {

constexpr uint32_t kCharacters = 500;
constexpr uint32_t kObjects = 200;
constexpr int kFramesPerSide = 50;
constexpr float kObjectRadius = 40.0f;
const MVL_Vec3 kCorners[4] = {{-32000, 0, -32000}, {-32000, 0, 32000}, {32000, 0, 32000}, {32000, 0, -32000}};

// The n-th of count places on a spiral around the origin, out to 4000 units.
Vector3 SpiralPlace(uint32_t n, uint32_t count) {
    const float out = 4000.0f * static_cast<float>(n) / static_cast<float>(count);
    const float angle = static_cast<float>(n) * 2.4f;
    return Vector3(out * std::cos(angle), 0.0f, out * std::sin(angle));
}

float DistanceSq(const Vector3& a, const Vector3& b) {
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    return dx * dx + dy * dy + dz * dz;
}

// The game objects' engine side, made by hand: a placed model entity without a model under a registry entry.
struct PlacedObjects {
    explicit PlacedObjects(uint32_t count) : models(count), records(count), entries(count) {
        for (uint32_t i = 0; i < count; ++i) {
            Matrix4 world(true);
            const Vector3 place = SpiralPlace(i, count);
            world.m[3][0] = place.x;
            world.m[3][2] = place.z;
            models[i].SetWorldMatrix(world);
            models[i].centre = place;
            models[i].radius = kObjectRadius;
            records[i].object = &models[i];
            entries[i].id = 0x20000000u + i;
            entries[i].kind = CZPH_RegistryEntry::kGameObject;
            entries[i].gameObject = &records[i];
        }
    }
    std::vector<CZPH_StaticGameObject> models;
    std::vector<CZPH_GameObjectRecord> records;
    std::vector<CZPH_RegistryEntry> entries;
};

// The hand-written side's marker square and label quad.
struct HandMarker {
    float x = 0, z = 0, square[4] = {0, 0, 0, 0};
    uint32_t flags = 0;
    bool live = false;
};
struct HandLabel {
    float quad[4][3];
    bool visible = false;
};

// A shown label's quad from the box's corners in view space, as the label layer places it.
void PlaceHandLabel(HandLabel& label, const Matrix4& world, const Matrix4& view, const Vector3& half) {
    Matrix4 toView;
    MatrixMultiply(toView, world, view);
    float minX = 1e30f, maxX = -1e30f, maxY = -1e30f, minZ = 1e30f, maxZ = -1e30f;
    for (int i = 0; i < 8; ++i) {
        const float cx = i & 1 ? half.x : -half.x, cy = i & 2 ? half.y : -half.y, cz = i & 4 ? half.z : -half.z;
        const float x = cx * toView.m[0][0] + cy * toView.m[1][0] + cz * toView.m[2][0] + toView.m[3][0];
        const float y = cx * toView.m[0][1] + cy * toView.m[1][1] + cz * toView.m[2][1] + toView.m[3][1];
        const float z = cx * toView.m[0][2] + cy * toView.m[1][2] + cz * toView.m[2][2] + toView.m[3][2];
        minX = std::min(minX, x), maxX = std::max(maxX, x), maxY = std::max(maxY, y);
        minZ = std::min(minZ, z), maxZ = std::max(maxZ, z);
    }
    const float z = (minZ + maxZ) / 2, left = (minX + maxX - 64.0f) / 2, right = (minX + maxX + 64.0f) / 2;
    const float bottom = maxY + 10.0f;
    const float xs[4] = {left, right, right, left}, ys[4] = {bottom + 16.0f, bottom + 16.0f, bottom, bottom};
    for (int i = 0; i < 4; ++i) label.quad[i][0] = xs[i], label.quad[i][1] = ys[i], label.quad[i][2] = z;
    label.visible = true;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void MarkersAndLabels(benchmark::State& state) {
    InitMathTables();
    OffscreenRenderer off;
    if (!off.MakeFolder("/tmp/markers_bench_XXXXXX")) return state.SkipWithError("no folder");
    std::vector<uint8_t> pixels(16 * 4, 0xFF);
    const std::vector<uint8_t> tga = datagen::TgaBytes(datagen::TgaFile(4, 4, 32, datagen::kTgaTopDown | 8, pixels));
    WriteFile(off.folder + "/map.tga", tga);
    WriteFile(off.folder + "/node.tga", tga);
    std::ofstream(off.folder + "/alphaxz.ush") << datagen::UserShaderWriter().ZEnable(false).Text();
    off.WritePlainStageShader();
    off.WriteStageShaderList(std::vector<std::string>(8, "plain.shs"));
    if (!off.OpenRenderer()) return state.SkipWithError("no renderer");

    plat::DrivenClock clock(1000);
    BareWorld world;
    CZPH_ObjectRegistry registry(world);
    auto game = std::make_unique<CMVL_Game>();
    game->SetEngineLinks(game->Engine(), &registry);
    CMVL_MapView& miniMap = game->m_miniMap;
    miniMap.SetRenderer(off.renderer.get());
    miniMap.SetTextureNames("node.tga", "node.tga");
    miniMap.Load("map.tga", kCorners, nullptr);
    miniMap.SetRect(0, 0, 64, 64);
    miniMap.SetPosition(0, 0, 0);
    if (!miniMap.IsLoaded()) return state.SkipWithError("no minimap");

    // The camera stands at the own character, 200 units up, looking along +z.
    CMVL_Game::ScreenView view;
    view.backBufferWidth = view.screenWidth = 800;
    view.backBufferHeight = view.screenHeight = 600;
    const Vector3 eye(0.0f, 200.0f, 0.0f);
    if (BuildLookAtMatrix(view.view, eye, Vector3(0.0f, 200.0f, 1000.0f), Vector3(0.0f, 1.0f, 0.0f)) != 0)
        return state.SkipWithError("no camera");
    BuildPerspectiveOffset(view.projection, 0.785f, 0.75f, 1.0f, 10000.0f, 0.0f, 0.0f, 800.0f, 600.0f);
    game->SetScreenView(view);
    game->m_data.m_filterMasks[2] = 0x1F;   // every kind named, game objects too

    std::vector<MVL_CharacterRecord*> characters;
    std::vector<Vector3> characterPlaces;
    for (uint32_t c = 0; c < kCharacters; ++c) {
        const uint32_t id = 0x10000000u + c;
        const Vector3 place = SpiralPlace(c, kCharacters);
        Matrix4 placed(true);
        placed.m[3][0] = place.x;
        placed.m[3][2] = place.z;
        MVL_CharacterRecord* record = game->m_data.CreateCharacter(id);
        if (!record) return state.SkipWithError("no character record");
        record->kind = c % 2 == 0 ? 1 : 2;
        record->engineHandle = record->kind == 1 ? registry.CreatePC(id, 1, placed) : registry.CreateNPC(id, 1, placed);
        record->x = place.x;
        record->z = place.z;
        characters.push_back(record);
        characterPlaces.push_back(place);
    }
    PlacedObjects objects(kObjects);
    for (uint32_t o = 0; o < kObjects; ++o) {
        MVL_EntityRecord* record = game->m_data.CreateGameObject(objects.entries[o].id);
        if (!record) return state.SkipWithError("no object record");
        record->engineHandle = &objects.entries[o];
    }

    const Vector3 own(0.0f, 0.0f, 0.0f);
    auto frame = [&] {
        for (MVL_CharacterRecord* record : characters) game->UpdateCharacterMarkers(*record, own);
        game->UpdateObjectLabels();
    };
    frame();   // the first frame makes the markers and takes the label slots

    // The bare loop: per character its distance and its box's sphere against the same frustum, per object
    // its sphere and its distance, counted so nothing is left out.
    CZPH_Frustum frustum;
    frustum.Update(view.view, view.projection);
    std::vector<Vector3> characterCentres(kCharacters);
    std::vector<float> characterRadii(kCharacters);
    for (uint32_t c = 0; c < kCharacters; ++c) {
        const CZPH_CharBox box = static_cast<CHandle*>(characters[c]->engineHandle->object)->character->GetWorldBoundingBox();
        characterCentres[c] = Vector3(box.centre[0], box.centre[1], box.centre[2]);
        characterRadii[c] = std::max({box.size[0], box.size[1], box.size[2]});
    }
    // The same work by hand: the map's window and rectangle as the minimap holds them after its load.
    std::vector<HandMarker> handMarkers(1024);
    std::vector<HandLabel> handLabels(kCharacters + kObjects);
    const float mapLeft = 0.0f, mapTop = 0.0f, mapWidth = 64.0f, mapHeight = 64.0f;
    const float uLo = 0.0f, uHi = 1.0f, vLo = 0.0f, vHi = 1.0f;
    const uint32_t filterMask = game->m_data.m_filterMasks[2];
    auto sameWork = [&] {
        uint32_t placed = 0;
        for (int f = 0; f < kFramesPerSide; ++f) {
            for (uint32_t c = 0; c < kCharacters; ++c) {
                MVL_CharacterRecord& record = *characters[c];
                CHandle* handle = static_cast<CHandle*>(record.engineHandle->object);
                const float d = DistanceSq(own, Vector3(record.x, record.y, record.z));
                HandMarker& marker = handMarkers[record.id & 1023];
                if (d > CMVL_Game::kTargetRangeSq) {
                    handle->entity.flags |= 0x4;
                    marker.live = false;
                } else {
                    handle->entity.flags &= ~0x4u;
                    const uint32_t flags = record.kind == 1 ? 1u : 2u;
                    if (!marker.live || marker.x != record.x || marker.z != record.z || marker.flags != flags) {
                        const float u = (record.x + 32000.0f) / 64000.0f, v = (record.z + 32000.0f) / 64000.0f;
                        const float fu = (u - uLo) / (uHi - uLo), fv = (v - vLo) / (vHi - vLo);
                        const float x = mapLeft + fu * mapWidth, y = mapTop + fv * mapHeight;
                        marker.square[0] = x - 4.0f, marker.square[1] = y - 4.0f;
                        marker.square[2] = x + 4.0f, marker.square[3] = y + 4.0f;
                        marker.x = record.x, marker.z = record.z, marker.flags = flags, marker.live = true;
                    }
                }
                HandLabel& label = handLabels[c];
                label.visible = false;
                if (filterMask != 0 && d <= CMVL_Game::kLabelRangeSq) {
                    const CZPH_CharBox box = handle->character->GetWorldBoundingBox();
                    const Vector3 centre(box.centre[0], box.centre[1], box.centre[2]);
                    if (frustum.TestSphere(centre, std::max({box.size[0], box.size[1], box.size[2]}))) {
                        const Vector3 half(box.size[0] * 0.5f, box.size[1] * 0.5f, box.size[2] * 0.5f);
                        PlaceHandLabel(label, handle->character->Matrix, view.view, half);
                        ++placed;
                    }
                }
            }
            for (uint32_t o = 0; o < kObjects; ++o) {
                const CZPH_ModelEntity& model = *objects.records[o].object;
                HandLabel& label = handLabels[kCharacters + o];
                label.visible = false;
                if (frustum.TestSphere(model.centre, model.radius) && DistanceSq(own, model.centre) <= CMVL_Game::kLabelRangeSq) {
                    PlaceHandLabel(label, model.world, view.view, Vector3(model.radius, model.radius, model.radius));
                    ++placed;
                }
            }
        }
        benchmark::DoNotOptimize(placed);
        benchmark::DoNotOptimize(handMarkers.data());
        benchmark::DoNotOptimize(handLabels.data());
    };

    uint32_t shown = 0;
    const uint64_t before = g_allocations.load();
    auto frames = [&] {
        for (int f = 0; f < kFramesPerSide; ++f) frame();
    };
    TimeBesideBoth(state, frames, [&] {
        for (int f = 0; f < kFramesPerSide; ++f) {
            for (uint32_t c = 0; c < kCharacters; ++c) {
                const float d = DistanceSq(own, characterPlaces[c]);
                shown += d <= CMVL_Game::kTargetRangeSq;
                shown += d <= CMVL_Game::kLabelRangeSq && frustum.TestSphere(characterCentres[c], characterRadii[c]);
            }
            for (uint32_t o = 0; o < kObjects; ++o)
                shown += frustum.TestSphere(objects.models[o].centre, kObjectRadius) &&
                         DistanceSq(own, objects.models[o].centre) <= CMVL_Game::kLabelRangeSq;
            benchmark::DoNotOptimize(shown);
        }
    }, sameWork);
    state.counters["allocations_per_frame"] = static_cast<double>(g_allocations.load() - before) /
                                              static_cast<double>(std::max<int64_t>(state.iterations(), 1) * kFramesPerSide);
    game->m_data.ClearEntities(1);
    miniMap.ClearMarkers();
}
BENCHMARK(MarkersAndLabels)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
