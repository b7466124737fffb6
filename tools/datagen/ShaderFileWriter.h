#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Writes the shader files the renderer loads ("bboard.vso", the skinning shaders, "Blur.pso"): each program's
// tokens as little-endian 32-bit words.
namespace datagen {

std::vector<uint8_t> ShaderFileBytes(const std::vector<uint32_t>& tokens);

// Assembles every one of our own shaders and writes it into the folder under its file name; false with the
// reason when a program does not assemble or a file cannot be written.
bool WriteOwnShaderFiles(const std::string& folder, std::string* error);

} // namespace datagen
