#pragma once
#include "platform/gfx/ShaderBytecode.h"
#include <cstdint>
#include <string>

// Decoded shader programs as GLSL 330 core, built once when the device creates the shader.
//
// A vertex shader reads the flexible vertex format's elements at the locations the fixed-function path binds
// them to (position 0, normal 1, diffuse 2, specular 3, texture coordinates n at 4 + n), its constants from
// "uniform vec4 uVsConst[256]", and writes the outputs the fixed-function pixel path reads (vDiffuse,
// vSpecular, vFog, vDepth, vTex0-vTex7). The position leaves as the fixed-function path leaves it: rows top
// first, pixel centres on whole coordinates, depth 0..1 made -w..w, with uViewport = (x, y, width, height).
//
// A pixel shader reads those same vertex outputs, its constants from "uniform vec4 uPsConst[]" (8 registers
// in versions 1.x, 32 in 2.0) and sampler n from "uSamplern". Fog and the alpha test come after it, as they do on the device: uFogMode (0 off,
// 1 the vertex fog factor, 2 linear, 3 exponential, 4 squared exponential over vDepth) with uFogParams
// (start, end, density) and uFogColor; uAlphaFunc (a comparison 1-8, 0 = off) against uAlphaRef (0-255).
namespace plat::gfx {

inline constexpr uint32_t kVertexAttributeCount = 12;

struct TranslatedShader {
    ShaderKind kind = ShaderKind::Vertex;
    std::string glsl;
    uint32_t attributes = 0;     // vertex: bit per attribute location read
    uint32_t texCoords = 0;      // pixel: bit per vTex# read
    uint32_t samplers = 0;       // pixel: bit per sampler unit read
    TextureType samplerTypes[kPixelSamplerCount] = {};
};

// False with a reason when the program reads an input the vertex formats cannot supply.
bool TranslateShader(const ShaderProgram& program, TranslatedShader* out, std::string* error);

// The attribute location of a vertex input declaration, or -1 when no vertex format element carries it.
int AttributeLocation(DeclUsage usage, uint32_t index);

} // namespace plat::gfx
