// 2,000 live particles a frame: 20 emitters of 100 over 4 sprite sheets updated, added to their batches and
// flushed as one queued item per sheet; beside it the same 2,000 particles moved and written straight into
// four vertex arrays by a hand-written loop, with one queued item per sheet. Prints the time ratio (goal: at
// most 2).
#include "Engine/core/RandomSource.h"
#include "Engine/world/VFXEmitterElement.h"
#include "Engine/world/VFXRenderer.h"
#include "bench/Beside.h"
#include "bench/OffscreenRenderer.h"
#include "tools/datagen/ImageWriters.h"
#include "tools/datagen/VFXFileWriter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Five emitters share each sheet (e % kSheets), so each sheet gets 5 × 100 = 500 particles: the
// hand side's vertex and index arrays are sized for these 500 quads.
constexpr int kSheets = 4, kEmitters = 20, kPerEmitter = 100;
// Both sides advance their own clock by this one step per frame, so the two animations run at the
// same rate.
constexpr float kStep = 1.0f / 60.0f;

// The baseline's state: one particle list and one vertex array per sheet, one index table shared
// by all sheets, and one DrawDesc per sheet. Each DrawDesc holds raw pointers into these vectors,
// so the vectors must keep their size after Open.
struct Hand {
    struct Particle { Vector3 position, velocity; float size, birth; int32_t frame; };
    std::vector<Particle> particles[kSheets];
    std::vector<CZPH_BillboardVertex> vertices[kSheets];
    std::vector<uint16_t> indices;
    DrawDesc desc[kSheets];
};

// Both sides queue into the one renderer opened here, whose draw layer keeps queued items undrawn.
// The emitters' time and the hand side's handTime advance on their own.
struct Effects : OffscreenRenderer {
    std::unique_ptr<CZPH_VFXRenderer> vfx;
    RandomSource random{1};
    std::vector<std::unique_ptr<CZPH_VFXElement>> emitters;
    Hand hand;
    std::vector<float> frames;                                // 16 frames of 4 corners (u, v)
    float time = 0.0f, handTime = 0.0f;

    // Writes four 64 × 64 sheets, each filled with the byte 60 × s (0, 60, 120, 180), and the
    // stage shader. Then it opens the renderer and builds the emitters and the hand data. It
    // returns false at the first failure.
    bool Open() {
        if (!MakeFolder("/tmp/vfx_bench_XXXXXX")) return false;
        for (int s = 0; s < kSheets; ++s) {
            std::vector<uint8_t> pixels(64 * 64 * 4, static_cast<uint8_t>(60 * s));
            const std::vector<uint8_t> tga = datagen::TgaBytes(datagen::TgaFile(64, 64, 32, datagen::kTgaTopDown | 8, pixels));
            std::ofstream(folder + "/s" + std::to_string(s) + ".tga", std::ios::binary)
                .write(reinterpret_cast<const char*>(tga.data()), static_cast<std::streamsize>(tga.size()));
        }
        WritePlainStageShader();
        if (!OpenRenderer()) return false;
        renderer->SetDrawLayer(-1);                           // items are queued and kept, never drawn
        vfx = std::make_unique<CZPH_VFXRenderer>(renderer.get());
        const CZPH_VFXSources sources{vfx.get(), nullptr, &random};
        for (int e = 0; e < kEmitters; ++e) {
            CZPH_VFXElementRecord r;
            r.kind = 4;
            r.sheet.texture = "s" + std::to_string(e % kSheets) + ".tga";
            r.sheet.frameSize = 16;
            r.sheet.frameCount = 16;
            auto& w = r.emitter;
            w[CZPH_VFXFile::kParticleCount] = kPerEmitter;
            w[1] = datagen::VfxFloatWord(0.5f);
            w[3] = datagen::VfxFloatWord(4.0f);
            w[7] = datagen::VfxFloatWord(1e6f);
            w[9] = datagen::VfxFloatWord(1.0f);
            // Ten frames a second, the same rate the hand side uses for its frame number. Counts
            // such as kFrameTotal are plain integers, while rates go in as float words.
            w[CZPH_VFXFile::kSecondsPerFrame] = datagen::VfxFloatWord(0.1f);
            w[CZPH_VFXFile::kFramesPerSecond] = datagen::VfxFloatWord(10.0f);
            w[CZPH_VFXFile::kStartFrameRange] = 1;
            w[CZPH_VFXFile::kFrameTotal] = 16;
            w[CZPH_VFXFile::kFramesPerVariation] = 16;
            w[CZPH_VFXFile::kVariations] = 1;
            w[CZPH_VFXFile::kEmitterFlags] = 1;
            // A downward acceleration of 1: the hand side's velocity.y -= kStep gives the same -1
            // per second squared.
            w[CZPH_VFXFile::kAccelX + 1] = datagen::VfxFloatWord(-1.0f);
            auto emitter = std::make_unique<CZPH_VFXEmitterElement>();
            if (!emitter->Setup(r, sources)) return false;
            // Every emitter starts at time 0. Each frame adds kStep before updating, so the first
            // update sees 1/60.
            emitter->Start(0.0f);
            emitters.push_back(std::move(emitter));
        }
        // The hand-written side: the same particles, frames, four arrays and the same index table.
        for (int f = 0; f < 16; ++f) {
            // Frame f lies at column f % 4 and row f / 4 of a 4 × 4 sheet. For example, f = 6
            // gives l = 0.5 and t = 0.25, with corners (0.5, 0.5), (0.5, 0.25), (0.75, 0.25) and
            // (0.75, 0.5).
            const float l = 0.25f * static_cast<float>(f % 4), t = 0.25f * static_cast<float>(f / 4);
            frames.insert(frames.end(), {l, t + 0.25f, l, t, l + 0.25f, t, l + 0.25f, t + 0.25f});
        }
        // 6 × 500 indices: one index table covers 500 quads, the count of each sheet.
        hand.indices.assign(CZPH_VFXRenderer::QuadIndices(), CZPH_VFXRenderer::QuadIndices() + 6 * 500);
        for (int s = 0; s < kSheets; ++s) {
            hand.particles[s].resize(kEmitters / kSheets * kPerEmitter);
            for (size_t i = 0; i < hand.particles[s].size(); ++i)
                hand.particles[s][i] = {{0, 0, 0}, {0.01f * static_cast<float>(i), 4, 0}, 1.0f, 0.0f, 0};
            hand.vertices[s].assign(4 * 500, CZPH_BillboardVertex{});
            DrawDesc& d = hand.desc[s];
            d.vertices = hand.vertices[s].data();
            d.indices = hand.indices.data();
            // The billboard batch's vertex format and stride, so both sides queue the same vertex
            // layout.
            d.fvf = CZPH_BillboardBatch::kFormat;
            d.stride = sizeof(CZPH_BillboardVertex);
            d.textures.count = 1;
        }
        return true;
    }

    // Updates every emitter before any renders, so each one renders its new state. The flush
    // queues the batches, and the counts reset after it, before the next frame's Render calls add
    // to them.
    void EffectFrame() {
        renderer->BeginFrame(0, 0);
        time += kStep;
        const Matrix4 world(true);
        // The identity world matrix with the emitter list, shared by every Update of the frame.
        const CZPH_VFXState fx{world, emitters};
        for (auto& e : emitters) e->Update(fx, time, time);
        for (auto& e : emitters) e->Render(*vfx, 0);
        vfx->FlushParticles();
        vfx->ResetParticleCounts();
    }

    void HandFrame() {
        renderer->BeginFrame(0, 0);
        handTime += kStep;
        for (int s = 0; s < kSheets; ++s) {
            CZPH_BillboardVertex* v = hand.vertices[s].data();
            for (Hand::Particle& p : hand.particles[s]) {
                // Moves by the old velocity first, then lowers velocity.y by one step.
                p.position = {p.position.x + p.velocity.x * kStep, p.position.y + p.velocity.y * kStep,
                              p.position.z + p.velocity.z * kStep};
                p.velocity.y -= kStep;
                // The same looping frame animation: 10 frames a second over 16 frames of a 4 x 4 sheet.
                p.frame = static_cast<int32_t>((handTime - p.birth) * 10.0f + 0.5f) % 16;
                // Eight floats per frame: four corners of (u, v).
                const float* uv = &frames[8 * static_cast<size_t>(p.frame)];
                for (int k = 0; k < 4; ++k, ++v) {
                    v->x = p.position.x;
                    v->y = p.position.y;
                    v->z = p.position.z;
                    v->u = uv[2 * k];
                    v->v = uv[2 * k + 1];
                    v->size = p.size;
                }
            }
            // For n = 500: 2,000 vertices, 3,000 indices and 1,000 triangles per sheet.
            const auto n = static_cast<uint32_t>(hand.particles[s].size());
            DrawDesc& d = hand.desc[s];
            d.vertexCount = 4 * n;
            d.indexCount = 6 * n;
            d.primitiveCount = 2 * n;
            // Queues a pointer to the descriptor held in Effects, so it stays valid while the item
            // is queued.
            renderer->QueueScreenItem(&d);
        }
    }
};

void EffectParticles(benchmark::State& state) {
    Effects effects;
    if (!effects.Open()) {
        state.SkipWithError("no renderer");
        return;
    }
    TimeBeside(state, [&] { effects.EffectFrame(); }, [&] { effects.HandFrame(); });
    // The reciprocal of speed_vs_baseline: the header's time ratio of the effect side to the hand
    // side.
    state.counters["time_vs_hand"] = 1.0 / state.counters["speed_vs_baseline"];
}
// Two seconds at least, so both sides run many frames.
BENCHMARK(EffectParticles)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

} // namespace
