/*
 * Builds IniFileWriter contents for the client's data files with counted or numbered sections.
 * Each function opens sections with Section and adds keys with chained Key calls, placing them
 * after the section they belong to, so the call order fixes the layout. Numbered keys and sections
 * start at 1, so the entry at position d takes suffix d + 1.
 */
#include "tools/datagen/ClientDataIniWriter.h"

namespace datagen {

IniFileWriter SceneMapIni(int32_t mapCount, const std::vector<std::vector<SceneMapScene>>& zones) {
    IniFileWriter ini;
    ini.Section("Map").Key("MapCount", mapCount);
    ini.Section("Header").Key("ZoneCount", static_cast<int64_t>(zones.size()));
    for (size_t z = 0; z < zones.size(); ++z) {
        // The first zone's section is "Zone1", and its SceneCount is the number of scenes listed
        // for it.
        ini.Section("Zone" + std::to_string(z + 1)).Key("SceneCount", static_cast<int64_t>(zones[z].size()));
        for (size_t s = 0; s < zones[z].size(); ++s) {
            // Scene and music keys share an index, so scene s writes "Scene<s+1>" and
            // "Music<s+1>".
            ini.Key("Scene" + std::to_string(s + 1), zones[z][s].value);
            ini.Key("Music" + std::to_string(s + 1), zones[z][s].music);
        }
    }
    return ini;
}

IniFileWriter MapDataIni(const std::string& avatarNode, const std::string& node, const std::vector<MapDataScene>& scenes) {
    IniFileWriter ini;
    ini.Section("Main").Key("AvatarNodeTexture", avatarNode).Key("NodeTexture", node);
    for (const auto& scene : scenes) {
        // The section takes the scene's own index, not its place in the list, so two scenes with
        // equal index give two sections of the same name.
        ini.Section("Scene" + std::to_string(scene.index));
        ini.Key("MapName", scene.mapName).Key("SceneNameID", scene.sceneNameId);
        ini.Key("MinX", scene.minX).Key("MaxX", scene.maxX).Key("MinY", scene.minY).Key("MaxY", scene.maxY);
        // Landmark keys are numbered from 1 within each scene.
        for (size_t d = 0; d < scene.landmarks.size(); ++d) {
            const std::string n = std::to_string(d + 1);
            const MapDataLandmark& mark = scene.landmarks[d];
            ini.Key("LandMarkStringID" + n, mark.textId).Key("LandMarkX" + n, mark.x);
            ini.Key("LandMarkZ" + n, mark.z).Key("LandMarkRadius" + n, mark.radius);
        }
    }
    return ini;
}

IniFileWriter ProgBarIni(const ProgBar& bar) {
    IniFileWriter ini;
    // imageCount is written as given, whatever images.size() is.
    ini.Section("Main").Key("ImageCount", bar.imageCount).Key("DisplayType", bar.displayType);
    ini.Key("MaskTexture", bar.mask).Key("ProgressBarTexture", bar.bar).Key("ProgressBarShadowTexture", bar.barShadow);
    ini.Key("ProgressBarLeft", bar.left).Key("ProgressBarRight", bar.right);
    ini.Key("ProgressBarTop", bar.top).Key("ProgressBarBottom", bar.bottom);
    for (size_t u = 0; u < bar.images.size(); ++u) {
        const ProgBarImage& image = bar.images[u];
        ini.Section("Image" + std::to_string(u + 1)).Key("DisplayType", image.displayType);
        // An image with an empty texture gets no Texture key.
        if (!image.texture.empty()) ini.Key("Texture", image.texture);
        ini.Key("Left", image.left).Key("Right", image.right).Key("Top", image.top).Key("Bottom", image.bottom);
    }
    return ini;
}

IniFileWriter ClanLogoIni(const std::vector<std::pair<uint32_t, uint32_t>>& logos) {
    IniFileWriter ini;
    ini.Section("Clan");
    for (size_t d = 0; d < logos.size(); ++d) {
        // In each pair, first is the clan id and second is the logo number, sharing one suffix.
        ini.Key("Clan" + std::to_string(d + 1), logos[d].first);
        ini.Key("Logo" + std::to_string(d + 1), logos[d].second);
    }
    return ini;
}

IniFileWriter BugReportIni(const std::string& sendTo, const std::vector<std::string>& servers) {
    IniFileWriter ini;
    ini.Section("ServerList");
    // An empty address writes no SendTo key. Servers follow as Server1, Server2 and so on.
    if (!sendTo.empty()) ini.Key("SendTo", sendTo);
    for (size_t d = 0; d < servers.size(); ++d) ini.Key("Server" + std::to_string(d + 1), servers[d]);
    return ini;
}

IniFileWriter BugReportDefaultsIni(const std::string& sendTo, const std::string& server, const std::string& sendFrom) {
    IniFileWriter ini;
    // Two comment lines come before the only section.
    ini.Comment("Where bug reports go when bugrpt.ini names no address or mail server, and whom they come from");
    ini.Comment("when the player gave no address.");
    ini.Section("ServerList").Key("SendTo", sendTo).Key("Server1", server).Key("SendFrom", sendFrom);
    return ini;
}

} // namespace datagen
