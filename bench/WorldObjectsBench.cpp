// World objects on the offscreen device, each beside an honest baseline in the same run:
// - 2,000 library objects along a camera path: the library chooses levels, fades and imposters and queues
//   them, beside queueing the same meshes and imposter quads from a list computed beforehand;
// - 5,000 swaying billboard-group quads rewritten by the sway table, beside copying the same quads unchanged.
#include "Beside.h"
#include "OffscreenRenderer.h"
#include "Engine/model/ModelManager.h"
#include "Engine/scene/Billboard.h"
#include "Engine/world/ModelLibrary.h"
#include "Engine/world/SceneEntities.h"
#include "Engine/world/WorldQuadBatch.h"
#include "tools/datagen/ImageWriters.h"
#include "tools/datagen/LodModelWriter.h"
#include "tools/datagen/ModelWriters.h"
#include "tools/datagen/UserShaderWriter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// 2,000 library objects on a 50 × 40 grid; 5,000 billboard quads on a 100 × 50 grid.
constexpr int kObjects = 2000;
constexpr int kGroupQuads = 5000;

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Turns datagen's byte vectors into the string WriteFile takes.
std::string Text(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// Serves both as the scene-entity engine, through fixed answers, and as the offscreen renderer.
// Only WindPhase changes, through phase, which the sway benchmark advances.
struct Stage : CZPH_SceneEntityEngine, OffscreenRenderer {
    std::unique_ptr<CZPH_ModelManager> models;
    std::unique_ptr<CZPH_ModelLibrary> library;
    CZPH_ModelLibraryEntry* entry = nullptr;
    std::vector<Matrix4> places;
    std::vector<float> path;                                  // camera x of each frame
    int frame = 0;
    float phase = 0.0f;

    float EngineTime() const override { return 0.0f; }
    float TimeOfDay() const override { return 0.0f; }
    int32_t BillboardDetail() const override { return 2; }
    float WindStrength() const override { return 1.0f; }
    float WindPhase() const override { return phase; }
    CZPH_SoundInstance* PlaySoundOnObject(uint32_t, float, const Matrix4&, uint32_t) override { return nullptr; }
    void StopSound(CZPH_SoundInstance*) override {}
    void ReleaseToCache(CZPH_SoundInstance*) override {}
    void CountBillboardGroup() override {}

    // Writes one 16 × 16 texture, two user shaders and three identical 20 × 100 × 20 boxes. These
    // become near, mid and far levels switching at 2,500, 6,000 and 9,000, with tree.tga as
    // imposter. It then builds the renderer, model manager and library, and the placements and
    // camera path.
    bool Open() {
        if (!MakeFolder("/tmp/world_objects_bench_XXXXXX")) return false;
        const std::vector<uint8_t> pixels(16 * 16 * 4, 0x80);
        WriteFile(folder + "/tree.tga", Text(datagen::TgaBytes(datagen::TgaFile(16, 16, 32, datagen::kTgaTopDown | 8, pixels))));
        WriteFile(folder + "/TFade.ush", datagen::UserShaderWriter().Blend("SRCALPHA", "INVSRCALPHA").Text());
        WriteFile(folder + "/Opaque.ush", datagen::UserShaderWriter().NoBlend().Text());
        WritePlainStageShader();
        for (const char* name : {"near.zpm", "mid.zpm", "far.zpm"})
            WriteFile(folder + "/" + name, Text(datagen::WriteModelFile(datagen::MakeBoxModel({20.0f, 100.0f, 20.0f}))));
        datagen::LodModelDesc tree;
        tree.levels = {{"near.zpm", 2500.0f}, {"mid.zpm", 6000.0f}, {"far.zpm", 9000.0f}};
        tree.imposter = datagen::LodModelImposter{"tree.tga", 0.0f, 0.0f, 1.0f, 1.0f};
        WriteFile(folder + "/tree.zlm", datagen::WriteLodModelFile(tree));
        if (!OpenRenderer()) return false;
        renderer->SetDrawLayer(-1);                           // items are queued and kept, never drawn
        models = std::make_unique<CZPH_ModelManager>(&locator, renderer.get());
        library = std::make_unique<CZPH_ModelLibrary>(*models, &locator, renderer.get());
        entry = library->Get("tree.zlm");
        // A library entry that did not load ends the benchmark before any object is placed.
        if (!entry) return false;
        for (int i = 0; i < kObjects; ++i) {
            Matrix4 m(true);
            // Spacing of 300. For example, i = 123 lands at x = 23 × 300 = 6,900 and z = 2 × 300 =
            // 600.
            m.m[3][0] = static_cast<float>(i % 50) * 300.0f;
            m.m[3][2] = static_cast<float>(i / 50) * 300.0f;
            places.push_back(m);
        }
        // 64 camera positions, x from 0 to 12,600 in steps of 200; both frame functions cycle
        // through them.
        for (int f = 0; f < 64; ++f) path.push_back(static_cast<float>(f) * 200.0f);
        return true;
    }
    // Releases in reverse order of creation: the library was built on the model manager, and both
    // on the renderer.
    ~Stage() {
        library.reset();
        models.reset();
        renderer.reset();
    }
    // Distance in the xz plane from a camera at (cameraX, 6000). For example, an object at (6900,
    // 600) seen from x = 6000 gives sqrt(900² + 5400²) ≈ 5,474.5.
    float Distance(const Matrix4& m, float cameraX) const {
        const float dx = m.m[3][0] - cameraX, dz = m.m[3][2] - 6000.0f;
        return std::sqrt(dx * dx + dz * dz);
    }

    void LibraryFrame() {
        const float x = path[static_cast<size_t>(frame++ % 64)];
        renderer->BeginFrame(0, 0);
        // Clears imposters before the objects add theirs and draws them once after all 2,000.
        library->ClearImposters();
        for (const Matrix4& m : places) library->Render(m, *entry, Distance(m, x));
        library->DrawImposters();
    }

    // The same work decided beforehand: for each object, which model and factor or imposter alpha.
    struct Planned { int32_t level; uint32_t factor; float imposter; };
    // One plan of 2,000 entries for each of the 64 path positions, built before timing.
    std::vector<std::vector<Planned>> plans;
    int planFrame = 0;
    // Repeats the library's choice outside the timed loop. Beyond FarDistance an object gets
    // nothing: level -1 and no imposter. Past the last level distance it gets the imposter alone,
    // at alpha 1. Otherwise it takes the first level whose distance exceeds d.
    void Plan() {
        for (float x : path) {
            std::vector<Planned> frameplan;
            for (const Matrix4& m : places) {
                const float d = Distance(m, x);
                // The default is no model, opaque white factor and no imposter.
                Planned p{-1, 0xFFFFFFFFu, 0.0f};
                if (d <= library->FarDistance()) {
                    int32_t level = 0;
                    while (level < 3 && !(d < entry->distances[level])) ++level;
                    if (level == 3) p.imposter = 1.0f;
                    else if (level == 2 && d > 8500.0f) {
                        // f falls from 1 to 0 over 8,500 to 9,000. For example, d = 8,750 gives f
                        // = 0.5, a half-alpha factor on white, and imposter alpha min(1, 0.8) =
                        // 0.8.
                        const float f = (9000.0f - d) * 0.002f;
                        p = {2, AlphaByte(f) << 24 | 0x00FFFFFFu, std::min(1.0f, 1.3f - f)};
                    } else p.level = level;
                }
                frameplan.push_back(p);
            }
            plans.push_back(std::move(frameplan));
        }
    }
    void PlannedFrame() {
        const std::vector<Planned>& plan = plans[static_cast<size_t>(planFrame++ % 64)];
        renderer->BeginFrame(0, 0);
        entry->imposter->Clear();
        for (size_t i = 0; i < plan.size(); ++i) {
            const Planned& p = plan[i];
            const Matrix4& m = places[i];
            // Adds the imposter before skipping objects that have no model. A fading level-2
            // object gets both its mesh and its imposter.
            if (p.imposter > 0.0f)
                entry->imposter->AddBillboard({m.m[3][0], m.m[3][1] + entry->imposterCentre.y, m.m[3][2]}, entry->corners,
                                              entry->imposterSize, p.imposter);
            if (p.level < 0) continue;
            // Each object's factor is set before its matrix and meshes are queued. After the loop,
            // the factor returns to opaque white, so later work is not tinted by the last object.
            renderer->Context().textureFactor = p.factor;
            renderer->PushMatrix(m);
            entry->models[p.level]->QueueMeshes();
        }
        renderer->Context().textureFactor = 0xFFFFFFFFu;
        entry->imposter->Draw();
    }
};

void LibraryObjectsAlongAPath(benchmark::State& state) {
    Stage stage;
    if (!stage.Open()) {
        state.SkipWithError("no renderer");
        return;
    }
    // Planning needs the library and entry from Open, and stays out of the timed part.
    stage.Plan();
    TimeBeside(state, [&] { stage.LibraryFrame(); }, [&] { stage.PlannedFrame(); });
    state.counters["time_vs_planned"] = 1.0 / state.counters["speed_vs_baseline"];
}
BENCHMARK(LibraryObjectsAlongAPath)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void SwayingGroupQuads(benchmark::State& state) {
    Stage stage;
    if (!stage.Open()) {
        state.SkipWithError("no renderer");
        return;
    }
    CZPH_SceneEntities entities;
    // With the stage as services, the group's sway reads stage.phase through WindPhase.
    entities.SetServices(&stage, nullptr);
    CZPH_WorldQuadBatch batch, copy;
    for (CZPH_WorldQuadBatch* b : {&batch, &copy}) {
        b->SetRenderer(stage.renderer.get());
        // Both batches get room for all 5,000 quads; a nonzero result skips the benchmark.
        if (b->Create("tree.tga", "Opaque.ush", 0, kGroupQuads) != 0) {
            state.SkipWithError("no batch");
            return;
        }
    }
    CZPH_BillboardGroup group;
    group.flags = kBillboardSways;
    group.look.batch = &batch;
    // Upright quads 4 wide and 10 tall in the xy plane, 7 apart. For example, i = 205 sits at x =
    // 35, z = 14.
    for (int i = 0; i < kGroupQuads; ++i) {
        CZPH_BillboardQuad q;
        const float x = static_cast<float>(i % 100) * 7.0f, z = static_cast<float>(i / 100) * 7.0f;
        const float corners[4][2] = {{x, 10}, {x, 0}, {x + 4, 0}, {x + 4, 10}};
        for (int k = 0; k < 4; ++k) q.vertices[k].position = {corners[k][0], corners[k][1], z};
        q.top = q.vertices[0].position;
        q.bottom = q.vertices[3].position;
        q.heightFactor = 0.5f;
        group.quads.push_back(q);
    }
    entities.RenderBillboardGroup(group);                     // the first call writes the quads
    TimeBeside(
        state,
        [&] {
            // A new wind phase every iteration, so the sway table never repeats the last frame's
            // input.
            stage.phase += 0.01f;
            // Each side clears its batch first, so it holds one frame's 5,000 quads within its
            // capacity.
            batch.Clear();
            entities.RenderBillboardGroup(group);
            benchmark::DoNotOptimize(batch.Quad(0));
        },
        [&] {
            copy.Clear();
            // The baseline adds the group's stored vertices without sway.
            for (const CZPH_BillboardQuad& q : group.quads) copy.AddQuad(q.vertices);
            benchmark::DoNotOptimize(copy.Quad(0));
        });
    state.counters["time_vs_copy"] = 1.0 / state.counters["speed_vs_baseline"];
    // Both batches are released only after timing, once neither side can add to them.
    batch.Release();
    copy.Release();
}
BENCHMARK(SwayingGroupQuads)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

} // namespace
