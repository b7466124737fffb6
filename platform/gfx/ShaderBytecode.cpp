/*
 * Decodes a Direct3D 9 shader token stream into a ShaderProgram: vertex versions 1.1 and 2.0, and
 * pixel versions 1.1 to 1.4 and 2.0. Anything outside the subset the layer runs is rejected.
 * DecodeShaderFile turns bytes into tokens, DecodeShader runs a Decoder over them, and
 * Decoder::Run reads the version token, chooses a Profile, then reads instructions up to the end
 * token, skipping comments. Instruction reads each parameter with ReadDest and ReadSource and
 * checks it against the profile's register counts, modifiers and opcode table. Decoding stops at
 * the first failure with a message naming the token position, and the output is written only when
 * the whole stream passes.
 */
#include "platform/gfx/ShaderBytecode.h"
#include "platform/core/ByteIO.h"
#include <cstring>

namespace plat::gfx {

namespace {

// The versions we take, each with its own register files and instruction set.
enum class Profile { Vs11, Vs20, Ps1x, Ps14, Ps20 };

// One row of the arithmetic table: the opcode, how many source parameters follow the destination,
// and the versions that accept it.
struct OpRule {
    ShaderOp op;
    uint8_t sources;
    uint8_t profiles;   // bit per Profile
};

// Bit(Profile::Ps14) is 1 << 3, which is 8. kAll below covers all five versions, 0x1F.
constexpr uint8_t Bit(Profile p) { return static_cast<uint8_t>(1u << static_cast<int>(p)); }
constexpr uint8_t kVs = Bit(Profile::Vs11) | Bit(Profile::Vs20);
constexpr uint8_t kPs1 = Bit(Profile::Ps1x) | Bit(Profile::Ps14);
constexpr uint8_t kAllPs = kPs1 | Bit(Profile::Ps20);
constexpr uint8_t kVs20 = Bit(Profile::Vs20);
constexpr uint8_t kPs20 = Bit(Profile::Ps20);
constexpr uint8_t kAll = kVs | kAllPs;

// Arithmetic instructions: one destination and this many sources. The texture instructions, dcl, def and
// phase have layouts of their own and are checked apart.
constexpr OpRule kArithmetic[] = {
    {ShaderOp::Mov, 1, kAll},         {ShaderOp::Add, 2, kAll},         {ShaderOp::Sub, 2, kAll},
    {ShaderOp::Mad, 3, kAll},         {ShaderOp::Mul, 2, kAll},         {ShaderOp::Rcp, 1, kVs | kPs20},
    {ShaderOp::Rsq, 1, kVs | kPs20},  {ShaderOp::Dp3, 2, kAll},         {ShaderOp::Dp4, 2, kAll},
    {ShaderOp::Min, 2, kVs | kPs20},  {ShaderOp::Max, 2, kVs | kPs20},  {ShaderOp::Slt, 2, kVs},
    {ShaderOp::Sge, 2, kVs},          {ShaderOp::Exp, 1, kVs | kPs20},  {ShaderOp::Log, 1, kVs | kPs20},
    {ShaderOp::Lit, 1, kVs},          {ShaderOp::Dst, 2, kVs},          {ShaderOp::Lrp, 3, kAllPs | kVs20},
    {ShaderOp::Frc, 1, kVs | kPs20},  {ShaderOp::M4x4, 2, kVs | kPs20}, {ShaderOp::M4x3, 2, kVs | kPs20},
    {ShaderOp::M3x4, 2, kVs | kPs20}, {ShaderOp::M3x3, 2, kVs | kPs20}, {ShaderOp::M3x2, 2, kVs | kPs20},
    {ShaderOp::Pow, 2, kVs20 | kPs20}, {ShaderOp::Crs, 2, kVs20 | kPs20}, {ShaderOp::Abs, 1, kVs20 | kPs20},
    {ShaderOp::Nrm, 1, kVs20 | kPs20}, {ShaderOp::Mova, 1, kVs20},     {ShaderOp::Cnd, 3, kPs1},
    {ShaderOp::Cmp, 3, kAllPs},       {ShaderOp::Dp2Add, 3, kPs20},
};

// Linear search of the table. It returns nullptr for an opcode not listed, which Instruction
// rejects.
const OpRule* FindArithmetic(uint32_t op) {
    for (const OpRule& r : kArithmetic)
        if (static_cast<uint32_t>(r.op) == op) return &r;
    return nullptr;
}

// Gives how many consecutive registers a matrix instruction reads from its second source. For
// example, m4x4 with c10 reads c10 to c13. Every other instruction gets 1.
uint32_t MatrixRows(ShaderOp op) {
    switch (op) {
    case ShaderOp::M4x4: case ShaderOp::M3x4: return 4;
    case ShaderOp::M4x3: case ShaderOp::M3x3: return 3;
    case ShaderOp::M3x2: return 2;
    default: return 1;
    }
}

// Walks the tokens with one cursor, m_pos. The profile set by Run governs every later check, so
// the version must be read before any instruction.
class Decoder {
public:
    Decoder(const uint32_t* tokens, size_t count, std::string* error) : m_t(tokens), m_n(count), m_error(error) {}

    bool Run(ShaderProgram* out);

private:
    // Returns false so it can end any check. The position in the message is the cursor after the
    // last token read.
    bool Fail(const std::string& why) {
        if (m_error) *m_error = why + " (token " + std::to_string(m_pos) + ")";
        return false;
    }
    // Returns false at the end of the stream without moving the cursor.
    bool Next(uint32_t* token) {
        if (m_pos >= m_n) return false;
        *token = m_t[m_pos++];
        return true;
    }
    bool ReadDest(DestParam* d);
    bool ReadSource(SourceParam* s);
    bool CheckDest(const DestParam& d, ShaderOp op);
    bool CheckSource(const SourceParam& s);
    bool Instruction(uint32_t token, ShaderInstruction* ins);
    bool TextureInstruction(ShaderInstruction* ins);
    bool Declaration(ShaderInstruction* ins);
    bool CheckDeclaredReads(const ShaderProgram& program);

    uint32_t ConstCount() const {
        switch (m_profile) {
        case Profile::Vs11: case Profile::Vs20: return kVertexConstCount;
        case Profile::Ps20: return kPixelConstCount20;
        default: return kPixelConstCount1x;
        }
    }
    // ps 1.1 to 1.3 have two temporaries and ps 1.4 has six. The 2.0 pixel profile shares the
    // vertex count.
    uint32_t TempCount() const {
        switch (m_profile) {
        case Profile::Ps1x: return 2;
        case Profile::Ps14: return 6;
        default: return kVertexTempCount;
        }
    }
    // Counts t registers: four, six, and eight for 2.0.
    uint32_t TextureCount() const {
        switch (m_profile) {
        case Profile::Ps1x: return 4;
        case Profile::Ps14: return 6;
        default: return 8;
        }
    }
    bool IsVertex() const { return m_profile == Profile::Vs11 || m_profile == Profile::Vs20; }

    const uint32_t* m_t;
    size_t m_n;
    // Index of the next token to read.
    size_t m_pos = 0;
    std::string* m_error;
    Profile m_profile = Profile::Vs11;
};

// Reads one destination token without checking it against the profile. Callers do that check:
// through CheckDest for arithmetic instructions, and by hand for dcl, def and texture
// instructions.
bool Decoder::ReadDest(DestParam* d) {
    uint32_t t;
    if (!Next(&t)) return Fail("destination parameter missing");
    if (!(t & kParamBit)) return Fail("destination parameter token without its marker bit");
    if (t & kRelativeBit) return Fail("relative addressing of a destination");
    d->number = static_cast<uint16_t>(t & kRegNumberMask);
    // The register type is split over two fields, three low bits and two high bits, joined into
    // one five-bit number.
    d->type = static_cast<RegType>(((t >> kRegTypeShift) & 7) | ((t >> kRegTypeShift2) & 0x18));
    d->writeMask = static_cast<uint8_t>((t >> kWriteMaskShift) & 0xF);
    d->resultMods = static_cast<uint8_t>((t >> kResultModShift) & 0xF);
    const uint32_t shift = (t >> kShiftShift) & 0xF;
    // The shift is a 4-bit two's-complement value, so 0xF decodes as -1 and 0x3 as 3.
    d->shift = static_cast<int8_t>(shift >= 8 ? static_cast<int>(shift) - 16 : static_cast<int>(shift));
    return true;
}

bool Decoder::ReadSource(SourceParam* s) {
    uint32_t t;
    if (!Next(&t)) return Fail("source parameter missing");
    if (!(t & kParamBit)) return Fail("source parameter token without its marker bit");
    s->number = static_cast<uint16_t>(t & kRegNumberMask);
    s->type = static_cast<RegType>(((t >> kRegTypeShift) & 7) | ((t >> kRegTypeShift2) & 0x18));
    s->swizzle = static_cast<uint8_t>((t >> kSwizzleShift) & 0xFF);
    const uint32_t mod = (t >> kSourceModShift) & 0xF;
    s->mod = static_cast<SourceMod>(mod);
    s->relative = (t & kRelativeBit) != 0;
    s->relComponent = 0;
    // Relative addressing is allowed only on vertex constants. In vs 2.0 a second token names the
    // address register and which of its components is used. vs 1.1 has no such token, and
    // relComponent stays 0.
    if (s->relative) {
        if (!IsVertex() || s->type != RegType::Const) return Fail("relative addressing outside the vertex constants");
        if (m_profile == Profile::Vs20) {
            uint32_t a;
            if (!Next(&a)) return Fail("relative address token missing");
            const uint32_t type = ((a >> kRegTypeShift) & 7) | ((a >> kRegTypeShift2) & 0x18);
            if (!(a & kParamBit) || type != static_cast<uint32_t>(RegType::Addr) || (a & kRegNumberMask) != 0)
                return Fail("relative address is not a0");
            s->relComponent = static_cast<uint8_t>((a >> kSwizzleShift) & 3);
        }
    }
    return CheckSource(*s);
}

// Checks the register number against the profile's count for its type, then checks the modifier.
bool Decoder::CheckSource(const SourceParam& s) {
    const uint32_t n = s.number;
    bool ok = false;
    switch (s.type) {
    case RegType::Temp: ok = n < TempCount(); break;
    // Pixel shaders have only the two inputs v0 and v1.
    case RegType::Input: ok = n < (IsVertex() ? kVertexInputCount : 2); break;
    // A relative constant passes here, and its base is checked on the next line. So in c[a0 + n],
    // n must be in range while the offset is left to run time.
    case RegType::Const: ok = s.relative || n < ConstCount(); break;
    case RegType::Addr: ok = !IsVertex() && n < TextureCount(); break;   // t#; a0 is never read directly
    case RegType::Sampler: ok = m_profile == Profile::Ps20 && n < kPixelSamplerCount; break;
    default: break;
    }
    if (s.relative && n >= ConstCount()) return Fail("relative constant base c" + std::to_string(n) + " out of range");
    if (!ok) return Fail("source register type " + std::to_string(static_cast<int>(s.type)) + " number " +
                         std::to_string(n) + " not available in this version");
    bool modOk;
    // Bias, sign and complement belong to pixel 1.x, and x2 to 1.4 only. Any modifier not listed
    // here fails.
    switch (s.mod) {
    case SourceMod::None: case SourceMod::Neg: modOk = true; break;
    case SourceMod::Bias: case SourceMod::BiasNeg: case SourceMod::Sign: case SourceMod::SignNeg:
    case SourceMod::Comp:
        modOk = m_profile == Profile::Ps1x || m_profile == Profile::Ps14;
        break;
    case SourceMod::X2: case SourceMod::X2Neg: modOk = m_profile == Profile::Ps14; break;
    default: modOk = false; break;
    }
    if (!modOk) return Fail("source modifier " + std::to_string(static_cast<int>(s.mod)) + " not supported");
    return true;
}

bool Decoder::CheckDest(const DestParam& d, ShaderOp op) {
    const uint32_t n = d.number;
    bool ok = false;
    switch (d.type) {
    case RegType::Temp: ok = n < TempCount(); break;
    case RegType::Addr:
        // a0 is written only by mov in vs 1.1 and only by mova in vs 2.0. In pixel shaders the
        // same type code is a t register, which is writable only in ps 1.1 to 1.3.
        if (IsVertex()) ok = n == 0 && (op == (m_profile == Profile::Vs11 ? ShaderOp::Mov : ShaderOp::Mova));
        else ok = m_profile == Profile::Ps1x && n < TextureCount();
        break;
    case RegType::RastOut: ok = IsVertex() && (n == kRastPosition || n == kRastFog); break;
    case RegType::AttrOut: ok = IsVertex() && n < 2; break;
    case RegType::TexCrdOut: ok = IsVertex() && n < kVertexTexCoordOutCount; break;
    case RegType::ColorOut: ok = m_profile == Profile::Ps20 && n == 0; break;
    default: break;
    }
    if (!ok) return Fail("destination register type " + std::to_string(static_cast<int>(d.type)) + " number " +
                         std::to_string(n) + " not available in this version");
    if (op == ShaderOp::Mova && d.type != RegType::Addr) return Fail("mova writes only a0");
    if (d.writeMask == 0) return Fail("empty write mask");
    // Vertex shaders take no result modifier or shift. Pixel shaders may saturate or mark partial
    // precision, and 1.x may also shift between -3 and 3.
    if (IsVertex() && (d.resultMods != 0 || d.shift != 0)) return Fail("result modifier in a vertex shader");
    if (d.resultMods & ~(kResultSaturate | kResultPartialPrecision)) return Fail("result modifier not supported");
    if (d.shift != 0 && m_profile == Profile::Ps20) return Fail("result shift in a 2.0 pixel shader");
    if (d.shift > 3 || d.shift < -3) return Fail("result shift out of range");
    return true;
}

// A dcl is a usage or texture-type token followed by the declared register; pixel 1.x has no dcl.
bool Decoder::Declaration(ShaderInstruction* ins) {
    if (m_profile == Profile::Ps1x || m_profile == Profile::Ps14) return Fail("dcl in a 1.x pixel shader");
    uint32_t t;
    if (!Next(&t)) return Fail("declaration token missing");
    if (!(t & kParamBit)) return Fail("declaration token without its marker bit");
    if (!ReadDest(&ins->dest)) return false;
    ins->hasDest = true;
    const DestParam& d = ins->dest;
    // Only partial precision may mark a declaration.
    if (d.resultMods & ~kResultPartialPrecision || d.shift) return Fail("modifier on a declaration");
    if (d.writeMask == 0) return Fail("empty write mask");
    // A vertex dcl names an input together with its usage and usage index.
    if (IsVertex()) {
        if (d.type != RegType::Input || d.number >= kVertexInputCount) return Fail("vertex declaration of a non-input register");
        const uint32_t usage = t & kUsageMask;
        if (usage > static_cast<uint32_t>(DeclUsage::Sample)) return Fail("unknown declaration usage");
        ins->usage = static_cast<DeclUsage>(usage);
        ins->usageIndex = static_cast<uint8_t>((t >> kUsageIndexShift) & kUsageIndexMask);
        return true;
    }
    // A pixel dcl of a sampler must give a 2D, cube or volume type.
    if (d.type == RegType::Sampler) {
        if (d.number >= kPixelSamplerCount) return Fail("sampler number out of range");
        const uint32_t type = (t >> kTextureTypeShift) & kTextureTypeMask;
        if (type != static_cast<uint32_t>(TextureType::Tex2D) && type != static_cast<uint32_t>(TextureType::Cube) &&
            type != static_cast<uint32_t>(TextureType::Volume))
            return Fail("sampler declaration without a texture type");
        ins->textureType = static_cast<TextureType>(type);
        return true;
    }
    // Otherwise only v0, v1 and t registers may be declared.
    if ((d.type == RegType::Input && d.number < 2) || (d.type == kTextureReg && d.number < TextureCount())) return true;
    return Fail("pixel declaration of register type " + std::to_string(static_cast<int>(d.type)));
}

// Each version lays out texture instructions its own way. In ps 1.1 to 1.3 they carry only a t
// destination. In 1.4, texkill takes t or r, and texld and texcrd write r from one plain t or r
// source. In 2.0, texkill takes t or r, and texld writes r from coordinates and a sampler.
bool Decoder::TextureInstruction(ShaderInstruction* ins) {
    if (IsVertex()) return Fail("texture instruction in a vertex shader");
    if (!ReadDest(&ins->dest)) return false;
    ins->hasDest = true;
    DestParam& d = ins->dest;
    if (d.resultMods & ~kResultPartialPrecision || d.shift) return Fail("modifier on a texture instruction");
    if (ins->controls != 0) return Fail("projected or biased texture lookup not supported");
    const bool tReg = d.type == kTextureReg && d.number < TextureCount();
    const bool rReg = d.type == RegType::Temp && d.number < TempCount();
    switch (m_profile) {
    case Profile::Ps1x:
        if (!tReg) return Fail("texture instruction writes a t register in this version");
        return true;
    case Profile::Ps14:
        if (ins->op == ShaderOp::TexKill) {
            if (!tReg && !rReg) return Fail("texkill of a register that is neither t nor r");
            return true;
        }
        if (!rReg) return Fail("texld and texcrd write an r register");
        ins->sourceCount = 1;
        if (!ReadSource(&ins->src[0])) return false;
        if ((ins->src[0].type != kTextureReg && ins->src[0].type != RegType::Temp) || ins->src[0].mod != SourceMod::None)
            return Fail("texld and texcrd read a t or r register without modifier");
        return true;
    default:
        if (ins->op == ShaderOp::TexCoord) return Fail("texcoord in a 2.0 pixel shader");
        if (ins->op == ShaderOp::TexKill) {
            if (!tReg && !rReg) return Fail("texkill of a register that is neither t nor r");
            return true;
        }
        if (!rReg) return Fail("texld writes an r register");
        ins->sourceCount = 2;
        if (!ReadSource(&ins->src[0]) || !ReadSource(&ins->src[1])) return false;
        if (ins->src[0].type != kTextureReg && ins->src[0].type != RegType::Temp)
            return Fail("texld coordinates from a register that is neither t nor r");
        if (ins->src[1].type != RegType::Sampler) return Fail("texld without a sampler");
        return true;
    }
}

// Decodes one instruction after its opcode token. start marks where its parameters begin, so the
// 2.0 length field can be compared with the tokens actually read.
bool Decoder::Instruction(uint32_t token, ShaderInstruction* ins) {
    const uint32_t op = token & kOpcodeMask;
    ins->op = static_cast<ShaderOp>(op);
    ins->controls = static_cast<uint8_t>((token >> kControlShift) & kControlMask);
    ins->coissue = (token & kCoissueBit) != 0;
    // Co-issued pairs exist only in pixel 1.x.
    if (ins->coissue && m_profile != Profile::Ps1x && m_profile != Profile::Ps14)
        return Fail("co-issue outside a 1.x pixel shader");
    if (token & (1u << 28)) return Fail("predicated instruction not supported");
    const size_t start = m_pos;
    bool ok;
    switch (ins->op) {
    case ShaderOp::Nop: ok = true; break;
    case ShaderOp::Phase:
        // Fail returns false, so this is true in ps 1.4 and fails with a reason elsewhere.
        ok = m_profile == Profile::Ps14 || Fail("phase outside a 1.4 pixel shader");
        break;
    case ShaderOp::Dcl: ok = Declaration(ins); break;
    // def reads a constant register, then four raw tokens copied bit for bit into its values.
    case ShaderOp::Def: {
        ok = ReadDest(&ins->dest);
        ins->hasDest = true;
        if (ok && (ins->dest.type != RegType::Const || ins->dest.number >= ConstCount()))
            ok = Fail("def of a register that is not a constant");
        for (int i = 0; ok && i < 4; ++i) {
            uint32_t v;
            if (!Next(&v)) { ok = Fail("def values missing"); break; }
            std::memcpy(&ins->values[i], &v, 4);
        }
        break;
    }
    case ShaderOp::Tex: case ShaderOp::TexCoord: case ShaderOp::TexKill:
        if (ins->op == ShaderOp::TexKill && ins->controls) return Fail("texkill with controls");
        ok = TextureInstruction(ins);
        break;
    default: {
        const OpRule* rule = FindArithmetic(op);
        if (!rule || !(rule->profiles & Bit(m_profile)))
            return Fail("instruction " + std::to_string(op) + " not supported in this version");
        if (ins->controls) return Fail("instruction controls not supported");
        ok = ReadDest(&ins->dest) && CheckDest(ins->dest, ins->op);
        ins->hasDest = true;
        ins->sourceCount = rule->sources;
        for (uint8_t i = 0; ok && i < rule->sources; ++i) ok = ReadSource(&ins->src[i]);
        // Matrix instructions read rows beyond src[1], so the last row must fit: m3x3 from c20
        // needs c22 within the constant count. Only constants and temporaries qualify, with no
        // relative addressing or modifier, since the limit is 0 for any other type.
        if (ok && MatrixRows(ins->op) > 1) {
            const SourceParam& m = ins->src[1];
            const uint32_t last = m.number + MatrixRows(ins->op) - 1;
            const uint32_t limit = m.type == RegType::Const ? ConstCount() : m.type == RegType::Temp ? TempCount() : 0;
            if (m.relative || last >= limit || m.mod != SourceMod::None)
                ok = Fail("matrix rows out of range");
        }
        // vs 1.1 writes a0 only through x, which is mask 1.
        if (ok && ins->dest.type == RegType::Addr && IsVertex() && ins->dest.writeMask != 1 && m_profile == Profile::Vs11)
            ok = Fail("a0 is written through its x component only");
        break;
    }
    }
    if (!ok) return false;
    // Only 2.0 tokens carry an instruction length. For example, mad with a destination and three
    // plain sources must declare 4, and each relative source in vs 2.0 adds one address token.
    if (m_profile == Profile::Vs20 || m_profile == Profile::Ps20) {
        const uint32_t length = (token >> kLengthShift) & kLengthMask;
        if (length != m_pos - start) return Fail("instruction length does not match its parameters");
    }
    return true;
}

// Inputs must be declared before a 2.0 pixel shader or any vertex shader reads them.
bool Decoder::CheckDeclaredReads(const ShaderProgram& program) {
    if (m_profile == Profile::Ps1x || m_profile == Profile::Ps14) return true;
    // One bit per register number for each kind. Instructions are walked in order, so a dcl covers
    // only the reads after it. A dcl that is neither an input nor a t register can only be a
    // sampler, as Declaration allows nothing else.
    uint32_t inputs = 0, textures = 0, samplers = 0;
    for (const ShaderInstruction& ins : program.instructions) {
        if (ins.op == ShaderOp::Dcl) {
            const uint32_t bit = 1u << ins.dest.number;
            if (ins.dest.type == RegType::Input) inputs |= bit;
            else if (ins.dest.type == kTextureReg) textures |= bit;
            else samplers |= bit;
            continue;
        }
        for (uint8_t i = 0; i < ins.sourceCount; ++i) {
            const SourceParam& s = ins.src[i];
            if (s.type != RegType::Input && s.type != kTextureReg && s.type != RegType::Sampler) continue;
            const uint32_t bit = 1u << s.number;
            if ((s.type == RegType::Input && !(inputs & bit)) || (s.type == kTextureReg && !(textures & bit)) ||
                (s.type == RegType::Sampler && !(samplers & bit))) {
                // Sets the message directly, so it carries no token position.
                if (m_error) *m_error = "register read before its declaration";
                return false;
            }
        }
    }
    return true;
}

// Reads the version token and chooses the profile, then decodes instructions until the end token.
bool Decoder::Run(ShaderProgram* out) {
    uint32_t version;
    if (!Next(&version)) return Fail("empty shader");
    // The high half tells vertex from pixel, byte 1 holds the major version and byte 0 the minor,
    // so 0xFFFF0104 is pixel 1.4.
    const uint32_t major = (version >> 8) & 0xFF, minor = version & 0xFF;
    switch (version & 0xFFFF0000u) {
    case 0xFFFE0000u:
        out->kind = ShaderKind::Vertex;
        if (major == 1 && minor == 1) m_profile = Profile::Vs11;
        else if (major == 2 && minor == 0) m_profile = Profile::Vs20;
        else return Fail("vertex shader version " + std::to_string(major) + "." + std::to_string(minor) + " not supported");
        break;
    case 0xFFFF0000u:
        out->kind = ShaderKind::Pixel;
        if (major == 1 && minor >= 1 && minor <= 3) m_profile = Profile::Ps1x;
        else if (major == 1 && minor == 4) m_profile = Profile::Ps14;
        else if (major == 2 && minor == 0) m_profile = Profile::Ps20;
        else return Fail("pixel shader version " + std::to_string(major) + "." + std::to_string(minor) + " not supported");
        break;
    default: return Fail("not a shader version token");
    }
    out->major = static_cast<uint8_t>(major);
    out->minor = static_cast<uint8_t>(minor);
    out->instructions.clear();
    uint32_t token;
    while (Next(&token)) {
        if (token == kShaderEndToken) {
            // tokenCount includes the end token, so it is the length of the shader that was used.
            out->tokenCount = m_pos;
            return CheckDeclaredReads(*out);
        }
        // Comments carry their length in tokens and are skipped whole. The length is checked
        // against what is left, so the cursor never passes the end.
        if ((token & kOpcodeMask) == kShaderCommentOpcode) {
            const size_t length = (token >> kCommentLengthShift) & kCommentLengthMask;
            if (length > m_n - m_pos) return Fail("comment runs past the end of the shader");
            m_pos += length;
            continue;
        }
        // A parameter token cannot start an instruction.
        if (token & kParamBit) return Fail("parameter token where an instruction was expected");
        if (out->instructions.size() >= kMaxShaderInstructions) return Fail("too many instructions");
        ShaderInstruction ins;
        if (!Instruction(token, &ins)) return false;
        out->instructions.push_back(ins);
    }
    return Fail("end token missing");
}

} // namespace

// Decodes into a local program, so *out keeps its old value on any failure.
bool DecodeShader(const uint32_t* tokens, size_t count, ShaderProgram* out, std::string* error) {
    if (!tokens || count == 0) {
        if (error) *error = "empty shader";
        return false;
    }
    ShaderProgram program;
    Decoder decoder(tokens, count, error);
    if (!decoder.Run(&program)) return false;
    *out = std::move(program);
    return true;
}

bool DecodeShaderFile(const uint8_t* data, size_t size, ShaderProgram* out, std::string* error) {
    // The byte size must be a multiple of four. Each four-byte group becomes one token through
    // ByteReader.
    if (size % 4 != 0) {
        if (error) *error = "shader file size is not a whole number of tokens";
        return false;
    }
    std::vector<uint32_t> tokens(size / 4);
    ByteReader r(data, size);
    for (uint32_t& t : tokens) t = r.U32();
    return DecodeShader(tokens.data(), tokens.size(), out, error);
}

} // namespace plat::gfx
