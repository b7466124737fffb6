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

// Off unless a shadow user shader switches its colour operation on: the chunk's shadow through its coordinates.
const StageEntries kShadowStage = {
    {"colorop", "DISABLE"}, {"colorarg1", "TEXTURE"}, {"colorarg2", "CURRENT"}, {"alphaop", "SELECTARG1"},
    {"alphaarg1", "CURRENT"}, {"texcoordindex", "1"}, {"addressu", "CLAMP"}, {"addressv", "CLAMP"},
    {"magfilter", "LINEAR"}, {"minfilter", "LINEAR"},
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
        // Far ground tiles: the tile's texture; the shadow user shaders switch stage 1 on to multiply the chunk's
        // shadow in through the chunk coordinates, so a tile without a shadow never samples an empty slot.
        {"Shaders\\terrainfar.shs", StageShaderWriter().Name("terrainfar").Stage(kTextured).Stage(kShadowStage).Text()},
        // One textured stage: the indices no part gives a meaning of its own, and the layers of a layered ground
        // (16); an empty text names the file again.
        {"Shaders\\plain.shs", StageShaderWriter().Name("plain").Stage(kTextured).Text()},
        // Near ground tiles: the tile's texture brightened and darkened by the detail texture around mid grey,
        // repeated by the detail matrix; the chunk's shadow in stage 2 as above.
        {"Shaders\\terrainnear.shs", StageShaderWriter().Name("terrainnear").Stage(kTextured)
                                           .Stage({{"colorop", "MODULATE2X"}, {"colorarg1", "TEXTURE"}, {"colorarg2", "CURRENT"},
                                                   {"alphaop", "SELECTARG1"}, {"alphaarg1", "CURRENT"}, {"texcoordindex", "0"},
                                                   {"texturetransformflags", "COUNT2"}, {"addressu", "WRAP"},
                                                   {"addressv", "WRAP"}, {"magfilter", "LINEAR"}, {"minfilter", "LINEAR"}})
                                           .Stage(kShadowStage)
                                           .Text()},
        {"Shaders\\receiver.shs", SampleReceiverStageShader()},
        {"Shaders\\plain.shs", ""},
        // Water: its colour plus the reflection projected through stage 1.
        {"Shaders\\water.shs", StageShaderWriter().Name("water")
                                     .Stage({{"colorop", "SELECTARG1"}, {"colorarg1", "DIFFUSE"}})
                                     .Stage({{"textureindex", "1"}, {"colorop", "ADD"}, {"colorarg1", "TEXTURE"},
                                             {"colorarg2", "CURRENT"}, {"alphaop", "SELECTARG1"}, {"alphaarg1", "CURRENT"},
                                             {"texcoordindex", "CAMERASPACEPOSITION"}, {"texturetransformflags", "PROJECTED"},
                                             {"addressu", "CLAMP"}, {"addressv", "CLAMP"}})
                                     .Text()},
        // Far tiles and brushes fading out: their alpha from the fade ramp through the camera-space depth.
        {"Shaders\\fade.shs", StageShaderWriter().Name("fade").Stage(kTextured)
                                    .Stage({{"colorop", "SELECTARG1"}, {"colorarg1", "CURRENT"}, {"alphaop", "SELECTARG1"},
                                            {"alphaarg1", "TEXTURE"}, {"texcoordindex", "CAMERASPACEPOSITION"},
                                            {"texturetransformflags", "COUNT2"}, {"addressu", "CLAMP"}, {"addressv", "CLAMP"}})
                                    .Text()},
        // Decals: their texels as they are.
        {"Shaders\\decal.shs", StageShaderWriter().Name("decal")
                                     .Stage({{"colorop", "SELECTARG1"}, {"colorarg1", "TEXTURE"}, {"alphaop", "SELECTARG1"},
                                             {"alphaarg1", "TEXTURE"}, {"addressu", "CLAMP"}, {"addressv", "CLAMP"}})
                                     .Text()},
        {"Shaders\\plain.shs", ""},
        // The ground's shadow as a second pass over a tile, for devices with few simultaneous textures: the
        // shadow texel alone, which the pass's user shader multiplies into the frame.
        {"Shaders\\shadowpass.shs", StageShaderWriter().Name("shadowpass")
                                          .Stage({{"colorop", "SELECTARG1"}, {"colorarg1", "DIFFUSE"}})
                                          .Stage({{"colorop", "SELECTARG1"}, {"colorarg1", "CURRENT"}})
                                          .Stage({{"colorop", "SELECTARG1"}, {"colorarg1", "TEXTURE"}, {"alphaop", "SELECTARG1"},
                                                  {"alphaarg1", "TEXTURE"}, {"texcoordindex", "1"}, {"addressu", "CLAMP"},
                                                  {"addressv", "CLAMP"}})
                                          .Text()},
    };
}

bool WriteText(const std::string& path, const std::string& text) {
    return plat::WriteFileReplacing(path.c_str(), text.data(), text.size());
}

} // namespace

std::string SampleReceiverStageShader() {
    // Both textures through their texture matrices from the camera-space position.
    const auto projected = [](const char* op, const char* arg2) {
        return StageEntries{{"colorop", op}, {"colorarg1", "TEXTURE"}, {"colorarg2", arg2}, {"alphaop", "SELECTARG1"},
                            {"alphaarg1", "DIFFUSE"}, {"texcoordindex", "CAMERASPACEPOSITION"},
                            {"texturetransformflags", "PROJECTED"}, {"addressu", "CLAMP"}, {"addressv", "CLAMP"},
                            {"magfilter", "LINEAR"}, {"minfilter", "LINEAR"}};
    };
    return StageShaderWriter().Name("receiver").Stage(projected("SELECTARG1", "DIFFUSE")).Stage(projected("DISABLE", "CURRENT"))
        .Stage({{"colorop", "DISABLE"}, {"alphaop", "DISABLE"}})
        .Text();
}

bool WriteSampleStageShaders(const std::string& folder) {
    const std::string shaders = folder + "/Shaders";
    plat::CreateDirectoryA(shaders.c_str(), nullptr);   // may exist already
    std::vector<std::string> names;
    for (const SampleShader& s : SampleShaders()) {
        std::string file = s.file;
        names.push_back(file);
        if (!s.text.empty() && !WriteText(shaders + "/" + file.substr(file.find('\\') + 1), s.text)) return false;
    }
    return WriteText(shaders + "/shader.shd", StageShaderListText(names));
}

} // namespace datagen
