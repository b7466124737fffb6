// The two dispatched routines side by side: each benchmark runs once with the plain routines and once with
// the SSE ones, so the rows of one benchmark compare directly.
#include "Engine/core/Frustum.h"
#include "Engine/core/MathLib.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

struct Routines {
    SqrtFn sqrt;
    MatrixMultiplyFn multiply;
};
const Routines kPlain{SqrtX87, MatrixMultiplyX87};
const Routines kSse{SqrtSSE, MatrixMultiplySSE};

class UseRoutines {
public:
    explicit UseRoutines(const Routines& r) : m_sqrt(SqrtRoutine), m_multiply(MatrixMultiplyRoutine) {
        SqrtRoutine = r.sqrt;
        MatrixMultiplyRoutine = r.multiply;
    }
    ~UseRoutines() {
        SqrtRoutine = m_sqrt;
        MatrixMultiplyRoutine = m_multiply;
    }

private:
    SqrtFn m_sqrt;
    MatrixMultiplyFn m_multiply;
};

Matrix4 RandomMatrix(std::mt19937& rng) {
    std::uniform_real_distribution<float> value(-10.0f, 10.0f);
    Matrix4 m;
    for (auto& row : m.m)
        for (float& v : row)
            v = value(rng);
    return m;
}

void MatrixProduct(benchmark::State& state, Routines routines) {
    UseRoutines use(routines);
    std::mt19937 rng(1);
    const Matrix4 a = RandomMatrix(rng), b = RandomMatrix(rng);
    Matrix4 out;
    for (auto _ : state) {
        MatrixMultiply(out, a, b);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
}

// One frame's culling: rebuild the planes from the view and projection, then test 10,000 spheres.
void CullSpheres(benchmark::State& state, Routines routines) {
    UseRoutines use(routines);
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
    for (auto _ : state) {
        frustum.Update(view, projection);
        int visible = 0;
        for (const auto& s : spheres)
            visible += frustum.TestSphere(s.centre, s.radius);
        benchmark::DoNotOptimize(visible);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(spheres.size()));
}

} // namespace

BENCHMARK_CAPTURE(MatrixProduct, plain, kPlain);
BENCHMARK_CAPTURE(MatrixProduct, sse, kSse);
BENCHMARK_CAPTURE(CullSpheres, plain, kPlain);
BENCHMARK_CAPTURE(CullSpheres, sse, kSse);
