#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The text of the client's own shader programs, with the file names the renderer loads them by.
//
// Vertex constants, as the renderer's shader objects and batch draw set them: c0 the object's own constant,
// c1-c4 the projection (transposed), c5-c7 the first three rows of the transposed view matrix, c8-c10 and
// c11-c13 the first three rows of the transposed texture transforms 0 and 1, c14 the ambient colour,
// c15-c26 the lights, from c27 three rows per bone. Pixel constant c1 scales the blur.
namespace shaderasm {

struct ShaderSource {
    std::string fileName;
    std::string text;
};

// The billboard vertex: centre (position), colour, texture coordinates and (corner x, corner y, half edge).
inline constexpr uint32_t kBillboardFvf = 0x40242;
// The skinned vertex: position, normal, colour, two texture coordinate sets, the weights of the first two
// influences (a third set of three) and the constant offsets 3k of the bones of its influences (a fourth
// set of four): the weight of the last influence is 1 minus the others.
inline constexpr uint32_t kSkinningFvf = 0x900452;

// bboard.vso, skinn0-3.vso, skinnp0-3.vso, skinnnl.vso and Blur.pso.
std::vector<ShaderSource> OwnShaderSources();

} // namespace shaderasm
