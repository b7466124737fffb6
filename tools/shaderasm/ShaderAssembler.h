#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Assembles the text form of a vertex or pixel shader into its token stream.
//
// One instruction per line; ';' or "//" starts a comment. The first instruction is the version (vs_1_1,
// vs_2_0, ps_1_1 ... ps_1_4, ps_2_0). Then, for example:
//   dcl_position v0            dcl_texcoord1 v8          dcl t0         dcl_2d s0
//   def c0, 1.0, 0.5, 0, 765.01
//   m4x4 oPos, r0, c1          mad r0.xy, v8, v8.z, r0   dp4 r1.x, v0, c[a0.x + 27]
//   tex t0                     texld r0, t0, s0          mul_sat r0, r0_bx2, 1-t1.a
//   +mov r0.a, t0              (co-issued with the instruction before it)
// Destination: register, optional write mask (.xyzw or .rgba letters). Source: optional '-', optional "1-",
// register, optional _bias, _bx2 or _x2, optional swizzle of one (replicated) to four letters.
// Instruction suffixes: _sat, _pp, _x2, _x4, _x8, _d2, _d4, _d8.
namespace shaderasm {

// False with "line N: reason" in *error when the text is not a program we can assemble.
bool Assemble(const std::string& text, std::vector<uint32_t>* tokens, std::string* error);

} // namespace shaderasm
