/*
 * Turns shader assembly text into a stream of 32-bit tokens. Assemble feeds the text line by line
 * to an Assembler, then calls Finish to append the end token. The first non-empty line must be the
 * version. It emits the version token and sets m_version, which decides which registers are
 * allowed, how relative addressing is encoded and whether instruction tokens carry a length. Each
 * later line becomes an opcode token followed by the parameter tokens that Dest, Source or
 * Declaration build. The first failure stores a message through Fail and stops the run, and the
 * caller's token vector is then left untouched.
 */
#include "tools/shaderasm/ShaderAssembler.h"
#include "tools/shaderasm/ShaderMnemonics.h"
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace shaderasm {

using namespace plat::gfx;

namespace {

// Strips leading and trailing whitespace, including a trailing '\r'. A string of only whitespace
// gives "".
std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// Splits only at commas outside brackets, so "r0, v0, c[a0.x + 27]" gives three operands. Empty
// input gives no operands, while "r0," gives {"r0", ""}, whose empty operand then fails to parse
// as a register.
std::vector<std::string> SplitOperands(const std::string& s) {
    std::vector<std::string> out;
    std::string cur;
    int depth = 0;
    for (char c : s) {
        if (c == '[') ++depth;
        if (c == ']') --depth;
        if (c == ',' && depth == 0) {
            out.push_back(Trim(cur));
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!Trim(cur).empty() || !out.empty()) out.push_back(Trim(cur));
    return out;
}

// Accepts 1 to 4 decimal digits only, so the largest value is 9999 and the sum cannot overflow. A
// sign, a space or an empty string is rejected.
bool ParseNumber(const std::string& s, uint32_t* out) {
    if (s.empty() || s.size() > 4) return false;
    uint32_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<uint32_t>(c - '0');
    }
    *out = v;
    return true;
}

// Component letters xyzw and colour letters rgba map to the same indices 0 to 3; any other
// character gives -1.
int ComponentIndex(char c) {
    switch (c) {
    case 'x': case 'r': return 0;
    case 'y': case 'g': return 1;
    case 'z': case 'b': return 2;
    case 'w': case 'a': return 3;
    default: return -1;
    }
}

// The register type is split across two fields: v = 10 puts 2 at kRegTypeShift and 8 (bits 3-4) at
// kRegTypeShift2.
uint32_t TypeBits(RegType t) {
    const uint32_t v = static_cast<uint32_t>(t);
    return ((v & 7) << kRegTypeShift) | ((v & 0x18) << kRegTypeShift2);
}

// Appends to a vector owned by the caller and keeps only the version between lines.
class Assembler {
public:
    explicit Assembler(std::vector<uint32_t>* out) : m_out(out) {}
    bool Line(const std::string& text);
    bool Finish();
    const std::string& Error() const { return m_error; }

private:
    // Always returns false, so callers can write "return Fail(...)" or "ok || Fail(...)".
    bool Fail(const std::string& why) {
        m_error = why;
        return false;
    }
    bool Register(const std::string& s, RegType* type, uint32_t* number, bool* relative, uint32_t* relComponent);
    bool Dest(const std::string& s, uint32_t mods, int32_t shift, uint32_t* token);
    bool Source(const std::string& s, std::vector<uint32_t>* tokens);
    bool Declaration(const std::string& suffix, const std::vector<std::string>& operands, std::vector<uint32_t>* params);

    std::vector<uint32_t>* m_out;
    std::string m_error;
    ShaderVersion m_version;
    bool m_haveVersion = false;
};

// Parses a bare register name with no mask or swizzle. "c[a0.x + 27]" has its spaces removed,
// which gives component 0, number 27 and relative set. The "+ n" part is optional and defaults to
// 0.
bool Assembler::Register(const std::string& s, RegType* type, uint32_t* number, bool* relative, uint32_t* relComponent) {
    *relative = false;
    *relComponent = 0;
    const bool vertex = m_version.kind == ShaderKind::Vertex;
    if (s.size() > 2 && s[0] == 'c' && s[1] == '[' && s.back() == ']') {
        // c[a0.x + n]
        std::string inner = s.substr(2, s.size() - 3);
        inner.erase(std::remove_if(inner.begin(), inner.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); }),
                    inner.end());
        if (inner.size() < 4 || inner.compare(0, 3, "a0.") != 0 || ComponentIndex(inner[3]) < 0)
            return Fail("relative address must be a0.x, a0.y, a0.z or a0.w: " + s);
        *relComponent = static_cast<uint32_t>(ComponentIndex(inner[3]));
        *number = 0;
        if (inner.size() > 4 && (inner[4] != '+' || !ParseNumber(inner.substr(5), number)))
            return Fail("bad relative offset: " + s);
        *type = RegType::Const;
        *relative = true;
        return true;
    }
    struct Prefix { const char* text; RegType type; bool vertex, pixel; };
    static const Prefix kPrefixes[] = {
        {"oPos", RegType::RastOut, true, false}, {"oFog", RegType::RastOut, true, false},
        {"oPts", RegType::RastOut, true, false}, {"oDepth", RegType::DepthOut, false, true},
        {"oD", RegType::AttrOut, true, false},   {"oT", RegType::TexCrdOut, true, false},
        {"oC", RegType::ColorOut, false, true},  {"a", RegType::Addr, true, false},
        {"r", RegType::Temp, true, true},       {"v", RegType::Input, true, true},
        {"c", RegType::Const, true, true},      {"t", kTextureReg, false, true},
        {"s", RegType::Sampler, false, true},
    };
    // The first prefix that matches and is allowed for this shader kind wins. In a vertex shader
    // "oDepth" skips its pixel-only entry, hits "oD" and fails on "epth".
    for (const Prefix& p : kPrefixes) {
        const size_t n = std::strlen(p.text);
        if (s.compare(0, n, p.text) != 0 || !(vertex ? p.vertex : p.pixel)) continue;
        *type = p.type;
        if (p.type == RegType::RastOut) {
            *number = s == "oPos" ? kRastPosition : s == "oFog" ? kRastFog : kRastPointSize;
            return s.size() == n || Fail("bad register: " + s);
        }
        if (p.type == RegType::DepthOut) {
            *number = 0;
            return s.size() == n || Fail("bad register: " + s);
        }
        // The rest must be a 1 to 4 digit number: "r12" gives 12, while "r" or "r1a" fails.
        return ParseNumber(s.substr(n), number) || Fail("bad register: " + s);
    }
    return Fail("unknown register: " + s);
}

// With no '.', the mask is all four components (0xF). Mask letters must be strictly increasing:
// ".xz" gives 0x5, while ".zx", ".xx", a bad letter (index -1) or an empty mask after the dot are
// all rejected.
bool Assembler::Dest(const std::string& s, uint32_t mods, int32_t shift, uint32_t* token) {
    const size_t dot = s.find('.');
    const std::string reg = s.substr(0, dot);
    RegType type;
    uint32_t number, relComponent;
    bool relative;
    if (!Register(reg, &type, &number, &relative, &relComponent)) return false;
    if (relative) return Fail("relative addressing of a destination: " + s);
    uint32_t mask = 0xF;
    if (dot != std::string::npos) {
        mask = 0;
        int last = -1;
        for (char c : s.substr(dot + 1)) {
            const int i = ComponentIndex(c);
            if (i <= last) return Fail("bad write mask: " + s);
            mask |= 1u << i;
            last = i;
        }
        if (mask == 0) return Fail("empty write mask: " + s);
    }
    *token = kParamBit | TypeBits(type) | (number & kRegNumberMask) | mask << kWriteMaskShift | mods << kResultModShift |
             (static_cast<uint32_t>(shift) & 0xF) << kShiftShift;
    return true;
}

// Peels the text from the outside in: first '-', then "1-", then the swizzle, then the "_mod"
// suffix. "-r1_bx2.w" gives register r1, modifier SignNeg and swizzle w.
bool Assembler::Source(const std::string& text, std::vector<uint32_t>* tokens) {
    std::string s = text;
    bool neg = false, comp = false;
    if (!s.empty() && s[0] == '-') { neg = true; s = Trim(s.substr(1)); }
    // A "1-" after a leading '-' is still accepted here; it is rejected further down.
    if (s.compare(0, 2, "1-") == 0) { comp = true; s = Trim(s.substr(2)); }
    // Swizzle after the last '.', unless that dot belongs to a relative address.
    std::string swz;
    const size_t close = s.rfind(']');
    const size_t dot = s.rfind('.');
    if (dot != std::string::npos && (close == std::string::npos || dot > close)) {
        swz = s.substr(dot + 1);
        s = s.substr(0, dot);
    }
    SourceMod mod = SourceMod::None;
    const size_t us = s.rfind('_');
    if (us != std::string::npos && (close == std::string::npos || us > close)) {
        const std::string m = s.substr(us + 1);
        s = s.substr(0, us);
        if (m == "bias") mod = neg ? SourceMod::BiasNeg : SourceMod::Bias;
        else if (m == "bx2") mod = neg ? SourceMod::SignNeg : SourceMod::Sign;
        else if (m == "x2") mod = neg ? SourceMod::X2Neg : SourceMod::X2;
        else return Fail("unknown source modifier: " + text);
        if (comp) return Fail("1- does not combine with another modifier: " + text);
    } else if (comp) {
        if (neg) return Fail("1- does not combine with '-': " + text);
        mod = SourceMod::Comp;
    } else if (neg) {
        mod = SourceMod::Neg;
    }
    uint32_t swizzle = kIdentitySwizzle;
    if (dot != std::string::npos && (close == std::string::npos || dot > close)) {
        // A short swizzle repeats its last component: ".xy" becomes x,y,y,y, which encodes as
        // 0x54, and ".w" encodes as 0xFF.
        if (swz.empty() || swz.size() > 4) return Fail("bad swizzle: " + text);
        swizzle = 0;
        int last = 0;
        for (size_t i = 0; i < 4; ++i) {
            if (i < swz.size()) {
                last = ComponentIndex(swz[i]);
                if (last < 0) return Fail("bad swizzle: " + text);
            }
            swizzle |= static_cast<uint32_t>(last) << (2 * i);
        }
    }
    RegType type;
    uint32_t number, relComponent;
    bool relative;
    if (!Register(s, &type, &number, &relative, &relComponent)) return false;
    tokens->push_back(kParamBit | TypeBits(type) | (number & kRegNumberMask) | swizzle << kSwizzleShift |
                      static_cast<uint32_t>(mod) << kSourceModShift | (relative ? kRelativeBit : 0));
    // From version 2 on, a relative source adds a second token naming a0, with the component
    // copied into all four 2-bit fields (a0.y gives 0x55). Version 1 adds no extra token and
    // allows only a0.x.
    if (relative && m_version.major >= 2)
        tokens->push_back(kParamBit | TypeBits(RegType::Addr) | (relComponent * 0x55u) << kSwizzleShift);
    else if (relative && relComponent != 0)
        return Fail("version 1.1 addresses through a0.x only: " + text);
    return true;
}

// In a vertex shader the usage code is the position of the name in kUsages, and trailing digits
// give the usage index: "texcoord1" is usage 5, index 1. A plain pixel "dcl" only sets the
// parameter bit.
bool Assembler::Declaration(const std::string& suffix, const std::vector<std::string>& operands,
                            std::vector<uint32_t>* params) {
    if (operands.size() != 1) return Fail("dcl takes one register");
    uint32_t decl = kParamBit;
    if (m_version.kind == ShaderKind::Vertex) {
        static const char* kUsages[] = {"position", "blendweight", "blendindices", "normal", "psize", "texcoord",
                                        "tangent", "binormal", "tessfactor", "positiont", "color", "fog", "depth", "sample"};
        bool found = false;
        for (uint32_t u = 0; u < 14 && !found; ++u) {
            const size_t n = std::strlen(kUsages[u]);
            if (suffix.compare(0, n, kUsages[u]) != 0) continue;
            uint32_t index = 0;
            const std::string rest = suffix.substr(n);
            // A remainder that is not a number skips to the next entry, so "positiont" passes
            // "position" and reaches its own entry.
            if (!rest.empty() && !ParseNumber(rest, &index)) continue;
            if (index > kUsageIndexMask) return Fail("usage index out of range: dcl_" + suffix);
            decl |= u | index << kUsageIndexShift;
            found = true;
        }
        if (!found) return Fail("unknown declaration usage: dcl_" + suffix);
    } else if (suffix == "2d") {
        decl |= static_cast<uint32_t>(TextureType::Tex2D) << kTextureTypeShift;
    } else if (suffix == "cube") {
        decl |= static_cast<uint32_t>(TextureType::Cube) << kTextureTypeShift;
    } else if (suffix == "volume") {
        decl |= static_cast<uint32_t>(TextureType::Volume) << kTextureTypeShift;
    } else if (!suffix.empty()) {
        return Fail("unknown declaration: dcl_" + suffix);
    }
    params->push_back(decl);
    uint32_t dest;
    if (!Dest(operands[0], 0, 0, &dest)) return false;
    params->push_back(dest);
    return true;
}

// Text after ';' or "//" is dropped and blank lines produce nothing. A leading '+' sets the
// co-issue bit.
bool Assembler::Line(const std::string& raw) {
    std::string line = raw;
    const size_t semi = line.find(';');
    if (semi != std::string::npos) line.resize(semi);
    const size_t slashes = line.find("//");
    if (slashes != std::string::npos) line.resize(slashes);
    line = Trim(line);
    if (line.empty()) return true;
    bool coissue = false;
    if (line[0] == '+') {
        coissue = true;
        line = Trim(line.substr(1));
    }
    size_t space = 0;
    while (space < line.size() && !std::isspace(static_cast<unsigned char>(line[space]))) ++space;
    const std::string word = line.substr(0, space);
    const std::vector<std::string> operands = SplitOperands(Trim(line.substr(space)));

    if (!m_haveVersion) {
        if (!ParseVersion(word, &m_version) || coissue || !operands.empty())
            return Fail("the program must start with its version (vs_1_1, ps_2_0, ...)");
        m_haveVersion = true;
        // The version token: vs_1_1 gives 0xFFFE0101 and ps_2_0 gives 0xFFFF0200.
        const uint32_t base = m_version.kind == ShaderKind::Vertex ? 0xFFFE0000u : 0xFFFF0000u;
        m_out->push_back(base | m_version.major << 8 | m_version.minor);
        return true;
    }

    std::string name = word;
    std::vector<std::string> suffixes;
    std::string declSuffix;
    // Everything after "dcl_" is kept whole as the declaration suffix. Other words are split at
    // every '_' from the right, so "mad_sat_x2" gives "mad" with {"sat", "x2"}.
    if (word.compare(0, 4, "dcl_") == 0) {
        name = "dcl";
        declSuffix = word.substr(4);
    } else {
        size_t us;
        while ((us = name.rfind('_')) != std::string::npos) {
            suffixes.insert(suffixes.begin(), name.substr(us + 1));
            name.resize(us);
        }
    }
    ShaderOp op;
    if (!OpcodeOf(name, m_version, &op)) return Fail("unknown instruction: " + word);
    uint32_t mods = 0;
    int32_t shift = 0;
    // Saturate and partial precision combine, but a later scale replaces an earlier one: "_x2_x4"
    // gives shift 2.
    for (const std::string& s : suffixes) {
        if (s == "sat") mods |= kResultSaturate;
        else if (s == "pp") mods |= kResultPartialPrecision;
        else if (s == "x2") shift = 1;
        else if (s == "x4") shift = 2;
        else if (s == "x8") shift = 3;
        else if (s == "d2") shift = -1;
        else if (s == "d4") shift = -2;
        else if (s == "d8") shift = -3;
        else return Fail("unknown instruction modifier: " + word);
    }

    std::vector<uint32_t> params;
    // Dcl and def ignore the instruction modifiers.
    if (op == ShaderOp::Dcl) {
        if (!Declaration(declSuffix, operands, &params)) return false;
    } else if (op == ShaderOp::Def) {
        if (operands.size() != 5) return Fail("def takes a register and four values");
        uint32_t dest;
        if (!Dest(operands[0], 0, 0, &dest)) return false;
        params.push_back(dest);
        for (size_t i = 1; i < 5; ++i) {
            char* end = nullptr;
            // Each value must be consumed by strtof to its last character, and its float bits are
            // stored as they are.
            const float f = std::strtof(operands[i].c_str(), &end);
            if (operands[i].empty() || *end != '\0') return Fail("bad value: " + operands[i]);
            uint32_t bits;
            std::memcpy(&bits, &f, 4);
            params.push_back(bits);
        }
    } else if (op != ShaderOp::Nop && op != ShaderOp::Phase) {
        if (operands.empty()) return Fail(word + " needs a destination");
        uint32_t dest;
        if (!Dest(operands[0], mods, shift, &dest)) return false;
        params.push_back(dest);
        // One source can add two tokens, which is why params is counted rather than the operands.
        for (size_t i = 1; i < operands.size(); ++i)
            if (!Source(operands[i], &params)) return false;
    } else if (!operands.empty()) {
        return Fail(word + " takes no operands");
    }
    uint32_t token = static_cast<uint32_t>(op);
    if (coissue) token |= kCoissueBit;
    // Only version 2 and later record the parameter count. For example, "add r0, r1, c[a0.x + 3]"
    // in vs_2_0 stores 4.
    if (m_version.major >= 2) token |= static_cast<uint32_t>(params.size() & kLengthMask) << kLengthShift;
    m_out->push_back(token);
    m_out->insert(m_out->end(), params.begin(), params.end());
    return true;
}

bool Assembler::Finish() {
    // Text with no instructions at all, even empty text, fails here.
    if (!m_haveVersion) return Fail("no version");
    m_out->push_back(kShaderEndToken);
    return true;
}

} // namespace

// Splits at '\n' and also feeds the part after the last newline, which may be empty. Line numbers
// in errors start at 1. tokens changes only on success, and error may be null.
bool Assemble(const std::string& text, std::vector<uint32_t>* tokens, std::string* error) {
    std::vector<uint32_t> out;
    Assembler a(&out);
    size_t lineNumber = 0, pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        ++lineNumber;
        if (!a.Line(text.substr(pos, end - pos))) {
            if (error) *error = "line " + std::to_string(lineNumber) + ": " + a.Error();
            return false;
        }
        pos = end + 1;
    }
    if (!a.Finish()) {
        if (error) *error = a.Error();
        return false;
    }
    *tokens = std::move(out);
    return true;
}

} // namespace shaderasm
