// Any bytes as "setting.ini": the engine settings always come out within their limits, and what
// WriteSettings writes reads back as the same values.
#include "Engine/core/Console.h"
#include "Engine/core/FileLocator.h"
#include "Engine/engine/EngineConfig.h"
#include "Engine/engine/EngineLog.h"
#include "tools/datagen/SettingIniWriter.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include "ClientDataFuzzFolder.h"
#include "FuzzSeeds.h"

namespace {

// The locator is static and shared by every input, so a read must append the shader folder right
// after the folders already there; anything else aborts.
CZPH_EngineConfig Read(CZPH_EngineSettings& device) {
    // One locator for every input (its pool buffers take long to make): each read adds its folders behind.
    static CZPH_Console console;
    static CZPH_EngineLog log(&console);
    static CZPH_FileLocator locator;
    const size_t before = locator.SearchDirs().size();
    CZPH_EngineConfig config;
    config.ReadSettings("setting.ini", device, locator, log);
    if (locator.SearchDirs().size() <= before || locator.SearchDirs()[before] != CZPH_EngineConfig::kShaderFolder)
        std::abort();
    return config;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnterFuzzFolder();
    WriteWholeFile("setting.ini", std::vector<uint8_t>(data, data + size));
    // Starting from the default device settings lets the later check show which fields
    // ReadSettings copied into device.
    CZPH_EngineSettings device = CZPH_EngineConfig::DefaultDeviceSettings();
    const CZPH_EngineConfig config = Read(device);
    const auto& v = config.Read();
    if (v.width == 0 || v.height == 0 || (v.pixelDepth != 16 && v.pixelDepth != 32)) std::abort();
    if (static_cast<uint32_t>(v.charDownsample) > 2) std::abort();
    if (!std::isfinite(config.TimeSpeed()) || config.TimeSpeed() == 0.0f) std::abort();
    if (std::strlen(config.WindowTitle()) > 255 || std::strlen(config.FileSetting()) > 259) std::abort();
    // The device must take the configured width and height, and must use software vertex
    // processing exactly when tnl is 0.
    if (device.width != v.width || device.height != v.height || device.softwareVertexProcessing != (v.tnl == 0)) std::abort();

    // Round trip: what was written is read into fresh settings, and each listed field must come
    // back unchanged.
    if (config.WriteSettings("setting.ini") != 0) std::abort();
    CZPH_EngineSettings again;
    const CZPH_EngineConfig reread = Read(again);
    const auto& w = reread.Read();
    if (w.adapter != v.adapter || w.window != v.window || w.width != v.width || w.height != v.height ||
        w.pixelDepth != v.pixelDepth || w.tnl != v.tnl || w.multisample != v.multisample ||
        w.sound3D != v.sound3D || w.eax != v.eax)
        std::abort();
    return 0;
}

std::vector<std::vector<uint8_t>> FuzzSeeds() {
    datagen::EngineSettingIni s;
    s.searchDirs = {"data", "more"};
    s.name = "Morvalen";
    const std::string full = datagen::SettingIni(s).Text();
    // Zero width, depth 24, a negative downsample, zero time speed and a second section whose name
    // differs only in case all exercise the limits.
    const std::string odd = "[init]\r\nwidth=0\r\npixeldepth=24\r\nchardownsample=-1\r\nTimeSpeed=0\r\n[Init]\r\nwidth=9\r\n";
    return {std::vector<uint8_t>(full.begin(), full.end()), std::vector<uint8_t>(odd.begin(), odd.end())};
}
