#pragma once
#include <array>
#include <string>
#include <vector>

// Writes ".ush" user-shader files: one keyword and its operands per line, CR LF line ends. Each keyword has
// its own call; Words writes any line as given, for unknown words and broken operands.
namespace datagen {

struct UvModifierWords {
    std::string kind;                // "linear", "waveform", "rotate", "scale", "scalewave" or any word
    std::vector<std::string> operands;
};

class UserShaderWriter {
public:
    UserShaderWriter& Words(const std::string& line);
    UserShaderWriter& Comment(const std::string& text);
    UserShaderWriter& ZEnable(bool on);
    UserShaderWriter& ZWriteEnable(bool on);
    UserShaderWriter& ZBias(int level);
    UserShaderWriter& Cull(const std::string& mode);
    // "FALSE" writes no reference.
    UserShaderWriter& AlphaFunc(const std::string& func, int reference);
    UserShaderWriter& Sort(bool on);
    UserShaderWriter& Blend(const std::string& source, const std::string& dest);
    UserShaderWriter& NoBlend();
    // "bump" and unknown kinds write no parameter.
    UserShaderWriter& Vfx(const std::string& kind, float parameter);
    UserShaderWriter& Deform(const std::array<float, 12>& parameters);
    // keyword: colourop, alphaop, colourarg1, colourarg2, alphaarg1 or alphaarg2.
    UserShaderWriter& Stage(const std::string& keyword, int stage, const std::string& value);
    UserShaderWriter& UvMod(int stage, const std::vector<UvModifierWords>& modifiers);
    UserShaderWriter& Embm(int mode, int stage, float scale, float speed);

    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
};

// A number as the files write it ("0.5", "10", "-2.25").
std::string NumberWord(float value);

} // namespace datagen
