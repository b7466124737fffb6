/*
 * Turns an EngineSettingIni into an IniFileWriter holding one "Init" section. Each field becomes a
 * key under the spelling the engine reads, always in this fixed order. One numbered searchdir key
 * per search directory follows, and the writer is returned for the caller to render or save.
 */
#include "tools/datagen/SettingIniWriter.h"

namespace datagen {

IniFileWriter SettingIni(const EngineSettingIni& s) {
    IniFileWriter ini;
    ini.Section("Init")
        .Key("adapter", s.adapter)
        .Key("window", s.window)
        .Key("TNL", s.tnl)
        .Key("multisample", s.multisample)
        .Key("bDisablevsync", s.disableVsync)
        .Key("bGDICompatibilityMode", s.gdiCompatibility)
        .Key("width", s.width)
        .Key("height", s.height)
        .Key("pixeldepth", s.pixelDepth)
        .Key("3DSound", s.sound3D)
        .Key("EAX", s.eax)
        .Key("downsample", s.downsample)
        .Key("chardownsample", s.charDownsample)
        .Key("disabledownsample", s.disableDownsample)
        .Key("disablesound", s.disableSound)
        .Key("disablemusic", s.disableMusic)
        .Key("disableprecache", s.disablePrecache)
        .Key("usevbworkaround", s.useVbWorkaround)
        .Key("continueonerror", s.continueOnError)
        .Key("DisableVS", s.disableVS)
        .Key("DisablePS", s.disablePS)
        .Key("file", s.file)
        .Key("Name", s.name)
        .Key("TimeSpeed", s.timeSpeed)
        .Key("StartTime", s.startTime);
    // Numbering starts at 0 and follows the vector's order, so two directories give searchdir0 and
    // searchdir1. With no directories no searchdir key is written at all.
    for (size_t i = 0; i < s.searchDirs.size(); ++i) ini.Key("searchdir" + std::to_string(i), s.searchDirs[i]);
    return ini;
}

} // namespace datagen
