/*
 * Turns a decoded shader program into GLSL 330 core source. TranslateShader makes a Translator,
 * whose Run works in three passes over the instructions. The first collects def constants, sampler
 * texture types and whether any source uses relative addressing. The second has Body turn each
 * instruction into assignment lines; along the way it marks in the output which vTex inputs and
 * sampler units are read. The third writes the declarations, helper functions, main's prologue,
 * the body and the epilogue, which relies on the first two passes having filled that state.
 */
#include "platform/gfx/ShaderTranslator.h"
#include <cstdio>
#include <map>

namespace plat::gfx {

// Gives the fixed-function binding for a usage and index, e.g. Color index 1 gives 3 and TexCoord
// index 7 gives 11, so every location fits below kVertexAttributeCount. Any other usage, or an
// index past its range, gives -1.
int AttributeLocation(DeclUsage usage, uint32_t index) {
    switch (usage) {
    case DeclUsage::Position: return index == 0 ? 0 : -1;
    case DeclUsage::Normal: return index == 0 ? 1 : -1;
    case DeclUsage::Color: return index < 2 ? static_cast<int>(2 + index) : -1;
    case DeclUsage::TexCoord: return index < 8 ? static_cast<int>(4 + index) : -1;
    default: return -1;
    }
}

namespace {

// Indexed by component number 0-3 for write masks, swizzle fields and the relative-address
// component.
const char kComponents[] = "xyzw";

std::string N(uint32_t v) { return std::to_string(v); }

// Nine significant digits are enough to round-trip any float. A result with no point or exponent
// gets ".0" so GLSL reads a float, e.g. 2 becomes "2.0"; the 'n' in the set stops "inf" and "nan"
// getting the suffix before they are replaced.
std::string FloatText(float f) {
    char buf[48];
    std::snprintf(buf, sizeof(buf), "%.9g", static_cast<double>(f));
    std::string s = buf;
    if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
    if (s == "inf") return "3.402823466e38";
    if (s == "-inf") return "-3.402823466e38";
    if (s.find("nan") != std::string::npos) return "0.0";
    return s;
}

// Lists the set mask bits in xyzw order, e.g. 0x5 gives "xz"; a zero mask gives an empty string.
std::string MaskText(uint8_t mask) {
    std::string m;
    for (int i = 0; i < 4; ++i)
        if (mask & (1u << i)) m += kComponents[i];
    return m;
}

// Holds a reference to the program, so the program must outlive it; m_out is only valid once Run
// has set it.
class Translator {
public:
    explicit Translator(const ShaderProgram& p) : m_p(p), m_vertex(p.kind == ShaderKind::Vertex) {}
    bool Run(TranslatedShader* out, std::string* error);

private:
    std::string Register(RegType type, uint32_t number, const SourceParam* relative);
    std::string Source(const SourceParam& s, int rowOffset = 0);
    std::string Dest(const DestParam& d);
    std::string Assign(const DestParam& d, const std::string& value);
    bool Body(const ShaderInstruction& ins, std::string* code, std::string* error);
    std::string ConstName(uint32_t n) const { return (m_vertex ? "uVsConst[" : "uPsConst[") + N(n) + "]"; }
    // True for pixel shaders below 1.4, where t# are locals written by tex and texcoord; otherwise
    // texture-register reads go straight to the interpolated vTex inputs.
    bool PixelOneX() const { return !m_vertex && m_p.major == 1 && m_p.minor < 4; }
    // Setting the bit makes Run declare the matching input; Run declares only bits 0-7.
    std::string TexCoordOf(uint32_t n) {
        m_out->texCoords |= 1u << n;
        return "vTex" + N(n);
    }
    // Uses the type recorded from the sampler's dcl in Run's first pass, so unit must be below
    // kPixelSamplerCount. Cube and volume take three coordinates; 2D and Unknown take two.
    std::string Sample(uint32_t unit, const std::string& coords) {
        m_out->samplers |= 1u << unit;
        const TextureType t = m_out->samplerTypes[unit];
        const char* comps = t == TextureType::Cube || t == TextureType::Volume ? ".xyz" : ".xy";
        return "texture(uSampler" + N(unit) + ", (" + coords + ")" + comps + ")";
    }

    const ShaderProgram& m_p;
    bool m_vertex;
    TranslatedShader* m_out = nullptr;
    // Def register number mapped to its four values, pointing into the program's instructions; a
    // later def of the same register replaces an earlier one.
    std::map<uint32_t, const float*> m_defs;
    // Set when any source is relatively addressed; it makes Run emit the cRel helper and declare
    // a0.
    bool m_relative = false;
};

// Relative constant reads go through cRel, e.g. c[a0.y + 5] becomes "cRel(a0.y + 5)". Constants
// covered by a def read the const d# instead of the uniform. RastOut numbers other than the
// position map to oFog, and types without a case fall back to r0.
std::string Translator::Register(RegType type, uint32_t number, const SourceParam* rel) {
    switch (type) {
    case RegType::Temp: return "r" + N(number);
    case RegType::Input: return "v" + N(number);
    case RegType::Const:
        if (rel) return "cRel(a0." + std::string(1, kComponents[rel->relComponent]) + " + " + N(number) + ")";
        return m_defs.count(number) ? "d" + N(number) : ConstName(number);
    case RegType::Addr:
        if (m_vertex) return "a0";
        return PixelOneX() ? "t" + N(number) : TexCoordOf(number);
    case RegType::RastOut: return number == kRastPosition ? "oPos" : "oFog";
    case RegType::AttrOut: return "oD" + N(number);
    case RegType::TexCrdOut: return "oT" + N(number);
    case RegType::ColorOut: return "oC0";
    default: return "r0";
    }
}

// rowOffset lets matrix ops step through consecutive registers, e.g. m4x4 with c4 reads c4 to c7.
// Each swizzle field is two bits, lowest first: 0xE4 is 3,2,1,0 read high to low, i.e. xyzw, so it
// is left off; 0x00 prints ".xxxx". Modifiers without a case here leave the expression unchanged.
std::string Translator::Source(const SourceParam& s, int rowOffset) {
    std::string e = Register(s.type, s.number + rowOffset, s.relative ? &s : nullptr);
    if (s.swizzle != kIdentitySwizzle) {
        e += '.';
        for (int i = 0; i < 4; ++i) e += kComponents[(s.swizzle >> (2 * i)) & 3];
    }
    switch (s.mod) {
    case SourceMod::Neg: return "(-" + e + ")";
    case SourceMod::Bias: return "(" + e + " - 0.5)";
    case SourceMod::BiasNeg: return "(0.5 - " + e + ")";
    case SourceMod::Sign: return "(2.0 * " + e + " - 1.0)";
    case SourceMod::SignNeg: return "(1.0 - 2.0 * " + e + ")";
    case SourceMod::Comp: return "(1.0 - " + e + ")";
    case SourceMod::X2: return "(2.0 * " + e + ")";
    case SourceMod::X2Neg: return "(-2.0 * " + e + ")";
    default: return e;
    }
}

std::string Translator::Assign(const DestParam& d, const std::string& value) {
    std::string v = value;
    if (d.shift > 0) v = "(" + v + ") * " + N(1u << d.shift) + ".0";
    if (d.shift < 0) v = "(" + v + ") / " + N(1u << -d.shift) + ".0";
    if (d.resultMods & kResultSaturate) v = "clamp(" + v + ", 0.0, 1.0)";
    const std::string name = Register(d.type, d.number, nullptr);
    if (m_vertex && d.type == RegType::Addr) {
        std::string code;
        for (int i = 0; i < 4; ++i)
            if (d.writeMask & (1u << i))
                code += "    a0." + std::string(1, kComponents[i]) + " = int(floor((" + v + ")." + kComponents[i] + " + 0.5));\n";
        return code;
    }
    const std::string m = MaskText(d.writeMask);
    if (d.writeMask == 0xF) return "    " + name + " = " + v + ";\n";
    return "    " + name + "." + m + " = (" + v + ")." + m + ";\n";
}

// Appends the code for one instruction, or fails with a reason for an op without a case. Scalar
// ops read the .w of their source and replicate the result into all four components. Lrp's mix
// gives src0 * src1 + (1 - src0) * src2.
bool Translator::Body(const ShaderInstruction& ins, std::string* code, std::string* error) {
    const SourceParam* s = ins.src;
    auto S = [&](int i) { return Source(s[i]); };
    std::string r;
    switch (ins.op) {
    case ShaderOp::Nop: case ShaderOp::Phase: case ShaderOp::Dcl: case ShaderOp::Def: return true;
    case ShaderOp::Mov: case ShaderOp::Mova: r = S(0); break;
    case ShaderOp::Add: r = S(0) + " + " + S(1); break;
    case ShaderOp::Sub: r = S(0) + " - " + S(1); break;
    case ShaderOp::Mul: r = S(0) + " * " + S(1); break;
    case ShaderOp::Mad: r = S(0) + " * " + S(1) + " + " + S(2); break;
    case ShaderOp::Rcp: r = "vec4(1.0 / (" + S(0) + ").w)"; break;
    case ShaderOp::Rsq: r = "vec4(inversesqrt(abs((" + S(0) + ").w)))"; break;
    case ShaderOp::Dp3: r = "vec4(dot((" + S(0) + ").xyz, (" + S(1) + ").xyz))"; break;
    case ShaderOp::Dp4: r = "vec4(dot(" + S(0) + ", " + S(1) + "))"; break;
    case ShaderOp::Min: r = "min(" + S(0) + ", " + S(1) + ")"; break;
    case ShaderOp::Max: r = "max(" + S(0) + ", " + S(1) + ")"; break;
    case ShaderOp::Slt: r = "vec4(lessThan(" + S(0) + ", " + S(1) + "))"; break;
    case ShaderOp::Sge: r = "vec4(greaterThanEqual(" + S(0) + ", " + S(1) + "))"; break;
    case ShaderOp::Exp: r = "vec4(exp2((" + S(0) + ").w))"; break;
    case ShaderOp::Log: r = "vec4(log2(max(abs((" + S(0) + ").w), 1.0e-37)))"; break;
    case ShaderOp::Lit: r = "litOf(" + S(0) + ")"; break;
    case ShaderOp::Dst: r = "vec4(1.0, (" + S(0) + ").y * (" + S(1) + ").y, (" + S(0) + ").z, (" + S(1) + ").w)"; break;
    case ShaderOp::Lrp: r = "mix(" + S(2) + ", " + S(1) + ", " + S(0) + ")"; break;
    case ShaderOp::Frc: r = "fract(" + S(0) + ")"; break;
    // Each output component k is a dot product with register src1 + k. m4x4 and m3x4 have 4 rows,
    // m4x3 and m3x3 have 3, and m3x2 has 2. Components past the rows get 0.0 and are also cleared
    // from the mask, so m3x2 with mask xyzw writes only xy.
    case ShaderOp::M4x4: case ShaderOp::M4x3: case ShaderOp::M3x4: case ShaderOp::M3x3: case ShaderOp::M3x2: {
        const bool four = ins.op == ShaderOp::M4x4 || ins.op == ShaderOp::M4x3;
        const int rows = ins.op == ShaderOp::M4x4 || ins.op == ShaderOp::M3x4 ? 4 : ins.op == ShaderOp::M3x2 ? 2 : 3;
        const std::string a = four ? S(0) : "(" + S(0) + ").xyz";
        r = "vec4(";
        for (int k = 0; k < 4; ++k) {
            if (k) r += ", ";
            if (k >= rows) { r += "0.0"; continue; }
            const std::string row = Source(s[1], k);
            r += "dot(" + a + ", " + (four ? row : "(" + row + ").xyz") + ")";
        }
        r += ")";
        DestParam d = ins.dest;
        d.writeMask &= static_cast<uint8_t>((1u << rows) - 1);
        if (d.writeMask) *code += Assign(d, r);
        return true;
    }
    case ShaderOp::Pow: r = "vec4(pow(abs((" + S(0) + ").w), (" + S(1) + ").w))"; break;
    case ShaderOp::Crs: r = "vec4(cross((" + S(0) + ").xyz, (" + S(1) + ").xyz), 0.0)"; break;
    case ShaderOp::Abs: r = "abs(" + S(0) + ")"; break;
    case ShaderOp::Nrm: r = "(" + S(0) + " * inversesqrt(dot((" + S(0) + ").xyz, (" + S(0) + ").xyz)))"; break;
    // Per component, picks src1 where src0 > 0.5 and src2 elsewhere; the bool vector becomes a 0
    // or 1 mix weight.
    case ShaderOp::Cnd: r = "mix(" + S(2) + ", " + S(1) + ", vec4(greaterThan(" + S(0) + ", vec4(0.5))))"; break;
    case ShaderOp::Cmp: r = "mix(" + S(2) + ", " + S(1) + ", vec4(greaterThanEqual(" + S(0) + ", vec4(0.0))))"; break;
    case ShaderOp::Dp2Add: r = "vec4(dot((" + S(0) + ").xy, (" + S(1) + ").xy) + (" + S(2) + ").w)"; break;
    // In 1.0-1.3 the dest t# names both the unit and its coordinates. In 1.4 the dest number is
    // the unit and src0 holds the coordinates. In 2.0 the unit is the sampler register in src1.
    case ShaderOp::Tex:
        if (PixelOneX()) r = Sample(ins.dest.number, TexCoordOf(ins.dest.number));
        else if (m_p.major == 1) r = Sample(ins.dest.number, S(0));
        else r = Sample(s[1].number, S(0));
        break;
    case ShaderOp::TexCoord:
        // In 1.0-1.3 the coordinates are clamped to 0..1 with w set to 1.
        if (PixelOneX()) r = "vec4(clamp(" + TexCoordOf(ins.dest.number) + ".xyz, 0.0, 1.0), 1.0)";
        else r = "vec4((" + S(0) + ").xyz, 1.0)";
        break;
    // Only the x, y and z bits of the mask are tested, and any one below zero discards. A texture
    // register reads the interpolated vTex even in 1.0-1.3.
    case ShaderOp::TexKill: {
        const std::string v = ins.dest.type == kTextureReg ? TexCoordOf(ins.dest.number) : "r" + N(ins.dest.number);
        std::string test;
        for (int i = 0; i < 3; ++i)
            if (ins.dest.writeMask & (1u << i)) test += std::string(test.empty() ? "" : " || ") + v + "." + kComponents[i] + " < 0.0";
        if (!test.empty()) *code += "    if (" + test + ") discard;\n";
        return true;
    }
    default:
        if (error) *error = "instruction " + N(static_cast<uint32_t>(ins.op)) + " has no translation";
        return false;
    }
    *code += Assign(ins.dest, r);
    return true;
}

bool Translator::Run(TranslatedShader* out, std::string* error) {
    m_out = out;
    out->kind = m_p.kind;
    // Must run before Body, because Register reads m_defs and Sample reads samplerTypes.
    for (const ShaderInstruction& ins : m_p.instructions) {
        if (ins.op == ShaderOp::Def) m_defs[ins.dest.number] = ins.values;
        if (ins.op == ShaderOp::Dcl && ins.dest.type == RegType::Sampler) out->samplerTypes[ins.dest.number] = ins.textureType;
        for (uint8_t i = 0; i < ins.sourceCount; ++i) m_relative |= ins.src[i].relative;
    }
    std::string body;
    // The body is built before the header because the pixel header declares only the vTex inputs
    // and samplers that the body marked.
    for (const ShaderInstruction& ins : m_p.instructions)
        if (!Body(ins, &body, error)) return false;

    std::string s = "#version 330 core\n";
    if (m_vertex) {
        for (const ShaderInstruction& ins : m_p.instructions) {
            if (ins.op != ShaderOp::Dcl) continue;
            // The input is named by its register but bound by usage, e.g. dcl_texcoord1 v3
            // declares "in vec4 v3" at location 5.
            const int loc = AttributeLocation(ins.usage, ins.usageIndex);
            if (loc < 0) {
                if (error) *error = "vertex input usage " + N(static_cast<uint32_t>(ins.usage)) + " index " +
                                    N(ins.usageIndex) + " has no vertex format element";
                return false;
            }
            out->attributes |= 1u << loc;
            s += "layout(location = " + N(loc) + ") in vec4 v" + N(ins.dest.number) + ";\n";
        }
        s += "uniform vec4 uVsConst[" + N(kVertexConstCount) + "];\nuniform vec4 uViewport;\n";
        s += "out vec4 vDiffuse;\nout vec4 vSpecular;\nout float vFog;\nout float vDepth;\n";
        // All eight coordinates are always declared and later written, so any pixel shader's vTex
        // inputs link.
        for (uint32_t i = 0; i < kVertexTexCoordOutCount; ++i) s += "out vec4 vTex" + N(i) + ";\n";
    } else {
        s += "in vec4 vDiffuse;\nin vec4 vSpecular;\nin float vFog;\nin float vDepth;\n";
        for (uint32_t i = 0; i < 8; ++i)
            if (out->texCoords & (1u << i)) s += "in vec4 vTex" + N(i) + ";\n";
        for (uint32_t i = 0; i < kPixelSamplerCount; ++i) {
            if (!(out->samplers & (1u << i))) continue;
            const TextureType t = out->samplerTypes[i];
            // Unknown and 2D both declare sampler2D.
            const char* type = t == TextureType::Cube ? "samplerCube" : t == TextureType::Volume ? "sampler3D" : "sampler2D";
            s += std::string("uniform ") + type + " uSampler" + N(i) + ";\n";
        }
        s += "uniform vec4 uPsConst[" + N(m_p.major == 2 ? kPixelConstCount20 : kPixelConstCount1x) + "];\n"
             "uniform int uFogMode;\nuniform vec4 uFogParams;\nuniform vec4 uFogColor;\n"
             "uniform int uAlphaFunc;\nuniform float uAlphaRef;\nout vec4 fragColor;\n";
    }
    for (const auto& [n, v] : m_defs)
        s += "const vec4 d" + N(n) + " = vec4(" + FloatText(v[0]) + ", " + FloatText(v[1]) + ", " + FloatText(v[2]) +
             ", " + FloatText(v[3]) + ");\n";
    // Def registers are checked first so relative reads see def values as direct reads do.
    if (m_relative) {
        // Out-of-range constant reads give zero, as the device's relative addressing does.
        s += "vec4 cRel(int i) {\n";
        for (const auto& [n, v] : m_defs) s += "    if (i == " + N(n) + ") return d" + N(n) + ";\n";
        s += "    return i >= 0 && i < " + N(kVertexConstCount) + " ? uVsConst[i] : vec4(0.0);\n}\n";
    }
    // Emitted only when the body uses it; the specular power is clamped to ±128, and z is y^power
    // only when x and y are both positive.
    if (body.find("litOf(") != std::string::npos)
        s += "vec4 litOf(vec4 s) {\n    float p = clamp(s.w, -128.0, 128.0);\n"
             "    return vec4(1.0, max(s.x, 0.0), s.x > 0.0 && s.y > 0.0 ? pow(s.y, p) : 0.0, 1.0);\n}\n";
    // Alpha is scaled to 0-255 and rounded, e.g. 0.5 gives floor(128.0) = 128. Function 1 never
    // passes, and 8 or 0 always passes.
    if (!m_vertex)
        s += "bool alphaPasses(float alpha) {\n    float a = floor(clamp(alpha, 0.0, 1.0) * 255.0 + 0.5);\n"
             "    switch (uAlphaFunc) {\n    case 1: return false;\n    case 2: return a < uAlphaRef;\n"
             "    case 3: return a == uAlphaRef;\n    case 4: return a <= uAlphaRef;\n    case 5: return a > uAlphaRef;\n"
             "    case 6: return a != uAlphaRef;\n    case 7: return a >= uAlphaRef;\n    default: return true;\n    }\n}\n";
    s += "void main() {\n";
    // Vertex shaders and 2.0 pixel shaders get 12 temporaries, 1.x pixel shaders get 6, all
    // starting at zero.
    for (uint32_t i = 0; i < (m_vertex ? kVertexTempCount : (m_p.major == 2 ? 12u : 6u)); ++i)
        s += "    vec4 r" + N(i) + " = vec4(0.0);\n";
    if (m_vertex) {
        // Declared when relative reads or a0 writes appear, found by searching the body text.
        if (m_relative || body.find("a0.") != std::string::npos) s += "    ivec4 a0 = ivec4(0);\n";
        // These defaults are what an unwritten output keeps: position w = 1, white diffuse, black
        // specular, fog 1, coordinates (0,0,0,1).
        s += "    vec4 oPos = vec4(0.0, 0.0, 0.0, 1.0);\n    vec4 oFog = vec4(1.0);\n"
             "    vec4 oD0 = vec4(1.0);\n    vec4 oD1 = vec4(0.0);\n";
        for (uint32_t i = 0; i < kVertexTexCoordOutCount; ++i) s += "    vec4 oT" + N(i) + " = vec4(0.0, 0.0, 0.0, 1.0);\n";
    } else {
        s += "    vec4 v0 = vDiffuse;\n    vec4 v1 = vSpecular;\n";
        if (PixelOneX())
            for (uint32_t i = 0; i < 4; ++i) s += "    vec4 t" + N(i) + " = vec4(0.0);\n";
        // 1.x pixel shaders have no oC0; their result is r0.
        if (m_p.major == 2) s += "    vec4 oC0 = vec4(0.0);\n";
    }
    s += body;
    if (m_vertex) {
        // One pixel is 2/width in normalised x, so adding w/width shifts by half a pixel. Negating
        // y puts rows top first, and 2z - w maps depth 0..1 to -w..w. vDepth keeps w for pixel
        // fog.
        s += "    gl_Position = vec4(oPos.x + oPos.w / uViewport.z, -oPos.y + oPos.w / uViewport.w,\n"
             "                       2.0 * oPos.z - oPos.w, oPos.w);\n"
             "    vDiffuse = clamp(oD0, 0.0, 1.0);\n    vSpecular = clamp(oD1, 0.0, 1.0);\n"
             "    vFog = oFog.x;\n    vDepth = oPos.w;\n";
        for (uint32_t i = 0; i < kVertexTexCoordOutCount; ++i) s += "    vTex" + N(i) + " = oT" + N(i) + ";\n";
    } else {
        s += m_p.major == 2 ? "    vec4 color = oC0;\n" : "    vec4 color = clamp(r0, 0.0, 1.0);\n";
        // Linear fog is (end - z)/(end - start), e.g. start 10, end 110, z 60 gives 0.5. f = 1
        // keeps the colour and f = 0 gives the fog colour.
        s += "    if (uFogMode != 0) {\n        float z = abs(vDepth);\n        float f = vFog;\n"
             "        if (uFogMode == 2) f = (uFogParams.y - z) / (uFogParams.y - uFogParams.x);\n"
             "        if (uFogMode == 3) f = exp(-z * uFogParams.z);\n"
             "        if (uFogMode == 4) f = exp(-pow(z * uFogParams.z, 2.0));\n"
             "        color.rgb = mix(uFogColor.rgb, color.rgb, clamp(f, 0.0, 1.0));\n    }\n"
             "    if (!alphaPasses(color.a)) discard;\n    fragColor = color;\n";
    }
    s += "}\n";
    out->glsl = std::move(s);
    return true;
}

} // namespace

// Builds into a local so *out is left unchanged when translation fails.
bool TranslateShader(const ShaderProgram& program, TranslatedShader* out, std::string* error) {
    TranslatedShader result;
    Translator t(program);
    if (!t.Run(&result, error)) return false;
    *out = std::move(result);
    return true;
}

} // namespace plat::gfx
