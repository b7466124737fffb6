// The renderer's frame: 10,000 screen items per iteration (three frames of 3,334: a frame stores at most 3,499)
// over 4 stage shaders, 3 passes, 50 textures and 10 user shaders, queued and drawn by EndFrame; beside it the
// same draws in the order EndFrame draws them, sent straight to the device with every state set for every
// draw and the vertices appended to a dynamic buffer as the renderer does. Prints the time ratio and the
// device calls per draw of each side, over warm frames only: both sides draw once before the timing, so the
// device's fixed-function programs are built. A row of its own states that first-use cost: the programs the
// first frames of each side build on a fresh device and the milliseconds each takes (run with
// MESA_SHADER_CACHE_DISABLE=true for the cost on a cold shader cache).
#include "bench/Beside.h"
#include "bench/OffscreenRenderer.h"
#include "platform/gfx/ProgramCount.h"
#include "renderer/UserShader.h"
#include "tools/datagen/StageShaderWriter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace plat;

namespace {

constexpr int kItems = 3334;
constexpr int kFrames = 3;
constexpr int kStageShaders = 4, kPasses = 3, kTextures = 50, kUserShaders = 10;
constexpr uint32_t kFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

struct Vertex {
    float x, y, z, rhw;
    uint32_t colour;
};

struct Item {
    DrawDesc desc;
    int32_t pass;
    const CZPH_UserShader* shader;
    uint32_t textureFactor;
};

struct Scene : OffscreenRenderer {
    std::vector<CZPH_Texture> textures = std::vector<CZPH_Texture>(kTextures);
    std::vector<CZPH_UserShader> shaders = std::vector<CZPH_UserShader>(kUserShaders);
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices = {0, 1, 2, 2, 1, 3};
    std::vector<Item> items;
    std::vector<const Item*> drawOrder;   // as EndFrame draws them: by pass, then stage shader, then queue order
    Matrix4 world{true};

    bool Open() {
        if (!MakeFolder("/tmp/renderer_bench_XXXXXX")) return false;
        const char* ops[kStageShaders] = {"MODULATE", "SELECTARG1", "SELECTARG2", "ADD"};
        std::vector<std::string> files;
        for (int s = 0; s < kStageShaders; ++s) {
            files.push_back("s" + std::to_string(s) + ".shs");
            std::ofstream(folder + "/" + files.back()) << datagen::StageShaderWriter()
                .Name(files.back()).Stage({{"colorop", ops[s]}, {"colorarg1", "TEXTURE"}, {"colorarg2", "DIFFUSE"},
                                           {"magfilter", s % 2 ? "POINT" : "LINEAR"}}).Text();
        }
        WriteStageShaderList(files);
        CZPH_EngineSettings settings;
        settings.passCount = kPasses;
        settings.dynamicVertexCount = 20000;
        settings.dynamicIndexCount = 30000;
        if (!OpenRenderer(settings)) return false;
        for (uint32_t p = 0; p < kPasses; ++p) {
            PassStateBlock& block = renderer->PassTable().Block(p);
            block.lightingMode = PassStateBlock::kOff;
            block.cullMode = PassStateBlock::kSet;
            block.cull = D3DCULL_NONE;
        }
        IDirect3DDevice9* device = renderer->Device();
        for (int t = 0; t < kTextures; ++t) {
            IDirect3DTexture9* texture = nullptr;
            if (FAILED(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr))) return false;
            textures[static_cast<size_t>(t)].texture = texture;
        }
        for (int u = 0; u < kUserShaders; ++u) {
            CZPH_UserShader& shader = shaders[static_cast<size_t>(u)];
            shader.blend = u % 3 == 0;
            shader.srcBlend = D3DBLEND_SRCALPHA;
            shader.destBlend = D3DBLEND_INVSRCALPHA;
            shader.cull = u % 2 ? 1 : 0;
            shader.zWriteEnable = u % 4 != 0;
        }
        vertices.reserve(static_cast<size_t>(kItems) * 4);
        for (int i = 0; i < kItems; ++i) {
            const float x = static_cast<float>(i % 60), y = static_cast<float>((i / 60) % 60);
            const uint32_t colour = 0xFF000000u | static_cast<uint32_t>(i) * 2654435761u >> 8;
            for (int c = 0; c < 4; ++c)
                vertices.push_back({x + static_cast<float>(c & 1) * 4, y + static_cast<float>(c >> 1) * 4, 0.5f, 1, colour});
        }
        for (int i = 0; i < kItems; ++i) {
            Item item;
            DrawDesc& d = item.desc;
            d.vertices = &vertices[static_cast<size_t>(i) * 4];
            d.indices = indices.data();
            d.vertexCount = 4;
            d.indexCount = 6;
            d.primitiveCount = 2;
            d.fvf = kFvf;
            d.stride = sizeof(Vertex);
            d.stageShader = static_cast<uint16_t>(i % kStageShaders);
            d.textures.textures[0] = &textures[static_cast<size_t>((i * 7) % kTextures)];
            d.textures.count = 1;
            item.pass = (i / 5) % kPasses;
            item.shader = &shaders[static_cast<size_t>((i / 3) % kUserShaders)];
            item.textureFactor = 0xFF000000u | static_cast<uint32_t>(i % 5);
            items.push_back(item);
        }
        for (int p = 0; p < kPasses; ++p)
            for (int s = 0; s < kStageShaders; ++s)
                for (const Item& item : items)
                    if (item.pass == p && item.desc.stageShader == s) drawOrder.push_back(&item);
        return true;
    }

    ~Scene() {
        for (CZPH_Texture& t : textures)
            if (t.texture) t.texture->Release();
        renderer.reset();
        if (!folder.empty()) std::filesystem::remove_all(folder);
    }

    void QueuedFrames() {
        DrawContext& context = renderer->Context();
        for (int f = 0; f < kFrames; ++f) {
            renderer->BeginFrame(0xFF000000, D3DCLEAR_TARGET);
            for (const Item& item : items) {
                renderer->SetDrawLayer(item.pass);
                context.userShader = item.shader;
                context.textureFactor = item.textureFactor;
                renderer->QueueScreenItem(&item.desc);
            }
            renderer->EndFrame(0);
            renderer->Present(nullptr, nullptr, nullptr);
        }
    }

    // Every state of a draw set again for every draw: stage and sampler states, the user shader's render
    // states, textures, transform, material, texture factor, FVF, stream and indices.
    void DirectFrames() {
        IDirect3DDevice9* device = renderer->Device();
        GeometryBuffer* dynamic = renderer->DynamicBuffer();
        const D3DMATRIX world = ToD3D(this->world);
        for (int f = 0; f < kFrames; ++f) {
            device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
            device->BeginScene();
            uint32_t vertexCursor = 0, indexCursor = 0;
            for (const Item* item : drawOrder) {
                const DrawDesc& d = item->desc;
                const StageRecord& stage = renderer->StageShaders()[d.stageShader].Stages()[0];
                device->SetTextureStageState(0, D3DTSS_COLOROP, stage.stageValues[0]);
                device->SetTextureStageState(0, D3DTSS_COLORARG1, stage.stageValues[1]);
                device->SetTextureStageState(0, D3DTSS_COLORARG2, stage.stageValues[2]);
                device->SetSamplerState(0, D3DSAMP_MAGFILTER, stage.samplerValues[4]);
                device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
                const CZPH_UserShader& shader = *item->shader;
                device->SetRenderState(D3DRS_LIGHTING, FALSE);
                device->SetRenderState(D3DRS_ALPHABLENDENABLE, static_cast<DWORD>(shader.blend));
                device->SetRenderState(D3DRS_SRCBLEND, static_cast<DWORD>(shader.srcBlend));
                device->SetRenderState(D3DRS_DESTBLEND, static_cast<DWORD>(shader.destBlend));
                device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
                device->SetRenderState(D3DRS_ZENABLE, static_cast<DWORD>(shader.zEnable));
                device->SetRenderState(D3DRS_ZWRITEENABLE, static_cast<DWORD>(shader.zWriteEnable));
                device->SetTexture(0, d.textures.textures[0]->texture);
                device->SetTexture(1, nullptr);
                device->SetTransform(D3DTS_WORLD, &world);
                device->SetMaterial(&DefaultMaterial);
                device->SetRenderState(D3DRS_TEXTUREFACTOR, item->textureFactor);
                device->SetFVF(d.fvf);
                const uint32_t bytes = d.vertexCount * d.stride;
                if ((vertexCursor + d.vertexCount) * d.stride > dynamic->vertexBytes ||
                    indexCursor + d.indexCount > dynamic->indexCount)
                    vertexCursor = indexCursor = 0;
                FillVB(dynamic->vertexBuffer, d.vertices, vertexCursor * d.stride, bytes, true);
                FillIB(dynamic->indexBuffer, d.indices, indexCursor * 2, d.indexCount * 2, true);
                device->SetStreamSource(0, dynamic->vertexBuffer, 0, d.stride);
                device->SetIndices(dynamic->indexBuffer);
                device->DrawIndexedPrimitive(d.primitiveType, static_cast<int32_t>(vertexCursor), 0, d.vertexCount,
                                             indexCursor, d.primitiveCount);
                vertexCursor += d.vertexCount;
                indexCursor += d.indexCount;
            }
            device->EndScene();
            device->Present(nullptr, nullptr, nullptr, nullptr);
        }
    }
};

void RendererFrame(benchmark::State& state) {
    Scene scene;
    if (!scene.Open()) {
        state.SkipWithError("no renderer");
        return;
    }
    IDirect3DDevice9* device = scene.renderer->Device();
    scene.QueuedFrames();   // builds the programs both sides use
    scene.DirectFrames();
    const uint64_t draws = static_cast<uint64_t>(kItems) * kFrames;
    uint64_t queuedCalls = 0, directCalls = 0;
    TimeBeside(
        state,
        [&] {
            const uint64_t before = gfx::DeviceCallCount(device);
            scene.QueuedFrames();
            queuedCalls += gfx::DeviceCallCount(device) - before;
        },
        [&] {
            const uint64_t before = gfx::DeviceCallCount(device);
            scene.DirectFrames();
            directCalls += gfx::DeviceCallCount(device) - before;
        });
    const double iterations = static_cast<double>(state.iterations());
    state.counters["calls_per_draw"] = static_cast<double>(queuedCalls) / iterations / static_cast<double>(draws);
    state.counters["direct_calls_per_draw"] = static_cast<double>(directCalls) / iterations / static_cast<double>(draws);
    state.counters["time_vs_direct"] = 1.0 / state.counters["speed_vs_baseline"];
}
BENCHMARK(RendererFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Each side's first frames on a fresh device, and the same frames again: the difference over the programs the
// first ones built is the time of one new program (the later frames build none). The row's time is that per
// program; beside it how many programs each side's first frame builds.
void RendererFirstUse(benchmark::State& state) {
    double extraMs = 0;
    uint64_t programs[2] = {};
    for (auto _ : state) {
        double iterationMs = 0;
        uint64_t iterationPrograms = 0;
        for (int side = 0; side < 2; ++side) {
            Scene scene;
            if (!scene.Open()) {
                state.SkipWithError("no renderer");
                return;
            }
            auto frames = [&] {
                const auto start = std::chrono::steady_clock::now();
                if (side == 0) scene.QueuedFrames();
                else scene.DirectFrames();
                return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            };
            const uint64_t before = gfx::FixedFunctionProgramCount(scene.renderer->Device());
            const double cold = frames();
            const uint64_t built = gfx::FixedFunctionProgramCount(scene.renderer->Device()) - before;
            iterationMs += cold - frames();
            iterationPrograms += built;
            programs[side] += built;
        }
        extraMs += iterationMs;
        state.SetIterationTime(iterationPrograms ? iterationMs / 1000.0 / static_cast<double>(iterationPrograms) : 0.0);
    }
    const double iterations = static_cast<double>(state.iterations());
    const double built = static_cast<double>(programs[0] + programs[1]);
    state.counters["ms_per_program"] = built > 0 ? extraMs / built : 0.0;
    state.counters["programs_queued_frame"] = static_cast<double>(programs[0]) / iterations;
    state.counters["programs_direct_frame"] = static_cast<double>(programs[1]) / iterations;
}
BENCHMARK(RendererFirstUse)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
