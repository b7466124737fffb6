#pragma once
#include "platform/core/Result.h"
#include "renderer/Renderer.h"

#include <cstdint>

class CZPH_FileLocator;
class CZPH_LogWriter;

// The engine's section "Init" of "setting.ini": the values as read (clamped where the engine needs them),
// what the renderer is created with, and the search folders of the file locator.
class CZPH_EngineConfig {
public:
    static constexpr const char* kSection = "Init";
    static constexpr const char* kSearchDirFile = "searchdir.ini";
    static constexpr const char* kFileIndex = "FileLoc.dir";
    static constexpr const char* kShaderFolder = "./Shaders/";
    static constexpr size_t kMaxWorkFolder = 255;              // characters of the working folder in paths

    // The integer keys, as read.
    struct Values {
        int32_t adapter = 0;
        int32_t window = 1;
        int32_t tnl = 1;
        int32_t multisample = 0;
        int32_t disableVsync = 0;
        int32_t gdiCompatibility = 0;
        int32_t width = 640;
        int32_t height = 480;
        int32_t pixelDepth = 16;                               // 16 or 32
        int32_t sound3D = 1;
        int32_t eax = 1;
        int32_t downsample = 0;
        int32_t charDownsample = 1;                            // 0 to 2
        int32_t disableDownsample = 0;
        int32_t disableSound = 0;
        int32_t disableMusic = 0;
        int32_t disablePrecache = 0;
        int32_t useVbWorkaround = 0;
        int32_t continueOnError = 0;
        int32_t disableVS = 1;
        int32_t disablePS = 0;
    };

    // The device settings of the engine before any setting is read.
    static CZPH_EngineSettings DefaultDeviceSettings();

    // Reads every key of "Init" from the file at settingsPath (a missing file or key gives its default),
    // copies what the renderer needs into device, and fills the locator: "./Shaders/", the "searchdir%d"
    // folders up to the first missing number, "searchdir.ini" of the working folder, then "FileLoc.dir".
    // A working folder too long for the path is skipped with a log line. Returns 0.
    plat::HRESULT ReadSettings(const char* settingsPath, CZPH_EngineSettings& device, CZPH_FileLocator& locator,
                               CZPH_LogWriter& log);
    // Writes "adapter", "window", "width", "height", "pixeldepth", "TNL", "multisample", "3DSound" and "EAX"
    // as read, keeping every other line of the file. E_FAIL at the first key that cannot be written; the
    // keys after it stay as they were.
    plat::HRESULT WriteSettings(const char* settingsPath) const;

    const Values& Read() const { return m_values; }
    // The renderer's options: no vertex shaders ("DisableVS"), no pixel shaders ("DisablePS").
    uint32_t RenderFlags() const;
    const char* FileSetting() const { return m_file; }
    const char* WindowTitle() const { return m_title; }
    float TimeSpeed() const { return m_timeSpeed; }           // never 0: a 0 setting keeps the default
    float StartTime() const { return m_startTime; }           // hours

private:
    void ReadSearchFolders(const char* settingsPath, CZPH_FileLocator& locator, CZPH_LogWriter& log) const;

    Values m_values;
    char m_file[260] = "NONE";
    char m_title[256] = "";
    float m_timeSpeed = 2000.0f;
    float m_startTime = 0.0f;
};
