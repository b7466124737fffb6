#include "tools/datagen/StageShaderWriter.h"
#include "platform/core/Files.h"

namespace datagen {

StageShaderWriter& StageShaderWriter::Words(const std::string& line) {
    m_text += line + "\r\n";
    return *this;
}

StageShaderWriter& StageShaderWriter::Name(const std::string& name) { return Words("name " + name); }

StageShaderWriter& StageShaderWriter::Stage(const StageEntries& entries) {
    Words("stage").Words("(");
    for (const auto& [keyword, operand] : entries) Words("\t" + keyword + " " + operand);
    return Words(")");
}

std::string StageShaderListText(const std::vector<std::string>& fileNames) {
    std::string text;
    for (const std::string& name : fileNames) text += name + "\r\n";
    return text;
}

namespace {

const StageEntries kTextured = {
    {"colorop", "MODULATE"}, {"colorarg1", "TEXTURE"}, {"colorarg2", "DIFFUSE"}, {"alphaop", "MODULATE"},
    {"alphaarg1", "TEXTURE"}, {"alphaarg2", "DIFFUSE"}, {"magfilter", "LINEAR"}, {"minfilter", "LINEAR"},
    {"mipfilter", "LINEAR"}, {"addressu", "WRAP"}, {"addressv", "WRAP"}, {"texcoordindex", "0"},
    {"texturetransformflags", "DISABLE"},
};

struct SampleShader {
    const char* file;
    std::string text;
};

std::vector<SampleShader> SampleShaders() {
    return {
        {"Shaders\\opaque.shs", StageShaderWriter().Name("opaque").Stage(kTextured).Text()},
        {"Shaders\\detail.shs", StageShaderWriter().Name("detail").Stage(kTextured)
                                    .Stage({{"colorop", "MODULATE2X"}, {"colorarg1", "TEXTURE"}, {"colorarg2", "CURRENT"},
                                            {"alphaop", "SELECTARG1"}, {"alphaarg1", "CURRENT"}, {"texcoordindex", "1"},
                                            {"magfilter", "LINEAR"}, {"minfilter", "LINEAR"}})
                                    .Text()},
        {"Shaders\\lightmap.shs", StageShaderWriter().Name("lightmap").Stage(kTextured)
                                      .Stage({{"textureindex", "1"}, {"colorop", "MODULATE"}, {"colorarg1", "TEXTURE"},
                                              {"colorarg2", "CURRENT"}, {"alphaop", "SELECTARG1"}, {"alphaarg1", "CURRENT"},
                                              {"texcoordindex", "1"}, {"addressu", "CLAMP"}, {"addressv", "CLAMP"}})
                                      .Text()},
        {"Shaders\\envmap.shs", StageShaderWriter().Name("envmap").Stage(kTextured)
                                    .Stage({{"colorop", "ADD"}, {"colorarg1", "TEXTURE"}, {"colorarg2", "CURRENT"},
                                            {"alphaop", "SELECTARG1"}, {"alphaarg1", "CURRENT"},
                                            {"texcoordindex", "CAMERASPACEREFLECTIONVECTOR"},
                                            {"texturetransformflags", "COUNT3"}})
                                    .Text()},
        {"Shaders\\single.shs", StageShaderWriter().Name("single").Stage(kTextured)
                                     .Stage({{"colorop", "DISABLE"}, {"alphaop", "DISABLE"}})
                                     .Text()},
        {"Shaders\\vertexcolour.shs", StageShaderWriter().Name("vertexcolour")
                                          .Stage({{"colorop", "SELECTARG1"}, {"colorarg1", "DIFFUSE"}, {"alphaop", "SELECTARG1"},
                                                  {"alphaarg1", "DIFFUSE"}})
                                          .Text()},
        // The page's texels tinted by the vertices; the panel and border, drawn without a texture, show the
        // vertices' colours.
        {"Shaders\\console.shs", StageShaderWriter().Name("console")
                                     .Stage({{"colorop", "MODULATE"}, {"colorarg1", "TEXTURE"}, {"colorarg2", "DIFFUSE"},
                                             {"alphaop", "MODULATE"}, {"alphaarg1", "TEXTURE"}, {"alphaarg2", "DIFFUSE"},
                                             {"magfilter", "POINT"}, {"minfilter", "POINT"}, {"mipfilter", "NONE"},
                                             {"addressu", "CLAMP"}, {"addressv", "CLAMP"}})
                                     .Text()},
        // The GUI's quads: their texels tinted and faded by the object's colour, never repeated past an edge.
        {"Shaders\\gui.shs", StageShaderWriter().Name("gui")
                                 .Stage({{"colorop", "MODULATE"}, {"colorarg1", "TEXTURE"}, {"colorarg2", "DIFFUSE"},
                                         {"alphaop", "MODULATE"}, {"alphaarg1", "TEXTURE"}, {"alphaarg2", "DIFFUSE"},
                                         {"magfilter", "LINEAR"}, {"minfilter", "LINEAR"}, {"mipfilter", "NONE"},
                                         {"addressu", "CLAMP"}, {"addressv", "CLAMP"}})
                                 .Text()},
    };
}

bool WriteText(const std::string& path, const std::string& text) {
    return plat::WriteFileReplacing(path.c_str(), text.data(), text.size());
}

} // namespace

bool WriteSampleStageShaders(const std::string& folder) {
    const std::string shaders = folder + "/Shaders";
    plat::CreateDirectoryA(shaders.c_str(), nullptr);   // may exist already
    std::vector<std::string> names;
    for (const SampleShader& s : SampleShaders()) {
        std::string file = s.file;
        names.push_back(file);
        if (!WriteText(shaders + "/" + file.substr(file.find('\\') + 1), s.text)) return false;
    }
    return WriteText(shaders + "/shader.shd", StageShaderListText(names));
}

} // namespace datagen
