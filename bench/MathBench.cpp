// The matrix product the client switches to on processors with SSE, beside the plain product it starts
// with; and one frame's culling through the frustum, beside the same sphere tests written out as a loop
// over the six world planes.
#include "Engine/core/Frustum.h"
#include "Engine/core/MathLib.h"
#include "bench/Beside.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

Matrix4 RandomMatrix(std::mt19937& rng) {
    std::uniform_real_distribution<float> value(-10.0f, 10.0f);
    Matrix4 m;
    for (auto& row : m.m)
        for (float& v : row)
            v = value(rng);
    return m;
}

// Products per side in each iteration: one takes nanoseconds, the thread clock's read microseconds.
constexpr int kProducts = 32768;

void MatrixProduct(benchmark::State& state) {
    std::mt19937 rng(1);
    const Matrix4 a = RandomMatrix(rng), b = RandomMatrix(rng);
    Matrix4 out, plainOut;
    TimeBeside(
        state,
        [&] {
            for (int i = 0; i < kProducts; ++i) {
                MatrixMultiplySSE(out, a, b);
                benchmark::DoNotOptimize(out);
                benchmark::ClobberMemory();
            }
        },
        [&] {
            for (int i = 0; i < kProducts; ++i) {
                MatrixMultiplyX87(plainOut, a, b);
                benchmark::DoNotOptimize(plainOut);
                benchmark::ClobberMemory();
            }
        });
    state.counters["products"] = kProducts;
}
BENCHMARK(MatrixProduct)->UseManualTime();

// One frame's culling: rebuild the planes from the view and projection, then test 10,000 spheres.
void CullSpheres(benchmark::State& state) {
    std::mt19937 rng(2);
    std::uniform_real_distribution<float> coord(-3000.0f, 3000.0f), radius(1.0f, 50.0f);
    struct Sphere { Vector3 centre; float radius; };
    std::vector<Sphere> spheres(10000);
    for (auto& s : spheres)
        s = Sphere{Vector3(coord(rng), coord(rng), coord(rng)), radius(rng)};
    Matrix4 view, projection(false);
    view.RotationY(0.4f);
    view.m[3][2] = 200.0f;
    projection.m[0][0] = projection.m[1][1] = 1.428f;
    projection.m[2][2] = 30000.0f / 29999.0f;
    projection.m[2][3] = 1.0f;
    projection.m[3][2] = -30000.0f / 29999.0f;
    CZPH_Frustum frustum;
    frustum.Setup(70.0f, 0.0f, 30000.0f);
    int visible = 0;
    int plainVisible = 0;
    TimeBeside(
        state,
        [&] {
            frustum.Update(view, projection);
            visible = 0;
            for (const auto& s : spheres)
                visible += frustum.TestSphere(s.centre, s.radius);
            benchmark::DoNotOptimize(visible);
        },
        [&] {
            frustum.Update(view, projection);
            Plane planes[CZPH_Frustum::kPlaneCount];
            for (int k = 0; k < CZPH_Frustum::kPlaneCount; ++k) planes[k] = frustum.WorldPlane(k);
            plainVisible = 0;
            for (const auto& s : spheres) {
                bool inside = true;
                for (const Plane& p : planes)
                    inside = inside && p.a * s.centre.x + p.b * s.centre.y + p.c * s.centre.z + p.d <= s.radius;
                plainVisible += inside;
            }
            benchmark::DoNotOptimize(plainVisible);
        });
    if (visible != plainVisible) state.SkipWithError("the two sides found different spheres visible");
    state.counters["visible"] = visible;
}
BENCHMARK(CullSpheres)->UseManualTime();

} // namespace
