/*
 * Checks the numeric effects a loaded user shader computes: angle wrapping, per-stage UV matrices,
 * the EMBM bump matrix and vertex deformation. Each test writes shader text with UserShaderWriter
 * and loads it from memory through Shader(). It then either sets fields directly or calls the
 * effect method, and compares the result against expected numbers. Angles built from kQuarter and
 * kTurn land on exact table entries, so most expectations hold to 1e-6.
 */
#include "renderer/UserShader.h"
#include "tests/renderer/MemoryFileLocator.h"
#include "tools/datagen/UserShaderWriter.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

using datagen::UserShaderWriter;
using datagen::UvModifierWords;

namespace {

// Angles whose table entry is a quarter or three quarters of the period: S gives exactly 1 or -1, C 0 or
// nearly (the table's entry 128 is sin(pi) in float, -8.7e-8).
constexpr float kQuarter = 1.5707964f;
// kTurn is the float nearest 2π; widened to double it is the 6.2831854820251465 that the wrapping
// test divides by.
constexpr float kTurn = 6.2831855f;

// Loads the text as "effect.ush". A failed Load is reported with EXPECT rather than ASSERT, so the
// shader is still returned and the test goes on.
std::unique_ptr<CZPH_UserShader> Shader(const std::string& text) {
    MemoryFileLocator locator;
    locator.Use(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    auto shader = std::make_unique<CZPH_UserShader>();
    EXPECT_EQ(shader->Load(&locator, "effect.ush"), 0);
    return shader;
}

// Builds one modifier entry for UserShaderWriter::UvMod: the modifier word followed by its
// operands. The operands are passed as text, so tests can also feed words that are not numbers.
UvModifierWords Words(const char* kind, std::vector<std::string> operands) { return {kind, std::move(operands)}; }

} // namespace

// WrappedAngle must match the float of a double fmod by exactly the float turn. The two are
// compared bit for bit, so the sign of a zero result counts too.
TEST(UserShaderEffects, WrappedAnglesAreTheLibrarysRemainderToTheBit) {
    const auto same = [](float angle) {
        // Taking the remainder in double and rounding once gives the exact remainder against the
        // float turn; for example, fmod of kTurn is +0 and fmod of -kTurn is -0, since fmod keeps
        // the dividend's sign.
        const float expected = static_cast<float>(std::fmod(static_cast<double>(angle), 6.2831854820251465));
        const float got = WrappedAngle(angle);
        // fmod of infinity or NaN is NaN, and NaN bit patterns need not match, so only NaN-ness is
        // compared.
        if (std::isnan(expected)) return std::isnan(got);
        return std::memcmp(&expected, &got, sizeof got) == 0;
    };
    // Covers both zeros, single and doubled turns and one ulp either side of a turn. It also
    // covers 2147483520 and 2147483648 (the largest float below 2^31, and 2^31 itself), large
    // magnitudes, infinity and NaN.
    const float named[] = {0.0f, -0.0f, 1.0f, -1.0f, kTurn, -kTurn, 2 * kTurn, -2 * kTurn, std::nextafter(kTurn, 0.0f),
                           std::nextafter(kTurn, 10.0f), 1e-30f, 4.0f, 8.0f, 2147483520.0f, 2147483648.0f, -3e9f, 1e30f,
                           std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
    for (float a : named) EXPECT_TRUE(same(a)) << a;
    std::mt19937 rng(5);
    // Magnitudes are spread evenly over the exponents 2^-20 to 2^32, and unit supplies the sign.
    std::uniform_real_distribution<float> exponent(-20.0f, 32.0f), unit(-1.0f, 1.0f);
    for (int i = 0; i < 200000; ++i) {
        const float a = unit(rng) * std::exp2(exponent(rng));
        ASSERT_TRUE(same(a)) << a;
        // Whole multiples from -2 to 2 turns times a rounded angle are computed in float. They
        // fall near multiples of the turn, where the remainder is tiny or just under a turn; k = 0
        // gives a zero of either sign.
        for (int k = -2; k <= 2; ++k) ASSERT_TRUE(same(static_cast<float>(k) * kTurn * std::nearbyint(a))) << a << " " << k;
    }
}

// One stage-0 case: the modifier block, the time, whether UVModStageMatrix should report a matrix,
// and the six varying entries. Rows 0 and 1 hold the 2x2 part and row 2 (m31, m32) the
// translation.
struct UVModCase {
    const char* what;
    std::vector<UvModifierWords> block;
    float time;
    bool set;
    float m11, m12, m21, m22, m31, m32;
};

// Linear adds its third operand times the time to its first in u, so "0 1 10" at t = 2 gives 20.
// "rotate -90 0" at any time equals "rotate 0 1" after a quarter turn. A rotate after another
// modifier adds nothing, and one placed first hides the next. An empty block or "scale 2 1" alone
// reports nothing.
TEST(UserShaderEffects, UVModMatricesFollowTheScaleAndModifiersOfTheirStage) {
    const UVModCase cases[] = {
        {"linear 0 1 10 at t = 2", {Words("linear", {"0", "1", "10"})}, 2, true, 1, 0, 0, 1, 20, 0},
        {"scalewave 2 0 1 0 at any time", {Words("scalewave", {"2", "0", "1", "0"})}, 7.3f, true, 2, 0, 0, 1, 0, 0},
        {"scale 2 3", {Words("scale", {"2", "3"})}, 5, true, 2, 0, 0, 3, 0, 0},
        {"scale with a side of 1 stores nothing", {Words("scale", {"2", "1"})}, 5, false, 1, 0, 0, 1, 0, 0},
        {"scalewave half a wave on", {Words("scalewave", {"2", "2", "3", "2"})}, kQuarter, true, -2, 0, 0, -3, 0, 0},
        {"linear then waveform", {Words("linear", {"0.5", "1", "2"}), Words("waveform", {"3", "1", "0", "1"})}, kQuarter, true,
         1, 0, 0, 1, 0.5f + 2 * kQuarter, 3},
        {"waveform with phase and factor", {Words("waveform", {"-2", "0.5", "-1.5708", "2"})}, 0, true, 1, 0, 0, 1, -2, 0},
        {"waveform then linear", {Words("waveform", {"2", "1", "0", "1"}), Words("linear", {"1", "2", "3"})}, 0, true, 1, 0, 0,
         1, 0, 1},
        {"rotate a quarter turn", {Words("rotate", {"0", "1"})}, kQuarter, true, -8.742278e-8f, 1, -1, -8.742278e-8f, -0.5f,
         -0.5f},
        {"rotate a turn later is the same", {Words("rotate", {"0", "1"})}, kQuarter + kTurn, true, -8.742278e-8f, 1, -1,
         -8.742278e-8f, -0.5f, -0.5f},
        {"rotate from its start angle", {Words("rotate", {"-90", "0"})}, 3, true, -8.742278e-8f, 1, -1, -8.742278e-8f, -0.5f,
         -0.5f},
        {"rotate of a scaled stage", {Words("scale", {"2", "3"}), Words("rotate", {"0", "1"})}, kQuarter, true,
         2 * -8.742278e-8f, 2, -3, 3 * -8.742278e-8f, -1.5f, -1},
        {"rotate at 0 shifts by half", {Words("rotate", {"0", "1"})}, 0, true, 1, 0, 0, 1, -0.5f, 0.5f},
        {"after a rotate the second modifier is ignored", {Words("rotate", {"0", "1"}), Words("linear", {"5", "1", "1"})}, 0,
         true, 1, 0, 0, 1, -0.5f, 0.5f},
        {"a rotate second adds nothing", {Words("linear", {"1", "1", "1"}), Words("rotate", {"0", "1"})}, 2, true, 1, 0, 0, 1,
         3, 0},
        {"empty block", {}, 2, false, 1, 0, 0, 1, 0, 0},
    };
    for (const UVModCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto shader = Shader(UserShaderWriter().UvMod(0, c.block).Text());
        Matrix4 m;
        std::memset(&m, 0x7F, sizeof m);   // left alone when nothing is set
        // The return says whether stage 0 has anything to apply. "scale 2 1" alone returns false
        // because a scale with a side of 1 stores no record.
        ASSERT_EQ(shader->UVModStageMatrix(0, c.time, m), c.set);
        if (!c.set) {
            EXPECT_EQ(m.m[0][0], m.m[3][3]);
            continue;
        }
        // The expected matrix uses the same [row][column] layout as m.m.
        const float expected[4][4] = {{c.m11, c.m12, 0, 0}, {c.m21, c.m22, 0, 0}, {c.m31, c.m32, 1, 0}, {0, 0, 0, 1}};
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k) EXPECT_NEAR(m.m[r][k], expected[r][k], 1e-6f) << r << "," << k;
        // The same shader has no block for stage 1, so that query fails even after stage 0
        // succeeded.
        EXPECT_FALSE(shader->UVModStageMatrix(1, c.time, m)) << "stage 1 has no block";
    }
}

// Stage 1 holds only its scale (diagonal 4 and 5, no translation), and stage 0 only its linear
// offset, 1 + 1*2 = 3 at t = 2. Indices outside 0 and 1 report nothing.
TEST(UserShaderEffects, EachUVModStageKeepsItsOwnRecords) {
    auto shader = Shader(UserShaderWriter()
                             .UvMod(0, {Words("linear", {"1", "1", "1"})})
                             .UvMod(1, {Words("scale", {"4", "5"})})
                             .Text());
    Matrix4 m;
    ASSERT_TRUE(shader->UVModStageMatrix(1, 2, m));
    EXPECT_EQ(m.m[0][0], 4);
    EXPECT_EQ(m.m[1][1], 5);
    EXPECT_EQ(m.m[2][0], 0);
    ASSERT_TRUE(shader->UVModStageMatrix(0, 2, m));
    EXPECT_EQ(m.m[0][0], 1);
    EXPECT_EQ(m.m[2][0], 3);
    EXPECT_FALSE(shader->UVModStageMatrix(2, 2, m));
    EXPECT_FALSE(shader->UVModStageMatrix(-1, 2, m));
}

// One EMBM case: the mode, scale and speed written into the file, the time passed to
// UpdateBumpMatrix, and the four expected bumpMatrix entries.
struct BumpCase {
    const char* what;
    int mode;
    float scale, speed, time;
    std::array<float, 4> matrix;
};

// Mode 2 rotates by speed times time and scales by scale: 2, 0.5 and 2·kQuarter give a quarter
// turn. Mode 1 puts 1.5 plus scale·speed·time on the diagonal, so 1.5 + 2·0.25·3 = 3. Modes 3 and
// -1 give 0.1, and mode 0 writes nothing.
TEST(UserShaderEffects, TheEMBMModeRewritesTheBumpMatrix) {
    const BumpCase cases[] = {
        {"mode 2, scale 1, speed 0", 2, 1, 0, 3, {1, 0, 0, 1}},
        {"mode 2 a quarter turn on", 2, 2, 0.5f, kQuarter * 2, {2 * std::cos(kQuarter), -2, 2, 2 * std::cos(kQuarter)}},
        {"mode 1, scale 0", 1, 0, 4, 3, {1.5f, 0, 0, 1.5f}},
        {"mode 1 grows with time", 1, 2, 0.25f, 3, {3, 0, 0, 3}},
        {"mode 3", 3, 5, 5, 3, {0.1f, 0, 0, 0.1f}},
        {"mode -1", -1, 5, 5, 3, {0.1f, 0, 0, 0.1f}},
        {"mode 0 leaves it", 0, 5, 5, 3, {9, 9, 9, 9}},
    };
    for (const BumpCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto shader = Shader(UserShaderWriter().Embm(c.mode, 0, c.scale, c.speed).Text());
        // Filling every entry with 9 shows which entries a mode leaves unwritten.
        std::fill(std::begin(shader->bumpMatrix), std::end(shader->bumpMatrix), 9.0f);
        shader->UpdateBumpMatrix(c.time);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(shader->bumpMatrix[i], c.matrix[i], 1e-6f) << i;
    }
}

namespace {

// Vertices whose every float is its index in the array, so any float written shows.
std::vector<uint8_t> Marked(uint32_t stride, uint32_t count) {
    // The cast comes before the multiply, so the byte count is formed in size_t.
    std::vector<uint8_t> bytes(static_cast<size_t>(stride) * count);
    // Float i sits at byte 4i, so every float holds its own float index. The strides used are
    // multiples of 4, so each vertex starts on a float.
    for (size_t i = 0; i < bytes.size() / 4; ++i) {
        const auto f = static_cast<float>(i);
        std::memcpy(&bytes[i * 4], &f, 4);
    }
    return bytes;
}

// Reads the float at a float index through memcpy, so the byte buffer needs no float alignment.
float FloatAt(const std::vector<uint8_t>& bytes, size_t index) {
    float f;
    std::memcpy(&f, &bytes[index * 4], 4);
    return f;
}

} // namespace

// One deform case: whether tangent vertices are used, the twelve deformParameters and the time. It
// also gives the saved x, y, z shared by every vertex, which axes should change, and their
// expected values.
struct DeformCase {
    const char* what;
    bool tangent;
    std::array<float, 12> parameters;
    float time;
    std::array<float, 3> saved;
    std::array<bool, 3> written;
    std::array<float, 3> position;   // of the axes written
};

TEST(UserShaderEffects, DeformMovesEachActiveAxisFromTheSavedPosition) {
    const float q = kQuarter;
    const DeformCase cases[] = {
        {"plain x by up to 2", false, {1, 1, 1, 1}, 0, {0.25f, q, q}, {true, false, false}, {2.25f, 0, 0}},
        {"plain x, terms apart", false, {1, 1, 0.5f, 1}, 0, {0.25f, q, -q}, {true, false, false}, {0.75f, 0, 0}},
        {"plain x, the time moves the angle", false, {1, 1}, q, {1, 0, 0}, {true, false, false}, {2, 0, 0}},
        {"plain x, only the second amplitude", false, {0, 1, 3, 1}, 0, {1, q, q}, {true, false, false}, {4, 0, 0}},
        {"plain y, wrapped angles", false, {0, 0, 0, 0, 0.5f, 1, 2, 1}, 3 * kTurn, {q, 5, 0}, {false, true, false}, {0, 5.5f, 0}},
        {"plain z follows the saved x and y", false, {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 2}, 0, {q, q / 2, 7},
         {false, false, true}, {0, 0, 9}},
        {"plain: all three", false, {1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0}, 0, {q, q, q}, {true, true, true},
         {q + 1, q + 1, q + 1}},
        {"amplitudes of 0.00001 change nothing", false,
         {0.00001f, 1, 0.00001f, 1, 0.00001f, 1, 0.00001f, 1, 0.00001f, 1, 0.00001f, 1}, 0, {q, q, q}, {false, false, false},
         {0, 0, 0}},
        {"negative amplitudes change nothing", false, {-1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1}, 0, {q, q, q},
         {false, false, false}, {0, 0, 0}},
        {"just above the threshold", false, {0.0000101f, 1}, 0, {0, q, 0}, {true, false, false}, {0.0000101f, 0, 0}},
        {"tangent x shares its amplitude", true, {0.5f, 1}, 0, {1, q, q}, {true, false, false}, {2, 0, 0}},
        {"tangent y and z", true, {0, 0, 2, 1, 3, 1}, 0, {q, 0, 0}, {false, true, true}, {0, 2, 3}},
        {"tangent ignores the last six", true, {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1}, 0, {q, q, q}, {false, false, false},
         {0, 0, 0}},
    };
    // An axis is written only when an amplitude exceeds 0.00001; negative ones never do. Tangent
    // vertices take one amplitude and one frequency per axis from the first six parameters and use
    // it for both terms: 1 + 0.5·S(q) + 0.5·S(q) = 2.
    for (const DeformCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto shader = Shader(UserShaderWriter().Words("deform").Text());
        std::copy(c.parameters.begin(), c.parameters.end(), shader->deformParameters);
        // Plain vertices are 44 bytes and tangent ones 52; only the first 12 bytes, the position,
        // may change.
        const uint32_t stride = c.tangent ? 52 : 44, count = 3;
        std::vector<float> saved;
        // Three saved floats per vertex, identical for each vertex.
        for (uint32_t i = 0; i < count; ++i) saved.insert(saved.end(), c.saved.begin(), c.saved.end());
        std::vector<uint8_t> vertices = Marked(stride, count);
        const std::vector<uint8_t> before = vertices;
        shader->DeformPositions(c.time, saved.data(), vertices.data(), stride, count, c.tangent);
        for (uint32_t i = 0; i < count; ++i) {
            for (uint32_t axis = 0; axis < 3; ++axis) {
                // Float index of this vertex's axis, with stride/4 floats per vertex.
                const size_t at = i * stride / 4 + axis;
                // An axis that is not written must keep its marked value, not the saved one, which
                // shows that writes happen per axis.
                const float expected = c.written[axis] ? c.position[axis] : FloatAt(before, at);
                EXPECT_NEAR(FloatAt(vertices, at), expected, 1e-5f) << "vertex " << i << " axis " << axis;
            }
        }
        for (uint32_t i = 0; i < count; ++i)   // nothing but positions is touched
            EXPECT_EQ(std::memcmp(&vertices[i * stride + 12], &before[i * stride + 12], stride - 12), 0) << i;
    }
}
