/*
 * Checks the text assembler against the decoder and disassembler from both directions. Each sample
 * program is assembled, decoded and disassembled back to the identical string. Each of the
 * renderer's own shader sources is assembled, disassembled and assembled again to the identical
 * tokens. One short pixel program is compared token by token with a written-out stream, and bad
 * texts must fail with an error naming the line.
 */
#include "platform/gfx/ShaderBytecode.h"
#include "tools/shaderasm/OwnShaders.h"
#include "tools/shaderasm/ShaderAssembler.h"
#include "tools/shaderasm/ShaderDisassembler.h"
#include <gtest/gtest.h>

using namespace plat::gfx;

namespace {

// A named sample program; the name goes into SCOPED_TRACE so a failing comparison says which
// version broke.
struct Program {
    const char* what;
    const char* text;   // in the disassembler's own spelling, so the text comes back unchanged
};

// One program per version, together using every instruction, modifier and register kind we take.
const Program kPrograms[] = {
    {"vertex 1.1", "vs_1_1\n"
                   "dcl_position v0\ndcl_normal v3\ndcl_color1 v6\ndcl_texcoord3 v10\n"
                   "def c95, 1, -0.5, 0, 765.01\n"
                   "mov a0.x, v10.x\n"
                   "dp4 r0.x, v0, c[a0.x + 27]\n"
                   "m4x4 oPos, v0, c1\nm4x3 r1.xyz, v0, c8\nm3x4 r2, v3, c8\nm3x3 r3.xyz, v3, c8\nm3x2 r4.xy, v3, c8\n"
                   "add r5, -r0.yzxw, c[a0.x]\nsub r5.w, r5, c95.y\nmad r6, r5, c95.x, -r1\nmul r6.xz, r6, r6\n"
                   "rcp r7.x, r6.z\nrsq r7.y, r6.w\ndp3 r7.z, v3, r1\nmin r8, r6, r7\nmax r8, r8, c0\n"
                   "slt r9, r8, c1\nsge r9, r8, c1\nexp r10, r9.x\nlog r10, r9.y\nlit r11, r10\ndst r11, r10, r9\n"
                   "frc r11, r11\nnop\n"
                   "mov oD0, v6\nmov oD1, r11\nmov oFog, r0.z\nmov oT0, v10\nmov oT7.xy, r0\n"},
    {"vertex 2.0", "vs_2_0\n"
                   "dcl_position v0\ndcl_texcoord v1\n"
                   "mova a0.yw, v1\n"
                   "mov r0, c[a0.w + 3]\nmov r1, c[a0.y]\n"
                   "lrp r2, r0, r1, v0\npow r3, r2.x, r2.y\ncrs r4.xyz, r2, r3\nabs r5, r4\nnrm r6, r5\n"
                   "mov oPos, r6\n"},
    {"pixel 1.1", "ps_1_1\n"
                  "def c7, 0.25, 0.5, 0.75, 1\n"
                  "tex t0\ntexcoord t1\ntexkill t2\ntex t3\n"
                  "mul_x2 r0.xyz, t0_bx2, -t1_bias\n+add_sat r0.w, 1-t3.w, v1\n"
                  "mad_d2 r1, -t0_bx2, c7, v0\nlrp r0, c7.z, r1, r0\ncnd r0, r0.w, r1, t0\n"},
    {"pixel 1.3", "ps_1_3\n"
                  "tex t0\ndp4_x4 r0, t0, c0\ncmp r1, r0, c1, -c2\nsub r0, r0, r1\n"},
    {"pixel 1.4", "ps_1_4\n"
                  "texcrd r0.xyz, t0\ntexld r1, t1\nphase\ntexld r2, r0\ntexkill t3\n"
                  "mad r0, r1_x2, -r2_x2, c0\nadd r0, r0, v0\n"},
    {"pixel 2.0", "ps_2_0\n"
                  "dcl t0.xy\ndcl t2\ndcl v0\ndcl_2d s0\ndcl_cube s3\n"
                  "texld r0, t0, s0\ntexld r1, t2, s3\ntexkill r1\n"
                  "dp2add r2, r0, r1, c31.x\nmad_pp r0, r0, v0, r2\nmov_sat oC0, r0\n"},
};

// Decodes an assembled token stream and renders it as text. The decode failure is only an EXPECT,
// so the function still returns the disassembly of whatever the program holds, and the caller's
// comparison reports the difference as well.
std::string Disassembled(const std::vector<uint32_t>& tokens) {
    ShaderProgram p;
    std::string why;
    EXPECT_TRUE(DecodeShader(tokens.data(), tokens.size(), &p, &why)) << why;
    return shaderasm::Disassemble(p);
}

} // namespace

TEST(ShaderAssembler, ProgramsComeBackFromTheirTokens) {
    for (const Program& p : kPrograms) {
        SCOPED_TRACE(p.what);
        std::vector<uint32_t> tokens;
        std::string why;
        ASSERT_TRUE(shaderasm::Assemble(p.text, &tokens, &why)) << why;
        // Whole-string equality: any difference in spacing, operand order or spelling between the
        // sample and the disassembler's output fails here.
        EXPECT_EQ(Disassembled(tokens), p.text);
    }
}

// The own shader sources need not be in the disassembler's spelling, so their text is not
// compared. Instead the disassembled text is assembled a second time and must give the same
// tokens, so nothing is lost in either direction.
TEST(ShaderAssembler, OwnShadersDecodeToTheSameInstructions) {
    for (const shaderasm::ShaderSource& s : shaderasm::OwnShaderSources()) {
        SCOPED_TRACE(s.fileName);
        std::vector<uint32_t> tokens, again;
        std::string why;
        ASSERT_TRUE(shaderasm::Assemble(s.text, &tokens, &why)) << why;
        const std::string text = Disassembled(tokens);
        ASSERT_TRUE(shaderasm::Assemble(text, &again, &why)) << why;
        EXPECT_EQ(again, tokens);
    }
}

TEST(ShaderAssembler, WritesTheDocumentedTokens) {
    std::vector<uint32_t> tokens;
    std::string why;
    // The source mixes spellings the disassembler never writes: a ; comment after the version, rgb
    // and a as mask and swizzle letters, and a // comment. The expected stream below shows the
    // assembler accepts them and the comments add no tokens.
    ASSERT_TRUE(shaderasm::Assemble("ps_1_1 ; blur\n"
                                    "tex t0\n"
                                    "mad_sat r0.rgb, -t0_bx2, c2.a, v0 // one line\n",
                                    &tokens, &why))
        << why;
    // The version token, then each instruction's opcode token followed by its parameter tokens,
    // then the end token. The trailing comment gives the same mad in the disassembler's spelling,
    // with rgb as xyz and a as w.
    const std::vector<uint32_t> expected = {
        0xFFFF0101,
        66, 0xB00F0000,                                           // tex t0
        4, 0x80170000, 0xB5E40000, 0xA0FF0002, 0x90E40000,        // mad_sat r0.xyz, -t0_bx2, c2.w, v0
        0x0000FFFF,
    };
    EXPECT_EQ(tokens, expected);
}

TEST(ShaderAssembler, RefusesBadTextWithItsLine) {
    const struct {
        const char* what;
        const char* text;
        const char* error;
    } cases[] = {
        {"no version", "mov r0, r1\n", "line 1:"},
        {"nothing at all", "; only a comment\n", "no version"},
        {"unknown version", "xs_1_1\n", "line 1:"},
        {"unknown instruction", "vs_1_1\n\nfoo r0, r1\n", "line 3:"},
        {"unknown register", "vs_1_1\nmov q0, r1\n", "line 2:"},
        {"pixel register in a vertex shader", "vs_1_1\nmov r0, t0\n", "line 2:"},
        {"bad write mask", "vs_1_1\nmov r0.yx, r1\n", "line 2:"},
        {"bad swizzle", "vs_1_1\nmov r0, r1.xyzwx\n", "line 2:"},
        {"relative destination", "vs_1_1\nmov c[a0.x], r1\n", "line 2:"},
        {"a0.y in version 1.1", "vs_1_1\nmov r0, c[a0.y + 1]\n", "line 2:"},
        {"def with three values", "vs_1_1\ndef c0, 1, 2, 3\n", "line 2:"},
        {"def with a word for a value", "vs_1_1\ndef c0, 1, 2, 3, x\n", "line 2:"},
        {"unknown instruction modifier", "ps_1_1\nmov_x3 r0, v0\n", "line 2:"},
        {"unknown source modifier", "ps_1_1\nmov r0, v0_x4\n", "line 2:"},
        {"unknown usage", "vs_1_1\ndcl_colour v0\n", "line 2:"},
        {"operands on nop", "vs_1_1\nnop r0\n", "line 2:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint32_t> tokens;
        std::string why;
        EXPECT_FALSE(shaderasm::Assemble(c.text, &tokens, &why));
        // A substring search, so the rest of the message may say anything; the whole message is
        // printed when the piece is absent.
        EXPECT_NE(why.find(c.error), std::string::npos) << why;
    }
}
