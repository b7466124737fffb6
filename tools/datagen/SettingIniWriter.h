#pragma once
#include "tools/datagen/IniFileWriter.h"

#include <cstdint>
#include <string>
#include <vector>

// The engine's "setting.ini": section "Init" with the keys the engine reads. Every key is written with the
// value given (the engine's defaults unless changed); odd files are built with IniFileWriter directly.
namespace datagen {

struct EngineSettingIni {
    int32_t adapter = 0;
    int32_t window = 1;
    int32_t tnl = 1;
    int32_t multisample = 0;
    int32_t disableVsync = 0;
    int32_t gdiCompatibility = 0;
    int32_t width = 640;
    int32_t height = 480;
    int32_t pixelDepth = 16;
    int32_t sound3D = 1;
    int32_t eax = 1;
    int32_t downsample = 0;
    int32_t charDownsample = 1;
    int32_t disableDownsample = 0;
    int32_t disableSound = 0;
    int32_t disableMusic = 0;
    int32_t disablePrecache = 0;
    int32_t useVbWorkaround = 0;
    int32_t continueOnError = 0;
    int32_t disableVS = 1;
    int32_t disablePS = 0;
    std::string file = "NONE";
    std::string name;
    std::string timeSpeed = "2000.0";
    std::string startTime = "0.0";
    std::vector<std::string> searchDirs;     // "searchdir0", "searchdir1", ...
};

IniFileWriter SettingIni(const EngineSettingIni& settings);

} // namespace datagen
