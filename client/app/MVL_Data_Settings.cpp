/*
 * Loads and saves the client's settings in an INI file in the current working directory, using the
 * platform's private-profile read and write calls. LoadSettings builds and stores the file path,
 * then reads the key bindings through a table of member pointers and the System, resolution,
 * Interface and Language sections, clamping several values along the way. It also reads an icon
 * map from a second file named by IconMapFile, and may finish by calling MoveDataFiles.
 * Default-constructed settings structs supply the fallback for every absent key. SaveSettings
 * writes back only part of what was read, to the stored path. GetCameraTurnFactor turns the
 * clamped camera speed into a multiplier.
 */
#include "client/app/MVL_Data.h"

#include "platform/core/Files.h"
#include "platform/core/Profile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <tuple>

namespace {

const char* const kSettingsFile = "MVConfig.ini";
const char* const kKeys = "Key_Bindings";
const char* const kSystem = "System";

// Reads the key from the INI at path, falling back to def when the key is absent, and converts the
// API's result to signed for fields declared as int32_t.
int32_t ReadInt(const char* section, const char* key, int32_t def, const std::string& path) {
    return static_cast<int32_t>(plat::GetPrivateProfileIntA(section, key, def, path.c_str()));
}

// The default goes through the API's signed parameter, so a default above INT32_MAX wraps on the
// way in and is converted back to uint32_t on the way out.
uint32_t ReadUnsigned(const char* section, const char* key, uint32_t def, const std::string& path) {
    return plat::GetPrivateProfileIntA(section, key, static_cast<int32_t>(def), path.c_str());
}

void WriteInt(const char* section, const char* key, int32_t value, const std::string& path) {
    // Sixteen bytes hold any 32-bit decimal, including the sign and terminator; "-2147483648"
    // needs twelve.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    plat::WritePrivateProfileStringA(section, key, text, path.c_str());
}

void WriteUnsigned(const char* section, const char* key, uint32_t value, const std::string& path) {
    char text[16];
    // %u keeps values above INT32_MAX as positive digits, for example 4294967295 rather than -1.
    std::snprintf(text, sizeof text, "%u", value);
    plat::WritePrivateProfileStringA(section, key, text, path.c_str());
}

// The bindings in the order they are written back; ScreenShot is read but never written.
struct KeyBinding {
    const char* key;
    // A pointer to member lets one loop in LoadSettings and one in SaveSettings read and write
    // every binding field without naming each one.
    int32_t MVL_KeyBindings::*member;
    bool written;
};

// Each binding needs exactly one entry here. Table order is both the read order and the write
// order.
const KeyBinding kKeyBindings[] = {
    {"Forward", &MVL_KeyBindings::Forward, true},
    {"Back", &MVL_KeyBindings::Back, true},
    {"TurnLeft", &MVL_KeyBindings::TurnLeft, true},
    {"TurnRight", &MVL_KeyBindings::TurnRight, true},
    {"Jump", &MVL_KeyBindings::Jump, true},
    {"CharacterScreen", &MVL_KeyBindings::CharacterScreen, true},
    {"InventoryScreen", &MVL_KeyBindings::InventoryScreen, true},
    {"MLook", &MVL_KeyBindings::MLook, true},
    {"MView", &MVL_KeyBindings::MView, true},
    {"GameMap", &MVL_KeyBindings::GameMap, true},
    {"Attack", &MVL_KeyBindings::Attack, true},
    {"RunToggle", &MVL_KeyBindings::RunToggle, true},
    {"SkillScreen", &MVL_KeyBindings::SkillScreen, true},
    {"Stance", &MVL_KeyBindings::Stance, true},
    {"Power", &MVL_KeyBindings::Power, true},
    {"Party", &MVL_KeyBindings::Party, true},
    {"Brotherhood", &MVL_KeyBindings::Brotherhood, true},
    {"Clan", &MVL_KeyBindings::Clan, true},
    {"Settings", &MVL_KeyBindings::Settings, true},
    {"QuestJournal", &MVL_KeyBindings::QuestJournal, true},
    {"ActivateSlot1", &MVL_KeyBindings::ActivateSlot1, true},
    {"ActivateSlot2", &MVL_KeyBindings::ActivateSlot2, true},
    {"ActivateSlot3", &MVL_KeyBindings::ActivateSlot3, true},
    {"ActivateSlot4", &MVL_KeyBindings::ActivateSlot4, true},
    {"ActivateSlot5", &MVL_KeyBindings::ActivateSlot5, true},
    {"ActivateSlot6", &MVL_KeyBindings::ActivateSlot6, true},
    {"ActivateSlot7", &MVL_KeyBindings::ActivateSlot7, true},
    {"ActivateSlot8", &MVL_KeyBindings::ActivateSlot8, true},
    {"ActivateSlot9", &MVL_KeyBindings::ActivateSlot9, true},
    {"ActivateSlot10", &MVL_KeyBindings::ActivateSlot10, true},
    {"SlotGroup1", &MVL_KeyBindings::SlotGroup1, true},
    {"SlotGroup2", &MVL_KeyBindings::SlotGroup2, true},
    {"SlotGroup3", &MVL_KeyBindings::SlotGroup3, true},
    {"SlotGroup4", &MVL_KeyBindings::SlotGroup4, true},
    {"TargetLastAttacker", &MVL_KeyBindings::TargetLastAttacker, true},
    {"TargetNearestPC", &MVL_KeyBindings::TargetNearestPC, true},
    {"TargetNearestNPC", &MVL_KeyBindings::TargetNearestNPC, true},
    {"TargetNearestObject", &MVL_KeyBindings::TargetNearestObject, true},
    {"TargetNearestFriendly", &MVL_KeyBindings::TargetNearestFriendly, true},
    {"TargetNearestHostile", &MVL_KeyBindings::TargetNearestHostile, true},
    {"ToggleIME", &MVL_KeyBindings::ToggleIME, true},
    {"AutoRunToggle", &MVL_KeyBindings::AutoRunToggle, true},
    {"ToggleSit", &MVL_KeyBindings::ToggleSit, true},
    {"ToggleCombatMode", &MVL_KeyBindings::ToggleCombatMode, true},
    {"FaceTarget", &MVL_KeyBindings::FaceTarget, true},
    {"ScreenShot", &MVL_KeyBindings::ScreenShot, false},
};

} // namespace

// Joins the current working directory and fileName with a backslash. On failure current_path(ec)
// leaves the folder empty, giving "\" plus the name. The folder and the joined path are each cut
// to MAX_PATH - 1 characters, and the second cut can shorten the file name itself.
std::string CMVL_Data::DataPath(const char* fileName) const {
    std::error_code ec;
    std::string folder = std::filesystem::current_path(ec).string();
    if (folder.size() > plat::MAX_PATH - 1) folder.resize(plat::MAX_PATH - 1);
    std::string path = folder + "\\" + fileName;
    if (path.size() > plat::MAX_PATH - 1) path.resize(plat::MAX_PATH - 1);
    return path;
}

// Reads into a fixed buffer of kTextFieldBytes and passes that size to the API, so longer stored
// values come back capped to the buffer before being copied into out.
void CMVL_Data::ReadText(const char* section, const char* key, const char* def, std::string& out,
                         const std::string& path) {
    char text[kTextFieldBytes];
    plat::GetPrivateProfileStringA(section, key, def, text, sizeof text, path.c_str());
    out = text;
}

void CMVL_Data::LoadSettings() {
    // These default-constructed structs are the fallback source. An absent key leaves the field at
    // its struct default rather than zero.
    const MVL_KeyBindings keyDefaults;
    const MVL_SystemSettings d;
    // The path is kept in m_settingsPath so SaveSettings writes to the same file that was read.
    m_settingsPath = DataPath(kSettingsFile);
    const std::string& p = m_settingsPath;
    MVL_SystemSettings& s = m_settings;

    for (const auto& binding : kKeyBindings)
        m_keys.*binding.member = ReadInt(kKeys, binding.key, keyDefaults.*binding.member, p);

    s.Language = ReadUnsigned(kSystem, "Language", d.Language, p);
    s.NetPriority = ReadUnsigned(kSystem, "NetPriority", d.NetPriority, p);
    s.NetTimeOutValue = ReadUnsigned(kSystem, "NetTimeOutValue", d.NetTimeOutValue, p);
    s.MenuTimeOutValue = ReadUnsigned(kSystem, "MenuTimeOutValue", d.MenuTimeOutValue, p);
    // NetTimeOutValue is clamped to 5000..120000: 200000 becomes 120000 and 0 becomes 5000.
    // MenuTimeOutValue gets only the lower bound.
    if (s.NetTimeOutValue < 5000) s.NetTimeOutValue = 5000;
    if (s.NetTimeOutValue > 120000) s.NetTimeOutValue = 120000;
    if (s.MenuTimeOutValue < 5000) s.MenuTimeOutValue = 5000;

    s.MusicVolume = ReadInt(kSystem, "MusicVolume", d.MusicVolume, p);
    s.RepeatMusic = ReadInt(kSystem, "RepeatMusic", d.RepeatMusic, p);
    s.SoundVolume = ReadInt(kSystem, "SoundVolume", d.SoundVolume, p);
    s.FeedbackMode = ReadInt(kSystem, "FeedbackMode", d.FeedbackMode, p);
    s.ShowVFX = ReadInt(kSystem, "ShowVFX", d.ShowVFX, p);
    s.ShowMotionBlur = ReadInt(kSystem, "ShowMotionBlur", d.ShowMotionBlur, p);
    s.DebugRecvMessages = ReadInt(kSystem, "DebugRecvMessages", d.DebugRecvMessages, p);
    s.DebugSendMessages = ReadInt(kSystem, "DebugSendMessages", d.DebugSendMessages, p);
    s.LightWeatherCount = ReadUnsigned(kSystem, "LightWeatherCount", d.LightWeatherCount, p);
    s.MediumWeatherCount = ReadUnsigned(kSystem, "MediumWeatherCount", d.MediumWeatherCount, p);
    s.HeavyWeatherCount = ReadUnsigned(kSystem, "HeavyWeatherCount", d.HeavyWeatherCount, p);
    ReadText(kSystem, "ItemTable", d.ItemTable.c_str(), s.ItemTable, p);
    ReadText(kSystem, "StringTable", d.StringTable.c_str(), s.StringTable, p);
    ReadText(kSystem, "MOTDTable", d.MOTDTable.c_str(), s.MOTDTable, p);
    ReadText(kSystem, "TOTDTable", d.TOTDTable.c_str(), s.TOTDTable, p);
    ReadText(kSystem, "IconMapFile", d.IconMapFile.c_str(), s.IconMapFile, p);

    // Resolved only after IconMapFile is read. The icon map lives in its own file, also relative
    // to the current directory.
    m_iconMapPath = DataPath(s.IconMapFile.c_str());
    // Each resolution section falls back to its own size for both small and big dimensions. The
    // tuple is copied per iteration, but res is a pointer, so the reads land in the member
    // structs.
    for (auto [section, res, def] : {std::tuple{"800x600", &m_resolution800, MVL_ResolutionSettings{800, 600, 800, 600}},
                                     std::tuple{"1024x768", &m_resolution1024, MVL_ResolutionSettings{1024, 768, 1024, 768}}}) {
        res->SmallWidth = ReadInt(section, "SmallWidth", def.SmallWidth, p);
        res->SmallHeight = ReadInt(section, "SmallHeight", def.SmallHeight, p);
        res->BigWidth = ReadInt(section, "BigWidth", def.BigWidth, p);
        res->BigHeight = ReadInt(section, "BigHeight", def.BigHeight, p);
    }
    // Keys "1" through kIconMapEntries fill m_iconMap[0] through m_iconMap[kIconMapEntries - 1].
    // Any missing key stores 0.
    for (uint32_t n = 1; n <= kIconMapEntries; ++n) {
        char key[12];
        std::snprintf(key, sizeof key, "%d", static_cast<int>(n));
        m_iconMap[n - 1] = ReadInt("IconMap", key, 0, m_iconMapPath);
    }

    // The cast keeps only the low byte, so a stored 300 becomes 44.
    s.PCDetailValue = static_cast<uint8_t>(ReadUnsigned(kSystem, "PCDetailValue", d.PCDetailValue, p));
    s.PCAnimDetail = ReadInt(kSystem, "PCAnimDetail", d.PCAnimDetail, p);
    s.MaxChar = ReadInt(kSystem, "MaxChar", d.MaxChar, p);
    s.CutoffDistance = ReadInt(kSystem, "CutoffDistance", d.CutoffDistance, p);
    s.ShadowDetailValue = static_cast<uint8_t>(ReadUnsigned(kSystem, "ShadowDetailValue", d.ShadowDetailValue, p));
    // The clamp runs after the narrowing cast, so 300 first becomes 44 and then 2.
    if (s.ShadowDetailValue > 2) s.ShadowDetailValue = 2;
    s.ShadowDetail = ReadInt(kSystem, "ShadowDetail", d.ShadowDetail, p);
    if (s.ShadowDetail > 2) s.ShadowDetail = 2;
    s.EnvironmentDetailValue =
        static_cast<uint8_t>(ReadUnsigned(kSystem, "EnvironmentDetailValue", d.EnvironmentDetailValue, p));
    s.SkyDetail = ReadInt(kSystem, "SkyDetail", d.SkyDetail, p);
    s.WaterDetail = ReadInt(kSystem, "WaterDetail", d.WaterDetail, p);
    s.BillboardDetail = ReadInt(kSystem, "BillboardDetail", d.BillboardDetail, p);
    s.MaxViewDistance = ReadInt(kSystem, "MaxViewDistance", d.MaxViewDistance, p);
    // Only a floor is applied to MaxViewDistance. Smaller stored values become 16000.
    if (s.MaxViewDistance < 16000) s.MaxViewDistance = 16000;
    s.Gamma = ReadInt(kSystem, "Gamma", d.Gamma, p);
    s.ChatLogEnabled = ReadInt(kSystem, "ChatLogEnabled", d.ChatLogEnabled, p);
    s.MessageLogEnabled = ReadInt(kSystem, "MessageLogEnabled", d.MessageLogEnabled, p);
    s.EnableToolTip = ReadInt(kSystem, "EnableToolTip", d.EnableToolTip, p);
    s.ToolTipSpeed = ReadInt(kSystem, "ToolTipSpeed", d.ToolTipSpeed, p);
    s.MouseSpeed = ReadInt(kSystem, "MouseSpeed", d.MouseSpeed, p);
    // Forces MouseSpeed to at least 1.
    if (s.MouseSpeed < 1) s.MouseSpeed = 1;
    s.CameraTurnSpeed = ReadInt(kSystem, "CameraTurnSpeed", d.CameraTurnSpeed, p);
    // Clamps CameraTurnSpeed to 1..4, the range GetCameraTurnFactor maps below.
    if (s.CameraTurnSpeed < 1) s.CameraTurnSpeed = 1;
    if (s.CameraTurnSpeed > 4) s.CameraTurnSpeed = 4;
    s.ScaleRecticle = ReadInt(kSystem, "ScaleRecticle", d.ScaleRecticle, p);
    s.RecticleSize = ReadInt(kSystem, "RecticleSize", d.RecticleSize, p);
    s.IndicatorPosition = ReadInt(kSystem, "IndicatorPosition", d.IndicatorPosition, p);
    s.IndicatorAlignment = ReadInt(kSystem, "IndicatorAlignment", d.IndicatorAlignment, p);
    s.IndicatorLength = ReadInt(kSystem, "IndicatorLength", d.IndicatorLength, p);
    s.Console = ReadInt(kSystem, "Console", d.Console, p);
    s.AutoFaceTarget = ReadInt(kSystem, "AutoFaceTarget", d.AutoFaceTarget, p);
    s.ChatFiltering = ReadInt(kSystem, "ChatFiltering", d.ChatFiltering, p);
    s.MovedDataFiles = ReadInt(kSystem, "MovedDataFiles", d.MovedDataFiles, p);
    ReadText(kSystem, "ChatLogName", d.ChatLogName.c_str(), s.ChatLogName, p);
    ReadText(kSystem, "MessageLogName", d.MessageLogName.c_str(), s.MessageLogName, p);
    ReadText(kSystem, "ChatLogDir", d.ChatLogDir.c_str(), s.ChatLogDir, p);
    ReadText(kSystem, "MessageLogDir", d.MessageLogDir.c_str(), s.MessageLogDir, p);

    const MVL_InterfaceSettings di;
    ReadText("Interface", "SelectionRecticleTexture", di.SelectionRecticleTexture.c_str(),
             m_interface.SelectionRecticleTexture, p);
    ReadText("Interface", "HealthBarIndicatorTexture", di.HealthBarIndicatorTexture.c_str(),
             m_interface.HealthBarIndicatorTexture, p);
    std::string minSize;
    // The "NULL" default marks an absent key and yields 25.0. A present value goes through atof,
    // which gives 0.0 for text that is not a number.
    ReadText("Interface", "MinRecticleSize", "NULL", minSize, p);
    m_interface.MinRecticleSize = minSize == "NULL" ? 25.0f : static_cast<float>(std::atof(minSize.c_str()));
    m_interface.FontSize = ReadInt("Interface", "FontSize", di.FontSize, p);

    const MVL_LanguageSettings dl;
    MVL_LanguageSettings& l = m_languageSettings;
    l.InputMethod = ReadInt("Language", "InputMethod", dl.InputMethod, p);
    // Maps InputMethod 0..3 onto a pair of values. Any other value, including negatives, falls to
    // the default pair {2, 0}.
    switch (l.InputMethod) {
    case 0: l.inputMethodPair[0] = 0; l.inputMethodPair[1] = 1; break;
    case 1: l.inputMethodPair[0] = 1; l.inputMethodPair[1] = 1; break;
    case 2: l.inputMethodPair[0] = 2; l.inputMethodPair[1] = 1; break;
    case 3: l.inputMethodPair[0] = 2; l.inputMethodPair[1] = 2; break;
    default: l.inputMethodPair[0] = 2; l.inputMethodPair[1] = 0; break;
    }
    ReadText("Language", "ChanJieSimpFile", dl.ChanJieSimpFile.c_str(), l.ChanJieSimpFile, p);
    ReadText("Language", "ChanJieTradFile", dl.ChanJieTradFile.c_str(), l.ChanJieTradFile, p);
    ReadText("Language", "ChinYiSimpFile", dl.ChinYiSimpFile.c_str(), l.ChinYiSimpFile, p);
    ReadText("Language", "ChinYiTradFile", dl.ChinYiTradFile.c_str(), l.ChinYiTradFile, p);
    ReadText("Language", "PingYinSimpFile", dl.PingYinSimpFile.c_str(), l.PingYinSimpFile, p);
    ReadText("Language", "PingYinTradFile", dl.PingYinTradFile.c_str(), l.PingYinTradFile, p);
    l.ChanJieSimpValue = ReadInt("Language", "ChanJieSimpValue", dl.ChanJieSimpValue, p);
    l.ChinYiSimpValue = ReadInt("Language", "ChinYiSimpValue", dl.ChinYiSimpValue, p);
    l.PingYinSimpValue = ReadInt("Language", "PingYinSimpValue", dl.PingYinSimpValue, p);
    l.ChanJieTradValue = ReadInt("Language", "ChanJieTradValue", dl.ChanJieTradValue, p);
    l.ChinYiTradValue = ReadInt("Language", "ChinYiTradValue", dl.ChinYiTradValue, p);
    l.PingYinTradValue = ReadInt("Language", "PingYinTradValue", dl.PingYinTradValue, p);

    // These texts are set on every load and are not read from the file.
    m_missText = "MISS";
    m_avoidText = "AVOID";

    // Runs after every section is loaded, whenever MovedDataFiles holds a value below 2.
    if (s.MovedDataFiles < 2) MoveDataFiles();
}

void CMVL_Data::SaveSettings() {
    // If LoadSettings has not run, the bare file name is passed to the profile API instead of a
    // full path.
    const std::string p = m_settingsPath.empty() ? std::string(kSettingsFile) : m_settingsPath;
    const MVL_SystemSettings& s = m_settings;
    // Sets the file's attributes to archive alone before the writes, which clears flags such as
    // read-only.
    plat::SetFileAttributesA(p.c_str(), plat::FILE_ATTRIBUTE_ARCHIVE);

    // Entries marked false are skipped, so their stored values in the file are left as they are.
    for (const auto& binding : kKeyBindings)
        if (binding.written) WriteInt(kKeys, binding.key, m_keys.*binding.member, p);

    // Keys not written here, such as the debug flags, table and log names, Console, and the
    // Interface and Language sections, keep whatever the file already holds.
    WriteUnsigned(kSystem, "Language", s.Language, p);
    WriteUnsigned(kSystem, "NetPriority", s.NetPriority, p);
    WriteUnsigned(kSystem, "NetTimeOutValue", s.NetTimeOutValue, p);
    WriteUnsigned(kSystem, "MenuTimeOutValue", s.MenuTimeOutValue, p);
    WriteInt(kSystem, "MusicVolume", s.MusicVolume, p);
    WriteInt(kSystem, "RepeatMusic", s.RepeatMusic, p);
    WriteInt(kSystem, "SoundVolume", s.SoundVolume, p);
    WriteInt(kSystem, "FeedbackMode", s.FeedbackMode, p);
    WriteInt(kSystem, "ShowVFX", s.ShowVFX, p);
    WriteInt(kSystem, "ShowMotionBlur", s.ShowMotionBlur, p);
    WriteUnsigned(kSystem, "LightWeatherCount", s.LightWeatherCount, p);
    WriteUnsigned(kSystem, "MediumWeatherCount", s.MediumWeatherCount, p);
    WriteUnsigned(kSystem, "HeavyWeatherCount", s.HeavyWeatherCount, p);

    // Keys are addressed by section and name, so this interleaved order does not change the file's
    // contents.
    WriteInt("800x600", "SmallWidth", m_resolution800.SmallWidth, p);
    WriteInt("800x600", "SmallHeight", m_resolution800.SmallHeight, p);
    WriteInt("1024x768", "SmallWidth", m_resolution1024.SmallWidth, p);
    WriteInt("1024x768", "SmallHeight", m_resolution1024.SmallHeight, p);
    WriteInt("800x600", "BigWidth", m_resolution800.BigWidth, p);
    WriteInt("800x600", "BigHeight", m_resolution800.BigHeight, p);
    WriteInt("1024x768", "BigWidth", m_resolution1024.BigWidth, p);
    WriteInt("1024x768", "BigHeight", m_resolution1024.BigHeight, p);

    // Written as raw text, since IconMapFile is a string field.
    plat::WritePrivateProfileStringA(kSystem, "IconMapFile", s.IconMapFile.c_str(), p.c_str());
    WriteUnsigned(kSystem, "PCDetailValue", s.PCDetailValue, p);
    WriteInt(kSystem, "PCAnimDetail", s.PCAnimDetail, p);
    WriteInt(kSystem, "MaxChar", s.MaxChar, p);
    WriteInt(kSystem, "CutoffDistance", s.CutoffDistance, p);
    WriteUnsigned(kSystem, "ShadowDetailValue", s.ShadowDetailValue, p);
    WriteInt(kSystem, "ShadowDetail", s.ShadowDetail, p);
    WriteUnsigned(kSystem, "EnvironmentDetailValue", s.EnvironmentDetailValue, p);
    WriteInt(kSystem, "SkyDetail", s.SkyDetail, p);
    WriteInt(kSystem, "WaterDetail", s.WaterDetail, p);
    WriteInt(kSystem, "BillboardDetail", s.BillboardDetail, p);
    WriteInt(kSystem, "MaxViewDistance", s.MaxViewDistance, p);
    WriteInt(kSystem, "Gamma", s.Gamma, p);
    WriteInt(kSystem, "EnableToolTip", s.EnableToolTip, p);
    WriteInt(kSystem, "ToolTipSpeed", s.ToolTipSpeed, p);
    WriteInt(kSystem, "MouseSpeed", s.MouseSpeed, p);
    WriteInt(kSystem, "CameraTurnSpeed", s.CameraTurnSpeed, p);
    WriteInt(kSystem, "FeedbackMode", s.FeedbackMode, p);
    WriteInt(kSystem, "ScaleRecticle", s.ScaleRecticle, p);
    WriteInt(kSystem, "RecticleSize", s.RecticleSize, p);
    WriteInt(kSystem, "IndicatorPosition", s.IndicatorPosition, p);
    WriteInt(kSystem, "IndicatorAlignment", s.IndicatorAlignment, p);
    WriteInt(kSystem, "IndicatorLength", s.IndicatorLength, p);
    WriteInt(kSystem, "AutoFaceTarget", s.AutoFaceTarget, p);
    WriteInt(kSystem, "ChatFiltering", s.ChatFiltering, p);
    // A zero MovedDataFiles is not written, so any value already in the file is kept.
    if (s.MovedDataFiles != 0) WriteInt(kSystem, "MovedDataFiles", s.MovedDataFiles, p);
}

// Maps speeds 1..4 to 0.5, 1.0, 2.0 and 4.0. For s = 1, 1 / (3 - 1) gives 0.5. For s = 4, (4 - 2)
// * 2 gives 4.0. A speed of 0 would give 1/3, but LoadSettings clamps it to at least 1.
float CMVL_Data::GetCameraTurnFactor() const {
    const int32_t s = m_settings.CameraTurnSpeed;
    if (s >= 3) return static_cast<float>(s - 2) * 2.0f;
    if (s < 2) return 1.0f / static_cast<float>(3 - s);
    return 1.0f;
}
