// Terrain streaming beside its yardsticks, on a 5 x 5-chunk terrain read from a file on disk. A 600-frame
// walk along the middle row that crosses a chunk border every 60 frames (each frame, through the landscape
// scene on the offscreen device: stream the chunks around the camera, cull the terrain's tiles, walk their
// things and queue every visible tile for drawing; then sample the ground under the camera) beside the same
// 600 frames inside one chunk; and one crossing (three chunks read, converted and attached) beside a plain
// read of the same three chunks' bytes.
#include "Engine/core/FileLocator.h"
#include "Engine/scene/LandscapeScene.h"
#include "Engine/scene/TerrainChunkStreamer.h"
#include "Engine/scene/TerrainFile.h"
#include "Engine/scene/TerrainGrid.h"
#include "Engine/scene/TerrainTileCull.h"
#include "platform/core/Files.h"
#include "platform/gfx/StandaloneWindow.h"
#include "renderer/Renderer.h"
#include "tests/Engine/scene/SceneDoubles.h"
#include "tools/datagen/SceneFileWriter.h"
#include "tools/datagen/StageShaderWriter.h"
#include "tools/datagen/TerrainFileWriter.h"

#include "Beside.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr uint32_t kSide = 60;                  // 5 x 5 chunks
constexpr int kFrames = 600;
constexpr int kFramesPerChunk = 60;
// The chunk column of each 60-frame stretch: ten crossings a walk, the wrap to the next walk included.
constexpr int kColumns[kFrames / kFramesPerChunk] = {1, 2, 3, 2, 1, 2, 3, 2, 1, 2};

// A folder with the terrain file "walk.trn" and the 18 stage shaders the terrain names, written once and
// removed at exit.
const std::string& Folder() {
    static const std::string folder = [] {
        char name[] = "/tmp/mvl-bench-terrain-XXXXXX";
        if (!mkdtemp(name)) std::abort();
        static std::string kept = name;
        std::atexit([] { std::filesystem::remove_all(kept); });
        datagen::TerrainFileDesc desc;
        desc.tilesPerSide = kSide;
        desc.height = [](float x, float z) { return 300.0f * std::sin(x * 0.0003f) * std::cos(z * 0.0002f); };
        // Tiles turned and mirrored every way, as a painted terrain has them.
        desc.tiles.resize(size_t{kSide} * kSide);
        for (uint32_t t = 0; t < desc.tiles.size(); ++t)
            desc.tiles[t].orientation = static_cast<uint16_t>((t * 7 % 4) | (t % 3 ? 0 : 0x80) | (t % 5 ? 0 : 0x100));
        if (!plat::WriteFileReplacing((kept + "/walk.trn").c_str(), datagen::TerrainFileBytes(desc))) std::abort();
        std::vector<std::string> files;
        for (int k = 0; k < 18; ++k) {
            files.push_back("s" + std::to_string(k) + ".shs");
            std::ofstream(kept + "/" + files.back())
                << datagen::StageShaderWriter().Name(files.back()).Stage({{"colorop", "SELECTARG1"}, {"colorarg1", "TEXTURE"}}).Text();
        }
        std::ofstream(kept + "/shader.shd") << datagen::StageShaderListText(files);
        return kept;
    }();
    return folder;
}

std::string TerrainPath() { return Folder() + "/walk.trn"; }

// The offscreen device's renderer that the walking scenes queue into.
struct Device {
    CZPH_FileLocator locator;
    std::unique_ptr<plat::gfx::StandaloneWindow> window = std::make_unique<plat::gfx::StandaloneWindow>(64, 64, false);
    CZPH_Renderer renderer;

    Device() {
        locator.AddSearchDir(Folder().c_str());
        renderer.SetFileLocator(&locator);
        renderer.UserShaders().SetFileLocator(&locator);
        CZPH_EngineSettings settings;
        settings.windowed = 1;
        settings.width = settings.height = 64;
        settings.viewportFar = 1;
        settings.passCount = 8;
        settings.dynamicVertexCount = 4096;
        settings.dynamicIndexCount = 8192;
        settings.window = window->Handle();
        if (!window->Ok() || renderer.Init(settings, (Folder() + "/ZPHLog.txt").c_str()) != 0) std::abort();
        if (renderer.LoadStageShaders((Folder() + "/shader.shd").c_str(), 0, nullptr) != 0) std::abort();
        renderer.PassTable().Build(8, renderer.StageShaders());
    }
};

Device& TheDevice() {
    static Device device;
    return device;
}

struct WalkingScene {
    RecordingWorld world;
    RecordingEngine engine{world};
    CZPH_LandscapeScene scene;

    WalkingScene() {
        InitMathTables();
        engine.renderer = &TheDevice().renderer;
        engine.viewDistance = 17000.0f;
        scene.SetEngine(&engine);
        const std::vector<uint8_t> image =
            datagen::SceneFileBytes(15, 0, {{CZPH_LandscapeScene::kTerrainChunk, datagen::TerrainChunkBody("walk.trn", "")}});
        if (scene.Load("walk.zsc", image.data(), image.size()) != plat::S_OK) std::abort();
    }
};

// Inside the chunk of a column of the middle row, the camera sways 8000 units either way of its centre.
Vector3 Camera(int column, int frame) {
    const float x = -60000.0f + (column + 0.5f) * 24000.0f + 8000.0f * std::sin(frame * 0.1f);
    return Vector3(x, 0.0f, 0.0f + 5000.0f * std::cos(frame * 0.07f));
}

// A 90-degree view from the camera along +z, 500 units up, far 30000.
CZPH_Frustum Frustum(const Vector3& camera) {
    const float q = 30000.0f / (30000.0f - 1.0f);
    Matrix4 projection(false);
    projection.m[0][0] = projection.m[1][1] = 1.0f;
    projection.m[2][2] = q;
    projection.m[2][3] = 1.0f;
    projection.m[3][2] = -q;
    Matrix4 view(true);
    view.m[3][0] = -camera.x;
    view.m[3][1] = -500.0f;
    view.m[3][2] = -camera.z;
    CZPH_Frustum f;
    f.Setup(90.0f, 1.0f, 30000.0f);
    f.Update(view, projection);
    return f;
}

float Walk(WalkingScene& walking, bool crossing) {
    CZPH_Renderer& renderer = TheDevice().renderer;
    float sum = 0.0f;
    for (int frame = 0; frame < kFrames; ++frame) {
        const Vector3 p = Camera(crossing ? kColumns[frame / kFramesPerChunk] : 2, frame);
        Matrix4 view(true);
        view.m[3][0] = -p.x;
        view.m[3][1] = -500.0f;
        view.m[3][2] = -p.z;
        renderer.SetViewMatrix(view);
        renderer.BeginFrame(0, 0);
        CZPH_Frustum frustum = Frustum(p);
        walking.scene.Cull(nullptr, &frustum, 0, nullptr);
        walking.scene.Render();
        int32_t tile = -1;
        sum += walking.scene.Grid().HeightAt(p.x, p.z, tile) + static_cast<float>(walking.scene.QueuedTiles());
    }
    return sum;
}

void WalkCrossingChunkBorders(benchmark::State& state) {
    WalkingScene crossing, inside;
    const uint32_t loadsBefore = crossing.scene.Streamer().LoadCount();
    TimeBeside(
        state, [&] { benchmark::DoNotOptimize(Walk(crossing, true)); },
        [&] { benchmark::DoNotOptimize(Walk(inside, false)); });
    state.counters["chunks_read_per_walk"] =
        static_cast<double>(crossing.scene.Streamer().LoadCount() - loadsBefore) / static_cast<double>(state.iterations());
    state.counters["frame_ratio_to_inside"] =
        state.counters["speed_vs_baseline"] > 0.0 ? 1.0 / state.counters["speed_vs_baseline"] : 0.0;
}

// The streaming alone, for the crossing.
struct Landscape {
    CZPH_TerrainFile file;
    CZPH_TerrainGrid grid;
    CZPH_TerrainChunkStreamer streamer{file, grid};

    Landscape() {
        if (file.Open(TerrainPath().c_str()) != plat::S_OK) std::abort();
        grid.Reset(kSide);
        streamer.BuildMeshes();
    }
};

// One crossing from chunk (1, 2) into (2, 2): column 3 is read. Set up (untimed) by releasing everything and
// streaming at (1, 2); the yardstick reads chunks 8, 13 and 18's blocks with plain fread calls.
void OneCrossing(benchmark::State& state) {
    Landscape land;
    FILE* plain = plat::OpenFile(TerrainPath().c_str(), "rb");
    std::vector<uint8_t> bytes(3 * CZPH_TerrainFile::kChunkBlockSize);
    auto now = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    };
    double crossingSeconds = 0.0, readSeconds = 0.0;
    for (auto _ : state) {
        land.streamer.ReleaseChunks();
        land.streamer.StreamChunks(Camera(1, 0));
        const double t0 = now();
        land.streamer.StreamChunks(Camera(2, 0));
        const double t1 = now();
        size_t read = 0;
        for (uint64_t chunk : {8u, 13u, 18u}) {
            fseeko(plain, static_cast<off_t>(16 + chunk * CZPH_TerrainFile::kChunkBlockSize), SEEK_SET);
            read += fread(bytes.data() + read, 1, CZPH_TerrainFile::kChunkBlockSize, plain);
        }
        benchmark::DoNotOptimize(bytes.data());
        const double t2 = now();
        if (read != bytes.size()) std::abort();
        crossingSeconds += t1 - t0;
        readSeconds += t2 - t1;
        state.SetIterationTime(t1 - t0);
    }
    fclose(plain);
    state.counters["baseline_ns"] = benchmark::Counter(readSeconds * 1e9, benchmark::Counter::kAvgIterations);
    state.counters["crossing_ratio_to_read"] = readSeconds > 0.0 ? crossingSeconds / readSeconds : 0.0;
}

} // namespace

BENCHMARK(WalkCrossingChunkBorders)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(OneCrossing)->UseManualTime()->Unit(benchmark::kMicrosecond);
