#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Compiled vertex and pixel shader programs as the device takes them: a stream of 32-bit tokens that starts
// with a version token, holds instructions (an instruction token followed by its parameter tokens) and
// comments, and ends with the end token. The numbers below are the documented ones, because the shader
// files the client loads carry them.
namespace plat::gfx {

inline constexpr uint32_t kShaderEndToken = 0x0000FFFF;
inline constexpr uint32_t kShaderCommentOpcode = 0xFFFE;

constexpr uint32_t VertexShaderVersionToken(uint32_t major, uint32_t minor) { return 0xFFFE0000u | major << 8 | minor; }
constexpr uint32_t PixelShaderVersionToken(uint32_t major, uint32_t minor) { return 0xFFFF0000u | major << 8 | minor; }

// Instruction token: opcode in bits 0-15, opcode-specific controls in bits 16-23, the number of parameter
// tokens in bits 24-27 (from version 2.0 on), co-issue in bit 30 (pixel shaders 1.x).
inline constexpr uint32_t kOpcodeMask = 0xFFFF;
inline constexpr uint32_t kControlShift = 16;
inline constexpr uint32_t kControlMask = 0xFF;
inline constexpr uint32_t kLengthShift = 24;
inline constexpr uint32_t kLengthMask = 0xF;
inline constexpr uint32_t kCoissueBit = 1u << 30;
inline constexpr uint32_t kCommentLengthShift = 16;
inline constexpr uint32_t kCommentLengthMask = 0x7FFF;

// Parameter tokens: bit 31 set; register number in bits 0-10; register type split over bits 28-30 (low
// three bits) and 11-12 (high two bits); relative addressing in bit 13.
inline constexpr uint32_t kParamBit = 1u << 31;
inline constexpr uint32_t kRegNumberMask = 0x7FF;
inline constexpr uint32_t kRegTypeShift = 28;
inline constexpr uint32_t kRegTypeShift2 = 8;   // (type << 8) & 0x1800 puts the high bits at 11-12
inline constexpr uint32_t kRelativeBit = 1u << 13;
// Destination: write mask in bits 16-19 (x, y, z, w), result modifiers in bits 20-23, shift in bits 24-27.
inline constexpr uint32_t kWriteMaskShift = 16;
inline constexpr uint32_t kResultModShift = 20;
inline constexpr uint32_t kShiftShift = 24;
// Source: swizzle in bits 16-23 (two bits per output component), modifier in bits 24-27.
inline constexpr uint32_t kSwizzleShift = 16;
inline constexpr uint32_t kSourceModShift = 24;
inline constexpr uint8_t kIdentitySwizzle = 0xE4;
// Declaration token: usage in bits 0-4 and usage index in bits 16-19; texture type in bits 27-30.
inline constexpr uint32_t kUsageMask = 0x1F;
inline constexpr uint32_t kUsageIndexShift = 16;
inline constexpr uint32_t kUsageIndexMask = 0xF;
inline constexpr uint32_t kTextureTypeShift = 27;
inline constexpr uint32_t kTextureTypeMask = 0xF;

enum class ShaderOp : uint16_t {
    Nop = 0, Mov = 1, Add = 2, Sub = 3, Mad = 4, Mul = 5, Rcp = 6, Rsq = 7, Dp3 = 8, Dp4 = 9, Min = 10, Max = 11,
    Slt = 12, Sge = 13, Exp = 14, Log = 15, Lit = 16, Dst = 17, Lrp = 18, Frc = 19, M4x4 = 20, M4x3 = 21,
    M3x4 = 22, M3x3 = 23, M3x2 = 24, Dcl = 31, Pow = 32, Crs = 33, Abs = 35, Nrm = 36, Mova = 46,
    TexCoord = 64, TexKill = 65, Tex = 66, Cnd = 80, Def = 81, Cmp = 88, Dp2Add = 90, Phase = 0xFFFD,
};

enum class RegType : uint8_t {
    Temp = 0, Input = 1, Const = 2,
    Addr = 3,        // a0 in vertex shaders; the same number is the texture register t# in pixel shaders
    RastOut = 4,     // oPos 0, oFog 1, oPts 2
    AttrOut = 5,     // oD0, oD1
    TexCrdOut = 6,   // oT0 - oT7
    ConstInt = 7, ColorOut = 8, DepthOut = 9, Sampler = 10,
};
inline constexpr RegType kTextureReg = RegType::Addr;
inline constexpr uint16_t kRastPosition = 0, kRastFog = 1, kRastPointSize = 2;

enum class DeclUsage : uint8_t {
    Position = 0, BlendWeight = 1, BlendIndices = 2, Normal = 3, PointSize = 4, TexCoord = 5, Tangent = 6,
    Binormal = 7, TessFactor = 8, PositionT = 9, Color = 10, Fog = 11, Depth = 12, Sample = 13,
};

enum class SourceMod : uint8_t {
    None = 0, Neg = 1, Bias = 2, BiasNeg = 3, Sign = 4, SignNeg = 5, Comp = 6, X2 = 7, X2Neg = 8, Dz = 9, Dw = 10,
    Abs = 11, AbsNeg = 12, Not = 13,
};

inline constexpr uint8_t kResultSaturate = 1;
inline constexpr uint8_t kResultPartialPrecision = 2;
inline constexpr uint8_t kResultCentroid = 4;

enum class TextureType : uint8_t { Unknown = 0, Tex2D = 2, Cube = 3, Volume = 4 };

struct DestParam {
    RegType type = RegType::Temp;
    uint16_t number = 0;
    uint8_t writeMask = 0xF;   // bit 0 x ... bit 3 w
    uint8_t resultMods = 0;
    int8_t shift = 0;          // -8..7: the result is scaled by 2^shift (pixel shaders 1.x)
    bool operator==(const DestParam&) const = default;
};

struct SourceParam {
    RegType type = RegType::Temp;
    uint16_t number = 0;
    uint8_t swizzle = kIdentitySwizzle;
    SourceMod mod = SourceMod::None;
    bool relative = false;      // c[a0.<relComponent> + number]
    uint8_t relComponent = 0;   // 0 x .. 3 w; always x in version 1.1
    bool operator==(const SourceParam&) const = default;
};

struct ShaderInstruction {
    ShaderOp op = ShaderOp::Nop;
    uint8_t controls = 0;
    bool coissue = false;
    bool hasDest = false;
    DestParam dest;
    uint8_t sourceCount = 0;
    SourceParam src[3];
    DeclUsage usage = DeclUsage::Position;   // dcl
    uint8_t usageIndex = 0;
    TextureType textureType = TextureType::Unknown;
    float values[4] = {};                    // def
    bool operator==(const ShaderInstruction&) const = default;
};

enum class ShaderKind : uint8_t { Vertex, Pixel };

struct ShaderProgram {
    ShaderKind kind = ShaderKind::Vertex;
    uint8_t major = 0, minor = 0;
    std::vector<ShaderInstruction> instructions;   // comments left out
    size_t tokenCount = 0;                          // tokens up to and including the end token
};

// Decodes and validates a token stream of count tokens. Versions vs_1_1, vs_2_0 and ps_1_1 to ps_2_0 with
// the instructions declared above; everything else, an out-of-range register, a parameter of the wrong kind
// or a stream without its end token is refused with a reason in *error. Nothing past count is read.
bool DecodeShader(const uint32_t* tokens, size_t count, ShaderProgram* out, std::string* error);

// The same for the bytes of a shader file (little-endian tokens).
bool DecodeShaderFile(const uint8_t* data, size_t size, ShaderProgram* out, std::string* error);

// Register counts per version, as the decoder enforces them.
inline constexpr uint32_t kVertexConstCount = 256;
inline constexpr uint32_t kVertexTempCount = 12;
inline constexpr uint32_t kVertexInputCount = 16;
inline constexpr uint32_t kVertexTexCoordOutCount = 8;
inline constexpr uint32_t kPixelConstCount20 = 32;
inline constexpr uint32_t kPixelConstCount1x = 8;
inline constexpr uint32_t kPixelSamplerCount = 16;
inline constexpr size_t kMaxShaderInstructions = 1024;   // far above what any version allows

} // namespace plat::gfx
