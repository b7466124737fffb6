#pragma once
#include "tools/datagen/ModelWriters.h"

#include <cstdint>
#include <string>
#include <vector>

// Writers of the environment's text files: the fog presets and "Weather.ini".
namespace datagen {

// One "FogList.txt" line: red green blue density and a fifth number the reader does not keep.
struct FogPreset {
    uint32_t red = 0;
    uint32_t green = 0;
    uint32_t blue = 0;
    float density = 0.0f;
    uint32_t extra = 0;
};
// Presets one per CR LF line, then any raw lines as given (for blank, long or malformed lines).
std::string FogListText(const std::vector<FogPreset>& presets, const std::vector<std::string>& rawLines = {});

// "Weather.ini": section "Weather" (sound ids, 0 for none; texture names, "NONE" for none) and section
// "sky" (texture names of the sun flare ring, glows and flash).
struct WeatherIni {
    int32_t snowSound = 0;
    int32_t rainSound = 0;
    int32_t thunderSound = 0;
    std::string rainSplash = "NONE";
    std::string snow = "NONE";
    std::string rain = "NONE";
    std::string ring = "NONE";
    std::string sunFlare = "NONE";
    std::string moonFlare = "NONE";
    std::string flash = "NONE";
};
std::string WeatherIniText(const WeatherIni& ini);

// "skybox.zpm": one mesh, a cloud dome of radius 12000 over the origin in rings of 16 points, white, its
// lowest ring transparent so the clouds fade out towards the horizon; texture coordinates span 0..1 across
// the dome.
ModelFileDesc MakeSkyDomeModel();

// The sample set's environment under folder: "FogList.txt", "Weather.ini" with rain, snow and splash
// sprites and the sky's ring, glows and flash; in "Textures" the sky's clouds, stars, sun and moon sheet,
// the water's ripple, fade and wave textures, the decals' border and the scorch and splat marks; "Models/skybox.zpm"; in "Shaders" the
// sky's nine shaders, the weather's, the water's and the decals'. False when a file cannot be written.
bool WriteSampleEnvironment(const std::string& folder);

} // namespace datagen
