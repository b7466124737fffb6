// 200 characters playing a looping animation: the level-of-detail list's Process per frame (full update,
// skinning and drawing) beside SkinMesh alone on the same meshes at the same levels with fixed bones, the
// skinning-only lower bound. The crowd within 500 units is the figure (goal: at most 1.5 times the bound);
// a crowd spread over 6000 units, where distant characters update lightly, is printed for information.
#include "Engine/character/CharBase.h"
#include "Engine/character/CharLodList.h"
#include "Engine/core/FileLocator.h"
#include "Engine/model/AnimInstance.h"
#include "Engine/model/ModelManager.h"
#include "Engine/model/Skinning.h"
#include "bench/Beside.h"
#include "tools/datagen/ActionListWriters.h"
#include "tools/datagen/AnimWriters.h"
#include "tools/datagen/ModelWriters.h"
#include "tools/datagen/WaveWriter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kCharacters = 200;
constexpr float kFrame = 1.0f / 30.0f;

class BenchEngine : public CZPH_EngineContext {
public:
    void Print(const char*) override {}
    CZPH_FileLocator* FileLocator() override { return locator; }
    CZPH_Renderer* Renderer() override { return nullptr; }
    uint32_t FrameCounter() const override { return frame; }
    float EngineTime() const override { return time; }
    void AddWaterRipple(const Vector3&, float, float) override {}

    CZPH_FileLocator* locator = nullptr;
    uint32_t frame = 0;
    float time = 0.0f;
};

void WriteFixtures() {
    datagen::SaveBytes("bench_char.zpm", datagen::WriteModelFile(datagen::MakeLimbModel()));
    datagen::SaveBytes("bench_char.zpa", datagen::WriteAnimFile(datagen::MakeSkeleton(3, 3, 31)));
    datagen::ActionListDesc actions;
    datagen::ActionLineDesc line;
    for (int32_t a = 0; a < 3; ++a) {
        line.anims = {a};
        actions.modes.resize(1);
        actions.modes[0].name = "peace";
        actions.modes[0].actions.push_back(line);
    }
    const std::string text = datagen::ActionListText(actions);
    datagen::SaveBytes("bench_char.txt", std::vector<uint8_t>(text.begin(), text.end()));
}

// The crowd at distances spread evenly up to reach, and the same meshes copied for the bare skinning.
struct Crowd {
    explicit Crowd(float reach) : manager(&locator, nullptr) {
        WriteFixtures();
        engine.locator = &locator;
        list.MaxDrawn = kCharacters;
        for (int i = 0; i < kCharacters; ++i) {
            CZPH_CharBase& c = characters.emplace_back();
            c.SetServices(&engine, &manager, nullptr, nullptr);
            ok = ok && c.LoadModel("bench_char.zpm") == plat::S_OK && c.LoadAnimSet("bench_char.zpa") == plat::S_OK &&
                 c.LoadActionList("bench_char.txt", nullptr) == plat::S_OK;
            c.Reset();
            distances.push_back(reach * static_cast<float>(i + 1) / kCharacters);
        }
        if (!ok) return;
        const CZPH_AnimInstance& model = *characters.front().Model;
        bones = std::make_unique<CZPH_Bone[]>(std::max<uint32_t>(model.BoneCount(), 1));
        for (size_t i = 0; i < characters.size(); ++i) {
            const CZPH_AnimInstance& instance = *characters[i].Model;
            const auto level = static_cast<int32_t>(std::lround(distances[i] * CZPH_CharBase::kLodPerUnit));
            for (int32_t m = 0; m < instance.MeshCount(); ++m) {
                const CZPH_ModelMesh& mesh = meshes.emplace_back(instance.Mesh(m));
                output.emplace_back(mesh.vertexCount);
                levels.push_back(level);
            }
        }
        for (size_t i = 0; i < meshes.size(); ++i) meshes[i].skinOutput = reinterpret_cast<uint8_t*>(output[i].data());
    }

    void Frame() {
        engine.time += kFrame;
        ++engine.frame;
        list.Clear();
        for (size_t i = 0; i < characters.size(); ++i) list.Add(&characters[i], distances[i]);
        list.Process(engine, 1);
    }
    void SkinOnly() {
        for (size_t i = 0; i < meshes.size(); ++i) SkinMesh(meshes[i], bones.get(), levels[i], 0);
        benchmark::ClobberMemory();
    }

    CZPH_FileLocator locator;
    CZPH_ModelManager manager;
    BenchEngine engine;
    CZPH_CharLodList list;
    std::deque<CZPH_CharBase> characters;
    std::vector<float> distances;
    std::unique_ptr<CZPH_Bone[]> bones;                  // fixed: the skinning alone
    std::vector<CZPH_ModelMesh> meshes;
    std::vector<std::vector<PlainVertex>> output;
    std::vector<int32_t> levels;
    bool ok = true;
};

void Characters(benchmark::State& state, float reach) {
    InitSkinningFunctions();
    Crowd crowd(reach);
    if (!crowd.ok) {
        state.SkipWithError("the character files did not load");
        return;
    }
    const double seconds = TimeBeside(state, [&] { crowd.Frame(); }, [&] { crowd.SkinOnly(); });
    state.counters["frames_per_s"] = seconds > 0.0 ? static_cast<double>(state.iterations()) / seconds : 0.0;
}

} // namespace

BENCHMARK_CAPTURE(Characters, within_500, 500.0f)->UseManualTime();
BENCHMARK_CAPTURE(Characters, spread_6000_info, 6000.0f)->UseManualTime();
