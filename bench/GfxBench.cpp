// 10,000 small draws per frame with the state changes a frame typically has between them (texture, blend
// switch, world matrix), through the device and through plain OpenGL written for the same scene, in two ways:
// the texture chosen by a layer of an array texture sent with the matrix (the cheapest for this scene), and the
// texture bound per draw, as the device must do for any texture its caller sets.
//
// gfx_bench draws on the OpenGL driver (llvmpipe without a GPU): before measuring it reads back a frame of
// each side and stops with a failure when they differ by more than one step in any colour channel; it then
// prints each side's median frame time and the ratios, the OpenGL calls per draw, the slowest of 20 frames
// over the fastest and the page faults per frame, all over warm frames (each side draws once first); a row of
// its own, BM_FirstUse, states the cost left out: the fixed-function programs the device's first frame builds
// and the milliseconds each takes (run with MESA_SHADER_CACHE_DISABLE=true for a cold shader cache).
// gfx_stub_bench is the same program with every OpenGL entry point replaced by one that does nothing: it
// prints the layer's own time per draw beside the hand-written loops'.
#include "platform/core/Allocator.h"
#include "platform/gfx/D3D9.h"
#include "platform/gfx/ProgramCount.h"
#include "platform/gfx/StandaloneWindow.h"
#include "platform/gfx/bench/NoOpGl.h"
#include "platform/gfx/bench/PlainGlDraws.h"
#include "platform/gfx/bench/QuadScene.h"
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <vector>
#include <sys/resource.h>

using namespace plat;
using namespace plat::gfx::bench;

namespace {

#ifdef MVL_GL_STUB
constexpr bool kStubGl = true;
#else
constexpr bool kStubGl = false;
#endif
constexpr int kFrames = 20;

struct Scene {
    std::unique_ptr<gfx::StandaloneWindow> window;
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* dev = nullptr;
    IDirect3DVertexBuffer9* vb = nullptr;
    IDirect3DTexture9* tex[2] = {};
    IDirect3DSurface9* backBuffer = nullptr;
    IDirect3DSurface9* readBack = nullptr;
    std::vector<uint32_t> image = std::vector<uint32_t>(static_cast<size_t>(kTarget) * kTarget);

    bool Open() {
        window = std::make_unique<gfx::StandaloneWindow>(kTarget, kTarget, false);
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        if (!window->Ok() || !d3d) return false;
        D3DPRESENT_PARAMETERS pp;
        pp.Windowed = TRUE;
        pp.BackBufferWidth = pp.BackBufferHeight = kTarget;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.hDeviceWindow = window->Handle();
        pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        if (d3d->CreateDevice(0, D3DDEVTYPE_HAL, window->Handle(), D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &dev) != D3D_OK)
            return false;
        const auto quads = QuadVertices();
        void* p = nullptr;
        if (dev->CreateVertexBuffer(sizeof(quads), D3DUSAGE_WRITEONLY, kFvf, D3DPOOL_MANAGED, &vb, nullptr) != D3D_OK ||
            vb->Lock(0, 0, &p, 0) != D3D_OK)
            return false;
        std::memcpy(p, quads.data(), sizeof(quads));
        vb->Unlock();
        for (int i = 0; i < 2; ++i) {
            D3DLOCKED_RECT lr;
            if (dev->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex[i], nullptr) != D3D_OK ||
                tex[i]->LockRect(0, &lr, nullptr, 0) != D3D_OK)
                return false;
            const auto texels = TexturePixels(i);
            for (int row = 0; row < 2; ++row)
                std::memcpy(static_cast<uint8_t*>(lr.pBits) + row * lr.Pitch, texels.data() + row * 2, 8);
            tex[i]->UnlockRect(0);
        }
        return dev->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer) == D3D_OK &&
               dev->CreateOffscreenPlainSurface(kTarget, kTarget, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &readBack, nullptr) == D3D_OK;
    }

    ~Scene() {
        for (auto* t : tex) if (t) t->Release();
        if (readBack) readBack->Release();
        if (backBuffer) backBuffer->Release();
        if (vb) vb->Release();
        if (dev) dev->Release();
        if (d3d) d3d->Release();
    }

    static constexpr DWORD kFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

    // The frame as a renderer makes it: its fixed states (unchanged after the first frame), then per draw the
    // texture, the blend switch and the world matrix, and a read of the finished image.
    void DeviceFrame(bool readBackImage) {
        dev->BeginScene();
        dev->Clear(0, nullptr, D3DCLEAR_TARGET, kClearColour, 1.0f, 0);
        dev->SetRenderState(D3DRS_LIGHTING, FALSE);
        dev->SetRenderState(D3DRS_ZENABLE, FALSE);
        dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        dev->SetFVF(kFvf);
        dev->SetStreamSource(0, vb, 0, sizeof(QuadVertex));
        D3DMATRIX world;
        for (int i = 0; i < kDraws; ++i) {
            dev->SetTexture(0, tex[TextureOf(i)]);
            dev->SetRenderState(D3DRS_ALPHABLENDENABLE, BlendsAt(i) ? TRUE : FALSE);
            std::memcpy(world.m, WorldOf(i).data(), sizeof(world.m));
            dev->SetTransform(D3DTS_WORLD, &world);
            dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, static_cast<UINT>(FirstVertexOf(i)), 2);
        }
        dev->EndScene();
        if (!readBackImage) return;
        dev->GetRenderTargetData(backBuffer, readBack);   // waits for the frame, as the plain side's read does
        D3DLOCKED_RECT lr;
        readBack->LockRect(&lr, nullptr, D3DLOCK_READONLY);
        for (int row = 0; row < kTarget; ++row)
            std::memcpy(image.data() + static_cast<size_t>(row) * kTarget, static_cast<uint8_t*>(lr.pBits) + row * lr.Pitch,
                        kTarget * 4);
        readBack->UnlockRect();
    }
};

// What each side measured, for the ratios printed after the rows.
struct Side { double frameMs = 0, drawNs = 0, callsPerDraw = 0, spread = 0, faultsPerFrame = 0; bool ran = false; };
Side g_device, g_plainArray, g_plainBind;

// Page faults the process took so far: memory handed back to the system and taken again shows here.
long PageFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// The time, OpenGL calls and page faults of each frame of one side.
class Recorder {
public:
    template <typename FrameFn> void Frame(FrameFn frame) {
        const uint64_t calls = gfx::GlCallCount();
        const long faults = PageFaults();
        const auto start = std::chrono::steady_clock::now();
        frame();
        m_frameMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        m_calls += gfx::GlCallCount() - calls;
        m_faults += PageFaults() - faults;
    }

    // Times are the median frame's: on a shared machine a few frames lose the processor for a while.
    Side Result() const {
        const double n = static_cast<double>(m_frameMs.size());
        std::vector<double> sorted = m_frameMs;
        std::sort(sorted.begin(), sorted.end());
        const double median = sorted[sorted.size() / 2];
        return {median, median * 1e6 / kDraws, static_cast<double>(m_calls) / (n * kDraws), sorted.back() / sorted.front(),
                static_cast<double>(m_faults) / n, true};
    }

private:
    std::vector<double> m_frameMs;
    uint64_t m_calls = 0;
    long m_faults = 0;
};

// The three sides draw their frames in turn, the first of each round rotating, so that the load of a shared
// machine falls on all of them alike. On the real driver each side draws 20 frames, so the spread of their times
// shows; with the stub, as many as the timer needs.
void BM_FramesSideBySide(benchmark::State& state) {
    Scene scene;
    if (!scene.Open()) { state.SkipWithError("no OpenGL device"); return; }
    gfx::PlainGlDraws array(scene.dev, gfx::PlainGlDraws::TextureChoice::ArrayLayer);
    gfx::PlainGlDraws binding(scene.dev, gfx::PlainGlDraws::TextureChoice::Bind);
    const std::function<void()> frames[3] = {[&] { scene.DeviceFrame(!kStubGl); }, [&] { array.Frame(!kStubGl); },
                                             [&] { binding.Frame(!kStubGl); }};
    for (const auto& frame : frames) frame();   // programs and framebuffers are made on first use, on the driver
    std::optional<gfx::NoOpGl> stub;
    if (kStubGl) stub.emplace();
    Recorder recorders[3];
    int round = 0;
    for (auto _ : state) {
        for (int k = 0; k < 3; ++k) recorders[(round + k) % 3].Frame(frames[(round + k) % 3]);
        ++round;
    }
    g_device = recorders[0].Result();
    g_plainArray = recorders[1].Result();
    g_plainBind = recorders[2].Result();
    if (kStubGl) {
        state.counters["device_ns_per_draw"] = g_device.drawNs;
        state.counters["loop_ns_per_draw"] = g_plainArray.drawNs;
        state.counters["ratio"] = g_device.drawNs / g_plainArray.drawNs;
    } else {
        state.counters["device_ms"] = g_device.frameMs;
        state.counters["plain_ms"] = g_plainArray.frameMs;
        state.counters["binding_ms"] = g_plainBind.frameMs;
        state.counters["ratio"] = g_device.frameMs / g_plainArray.frameMs;
    }
}

// The device's first frame on a fresh device and the same frame again: the difference over the programs the
// first one built is the time of one new program, the row's time.
void BM_FirstUse(benchmark::State& state) {
    double extraMs = 0;
    uint64_t programs = 0;
    for (auto _ : state) {
        Scene scene;
        if (!scene.Open()) { state.SkipWithError("no OpenGL device"); return; }
        auto frame = [&] {
            const auto start = std::chrono::steady_clock::now();
            scene.DeviceFrame(true);
            return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        };
        const uint64_t before = gfx::FixedFunctionProgramCount(scene.dev);
        const double cold = frame();
        const uint64_t built = gfx::FixedFunctionProgramCount(scene.dev) - before;
        const double extra = cold - frame();
        extraMs += extra;
        programs += built;
        state.SetIterationTime(built ? extra / 1000.0 / static_cast<double>(built) : 0.0);
    }
    state.counters["ms_per_program"] = programs ? extraMs / static_cast<double>(programs) : 0.0;
    state.counters["programs_per_first_frame"] = static_cast<double>(programs) / static_cast<double>(state.iterations());
}

void Register() {
    auto* b = benchmark::RegisterBenchmark(kStubGl ? "BM_DrawsSideBySideNoGl" : "BM_FramesSideBySide", BM_FramesSideBySide);
    if (kStubGl) b->Unit(benchmark::kMicrosecond); else b->Iterations(kFrames)->Unit(benchmark::kMillisecond);
    if (!kStubGl)
        benchmark::RegisterBenchmark("BM_FirstUse", BM_FirstUse)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
}

int Channel(uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

// Pixels of two images that differ by more than one step in a colour channel (the back buffer keeps no
// alpha); the first few are printed.
size_t Differing(const char* what, const std::vector<uint32_t>& device, const std::vector<uint32_t>& plain) {
    size_t differing = 0;
    for (size_t i = 0; i < device.size(); ++i) {
        for (int shift : {16, 8, 0}) {
            if (std::abs(Channel(device[i], shift) - Channel(plain[i], shift)) <= 1) continue;
            if (differing++ < 8)
                std::fprintf(stderr, "gfx_bench: %s: pixel (%zu, %zu): device %06X, plain OpenGL %06X\n", what,
                             i % kTarget, i / kTarget, device[i] & 0xFFFFFF, plain[i] & 0xFFFFFF);
            break;
        }
    }
    return differing;
}

// The device and each plain side draw one frame and must agree; the device then draws again after the plain
// calls changed OpenGL behind it, and must still agree.
bool ImagesAgree() {
    Scene scene;
    if (!scene.Open()) { std::fprintf(stderr, "gfx_bench: no OpenGL device\n"); return false; }
    scene.DeviceFrame(true);
    const std::vector<uint32_t> first = scene.image;
    gfx::PlainGlDraws array(scene.dev, gfx::PlainGlDraws::TextureChoice::ArrayLayer);
    gfx::PlainGlDraws binding(scene.dev, gfx::PlainGlDraws::TextureChoice::Bind);
    array.Frame(true);
    binding.Frame(true);
    scene.DeviceFrame(true);
    size_t drawn = 0;
    for (uint32_t c : array.Image()) drawn += (c & 0xFFFFFF) != (kClearColour & 0xFFFFFF);
    const size_t differing = Differing("first frame", first, array.Image()) +
                             Differing("frame binding textures", first, binding.Image()) +
                             Differing("frame after the plain calls", scene.image, array.Image());
    std::printf("images: %zu pixels drawn by plain OpenGL, %zu differ from the device's by more than one step\n", drawn,
                differing);
    if (drawn == 0) std::fprintf(stderr, "gfx_bench: the plain OpenGL side drew nothing\n");
    return differing == 0 && drawn > 0;
}

void PrintRatios() {
    if (!g_device.ran || !g_plainArray.ran || !g_plainBind.ran) return;
    if (kStubGl) {
        std::printf("stubbed OpenGL, per draw: device %.1f ns, hand-written loop %.1f ns, ratio %.2f; hand-written loop "
                    "binding textures %.1f ns, ratio %.2f\n", g_device.drawNs, g_plainArray.drawNs,
                    g_device.drawNs / g_plainArray.drawNs, g_plainBind.drawNs, g_device.drawNs / g_plainBind.drawNs);
        std::printf("OpenGL calls per draw: device %.3f, hand-written loop %.3f, binding textures %.3f\n", g_device.callsPerDraw,
                    g_plainArray.callsPerDraw, g_plainBind.callsPerDraw);
        return;
    }
    std::printf("median frame: device %.1f ms, plain OpenGL %.1f ms, ratio %.3f; plain OpenGL binding textures %.1f ms, ratio %.3f\n",
                g_device.frameMs, g_plainArray.frameMs, g_device.frameMs / g_plainArray.frameMs, g_plainBind.frameMs,
                g_device.frameMs / g_plainBind.frameMs);
    std::printf("OpenGL calls per draw: device %.3f, plain OpenGL %.3f, binding textures %.3f\n", g_device.callsPerDraw,
                g_plainArray.callsPerDraw, g_plainBind.callsPerDraw);
    std::printf("slowest of %d frames over fastest: device %.2f, plain OpenGL %.2f, binding textures %.2f\n", kFrames,
                g_device.spread, g_plainArray.spread, g_plainBind.spread);
    std::printf("page faults per frame: device %.0f, plain OpenGL %.0f, binding textures %.0f\n", g_device.faultsPerFrame,
                g_plainArray.faultsPerFrame, g_plainBind.faultsPerFrame);
}

} // namespace

int main(int argc, char** argv) {
    if (!KeepFreedMemory()) std::fprintf(stderr, "gfx_bench: the allocator refused its settings\n");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!kStubGl && !ImagesAgree()) {
        std::fprintf(stderr, "gfx_bench: FAILED: the device and plain OpenGL images differ\n");
        return 1;
    }
    Register();
    benchmark::RunSpecifiedBenchmarks();
    PrintRatios();
    benchmark::Shutdown();
    return 0;
}
