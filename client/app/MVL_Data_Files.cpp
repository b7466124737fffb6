/*
 * Reads the client's data files into CMVL_Data and answers lookups on what they hold: the scene
 * list, per-scene map bounds and landmarks, character-window and character-creation cameras, the
 * progress bar, UI file names per language, clan logos and bug-report settings. Most files are
 * key-value profile files read key by key through plat profile calls and the ReadInt, ReadFloat
 * and ReadPoint helpers. The scene list, which can name thousands of zones, is parsed once into a
 * SceneMapText document instead. LoadLandmarks and SaveBugReportOptions reuse paths remembered by
 * LoadMapData and LoadBugReportSettings, and fall back when those have not run. The
 * message-of-the-day cache is a binary file written and read back in one layout.
 */
#include "client/app/MVL_Data.h"

#include "Engine/core/DebugPrint.h"
#include "Engine/core/MathLib.h"

#include "platform/core/ByteIO.h"
#include "platform/core/Files.h"
#include "platform/core/Profile.h"
#include "platform/core/ProfileText.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

// Where the client falls back for the bug-report address and mail server when "bugrpt.ini" names none.
const char* const kBugReportDefaultsFile = "bugrpt_defaults.ini";

// More scene entries than this is not a scene list but a broken count: it is treated as a list that
// cannot be allocated.
constexpr int64_t kMaxSceneEntries = 1 << 20;
// Likewise for zones, far above any world's count: a broken count is refused before any zone is read.
constexpr int32_t kMaxZones = 1 << 16;

// LoadMOTDCache refuses any file whose first 32-bit word is not this value.
constexpr uint32_t kMOTDMagic = 0x44544F4Du;     // "MOTD"
// A bare name, not passed through DataPath as the other files are, so it is opened relative to the
// process's working directory.
const char* const kMOTDFile = "motd.dat";

// Reads one integer key from the profile file at path, with def handed to the profile read as the
// fall-back value.
int32_t ReadInt(const char* section, const char* key, int32_t def, const std::string& path) {
    return static_cast<int32_t>(plat::GetPrivateProfileIntA(section, key, def, path.c_str()));
}

// Reads through ReadInt, so the float holds whatever integer the profile read yields, and the
// fall-back is an integer too.
float ReadFloat(const char* section, const char* key, int32_t def, const std::string& path) {
    return static_cast<float>(ReadInt(section, key, def, path));
}

// Builds each key from the prefix and an axis letter, so prefix "CameraPos800" reads
// CameraPos800X, CameraPos800Y and CameraPos800Z, with def[0], def[1] and def[2] as their
// fall-backs in that order.
MVL_Vec3 ReadPoint(const char* section, const char* prefix, const int32_t def[3], const std::string& path) {
    char key[64];
    MVL_Vec3 v;
    float* out[3] = {&v.x, &v.y, &v.z};
    const char axes[3] = {'X', 'Y', 'Z'};
    for (int i = 0; i < 3; ++i) {
        std::snprintf(key, sizeof key, "%s%c", prefix, axes[i]);
        *out[i] = ReadFloat(section, key, def[i], path);
    }
    return v;
}

// The scene list's file, read and split once: a list of thousands of zones is read in one pass over it.
class SceneMapText {
public:
    // A file that cannot be read gives empty text, so the document then has nothing for lookups to
    // find.
    explicit SceneMapText(const std::string& path) : m_file(ReadText(path)) {}
    std::optional<std::string> Find(const char* section, const char* key) const { return m_file.Find(section, key); }
    // A missing key reads as 0, which LoadSceneMap treats as an empty count.
    int32_t Int(const char* section, const char* key) const {
        const std::optional<std::string> value = Find(section, key);
        return value ? static_cast<int32_t>(plat::profile::ParseInt(*value)) : 0;
    }
    // The numbers s from 1 to count that have a key "Scene<s>" in the section, in ascending order: the
    // scenes the count names that the file holds.
    std::vector<int32_t> SceneNumbers(const char* section, int32_t count) const {
        constexpr std::string_view kPrefix = "scene";
        std::vector<int32_t> numbers;
        for (const std::string& name : m_file.Keys(section)) {
            // Keys are matched by shape rather than looked up one by one: a name must be the
            // prefix plus one to nine digits with no leading zero. So "Scene0", "Scene07" and a
            // ten-digit number are passed over, and nine digits keep s below 2^31.
            if (name.size() <= kPrefix.size() || name.size() > kPrefix.size() + 9 || name[kPrefix.size()] == '0') continue;
            bool scene = true;
            // The prefix is compared case-insensitively, so "SCENE4" and "scene4" both count as
            // scene 4.
            for (size_t i = 0; i < kPrefix.size(); ++i) scene = scene && std::tolower(static_cast<unsigned char>(name[i])) == kPrefix[i];
            int32_t s = 0;
            for (size_t i = kPrefix.size(); i < name.size() && scene; ++i) {
                scene = name[i] >= '0' && name[i] <= '9';
                if (scene) s = s * 10 + (name[i] - '0');
            }
            // Numbers past count are dropped: with count 3, keys Scene1, Scene2 and Scene5 give
            // {1, 2}, and a count of 0 or less gives none.
            if (scene && s <= count) numbers.push_back(s);
        }
        // Whatever order Keys returns them in, the sort puts scene numbers ascending, the order
        // LoadSceneMap fills entries in.
        std::sort(numbers.begin(), numbers.end());
        return numbers;
    }

private:
    static std::string ReadText(const std::string& path) {
        std::vector<uint8_t> bytes;
        if (!plat::ReadWholeFile(path.c_str(), bytes)) return {};
        return std::string(bytes.begin(), bytes.end());
    }
    plat::profile::Document m_file;
};

} // namespace

// Scene list ---------------------------------------------------------------------------------------------

void CMVL_Data::LoadSceneMap() {
    // The old table goes first, so every early return below leaves no scenes rather than a stale
    // list.
    m_scenes.clear();
    const SceneMapText file(DataPath("MVLSceneMap.ini"));
    // MapCount is only checked for being positive; its value is not used otherwise.
    const int32_t mapCount = file.Int("Map", "MapCount");
    if (mapCount <= 0) return;
    const int32_t zoneCount = file.Int("Header", "ZoneCount");
    if (zoneCount <= 0) return;
    if (zoneCount > kMaxZones) {
        DebugPrint("ERROR:: MVLSceneMap.ini ZoneCount %d is past %d, no scenes loaded!\n", zoneCount, kMaxZones);
        return;
    }

    // A zone count beyond the zones the file holds ends the list at the first zone without a scene count.
    std::vector<int32_t> sceneCounts(1, 0);
    // Index 0 of sceneCounts is a placeholder so that sceneCounts[z] is zone z's count. total adds
    // only positive counts and is 64-bit, so many large counts cannot overflow before the limit
    // check.
    int64_t total = 0;
    char section[32];
    for (int32_t z = 1; z <= zoneCount; ++z) {
        std::snprintf(section, sizeof section, "%s%d", "Zone", z);
        // Only a missing SceneCount key ends the scan; a zone whose count is 0 still counts as
        // held and the loop goes on.
        if (!file.Find(section, "SceneCount")) break;
        sceneCounts.push_back(file.Int(section, "SceneCount"));
        if (sceneCounts[z] > 0) total += sceneCounts[z];        // a negative count holds no scenes
    }
    if (total < 1) return;
    if (total > kMaxSceneEntries) {
        DebugPrint("ERROR:: MVLSceneMap.ini SceneCount total %lld is past %lld, no scenes loaded!\n",
                   static_cast<long long>(total), static_cast<long long>(kMaxSceneEntries));
        return;
    }
    // One default entry per counted scene. The fill below takes them front to back, so any it does
    // not reach stay default entries at the end.
    m_scenes.assign(static_cast<size_t>(total), MVL_SceneEntry{});

    // next runs across zones, so zone 2's scenes follow zone 1's in the table.
    size_t next = 0;
    // Walks only the zones the first loop found, which may be fewer than ZoneCount.
    for (int32_t z = 1; z < static_cast<int32_t>(sceneCounts.size()); ++z) {
        std::snprintf(section, sizeof section, "%s%d", "Zone", z);
        // Scenes the file does not name stay empty entries.
        for (const int32_t s : file.SceneNumbers(section, sceneCounts[z])) {
            char key[32];
            std::snprintf(key, sizeof key, "Scene%d", s);
            // Values are cut to kTextFieldBytes - 1 characters before parsing. A missing key and a
            // value of "null" both skip the scene without using an entry.
            std::string value = file.Find(section, key).value_or("null").substr(0, kTextFieldBytes - 1);
            if (value == "null") continue;
            MVL_SceneEntry& entry = m_scenes[next++];
            // A value "1021,a.bsp" gives sceneId 1021 and fileName "a.bsp". With no comma, the
            // whole value goes to atoi and the name is empty, and a non-numeric id reads as 0.
            const size_t comma = value.find(',');
            entry.sceneId = static_cast<uint32_t>(std::atoi(value.substr(0, comma).c_str()));
            entry.fileName = comma == std::string::npos ? std::string() : value.substr(comma + 1);
            entry.zone = static_cast<uint32_t>(z);
            std::snprintf(key, sizeof key, "Music%d", s);
            // Music<s> is read from the same zone section, and a missing key gives 0.
            entry.musicId = static_cast<uint32_t>(file.Int(section, key));
        }
    }
}

// Returns 1 after copying the first entry with this id, terminator included. Returns 0 for no
// match, a null out, or a capacity below the name's length plus one, so "a.bsp" needs 6 bytes.
// Unfilled entries carry sceneId 0, so id 0 can match one with an empty name.
int32_t CMVL_Data::GetSceneFileName(uint32_t sceneId, char* out, uint32_t capacity) const {
    for (const auto& entry : m_scenes) {
        if (entry.sceneId != sceneId) continue;
        if (!out || entry.fileName.size() + 1 > capacity) return 0;
        std::memcpy(out, entry.fileName.c_str(), entry.fileName.size() + 1);
        return 1;
    }
    return 0;
}

// The first match wins; an id not in the table gives 0, the same as a scene whose music key was
// missing.
uint32_t CMVL_Data::GetSceneMusic(uint32_t sceneId) const {
    for (const auto& entry : m_scenes)
        if (entry.sceneId == sceneId) return entry.musicId;
    return 0;
}

// Map data and landmarks --------------------------------------------------------------------------------

void CMVL_Data::LoadMapData() {
    // The path is kept for LoadLandmarks, which reads the same file later.
    m_mapDataPath = DataPath("MVLMapData.dat");
    const std::string& path = m_mapDataPath;
    ReadText("Main", "AvatarNodeTexture", "radarblp.dds", m_avatarNodeTexture, path);
    ReadText("Main", "NodeTexture", "radarblp.dds", m_nodeTexture, path);
    for (uint32_t u = 1; u <= kMapScenes; ++u) {
        char section[32];
        std::snprintf(section, sizeof section, "Scene%u", u);
        std::string name;
        ReadText(section, "MapName", "NULL", name, path);
        // A scene with no MapName leaves its m_maps slot as it was. m_maps is indexed from 1,
        // matching the section numbers.
        if (name == "NULL") continue;
        MVL_MapInfo& info = m_maps[u];
        info.mapName = name;
        info.sceneNameId = static_cast<uint32_t>(ReadInt(section, "SceneNameID", 0, path));
        // Bounds are read as integers, and missing ones give a box of plus or minus 32000.
        const float minX = ReadFloat(section, "MinX", -32000, path);
        const float maxX = ReadFloat(section, "MaxX", 32000, path);
        const float minY = ReadFloat(section, "MinY", -32000, path);
        const float maxY = ReadFloat(section, "MaxY", 32000, path);
        // The file's Y range becomes the z axis, and the corners go round the rectangle on y = 0.
        // MinX -100, MaxX 100, MinY -50 and MaxY 50 give (-100,0,-50), (-100,0,50), (100,0,50) and
        // (100,0,-50).
        info.corners[0] = {minX, 0.0f, minY};
        info.corners[1] = {minX, 0.0f, maxY};
        info.corners[2] = {maxX, 0.0f, maxY};
        info.corners[3] = {maxX, 0.0f, minY};
        info.present = 1;
    }
}

const MVL_MapInfo* CMVL_Data::GetMapInfo(uint32_t sceneIndex) const {
    // Index 0, indices past kMapScenes and scenes for which LoadMapData found no MapName are all
    // refused with null.
    if (sceneIndex < 1 || sceneIndex > kMapScenes || !m_maps[sceneIndex].present) return nullptr;
    return &m_maps[sceneIndex];
}

void CMVL_Data::ClearLandmarks() { m_landmarks = MVL_Landmarks{}; }

uint32_t CMVL_Data::LoadLandmarks(uint32_t sceneIndex) {
    // Works without LoadMapData having run, by deriving the same path here.
    if (m_mapDataPath.empty()) m_mapDataPath = DataPath("MVLMapData.dat");
    const std::string& path = m_mapDataPath;
    // A loaded set is wiped before reading, so marks from another scene never sit under a fresh
    // loaded flag.
    if (m_landmarks.loaded) ClearLandmarks();
    char section[32];
    std::snprintf(section, sizeof section, "Scene%u", sceneIndex);
    uint32_t read = 0;
    // Landmarks are numbered from 1 and end at the first missing or zero LandMarkStringID, so IDs
    // 1, 2 and 4 load two marks. Marks fill from slot 0.
    for (uint32_t d = 1; d <= kLandmarks; ++d) {
        char key[40];
        std::snprintf(key, sizeof key, "LandMarkStringID%d", static_cast<int>(d));
        const uint32_t textId = static_cast<uint32_t>(ReadInt(section, key, 0, path));
        if (textId == 0) break;
        MVL_Landmark& mark = m_landmarks.marks[d - 1];
        mark.textId = textId;
        std::snprintf(key, sizeof key, "LandMarkX%d", static_cast<int>(d));
        mark.x = ReadFloat(section, key, 0, path);
        std::snprintf(key, sizeof key, "LandMarkZ%d", static_cast<int>(d));
        mark.z = ReadFloat(section, key, 0, path);
        std::snprintf(key, sizeof key, "LandMarkRadius%d", static_cast<int>(d));
        mark.radius = ReadFloat(section, key, 0, path);
        ++read;
    }
    // Returns 1 exactly when at least one mark was read. With none, loaded stays 0 and sceneIndex
    // is not updated.
    if (read > 0) {
        m_landmarks.sceneIndex = sceneIndex;
        m_landmarks.loaded = 1;
    }
    return m_landmarks.loaded;
}

// Views, progress bar, UI definition, character creation, logos --------------------------------------------

void CMVL_Data::LoadCharWindowViews() {
    const std::string path = DataPath("MVLCharWnd.dat");
    MVL_CharWindowViews& v = m_charWindowViews;
    // Slot 0 holds the 800 layout and slot 1 the 1024 one. Their defaults differ only in how far
    // back the camera stands (250 against 300, and zoomed 75 against 90), and both share the
    // target defaults.
    static const int32_t kCamera800[3] = {-55, 50, 250}, kZoom800[3] = {-15, 80, 75};
    static const int32_t kCamera1024[3] = {-55, 50, 300}, kZoom1024[3] = {-15, 80, 90};
    static const int32_t kTarget[3] = {-55, 50, 0}, kZoomTarget[3] = {-15, 80, 0};
    for (uint32_t u = 1; u <= kCharTypes; ++u) {
        char section[32];
        std::snprintf(section, sizeof section, "CharType%u", u);
        const uint32_t t = u - 1;
        // Character type u reads section CharType<u> into index u - 1. The hair model falls back
        // to 1 and the other models and textures to 0.
        v.headModel[t] = ReadInt(section, "DefaultHeadModel", 0, path);
        v.bodyModel[t] = ReadInt(section, "DefaultBodyModel", 0, path);
        v.hairModel[t] = ReadInt(section, "DefaultHairModel", 1, path);
        v.headTexture[t] = ReadInt(section, "DefaultHeadTexture", 0, path);
        v.bodyTexture[t] = ReadInt(section, "DefaultBodyTexture", 0, path);
        v.hairTexture[t] = ReadInt(section, "DefaultHairTexture", 0, path);
        MVL_CharWindowCamera& c800 = v.cameras[t][0];
        c800.cameraPos = ReadPoint(section, "CameraPos800", kCamera800, path);
        c800.zoomCameraPos = ReadPoint(section, "CameraPosZoom800", kZoom800, path);
        c800.cameraTarget = ReadPoint(section, "TargetPos800", kTarget, path);
        c800.zoomCameraTarget = ReadPoint(section, "TargetPosZoom800", kZoomTarget, path);
        MVL_CharWindowCamera& c1024 = v.cameras[t][1];
        c1024.cameraPos = ReadPoint(section, "CameraPos1024", kCamera1024, path);
        c1024.zoomCameraPos = ReadPoint(section, "CameraPosZoom1024", kZoom1024, path);
        c1024.cameraTarget = ReadPoint(section, "TargetPos1024", kTarget, path);
        c1024.zoomCameraTarget = ReadPoint(section, "TargetPosZoom1024", kZoomTarget, path);
    }
}

void CMVL_Data::LoadProgressBar() {
    const std::string path = DataPath("MVLProgBar.dat");
    MVL_ProgressBar& bar = m_progressBar;
    // imageCount is zeroed before the early return, so a file with no images shows none, while the
    // other bar fields keep what they held.
    uint32_t count = plat::GetPrivateProfileIntA("Main", "ImageCount", 0, path.c_str());
    bar.imageCount = 0;
    if (count == 0) return;
    if (count > kProgressBarImages) count = kProgressBarImages;     // the bar holds ten pictures
    bar.displayType = ReadInt("Main", "DisplayType", 1, path);
    ReadText("Main", "MaskTexture", "", bar.maskTexture, path);
    ReadText("Main", "ProgressBarTexture", "", bar.barTexture, path);
    // The bar's shadow texture and rectangle are read only when a bar texture is named; otherwise
    // they keep their earlier values.
    if (!bar.barTexture.empty()) {
        ReadText("Main", "ProgressBarShadowTexture", "", bar.barShadowTexture, path);
        bar.barRect.left = ReadInt("Main", "ProgressBarLeft", 0, path);
        bar.barRect.right = ReadInt("Main", "ProgressBarRight", 0, path);
        bar.barRect.top = ReadInt("Main", "ProgressBarTop", 0, path);
        bar.barRect.bottom = ReadInt("Main", "ProgressBarBottom", 0, path);
    }
    // imageCount is set to the clamped count up front and cut back below if an image section lacks
    // a texture.
    bar.imageCount = count;
    for (uint32_t u = 1; u <= count; ++u) {
        char section[32];
        std::snprintf(section, sizeof section, "Image%u", u);
        MVL_ProgressBarImage& image = bar.images[u - 1];
        image.displayType = ReadInt(section, "DisplayType", 0, path);
        ReadText(section, "Texture", "", image.texture, path);
        // The first image with no texture ends the list: with ImageCount 5 and no Texture in
        // Image3, imageCount becomes 2 and Image4 and Image5 are not read.
        if (image.texture.empty()) {
            bar.imageCount = u - 1;
            return;
        }
        image.rect.left = ReadInt(section, "Left", 0, path);
        image.rect.right = ReadInt(section, "Right", 0, path);
        image.rect.top = ReadInt(section, "Top", 0, path);
        image.rect.bottom = ReadInt(section, "Bottom", 0, path);
    }
}

void CMVL_Data::LoadUIDefinition() {
    const std::string path = DataPath("MVLUIDef.dat");
    // Default-constructed structs supply each key's fall-back, so the defaults live in the
    // structs' member initialisers, not here.
    const MVL_UIDefinition d;
    MVL_UIDefinition& ui = m_uiDefinition;
    ReadText("Main", "UIMenu_800", d.menu800.c_str(), ui.menu800, path);
    ReadText("Main", "UIMenu_1024", d.menu1024.c_str(), ui.menu1024, path);
    ReadText("Main", "UIGame_800", d.game800.c_str(), ui.game800, path);
    ReadText("Main", "UIGame_1024", d.game1024.c_str(), ui.game1024, path);
    // Section names, one per entry of ui.languages, in this order.
    static const char* const kLanguages[kUILanguages] = {"Eng", "TradCh", "SimpCh", "Malay"};
    const MVL_UITextureLists dl;
    for (uint32_t i = 0; i < kUILanguages; ++i) {
        MVL_UITextureLists& l = ui.languages[i];
        ReadText(kLanguages[i], "MenuTex_800", dl.menu800.c_str(), l.menu800, path);
        ReadText(kLanguages[i], "MenuTex_1024", dl.menu1024.c_str(), l.menu1024, path);
        ReadText(kLanguages[i], "GameTex_800", dl.game800.c_str(), l.game800, path);
        ReadText(kLanguages[i], "GameTex_1024", dl.game1024.c_str(), l.game1024, path);
    }
}

void CMVL_Data::LoadPCGenView() {
    const std::string path = DataPath("MVLPCGen.dat");
    MVL_PCGenView& v = m_pcGenView;
    // CharFace defaults to the same point as CameraPos.
    static const int32_t kCamera[3] = {0, 50, 250}, kTarget[3] = {0, 50, 0}, kFace[3] = {0, 50, 250};
    v.cameraPos = ReadPoint("Main", "CameraPos", kCamera, path);
    v.cameraTarget = ReadPoint("Main", "CameraTarget", kTarget, path);
    v.charFace = ReadPoint("Main", "CharFace", kFace, path);
    v.charMinX = ReadInt("Main", "CharMinX", -125, path);
    v.charMaxX = ReadInt("Main", "CharMaxX", 125, path);
    for (uint32_t d = 1; d <= kPCGenModels; ++d) {
        char section[32];
        std::snprintf(section, sizeof section, "Model%d", static_cast<int>(d));
        MVL_PCGenModel& model = v.models[d - 1];
        // A model whose ListID is missing or -1 is skipped and keeps its other fields as they
        // were.
        model.listId = ReadInt(section, "ListID", -1, path);
        if (model.listId == -1) continue;
        model.actualModelId = ReadInt(section, "ActualModelID", 0, path);
        model.charDistance = ReadFloat(section, "CharDistance", 250, path);
    }

    // The view direction turned by -90 degrees about x, so the camera's forward becomes the screen's up.
    Matrix4 upright;
    upright.RotationEuler(-1.57079632679f, 0.0f, 0.0f);
    Vector3 d(v.cameraTarget.x - v.cameraPos.x, v.cameraTarget.y - v.cameraPos.y, v.cameraTarget.z - v.cameraPos.z);
    Vector3TransformPoint(d, upright, d);
    // A rotation by a float quarter turn leaves tiny residues where an exact result would be zero.
    // Components under 0.00001 are snapped to 0 before normalising, so they do not survive as
    // stray directions.
    for (float* f : {&d.x, &d.y, &d.z})
        if (std::fabs(*f) < 0.00001f) *f = 0.0f;
    if (d.LengthSq() > 0.0f) d.Normalize();     // a camera on its target has no direction: it stays zero
    v.viewDirection = {d.x, d.y, d.z};
}

void CMVL_Data::LoadClanLogos() {
    const std::string path = DataPath("logo.dat");
    // Pairs are read from the Clan section in order and stop at the first missing or zero Clan<d>.
    // Slots after that keep what they held.
    for (uint32_t d = 1; d <= kClanLogos; ++d) {
        char key[24];
        std::snprintf(key, sizeof key, "Clan%d", static_cast<int>(d));
        const uint32_t clan = static_cast<uint32_t>(ReadInt("Clan", key, 0, path));
        if (clan == 0) break;
        std::snprintf(key, sizeof key, "Logo%d", static_cast<int>(d));
        m_clanLogos[d - 1] = {clan, static_cast<uint32_t>(ReadInt("Clan", key, 0, path))};
    }
}

// A linear search over every slot; an unknown clan gives logo 0.
uint32_t CMVL_Data::GetClanLogo(uint32_t clanId) const {
    for (const auto& pair : m_clanLogos)
        if (pair.clanId == clanId) return pair.logo;
    return 0;
}

// Bug-report settings ----------------------------------------------------------------------------------

void CMVL_Data::LoadBugReportSettings() {
    const std::string path = DataPath("bugrpt.ini");
    const std::string defaultsPath = DataPath(kBugReportDefaultsFile);
    MVL_BugReportSettings& b = m_bugReport;
    // SendTo comes from bugrpt.ini when it is set, and otherwise from the defaults file. SendFrom
    // is read only from the defaults file.
    ReadText("ServerList", "SendTo", "NULL", b.sendTo, path);
    if (b.sendTo == "NULL") ReadText("ServerList", "SendTo", "", b.sendTo, defaultsPath);
    ReadText("ServerList", "SendFrom", "", b.sendFrom, defaultsPath);
    ReadBugReportServers(path, defaultsPath);

    // The options path is remembered for SaveBugReportOptions, which writes back to the same file.
    m_bugReportOptionsPath = DataPath("bugrptop.ini");
    const std::string& options = m_bugReportOptionsPath;
    ReadText("Options", "E-mail", "", b.email, options);
    b.englishOnly = ReadInt("Options", "EnglishOnly", 0, options);
    b.imageQuality = ReadInt("Options", "ImageQuality", 1, options);
    ReadText("Options", "AltSmtp", "", b.altSmtp, options);
}

void CMVL_Data::ReadBugReportServers(const std::string& path, const std::string& defaultsPath) {
    std::vector<std::string>& servers = m_bugReport.servers;
    // The list is rebuilt from scratch: Server1, Server2 and so on are taken until one is missing,
    // so a gap at Server3 keeps only two.
    servers.clear();
    for (uint32_t d = 1; d <= kMailServers; ++d) {
        char key[24];
        std::snprintf(key, sizeof key, "Server%d", static_cast<int>(d));
        std::string server;
        ReadText("ServerList", key, "NULL", server, path);
        if (server == "NULL") break;
        servers.push_back(server);
    }
    if (servers.empty()) {
        std::string server;
        ReadText("ServerList", "Server1", "127.0.0.1", server, defaultsPath);
        servers.push_back(server);
    }
}

void CMVL_Data::SaveBugReportOptions() {
    // An empty address writes nothing and leaves any saved address in place.
    if (m_bugReport.email.empty()) return;
    // Before LoadBugReportSettings has run, the bare file name is used.
    const char* path = m_bugReportOptionsPath.empty() ? "bugrptop.ini" : m_bugReportOptionsPath.c_str();
    plat::SetFileAttributesA(path, plat::FILE_ATTRIBUTE_ARCHIVE);
    plat::WritePrivateProfileStringA("Options", "E-mail", m_bugReport.email.c_str(), path);
}

// Message-of-the-day cache ----------------------------------------------------------------------------

int32_t CMVL_Data::LoadMOTDCache(MVL_MOTDRecord& record) {
    // The record is reset first, so a refused file leaves it empty. A read that fails partway
    // returns 0 with the lines read so far still in the record.
    record = MVL_MOTDRecord{};
    std::vector<uint8_t> bytes;
    if (!plat::ReadWholeFile(kMOTDFile, bytes)) return 0;
    plat::ByteReader r(bytes.data(), bytes.size());
    if (r.U32() != kMOTDMagic) return 0;
    r.U32();                                               // file version: any is accepted
    record.version = r.U32();
    // Language and line count are stored as 32-bit words but kept as one byte each.
    record.language = static_cast<uint8_t>(r.U32());
    const uint8_t lines = static_cast<uint8_t>(r.U32());
    // Ok is checked once after the header reads, so a file too short for the header is refused
    // here.
    if (!r.Ok()) return 0;
    // The record holds ten lines of 250 units: further lines and longer lines are not kept.
    const uint8_t kept = lines < kMOTDLines ? lines : static_cast<uint8_t>(kMOTDLines);
    for (uint8_t i = 0; i < kept; ++i) {
        const uint16_t length = r.U16();
        // Each line is a 16-bit length followed by that many 16-bit units. Units past
        // kMOTDLineChars are not kept, and Skip moves the reader past their bytes, two per unit,
        // so the next line's length is read from the right place.
        const uint32_t stored = length < kMOTDLineChars ? length : kMOTDLineChars;
        for (uint32_t c = 0; c < stored; ++c) record.lines[i][c] = static_cast<char16_t>(r.U16());
        r.Skip((length - stored) * 2u);
        if (!r.Ok()) return 0;
        record.lengths[i] = stored;
        // lineCount grows one line at a time, so it counts only the lines read whole.
        record.lineCount = static_cast<uint8_t>(i + 1);
    }
    // Stored lines beyond kMOTDLines are never read, and nothing after them is checked.
    return 1;
}

void CMVL_Data::SaveMOTDCache(const MVL_MOTDRecord& record) {
    plat::ByteWriter w;
    // Counts and lengths are clamped to the same limits LoadMOTDCache applies, so what is written
    // reads back within the record's bounds.
    const uint32_t lines = record.lineCount < kMOTDLines ? record.lineCount : kMOTDLines;
    w.U32(kMOTDMagic);
    // File version 1; LoadMOTDCache reads past this word without checking it.
    w.U32(1);
    w.U32(record.version);
    w.U32(record.language);
    w.U32(lines);
    for (uint32_t i = 0; i < lines; ++i) {
        const uint32_t length = record.lengths[i] < kMOTDLineChars ? record.lengths[i] : kMOTDLineChars;
        w.U16(static_cast<uint16_t>(length));
        for (uint32_t c = 0; c < length; ++c) w.U16(record.lines[i][c]);
    }
    plat::SetFileAttributesA(kMOTDFile, plat::FILE_ATTRIBUTE_ARCHIVE);
    plat::WriteFileReplacing(kMOTDFile, w.Data());
}
