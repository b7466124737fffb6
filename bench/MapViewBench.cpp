// Both map views with 500 markers each: a new reference (the own character moved) and a drawn frame, beside a
// bare loop that places the same quads on plain arrays and draws them in the same kind of frame. Prints
// "speed_vs_baseline" (baseline time over map time); the goal is at least 1 / 1.5, with no allocation
// ("allocations_per_frame", both sides together).
#include "bench/Beside.h"
#include "bench/CountedAllocations.h"
#include "bench/OffscreenRenderer.h"

#include "client/world/MapView.h"
#include "platform/core/Clock.h"
#include "tools/datagen/ImageWriters.h"
#include "tools/datagen/UserShaderWriter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <vector>

namespace {

constexpr uint32_t kMarkers = 500;
const MVL_Vec3 kCorners[4] = {{-32000, 0, -32000}, {-32000, 0, 32000}, {32000, 0, 32000}, {32000, 0, -32000}};

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The markers' places around the origin, within the minimap's window.
MVL_Vec3 MarkerPlace(uint32_t i) {
    return MVL_Vec3{static_cast<float>(i % 25) * 150.0f - 1800.0f, 0.0f, static_cast<float>(i / 25) * 150.0f - 1500.0f};
}

void BM_MapViews(benchmark::State& state) {
    OffscreenRenderer off;
    if (!off.MakeFolder("/tmp/mapview_bench_XXXXXX")) return state.SkipWithError("no folder");
    std::vector<uint8_t> pixels(16 * 4, 0xFF);
    const std::vector<uint8_t> tga = datagen::TgaBytes(datagen::TgaFile(4, 4, 32, datagen::kTgaTopDown | 8, pixels));
    WriteFile(off.folder + "/map.tga", tga);
    WriteFile(off.folder + "/node.tga", tga);
    std::ofstream(off.folder + "/alphaxz.ush") << datagen::UserShaderWriter().ZEnable(false).Text();
    off.WritePlainStageShader();
    off.WriteStageShaderList(std::vector<std::string>(8, "plain.shs"));
    if (!off.OpenRenderer()) return state.SkipWithError("no renderer");
    CZPH_Renderer& renderer = *off.renderer;

    plat::DrivenClock clock(1000);
    CMVL_MapView views[2];
    for (CMVL_MapView& view : views) {
        view.SetRenderer(&renderer);
        view.SetTextureNames("node.tga", "node.tga");
        view.SetRotation(3);
        view.Load("map.tga", kCorners, nullptr);
        view.SetRect(0, 0, 64, 64);
        view.SetPosition(0, 0, 0);
        for (uint32_t i = 0; i < kMarkers; ++i) view.SetMarker(0x20000000u + i, MarkerPlace(i), MapMarker::kNonPlayer);
    }
    views[0].SetZoom(0.125f, 1);
    views[1].SetZoom(1.0f, 0);

    // The baseline's quads: the same count, placed by the same kind of arithmetic, drawn from plain arrays.
    const uint32_t quads = 2 * (kMarkers + 2);
    std::vector<CMVL_MapView::Vertex> vertices(quads * 4, CMVL_MapView::Vertex{0, 0, 0, 1, 0xFFFFFFFFu, 0, 0});
    std::vector<uint16_t> indices(6);
    std::vector<DrawDesc> descs(quads);
    for (uint32_t q = 0; q < quads; ++q) {
        CMVL_ScreenImage::DescribeQuad(descs[q], &vertices[q * 4], indices.data());
        descs[q].textures = views[0].QuadDescription()->textures;
        descs[q].stageShader = CMVL_MapView::kZBiasLevel;
    }

    float step = 0.0f;
    const uint64_t before = g_allocations.load();
    TimeBeside(state,
        [&] {
            step += 1.0f;
            Matrix4 reference;
            reference.RotationEuler(0.0f, step * 0.01f, 0.0f);
            reference.m[3][0] = step;
            renderer.BeginFrame(0xFF000000, plat::D3DCLEAR_TARGET);
            for (CMVL_MapView& view : views) {
                view.SetReference(reference);
                view.Draw(0);
            }
            renderer.EndFrame(0);
        },
        [&] {
            step += 1.0f;
            renderer.BeginFrame(0xFF000000, plat::D3DCLEAR_TARGET);
            for (uint32_t q = 0; q < quads; ++q) {
                const MVL_Vec3 p = MarkerPlace(q % kMarkers);
                const float u = (p.x + step + 32000.0f) / 64000.0f, v = 1.0f - (p.z + 32000.0f) / 64000.0f;
                const float x = std::clamp(v * 64.0f, 0.0f, 64.0f), y = std::clamp((1.0f - u) * 64.0f, 0.0f, 64.0f);
                CMVL_MapView::Vertex* quad = &vertices[q * 4];
                quad[0].x = quad[1].x = x - 2.0f;
                quad[2].x = quad[3].x = x + 2.0f;
                quad[0].y = quad[3].y = y - 2.0f;
                quad[1].y = quad[2].y = y + 2.0f;
                renderer.QueueScreenItem(&descs[q]);
            }
            renderer.EndFrame(0);
        });
    state.counters["allocations_per_frame"] =
        static_cast<double>(g_allocations.load() - before) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    // The baseline's descriptions borrowed the map's texture: nothing of theirs to release.
    for (DrawDesc& desc : descs) desc.textures = MaterialTextures{};
}

} // namespace

BENCHMARK(BM_MapViews)->UseManualTime()->Unit(benchmark::kMicrosecond);
