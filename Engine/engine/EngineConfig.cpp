/*
 * Reads the engine's integer and text settings from one section of a Windows profile file and
 * corrects out-of-range values. It copies the device-related values into the caller's device
 * settings and registers the folders where files are searched for. A table of key, default and
 * member pointer drives the integer reads. WriteSettings writes back only a fixed subset of nine
 * values.
 */
#include "Engine/engine/EngineConfig.h"

#include "Engine/core/FileLocator.h"
#include "Engine/core/LogWriter.h"
#include "Engine/engine/DayClock.h"
#include "platform/core/Files.h"
#include "platform/core/Profile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

// One integer key of the settings file: its name, the value used when the key is missing, and the
// Values member it fills through a member pointer.
struct IntKey {
    const char* key;
    int32_t defaultValue;
    int32_t CZPH_EngineConfig::Values::*field;
};

using V = CZPH_EngineConfig::Values;
constexpr IntKey kIntKeys[] = {
    {"adapter", 0, &V::adapter},
    {"window", 1, &V::window},
    {"TNL", 1, &V::tnl},
    {"multisample", 0, &V::multisample},
    {"bDisablevsync", 0, &V::disableVsync},
    {"bGDICompatibilityMode", 0, &V::gdiCompatibility},
    {"width", 640, &V::width},
    {"height", 480, &V::height},
    {"pixeldepth", 16, &V::pixelDepth},
    {"3DSound", 1, &V::sound3D},
    {"EAX", 1, &V::eax},
    {"downsample", 0, &V::downsample},
    {"chardownsample", 1, &V::charDownsample},
    {"disabledownsample", 0, &V::disableDownsample},
    {"disablesound", 0, &V::disableSound},
    {"disablemusic", 0, &V::disableMusic},
    {"disableprecache", 0, &V::disablePrecache},
    {"usevbworkaround", 0, &V::useVbWorkaround},
    {"continueonerror", 0, &V::continueOnError},
    {"DisableVS", 1, &V::disableVS},
    {"DisablePS", 0, &V::disablePS},
};

// The keys written back, in this order.
constexpr const char* kWrittenKeys[] = {"adapter", "window", "width", "height", "pixeldepth",
                                        "TNL", "multisample", "3DSound", "EAX"};

} // namespace

// Device fields that ReadSettings does not overwrite keep these values, such as the 15 passes and
// the dynamic buffer sizes. ReadSettings overwrites adapter, size, windowed, multisample, lockable
// back buffer, vertex processing and back buffer format.
CZPH_EngineSettings CZPH_EngineConfig::DefaultDeviceSettings() {
    CZPH_EngineSettings s;
    s.adapter = 0;
    s.deviceType = plat::D3DDEVTYPE_HAL;
    s.windowed = 1;
    s.width = 640;
    s.height = 480;
    s.backBufferFormat = plat::D3DFMT_UNKNOWN;
    s.backBufferCount = 1;
    s.dynamicVertexCount = 10000;
    s.dynamicIndexCount = 20000;
    s.viewportNear = 0.1f;
    s.viewportFar = 1.0f;
    s.passCount = 15;
    s.softwareVertexProcessing = 0;
    s.stencil = 0;
    s.immediatePresentation = 0;
    s.lockableBackBuffer = 0;
    s.multisampleType = 0;
    s.swapEffect = 0;
    s.window = nullptr;
    return s;
}

plat::HRESULT CZPH_EngineConfig::ReadSettings(const char* settingsPath, CZPH_EngineSettings& device,
                                              CZPH_FileLocator& locator, CZPH_LogWriter& log) {
    for (const IntKey& k : kIntKeys)
        m_values.*k.field = static_cast<int32_t>(plat::GetPrivateProfileIntA(kSection, k.key, k.defaultValue, settingsPath));
    // A zero width or height falls back to 640x480. Any depth other than 32, such as 24, becomes
    // 16.
    if (m_values.width == 0) m_values.width = 640;
    if (m_values.height == 0) m_values.height = 480;
    if (m_values.pixelDepth != 32) m_values.pixelDepth = 16;
    // The unsigned cast turns negatives into large values, so both -1 and 5 end up as 2.
    if (static_cast<uint32_t>(m_values.charDownsample) > 2) m_values.charDownsample = 2;

    plat::GetPrivateProfileStringA(kSection, "file", "NONE", m_file, sizeof(m_file), settingsPath);
    plat::GetPrivateProfileStringA(kSection, "Name", "", m_title, sizeof(m_title), settingsPath);
    char number[64];
    plat::GetPrivateProfileStringA(kSection, "TimeSpeed", "2000.0", number, sizeof(number), settingsPath);
    // Text that atof cannot parse reads as 0 and so also falls back to the default speed.
    const float speed = static_cast<float>(std::atof(number));
    // A speed of 0 would stop the day clock in NaN.
    m_timeSpeed = CZPH_DayClock::IsUsableSpeed(speed) ? speed : CZPH_DayClock::kDefaultTimeSpeed;
    plat::GetPrivateProfileStringA(kSection, "StartTime", "0.0", number, sizeof(number), settingsPath);
    m_startTime = static_cast<float>(std::atof(number));

    device.adapter = m_values.adapter;
    device.width = m_values.width;
    device.height = m_values.height;
    device.windowed = m_values.window;
    device.multisampleType = m_values.multisample;
    device.lockableBackBuffer = m_values.gdiCompatibility;
    // TNL off (0) selects software vertex processing; any other value selects hardware.
    device.softwareVertexProcessing = m_values.tnl == 0 ? 1 : 0;
    // A window takes the desktop's format (unknown). Full screen picks X8R8G8B8 for depth 32 and
    // R5G6B5 otherwise.
    if (m_values.window != 0)
        device.backBufferFormat = plat::D3DFMT_UNKNOWN;
    else
        device.backBufferFormat = m_values.pixelDepth == 32 ? plat::D3DFMT_X8R8G8B8 : plat::D3DFMT_R5G6B5;

    ReadSearchFolders(settingsPath, locator, log);
    return 0;
}

// The shader folder comes first, then searchdir0, searchdir1 and so on up to the first missing
// key. With searchdir0 and searchdir2 present, only searchdir0 is added.
void CZPH_EngineConfig::ReadSearchFolders(const char* settingsPath, CZPH_FileLocator& locator,
                                          CZPH_LogWriter& log) const {
    locator.AddSearchDir(kShaderFolder);
    char key[32];
    char folder[plat::MAX_PATH];
    for (int n = 0;; ++n) {
        std::snprintf(key, sizeof(key), "searchdir%d", n);
        plat::GetPrivateProfileStringA(kSection, key, "NONE", folder, sizeof(folder), settingsPath);
        if (std::strcmp(folder, "NONE") == 0) break;
        locator.AddSearchDir(folder);
    }

    std::error_code ec;
    // The error-code overload reports failure through ec instead of throwing.
    const std::string work = std::filesystem::current_path(ec).string();
    // A cut folder would name another file: better none.
    if (ec || work.size() > kMaxWorkFolder)
        log.WriteLine("WARNING:: Working folder path is too long, %s not read!\n", kSearchDirFile);
    else
        locator.ReadSearchPaths((work + "\\" + kSearchDirFile).c_str());
    locator.ReadFileIndex(kFileIndex);
}

// Writes the nine values in kWrittenKeys order. The first failed write returns E_FAIL and leaves
// the keys before it already written.
plat::HRESULT CZPH_EngineConfig::WriteSettings(const char* settingsPath) const {
    const int32_t values[] = {m_values.adapter, m_values.window, m_values.width,
                              m_values.height, m_values.pixelDepth, m_values.tnl, m_values.multisample,
                              m_values.sound3D, m_values.eax};
    // Keeps the value list and the key list the same length, so each value pairs with the key at
    // its index.
    static_assert(std::size(values) == std::size(kWrittenKeys));
    char text[16];
    for (size_t i = 0; i < std::size(kWrittenKeys); ++i) {
        std::snprintf(text, sizeof(text), "%d", values[i]);
        if (!plat::WritePrivateProfileStringA(kSection, kWrittenKeys[i], text, settingsPath)) return plat::E_FAIL;
    }
    return 0;
}

// Each nonzero disable value sets its bit. DisableVS defaults to 1, so a file without that key
// sets the no-vertex-shader bit.
uint32_t CZPH_EngineConfig::RenderFlags() const {
    return (m_values.disableVS != 0 ? kRenderNoVertexShader : 0u) | (m_values.disablePS != 0 ? kRenderNoPixelShader : 0u);
}
