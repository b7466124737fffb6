// The engine's frame with no scene and with an empty test scene, beside a bare Clear and Present of the same
// device: what the engine's own frame work (clocks, tracks, statistics, queues, passes) adds to a frame
// that draws nothing. Goal: at most 1.2 times the bare frame.
#include "Engine/engine/Engine.h"
#include "bench/Beside.h"
#include "platform/gfx/StandaloneWindow.h"
#include "tests/Engine/engine/EngineDoubles.h"
#include "tools/datagen/EngineDataFolder.h"
#include "tools/datagen/SceneFileWriter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr int kFrames = 20;

// An engine started from a generated folder on a small hidden window; the folder is the working folder.
struct StartedEngine {
    std::string folder;
    std::filesystem::path previous = std::filesystem::current_path();
    std::vector<std::string> calls;
    RecordingScene landscape{"landscape", calls};
    RecordingScene portal{"portal", calls};
    std::unique_ptr<plat::gfx::StandaloneWindow> window;
    std::unique_ptr<CZPH_Engine> engine;

    bool Open() {
        char pattern[] = "/tmp/engine_bench_XXXXXX";
        if (!mkdtemp(pattern)) return false;
        folder = pattern;
        std::filesystem::current_path(folder);
        datagen::EngineSettingIni settings;
        settings.width = 64;
        settings.height = 64;
        settings.disablePrecache = 1;
        if (!datagen::WriteEngineDataFolder(folder, settings)) return false;
        window = std::make_unique<plat::gfx::StandaloneWindow>(64, 64, false);
        engine = std::make_unique<CZPH_Engine>(landscape, portal);
        engine->SetSettingsPath((folder + "/setting.ini").c_str());
        engine->ReadSettings();
        return window->Ok() && engine->Init(window->Handle()) == 0;
    }
    ~StartedEngine() {
        engine.reset();
        std::filesystem::current_path(previous);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    void EngineFrames() {
        for (int i = 0; i < kFrames; ++i) {
            engine->RenderFrame(nullptr, nullptr);
            calls.clear();
        }
    }
    void BareFrames() {
        plat::IDirect3DDevice9* device = engine->RendererObject().Device();
        for (int i = 0; i < kFrames; ++i) {
            device->Clear(0, nullptr, plat::D3DCLEAR_TARGET | plat::D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
            device->BeginScene();
            device->EndScene();
            device->Present(nullptr, nullptr, nullptr, nullptr);
        }
    }
};

void Frames(benchmark::State& state, bool withScene) {
    StartedEngine started;
    if (!started.Open()) {
        state.SkipWithError("the engine did not start");
        return;
    }
    if (withScene) {
        const std::vector<uint8_t> file = datagen::SceneFileBytes(12, 1, {});
        if (started.engine->LoadScene("empty.zsc", file.data(), static_cast<uint32_t>(file.size())) != 0) {
            state.SkipWithError("the scene did not load");
            return;
        }
    }
    const double seconds = TimeBeside(state, [&] { started.EngineFrames(); }, [&] { started.BareFrames(); });
    state.counters["frames_per_s"] = seconds > 0.0 ? static_cast<double>(state.iterations()) * kFrames / seconds : 0.0;
    state.counters["time_vs_bare"] = 1.0 / state.counters["speed_vs_baseline"];
}

void EngineFrameNoScene(benchmark::State& state) { Frames(state, false); }
void EngineFrameEmptyScene(benchmark::State& state) { Frames(state, true); }

BENCHMARK(EngineFrameNoScene)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(EngineFrameEmptyScene)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
