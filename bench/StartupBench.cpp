// The client's start on the sample data set: from the application object's construction through Run's
// start-up (window, engine and device, data files, tables, UI project, title screen) to the first frame the
// main loop presents, beside opening a window and device of the same size and presenting one cleared frame.
// Goal: under 1 s. Both sides are timed by the wall clock: most of a start-up is file reading and llvmpipe's
// threads, which the calling thread's processor time leaves out.
#include "client/app/MVL_Game.h"
#include "client/app/ProgramEntry.h"
#include "platform/gfx/D3D9.h"
#include "platform/gfx/StandaloneWindow.h"
#include "platform/window/MessageQueue.h"
#include "tools/datagen/SampleClientData.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

using namespace plat;

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Ends the main loop at its first frame, which the menus have just presented, and notes when that was.
class FirstFrame final : public CMVL_FrameObserver {
public:
    void OnFrame() override {
        if (m_seen) return;
        m_seen = true;
        m_at = Clock::now();
        PostQuitMessage(0);
    }
    Clock::time_point At() const { return m_at; }
    bool Seen() const { return m_seen; }

private:
    bool m_seen = false;
    Clock::time_point m_at;
};

// Seconds from construction to the first presented frame; negative when the start-up failed.
double ClientStart() {
    const Clock::time_point start = Clock::now();
    auto game = std::make_unique<CMVL_Game>();
    g_application = game.get();
    FirstFrame first;
    game->AttachFrameObserver(&first);
    const int32_t result = game->Run();
    // The loop ended on the quit alone: the window is closed here, without the procedure's logout.
    g_application = nullptr;
    DestroyWindow(game->MainWindow());
    UnregisterClassA(kMainWindowClass);
    game.reset();
    return result == 0 && first.Seen() ? std::chrono::duration<double>(first.At() - start).count() : -1.0;
}

// Seconds to open a window and device of the sample screen's size and present one cleared frame.
double BareStart() {
    const Clock::time_point start = Clock::now();
    gfx::StandaloneWindow window(datagen::kSampleScreenWidth, datagen::kSampleScreenHeight, true);
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    IDirect3DDevice9* device = nullptr;
    D3DPRESENT_PARAMETERS pp;
    pp.Windowed = TRUE;
    pp.BackBufferWidth = datagen::kSampleScreenWidth;
    pp.BackBufferHeight = datagen::kSampleScreenHeight;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D16;
    pp.hDeviceWindow = window.Handle();
    bool presented = false;
    if (window.Ok() && d3d &&
        d3d->CreateDevice(0, D3DDEVTYPE_HAL, window.Handle(), D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device) == D3D_OK) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        device->BeginScene();
        device->EndScene();
        presented = device->Present(nullptr, nullptr, nullptr, nullptr) == D3D_OK;
    }
    const double seconds = SecondsSince(start);
    if (device) device->Release();
    if (d3d) d3d->Release();
    return presented ? seconds : -1.0;
}

void StartToFirstFrame(benchmark::State& state) {
    char pattern[] = "/tmp/startup_bench_XXXXXX";
    if (!mkdtemp(pattern)) {
        state.SkipWithError("no working folder");
        return;
    }
    const std::filesystem::path previous = std::filesystem::current_path();
    const std::string folder = pattern;
    std::filesystem::current_path(folder);
    if (!datagen::WriteSampleSet(folder)) state.SkipWithError("the sample set was not written");
    double figureSeconds = 0.0, baselineSeconds = 0.0;
    for (auto _ : state) {
        const double figure = ClientStart();
        const double baseline = BareStart();
        if (figure < 0.0 || baseline < 0.0) {
            state.SkipWithError(figure < 0.0 ? "the client did not start" : "no device");
            break;
        }
        figureSeconds += figure;
        baselineSeconds += baseline;
        state.SetIterationTime(figure);
    }
    state.counters["baseline_ns"] = benchmark::Counter(baselineSeconds * 1e9, benchmark::Counter::kAvgIterations);
    state.counters["speed_vs_baseline"] = figureSeconds > 0.0 ? baselineSeconds / figureSeconds : 0.0;
    std::filesystem::current_path(previous);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

} // namespace

BENCHMARK(StartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
