#include "platform/gfx/D3D9.h"
#include "platform/gfx/StandaloneWindow.h"
#include "platform/gfx/bench/PlainGlDraws.h"
#include <benchmark/benchmark.h>
#include <cstring>
#include <memory>

// 10,000 small draws per frame with the state changes a frame typically has between them (texture, blend
// enable, world matrix), through the device and through plain OpenGL calls doing the same work.
using namespace plat;

namespace {

constexpr int kDraws = 10000;

struct Scene {
    std::unique_ptr<gfx::StandaloneWindow> window;
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* dev = nullptr;
    IDirect3DVertexBuffer9* vb = nullptr;
    IDirect3DTexture9* tex[2] = {};

    bool Open() {
        window = std::make_unique<gfx::StandaloneWindow>(256, 256, false);
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        if (!window->Ok() || !d3d) return false;
        D3DPRESENT_PARAMETERS pp;
        pp.Windowed = TRUE;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.hDeviceWindow = window->Handle();
        pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        if (d3d->CreateDevice(0, D3DDEVTYPE_HAL, window->Handle(), D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &dev) != D3D_OK)
            return false;
        struct V { float x, y, z; uint32_t c; float u, v; };
        V quads[64];
        for (int q = 0; q < 16; ++q) {
            const float x = -1 + (q % 4) * 0.5f, y = -1 + (q / 4) * 0.5f;
            quads[q * 4] = {x, y, 0.5f, 0xFFFFFFFF, 0, 0};
            quads[q * 4 + 1] = {x + 0.4f, y, 0.5f, 0xFFFFFFFF, 1, 0};
            quads[q * 4 + 2] = {x, y + 0.4f, 0.5f, 0xFFFFFFFF, 0, 1};
            quads[q * 4 + 3] = {x + 0.4f, y + 0.4f, 0.5f, 0xFFFFFFFF, 1, 1};
        }
        dev->CreateVertexBuffer(sizeof(quads), D3DUSAGE_WRITEONLY, 0x142, D3DPOOL_MANAGED, &vb, nullptr);
        void* p = nullptr;
        vb->Lock(0, 0, &p, 0);
        std::memcpy(p, quads, sizeof(quads));
        vb->Unlock();
        for (int i = 0; i < 2; ++i) {
            dev->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex[i], nullptr);
            D3DLOCKED_RECT lr;
            tex[i]->LockRect(0, &lr, nullptr, 0);
            std::memset(lr.pBits, 0x80 + i * 0x40, 16);
            tex[i]->UnlockRect(0);
        }
        return true;
    }

    ~Scene() {
        for (auto* t : tex) if (t) t->Release();
        if (vb) vb->Release();
        if (dev) dev->Release();
        if (d3d) d3d->Release();
    }

    void DeviceFrame() {
        dev->SetRenderState(D3DRS_LIGHTING, FALSE);
        dev->SetRenderState(D3DRS_ZENABLE, FALSE);
        dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        dev->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
        dev->SetStreamSource(0, vb, 0, 24);
        D3DMATRIX world;
        for (int i = 0; i < 4; ++i) world.m[i][i] = 1;
        for (int i = 0; i < kDraws; ++i) {
            dev->SetTexture(0, tex[i % 2]);
            dev->SetRenderState(D3DRS_ALPHABLENDENABLE, i % 3 == 0);
            world.m[3][0] = static_cast<float>(i % 4) * 0.01f;
            dev->SetTransform(D3DTS_WORLD, &world);
            dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, (i % 16) * 4, 2);
        }
        IDirect3DSurface9* bb = nullptr;
        IDirect3DSurface9* one = nullptr;
        dev->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &bb);
        dev->CreateOffscreenPlainSurface(256, 256, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &one, nullptr);
        dev->GetRenderTargetData(bb, one);   // waits for the frame, as the plain loop's finish does
        one->Release();
        bb->Release();
    }
};

void BM_DeviceDraws(benchmark::State& state) {
    Scene scene;
    if (!scene.Open()) { state.SkipWithError("no OpenGL device"); return; }
    scene.DeviceFrame();
    uint64_t calls = 0;
    for (auto _ : state) {
        const uint64_t before = gfx::GlCallCount();
        scene.DeviceFrame();
        calls += gfx::GlCallCount() - before;
    }
    state.counters["gl_calls_per_draw"] = static_cast<double>(calls) / (static_cast<double>(state.iterations()) * kDraws);
    state.SetItemsProcessed(state.iterations() * kDraws);
}
BENCHMARK(BM_DeviceDraws)->Unit(benchmark::kMillisecond);

void BM_PlainGlDraws(benchmark::State& state) {
    Scene scene;
    if (!scene.Open()) { state.SkipWithError("no OpenGL device"); return; }
    gfx::PlainGlDraws plain(scene.dev);
    plain.Frame(kDraws);
    uint64_t calls = 0;
    for (auto _ : state) {
        const uint64_t before = gfx::GlCallCount();
        plain.Frame(kDraws);
        calls += gfx::GlCallCount() - before;
    }
    state.counters["gl_calls_per_draw"] = static_cast<double>(calls) / (static_cast<double>(state.iterations()) * kDraws);
    state.SetItemsProcessed(state.iterations() * kDraws);
}
BENCHMARK(BM_PlainGlDraws)->Unit(benchmark::kMillisecond);

} // namespace
