// Token streams built by hand, so that the decoder is checked against the documented layout and not against
// our own assembler.
#include "platform/gfx/ShaderBytecode.h"
#include <gtest/gtest.h>
#include <cstring>
#include <vector>

using namespace plat::gfx;

namespace {

// Version tokens the decoder accepts, used by the streams below; the refused versions are written
// inline in RefusesMalformedStreams.
constexpr uint32_t kVs11 = 0xFFFE0101, kVs20 = 0xFFFE0200, kPs11 = 0xFFFF0101, kPs14 = 0xFFFF0104, kPs20 = 0xFFFF0200;

// Splits the register type over two fields of a parameter token: the low three bits go to bits 28
// to 30, and bits 3 and 4 go to bits 11 and 12. For a type value of 9 this gives 1 << 28 | 8 << 8,
// which is 0x10000800.
uint32_t TypeBits(RegType t) {
    const uint32_t v = static_cast<uint32_t>(t);
    return (v & 7) << 28 | (v & 0x18) << 8;
}
// Destination parameter. Bit 31 marks a parameter token, the register number sits in the low bits
// and the write mask starts at bit 16; the default mask 0xF writes all four components.
uint32_t Dst(RegType t, uint32_t n, uint32_t mask = 0xF) { return 0x80000000u | TypeBits(t) | n | mask << 16; }
// Source parameter with the swizzle at bit 16 and the modifier at bit 24. The defaults give a
// plain operand with no modifier, and ReadsInstructionsAndTheirFields expects modifier 1 back as
// SourceMod::Neg.
uint32_t Src(RegType t, uint32_t n, uint32_t swizzle = 0xE4, uint32_t mod = 0) {
    return 0x80000000u | TypeBits(t) | n | swizzle << 16 | mod << 24;
}
// Instruction token with the parameter count at bit 24. The 2.0 streams fill it in, 2 for mov and
// 5 for mad, and a wrong count is refused; the 1.1 streams leave it zero.
uint32_t Op(ShaderOp op, uint32_t length = 0) { return static_cast<uint32_t>(op) | length << 24; }
// Usage token of a dcl with bit 31 set and every other field zero; it is used here to declare the
// position input.
uint32_t DclPosition() { return 0x80000000u; }

// vs_1_1: dcl_position v0; mov oPos, v0; end.
std::vector<uint32_t> SmallVertexShader() {
    // The smallest stream the decoder accepts, reused as a base: two instructions between the
    // version and end tokens. Cutting tokens off its end gives the truncation cases.
    return {kVs11, Op(ShaderOp::Dcl), DclPosition(), Dst(RegType::Input, 0), Op(ShaderOp::Mov),
            Dst(RegType::RastOut, 0), Src(RegType::Input, 0), kShaderEndToken};
}

// Optional outputs fall back to locals, so callers that only want the verdict can pass nothing.
bool Decodes(const std::vector<uint32_t>& t, ShaderProgram* p = nullptr, std::string* why = nullptr) {
    ShaderProgram local;
    std::string error;
    const bool ok = DecodeShader(t.data(), t.size(), p ? p : &local, why ? why : &error);
    return ok;
}

} // namespace

TEST(ShaderDecoder, ReadsInstructionsAndTheirFields) {
    // A dcl with usage 3 and a def of c4 holding the float bits of 1.0, 0, 0 and 2.0. Then a mova
    // to a0.x, and a mad reading a negated input with swizzle 0xFF, a relative c[a0 + 27] whose
    // address source has swizzle 0x55 and a temp. Last comes a mov to the position output.
    std::vector<uint32_t> t = {kVs20,
                               Op(ShaderOp::Dcl, 2), 0x80000000u | 3 | 0u << 16, Dst(RegType::Input, 3),
                               Op(ShaderOp::Def, 5), Dst(RegType::Const, 4), 0x3F800000, 0, 0, 0x40000000,
                               Op(ShaderOp::Mova, 2), Dst(RegType::Addr, 0, 1), Src(RegType::Input, 3, 0x55),
                               Op(ShaderOp::Mad, 5), Dst(RegType::Temp, 2, 0x3), Src(RegType::Input, 3, 0xFF, 1),
                               Src(RegType::Const, 27) | kRelativeBit, Src(RegType::Addr, 0, 0x55), Src(RegType::Temp, 1),
                               Op(ShaderOp::Mov, 2), Dst(RegType::RastOut, 0), Src(RegType::Temp, 2),
                               kShaderEndToken};
    ShaderProgram p;
    std::string why;
    ASSERT_TRUE(Decodes(t, &p, &why)) << why;
    EXPECT_EQ(p.kind, ShaderKind::Vertex);
    EXPECT_EQ(p.major, 2);
    // tokenCount counts every token read, the version and end tokens included, so here it is the
    // whole vector.
    EXPECT_EQ(p.tokenCount, t.size());
    // The five are dcl, def, mova, mad and mov; the end token is not an instruction.
    ASSERT_EQ(p.instructions.size(), 5u);
    EXPECT_EQ(p.instructions[0].usage, DeclUsage::Normal);
    EXPECT_EQ(p.instructions[1].values[0], 1.0f);
    EXPECT_EQ(p.instructions[1].values[3], 2.0f);
    const ShaderInstruction& mad = p.instructions[3];
    EXPECT_EQ(mad.op, ShaderOp::Mad);
    EXPECT_EQ(mad.dest.writeMask, 0x3);
    EXPECT_EQ(mad.src[0].mod, SourceMod::Neg);
    EXPECT_EQ(mad.src[0].swizzle, 0xFF);
    EXPECT_TRUE(mad.src[1].relative);
    EXPECT_EQ(mad.src[1].number, 27);
    // The address source's swizzle 0x55 is reported as component 1.
    EXPECT_EQ(mad.src[1].relComponent, 1);
    EXPECT_EQ(mad.src[2].type, RegType::Temp);
}

TEST(ShaderDecoder, SkipsCommentsAndStopsAtTheEndToken) {
    std::vector<uint32_t> t = SmallVertexShader();
    // A comment token with a length of 2 at bit 16, placed right after the version. Its two data
    // words, one of them all ones, must be skipped unread rather than decoded as instructions.
    t.insert(t.begin() + 1, {kShaderCommentOpcode | 2u << 16, 0x12345678, 0xFFFFFFFF});
    t.push_back(0xDEADBEEF);   // past the end token: not read
    ShaderProgram p;
    ASSERT_TRUE(Decodes(t, &p));
    EXPECT_EQ(p.instructions.size(), 2u);
    // The count stops at the end token, so only the word pushed after it is left out.
    EXPECT_EQ(p.tokenCount, t.size() - 1);
}

struct Malformed {
    const char* what;
    std::vector<uint32_t> tokens;
};

TEST(ShaderDecoder, RefusesMalformedStreams) {
    // without drops n tokens from the end of a copy, and withMov builds a single mov stream under
    // any version with a chosen length field. Each case can then change one thing.
    auto without = [](std::vector<uint32_t> t, size_t n) { t.resize(t.size() - n); return t; };
    auto withMov = [](uint32_t version, uint32_t dst, uint32_t src, uint32_t length = 0) {
        return std::vector<uint32_t>{version, Op(ShaderOp::Mov, length), dst, src, kShaderEndToken};
    };
    const std::vector<uint32_t> good = SmallVertexShader();
    // Each stream breaks one rule: truncation, version, unknown or unsupported opcodes, register
    // ranges per shader model, parameter marker and length fields, undeclared inputs and samplers,
    // modifiers or co-issue a model lacks, or malformed dcl and def. For example, m4x4 from c253
    // reads four rows, c253 to c256, and c256 alone is already out of range.
    const Malformed cases[] = {
        {"empty", {}},
        {"no version", {kShaderEndToken}},
        {"vertex shader 3.0", {0xFFFE0300, kShaderEndToken}},
        {"vertex shader 1.0", {0xFFFE0100, kShaderEndToken}},
        {"pixel shader 3.0", {0xFFFF0300, kShaderEndToken}},
        {"end token missing", without(good, 1)},
        {"cut inside an instruction", without(good, 2)},
        {"comment past the end", {kVs11, kShaderCommentOpcode | 5u << 16, 0, kShaderEndToken}},
        {"unknown opcode", {kVs11, 0x1234, kShaderEndToken}},
        {"flow control", {kVs11, 25, Src(RegType::Temp, 0), kShaderEndToken}},
        {"texture instruction in a vertex shader", {kVs11, Op(ShaderOp::Tex), Dst(kTextureReg, 0), kShaderEndToken}},
        {"temp r12 in a vertex shader", withMov(kVs11, Dst(RegType::Temp, 12), Src(RegType::Temp, 0))},
        {"constant c256", withMov(kVs11, Dst(RegType::Temp, 0), Src(RegType::Const, 256))},
        {"texture output oT8", withMov(kVs11, Dst(RegType::TexCrdOut, 8), Src(RegType::Temp, 0))},
        {"point size output", withMov(kVs11, Dst(RegType::RastOut, 2), Src(RegType::Temp, 0))},
        {"temp r2 in pixel shader 1.1", withMov(kPs11, Dst(RegType::Temp, 2), Src(RegType::Temp, 0))},
        {"constant c8 in pixel shader 1.1", withMov(kPs11, Dst(RegType::Temp, 0), Src(RegType::Const, 8))},
        {"constant c32 in pixel shader 2.0", withMov(kPs20, Dst(RegType::Temp, 0), Src(RegType::Const, 32), 2)},
        {"parameter without its marker bit", withMov(kVs11, Dst(RegType::Temp, 0) & 0x7FFFFFFF, Src(RegType::Temp, 0))},
        {"parameter where an instruction belongs", {kVs11, Src(RegType::Temp, 0), kShaderEndToken}},
        {"length field that does not match", withMov(kVs20, Dst(RegType::Temp, 0), Src(RegType::Temp, 0), 3)},
        {"input read without declaration", withMov(kVs11, Dst(RegType::Temp, 0), Src(RegType::Input, 1))},
        {"empty write mask", withMov(kVs11, Dst(RegType::Temp, 0, 0), Src(RegType::Temp, 0))},
        {"relative address in a pixel shader", withMov(kPs11, Dst(RegType::Temp, 0), Src(RegType::Const, 0) | kRelativeBit)},
        {"bias modifier in a vertex shader", withMov(kVs11, Dst(RegType::Temp, 0), Src(RegType::Temp, 0, 0xE4, 2))},
        {"saturate in a vertex shader", withMov(kVs11, Dst(RegType::Temp, 0) | 1u << 20, Src(RegType::Temp, 0))},
        {"predicated instruction", {kVs11, Op(ShaderOp::Mov) | 1u << 28, Dst(RegType::Temp, 0), Src(RegType::Temp, 0), kShaderEndToken}},
        {"co-issue in a vertex shader", {kVs11, Op(ShaderOp::Mov) | kCoissueBit, Dst(RegType::Temp, 0), Src(RegType::Temp, 0), kShaderEndToken}},
        {"matrix rows past the constants", {kVs11, Op(ShaderOp::M4x4), Dst(RegType::Temp, 0), Src(RegType::Temp, 0), Src(RegType::Const, 253), kShaderEndToken}},
        {"a0 written by mov in 2.0", withMov(kVs20, Dst(RegType::Addr, 0, 1), Src(RegType::Temp, 0), 2)},
        {"texld without a sampler", {kPs20, Op(ShaderOp::Dcl, 2), 0x80000000u, Dst(kTextureReg, 0), Op(ShaderOp::Tex, 3),
                                     Dst(RegType::Temp, 0), Src(kTextureReg, 0), Src(RegType::Temp, 0), kShaderEndToken}},
        {"sampler used without declaration", {kPs20, Op(ShaderOp::Dcl, 2), 0x80000000u, Dst(kTextureReg, 0), Op(ShaderOp::Tex, 3),
                                              Dst(RegType::Temp, 0), Src(kTextureReg, 0), Src(RegType::Sampler, 0), kShaderEndToken}},
        {"sampler declared without a texture type", {kPs20, Op(ShaderOp::Dcl, 2), 0x80000000u, Dst(RegType::Sampler, 0), kShaderEndToken}},
        {"dcl in pixel shader 1.4", {kPs14, Op(ShaderOp::Dcl), 0x80000000u, Dst(kTextureReg, 0), kShaderEndToken}},
        {"def of a temp", {kVs11, Op(ShaderOp::Def), Dst(RegType::Temp, 0), 0, 0, 0, 0, kShaderEndToken}},
        {"def cut short", {kVs11, Op(ShaderOp::Def), Dst(RegType::Const, 0), 0, 0}},
        {"projected texture lookup", {kPs14, Op(ShaderOp::Tex) | 1u << 16, Dst(RegType::Temp, 0), Src(kTextureReg, 0), kShaderEndToken}},
    };
    for (const Malformed& c : cases) {
        SCOPED_TRACE(c.what);
        ShaderProgram p;
        std::string why;
        EXPECT_FALSE(DecodeShader(c.tokens.data(), c.tokens.size(), &p, &why));
        // A refusal must also leave a reason, so a rejected stream with an empty why still fails
        // the test.
        EXPECT_FALSE(why.empty());
    }
}

// The file form stores each token low byte first, and the decoder must rebuild the same
// two-instruction program from it.
TEST(ShaderDecoder, ReadsFilesAsLittleEndianTokens) {
    const std::vector<uint32_t> t = SmallVertexShader();
    std::vector<uint8_t> bytes;
    for (uint32_t v : t)
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    ShaderProgram p;
    std::string why;
    EXPECT_TRUE(DecodeShaderFile(bytes.data(), bytes.size(), &p, &why)) << why;
    EXPECT_EQ(p.instructions.size(), 2u);
    // Dropping one byte leaves a length that is not a multiple of four, which must be refused, as
    // must a null buffer of length zero.
    bytes.pop_back();
    EXPECT_FALSE(DecodeShaderFile(bytes.data(), bytes.size(), &p, &why));
    EXPECT_FALSE(DecodeShaderFile(nullptr, 0, &p, &why));
}
