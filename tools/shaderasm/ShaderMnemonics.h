#pragma once
#include "platform/gfx/ShaderBytecode.h"
#include <string>

// The instruction names of the text form, shared by the assembler and the disassembler. Two opcodes are
// spelt by version: 66 is "tex" in pixel shaders 1.1-1.3 and "texld" later; 64 is "texcoord", then "texcrd".
namespace shaderasm {

struct ShaderVersion {
    plat::gfx::ShaderKind kind = plat::gfx::ShaderKind::Vertex;
    uint32_t major = 0, minor = 0;
};

// The name of an opcode, or null when the text form has none.
const char* MnemonicOf(plat::gfx::ShaderOp op, const ShaderVersion& version);

// The opcode of a name; false when the name is not an instruction.
bool OpcodeOf(const std::string& name, const ShaderVersion& version, plat::gfx::ShaderOp* op);

// "vs_1_1" and the like; false for any other word.
bool ParseVersion(const std::string& word, ShaderVersion* version);
std::string VersionText(const ShaderVersion& version);

} // namespace shaderasm
