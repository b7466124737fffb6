#pragma once
#include "tools/datagen/IniFileWriter.h"

#include <cstdint>
#include <string>
#include <vector>

// The client's INI-style data files whose sections are counted or numbered. The flat ones ("MVConfig.ini",
// "MVLCharWnd.dat", "MVLUIDef.dat", "MVLPCGen.dat", "bugrptop.ini") are written key by key with
// IniFileWriter.
namespace datagen {

// "MVLSceneMap.ini": zones in order, each a list of scene values ("17,scene.zps" or "null") and music ids.
struct SceneMapScene { std::string value; int32_t music = 0; };
IniFileWriter SceneMapIni(int32_t mapCount, const std::vector<std::vector<SceneMapScene>>& zones);

// "MVLMapData.dat"
struct MapDataLandmark { int32_t textId = 0; int32_t x = 0; int32_t z = 0; int32_t radius = 0; };
struct MapDataScene {
    uint32_t index = 1;                      // 1..512
    std::string mapName;
    int32_t sceneNameId = 0;
    int32_t minX = -32000, maxX = 32000, minY = -32000, maxY = 32000;
    std::vector<MapDataLandmark> landmarks;
};
IniFileWriter MapDataIni(const std::string& avatarNode, const std::string& node, const std::vector<MapDataScene>& scenes);

// "MVLProgBar.dat"; imageCount is written as given, so a count that disagrees with the pictures can be made.
struct ProgBarImage { int32_t displayType = 0; std::string texture; int32_t left = 0, right = 0, top = 0, bottom = 0; };
struct ProgBar {
    int32_t imageCount = 0;
    int32_t displayType = 1;
    std::string mask, bar, barShadow;
    int32_t left = 0, right = 0, top = 0, bottom = 0;
    std::vector<ProgBarImage> images;
};
IniFileWriter ProgBarIni(const ProgBar& bar);

// "logo.dat": clan id and logo number pairs.
IniFileWriter ClanLogoIni(const std::vector<std::pair<uint32_t, uint32_t>>& logos);

// "bugrpt.ini": the report's address and the mail servers in order (an empty address writes no key).
IniFileWriter BugReportIni(const std::string& sendTo, const std::vector<std::string>& servers);

// "bugrpt_defaults.ini": the address and mail server used when "bugrpt.ini" names none, and the sender
// address of reports whose player gave none.
inline constexpr const char* kDefaultBugReportAddress = "bugreport@localhost";
inline constexpr const char* kDefaultBugReportServer = "127.0.0.1";
inline constexpr const char* kDefaultBugReportSender = "client@localhost";
IniFileWriter BugReportDefaultsIni(const std::string& sendTo = kDefaultBugReportAddress,
                                   const std::string& server = kDefaultBugReportServer,
                                   const std::string& sendFrom = kDefaultBugReportSender);

} // namespace datagen
