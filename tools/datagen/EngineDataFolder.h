#pragma once
#include "tools/datagen/SettingIniWriter.h"

#include <string>
#include <vector>

// The data folder the engine's start-up reads, written under one folder that becomes the working folder:
// "setting.ini", the stage shaders, the console font "iarial.fnt" with "iarial.tga" and "Shaders/text.ush",
// "cmdlist.txt", the character data set ("PCList.txt", "NPCList.txt", "NPCItemL.txt" and what they name) and
// the lists "SndList.txt", "VFXList.txt", "GameObjL.txt" and "Decal.txt", the fog presets "FogList.txt" and
// "Weather.ini" without weather textures with "Shaders/flash.ush". A name in leaveOut is not there
// afterwards, so a test can start without it.
namespace datagen {

bool WriteEngineDataFolder(const std::string& folder, const EngineSettingIni& settings,
                           const std::vector<std::string>& leaveOut = {});

} // namespace datagen
