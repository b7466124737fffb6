#pragma once
#include <optional>
#include <string>
#include <vector>

// Writer of LOD model files ("ZLM" text): the model of each level with the distance below which it is used,
// and an optional imposter texture with its two u and two v values. Raw lines are appended as given, for
// the malformed files a reader must refuse.
namespace datagen {

struct LodModelLevel {
    std::string model;
    float distance = 0.0f;
};

struct LodModelImposter {
    std::string texture;
    float a = 0.0f, b = 0.0f, c = 0.0f, d = 0.0f;     // corners (c, d), (c, b), (a, b), (a, d)
};

struct LodModelDesc {
    std::string magic = "ZLM";
    std::optional<int> count;                         // none: the number of levels
    std::vector<LodModelLevel> levels;
    std::optional<LodModelImposter> imposter;
    std::vector<std::string> rawLines;
};

std::string WriteLodModelFile(const LodModelDesc& desc);

} // namespace datagen
