// The portal scene's frame beside its yardstick, on a generated 20 x 20-cell scene (1600 brushes, a doorway
// portal between every two neighbours): a 120-frame camera path at head height through the cells, each frame
// the cull's walk through the portals and the render's queueing of what it found, beside the same frames
// without a walk: every brush's sphere tested against the whole view and the ones inside queued. The scene
// has no entities, so none are tested on either side. The renderer has no device: queueing fills its pass
// lists, which a frame start empties.
#include "Engine/core/Frustum.h"
#include "Engine/scene/PortalScene.h"
#include "renderer/RenderMatrices.h"
#include "renderer/Renderer.h"
#include "tests/Engine/scene/SceneDoubles.h"
#include "tests/renderer/MemoryFileLocator.h"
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

struct View {
    Matrix4 view;
    CZPH_Frustum frustum;
};

// Frame f: the eye circles the middle of the grid at 150 units up, 6000 out, turning to look along the path
// and a little inwards.
View ViewAt(int f) {
    const float a = 6.2831853f * static_cast<float>(f) / kFrames;
    const float middle = kSide * datagen::kPortalGridCell / 2;
    const Vector3 eye(middle + 6000.0f * std::cos(a), 150.0f, middle + 6000.0f * std::sin(a));
    const Vector3 target(eye.x - std::sin(a + 0.3f), 150.0f, eye.z + std::cos(a + 0.3f));
    View v;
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
    CZPH_PortalScene scene;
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
        for (int f = 0; f < kFrames; ++f) path.push_back(ViewAt(f));
    }
    ~Portals() { scene.Unload(); }

    void Walk(View& v) {
        renderer.BeginFrame(0, 0);
        scene.Cull(reinterpret_cast<CZPH_Camera*>(&v.view), &v.frustum, 0, nullptr);
        scene.Render();
        world.calls.clear();
    }
    // Every brush against the whole view, the ones inside queued as the render would.
    void TestAll(const View& v) {
        renderer.BeginFrame(0, 0);
        renderer.SetDrawLayer(2);
        const CZPH_PortalBrushes& brushes = scene.Brushes();
        for (uint32_t b = 0; b < brushes.Count(); ++b) {
            PortalBrush& brush = const_cast<PortalBrush&>(brushes.Brushes()[b]);
            if (v.frustum.TestSphere(brush.centre, brush.radius)) renderer.QueueMesh(&brush);
        }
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
        [&] { for (const View& v : p.path) p.TestAll(v); });
    state.counters["cells_visited_per_frame"] = cells / kFrames;
    state.counters["brushes_queued_per_frame"] = queued / kFrames;
    state.counters["brushes_in_view_per_frame"] = all / kFrames;
    state.SetLabel("goal: cull and queue at most half the time of testing every brush (speed_vs_baseline >= 2)");
}
BENCHMARK(BM_PortalFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
