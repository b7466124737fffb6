#pragma once
#include <string>
#include <utility>
#include <vector>

// Writes the stage-shader list ("shader.shd": one file name per line) and stage-shader files ("name" and
// "stage ( keyword operand ... )" blocks), CR LF line ends. Words writes any line as given, for unknown
// keywords, open blocks and broken operands.
namespace datagen {

using StageEntries = std::vector<std::pair<std::string, std::string>>;   // keyword, operand

class StageShaderWriter {
public:
    StageShaderWriter& Words(const std::string& line);
    StageShaderWriter& Name(const std::string& name);
    StageShaderWriter& Stage(const StageEntries& entries);

    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
};

std::string StageShaderListText(const std::vector<std::string>& fileNames);

// The sample set: "Shaders/shader.shd" and the eighteen stage shaders it names under folder: 0 textured, 6 the
// console, 7 the GUI, 8, 10, 14 and 17 the ground (far, near with detail, fading, the shadow's second pass), 11
// shadow receivers, 13 water, 15 decals. False when a file cannot be written.
bool WriteSampleStageShaders(const std::string& folder);
// The sample set's stage shader 11: the shadow's texture, and the border's when a user shader switches stage
// 1 on, read through their texture matrices from the camera-space position; alpha from the vertices.
std::string SampleReceiverStageShader();

} // namespace datagen
