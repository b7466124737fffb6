// The portal scene's frame and ray trace beside their yardsticks, on a generated 20 x 20-cell scene (1600
// brushes, a doorway portal between every two neighbours, one boxed entity standing in each cell):
// - a 120-frame camera path at head height through the cells, each frame the cull's walk through the portals
//   and the render's queueing of what it found, beside the same frames without a walk: every brush's and
//   entity's sphere tested against the whole view and the brushes inside queued;
// - from each frame's eye a ray along its view, 8000 long, traced through the cells, beside testing every
//   entity as the trace tests one (sphere, then box).
// The renderer has no device: queueing fills its pass lists, which a frame start empties.
#include "Engine/core/Frustum.h"
#include "Engine/core/Geometry.h"
#include "Engine/model/Model.h"
#include "Engine/scene/ModelEntity.h"
#include "Engine/scene/PortalScene.h"
#include "renderer/RenderMatrices.h"
#include "renderer/Renderer.h"
#include "tests/Engine/scene/SceneDoubles.h"
#include "Engine/scene/SegmentTests.h"
#include "tests/renderer/MemoryFileLocator.h"
#include "tools/datagen/ModelWriters.h"
#include "tools/datagen/PortalSceneWriter.h"

#include "Beside.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int32_t kSide = 20;
constexpr int kFrames = 120;
constexpr int32_t kPasses = 6;
constexpr float kFar = 20000.0f;
constexpr float kRayLength = 8000.0f;

struct View {
    Matrix4 view;
    CZPH_Frustum frustum;
    Vector3 eye, forward;
};

// The scene has no collision grid, so the trace is called as the collision part's pick calls it.
struct TracedScene : CZPH_PortalScene {
    using CZPH_PortalScene::TraceEntities;
};

struct Boxed : CZPH_ModelEntity {
    void Render(CZPH_SceneEngineServices*, float) override {}
};

// Frame f: the eye circles the middle of the grid at 150 units up, 6000 out, turning to look along the path
// and a little inwards.
View ViewAt(int f) {
    const float a = 6.2831853f * static_cast<float>(f) / kFrames;
    const float middle = kSide * datagen::kPortalGridCell / 2;
    const Vector3 eye(middle + 6000.0f * std::cos(a), 150.0f, middle + 6000.0f * std::sin(a));
    const Vector3 target(eye.x - std::sin(a + 0.3f), 150.0f, eye.z + std::cos(a + 0.3f));
    View v;
    v.eye = eye;
    v.forward = Vector3(target.x - eye.x, 0.0f, target.z - eye.z);
    v.forward.Normalize();
    if (BuildLookAtMatrix(v.view, eye, target, Vector3(0, 1, 0)) != 0) std::abort();
    Matrix4 projection;
    BuildPerspectiveOffset(projection, 3.14159265f / 2, 1.0f, 10.0f, kFar, 0, 0, 640, 480);
    v.frustum.Setup(90.0f, 10.0f, kFar);
    v.frustum.Update(v.view, projection);
    return v;
}

struct Portals {
    const std::string list = "one.shs";
    MemoryFileLocator locator;
    CZPH_Renderer renderer;
    RecordingWorld world;
    RecordingEngine engine{world};
    TracedScene scene;
    CZPH_Model box;
    std::vector<Boxed> entities;
    std::vector<View> path;

    Portals() {
        InitMathTables();
        locator.Use(reinterpret_cast<const uint8_t*>(list.data()), list.size());
        renderer.SetFileLocator(&locator);
        if (renderer.LoadStageShaders("shader.shd", 0, nullptr) != 0) std::abort();
        renderer.PassTable().Build(kPasses, renderer.StageShaders());
        engine.renderer = &renderer;
        scene.SetEngine(&engine);
        const std::vector<uint8_t> file = datagen::MakePortalGrid(kSide, kSide).scene;
        if (scene.Load("grid.zsc", file.data(), file.size()) != 0) std::abort();
        const std::vector<uint8_t> model = datagen::WriteModelFile(datagen::MakeBoxModel({50, 100, 50}));
        if (box.Parse(model.data(), model.size(), 0) != 0) std::abort();
        entities.resize(kSide * kSide);
        for (size_t i = 0; i < entities.size(); ++i) {
            Boxed& e = entities[i];
            const float x = (static_cast<float>(i % kSide) + 0.3f) * datagen::kPortalGridCell;
            const float z = (static_cast<float>(i / kSide) + 0.6f) * datagen::kPortalGridCell;
            Matrix4 world;
            world.MakeTranslationXYZ(x, 100.0f, z);
            e.SetWorldMatrix(world);
            e.centre = Vector3(x, 100.0f, z);
            e.halfExtents = Vector3(50, 100, 50);
            e.radius = 120.0f;
            e.kind = 2;
            e.model = &box;
            scene.InsertObject(e);
        }
        for (int f = 0; f < kFrames; ++f) path.push_back(ViewAt(f));
    }
    ~Portals() {
        for (Boxed& e : entities) scene.RemoveObject(e);
        scene.Unload();
    }

    void Walk(View& v) {
        renderer.BeginFrame(0, 0);
        scene.Cull(reinterpret_cast<CZPH_Camera*>(&v.view), &v.frustum, 0, nullptr);
        scene.Render();
        world.calls.clear();
    }
    // Every brush and entity against the whole view, the brushes inside queued as the render would.
    int32_t TestAll(const View& v) {
        renderer.BeginFrame(0, 0);
        renderer.SetDrawLayer(2);
        const CZPH_PortalBrushes& brushes = scene.Brushes();
        for (uint32_t b = 0; b < brushes.Count(); ++b) {
            PortalBrush& brush = const_cast<PortalBrush&>(brushes.Brushes()[b]);
            if (v.frustum.TestSphere(brush.centre, brush.radius)) renderer.QueueMesh(&brush);
        }
        int32_t seen = 0;
        for (const Boxed& e : entities) seen += v.frustum.TestSphere(e.centre, e.radius);
        return seen;
    }
    float Trace(const View& v) {
        CZPH_SceneEntity* hit = nullptr;
        float distance = 0.0f;
        return scene.TraceEntities(v.eye, v.forward, kRayLength, distance, hit) ? distance : 0.0f;
    }
    // Every entity as the trace tests one; the nearest hit.
    float TraceAll(const View& v) {
        const Vector3 end(v.eye.x + v.forward.x * kRayLength, v.eye.y, v.eye.z + v.forward.z * kRayLength);
        float best = 0.0f;
        for (Boxed& e : entities) {
            float fraction = 0.0f, t = 0.0f;
            Vector3 point, centre, half;
            if (!RayIntersectSphere(v.eye, v.forward, kRayLength, e.centre.x, e.centre.y, e.centre.z, e.radius, fraction, point))
                continue;
            e.GetBoundingBox(centre, half);
            if (SegmentHitsBox(e.inverseWorld, centre, half, v.eye, end, t) && (best == 0.0f || t < best)) best = t;
        }
        return best;
    }
    // Cells entered and brushes queued, over the whole path.
    void Count(double& cells, double& queued) {
        engine.debugLevel = CZPH_PortalScene::kTraceLevel;
        cells = queued = 0;
        for (View& v : path) {
            Walk(v);
            const std::string& trace = scene.TraceText();
            for (size_t at = trace.find("<B="); at != std::string::npos; at = trace.find("<B=", at + 1)) ++cells;
            queued += renderer.MeshItemCount();
        }
        engine.debugLevel = 0;
        engine.lines.clear();
    }
};

Portals& Scene() {
    static Portals portals;
    return portals;
}

void BM_PortalFrame(benchmark::State& state) {
    Portals& p = Scene();
    double cells = 0, queued = 0, all = 0;
    p.Count(cells, queued);
    for (View& v : p.path) {
        p.TestAll(v);
        all += p.renderer.MeshItemCount();
    }
    TimeBeside(
        state, [&] { for (View& v : p.path) p.Walk(v); },
        [&] { for (const View& v : p.path) benchmark::DoNotOptimize(p.TestAll(v)); });
    state.counters["cells_visited_per_frame"] = cells / kFrames;
    state.counters["brushes_queued_per_frame"] = queued / kFrames;
    state.counters["brushes_in_view_per_frame"] = all / kFrames;
    state.SetLabel("goal: cull and queue at most half the time of testing every brush (speed_vs_baseline >= 2)");
}
BENCHMARK(BM_PortalFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PortalTrace(benchmark::State& state) {
    Portals& p = Scene();
    double hits = 0, agree = 0;
    for (const View& v : p.path) {
        const float traced = p.Trace(v), all = p.TraceAll(v);
        hits += traced > 0.0f;
        agree += std::fabs(traced - all) < 0.5f;
    }
    TimeBeside(
        state, [&] { for (const View& v : p.path) benchmark::DoNotOptimize(p.Trace(v)); },
        [&] { for (const View& v : p.path) benchmark::DoNotOptimize(p.TraceAll(v)); });
    state.counters["rays_hitting"] = hits;
    state.counters["rays_agreeing"] = agree;
    state.SetLabel("goal: the trace at most half the time of testing every entity (speed_vs_baseline >= 2)");
}
BENCHMARK(BM_PortalTrace)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
