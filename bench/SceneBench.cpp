// The scene's per-frame work beside its yardsticks: the light selection over 2,000 offered lights beside a
// plain sort of the same 2,000 scores, and one swept move among 1,200 triangles (sliding once) beside one
// ray-triangle test per triangle. Each measured row prints its ratio to its yardstick.
#include "Engine/core/Geometry.h"
#include "Engine/core/MathLib.h"
#include "Engine/scene/LightList.h"
#include "Engine/scene/SweptEllipsoid.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <random>
#include <vector>

namespace {

// Each yardstick row stores its time per iteration in a global, and the measured row after it
// divides its own time by that value to give the ratio counter. So the rows must run in the order
// they are registered at the bottom. If a yardstick is filtered out or skipped, its global stays
// zero and the ratio counter is left off. Fixed seeds give both rows of a pair the same lights or
// the same triangles.
constexpr int kLights = 2000;
constexpr int kTriangles = 1200;

double g_sortNs = 0.0;
double g_raysNs = 0.0;

// Wall time since start over the iteration count, so loop overhead is spread over every iteration;
// zero iterations give 0, which also keeps the ratio counter off.
double NsPerIteration(std::chrono::steady_clock::time_point start, const benchmark::State& state) {
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    return state.iterations() > 0 ? ns / static_cast<double>(state.iterations()) : 0.0;
}

std::deque<CZPH_SceneLight> MakeLights() {
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> coord(-3000.0f, 3000.0f), range(100.0f, 2000.0f), colour(0.2f, 1.0f);
    std::deque<CZPH_SceneLight> lights(kLights);
    for (auto& l : lights) {
        // The height is scaled by 0.1, so the lights lie in a slab ±300 high across a square 6,000
        // wide.
        l.light.Position = {coord(rng), coord(rng) * 0.1f, coord(rng)};
        l.light.Range = range(rng);
        l.light.Diffuse = {colour(rng), colour(rng), colour(rng), 1.0f};
        l.baseDiffuse = l.light.Diffuse;
    }
    return lights;
}

void PlainSortOfScores(benchmark::State& state) {
    InitMathTables();
    auto lights = MakeLights();
    CZPH_LightList list;
    // One pass of offers under the identity camera, so the sort works on exactly the scores the
    // selection row computes.
    list.BeginFrame(Matrix4(true));
    std::vector<float> scores;
    for (auto& l : lights) {
        list.AddLight(&l, 0.0f);
        scores.push_back(l.score);
    }
    std::vector<float> work(scores.size());
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // The unsorted scores are copied back each iteration, since sorting an already sorted
        // vector would be cheaper; the copy is part of the yardstick's time.
        std::copy(scores.begin(), scores.end(), work.begin());
        std::sort(work.begin(), work.end(), std::greater<float>());
        benchmark::DoNotOptimize(work.data());
        benchmark::ClobberMemory();
    }
    g_sortNs = NsPerIteration(start, state);
}

// A whole frame of the selection: the offers (scoring each light) and the selection of eight.
void SelectOf2000Offered(benchmark::State& state) {
    InitMathTables();
    auto lights = MakeLights();
    CZPH_LightList list;
    CZPH_SceneLight* out[8];
    const Matrix4 camera(true);
    float time = 0.0f;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // The offers are made again every iteration, so the row's time covers the scoring of all
        // 2,000 lights as well as the pick of eight.
        list.BeginFrame(camera);
        for (auto& l : lights)
            list.AddLight(&l, 0.0f);
        // The clock advances one 16 ms frame per iteration, matching the frame time passed to
        // Select.
        time += 0.016f;
        benchmark::DoNotOptimize(list.Select(out, 8, time, 0.016f));
        benchmark::ClobberMemory();
    }
    const double ns = NsPerIteration(start, state);
    if (g_sortNs > 0.0)
        state.counters["x_plain_sort"] = ns / g_sortNs;
}

// A floor the mover touches, then triangles scattered around it that it does not reach.
CZPH_SweepTriangleList MakeTriangles() {
    std::mt19937 rng(4);
    std::uniform_real_distribution<float> coord(-40.0f, 40.0f), offset(-2.0f, 2.0f);
    CZPH_SweepTriangleList list;
    CZPH_SweepTriangle* floor = list.Append();
    *floor = CZPH_SweepTriangle{};
    floor->plane.normal = Vector3(0, 1, 0);
    floor->plane.corners[0] = Vector3(-50, -1.005f, -50);
    floor->plane.corners[1] = Vector3(-50, -1.005f, 100);
    floor->plane.corners[2] = Vector3(100, -1.005f, -50);
    // With normal (0,1,0), the plane n·p + d = 0 gives y = -1.005, just below the origin where the
    // mover starts.
    floor->plane.d = 1.005f;
    floor->plane.surface = 1.0f;
    while (list.Count() < static_cast<uint32_t>(kTriangles)) {
        Vector3 c(coord(rng), coord(rng), coord(rng));
        // Centres closer than 10 to the origin are rejected, and corners move at most 2 per axis,
        // so every scattered triangle stays about 6.5 or more away from the mover.
        if (c.LengthSq() < 100.0f)
            continue;
        CZPH_SweepTriangle* t = list.Append();
        *t = CZPH_SweepTriangle{};
        t->plane.corners[0] = c;
        t->plane.corners[1] = Vector3(c.x + offset(rng), c.y + offset(rng), c.z + offset(rng));
        t->plane.corners[2] = Vector3(c.x + offset(rng), c.y + offset(rng), c.z + offset(rng));
        TriangleNormal(t->plane.corners[0], t->plane.corners[1], t->plane.corners[2], t->plane.normal);
        const Vector3& n = t->plane.normal;
        // d is chosen so that the first corner satisfies n·c + d = 0.
        t->plane.d = -(n.x * c.x + n.y * c.y + n.z * c.z);
        t->plane.surface = 1.0f;
    }
    return list;
}

void OneRayPerTriangle(benchmark::State& state) {
    InitMathTables();
    const CZPH_SweepTriangleList list = MakeTriangles();
    // The sweep's velocity (0.5, -0.1, 0) normalised: 0.5 / 0.51 ≈ 0.98 and 0.1 / 0.51 ≈ 0.196, so
    // the rays point the way the mover goes.
    const Vector3 origin(0, 0, 0), dir(0.98f, -0.196f, 0);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        int hits = 0;
        for (uint32_t i = 0; i < list.Count(); ++i) {
            const CZPH_TrianglePlane& p = list[i].plane;
            float t, u, v;
            // The hits are summed and passed to DoNotOptimize so the tests cannot be dropped.
            hits += RayIntersectTriangle(origin, dir, p.corners[0], p.corners[1], p.corners[2], t, u, v);
        }
        benchmark::DoNotOptimize(hits);
    }
    g_raysNs = NsPerIteration(start, state);
}

void SweptMoveSlidingOnce(benchmark::State& state) {
    InitMathTables();
    const CZPH_SweepTriangleList list = MakeTriangles();
    CZPH_SweepPacket packet{};
    packet.toEllipsoid.SetIdentity();
    packet.fromEllipsoid.SetIdentity();
    const Vector3 velocity(0.5f, -0.1f, 0);
    int32_t passes = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // The packet is reset in full every iteration, so each move starts from the same state and
        // not from where the last one ended.
        packet = CZPH_SweepPacket{};
        packet.toEllipsoid.SetIdentity();
        packet.fromEllipsoid.SetIdentity();
        packet.worldVelocity = velocity;
        packet.velocity = velocity;
        Vector3 out;
        SweptMove(out, packet, list, nullptr, 1);
        // Only the last iteration's depth is kept; it is reported as the "passes" counter.
        passes = packet.depth;
        benchmark::DoNotOptimize(out);
    }
    const double ns = NsPerIteration(start, state);
    state.counters["passes"] = passes;
    if (g_raysNs > 0.0)
        state.counters["x_ray_per_triangle"] = ns / g_raysNs;
}

} // namespace

// Each yardstick is registered before the row that reads its global.
BENCHMARK(PlainSortOfScores);
BENCHMARK(SelectOf2000Offered);
BENCHMARK(OneRayPerTriangle);
BENCHMARK(SweptMoveSlidingOnce);
