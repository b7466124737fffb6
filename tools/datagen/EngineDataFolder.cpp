/*
 * Writes the whole start-up data folder in one call: the character data set first, then the stage
 * shaders, the setting file, a box-outline console font with its text shader, and the small lists.
 * Files are written one after another. The && chain stops at the first failure and returns false,
 * and the files written before it stay in place.
 */
#include "tools/datagen/EngineDataFolder.h"

#include "platform/core/Files.h"
#include "tools/datagen/CharacterDataSet.h"
#include "tools/datagen/DefinitionListWriters.h"
#include "tools/datagen/EnvironmentWriters.h"
#include "tools/datagen/FontWriter.h"
#include "tools/datagen/StageShaderWriter.h"
#include "tools/datagen/UserShaderWriter.h"

#include <algorithm>

namespace datagen {

namespace {

constexpr uint32_t kLineHeight = 14;
constexpr uint32_t kCellWidth = 16;
constexpr uint16_t kPageSize = 256;

} // namespace

bool WriteEngineDataFolder(const std::string& folder, const EngineSettingIni& settings,
                           const std::vector<std::string>& leaveOut) {
    const auto write = [&](const std::string& name, const std::string& text) {
        // A left-out name is skipped and counts as success, so leaving a file out does not stop
        // the chain.
        if (std::find(leaveOut.begin(), leaveOut.end(), name) != leaveOut.end()) return true;
        return plat::WriteFileReplacing((folder + "/" + name).c_str(), text.data(), text.size());
    };
    // The font and page bytes are copied into a string so they go through the same write path as
    // the text files.
    const auto bytes = [](const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); };

    // GridFont(14, 16) puts glyph 255 at x = 240, y = 240 with width 2 + 255 % 14 = 5. Its outline
    // ends at column 244 and row 254, so every outline lies within the 256 x 256 page.
    const FontFile font = GridFont(kLineHeight, kCellWidth);
    const std::string textShader =
        UserShaderWriter().Blend("SRCALPHA", "INVSRCALPHA").ZEnable(false).ZWriteEnable(false).Cull("NONE").Text();
    const std::vector<ConsoleCommandEntry> commands = {
        {"CLS", 1, 0, {}}, {"VERSION", 2, 0, {}}, {"FPS", 11, 1, {"INT"}}, {"GAMMA", 13, 101, {"FLT"}},
        {"WIREFRAME", 12, 1, {"INT"}}, {"SCREENSHOT", 30, 0, {}}, {"QUIT", 127, 0, {}},
    };
    if (!WriteCharacterDataSet(folder)) return false;
    // The deletion comes after WriteCharacterDataSet because that call writes its own files
    // without looking at leaveOut.
    for (const std::string& name : leaveOut) plat::DeleteFileA((folder + "/" + name).c_str());
    return WriteSampleStageShaders(folder) && SettingIni(settings).Save(folder + "/setting.ini") &&
           write("iarial.fnt", bytes(FntBytes(font))) &&
           write("iarial.tga", bytes(GlyphBoxPage(font, kPageSize, kPageSize))) &&
           write("Shaders/text.ush", textShader) && write("cmdlist.txt", CommandListText(commands)) &&
           write("SndList.txt", IdNameListText({{0, "click.wav"}})) &&
           write("VFXList.txt", IdNameListText({{0, "sprite.vfx"}})) &&
           write("GameObjL.txt", GameObjListText({{"tree.zms", "", 0}})) &&
           write("Decal.txt", DecalListText({{"scorch.tga", 40.0f, 10.0f}})) &&
           write("FogList.txt", FogListText({{0, 0, 0, 0.0f, 0}, {120, 130, 140, 800.0f, 0}, {200, 200, 210, 1500.0f, 0}})) &&
           write("Weather.ini", WeatherIniText({})) &&
           write("Shaders/flash.ush", UserShaderWriter().Blend("ONE", "ONE").ZWriteEnable(false).Text());
}

} // namespace datagen
