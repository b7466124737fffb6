#include "tools/datagen/SampleData.h"
#include "platform/core/Files.h"
#include "tools/datagen/FontWriter.h"
#include "tools/datagen/ImageWriters.h"
#include "tools/datagen/PortalSceneWriter.h"
#include "tools/datagen/StageShaderWriter.h"
#include "tools/datagen/UserShaderWriter.h"

namespace datagen {

namespace {

constexpr uint32_t kConsoleLineHeight = 14;
constexpr uint32_t kConsoleCellWidth = 16;   // 16 cells of 16 pixels: a 256-pixel page
constexpr uint16_t kConsolePageSize = 256;

bool WriteSampleConsole(const std::string& folder) {
    const FontFile font = GridFont(kConsoleLineHeight, kConsoleCellWidth);
    const std::string shader =
        UserShaderWriter().Blend("SRCALPHA", "INVSRCALPHA").ZEnable(false).ZWriteEnable(false).Cull("NONE").Text();
    return plat::WriteFileReplacing((folder + "/iarial.fnt").c_str(), FntBytes(font)) &&
           plat::WriteFileReplacing((folder + "/iarial.tga").c_str(), GlyphBoxPage(font, kConsolePageSize, kConsolePageSize)) &&
           plat::WriteFileReplacing((folder + "/Shaders/text.ush").c_str(), shader.data(), shader.size());
}

// A 32-bit top-down TGA of 8 x 8 texels in a checker of two colours.
std::vector<uint8_t> CheckerTga(uint32_t a, uint32_t b) {
    std::vector<uint8_t> pixels;
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x) {
            const uint32_t c = (x + y) % 2 ? a : b;
            pixels.insert(pixels.end(), {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c >> 16),
                                         static_cast<uint8_t>(c >> 24)});
        }
    return TgaBytes(TgaFile(8, 8, 32, kTgaTopDown | 8, pixels));
}

bool WriteSamplePortalScene(const std::string& folder) {
    const PortalSample sample = MakePortalSample();
    for (const char* sub : {"/Scenes", "/Textures", "/Shaders"}) plat::CreateDirectoryA((folder + sub).c_str(), nullptr);
    const std::string lightmapShader = UserShaderWriter().NoBlend().Text();
    return plat::WriteFileReplacing((folder + "/Scenes/rooms.zsc").c_str(), sample.scene) &&
           plat::WriteFileReplacing((folder + "/Scenes/rooms.LMP").c_str(), sample.lightmaps) &&
           plat::WriteFileReplacing((folder + "/Textures/stone.tga").c_str(), CheckerTga(0xFF808080u, 0xFF606060u)) &&
           plat::WriteFileReplacing((folder + "/Textures/wood.tga").c_str(), CheckerTga(0xFF8B5A2Bu, 0xFF6B4A1Bu)) &&
           plat::WriteFileReplacing((folder + "/Shaders/lmap.ush").c_str(), lightmapShader.data(), lightmapShader.size());
}

} // namespace

bool WriteSampleData(const std::string& folder) {
    return WriteSampleStageShaders(folder) && WriteSampleConsole(folder) && WriteSamplePortalScene(folder);
}

} // namespace datagen
