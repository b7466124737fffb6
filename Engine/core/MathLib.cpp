#include "Engine/core/MathLib.h"

#include <cmath>
#include <cstring>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

SqrtFn SqrtRoutine = SelectSqrt;
MatrixMultiplyFn MatrixMultiplyRoutine = MatrixMultiplyX87;

uint32_t SqrtTable[256];
uint32_t RsqrtTable[256];
float SinTable[256];

namespace {

bool g_tablesFilled = false;

uint32_t FloatBits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

float BitsFloat(uint32_t u) {
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

// The float in the middle of table bucket i: i < 128 covers [2, 4), i >= 128 covers [1, 2).
float BucketValue(uint32_t i) {
    const uint32_t base = i < 128 ? 0x40000000u : 0x3F800000u;
    return BitsFloat(base | (i << 16) | 0x8000u);
}

// Runs before main, so that every later caller finds the tables filled and the product selected.
struct MathTablesAtStartup {
    MathTablesAtStartup() { InitMathTables(); }
} g_mathTablesAtStartup;

} // namespace

int32_t HasSSE() {
#if defined(__x86_64__) || defined(__i386__)
    // Called from a static initialiser too, which may run before the compiler's own detection has.
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse") ? 1 : 0;
#else
    return 0;
#endif
}

float SqrtX87(float x) {
    return std::sqrt(x);
}

float SqrtSSE(float x) {
#if defined(__SSE__)
    return _mm_cvtss_f32(_mm_rcp_ss(_mm_rsqrt_ss(_mm_set_ss(x))));
#else
    return SqrtX87(x);
#endif
}

float SelectSqrt(float x) {
    SqrtRoutine = HasSSE() ? SqrtSSE : SqrtX87;
    return SqrtRoutine(x);
}

void MatrixMultiplyX87(Matrix4& out, const Matrix4& a, const Matrix4& b) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
}

void MatrixMultiplySSE(Matrix4& out, const Matrix4& a, const Matrix4& b) {
#if defined(__SSE__)
    const __m128 b0 = _mm_loadu_ps(b.m[0]);
    const __m128 b1 = _mm_loadu_ps(b.m[1]);
    const __m128 b2 = _mm_loadu_ps(b.m[2]);
    const __m128 b3 = _mm_loadu_ps(b.m[3]);
    for (int i = 0; i < 4; ++i) {
        __m128 row = _mm_mul_ps(_mm_set1_ps(a.m[i][0]), b0);
        row = _mm_add_ps(row, _mm_mul_ps(_mm_set1_ps(a.m[i][1]), b1));
        row = _mm_add_ps(row, _mm_mul_ps(_mm_set1_ps(a.m[i][2]), b2));
        row = _mm_add_ps(row, _mm_mul_ps(_mm_set1_ps(a.m[i][3]), b3));
        _mm_storeu_ps(out.m[i], row);
    }
#else
    MatrixMultiplyX87(out, a, b);
#endif
}

void InitMathTables() {
    if (g_tablesFilled)
        return;
    for (uint32_t i = 0; i < 256; ++i) {
        const float f = BucketValue(i);
        const uint32_t add = i < 128 ? 0x1F800000u : 0x20000000u;
        SqrtTable[i] = (FloatBits(std::sqrt(f)) & 0x7FFFFFu) + add;
    }
    // The floating-point unit works these out at extended precision and rounds once, into the table: in
    // double, the product i x 0.024543693f is exact and the reciprocal root is rounded only at the end.
    for (uint32_t i = 0; i < 256; ++i) {
        const double f = BucketValue(i);
        RsqrtTable[i] = (FloatBits(static_cast<float>(1.0 / std::sqrt(f))) & 0x7FFFFFu) + 0x1F800000u;
    }
    for (int i = 0; i < 256; ++i)
        SinTable[i] = static_cast<float>(std::sin(static_cast<double>(i) * static_cast<double>(0.024543693f)));
    g_tablesFilled = true;
    if (HasSSE())
        MatrixMultiplyRoutine = MatrixMultiplySSE;
}

float Sqrt(float x) {
    return SqrtRoutine(x);
}

float InvSqrt(float x) {
    return 1.0f / Sqrt(x);
}

float Sin(float angle) {
    return static_cast<float>(std::sin(static_cast<double>(angle)));
}

float Cos(float angle) {
    return static_cast<float>(std::cos(static_cast<double>(angle)));
}

int32_t RoundToInt(float x) {
    // 2x + 0.5 must reach the rounding unrounded, as it does in the floating-point unit's registers: in
    // float, 0.49999997 would become 1.5 and round up. In double the sum is exact for every x that matters.
    const double twice = 2.0 * static_cast<double>(x) + 0.5;
    return static_cast<int32_t>(std::lrint(twice)) >> 1;
}

float TableSqrt(float x) {
    const uint32_t bits = FloatBits(x);
    return BitsFloat(((bits >> 1) & 0x3F800000u) + SqrtTable[(bits >> 16) & 0xFFu]);
}

float TableSin(float angle) {
    // Adding 1.5 x 2^23 leaves the rounded integer in the low mantissa bits.
    const float shifted = angle * 40.743664f + 12582912.0f;
    return SinTable[FloatBits(shifted) & 0xFFu];
}

float TableCos(float angle) {
    const float shifted = angle * 40.743664f + 12582912.0f;
    return SinTable[(FloatBits(shifted) + 64u) & 0xFFu];
}
