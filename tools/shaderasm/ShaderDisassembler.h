#pragma once
#include "platform/gfx/ShaderBytecode.h"
#include <string>

// The text form of a decoded program, one instruction a line, in the syntax the assembler reads: assembling
// the text gives back the same tokens (comments aside).
namespace shaderasm {

std::string Disassemble(const plat::gfx::ShaderProgram& program);

} // namespace shaderasm
