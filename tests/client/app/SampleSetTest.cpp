/*
 * Checks the sample data set against the client's own readers. Each test starts from a work folder
 * holding a copy of the set that datagen::WriteSampleSet writes, then calls a reader: launch
 * tokens, server lists, version text, settings, scene and map lists, tables or help pages. It
 * checks what the reader returned against the set's constants, or checks that a path it returned
 * is a file in the folder. Some readers take bare relative names such as launcher.ini and map.bin,
 * and the tests then look up the names they return with m_folder.Exists.
 */
#include "client/app/MVL_Data.h"
#include "client/app/MVL_EntityTableManager.h"
#include "client/app/MVL_Game.h"
#include "client/app/ProgramEntry.h"
#include "Engine/core/FileLocator.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WrittenOnce.h"
#include "tools/datagen/SampleClientData.h"
#include "tools/datagen/SampleWorld.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

namespace {

// The client's own readers over the sample set: what the demo's start-up will find.
class SampleSetTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no reader runs against a
    // folder the copy did not fill.
    void SetUp() override { ASSERT_TRUE(CopyWrittenOnce<datagen::WriteSampleSet>(m_folder.Path())); }
    WorkFolder m_folder;
};

TEST_F(SampleSetTest, TheLauncherTokenStartsTheClient) {
    const MVL_LaunchTokens tokens = ReadLaunchTokens("launcher.ini");
    EXPECT_EQ(tokens.launcher, datagen::kSampleLauncherToken);
    EXPECT_EQ(tokens.multiClient, datagen::kSampleMultiClientToken);
    // The token read from the file, handed back as a command line, must mark the launch as coming
    // from the launcher.
    EXPECT_TRUE(ScanCommandLine(datagen::kSampleLauncherToken, tokens).launcher);
}

// The pages the help window opens for each language setting, and every page they link, which the window opens
// only from the help folder: each link names a page of its own folder, and every page is reached from the
// contents.
TEST_F(SampleSetTest, TheHelpWindowFindsItsPagesInEveryLanguage) {
    for (const char* page : {"help/eng/toc.htm", "help/eng/mainhelp.htm", "help/tradchin/toc_cht.htm",
                             "help/tradchin/mainhelp_cht.htm", "help/simpchin/toc_cht.htm",
                             "help/simpchin/mainhelp_cht.htm", "help/BM/toc.htm", "help/BM/mainhelp.htm"})
        EXPECT_TRUE(m_folder.Exists(page)) << page;
    for (const char* folder : {"help/eng/", "help/tradchin/", "help/simpchin/", "help/BM/"}) {
        SCOPED_TRACE(folder);
        // The traditional and simplified Chinese folders hold their contents page as toc_cht.htm,
        // so a folder without toc.htm starts its walk from that name.
        const std::string contents = std::string(folder) + (m_folder.Exists(std::string(folder) + "toc.htm") ? "toc.htm" : "toc_cht.htm");
        // pending holds pages found but not yet read, and reached holds those already read. A page
        // enters pending only when it exists and is not yet reached, so links that loop back end
        // the walk instead of repeating it.
        std::set<std::string> reached, pending{contents};
        while (!pending.empty()) {
            const std::string page = *pending.begin();
            pending.erase(pending.begin());
            reached.insert(page);
            const std::string text = m_folder.Read(page);
            // The search resumes one character past each href=" it finds. start skips those six
            // characters, and the link runs up to the next quote.
            for (size_t at = text.find("href=\""); at != std::string::npos; at = text.find("href=\"", at + 1)) {
                const size_t start = at + 6;
                const std::string link = text.substr(start, text.find('"', start) - start);
                // A slash, colon, question mark or hash would point outside the page's own folder
                // or past a plain file name, so any of them fails here.
                EXPECT_EQ(link.find_first_of("/:?#"), std::string::npos) << page << " links " << link;
                EXPECT_TRUE(m_folder.Exists(folder + link)) << page << " links " << link;
                if (m_folder.Exists(folder + link) && !reached.count(folder + link)) pending.insert(folder + link);
            }
        }
        // The folder's full listing must equal the reached set, so a page that no link reaches, or
        // a stray file in the folder, fails the comparison below.
        std::set<std::string> pages;
        for (const auto& entry : std::filesystem::directory_iterator(m_folder.Unix(folder)))
            pages.insert(folder + entry.path().filename().string());
        EXPECT_EQ(reached, pages) << "every page reached from the contents";
    }
}

TEST_F(SampleSetTest, TheServerListsAndVersionNameThePeer) {
    CZPH_FileLocator locator;
    auto game = std::make_unique<CMVL_Game>();
    // Each list holds the one sample server: both loaders return 1, and index 1, one past the end,
    // reads as an empty name.
    ASSERT_EQ(game->LoadLoginServerList(locator), 1);
    ASSERT_EQ(game->LoadForumServerList(locator), 1);
    EXPECT_STREQ(GetServerListName(game->m_loginServers, 0), datagen::kSampleServer);
    EXPECT_STREQ(GetServerListName(game->m_loginServers, 1), "");
    EXPECT_STREQ(GetServerListName(game->m_forumServers, 0), datagen::kSampleServer);
    game->ReadVersionText(locator);
    EXPECT_STREQ(game->m_versionText, "1.0 sample");   // the caption shows it as it is: no line end
}

TEST_F(SampleSetTest, TheClientDataFilesLoad) {
    auto data = std::make_unique<CMVL_Data>();
    data->LoadSettings();
    EXPECT_EQ(data->m_settings.NetPriority, 3u);
    EXPECT_EQ(data->m_settings.NetTimeOutValue, 20000u);
    EXPECT_TRUE(m_folder.Exists(data->m_interface.HealthBarIndicatorTexture));
    EXPECT_TRUE(m_folder.Exists(data->m_interface.SelectionRecticleTexture));

    data->LoadUIDefinition();
    EXPECT_TRUE(m_folder.Exists(data->m_uiDefinition.menu1024));
    EXPECT_TRUE(m_folder.Exists(data->m_uiDefinition.game1024));
    EXPECT_TRUE(m_folder.Exists(data->m_uiDefinition.languages[0].game1024));
    EXPECT_TRUE(m_folder.Exists(data->m_uiDefinition.languages[0].menu1024));

    data->LoadSceneMap();
    // GetSceneFileName is given this buffer's size and returns 1 when datagen::kSampleSceneId is
    // found in the scene map.
    char scene[260] = {};
    ASSERT_EQ(data->GetSceneFileName(datagen::kSampleSceneId, scene, sizeof(scene)), 1);
    EXPECT_STREQ(scene, datagen::kSampleSceneFile);
    EXPECT_TRUE(m_folder.Exists("Scenes/rooms.zsc"));

    data->LoadMapData();
    const MVL_MapInfo* map = data->GetMapInfo(datagen::kSampleSceneId);
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(m_folder.Exists(map->mapName));
    const MVL_MapInfo* worldMap = data->GetMapInfo(datagen::kSampleWorldSceneId);
    ASSERT_NE(worldMap, nullptr);
    EXPECT_TRUE(m_folder.Exists(worldMap->mapName));
    // The avatar and node marker textures are names the map data supplies; AlphaXZ.USH is checked
    // by its fixed name alongside them.
    for (const std::string& marker : {data->m_avatarNodeTexture, data->m_nodeTexture, std::string("AlphaXZ.USH")})
        EXPECT_TRUE(m_folder.Exists(marker)) << marker;

    data->LoadProgressBar();
    EXPECT_TRUE(m_folder.Exists(data->m_progressBar.maskTexture));
    EXPECT_TRUE(m_folder.Exists(data->m_progressBar.barTexture));

    data->LoadClanLogos();
    EXPECT_EQ(data->GetClanLogo(1), 1u);
    data->LoadBugReportSettings();
    EXPECT_EQ(data->m_bugReport.servers.size(), 1u);
}

TEST_F(SampleSetTest, TheTablesHoldTheStartUpTexts) {
    CZPH_FileLocator locator;
    auto tables = std::make_unique<CMVL_EntityTableManager>();
    tables->SetFileLocator(&locator);
    tables->LoadMap("map.bin", 0);
    tables->LoadTable("string.bin", 0);
    tables->LoadTOTD("tip.bin", 0);
    tables->LoadSetItem("setitem.bin");
    // These are the ids the start-up texts are read by, and each must give a non-empty string;
    // SCOPED_TRACE names the id that fails.
    for (uint32_t id : {57u, 58u, 60u, 61u, 69u, 70u, 102u, 141u, 142u, 611u, 612u, 613u, 703u, 704u, 705u, 706u, 797u}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(tables->GetString(id).empty());
    }
    char16_t text[64];
    uint32_t length = 64;
    EXPECT_EQ(tables->GetItemName(1, 0, text, &length), 1);
    // length goes in as the buffer's size and is passed by address, so the first call may leave it
    // changed. It is set back to 64 before the tip is read into the same buffer.
    length = 64;
    EXPECT_EQ(tables->GetTipString(1, text, &length), 1);
}

} // namespace
