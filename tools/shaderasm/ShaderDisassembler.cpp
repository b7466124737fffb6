/*
 * Turns a decoded ShaderProgram back into assembler text. Disassemble writes the version line and
 * then one line per instruction from InstructionText. InstructionText takes the mnemonic from
 * MnemonicOf for the program's version, treats dcl and def on their own paths, and otherwise adds
 * suffixes, the destination and the sources. Operands are built by DestText and SourceText, which
 * both use RegisterText; SourceText also adds modifiers and shortens the swizzle. The version has
 * to reach every instruction because some opcode names and the Addr register prefix depend on it.
 */
#include "tools/shaderasm/ShaderDisassembler.h"
#include "tools/shaderasm/ShaderMnemonics.h"
#include <cstdio>
#include <cstdlib>

namespace shaderasm {

using namespace plat::gfx;

namespace {

const char kComponents[] = "xyzw";

std::string RegisterText(RegType type, uint32_t number, ShaderKind kind) {
    const std::string n = std::to_string(number);
    switch (type) {
    case RegType::Temp: return "r" + n;
    case RegType::Input: return "v" + n;
    case RegType::Const: return "c" + n;
    // One register type prints as "a" in vertex shaders and as "t" in pixel shaders, so the kind
    // decides the prefix.
    case RegType::Addr: return (kind == ShaderKind::Vertex ? "a" : "t") + n;
    // Only the numbers kRastPosition and kRastFog get their own names; any other number prints as
    // "oPts".
    case RegType::RastOut: return number == kRastPosition ? "oPos" : number == kRastFog ? "oFog" : "oPts";
    case RegType::AttrOut: return "oD" + n;
    case RegType::TexCrdOut: return "oT" + n;
    case RegType::ColorOut: return "oC" + n;
    case RegType::DepthOut: return "oDepth";
    case RegType::Sampler: return "s" + n;
    default: return "?" + n;
    }
}

std::string DestText(const DestParam& d, ShaderKind kind) {
    std::string s = RegisterText(d.type, d.number, kind);
    // A full mask 0xF prints no suffix. Otherwise bit i adds letter i in xyzw order, so mask 0x3
    // gives ".xy" and 0x8 gives ".w".
    if (d.writeMask != 0xF) {
        s += '.';
        for (int i = 0; i < 4; ++i)
            if (d.writeMask & (1u << i)) s += kComponents[i];
    }
    return s;
}

std::string SourceText(const SourceParam& p, ShaderKind kind) {
    // A relative source always prints as the constant file indexed by an a0 component, and p.type
    // is not used. The offset is left out when it is zero: component 0 with number 27 gives
    // "c[a0.x + 27]", and with number 0 it gives "c[a0.x]".
    std::string reg = p.relative ? "c[a0." + std::string(1, kComponents[p.relComponent]) +
                                       (p.number ? " + " + std::to_string(p.number) : "") + "]"
                                 : RegisterText(p.type, p.number, kind);
    std::string pre, post;
    switch (p.mod) {
    case SourceMod::Neg: pre = "-"; break;
    case SourceMod::Bias: post = "_bias"; break;
    case SourceMod::BiasNeg: pre = "-"; post = "_bias"; break;
    case SourceMod::Sign: post = "_bx2"; break;
    case SourceMod::SignNeg: pre = "-"; post = "_bx2"; break;
    case SourceMod::Comp: pre = "1-"; break;
    case SourceMod::X2: post = "_x2"; break;
    case SourceMod::X2Neg: pre = "-"; post = "_x2"; break;
    default: break;
    }
    std::string swz;
    if (p.swizzle != kIdentitySwizzle) {
        // Each component takes two bits, lowest first, and the value selects a letter of xyzw.
        for (int i = 0; i < 4; ++i) swz += kComponents[(p.swizzle >> (2 * i)) & 3];
        // Trailing repeats of the last letter are implied.
        while (swz.size() > 1 && swz[swz.size() - 1] == swz[swz.size() - 2]) swz.pop_back();
        swz = "." + swz;
    }
    return pre + reg + post + swz;
}

// The shortest text that reads back as the same float.
std::string FloatText(float f) {
    // Tries 1 to 9 significant digits and keeps the first text that strtof reads back to the same
    // float. For example, 0.5 stops at one digit and 765.01 stops at five; nine digits are always
    // enough for a float.
    char buf[48];
    for (int precision = 1; precision <= 9; ++precision) {
        std::snprintf(buf, sizeof(buf), "%.*g", precision, static_cast<double>(f));
        // A NaN never compares equal, so for it the loop runs to the end and buf keeps the
        // nine-digit text.
        if (std::strtof(buf, nullptr) == f) break;
    }
    return buf;
}

std::string UsageText(DeclUsage usage) {
    static const char* kUsages[] = {"position", "blendweight", "blendindices", "normal", "psize", "texcoord",
                                    "tangent", "binormal", "tessfactor", "positiont", "color", "fog", "depth", "sample"};
    const auto u = static_cast<uint32_t>(usage);
    // A usage value past the 14 names prints as "?".
    return u < 14 ? kUsages[u] : "?";
}

std::string InstructionText(const ShaderInstruction& ins, const ShaderVersion& version) {
    const ShaderKind kind = version.kind;
    // A co-issued instruction starts with '+' in front of its mnemonic.
    std::string s = ins.coissue ? "+" : "";
    const char* name = MnemonicOf(ins.op, version);
    s += name ? name : "?";
    if (ins.op == ShaderOp::Dcl) {
        if (kind == ShaderKind::Vertex) {
            // In vertex shaders the usage name follows, and the index is added only when it is
            // nonzero: texcoord with index 1 gives "dcl_texcoord1", and position with index 0
            // gives "dcl_position".
            s += "_" + UsageText(ins.usage) + (ins.usageIndex ? std::to_string(ins.usageIndex) : "");
        } else if (ins.dest.type == RegType::Sampler) {
            s += ins.textureType == TextureType::Cube ? "_cube" : ins.textureType == TextureType::Volume ? "_volume" : "_2d";
        }
        return s + " " + DestText(ins.dest, kind);
    }
    if (ins.op == ShaderOp::Def) {
        s += " " + DestText(ins.dest, kind);
        // def lists its values after the destination, each one written in the shortest text that
        // reads back exactly.
        for (float v : ins.values) s += ", " + FloatText(v);
        return s;
    }
    if (ins.dest.resultMods & kResultSaturate) s += "_sat";
    if (ins.dest.resultMods & kResultPartialPrecision) s += "_pp";
    static const char* kShifts[] = {"_d8", "_d4", "_d2", "", "_x2", "_x4", "_x8"};
    // Shifts -3 to 3 map to table index shift+3, so -1 gives "_d2", 2 gives "_x4" and 0 adds
    // nothing. A shift outside that range adds no suffix.
    if (ins.dest.shift >= -3 && ins.dest.shift <= 3) s += kShifts[ins.dest.shift + 3];
    // An instruction without a destination also prints no sources, even when sourceCount is
    // nonzero.
    if (!ins.hasDest) return s;
    s += " " + DestText(ins.dest, kind);
    for (uint8_t i = 0; i < ins.sourceCount; ++i) s += ", " + SourceText(ins.src[i], kind);
    return s;
}

} // namespace

std::string Disassemble(const ShaderProgram& program) {
    // The program holds only kind, major and minor, which are gathered here into a ShaderVersion
    // for the mnemonic lookup.
    ShaderVersion version;
    version.kind = program.kind;
    version.major = program.major;
    version.minor = program.minor;
    std::string s = VersionText(version) + "\n";
    for (const ShaderInstruction& ins : program.instructions) s += InstructionText(ins, version) + "\n";
    return s;
}

} // namespace shaderasm
