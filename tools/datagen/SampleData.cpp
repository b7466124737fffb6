#include "tools/datagen/SampleData.h"
#include "platform/core/Files.h"
#include "tools/datagen/FontWriter.h"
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

} // namespace

bool WriteSampleData(const std::string& folder) {
    return WriteSampleStageShaders(folder) && WriteSampleConsole(folder);
}

} // namespace datagen
