/*
 * Tests the math library: the two interchangeable 4x4 products and square roots, the choice of
 * routine by processor, the lookup tables that InitMathTables fills, RoundToInt, and the Matrix4
 * and Vector3 operations. Matrices hold row vectors, with the fourth row carrying the translation,
 * as the translate-then-scale and TransformPoint cases show. Tests that need exact products or
 * roots declare ExactRoutines or RoutineChoice from the test support header at the top of their
 * bodies. ReferenceProduct is the double-precision yardstick for the aliasing checks.
 */
#include "Engine/core/MathLib.h"
#include "tests/Engine/core/MathTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

namespace {

constexpr float kPi = 3.14159265f;

// The product written out plainly in double precision, the yardstick for both routines.
Matrix4 ReferenceProduct(const Matrix4& a, const Matrix4& b) {
    Matrix4 out;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            // Summing in double and rounding once gives each element to within a single float
            // rounding.
            double s = 0.0;
            for (int k = 0; k < 4; ++k)
                s += static_cast<double>(a.m[i][k]) * b.m[k][j];
            out.m[i][j] = static_cast<float>(s);
        }
    return out;
}

// MatrixOf lists the sixteen entries row by row, as the translation cases show with x, y and z in
// the last row.
Matrix4 Scale(float x, float y, float z) {
    return MatrixOf({x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1});
}

Matrix4 Translation(float x, float y, float z) {
    Matrix4 m;
    m.MakeTranslationXYZ(x, y, z);
    return m;
}

// Small integer matrices whose products are exact in float, so either routine must match the
// hand-worked results to the bit.
const Matrix4 kCounting = MatrixOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
const Matrix4 kMixed = MatrixOf({1, 0, 2, 0, 0, 1, 0, 2, 1, 1, 1, 1, 2, 0, 0, 1});

struct RoutineCase {
    const char* what;
    MatrixMultiplyFn routine;
};
const RoutineCase kRoutines[] = {{"plain routine", MatrixMultiplyX87}, {"SSE routine", MatrixMultiplySSE}};

} // namespace

TEST(MatrixMultiply, MatchesHandComputedProductsThroughEitherRoutine) {
    struct Case { const char* what; Matrix4 a, b, expected; };
    // General case, first element: row 1 2 3 4 of kCounting against kMixed's first column 1 0 1 2
    // gives 1 + 0 + 3 + 8 = 12. Translate-then-scale scales the translation row to 2 6 12, so the
    // left factor acts first.
    const Case cases[] = {
        {"identity on the left", Matrix4(true), kCounting, kCounting},
        {"identity on the right", kCounting, Matrix4(true), kCounting},
        {"translate then scale", Translation(1, 2, 3), Scale(2, 3, 4),
         MatrixOf({2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 2, 6, 12, 1})},
        {"scale then translate", Scale(2, 3, 4), Translation(1, 2, 3),
         MatrixOf({2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 1, 2, 3, 1})},
        {"general", kCounting, kMixed, MatrixOf({12, 5, 5, 11, 28, 13, 17, 27, 44, 21, 29, 43, 60, 29, 41, 59})},
    };
    for (const auto& r : kRoutines) {
        RoutineChoice choice(SqrtX87, r.routine);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(r.what) + ": " + c.what);
            Matrix4 out;
            EXPECT_EQ(&MatrixMultiply(out, c.a, c.b), &out);
            ExpectMatrixNear(out, c.expected, 0.0f);
        }
    }
}

TEST(MatrixMultiply, OutputMayBeEitherInput) {
    enum Alias { kSeparate, kOutIsA, kOutIsB, kAllSame };
    struct Case { const char* what; Alias alias; };
    const Case cases[] = {
        {"separate output", kSeparate}, {"output is a", kOutIsA}, {"output is b", kOutIsB}, {"a x a into a", kAllSame}};
    for (const auto& r : kRoutines) {
        RoutineChoice choice(SqrtX87, r.routine);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(r.what) + ": " + c.what);
            // out starts at zero, so a product that never reached it would show; expected is
            // worked out from the constants, not from a or b, which the aliased calls overwrite.
            Matrix4 a = kCounting, b = kMixed, out(false);
            Matrix4 expected = ReferenceProduct(kCounting, c.alias == kAllSame ? kCounting : kMixed);
            // With the output aliasing an input, a routine must read the inputs before overwriting
            // them; each result must equal the separate-output product exactly.
            switch (c.alias) {
            case kSeparate: MatrixMultiply(out, a, b); break;
            case kOutIsA: MatrixMultiply(a, a, b); out = a; break;
            case kOutIsB: MatrixMultiply(b, a, b); out = b; break;
            case kAllSame: MatrixMultiply(a, a, a); out = a; break;
            }
            ExpectMatrixNear(out, expected, 0.0f);
        }
    }
}

// Both routines sum each element's four products in the same order, so they agree exactly unless the
// compiler fuses a multiply and an add; the bound allows one rounding of the largest term sum.
TEST(MatrixMultiply, PlainAndSseRoutinesAgreeOnRandomInput) {
    // A fixed seed makes a failure reproducible from the printed run number.
    std::mt19937 rng(20261214);
    std::uniform_real_distribution<float> value(-1000.0f, 1000.0f);
    for (int run = 0; run < 2000; ++run) {
        Matrix4 a, b, plain, sse;
        for (int i = 0; i < 16; ++i) {
            a.m[i / 4][i % 4] = value(rng);
            b.m[i / 4][i % 4] = value(rng);
        }
        MatrixMultiplyX87(plain, a, b);
        MatrixMultiplySSE(sse, a, b);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                float magnitude = 0.0f;
                for (int k = 0; k < 4; ++k)
                    magnitude += std::fabs(a.m[i][k] * b.m[k][j]);
                ASSERT_LE(std::fabs(plain.m[i][j] - sse.m[i][j]), magnitude * 2.4e-7f) << "run " << run;
            }
    }
}

// The SSE root is built from two approximations of at most 1.5 x 2^-12 relative error each: 0.1 % covers both.
TEST(Sqrt, SseRootAgreesWithExactRootWithinOneThousandth) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> exponent(-20.0f, 20.0f);
    for (int run = 0; run < 10000; ++run) {
        // exp2 of a uniform exponent spreads inputs from 2^-20 to 2^20, so the relative bound is
        // tested at every scale.
        const float x = std::exp2(exponent(rng));
        ASSERT_NEAR(SqrtSSE(x), SqrtX87(x), SqrtX87(x) * 0.001f) << x;
    }
    // Zero must come back from the SSE root as exactly zero; 4 need only come within the
    // approximation bound.
    EXPECT_EQ(SqrtSSE(0.0f), 0.0f);
    EXPECT_EQ(SqrtX87(4.0f), 2.0f);
    EXPECT_NEAR(SqrtSSE(4.0f), 2.0f, 0.002f);
}

TEST(Sqrt, FirstUseSelectsTheRoutineByProcessor) {
    // Starting from SelectSqrt, the first Sqrt call is expected to replace SqrtRoutine with this
    // processor's routine and still return the root.
    RoutineChoice choice(SelectSqrt, MatrixMultiplyRoutine);
    const float root = Sqrt(16.0f);
    EXPECT_EQ(SqrtRoutine, HasSSE() ? SqrtSSE : SqrtX87);
    EXPECT_NEAR(root, 4.0f, 0.004f);
    EXPECT_TRUE(std::isinf(InvSqrt(0.0f)));
}

TEST(InitMathTables, SelectsTheProductByProcessorOnceOnly) {
    // Expects the product to be chosen for this processor already, before the test changes
    // anything.
    EXPECT_EQ(MatrixMultiplyRoutine, HasSSE() ? MatrixMultiplySSE : MatrixMultiplyX87);
    RoutineChoice choice(SqrtRoutine, MatrixMultiplyX87);
    // With the product forced to the plain routine, a repeated call must keep that choice, so
    // selection happens on the first call only.
    InitMathTables();
    EXPECT_EQ(MatrixMultiplyRoutine, MatrixMultiplyX87) << "a second call must change nothing";
}

TEST(InitMathTables, TablesServeTheFastApproximations) {
    // Inputs grow by a factor of 1.37 from 0.001 to 100000, with a bound of 0.4 % relative.
    for (float x = 0.001f; x < 100000.0f; x *= 1.37f)
        ASSERT_NEAR(TableSqrt(x), std::sqrt(x), std::sqrt(x) * 0.004f) << x;
    // A lookup is off by at most half a step of 2 pi / 256 in the angle.
    for (float a = -20.0f; a < 20.0f; a += 0.01f)
        ASSERT_NEAR(TableSin(a), std::sin(a), 0.0125f) << a;
    // The cosine is the entry 64 on from the sine's, so both round the angle alike.
    for (float a = -20.0f; a < 20.0f; a += 0.01f) {
        ASSERT_NEAR(TableCos(a), std::cos(a), 0.0125f) << a;
        // 40.743664 is 256 / 2 pi, which turns radians into table steps; adding 64 steps, a
        // quarter turn, and masking with 255 wraps the index, negative angles included.
        ASSERT_EQ(TableCos(a), SinTable[(RoundToInt(a * 40.743664f) + 64) & 255]) << a;
    }
    EXPECT_EQ(SinTable[0], 0.0f);
    EXPECT_NEAR(SinTable[64], 1.0f, 1e-6f);
    for (int i = 0; i < 256; ++i) {
        // Entries as the floating-point unit gives them: worked out at extended precision, rounded once.
        const long double angle = static_cast<long double>(i) * static_cast<long double>(0.024543693f);
        ASSERT_EQ(SinTable[i], static_cast<float>(sinl(angle))) << i;

        // Builds a sample for entry i from float bits: entries 0 to 127 sample [2, 4) and entries
        // 128 to 255 sample [1, 2), the low seven bits of i give the top of the mantissa, and
        // 0x8000 puts the sample halfway through that slice.
        const uint32_t base = i < 128 ? 0x40000000u : 0x3F800000u;
        const uint32_t bits = base | (static_cast<uint32_t>(i) << 16) | 0x8000u;
        float f, r;
        std::memcpy(&f, &bits, 4);
        const uint32_t rbits = (RsqrtTable[i] - 0x1F800000u) | 0x3F000000u;
        std::memcpy(&r, &rbits, 4);
        // The stored mantissa is that of 1 / sqrt(f), which lies in [0.5, 1).
        ASSERT_EQ(r, static_cast<float>(1.0L / sqrtl(f))) << i;
    }
}

TEST(RoundToInt, RoundsHalvesAsTheDefaultModeDoes) {
    struct Case { const char* what; float x; int32_t expected; };
    const Case cases[] = {
        {"2.5 up", 2.5f, 3}, {"-2.5 up", -2.5f, -2}, {"-0.4", -0.4f, 0}, {"0.5", 0.5f, 1},
        {"1.49", 1.49f, 1}, {"-1.6", -1.6f, -2}, {"large", 1000000.0f, 1000000},
        {"just below a half", 0.49999997f, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RoundToInt(c.x), c.expected);
    }
}

TEST(Matrix4, InitialisersGiveIdentityOrZero) {
    const Matrix4 identity(true), zero(false);
    Matrix4 set = kCounting;
    set.SetIdentity();
    ExpectMatrixNear(identity, MatrixOf({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}), 0.0f);
    ExpectMatrixNear(set, identity, 0.0f);
    ExpectMatrixNear(zero, MatrixOf({}), 0.0f);
    Matrix4 cleared = kCounting;
    EXPECT_EQ(cleared.SetZero(), 0);
    ExpectMatrixNear(cleared, zero, 0.0f);
    ExpectMatrixNear(Translation(4, 5, 6), MatrixOf({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1}), 0.0f);
}

TEST(Matrix4, InverseTimesMatrixIsIdentity) {
    // Inverses are checked by multiplying back, so exact routines keep the product's own error out
    // of the 2e-5 bound.
    ExactRoutines exact;
    Matrix4 rotation, rigid, sheared = MatrixOf({2, 1, 0, 0, 0, 3, 1, 0, 1, 0, 4, 0, 7, -3, 2, 1});
    rotation.RotationEuler(0.3f, -1.1f, 2.0f);
    // The left factor acts first on row vectors, so rigid turns a point and then moves it.
    MatrixMultiply(rigid, rotation, Translation(10, -20, 5));
    struct Case { const char* what; Matrix4 m; };
    const Case cases[] = {
        {"rotation", rotation}, {"rotation and translation", rigid}, {"shear, scale and translation", sheared},
        {"projective", MatrixOf({1, 0, 0, 0.5f, 0, 2, 0, 0, 0, 0, 1, 1, 0, 0, -1, 0})},
    };
    // The projective case has a non-zero last column, so the inverse cannot assume an affine
    // matrix; both product orders must give the identity.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Matrix4 inverse, product;
        c.m.Inverse(inverse);
        MatrixMultiply(product, inverse, c.m);
        ExpectMatrixNear(product, Matrix4(true), 2e-5f);
        MatrixMultiply(product, c.m, inverse);
        ExpectMatrixNear(product, Matrix4(true), 2e-5f);
    }
}

TEST(Matrix4, InverseOfSingularOrScaledMatrix) {
    struct Case { const char* what; Matrix4 m; float det; Matrix4 inverse; };
    // Singular cases expect the identity as their inverse; the 9e-9 case shows that a tiny but
    // nonzero determinant is treated the same way.
    const Case cases[] = {
        {"zero scale", Scale(1, 0, 1), 0.0f, Matrix4(true)},
        {"uniform scale by 50", Scale(50, 50, 50), 125000.0f, Scale(0.02f, 0.02f, 0.02f)},
        {"determinant just below the tolerance", Scale(0.001f, 0.001f, 0.009f), 9e-9f, Matrix4(true)},
        {"swapped rows", MatrixOf({0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}), -1.0f,
         MatrixOf({0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(c.m.Determinant(), c.det, std::fabs(c.det) * 1e-6f + 1e-12f);
        Matrix4 inverse = c.m;
        // The inverse is written over its own source, so the whole source must be read before the
        // first write.
        inverse.Inverse(inverse);
        ExpectMatrixNear(inverse, c.inverse, 1e-7f);
    }
}

TEST(Matrix4, InverseRotationUsesTheUpperThreeByThreeOnly) {
    Matrix4 rotation, inverse;
    rotation.RotationEuler(0.4f, 0.5f, -0.6f);
    // The translation set in the fourth row must be ignored: the result is the transposed 3x3 with
    // the identity's last row and column.
    rotation.m[3][0] = 9.0f;
    rotation.InverseRotation(inverse);
    Matrix4 transposed;
    rotation.Transpose(transposed);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(inverse.m[i][j], transposed.m[i][j], 1e-6f);
    EXPECT_EQ(inverse.m[3][0], 0.0f);
    EXPECT_EQ(inverse.m[3][3], 1.0f);
    EXPECT_EQ(inverse.m[0][3], 0.0f);

    // A degenerate 3x3 is expected to come back as a plain copy, translation included.
    Matrix4 flat = Scale(1, 1, 0);
    flat.m[3][0] = 3.0f;
    flat.InverseRotation(inverse);
    ExpectMatrixNear(inverse, flat, 0.0f);
}

TEST(Matrix4, QuaternionToMatrixAndBack) {
    ExactRoutines exact;
    struct Case { const char* what; float axisX, axisY, axisZ, angle; };
    const Case cases[] = {
        {"identity", 1, 0, 0, 0.0f},
        {"quarter turn about x", 1, 0, 0, kPi / 2},
        {"quarter turn about y", 0, 1, 0, kPi / 2},
        {"small turn about z", 0, 0, 1, 0.01f},
        {"oblique axis", 1, 2, 3, 1.3f},
        {"nearly a half turn", 0, 1, 0, kPi - 0.1f},
        {"half turn about x", 1, 0, 0, kPi},
        {"half turn about y", 0, 1, 0, kPi},
        {"half turn about z", 0, 0, 1, kPi},
        {"half turn about a diagonal", 1, 1, 0, kPi},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Builds the unit quaternion for the turn: sine of half the angle along the normalised
        // axis, and the cosine in w.
        const float len = std::sqrt(c.axisX * c.axisX + c.axisY * c.axisY + c.axisZ * c.axisZ);
        const float s = std::sin(c.angle / 2) / len;
        const Quaternion q{c.axisX * s, c.axisY * s, c.axisZ * s, std::cos(c.angle / 2)};
        Matrix4 m;
        EXPECT_EQ(m.FromQuaternion(q.x, q.y, q.z, q.w), 0);
        Quaternion back;
        m.ToQuaternion(back);
        // q and -q give the same rotation, so the result is flipped onto q's side before
        // comparing.
        const float sign = (back.x * q.x + back.y * q.y + back.z * q.z + back.w * q.w) < 0 ? -1.0f : 1.0f;
        EXPECT_NEAR(back.x * sign, q.x, 2e-3f);
        EXPECT_NEAR(back.y * sign, q.y, 2e-3f);
        EXPECT_NEAR(back.z * sign, q.z, 2e-3f);
        EXPECT_NEAR(back.w * sign, q.w, 2e-3f);
        // ToQuaternion must give the form with non-negative w, including at half turns, where w is
        // zero.
        EXPECT_GE(back.w, 0.0f);
        Matrix4 again;
        again.FromQuaternion(back.x, back.y, back.z, back.w);
        // Rebuilding the matrix checks the rotation itself, which the half-turn cases need because
        // their sign is ambiguous.
        ExpectMatrixNear(again, m, 1e-5f);
    }
}

TEST(Matrix4, RotationsTurnRowVectors) {
    ExactRoutines exact;
    struct Case { const char* what; int axis; float angle; Vector3 in, out; };
    const Case cases[] = {
        {"z quarter turn takes x to -y", 2, kPi / 2, {1, 0, 0}, {0, -1, 0}},
        {"x quarter turn takes y to -z", 0, kPi / 2, {0, 1, 0}, {0, 0, -1}},
        {"y quarter turn takes z to -x", 1, kPi / 2, {0, 0, 1}, {-1, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The signs follow from row vectors times these matrices: a positive quarter turn about z
        // sends x to -y, and likewise in turn for x and y.
        Matrix4 m;
        const int32_t result = c.axis == 0 ? m.RotationX(c.angle) : c.axis == 1 ? m.RotationY(c.angle) : m.RotationZ(c.angle);
        EXPECT_EQ(result, 0);
        Vector3 out;
        ExpectVectorNear(Vector3TransformPoint(out, m, c.in), c.out, 1e-6f);
    }
}

TEST(Matrix4, EulerAnglesComeBack) {
    struct Case { const char* what; Vector3 angles, expected; };
    const Case cases[] = {
        {"small angles", {0.1f, 0.2f, 0.3f}, {0.1f, 0.2f, 0.3f}},
        {"negative angles", {-0.7f, 0.4f, -2.5f}, {-0.7f, 0.4f, -2.5f}},
        {"looking straight up", {0.3f, kPi / 2, 0.5f}, {0.0f, kPi / 2, 0.2f}},
    };
    // At a pitch of pi / 2 the first and last angles turn about the same axis, so only their
    // difference survives: 0.5 - 0.3 gives 0.2, with the first angle reported as 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Matrix4 m;
        EXPECT_EQ(m.RotationEuler(c.angles.x, c.angles.y, c.angles.z), 0);
        Vector3 out;
        m.ToEulerVector(out);
        ExpectVectorNear(out, c.expected, 2e-3f);
    }
}

TEST(Matrix4, ScalingAndAxisNormalisation) {
    ExactRoutines exact;
    Matrix4 rows = kCounting, cols = kCounting, all = kCounting;
    // Rows 0 to 2 or columns 0 to 2 are scaled and the fourth is left alone: row 5 6 7 8 times 3
    // gives 15 18 21 24, and column 3 7 11 15 times 4 gives 12 28 44 60.
    rows.ScaleRows(2, 3, 4);
    cols.ScaleColumns(2, 3, 4);
    all.ScaleAll(0.5f);
    ExpectMatrixNear(rows, MatrixOf({2, 4, 6, 8, 15, 18, 21, 24, 36, 40, 44, 48, 13, 14, 15, 16}), 0.0f);
    ExpectMatrixNear(cols, MatrixOf({2, 6, 12, 4, 10, 18, 28, 8, 18, 30, 44, 12, 26, 42, 60, 16}), 0.0f);
    // ScaleAll also reaches the fourth row and column: 16 halves to 8.
    EXPECT_EQ(all.m[3][3], 8.0f);
    Matrix4 axes = MatrixOf({3, 0, 4, 9, 0, 2, 0, 9, 0, 0, 0.5f, 9, 1, 1, 1, 1});
    // Each of the first three rows is scaled to unit length over its xyz part, so 3 0 4, of length
    // 5, becomes 0.6 0 0.8; the fourth column and the fourth row stay as they were.
    axes.NormalizeAxes();
    ExpectMatrixNear(axes, MatrixOf({0.6f, 0, 0.8f, 9, 0, 1, 0, 9, 0, 0, 1, 9, 1, 1, 1, 1}), 1e-6f);
}

TEST(Matrix4, CofactorsAndTransposeMayWriteOverTheirSource) {
    Matrix4 m = kMixed;
    Matrix4 cofactors;
    kMixed.Cofactors(cofactors);
    m.Cofactors(m);
    ExpectMatrixNear(m, cofactors, 0.0f);
    float det = 0;
    for (int j = 0; j < 4; ++j)
        det += kMixed.m[0][j] * cofactors.m[0][j];
    EXPECT_NEAR(det, kMixed.Determinant(), 1e-5f);
    Matrix4 t = kCounting;
    t.Transpose(t);
    EXPECT_EQ(t.m[0][3], 13.0f);
    EXPECT_EQ(t.m[3][0], 4.0f);
}

TEST(Matrix4, ViewFromAxesPutsTheAxesInColumns) {
    Matrix4 m;
    m.ViewFromAxes(Vector3(0, 0, 1), Vector3(0, 1, 0), Vector3(1, 0, 0), Vector3(2, 3, 4));
    // Here the 3x3 comes out as the identity, so the last row is minus the eye position and the
    // eye maps to the origin.
    ExpectMatrixNear(m, MatrixOf({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -2, -3, -4, 1}), 0.0f);
    Vector3 eye(2, 3, 4), out;
    ExpectVectorNear(Vector3TransformPoint(out, m, eye), Vector3(0, 0, 0), 0.0f);
}

TEST(Vector3, SmallOperations) {
    ExactRoutines exact;
    Vector3 v(3, 4, 12), out;
    EXPECT_EQ(v.LengthSq(), 169.0f);
    // 9 + 16 + 144 = 169 is a perfect square, so with exact routines the length 13 is exact.
    EXPECT_EQ(v.Length(), 13.0f);
    ExpectVectorNear(v.Scaled(out, 2.0f), Vector3(6, 8, 24), 0.0f);
    ExpectVectorNear(Vector3Add(out, v, Vector3(1, 1, 1)), Vector3(4, 5, 13), 0.0f);
    ExpectVectorNear(Vector3Subtract(out, v, Vector3(1, 1, 1)), Vector3(2, 3, 11), 0.0f);
    v.Normalize();
    ExpectVectorNear(v, Vector3(3.0f / 13, 4.0f / 13, 12.0f / 13), 1e-7f);

    Vector3 a(2, 0, 0), b(0, 5, 0), c;
    // NormalizedCross also normalises its two inputs in place, as the checks on a and b show.
    c.NormalizedCross(a, b);
    ExpectVectorNear(a, Vector3(1, 0, 0), 0.0f);
    ExpectVectorNear(b, Vector3(0, 1, 0), 0.0f);
    ExpectVectorNear(c, Vector3(0, 0, 1), 0.0f);

    Vector3 from(0, 10, -4), to(10, 20, 4), mid;
    // Lerp writes a + t (b - a) into its object and returns it: for x, 0 + 0.25 x 10 = 2.5.
    ExpectVectorNear(mid.Lerp(from, to, 0.25f), Vector3(2.5f, 12.5f, -2), 0.0f);
    ExpectVectorNear(from.Lerp(from, to, 1.5f), Vector3(15, 25, 8), 0.0f);   // beyond b, written over a
}

TEST(Vector3, TransformPointUsesTheFourthRowAsTranslation) {
    Matrix4 m;
    m.RotationZ(kPi / 2);
    m.m[3][0] = 10;
    m.m[3][1] = 20;
    m.m[3][2] = 30;
    Vector3 p(0, 0, 0);
    ExpectVectorNear(Vector3TransformPoint(p, m, p), Vector3(10, 20, 30), 0.0f);
    Vector3 q(1, 0, 0), out;
    // A quarter turn about z takes 1 0 0 to 0 -1 0, and the translation then adds 10 20 30.
    ExpectVectorNear(Vector3TransformPoint(out, m, q), Vector3(10, 19, 30), 1e-6f);
    ExpectVectorNear(Vector3TransformNormal(q, m, q), Vector3(0, -1, 0), 1e-6f);    // a direction is not moved
}

TEST(Vector3, TransformNormalUsesTheScalingAndRotationOnly) {
    Matrix4 s;
    s.MakeScaling(2, 3, 4);
    ExpectMatrixNear(s, Scale(2, 3, 4), 0.0f);
    Vector3 w(1, 1, 1), out;
    // MakeScaling matches the Scale helper, and a normal under it is scaled per axis and not
    // renormalised: 1 1 1 becomes 2 3 4.
    ExpectVectorNear(Vector3TransformNormal(out, s, w), Vector3(2, 3, 4), 0.0f);
}

TEST(Vector3, TriangleNormalFollowsTheWindingAroundTheMiddleCorner) {
    ExactRoutines exact;
    struct Case { const char* what; Vector3 p0, p1, p2, normal; };
    const Case cases[] = {
        {"floor seen from above", Vector3(0, 0, 1), Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0)},
        {"reversed winding", Vector3(1, 0, 0), Vector3(0, 0, 0), Vector3(0, 0, 1), Vector3(0, -1, 0)},
        {"long edges come out unit length", Vector3(5, 5, 0), Vector3(5, 0, 0), Vector3(5, 0, 7),
         Vector3(1, 0, 0)},
    };
    // The normal is the normalised cross product of the edges that meet at p1: for the floor, (p0
    // - p1) x (p2 - p1) = z x x = y, and reversing the winding flips it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Vector3 n;
        TriangleNormal(c.p0, c.p1, c.p2, n);
        ExpectVectorNear(n, c.normal, 1e-6f);
    }
}
