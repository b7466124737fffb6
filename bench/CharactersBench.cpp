// 200 characters playing a looping animation: the level-of-detail list's Process per frame (full update,
// skinning and drawing) beside SkinMesh alone on the same meshes at the same levels with fixed bones, the
// skinning-only bound of a frame that updates every character fully.
// - within_500: every character is near and updated fully each frame (goal: at most 1.5 times the bound).
// - spread_500_5000: characters of a one-level and a three-level model in turn, spread from 500 to 5000 units,
//   beside the same bound; past 1000 units a character is updated fully only every second to fourth frame
//   (by hand, 0.46 of the character-frames), the rest are light frames.
// Each row counts the full updates it made per character and frame ("full_update_share").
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

// A character that counts the frames it was updated fully.
class CountedCharacter : public CZPH_CharBase {
public:
    int32_t Update(float t, int32_t detail) override {
        const int32_t full = CZPH_CharBase::Update(t, detail);
        fullUpdates += full;
        return full;
    }

    int64_t fullUpdates = 0;
};

void WriteFixtures() {
    datagen::ModelFileDesc threeLevels = datagen::MakeLimbModel();
    threeLevels.meshes[0].levels.resize(3, threeLevels.meshes[0].levels[0]);
    datagen::SaveBytes("bench_char.zpm", datagen::WriteModelFile(datagen::MakeLimbModel()));
    datagen::SaveBytes("bench_char3.zpm", datagen::WriteModelFile(threeLevels));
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

// The crowd at distances spread evenly from near to far (every second character of the three-level model
// when told), and the same meshes copied for the bare skinning.
struct Crowd {
    Crowd(float near, float far, bool threeLevels) : manager(&locator, nullptr) {
        WriteFixtures();
        engine.locator = &locator;
        list.MaxDrawn = kCharacters;
        for (int i = 0; i < kCharacters; ++i) {
            CountedCharacter& c = characters.emplace_back();
            c.SetServices(&engine, &manager, nullptr, nullptr);
            const char* model = threeLevels && i % 2 == 1 ? "bench_char3.zpm" : "bench_char.zpm";
            ok = ok && c.LoadModel(model) == plat::S_OK && c.LoadAnimSet("bench_char.zpa") == plat::S_OK &&
                 c.LoadActionList("bench_char.txt", nullptr) == plat::S_OK;
            c.Reset();
            distances.push_back(near + (far - near) * static_cast<float>(i) / (kCharacters - 1));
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
    double FullUpdateShare() const {
        int64_t full = 0;
        for (const CountedCharacter& c : characters) full += c.fullUpdates;
        return engine.frame ? static_cast<double>(full) / (static_cast<double>(engine.frame) * kCharacters) : 0.0;
    }

    CZPH_FileLocator locator;
    CZPH_ModelManager manager;
    BenchEngine engine;
    CZPH_CharLodList list;
    std::deque<CountedCharacter> characters;
    std::vector<float> distances;
    std::unique_ptr<CZPH_Bone[]> bones;                  // fixed: the skinning alone
    std::vector<CZPH_ModelMesh> meshes;
    std::vector<std::vector<PlainVertex>> output;
    std::vector<int32_t> levels;
    bool ok = true;
};

void Characters(benchmark::State& state, float near, float far, bool threeLevels) {
    InitSkinningFunctions();
    Crowd crowd(near, far, threeLevels);
    if (!crowd.ok) {
        state.SkipWithError("the character files did not load");
        return;
    }
    const double seconds = TimeBeside(state, [&] { crowd.Frame(); }, [&] { crowd.SkinOnly(); });
    state.counters["frames_per_s"] = seconds > 0.0 ? static_cast<double>(state.iterations()) / seconds : 0.0;
    state.counters["full_update_share"] = crowd.FullUpdateShare();
}

} // namespace

BENCHMARK_CAPTURE(Characters, within_500, 2.5f, 500.0f, false)->UseManualTime();
BENCHMARK_CAPTURE(Characters, spread_500_5000, 500.0f, 5000.0f, true)->UseManualTime();
