/*
 * Covers CMVL_Data's loaders for the client's ini and dat files, the binary MOTD cache and
 * CMVL_DebugLog. Each test saves its inputs by bare file name into a fresh WorkFolder through the
 * datagen writers, builds a new CMVL_Data, calls the Load methods and checks the parsed fields,
 * the built-in defaults, the clamps on counts and lengths, and what a save writes back. Inputs
 * must exist before the Load call, since the loaders read them at that point. Missing or garbled
 * files are expected to leave the defaults in place and write nothing to debug output; only the
 * scene-count bounds log a line.
 */
#include "client/app/MVL_Data.h"
#include "client/app/MVL_DebugLog.h"
#include "platform/core/Clock.h"
#include "platform/core/DebugOutput.h"
#include "platform/core/Profile.h"
#include "tools/datagen/ClientDataIniWriter.h"
#include "tools/datagen/MotdFileWriter.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The engine's square root may be the processor's estimate, good to about 11 bits, and its turn by a
// quarter circle leaves a trace of the other axis.
constexpr float kEngineSqrtTolerance = 0.002f;

} // namespace

// Every loader runs with no files present: none of them reports anything, the MOTD and landmark
// loads return 0, and the built-in defaults checked below remain.
TEST(ClientDataFiles, MissingFilesLeaveDefaultsAndReportNothing) {
    WorkFolder folder;
    plat::DebugOutputCapture debug;
    auto data = std::make_unique<CMVL_Data>();
    data->LoadUIDefinition();
    data->LoadSceneMap();
    data->LoadMapData();
    data->LoadCharWindowViews();
    data->LoadProgressBar();
    data->LoadClanLogos();
    data->LoadPCGenView();
    data->LoadBugReportSettings();
    MVL_MOTDRecord motd;
    EXPECT_EQ(data->LoadMOTDCache(motd), 0);
    EXPECT_EQ(data->LoadLandmarks(1), 0u);
    EXPECT_EQ(debug.Text(), "");

    EXPECT_TRUE(data->m_scenes.empty());
    EXPECT_EQ(data->m_avatarNodeTexture, "radarblp.dds");
    EXPECT_EQ(data->GetMapInfo(1), nullptr);
    EXPECT_EQ(data->m_uiDefinition.game1024, "uigame1024.prj");
    EXPECT_EQ(data->m_uiDefinition.languages[3].menu800, "uimenutex_EN800.dat");
    EXPECT_EQ(data->m_progressBar.imageCount, 0u);
    EXPECT_EQ(data->m_progressBar.shownImage, -1);
    EXPECT_EQ(data->GetClanLogo(5), 0u);

    const MVL_CharWindowViews& views = data->m_charWindowViews;
    // Without MVLCharWnd.dat each character type keeps a default hair model of 1 and a head model
    // of 0.
    EXPECT_EQ(views.hairModel[15], 1);
    EXPECT_EQ(views.headModel[0], 0);
    // The second index of cameras selects the screen size, 0 for the 800 keys and 1 for the 1024
    // keys, as the flat-file test below shows.
    EXPECT_FLOAT_EQ(views.cameras[0][0].cameraPos.z, 250.0f);
    EXPECT_FLOAT_EQ(views.cameras[0][1].cameraPos.z, 300.0f);
    EXPECT_FLOAT_EQ(views.cameras[7][0].zoomCameraPos.z, 75.0f);
    EXPECT_FLOAT_EQ(views.cameras[7][1].zoomCameraPos.z, 90.0f);
    EXPECT_FLOAT_EQ(views.cameras[3][1].zoomCameraTarget.y, 80.0f);

    const MVL_PCGenView& gen = data->m_pcGenView;
    EXPECT_FLOAT_EQ(gen.cameraPos.z, 250.0f);
    EXPECT_EQ(gen.charMinX, -125);
    EXPECT_EQ(gen.models[0].listId, -1);
    // From (0,50,250) towards (0,50,0): straight along -z, turned upright to +y.
    EXPECT_NEAR(gen.viewDirection.x, 0.0f, kEngineSqrtTolerance);
    EXPECT_NEAR(gen.viewDirection.y, 1.0f, kEngineSqrtTolerance);
    EXPECT_NEAR(gen.viewDirection.z, 0.0f, kEngineSqrtTolerance);

    // No bug-report settings at all: the defaults file is missing too.
    EXPECT_EQ(data->m_bugReport.sendTo, "");
    ASSERT_EQ(data->m_bugReport.servers.size(), 1u);
    EXPECT_EQ(data->m_bugReport.servers[0], "127.0.0.1");
    EXPECT_EQ(data->m_bugReport.imageQuality, 1);
}

// Zones are numbered from 1 in file order, and each value is "sceneId,file" followed by its music
// id. A "null" value is skipped yet still counted, so three real scenes plus one null leave a
// zeroed fourth entry at the end.
TEST(ClientDataFiles, SceneListRoundTrip) {
    struct Case {
        const char* what;
        int32_t mapCount;
        std::vector<std::vector<datagen::SceneMapScene>> zones;
        std::vector<MVL_SceneEntry> expected;
    };
    const Case cases[] = {
        {"map count 0 loads nothing", 0, {{{"1,a.zps", 3}}}, {}},
        {"entries in file order with their zone",
         1,
         {{{"5,first.zps", 11}}, {{"null", 0}, {"9,x.zps", 12}, {"17,scenes\\town.zps", 13}}},
         {{5, 11, 1, "first.zps"}, {9, 12, 2, "x.zps"}, {17, 13, 2, "scenes\\town.zps"}, {0, 0, 0, ""}}},
        {"a value without a comma names no file", 1, {{{"42", 7}}}, {{42, 7, 1, ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WorkFolder folder;
        ASSERT_TRUE(datagen::SceneMapIni(c.mapCount, c.zones).Save("MVLSceneMap.ini"));
        auto data = std::make_unique<CMVL_Data>();
        data->LoadSceneMap();
        // The list size equals the total of the zones' scene counts, which is why the null entry
        // leaves an empty slot.
        ASSERT_EQ(data->m_scenes.size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(data->m_scenes[i].sceneId, c.expected[i].sceneId);
            EXPECT_EQ(data->m_scenes[i].musicId, c.expected[i].musicId);
            EXPECT_EQ(data->m_scenes[i].zone, c.expected[i].zone);
            EXPECT_EQ(data->m_scenes[i].fileName, c.expected[i].fileName);
        }
    }
}

// Scene 17 appears twice, and the first entry wins for both the name and the music. "town.zps" is
// 8 characters plus a terminator, so a size of 9 fits and a size of 8 returns 0.
TEST(ClientDataFiles, SceneLookups) {
    WorkFolder folder;
    ASSERT_TRUE(datagen::SceneMapIni(1, {{{"17,town.zps", 4}, {"17,other.zps", 5}}}).Save("MVLSceneMap.ini"));
    auto data = std::make_unique<CMVL_Data>();
    data->LoadSceneMap();
    char name[16] = {};
    EXPECT_EQ(data->GetSceneFileName(17, name, 9), 1);
    EXPECT_STREQ(name, "town.zps");
    // Unknown ids return 0 from both lookups.
    EXPECT_EQ(data->GetSceneFileName(17, name, 8), 0);       // name and terminator do not fit
    EXPECT_EQ(data->GetSceneFileName(3, name, 16), 0);
    EXPECT_EQ(data->GetSceneMusic(17), 4u);
    EXPECT_EQ(data->GetSceneMusic(3), 0u);
}

// Zone 1's count of -2 would bring the sum to 0 while zone 2 holds two scenes; the loader still
// keeps both zone-2 scenes, in order, at entries 0 and 1.
TEST(ClientDataFiles, SceneCountsThatDisagreeWithTheirSumStayInsideTheList) {
    WorkFolder folder;
    datagen::IniFileWriter ini;
    ini.Section("Map").Key("MapCount", 1).Section("Header").Key("ZoneCount", 2);
    ini.Section("Zone1").Key("SceneCount", -2);
    ini.Section("Zone2").Key("SceneCount", 2).Key("Scene1", "3,a").Key("Scene2", "4,b");
    ASSERT_TRUE(ini.Save("MVLSceneMap.ini"));
    auto data = std::make_unique<CMVL_Data>();
    data->LoadSceneMap();
    ASSERT_EQ(data->m_scenes.size(), 2u);
    EXPECT_EQ(data->m_scenes[1].sceneId, 4u);
}

// A zone count beyond the zones the file holds ends the list at the first zone missing: the largest count
// allowed over a file of two zones reads those two, and a zone after the gap is not read.
TEST(ClientDataFiles, AZoneCountBeyondTheFileEndsTheList) {
    WorkFolder folder;
    datagen::IniFileWriter ini;
    // 65536 is the largest zone count the loader allows; with Zone3 absent, reading stops after
    // Zone2, so Zone4's scene 5 is never listed.
    ini.Section("Map").Key("MapCount", 1).Section("Header").Key("ZoneCount", 65536);
    ini.Section("Zone1").Key("SceneCount", 1).Key("Scene1", "3,a");
    ini.Section("Zone2").Key("SceneCount", 1).Key("Scene1", "4,b");
    ini.Section("Zone4").Key("SceneCount", 1).Key("Scene1", "5,c");
    ASSERT_TRUE(ini.Save("MVLSceneMap.ini"));
    auto data = std::make_unique<CMVL_Data>();
    data->LoadSceneMap();
    ASSERT_EQ(data->m_scenes.size(), 2u);
    EXPECT_EQ(data->m_scenes[0].sceneId, 3u);
    EXPECT_EQ(data->m_scenes[1].sceneId, 4u);
    EXPECT_EQ(data->m_scenes[1].zone, 2u);
    char name[8] = {};
    EXPECT_EQ(data->GetSceneFileName(5, name, sizeof name), 0);
}

// Counts no world has are refused with a log line, a zone count before the zone list is made or any zone
// section is read.
TEST(ClientDataFiles, CountsPastTheirBoundsAreRefused) {
    // Each case breaks only one bound: the zone cases keep SceneCount at 1, and the scene case
    // uses 2^20+1 with a single zone.
    struct Case { const char* what; int64_t zoneCount; int64_t sceneCount; const char* logged; };
    const Case cases[] = {
        {"largest 32-bit zone count", 0x7FFFFFFF, 1, "ZoneCount 2147483647 is past 65536"},
        {"one zone past the bound", 65537, 1, "ZoneCount 65537 is past 65536"},
        {"one scene past the bound", 1, (1 << 20) + 1, "SceneCount total 1048577 is past 1048576"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorkFolder folder;
        datagen::IniFileWriter ini;
        ini.Section("Map").Key("MapCount", 1).Section("Header").Key("ZoneCount", c.zoneCount);
        ini.Section("Zone1").Key("SceneCount", c.sceneCount).Key("Scene1", "3,a");
        ASSERT_TRUE(ini.Save("MVLSceneMap.ini"));
        plat::DebugOutputCapture debug;
        auto data = std::make_unique<CMVL_Data>();
        data->LoadSceneMap();
        EXPECT_TRUE(data->m_scenes.empty());
        EXPECT_NE(debug.Text().find(c.logged), std::string::npos) << debug.Text();
    }
}

// Scenes are indexed 1 to 512. A "NULL" map name gives no map info, but that scene's landmarks
// still load, and a scene with no bounds gets the default corners.
TEST(ClientDataFiles, MapDataAndLandmarksRoundTrip) {
    WorkFolder folder;
    datagen::MapDataScene town;
    town.index = 2;
    town.mapName = "town_map.dds";
    town.sceneNameId = 501;
    town.minX = -100;
    town.maxX = 300;
    town.minY = -50;
    town.maxY = 70;
    town.landmarks = {{601, 10, 20, 5}, {602, -30, 40, 6}, {603, 50, -60, 7}};
    datagen::MapDataScene none;
    none.index = 3;
    none.mapName = "NULL";
    none.landmarks = {{700, 1, 1, 1}};
    datagen::MapDataScene last;
    last.index = 512;
    last.mapName = "edge.dds";
    ASSERT_TRUE(datagen::MapDataIni("me.dds", "them.dds", {town, none, last}).Save("MVLMapData.dat"));

    auto data = std::make_unique<CMVL_Data>();
    data->LoadMapData();
    EXPECT_EQ(data->m_avatarNodeTexture, "me.dds");
    EXPECT_EQ(data->m_nodeTexture, "them.dds");
    const MVL_MapInfo* info = data->GetMapInfo(2);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->mapName, "town_map.dds");
    EXPECT_EQ(info->sceneNameId, 501u);
    // Corners go (minX,minY), (minX,maxY), (maxX,maxY), (maxX,minY), with the file's Y stored as z
    // and y always 0.
    const float corners[4][2] = {{-100, -50}, {-100, 70}, {300, 70}, {300, -50}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(info->corners[i].x, corners[i][0]);
        EXPECT_FLOAT_EQ(info->corners[i].y, 0.0f);
        EXPECT_FLOAT_EQ(info->corners[i].z, corners[i][1]);
    }
    EXPECT_EQ(data->GetMapInfo(3), nullptr);
    ASSERT_NE(data->GetMapInfo(512), nullptr);
    EXPECT_FLOAT_EQ(data->GetMapInfo(512)->corners[0].x, -32000.0f);
    // Indices 0 and 513 lie outside 1..512 and return null.
    EXPECT_EQ(data->GetMapInfo(0), nullptr);
    EXPECT_EQ(data->GetMapInfo(513), nullptr);

    // The return value is the loaded flag. Marks fill from index 0 in file order as (textId, x, z,
    // radius), and unused slots stay zero.
    EXPECT_EQ(data->LoadLandmarks(2), 1u);
    EXPECT_EQ(data->m_landmarks.sceneIndex, 2u);
    EXPECT_EQ(data->m_landmarks.marks[2].textId, 603u);
    EXPECT_FLOAT_EQ(data->m_landmarks.marks[1].x, -30.0f);
    EXPECT_FLOAT_EQ(data->m_landmarks.marks[2].z, -60.0f);
    EXPECT_FLOAT_EQ(data->m_landmarks.marks[0].radius, 5.0f);
    EXPECT_EQ(data->m_landmarks.marks[3].textId, 0u);

    // A scene without landmarks: the previous ones are cleared and the flag stays 0.
    EXPECT_EQ(data->LoadLandmarks(512), 0u);
    EXPECT_EQ(data->m_landmarks.marks[0].textId, 0u);
    // Scene 3 has no map info but still has landmarks, which replace those loaded before.
    data->LoadLandmarks(3);
    EXPECT_EQ(data->m_landmarks.marks[0].textId, 700u);
    data->ClearLandmarks();
    EXPECT_EQ(data->m_landmarks.loaded, 0u);
}

// At most 10 images are kept. A count of -1 is read as a huge unsigned value and so clamps to 10,
// and an empty texture ends the list early: clearing image 3 of 5 keeps 2.
TEST(ClientDataFiles, ProgressBarPicturesAreCountedAndClamped) {
    auto images = [](int n) {
        std::vector<datagen::ProgBarImage> list;
        // Image i gets rect values from i, and the checks below expect right to be i+10 and bottom
        // i+30 for the last image kept.
        for (int i = 1; i <= n; ++i) list.push_back({i, "load" + std::to_string(i) + ".dds", i, i + 10, i + 20, i + 30});
        return list;
    };
    struct Case { const char* what; int32_t count; std::vector<datagen::ProgBarImage> images; uint32_t kept; };
    std::vector<datagen::ProgBarImage> gap = images(5);
    gap[2].texture.clear();
    const Case cases[] = {
        {"count 0 reads nothing", 0, images(3), 0},
        {"as counted", 3, images(5), 3},
        {"an empty texture ends the list", 5, gap, 2},
        {"more than the bar holds", 12, images(12), 10},
        {"a negative count is huge", -1, images(11), 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WorkFolder folder;
        datagen::ProgBar bar;
        bar.imageCount = c.count;
        bar.displayType = 4;
        bar.bar = "bar.dds";
        bar.left = 1;
        bar.top = 2;
        bar.right = 3;
        bar.bottom = 4;
        bar.images = c.images;
        ASSERT_TRUE(datagen::ProgBarIni(bar).Save("MVLProgBar.dat"));
        auto data = std::make_unique<CMVL_Data>();
        data->LoadProgressBar();
        const MVL_ProgressBar& p = data->m_progressBar;
        EXPECT_EQ(p.imageCount, c.kept);
        // When no image is kept the bar's other fields are left unchecked.
        if (c.kept == 0) continue;
        EXPECT_EQ(p.displayType, 4);
        EXPECT_EQ(p.barTexture, "bar.dds");
        EXPECT_EQ(p.barRect.left, 1);
        EXPECT_EQ(p.barRect.top, 2);
        EXPECT_EQ(p.barRect.right, 3);
        EXPECT_EQ(p.barRect.bottom, 4);
        const MVL_ProgressBarImage& lastKept = p.images[c.kept - 1];
        EXPECT_EQ(lastKept.texture, c.images[c.kept - 1].texture);
        EXPECT_EQ(lastKept.rect.right, static_cast<int32_t>(c.kept) + 10);
        EXPECT_EQ(lastKept.rect.bottom, static_cast<int32_t>(c.kept) + 30);
    }
}

// Only the keys present override the defaults. The SimpCh section fills languages[2], languages[1]
// keeps its built-in name, and CharType16 lands at index 15.
TEST(ClientDataFiles, FlatDefinitionFilesRoundTrip) {
    WorkFolder folder;
    datagen::IniFileWriter ui;
    ui.Section("Main").Key("WindowWidthOffset", 6).Key("UIGame_800", "g800.prj");
    ui.Section("SimpCh").Key("GameTex_1024", "uigametex_SC1024.dat");
    ASSERT_TRUE(ui.Save("MVLUIDef.dat"));
    datagen::IniFileWriter views;
    views.Section("CharType16").Key("DefaultHairModel", 7).Key("CameraPosZoom1024Y", 99).Key("TargetPos800X", -1);
    ASSERT_TRUE(views.Save("MVLCharWnd.dat"));
    datagen::IniFileWriter gen;
    gen.Section("Main").Key("CameraPosX", 10).Key("CameraPosY", 0).Key("CameraPosZ", 0);
    gen.Key("CameraTargetX", 10).Key("CameraTargetY", 0).Key("CameraTargetZ", 0).Key("CharPositionType", 2);
    gen.Section("Model1").Key("ListID", 4).Key("ActualModelID", 40);
    gen.Section("Model2").Key("ListID", -1).Key("ActualModelID", 41);
    gen.Section("Model3").Key("ListID", 6).Key("ActualModelID", 60).Key("CharDistance", 300);
    ASSERT_TRUE(gen.Save("MVLPCGen.dat"));
    ASSERT_TRUE(datagen::ClanLogoIni({{100, 1}, {200, 2}, {0, 3}, {300, 4}}).Save("logo.dat"));

    auto data = std::make_unique<CMVL_Data>();
    data->LoadUIDefinition();
    data->LoadCharWindowViews();
    data->LoadPCGenView();
    data->LoadClanLogos();
    EXPECT_EQ(data->m_uiDefinition.game800, "g800.prj");
    EXPECT_EQ(data->m_uiDefinition.languages[2].game1024, "uigametex_SC1024.dat");
    EXPECT_EQ(data->m_uiDefinition.languages[1].game1024, "uigametex_EN1024.dat");
    // Zoom1024 keys go to cameras[..][1] and 800 keys to cameras[..][0].
    EXPECT_EQ(data->m_charWindowViews.hairModel[15], 7);
    EXPECT_FLOAT_EQ(data->m_charWindowViews.cameras[15][1].zoomCameraPos.y, 99.0f);
    EXPECT_FLOAT_EQ(data->m_charWindowViews.cameras[15][0].cameraTarget.x, -1.0f);
    // Model sections map to models from index 0. A missing CharDistance stays at 250, and a model
    // whose ListID is -1 is not read, so its ActualModelID of 41 stays 0.
    EXPECT_EQ(data->m_pcGenView.models[0].actualModelId, 40);
    EXPECT_FLOAT_EQ(data->m_pcGenView.models[0].charDistance, 250.0f);
    EXPECT_EQ(data->m_pcGenView.models[1].actualModelId, 0);
    EXPECT_FLOAT_EQ(data->m_pcGenView.models[2].charDistance, 300.0f);
    // A camera on its target has no direction rather than an undefined one.
    EXPECT_FLOAT_EQ(data->m_pcGenView.viewDirection.x, 0.0f);
    EXPECT_FLOAT_EQ(data->m_pcGenView.viewDirection.y, 0.0f);
    EXPECT_FLOAT_EQ(data->m_pcGenView.viewDirection.z, 0.0f);
    // Clan logos are (clan id, logo) pairs; the pair with clan id 0 ends the list.
    EXPECT_EQ(data->GetClanLogo(200), 2u);
    EXPECT_EQ(data->GetClanLogo(300), 0u);                    // after the clan id 0 that ends the list
}

// The loader normalises target minus camera, then turns it: x stays, y becomes -z and z becomes y.
// For example, (2,3,6) has length 7 and becomes (2/7, -6/7, 3/7).
TEST(ClientDataFiles, CharacterCreationViewDirectionIsTurnedUprightAndNormalised) {
    struct Case {
        const char* what;
        int32_t camera[3];
        int32_t target[3];
        MVL_Vec3 expected;
    };
    const Case cases[] = {
        {"forward along -z becomes +y", {0, 50, 250}, {0, 50, 0}, {0.0f, 1.0f, 0.0f}},
        {"up along +y becomes +z", {0, 0, 0}, {0, 7, 0}, {0.0f, 0.0f, 1.0f}},
        {"x stays, z becomes -y", {0, 50, 250}, {30, 50, 290}, {0.6f, -0.8f, 0.0f}},
        {"a slant in all three", {1, 2, 3}, {3, 5, 9}, {2.0f / 7.0f, -6.0f / 7.0f, 3.0f / 7.0f}},
        {"a camera on its target has no direction", {5, 5, 5}, {5, 5, 5}, {0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorkFolder folder;
        datagen::IniFileWriter gen;
        gen.Section("Main").Key("CameraPosX", c.camera[0]).Key("CameraPosY", c.camera[1]).Key("CameraPosZ", c.camera[2]);
        gen.Key("CameraTargetX", c.target[0]).Key("CameraTargetY", c.target[1]).Key("CameraTargetZ", c.target[2]);
        ASSERT_TRUE(gen.Save("MVLPCGen.dat"));
        auto data = std::make_unique<CMVL_Data>();
        data->LoadPCGenView();
        const MVL_Vec3& d = data->m_pcGenView.viewDirection;
        EXPECT_NEAR(d.x, c.expected.x, kEngineSqrtTolerance);
        EXPECT_NEAR(d.y, c.expected.y, kEngineSqrtTolerance);
        EXPECT_NEAR(d.z, c.expected.z, kEngineSqrtTolerance);
    }
}

// Without bugrpt.ini the address and the server come from bugrpt_defaults.ini; a "NULL" address
// also falls back to the default, a "NULL" server ends the list, and only the first ten servers
// are kept.
TEST(ClientDataFiles, BugReportSettingsFallBackToTheDefaultsFile) {
    struct Case {
        const char* what;
        bool withReportFile;
        std::string sendTo;
        std::vector<std::string> servers;
        std::string expectedTo;
        std::vector<std::string> expectedServers;
    };
    const Case cases[] = {
        {"no bugrpt.ini", false, "", {}, datagen::kDefaultBugReportAddress, {datagen::kDefaultBugReportServer}},
        {"named address and servers", true, "qa@example.org", {"mail1", "mail2"}, "qa@example.org", {"mail1", "mail2"}},
        {"NULL ends the list", true, "NULL", {"mail1", "NULL", "mail3"}, datagen::kDefaultBugReportAddress, {"mail1"}},
        {"ten servers at most", true, "a@b", std::vector<std::string>(12, "m"), "a@b", std::vector<std::string>(10, "m")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WorkFolder folder;
        ASSERT_TRUE(datagen::BugReportDefaultsIni().Save("bugrpt_defaults.ini"));
        if (c.withReportFile) {
            ASSERT_TRUE(datagen::BugReportIni(c.sendTo, c.servers).Save("bugrpt.ini"));
        }
        auto data = std::make_unique<CMVL_Data>();
        data->LoadBugReportSettings();
        EXPECT_EQ(data->m_bugReport.sendTo, c.expectedTo);
        EXPECT_EQ(data->m_bugReport.servers, c.expectedServers);
    }
}

// SaveBugReportOptions rewrites bugrptop.ini with the new E-mail while keeping its comment lines
// and its other keys.
TEST(ClientDataFiles, BugReportOptionsRoundTrip) {
    WorkFolder folder;
    datagen::IniFileWriter options;
    options.Comment("kept").Section("Options").Key("E-mail", "old@x").Key("EnglishOnly", 1);
    options.Key("ImageQuality", 3).Key("AltSmtp", "smtp.alt");
    ASSERT_TRUE(options.Save("bugrptop.ini"));
    auto data = std::make_unique<CMVL_Data>();
    data->LoadBugReportSettings();
    EXPECT_EQ(data->m_bugReport.email, "old@x");
    EXPECT_EQ(data->m_bugReport.englishOnly, 1);
    EXPECT_EQ(data->m_bugReport.imageQuality, 3);
    EXPECT_EQ(data->m_bugReport.altSmtp, "smtp.alt");
    data->m_bugReport.email = "new@x";
    data->SaveBugReportOptions();
    const std::string text = folder.Read("bugrptop.ini");
    EXPECT_NE(text.find("; kept"), std::string::npos);
    EXPECT_NE(text.find("E-mail=new@x"), std::string::npos);
    EXPECT_NE(text.find("AltSmtp=smtp.alt"), std::string::npos);

    // An empty address is never written.
    WorkFolder empty;
    auto fresh = std::make_unique<CMVL_Data>();
    fresh->SaveBugReportOptions();
    EXPECT_FALSE(empty.Exists("bugrptop.ini"));
}

// The language 0x102 loads as its low byte, 2, and the lines are UTF-16 with their own lengths, an
// empty line included.
TEST(MOTDCache, RoundTripThroughTheWriter) {
    WorkFolder folder;
    datagen::MotdFile file;
    file.fileVersion = 9;
    file.messageVersion = 77;
    file.language = 0x102;
    file.lines = {u"Welcome", u"", u"Server maintenance at noon"};
    folder.Write("motd.dat", datagen::MotdFileBytes(file));

    auto data = std::make_unique<CMVL_Data>();
    MVL_MOTDRecord record;
    ASSERT_EQ(data->LoadMOTDCache(record), 1);
    EXPECT_EQ(record.version, 77u);
    EXPECT_EQ(record.language, 2);
    ASSERT_EQ(record.lineCount, 3);
    EXPECT_EQ(std::u16string(record.lines[2], record.lengths[2]), u"Server maintenance at noon");
    EXPECT_EQ(record.lengths[1], 0u);

    // Saved back it is the writer's file with version 1 and the language's low byte.
    data->SaveMOTDCache(record);
    file.fileVersion = 1;
    file.language = 2;
    EXPECT_EQ(folder.Bytes("motd.dat"), datagen::MotdFileBytes(file));
}

// Twelve lines clamp to ten, and the 300-character line (letter 'a'+4) clamps to 250 characters.
// On save, a line count of 200 is written as ten lines and a length of 9999 as 250.
TEST(MOTDCache, ClampsWhatTheRecordCannotHold) {
    WorkFolder folder;
    datagen::MotdFile file;
    for (int i = 0; i < 12; ++i) file.lines.push_back(std::u16string(i == 4 ? 300 : 5, u'a' + i));
    folder.Write("motd.dat", datagen::MotdFileBytes(file));
    auto data = std::make_unique<CMVL_Data>();
    MVL_MOTDRecord record;
    ASSERT_EQ(data->LoadMOTDCache(record), 1);
    EXPECT_EQ(record.lineCount, 10);
    EXPECT_EQ(record.lengths[4], 250u);
    EXPECT_EQ(record.lines[4][249], u'e');
    EXPECT_EQ(std::u16string(record.lines[9], record.lengths[9]), u"jjjjj");

    record.lineCount = 200;                                    // a record filled past its lines saves ten
    record.lengths[0] = 9999;
    data->SaveMOTDCache(record);
    MVL_MOTDRecord again;
    ASSERT_EQ(data->LoadMOTDCache(again), 1);
    EXPECT_EQ(again.lineCount, 10);
    EXPECT_EQ(again.lengths[0], 250u);
}

// A file with no lines is valid and returns 1; a different magic returns 0, as does every
// truncation of a good file, down to zero bytes.
TEST(MOTDCache, RefusesBadAndTruncatedFiles) {
    WorkFolder folder;
    datagen::MotdFile file;
    file.lines = {u"one", u"two"};
    const std::vector<uint8_t> good = datagen::MotdFileBytes(file);
    auto data = std::make_unique<CMVL_Data>();
    MVL_MOTDRecord record;

    datagen::MotdFile empty;
    folder.Write("motd.dat", datagen::MotdFileBytes(empty));
    EXPECT_EQ(data->LoadMOTDCache(record), 1);
    EXPECT_EQ(record.lineCount, 0);

    datagen::MotdFile wrongMagic = file;
    wrongMagic.magic = 0x4D4F5444u;
    folder.Write("motd.dat", datagen::MotdFileBytes(wrongMagic));
    EXPECT_EQ(data->LoadMOTDCache(record), 0);

    for (size_t size = 0; size < good.size(); ++size) {
        SCOPED_TRACE(size);
        folder.Write("motd.dat", std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(size)));
        EXPECT_EQ(data->LoadMOTDCache(record), 0);
    }
}

// The clock starts at 1000 and advances 2500 before the write, so the entry is stamped "2.5". Each
// entry ends with \r\n and a NUL, and closing the log at the end of the scope writes the "ended
// at" trailer, which leaves a NUL as the file's last byte.
TEST(DebugLog, StampsEachEntryWithTheSecondsSinceItOpened) {
    WorkFolder folder;
    plat::DrivenClock clock(1000);
    {
        CMVL_DebugLog log;
        clock.Advance(2500);
        log.Write("scene loaded");
    }
    const std::string text = folder.Read("debuglog.txt");
    EXPECT_EQ(text.rfind("Debug Log started at ", 0), 0u);
    EXPECT_NE(text.find("\r\n========================================\r\n\r\n", 0), std::string::npos);
    EXPECT_NE(text.find(std::string("  2.5::\tscene loaded\r\n") + '\0'), std::string::npos);
    const size_t end = text.find("========================================\r\nDebug Log ended at ");
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(text.back(), '\0');
}

// Binary bytes, unclosed section headers, non-numeric and doubled '=' values in every file give
// the same defaults as missing files, with no debug output.
TEST(ClientDataFiles, GarbageFilesGiveDefaultsOrNothing) {
    WorkFolder folder;
    static const char kGarbage[] = "\x00\x01\xff[Main\r\n[Map\r\nMapCount=x\r\nImageCount==\r\n[Clan]\r\nClan1=-\r\n\xfe";
    const std::string garbage(kGarbage, sizeof kGarbage - 1);
    for (const char* name : {"MVLUIDef.dat", "MVLSceneMap.ini", "MVLMapData.dat", "MVLCharWnd.dat", "MVLProgBar.dat",
                             "logo.dat", "MVLPCGen.dat", "bugrpt.ini", "bugrptop.ini", "bugrpt_defaults.ini"})
        folder.Write(name, garbage);
    plat::DebugOutputCapture debug;
    auto data = std::make_unique<CMVL_Data>();
    data->LoadUIDefinition();
    data->LoadSceneMap();
    data->LoadMapData();
    data->LoadCharWindowViews();
    data->LoadProgressBar();
    data->LoadClanLogos();
    data->LoadPCGenView();
    data->LoadBugReportSettings();
    EXPECT_EQ(debug.Text(), "");
    EXPECT_TRUE(data->m_scenes.empty());
    EXPECT_EQ(data->GetMapInfo(1), nullptr);
    EXPECT_EQ(data->m_progressBar.imageCount, 0u);
    EXPECT_EQ(data->GetClanLogo(0), 0u);
    EXPECT_EQ(data->m_uiDefinition.menu800, "uimenu800.prj");
    EXPECT_EQ(data->m_charWindowViews.hairModel[0], 1);
    EXPECT_EQ(data->m_pcGenView.charMaxX, 125);
    ASSERT_EQ(data->m_bugReport.servers.size(), 1u);
    EXPECT_EQ(data->m_bugReport.servers[0], "127.0.0.1");
}
