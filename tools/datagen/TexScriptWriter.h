#pragma once
#include <optional>
#include <string>
#include <vector>

// Writes ".tex" scripts: "zph_texture animation" with texture and seconds pairs, or "zph_texture detail"
// with a texture and, when given, its level count.
namespace datagen {

struct TexFrame {
    std::string texture;
    std::string seconds;   // a word, so a test can write one that is not a number
};

std::string AnimationTexText(const std::vector<TexFrame>& frames);
std::string DetailTexText(const std::string& texture, std::optional<int> levels);

} // namespace datagen
