#pragma once
#include "platform/core/Result.h"

#include <string>

// Bakes the terrain shadow file of a landscape scene in a data folder on an offscreen device. The folder
// and its "Scenes", "Textures", "Shaders" and "Models" subfolders are searched; the stage shaders come from
// "shader.shd". The file goes beside the scene file, its extension replaced by "SHA" (written). 0, or E_FAIL
// with the reason in error.
plat::HRESULT BakeSceneShadows(const std::string& folder, const std::string& sceneName, bool proxies,
                               std::string& written, std::string& error);
