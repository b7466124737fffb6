/*
 * Builds a user-shader file's text in one string that grows by one line per call, in call order.
 * Each keyword method formats its operands and hands the finished line to Words, which appends the
 * line end. Every method returns the writer so calls chain. Text returns everything appended so
 * far, and nothing is ever removed.
 */
#include "tools/datagen/UserShaderWriter.h"
#include <cstdio>

namespace datagen {

// %g keeps six significant digits and drops trailing zeros: 0.5f gives "0.5", 10.0f gives "10",
// and 1234567.0f gives "1.23457e+06".
std::string NumberWord(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

UserShaderWriter& UserShaderWriter::Words(const std::string& line) {
    // Every line ends with exactly one CR LF, including the multi-line block UvMod passes in.
    m_text += line + "\r\n";
    return *this;
}

UserShaderWriter& UserShaderWriter::Comment(const std::string& text) { return Words("// " + text); }
UserShaderWriter& UserShaderWriter::ZEnable(bool on) { return Words(std::string("zenable ") + (on ? "true" : "false")); }
UserShaderWriter& UserShaderWriter::ZWriteEnable(bool on) {
    return Words(std::string("zwriteenable ") + (on ? "true" : "false"));
}
UserShaderWriter& UserShaderWriter::ZBias(int level) { return Words("zbias " + std::to_string(level)); }
UserShaderWriter& UserShaderWriter::Cull(const std::string& mode) { return Words("cull " + mode); }

UserShaderWriter& UserShaderWriter::AlphaFunc(const std::string& func, int reference) {
    // The comparison is exact and case-sensitive, so "false" is written with a reference.
    if (func == "FALSE") return Words("alphafunc FALSE");
    return Words("alphafunc " + func + " " + std::to_string(reference));
}

UserShaderWriter& UserShaderWriter::Sort(bool on) { return Words(std::string("sort ") + (on ? "true" : "false")); }
UserShaderWriter& UserShaderWriter::Blend(const std::string& source, const std::string& dest) {
    return Words("blend " + source + " " + dest);
}
UserShaderWriter& UserShaderWriter::NoBlend() { return Words("noblend"); }

UserShaderWriter& UserShaderWriter::Vfx(const std::string& kind, float parameter) {
    // Only these four kinds carry the number: Vfx("reflect", 0.5f) writes "vfx reflect 0.5", while
    // Vfx("bump", 0.5f) writes "vfx bump".
    const bool takesParameter = kind == "reflect" || kind == "refract" || kind == "reflectandrefract" || kind == "spheremap";
    return Words("vfx " + kind + (takesParameter ? " " + NumberWord(parameter) : ""));
}

UserShaderWriter& UserShaderWriter::Deform(const std::array<float, 12>& parameters) {
    std::string line = "deform";
    for (float p : parameters) line += " " + NumberWord(p);
    return Words(line);
}

UserShaderWriter& UserShaderWriter::Stage(const std::string& keyword, int stage, const std::string& value) {
    return Words(keyword + " " + std::to_string(stage) + " " + value);
}

UserShaderWriter& UserShaderWriter::UvMod(int stage, const std::vector<UvModifierWords>& modifiers) {
    // Stage 0 with one modifier {"rotate", {"1"}} produces "uvmod 0", "(", a tab then "rotate 1",
    // and ")". The closing line's CR LF comes from Words.
    std::string block = "uvmod " + std::to_string(stage) + "\r\n(\r\n";
    for (const UvModifierWords& m : modifiers) {
        block += "\t" + m.kind;
        for (const std::string& operand : m.operands) block += " " + operand;
        block += "\r\n";
    }
    return Words(block + ")");
}

UserShaderWriter& UserShaderWriter::Embm(int mode, int stage, float scale, float speed) {
    // Mode and stage are written as integers, and scale and speed go through NumberWord.
    return Words("EMBM " + std::to_string(mode) + " " + std::to_string(stage) + " " + NumberWord(scale) + " " +
                 NumberWord(speed));
}

} // namespace datagen
