/*
 * Tests the game object's smaller services, each on a fresh CMVL_Game or CMVL_Data. The name
 * source answers id lookups from character and game-object records, a name cache and two
 * guild-name maps. ApplyNetPriority turns the NetPriority setting into comms priorities and a
 * console line. Clearing empties the two message lists, the engine settings file is read at
 * construction and written back, and a UI project that fails to load ends the process. The game
 * tests run inside a WorkFolder, which gives them a working folder for their relative file paths.
 */
#include "client/app/DataNameSource.h"
#include "client/app/MVL_Game.h"
#include "platform/core/Profile.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Builds the string from an exact unit count rather than stopping at a terminator, which is what
// reading a name field filled to its last unit needs.
std::u16string Text(const char16_t* units, uint32_t length) { return std::u16string(units, length); }

// Copies the units without a terminator and sets the length. The caller keeps the name within the
// displayName field; the twenty-unit case fills it exactly.
void Name(MVL_EntityRecord& record, const std::u16string& name) {
    std::memcpy(record.displayName, name.data(), name.size() * sizeof(char16_t));
    record.displayNameLength = static_cast<uint32_t>(name.size());
}

// What the text table finds of the client data through the game's name source.
TEST(DataNameSource, NamesComeFromTheClientData) {
    auto data = std::make_unique<CMVL_Data>();
    // The name source keeps a reference to data, so data must outlive it. Records created after
    // this line are still found, so lookups read the data as it is at call time.
    CMVL_DataNameSource names(*data);
    data->m_own.record.id = 0x10000001;
    Name(data->m_own.record, u"Ownname");
    Name(*data->CreateCharacter(0x10000002), u"Walker");
    Name(*data->CreateGameObject(0x20000003), u"Chest");
    const std::u16string twenty = u"ABCDEFGHIJKLMNOPQRST";
    Name(*data->CreateCharacter(0x10000004), twenty);
    // The cached name goes only into the cache, not into a record, so FindEntityName misses
    // 0x10000005 while LookupEntityName finds it.
    data->CacheEntityName(0x10000005, u"Recent", 6);
    // The kind picks the map: 0x300 is only in the guild map and 0x10000006 only in the
    // character-name map, which the lookup cases below rely on.
    data->SetGuildName(0x300, kGuildName, u"Guild", 5);
    data->SetGuildName(0x10000006, kCharacterName, u"Heard", 5);

    EXPECT_EQ(names.GetOwnCharacterId(), 0x10000001u);
    EXPECT_EQ(names.GetOwnCharacterName(), u"Ownname");

    struct EntityCase { uint32_t id; const char16_t* name; };
    // FindEntityName covers character and game-object records alike, but neither cached names nor
    // unknown ids; a miss gives nullptr.
    const EntityCase entities[] = {
        {0x20000003, u"Chest"}, {0x10000002, u"Walker"}, {0x10000005, nullptr}, {0x10000099, nullptr},
    };
    for (const EntityCase& c : entities) {
        SCOPED_TRACE(c.id);
        const char16_t* field = names.FindEntityName(c.id);
        if (!c.name) {
            EXPECT_EQ(field, nullptr);
            continue;
        }
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(std::u16string(field), c.name);
    }
    // A name filling its field has no terminator: the field's 20 units are the name.
    EXPECT_EQ(Text(names.FindEntityName(0x10000004), kNameFieldChars), twenty);

    struct CacheCase { const char* what; uint32_t id; uint32_t capacity; int32_t found; std::u16string name; };
    const CacheCase cached[] = {
        {"cached", 0x10000005, 20, 1, u"Recent"},
        {"cut to the capacity", 0x10000005, 3, 1, u"Rec"},
        {"not cached", 0x10000002, 20, 0, u""},
    };
    for (const CacheCase& c : cached) {
        SCOPED_TRACE(c.what);
        // Capacity plus four units, all '#', so any write past the returned length shows up. The
        // length is in and out: the capacity goes in and the written count comes out. With
        // capacity 3, "Recent" comes back as "Rec" and out[3] must still be '#'.
        std::vector<char16_t> out(c.capacity + 4, u'#');
        uint32_t length = c.capacity;
        // Returns 1 or 0. On a miss the buffer is not inspected.
        EXPECT_EQ(names.LookupEntityName(c.id, out.data(), &length), c.found);
        if (c.found) {
            EXPECT_EQ(Text(out.data(), length), c.name);
            EXPECT_EQ(out[length], u'#');   // nothing written past the name
        }
    }

    struct LookupCase { const char* what; bool guild; uint32_t id; uint32_t kind; bool found; std::u16string name; };
    // FindCharacterName looks only at character records, so the game object 0x20000003 fails.
    // FindGuildName needs the id in the map its kind selects, and kind 2 matches neither map.
    const LookupCase lookups[] = {
        {"character record", false, 0x10000002, 0, true, u"Walker"},
        {"game object is no character", false, 0x20000003, 0, false, u""},
        {"guild map", true, 0x300, kGuildName, true, u"Guild"},
        {"character-name map", true, 0x10000006, kCharacterName, true, u"Heard"},
        {"guild id in the character-name map", true, 0x300, kCharacterName, false, u""},
        {"unknown kind", true, 0x300, 2, false, u""},
    };
    for (const LookupCase& c : lookups) {
        SCOPED_TRACE(c.what);
        std::u16string_view name;
        const bool found = c.guild ? names.FindGuildName(c.id, c.kind, name) : names.FindCharacterName(c.id, name);
        EXPECT_EQ(found, c.found);
        if (found) {
            EXPECT_EQ(std::u16string(name), c.name);
        }
    }
}

// NetPriority sets the receive thread's priority and the network priority; other values change neither,
// and every value gets its console line.
TEST(ApplicationObject, NetPrioritySetsTheReceiveThreadAndTheNetworkPriority) {
    WorkFolder folder;
    auto game = std::make_unique<CMVL_Game>();
    // The comms must be initialised before their priorities can be read; Stop at the end shuts
    // them down again.
    ASSERT_EQ(game->m_comms.Init(nullptr), 0);
    struct Case { uint32_t setting; int32_t thread; int32_t net; };
    // One game runs every case in order, so a value that changes nothing leaves the previous
    // case's pair in place. 9 follows 4 and keeps normal/50; 0 follows 1 and keeps
    // below-normal/250. The known settings are 1 below-normal/250, 2 below-normal/100, 3
    // normal/100, 4 normal/50 and 5 normal/0.
    const Case cases[] = {
        {1, plat::THREAD_PRIORITY_BELOW_NORMAL, 250}, {3, plat::THREAD_PRIORITY_NORMAL, 100},
        {2, plat::THREAD_PRIORITY_BELOW_NORMAL, 100}, {4, plat::THREAD_PRIORITY_NORMAL, 50},
        {9, plat::THREAD_PRIORITY_NORMAL, 50},        {5, plat::THREAD_PRIORITY_NORMAL, 0},
        {1, plat::THREAD_PRIORITY_BELOW_NORMAL, 250}, {0, plat::THREAD_PRIORITY_BELOW_NORMAL, 250},
    };
    CZPH_Console& console = game->m_engineObject.Console();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        // Cleared per case so that OutputCount sees only the line from this apply.
        console.Clear();
        game->m_data.m_settings.NetPriority = c.setting;
        game->ApplyNetPriority();
        EXPECT_EQ(game->m_comms.GetRecvPriority(), c.thread);
        EXPECT_EQ(game->m_comms.GetNetPriority(), c.net);
        ASSERT_EQ(console.OutputCount(), 1u);
        EXPECT_EQ(std::string(console.OutputLine(0)), "Net Priority set to " + std::to_string(c.setting) + " ");   // the console shows the line end as a blank
    }
    game->m_comms.Stop();
}

TEST(ApplicationObject, ClearingTheMessageListsEmptiesThem) {
    WorkFolder folder;
    auto game = std::make_unique<CMVL_Game>();
    for (uint16_t i = 0; i < 3; ++i) {
        // Three entries go into each list, so the counts below show which list each clear empties.
        game->m_heldMessages.Append(i, 1, i, 0, nullptr);
        game->m_bufferedMessages.PushBack()->id = i;
    }
    // Empties the held messages only; the buffered list keeps its three.
    game->ClearNameWaitQueue();
    EXPECT_EQ(game->m_heldMessages.Count(), 0);
    EXPECT_EQ(game->m_bufferedMessages.Count(), 3);
    game->ClearBufferedMessages();
    EXPECT_EQ(game->m_bufferedMessages.Count(), 0);
    // After both clears, rewinding the held list gives no current entry.
    game->m_heldMessages.Rewind();
    EXPECT_EQ(game->m_heldMessages.Current(), nullptr);
}

// The engine's settings file lies in the working folder at construction; the destructor writes it back there.
TEST(ApplicationObject, TheEngineSettingsGoBackToTheWorkingFolder) {
    WorkFolder folder;
    // The file has only width and height; the key checks after the game ends show what the
    // destructor adds.
    folder.Write("setting.ini", "[Init]\r\nwidth=800\r\nheight=600\r\n");
    {
        // The inner scope ends the game's life, so its destructor has written the file before it
        // is read again.
        auto game = std::make_unique<CMVL_Game>();
        EXPECT_EQ(game->m_engineObject.Config().Read().width, 800);
    }
    EXPECT_EQ(plat::GetPrivateProfileIntA("Init", "width", 0, "setting.ini"), 800u);
    // The window key is absent from the written setup, yet reads back as 1 rather than the default
    // -1, so the destructor writes values beyond those it read.
    EXPECT_EQ(plat::GetPrivateProfileIntA("Init", "window", -1, "setting.ini"), 1u);
    EXPECT_FALSE(folder.Exists("MVConfig.ini"));   // never read, so never written
}

TEST(ApplicationObjectDeathTest, AUIProjectThatDoesNotLoadEndsTheProgram) {
    // The threadsafe style runs the child by re-executing the test binary instead of forking the
    // current process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    WorkFolder folder;
    // Passes only if the child exits with code 255 and its stderr matches the message, which is
    // used as a regular expression.
    EXPECT_EXIT(
        {
            auto game = std::make_unique<CMVL_Game>();
            game->LoadUIProject("missing.prj", 0x2000);
        },
        ::testing::ExitedWithCode(255), "UI Project Error: File \"missing.prj\" is not expected version 2!");
}

} // namespace
