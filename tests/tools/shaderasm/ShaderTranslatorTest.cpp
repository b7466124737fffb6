/*
 * Checks the translator that turns decoded shader programs into GLSL. Each text goes through the
 * assembler, decoder and translator in turn. The results are checked for the version line,
 * balanced brackets, the attribute, texture coordinate and sampler masks, and the exact GLSL a
 * given instruction must produce. Vertex inputs that no vertex element carries must be refused.
 */
#include "platform/gfx/ShaderBytecode.h"
#include "platform/gfx/ShaderTranslator.h"
#include "tools/shaderasm/OwnShaders.h"
#include "tools/shaderasm/ShaderAssembler.h"
#include <gtest/gtest.h>

using namespace plat::gfx;

namespace {

// Stops at the first stage that fails, leaving that stage's reason in why, so the refusal test can
// look for the translator's own message.
bool Translate(const std::string& text, TranslatedShader* out, std::string* why) {
    std::vector<uint32_t> tokens;
    ShaderProgram program;
    if (!shaderasm::Assemble(text, &tokens, why)) return false;
    if (!DecodeShader(tokens.data(), tokens.size(), &program, why)) return false;
    return TranslateShader(program, out, why);
}

// Brackets and braces pair up, the first thing a compiler would trip over.
bool Balanced(const std::string& s) {
    // Counts each kind separately. A count going negative means a closer came before its opener,
    // which a final zero alone would hide. Characters inside strings or comments are counted too.
    int round = 0, square = 0, curly = 0;
    for (char c : s) {
        round += c == '(' ? 1 : c == ')' ? -1 : 0;
        square += c == '[' ? 1 : c == ']' ? -1 : 0;
        curly += c == '{' ? 1 : c == '}' ? -1 : 0;
        if (round < 0 || square < 0 || curly < 0) return false;
    }
    return round == 0 && square == 0 && curly == 0;
}

} // namespace

TEST(ShaderTranslator, OwnShadersBecomeCompleteGlslPrograms) {
    // The attribute locations each program reads: position 0, normal 1, colour 2, coordinates 4 + n.
    const struct {
        const char* file;
        // Bit n is set when attribute location n is read. 0x35 sets bits 0, 2, 4 and 5: position,
        // colour and coordinates 0 and 1. 0xF7 sets bits 0 to 7 except 3, which adds the normal
        // and coordinates 2 and 3.
        uint32_t attributes;
    } expected[] = {
        {"bboard.vso", 0x35}, {"skinn0.vso", 0xF7}, {"skinn3.vso", 0xF7}, {"skinnp1.vso", 0xF7},
        {"skinnnl.vso", 0xF7}, {"Blur.pso", 0},
    };
    const auto sources = shaderasm::OwnShaderSources();
    // Eleven sources in all, of which six are checked below.
    ASSERT_EQ(sources.size(), 11u);
    for (const auto& e : expected) {
        SCOPED_TRACE(e.file);
        const shaderasm::ShaderSource* source = nullptr;
        // The last match wins, and a missing name leaves the pointer null for the check below.
        for (const auto& s : sources)
            if (s.fileName == e.file) source = &s;
        ASSERT_NE(source, nullptr);
        TranslatedShader t;
        std::string why;
        ASSERT_TRUE(Translate(source->text, &t, &why)) << why;
        // rfind from position 0 can only match at the start, so this is a prefix test.
        EXPECT_EQ(t.glsl.rfind("#version 330 core\n", 0), 0u);
        EXPECT_TRUE(Balanced(t.glsl));
        EXPECT_EQ(t.attributes, e.attributes);
        if (t.kind == ShaderKind::Vertex) {
            // Each checked vertex program declares the full constant array and the colour, fog and
            // texture outputs up to vTex7.
            EXPECT_NE(t.glsl.find("uniform vec4 uVsConst[256];"), std::string::npos);
            EXPECT_NE(t.glsl.find("gl_Position = "), std::string::npos);
            for (const char* out : {"out vec4 vDiffuse;", "out vec4 vSpecular;", "out float vFog;", "out vec4 vTex7;"})
                EXPECT_NE(t.glsl.find(out), std::string::npos) << out;
        } else {
            // Blur.pso, the only pixel program in the list, reads four texture coordinate sets and
            // four samplers, mask 0xF each.
            EXPECT_EQ(t.texCoords, 0xFu);
            EXPECT_EQ(t.samplers, 0xFu);
            EXPECT_NE(t.glsl.find("uniform sampler2D uSampler3;"), std::string::npos);
            EXPECT_NE(t.glsl.find("fragColor = color;"), std::string::npos);
        }
    }
}

// Each case translates a tiny program and searches for one fragment of the expected GLSL, leaving
// the rest of the output free. The two relative-read cases share a program, one checking the call
// and the other the helper's range check.
TEST(ShaderTranslator, TranslatesEachInstructionAsTheDeviceDefinesIt) {
    const struct {
        const char* what;
        const char* program;
        const char* glsl;
    } cases[] = {
        {"matrix rows are consecutive constants", "vs_1_1\ndcl_position v0\nm4x4 oPos, v0, c1\n",
         "oPos = vec4(dot(v0, uVsConst[1]), dot(v0, uVsConst[2]), dot(v0, uVsConst[3]), dot(v0, uVsConst[4]));"},
        {"m4x3 leaves w alone", "vs_1_1\ndcl_position v0\nm4x3 r0.xyz, v0, c8\n", "r0.xyz = (vec4(dot(v0, uVsConst[8])"},
        {"a0 rounds to nearest", "vs_1_1\ndcl_texcoord3 v2\nmov a0.x, v2.y\n", "a0.x = int(floor((v2.yyyy).x + 0.5));"},
        {"relative reads go through the range check", "vs_1_1\ndcl_texcoord3 v2\nmov a0.x, v2.x\nmov r0, c[a0.x + 27]\n",
         "r0 = cRel(a0.x + 27);"},
        {"out-of-range relative reads give zero", "vs_1_1\ndcl_texcoord3 v2\nmov a0.x, v2.x\nmov r0, c[a0.x + 27]\n",
         "return i >= 0 && i < 256 ? uVsConst[i] : vec4(0.0);"},
        {"def overrides the constant", "vs_1_1\ndcl_position v0\ndef c3, 1, 2, 3, 4\nadd r0, v0, c3\n",
         "const vec4 d3 = vec4(1.0, 2.0, 3.0, 4.0);"},
        {"scalar instructions read the last swizzle component", "vs_1_1\ndcl_position v0\nrcp r0.x, v0.y\n",
         "r0.x = (vec4(1.0 / (v0.yyyy).w)).x;"},
        {"rsq of the magnitude", "vs_1_1\ndcl_position v0\nrsq r0, v0\n", "vec4(inversesqrt(abs((v0).w)))"},
        {"dst", "vs_1_1\ndcl_position v0\ndst r0, v0, v0\n", "vec4(1.0, (v0).y * (v0).y, (v0).z, (v0).w)"},
        {"position leaves with the device's pixel centres", "vs_1_1\ndcl_position v0\nmov oPos, v0\n",
         "gl_Position = vec4(oPos.x + oPos.w / uViewport.z, -oPos.y + oPos.w / uViewport.w,"},
        {"colours are clamped on the way out", "vs_1_1\ndcl_color v5\nmov oD0, v5\n", "vDiffuse = clamp(oD0, 0.0, 1.0);"},
        {"tex samples its own stage", "ps_1_1\ntex t2\nmov r0, t2\n", "t2 = texture(uSampler2, (vTex2).xy);"},
        {"bx2 and shift", "ps_1_1\nmul_x2 r0, v0_bx2, v1\n", "r0 = ((2.0 * v0 - 1.0) * v1) * 2.0;"},
        {"saturate", "ps_1_1\nadd_sat r0, v0, v1\n", "r0 = clamp(v0 + v1, 0.0, 1.0);"},
        {"complement", "ps_1_1\nmov r0, 1-v0\n", "r0 = (1.0 - v0);"},
        {"cnd compares with one half", "ps_1_1\ncnd r0, r0.a, v0, v1\n", "vec4(greaterThan(r0.wwww, vec4(0.5)))"},
        {"lrp", "ps_1_1\nlrp r0, v0, v1, c0\n", "r0 = mix(uPsConst[0], v1, v0);"},
        {"texkill tests the coordinates", "ps_1_1\ntexkill t1\nmov r0, v0\n", "if (vTex1.x < 0.0 || vTex1.y < 0.0 || vTex1.z < 0.0) discard;"},
        {"2.0 sampler types come from dcl", "ps_2_0\ndcl t0\ndcl_cube s1\ntexld r0, t0, s1\nmov oC0, r0\n",
         "r0 = texture(uSampler1, (vTex0).xyz);"},
        {"alpha test after the shader", "ps_2_0\ndcl v0\nmov oC0, v0\n", "if (!alphaPasses(color.a)) discard;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TranslatedShader t;
        std::string why;
        ASSERT_TRUE(Translate(c.program, &t, &why)) << why;
        // The whole GLSL is printed on a miss, so the actual spelling can be compared with the
        // fragment.
        EXPECT_NE(t.glsl.find(c.glsl), std::string::npos) << t.glsl;
        EXPECT_TRUE(Balanced(t.glsl));
    }
}

// Blend weights, a ninth texture coordinate and a second normal are each declared and read. The
// translator must fail with its own message, which is why the assembler and decoder must accept
// these texts.
TEST(ShaderTranslator, RefusesInputsNoVertexFormatCarries) {
    for (const char* text : {"vs_1_1\ndcl_blendweight v1\nmov oPos, v1\n", "vs_1_1\ndcl_texcoord8 v1\nmov oPos, v1\n",
                             "vs_1_1\ndcl_normal1 v1\nmov oPos, v1\n"}) {
        SCOPED_TRACE(text);
        TranslatedShader t;
        std::string why;
        EXPECT_FALSE(Translate(text, &t, &why));
        EXPECT_NE(why.find("no vertex format element"), std::string::npos) << why;
    }
}
