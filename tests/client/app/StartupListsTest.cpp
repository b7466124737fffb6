/*
 * Checks how CMVL_Game reads its startup text files through a CZPH_FileLocator that searches a
 * temporary folder: the two server name lists and the version text. Each case writes the files,
 * rebuilds the game so nothing from an earlier case remains, runs the loader and compares what it
 * kept.
 */
#include "client/app/MVL_Game.h"
#include "Engine/core/FileLocator.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Names(MVL_ServerNameList& list) {
    std::vector<std::string> names;
    // Asks for entry 0, then for the next entry with 1, and stops at the first empty name. It
    // relies on the list returning an empty string after its last entry.
    for (const char* name = GetServerListName(list, 0); *name; name = GetServerListName(list, 1)) names.push_back(name);
    return names;
}

class StartupListsTest : public ::testing::Test {
protected:
    void SetUp() override { m_locator.AddSearchDir(m_data.Path().c_str()); }

    TempFolder m_data;
    CZPH_FileLocator m_locator;
    std::unique_ptr<CMVL_Game> m_game = std::make_unique<CMVL_Game>();
};

} // namespace

TEST_F(StartupListsTest, ServerListsKeepNamesShorterThan23CharactersInFileOrder) {
    struct Case {
        const char* what;
        std::string file;
        std::vector<std::string> names;
    };
    const std::string n22(22, 'a'), n23(23, 'b'), n30(30, 'c');
    // Both files get the same text, so both loaders are held to one rule. Names split at
    // whitespace and line ends, a // drops the rest of its line, a zero byte ends a name,
    // duplicates stay, and a name of 23 or more characters is dropped. A file holding only a
    // comment still loads with 1 and gives an empty list.
    const Case cases[] = {
        {"5, 30 and 1 characters", "login\r\n" + n30 + "\r\nx\r\n", {"login", "x"}},
        {"22 enters, 23 does not", n22 + " " + n23, {n22}},
        {"a name twice, blanks and a comment", "\tone  one // gone\r\ntwo", {"one", "one", "two"}},
        {"only a comment", "// nothing", {}},
        {"a name with a zero byte inside", std::string("ab\0cd ef", 8), {"ab", "ef"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_game = std::make_unique<CMVL_Game>();
        m_data.Write("forumdatas.txt", c.file);
        m_data.Write("ForumList.txt", c.file);
        EXPECT_EQ(m_game->LoadLoginServerList(m_locator), 1);
        EXPECT_EQ(m_game->LoadForumServerList(m_locator), 1);
        EXPECT_EQ(Names(m_game->m_loginServers), c.names);
        EXPECT_EQ(Names(m_game->m_forumServers), c.names);
    }
}

TEST_F(StartupListsTest, MissingListsGiveZeroAndStayEmpty) {
    // Only one list file exists, and it is empty; the other is absent, and both loaders report 0.
    m_data.Write("forumdatas.txt", "");   // an empty file counts as missing
    EXPECT_EQ(m_game->LoadLoginServerList(m_locator), 0);
    EXPECT_EQ(m_game->LoadForumServerList(m_locator), 0);
    EXPECT_EQ(m_game->m_loginServers.GetCount(), 0);
    EXPECT_EQ(m_game->m_forumServers.GetCount(), 0);
}

TEST_F(StartupListsTest, VersionTextTakesAtMost255BytesUpToAZero) {
    struct Case {
        const char* what;
        std::string file;
        std::string text;
    };
    std::string longFile;
    for (int i = 0; i < 300; ++i) longFile += static_cast<char>('A' + i % 26);
    // The 300-byte text is A to Z repeated, so any cut shows exactly where it fell. Every case
    // checks that byte 255 of m_versionText holds the terminating zero.
    const Case cases[] = {
        {"300 bytes", longFile, longFile.substr(0, 255)},
        {"line ends kept", "1.2.3\r\nbuild 7\r\n", "1.2.3\r\nbuild 7\r\n"},
        {"a zero byte ends it", std::string("1.0\0tail", 8), "1.0"},
        {"exactly 255 bytes", longFile.substr(0, 255), longFile.substr(0, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_game = std::make_unique<CMVL_Game>();
        m_data.Write("version.txt", c.file);
        m_game->ReadVersionText(m_locator);
        EXPECT_EQ(std::string(m_game->m_versionText), c.text);
        EXPECT_EQ(m_game->m_versionText[255], 0);
    }
}

TEST_F(StartupListsTest, AMissingVersionFileLeavesTheTextEmpty) {
    m_game->ReadVersionText(m_locator);
    EXPECT_STREQ(m_game->m_versionText, "");
}
