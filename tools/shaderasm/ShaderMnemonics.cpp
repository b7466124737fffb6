/*
 * Maps opcodes to instruction names and back from one shared table, so the assembler and the
 * disassembler spell every instruction alike. Tex and TexCoord are handled before the table in
 * both directions because their names depend on the version. ParseVersion and VersionText convert
 * between a version word and a ShaderVersion.
 */
#include "tools/shaderasm/ShaderMnemonics.h"

namespace shaderasm {

using plat::gfx::ShaderKind;
using plat::gfx::ShaderOp;

namespace {

struct Name {
    ShaderOp op;
    const char* text;
};

// Both directions search this table from the front and return the first match. Tex and TexCoord
// are not listed here because their names are chosen by version.
constexpr Name kNames[] = {
    {ShaderOp::Nop, "nop"},   {ShaderOp::Mov, "mov"},     {ShaderOp::Add, "add"},       {ShaderOp::Sub, "sub"},
    {ShaderOp::Mad, "mad"},   {ShaderOp::Mul, "mul"},     {ShaderOp::Rcp, "rcp"},       {ShaderOp::Rsq, "rsq"},
    {ShaderOp::Dp3, "dp3"},   {ShaderOp::Dp4, "dp4"},     {ShaderOp::Min, "min"},       {ShaderOp::Max, "max"},
    {ShaderOp::Slt, "slt"},   {ShaderOp::Sge, "sge"},     {ShaderOp::Exp, "exp"},       {ShaderOp::Log, "log"},
    {ShaderOp::Lit, "lit"},   {ShaderOp::Dst, "dst"},     {ShaderOp::Lrp, "lrp"},       {ShaderOp::Frc, "frc"},
    {ShaderOp::M4x4, "m4x4"}, {ShaderOp::M4x3, "m4x3"},   {ShaderOp::M3x4, "m3x4"},     {ShaderOp::M3x3, "m3x3"},
    {ShaderOp::M3x2, "m3x2"}, {ShaderOp::Dcl, "dcl"},     {ShaderOp::Pow, "pow"},       {ShaderOp::Crs, "crs"},
    {ShaderOp::Abs, "abs"},   {ShaderOp::Nrm, "nrm"},     {ShaderOp::Mova, "mova"},     {ShaderOp::TexKill, "texkill"},
    {ShaderOp::Cnd, "cnd"},   {ShaderOp::Def, "def"},     {ShaderOp::Cmp, "cmp"},       {ShaderOp::Dp2Add, "dp2add"},
    {ShaderOp::Phase, "phase"},
};

// True only for ps_1_0 to ps_1_3. For example, ps_1_4 and ps_2_0 are false, and vs_1_1 is false at
// any minor.
bool PixelOneX(const ShaderVersion& v) { return v.kind == ShaderKind::Pixel && v.major == 1 && v.minor < 4; }

} // namespace

const char* MnemonicOf(ShaderOp op, const ShaderVersion& version) {
    if (op == ShaderOp::Tex) return PixelOneX(version) ? "tex" : "texld";
    if (op == ShaderOp::TexCoord) return PixelOneX(version) ? "texcoord" : "texcrd";
    for (const Name& n : kNames)
        if (n.op == op) return n.text;
    return nullptr;
}

bool OpcodeOf(const std::string& name, const ShaderVersion& version, ShaderOp* op) {
    const bool oneX = PixelOneX(version);
    // Only the spelling for this version matches. In ps_1_1, "texld" is not found in the table
    // either, so OpcodeOf returns false.
    if (name == (oneX ? "tex" : "texld")) { *op = ShaderOp::Tex; return true; }
    if (name == (oneX ? "texcoord" : "texcrd")) { *op = ShaderOp::TexCoord; return true; }
    for (const Name& n : kNames) {
        if (name == n.text) {
            *op = n.op;
            return true;
        }
    }
    return false;
}

bool ParseVersion(const std::string& word, ShaderVersion* version) {
    // The word must be exactly "vs_M_N" or "ps_M_N" with single digits: "vs_10_0" fails on its
    // length. kind may already be set when a later check fails.
    if (word.size() != 6 || word[2] != '_' || word[4] != '_') return false;
    if (word.compare(0, 2, "vs") == 0) version->kind = ShaderKind::Vertex;
    else if (word.compare(0, 2, "ps") == 0) version->kind = ShaderKind::Pixel;
    else return false;
    if (word[3] < '0' || word[3] > '9' || word[5] < '0' || word[5] > '9') return false;
    // Any digit from 0 to 9 is accepted, so a word such as ps_9_9 passes without any check that
    // the version exists.
    version->major = static_cast<uint32_t>(word[3] - '0');
    version->minor = static_cast<uint32_t>(word[5] - '0');
    return true;
}

std::string VersionText(const ShaderVersion& v) {
    // The reverse of ParseVersion for single-digit versions. A major or minor of 10 or more would
    // give text that ParseVersion rejects.
    return std::string(v.kind == ShaderKind::Vertex ? "vs_" : "ps_") + std::to_string(v.major) + "_" + std::to_string(v.minor);
}

} // namespace shaderasm
