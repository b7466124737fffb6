/*
 * Checks how CMVL_Data loads and saves the client's settings in MVConfig.ini inside a temporary
 * WorkFolder: the defaults when no file exists, the order keys are written in, clamps applied on
 * read, the interface and input-method values, the camera turn factor, the icon map and the move
 * state. Input files are built with IniFileWriter or written raw. Results are read back through
 * the platform's GetPrivateProfileStringA, through the loaded CMVL_Data, or as the file's raw
 * text. Each test makes its own folder, so no file carries over from one test to the next.
 */
#include "client/app/MVL_Data.h"
#include "platform/core/DebugOutput.h"
#include "platform/core/Profile.h"
#include "tools/datagen/IniFileWriter.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Reads one key's text as the profile functions give it. A missing key yields "<absent>", so the
// tables can tell a key that was never written from one written with an empty value.
std::string ProfileText(const char* section, const char* key, const char* file = "MVConfig.ini") {
    char out[256];
    plat::GetPrivateProfileStringA(section, key, "<absent>", out, sizeof out, file);
    return out;
}

} // namespace

// With no file, LoadSettings then SaveSettings must print nothing to the captured debug output.
// Afterwards the file holds every changeable key with its default and none of the read-only ones.
TEST(Settings, MissingFileGivesDefaultsReportsNothingAndWritesEveryChangeableKey) {
    WorkFolder folder;
    plat::DebugOutputCapture debug;
    auto data = std::make_unique<CMVL_Data>();
    data->LoadSettings();
    data->SaveSettings();
    EXPECT_EQ(debug.Text(), "");

    // Each row gives a section, a key and the exact text expected in the file. "<absent>" marks
    // keys that must not be written.
    struct Written { const char* section; const char* key; const char* text; };
    const Written written[] = {
        {"Key_Bindings", "Forward", "87"}, {"Key_Bindings", "Back", "83"}, {"Key_Bindings", "TurnLeft", "65"},
        {"Key_Bindings", "TurnRight", "68"}, {"Key_Bindings", "Jump", "32"}, {"Key_Bindings", "MLook", "77"},
        {"Key_Bindings", "MView", "9"}, {"Key_Bindings", "GameMap", "71"}, {"Key_Bindings", "Attack", "17"},
        {"Key_Bindings", "RunToggle", "86"}, {"Key_Bindings", "CharacterScreen", "67"},
        {"Key_Bindings", "InventoryScreen", "73"}, {"Key_Bindings", "SkillScreen", "75"},
        {"Key_Bindings", "Stance", "84"}, {"Key_Bindings", "Power", "80"}, {"Key_Bindings", "Party", "78"},
        {"Key_Bindings", "Brotherhood", "66"}, {"Key_Bindings", "Clan", "76"}, {"Key_Bindings", "Settings", "79"},
        {"Key_Bindings", "QuestJournal", "81"}, {"Key_Bindings", "ActivateSlot1", "49"},
        {"Key_Bindings", "ActivateSlot9", "57"}, {"Key_Bindings", "ActivateSlot10", "48"},
        {"Key_Bindings", "SlotGroup1", "112"}, {"Key_Bindings", "SlotGroup4", "115"},
        {"Key_Bindings", "TargetLastAttacker", "116"}, {"Key_Bindings", "TargetNearestPC", "117"},
        {"Key_Bindings", "TargetNearestNPC", "118"}, {"Key_Bindings", "TargetNearestObject", "119"},
        {"Key_Bindings", "TargetNearestFriendly", "120"}, {"Key_Bindings", "TargetNearestHostile", "121"},
        {"Key_Bindings", "ToggleIME", "45"}, {"Key_Bindings", "AutoRunToggle", "82"},
        {"Key_Bindings", "FaceTarget", "70"}, {"Key_Bindings", "ToggleSit", "90"},
        {"Key_Bindings", "ToggleCombatMode", "69"},
        {"System", "Language", "0"}, {"System", "NetPriority", "3"}, {"System", "NetTimeOutValue", "20000"},
        {"System", "MenuTimeOutValue", "60000"}, {"System", "MusicVolume", "0"}, {"System", "RepeatMusic", "0"},
        {"System", "SoundVolume", "0"}, {"System", "FeedbackMode", "2"}, {"System", "ShowVFX", "1"},
        {"System", "ShowMotionBlur", "1"}, {"System", "LightWeatherCount", "250"},
        {"System", "MediumWeatherCount", "500"}, {"System", "HeavyWeatherCount", "700"},
        {"System", "IconMapFile", "iconmap.dat"}, {"System", "PCDetailValue", "2"}, {"System", "PCAnimDetail", "1"},
        {"System", "MaxChar", "60"}, {"System", "CutoffDistance", "4000"}, {"System", "ShadowDetailValue", "2"},
        {"System", "ShadowDetail", "0"}, {"System", "EnvironmentDetailValue", "2"}, {"System", "SkyDetail", "0"},
        {"System", "WaterDetail", "2"}, {"System", "BillboardDetail", "2"}, {"System", "MaxViewDistance", "30000"},
        {"System", "Gamma", "50"}, {"System", "EnableToolTip", "1"}, {"System", "ToolTipSpeed", "250"},
        {"System", "MouseSpeed", "10"}, {"System", "CameraTurnSpeed", "2"}, {"System", "ScaleRecticle", "0"},
        {"System", "RecticleSize", "0"}, {"System", "IndicatorPosition", "0"}, {"System", "IndicatorAlignment", "0"},
        {"System", "IndicatorLength", "0"}, {"System", "AutoFaceTarget", "1"}, {"System", "ChatFiltering", "1"},
        {"System", "MovedDataFiles", "2"},
        {"800x600", "SmallWidth", "800"}, {"800x600", "SmallHeight", "600"}, {"800x600", "BigWidth", "800"},
        {"800x600", "BigHeight", "600"}, {"1024x768", "SmallWidth", "1024"}, {"1024x768", "SmallHeight", "768"},
        {"1024x768", "BigWidth", "1024"}, {"1024x768", "BigHeight", "768"},
        // Read-only keys never reach the file.
        {"Key_Bindings", "ScreenShot", "<absent>"}, {"System", "DebugRecvMessages", "<absent>"},
        {"System", "ItemTable", "<absent>"}, {"System", "Console", "<absent>"}, {"System", "ChatLogName", "<absent>"},
        {"Interface", "FontSize", "<absent>"}, {"Language", "InputMethod", "<absent>"},
    };
    // SCOPED_TRACE names the key, so one failing row does not hide the others.
    for (const auto& w : written) {
        SCOPED_TRACE(w.key);
        EXPECT_EQ(ProfileText(w.section, w.key), w.text);
    }

    // Defaults of what is only read.
    EXPECT_EQ(data->m_keys.ScreenShot, 123);
    // Read-only defaults can only be seen on the loaded object, because the file never receives
    // them.
    EXPECT_EQ(data->m_settings.ItemTable, "map.bin");
    EXPECT_EQ(data->m_settings.StringTable, "string.bin");
    EXPECT_EQ(data->m_settings.TOTDTable, "tip.bin");
    EXPECT_EQ(data->m_settings.ChatLogName, "chat");
    EXPECT_EQ(data->m_interface.HealthBarIndicatorTexture, "indicator.dds");
    EXPECT_FLOAT_EQ(data->m_interface.MinRecticleSize, 25.0f);
    EXPECT_EQ(data->m_interface.FontSize, 12);
    EXPECT_EQ(data->m_languageSettings.PingYinTradFile, "pytrad.bin");
    EXPECT_EQ(data->m_missText, "MISS");
    EXPECT_EQ(data->m_avoidText, "AVOID");
}

// The check is only on relative order. Other keys may sit between the listed ones.
TEST(Settings, ANewFileListsTheKeysInTheClientsWritingOrder) {
    WorkFolder folder;
    auto data = std::make_unique<CMVL_Data>();
    // The value is set by hand, because a MovedDataFiles of 0 is not written, as the last
    // move-state test shows.
    data->m_settings.MovedDataFiles = 2;
    data->SaveSettings();
    const std::string text = folder.Read("MVConfig.ini");
    const char* const order[] = {"[Key_Bindings]", "Forward=", "Back=", "Jump=", "CharacterScreen=", "MLook=",
                                 "QuestJournal=", "ActivateSlot10=", "SlotGroup4=", "TargetLastAttacker=",
                                 "ToggleIME=", "ToggleSit=", "ToggleCombatMode=", "FaceTarget=", "[System]",
                                 "Language=", "HeavyWeatherCount=", "IconMapFile=", "PCDetailValue=",
                                 "ChatFiltering=", "MovedDataFiles=", "[800x600]", "[1024x768]"};
    // Each piece is searched from where the previous one was found, so a piece that appears only
    // before its predecessor fails the assertion.
    size_t at = 0;
    for (const char* piece : order) {
        SCOPED_TRACE(piece);
        const size_t found = text.find(piece, at);
        ASSERT_NE(found, std::string::npos);
        at = found;
    }
    // find and rfind agree only when the key appears at most once. Its presence is checked by the
    // first test.
    EXPECT_EQ(text.find("FeedbackMode="), text.rfind("FeedbackMode="));
}

// Each case writes a one-key System section, loads it and compares the clamped field as int64_t,
// so negative and large values both fit. For example, 258 is 256 + 2 and keeps its low byte 2, 513
// keeps 1 and 260 keeps 4. A plain 7 is cut to 2, and -1 for the net time-out lands on the 120000
// ceiling.
TEST(Settings, ClampsApplyWhenRead) {
    using Get = std::function<int64_t(const CMVL_Data&)>;
    struct Case { const char* what; const char* key; const char* value; Get get; int64_t expected; };
    const Case cases[] = {
        {"net time-out below", "NetTimeOutValue", "1000", [](auto& d) { return d.m_settings.NetTimeOutValue; }, 5000},
        {"net time-out above", "NetTimeOutValue", "500000", [](auto& d) { return d.m_settings.NetTimeOutValue; }, 120000},
        {"net time-out negative is huge", "NetTimeOutValue", "-1", [](auto& d) { return d.m_settings.NetTimeOutValue; }, 120000},
        {"menu time-out below", "MenuTimeOutValue", "1000", [](auto& d) { return d.m_settings.MenuTimeOutValue; }, 5000},
        {"menu time-out has no upper bound", "MenuTimeOutValue", "500000", [](auto& d) { return d.m_settings.MenuTimeOutValue; }, 500000},
        {"mouse speed 0", "MouseSpeed", "0", [](auto& d) { return d.m_settings.MouseSpeed; }, 1},
        {"camera turn 0", "CameraTurnSpeed", "0", [](auto& d) { return d.m_settings.CameraTurnSpeed; }, 1},
        {"camera turn 9", "CameraTurnSpeed", "9", [](auto& d) { return d.m_settings.CameraTurnSpeed; }, 4},
        {"view distance", "MaxViewDistance", "10000", [](auto& d) { return d.m_settings.MaxViewDistance; }, 16000},
        {"shadow preset 7", "ShadowDetailValue", "7", [](auto& d) { return d.m_settings.ShadowDetailValue; }, 2},
        {"shadow preset keeps its low byte", "ShadowDetailValue", "258", [](auto& d) { return d.m_settings.ShadowDetailValue; }, 2},
        {"shadow preset low byte 1", "ShadowDetailValue", "513", [](auto& d) { return d.m_settings.ShadowDetailValue; }, 1},
        {"shadow detail 5", "ShadowDetail", "5", [](auto& d) { return d.m_settings.ShadowDetail; }, 2},
        {"shadow detail negative stays", "ShadowDetail", "-3", [](auto& d) { return d.m_settings.ShadowDetail; }, -3},
        {"character preset low byte", "PCDetailValue", "260", [](auto& d) { return d.m_settings.PCDetailValue; }, 4},
        {"volume as read", "MusicVolume", "-2500", [](auto& d) { return d.m_settings.MusicVolume; }, -2500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for every case keeps one case's file from leaking into the next.
        WorkFolder folder;
        datagen::IniFileWriter ini;
        ini.Section("System").Key(c.key, c.value).Key("MovedDataFiles", 2);
        ASSERT_TRUE(ini.Save("MVConfig.ini"));
        auto data = std::make_unique<CMVL_Data>();
        data->LoadSettings();
        EXPECT_EQ(c.get(*data), c.expected);
    }
}

// Covers a missing key, the text "NULL", a number, lower-case "null" and an unknown method number.
// Each case lists the reticle size expected and both entries of the input-method pair.
TEST(Settings, InterfaceAndInputMethodValues) {
    struct Case { const char* what; const char* minSize; const char* inputMethod; float size; int32_t pair0; int32_t pair1; };
    const Case cases[] = {
        {"absent", nullptr, nullptr, 25.0f, 2, 1},
        {"text NULL", "NULL", "0", 25.0f, 0, 1},
        {"a number", "12.5", "1", 12.5f, 1, 1},
        {"lower-case null is converted", "null", "3", 0.0f, 2, 2},
        {"unknown method", "7", "9", 7.0f, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WorkFolder folder;
        datagen::IniFileWriter ini;
        ini.Section("System").Key("MovedDataFiles", 2);
        ini.Section("Interface");
        // The sections are always written but the keys only when a case gives them, so the nullptr
        // rows exercise the absent-key path.
        if (c.minSize) ini.Key("MinRecticleSize", c.minSize);
        ini.Section("Language");
        if (c.inputMethod) ini.Key("InputMethod", c.inputMethod);
        ASSERT_TRUE(ini.Save("MVConfig.ini"));
        auto data = std::make_unique<CMVL_Data>();
        data->LoadSettings();
        EXPECT_FLOAT_EQ(data->m_interface.MinRecticleSize, c.size);
        EXPECT_EQ(data->m_languageSettings.inputMethodPair[0], c.pair0);
        EXPECT_EQ(data->m_languageSettings.inputMethodPair[1], c.pair1);
    }
}

// The expected factor doubles with each speed step: 0.5 at speed 1, then 1, 2 and 4 at speed 4.
TEST(Settings, CameraTurnFactorFollowsTheSpeed) {
    const std::pair<int32_t, float> cases[] = {{1, 0.5f}, {2, 1.0f}, {3, 2.0f}, {4, 4.0f}};
    CMVL_Data data;
    for (auto [speed, factor] : cases) {
        SCOPED_TRACE(speed);
        data.m_settings.CameraTurnSpeed = speed;
        EXPECT_FLOAT_EQ(data.GetCameraTurnFactor(), factor);
    }
}

// The hand-made file mixes comments, an unknown key (Emote), read-only keys and an unknown section
// (Extra). Loading must take the read-only values from the file, and saving must leave all of them
// in place.
TEST(Settings, WritingBackKeepsWhatTheClientNeverWrites) {
    WorkFolder folder;
    datagen::IniFileWriter ini;
    ini.Comment("Player settings, edited by hand")
        .Section("Key_Bindings")
        .Key("Forward", 38)
        .Key("ScreenShot", 44)
        .Comment("a key of a newer client")
        .Key("Emote", 88)
        .Section("System")
        .Key("MusicVolume", -500)
        .Key("DebugRecvMessages", 2)
        .Key("ItemTable", "items_fr.bin")
        .Key("Console", 1)
        .Key("MovedDataFiles", 2)
        .Section("Interface")
        .Key("FontSize", 14)
        .Section("Extra")
        .Key("Anything", "kept as is");
    ASSERT_TRUE(ini.Save("MVConfig.ini"));

    auto data = std::make_unique<CMVL_Data>();
    data->LoadSettings();
    EXPECT_EQ(data->m_keys.Forward, 38);
    EXPECT_EQ(data->m_keys.ScreenShot, 44);
    EXPECT_EQ(data->m_settings.MusicVolume, -500);
    EXPECT_EQ(data->m_settings.DebugRecvMessages, 2);
    EXPECT_EQ(data->m_settings.ItemTable, "items_fr.bin");
    EXPECT_EQ(data->m_settings.Console, 1);
    EXPECT_EQ(data->m_interface.FontSize, 14);

    // MusicVolume and Jump are written back. ScreenShot is read-only, so the file must still hold
    // 44 rather than 99.
    data->m_settings.MusicVolume = -1000;
    data->m_keys.Jump = 17;
    data->m_keys.ScreenShot = 99;               // never written back
    data->SaveSettings();

    // The raw text is searched, because comments and the unknown section are not reachable through
    // the profile functions.
    const std::string text = folder.Read("MVConfig.ini");
    for (const char* kept : {"; Player settings, edited by hand", "; a key of a newer client", "Emote=88",
                             "ScreenShot=44", "DebugRecvMessages=2", "ItemTable=items_fr.bin", "Console=1",
                             "FontSize=14", "[Extra]", "Anything=kept as is"}) {
        SCOPED_TRACE(kept);
        EXPECT_NE(text.find(kept), std::string::npos);
    }
    EXPECT_EQ(ProfileText("System", "MusicVolume"), "-1000");
    EXPECT_EQ(ProfileText("Key_Bindings", "Jump"), "17");
    // Forward is written with the value it was loaded with, so the hand-set 38 survives.
    EXPECT_EQ(ProfileText("Key_Bindings", "Forward"), "38");

    // What was written reads back the same.
    auto again = std::make_unique<CMVL_Data>();
    again->LoadSettings();
    EXPECT_EQ(again->m_settings.MusicVolume, -1000);
    EXPECT_EQ(again->m_keys.Jump, 17);
    EXPECT_EQ(again->m_keys.ScreenShot, 44);
}

// Icon map keys count from 1: key "1" fills index 0, "33" fills 32 and "64" fills 63. Index 1 has
// no key and stays 0.
TEST(Settings, IconMapComesFromTheNamedFile) {
    WorkFolder folder;
    datagen::IniFileWriter config;
    config.Section("System").Key("IconMapFile", "icons.ini").Key("MovedDataFiles", 2);
    ASSERT_TRUE(config.Save("MVConfig.ini"));
    datagen::IniFileWriter icons;
    icons.Section("IconMap").Key("1", 10).Key("33", 20).Key("64", 30);
    ASSERT_TRUE(icons.Save("icons.ini"));
    auto data = std::make_unique<CMVL_Data>();
    data->LoadSettings();
    EXPECT_EQ(data->m_iconMap[0], 10);
    EXPECT_EQ(data->m_iconMap[1], 0);
    EXPECT_EQ(data->m_iconMap[32], 20);
    EXPECT_EQ(data->m_iconMap[63], 30);
}

// A plain file takes the name userdata. After load and save, MovedDataFiles stays 0 and its key is
// never written, while other keys such as Gamma still get their defaults.
TEST(Settings, NoMoveStateIsWrittenWhileTheMoveHasNotSucceeded) {
    WorkFolder folder;
    folder.Write("userdata", std::string("a file where the folder should be"));
    plat::DebugOutputCapture debug;
    auto data = std::make_unique<CMVL_Data>();
    data->LoadSettings();
    data->SaveSettings();
    EXPECT_EQ(data->m_settings.MovedDataFiles, 0);
    EXPECT_EQ(ProfileText("System", "MovedDataFiles"), "<absent>");
    EXPECT_EQ(ProfileText("System", "Gamma"), "50");
}

TEST(Settings, MalformedValuesReadAsTheProfileFunctionsGiveThem) {
    WorkFolder folder;
    // The text opens with two high bytes and garbage before any section. It has a key line without
    // "=", a line with an empty key and an empty Forward value.
    static const char kText[] = "\xff\xfe garbage\r\n[System]\r\nGamma=12abc\r\nMouseSpeed=-7\r\nLanguage\r\n=5\r\n"
                                "MovedDataFiles=2\r\n[Key_Bindings]\r\nForward=\r\n\0\0\0";
    // sizeof - 1 drops only the literal's own terminator, so the three embedded zero bytes reach
    // the file.
    folder.Write("MVConfig.ini", std::string(kText, sizeof kText - 1));
    auto data = std::make_unique<CMVL_Data>();
    data->LoadSettings();
    // "12abc" gives its leading digits, 12. MouseSpeed -7 comes out as 1, the same value the clamp
    // case gives for 0.
    EXPECT_EQ(data->m_settings.Gamma, 12);
    EXPECT_EQ(data->m_settings.MouseSpeed, 1);
    // Neither the bare "Language" line nor "=5" sets Language, so it keeps 0.
    EXPECT_EQ(data->m_settings.Language, 0u);
    EXPECT_EQ(data->m_keys.Forward, 0);                     // present but empty: no digits
}
