/*
 * Tests the user files of CMVL_Data: player data, window layout and the name cache, plus the
 * one-time move of old user files into a userdata folder. The files to be read are made by the
 * datagen writer, and saves are compared byte for byte with the writer's output, so the reader,
 * the saver and the writer must agree on one layout. Loading and saving need a world key. InWorld
 * sets one, and the file names carry that key in decimal with the character id. Other tests cover
 * older file versions, values the client clamps, truncated or foreign files, the defaults after a
 * reset, and writes that fail.
 */
#include "client/app/MVL_Data.h"
#include "platform/core/DebugOutput.h"
#include "tools/datagen/UserDataFileWriter.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <bit>
#include <csignal>
#include <filesystem>
#include <memory>
#include <sys/resource.h>

namespace {

// The file names below show this key in decimal: 0x0100007F = 16777216 + 127 = 16777343.
constexpr uint32_t kWorld = 0x0100007Fu;     // 127.0.0.1
constexpr uint32_t kCharacter = 4242;

// Player data and window layout are kept per world and character; the name cache is kept per world
// only.
const std::string kPlayerFile = "userdata/pdat_16777343_4242.dat";
const std::string kLayoutFile = "userdata/16777343_4242.ui";
const std::string kNamesFile = "userdata/gnames_16777343.dat";

// Returns a CMVL_Data with a world key set. A fresh one has no key, and the first test shows it
// then reads and writes nothing.
std::unique_ptr<CMVL_Data> InWorld() {
    auto data = std::make_unique<CMVL_Data>();
    data->m_worldKey = kWorld;
    return data;
}

// Returns the first size bytes of a file, so a test can try every truncated length.
std::vector<uint8_t> Prefix(const std::vector<uint8_t>& bytes, size_t size) {
    return std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(size));
}

// Counts only regular files, so a leftover temporary file changes the count but a subfolder does
// not.
size_t FilesIn(const std::string& folder) {
    size_t n = 0;
    for (auto& entry : std::filesystem::directory_iterator(folder)) n += entry.is_regular_file() ? 1 : 0;
    return n;
}

// While it lives, no file of this process may grow past the limit: a write beyond it fails as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        // SIGXFSZ is ignored first, so a write past the limit fails with an error instead of the
        // default action ending the test process.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limited = m_old;
        // Only the soft limit is lowered. The hard limit stays as it was, which lets the
        // destructor raise the soft limit back.
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        // The limit is restored before the handler, so there is no moment when the limit is still
        // low and SIGXFSZ is back at its default action.
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

// Slot kinds 2, 3 and 100 load as power, skill and chain power. The chat masks 0x100 to 0x105 make
// each tab tell apart from the others. The partner ticks 500, 200 and 900 are shifted on load.
datagen::PlayerDataFile SamplePlayerData() {
    datagen::PlayerDataFile file;
    file.slots[0] = {1001, 2};
    file.slots[1] = {1002, 3};
    file.slots[39] = {1040, 100};
    file.slotGroup = 2;
    for (uint32_t i = 0; i < 6; ++i) file.chatTabMasks[i] = 0x100u + i;
    file.chatTab = 3;
    file.filterMasks[0] = 1;
    file.filterMasks[1] = 2;
    file.filterMasks[2] = 3;
    file.partners = {{u"Aldo", 500}, {u"Brin", 200}, {u"Cael", 900}};
    file.auctionSet = 5;
    file.characterFlags = 0xE;
    return file;
}

} // namespace

// The files here carry world key 0 in their names, and a CMVL_Data without a key reads none of
// them. After the folder is emptied, no save creates a file, not even a save of a changed name
// cache.
TEST(UserFiles, NothingIsReadOrWrittenBeforeAWorldIsChosen) {
    WorkFolder folder;
    folder.Write("userdata/pdat_0_4242.dat", datagen::PlayerDataFileBytes(SamplePlayerData()));
    folder.Write("userdata/0_4242.ui", datagen::WindowLayoutFileBytes({}));
    folder.Write("userdata/gnames_0.dat", datagen::NameCacheFileBytes({3, 0, 0, {{1, 0, u"Guild"}}}));
    auto data = std::make_unique<CMVL_Data>();
    MVL_PlayerSession session;
    EXPECT_EQ(data->LoadPlayerData(kCharacter, &session, 1), 0);
    EXPECT_EQ(data->LoadWindowLayout(kCharacter), 0);
    data->LoadNameCache();
    EXPECT_EQ(data->FindGuildName(1, kGuildName), nullptr);
    std::filesystem::remove_all(folder.Path() + "/userdata");
    std::filesystem::create_directory(folder.Path() + "/userdata");
    data->SetGuildName(2, kGuildName, u"New", 3);
    data->SavePlayerData(kCharacter, &session);
    data->SaveWindowLayout(kCharacter);
    data->SaveNameCache();
    EXPECT_EQ(FilesIn(folder.Path() + "/userdata"), 0u);
}

TEST(PlayerData, RoundTripThroughTheWriter) {
    WorkFolder folder;
    datagen::PlayerDataFile file = SamplePlayerData();
    file.slots[5] = {1006, 7};                 // a kind the client does not know keeps the slot's old type
    folder.Write(kPlayerFile, datagen::PlayerDataFileBytes(file));
    auto data = InWorld();
    // Slot 5 is preset as a skill, so the test can see that an unknown kind leaves the slot's type
    // as it was.
    data->m_own.hotbar[5].type = kSlotTypeSkill;
    MVL_PlayerSession session;
    ASSERT_EQ(data->LoadPlayerData(kCharacter, &session, 1), 1);

    EXPECT_EQ(data->m_own.hotbar[0].id, 1001u);
    EXPECT_EQ(data->m_own.hotbar[0].filled, 1);
    EXPECT_EQ(data->m_own.hotbar[0].type, kSlotTypePower);
    EXPECT_EQ(data->m_own.hotbar[1].type, kSlotTypeSkill);
    EXPECT_EQ(data->m_own.hotbar[39].type, kSlotTypeChainPower);
    EXPECT_EQ(data->m_own.hotbar[5].type, kSlotTypeSkill);
    EXPECT_EQ(data->m_own.hotbar[2].filled, 0);
    EXPECT_EQ(session.slotGroup, 2u);
    EXPECT_EQ(session.chatTab, 3u);
    EXPECT_EQ(session.auctionSet, 5u);
    EXPECT_EQ(data->m_chatTabMasks[5], 0x105u);
    EXPECT_EQ(data->m_filterMasks[2], 3u);
    EXPECT_EQ(data->m_own.characterFlags, 0xEu);
    EXPECT_EQ(std::u16string(data->m_tellPartners.names[2], data->m_tellPartners.lengths[2]), u"Cael");
    // The oldest partner's tick becomes 0.
    EXPECT_EQ(data->m_tellPartners.ticks[0], 300u);
    EXPECT_EQ(data->m_tellPartners.ticks[1], 0u);
    EXPECT_EQ(data->m_tellPartners.ticks[2], 700u);

    // Saving writes back the known kind (3, for the skill in slot 5) and the shifted ticks, so the
    // expected file is the input with those changes.
    data->SavePlayerData(kCharacter, &session);
    file.slots[5].kind = 3;
    file.partners[0].tick = 300;
    file.partners[1].tick = 0;
    file.partners[2].tick = 700;
    EXPECT_EQ(folder.Bytes(kPlayerFile), datagen::PlayerDataFileBytes(file));
}

TEST(PlayerData, OlderVersionsFillWhatTheyLackWithDefaults) {
    struct Case { const char* what; uint32_t version; uint32_t firstMask; uint32_t auctionSet; uint32_t flags; };
    // Versions before 4 keep the default chat masks: 0xFFFFFFFF for tab 0 and 576 for tab 4, as
    // after a reset. Version 1 also sets the auction set to 1, over the session's 9, instead of
    // reading the file's 5.
    const Case cases[] = {
        {"version 1", 1, 0xFFFFFFFFu, 1, 0x77},                 // flags untouched: the file ends before them
        {"version 2", 2, 0xFFFFFFFFu, 5, 0xE},
        {"version 3", 3, 0xFFFFFFFFu, 5, 0xE},
        {"version 4", 4, 0x100, 5, 0xE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WorkFolder folder;
        datagen::PlayerDataFile file = SamplePlayerData();
        file.version = c.version;
        folder.Write(kPlayerFile, datagen::PlayerDataFileBytes(file));
        auto data = InWorld();
        // The preset flags and auction set show whether the load wrote them.
        data->m_own.characterFlags = 0x77;
        MVL_PlayerSession session;
        session.auctionSet = 9;
        ASSERT_EQ(data->LoadPlayerData(kCharacter, &session, 1), 1);
        EXPECT_EQ(data->m_chatTabMasks[0], c.firstMask);
        EXPECT_EQ(data->m_chatTabMasks[4], c.version > 3 ? 0x104u : 576u);
        EXPECT_EQ(session.auctionSet, c.auctionSet);
        EXPECT_EQ(data->m_own.characterFlags, c.flags);
        EXPECT_EQ(session.chatTab, 3u);
    }
}

TEST(PlayerData, ClampsAndCountsTheClientCannotHold) {
    struct Case {
        const char* what;
        int32_t slotGroup;
        int32_t chatTab;
        size_t partners;
        size_t nameLength;
        int32_t replyTarget;
        uint32_t group, tab;
        uint32_t keptPartners;
        int32_t expectedTarget;
    };
    // Slot group is clamped to 0..4 and chat tab to 0..5. A reply target is kept only if it points
    // at a kept partner. At most five partners are kept, and names are cut at 20 characters.
    const Case cases[] = {
        {"slot group 9", 9, 2, 2, 4, -1, 4, 2, 2, -1},
        {"slot group negative", -1, 2, 2, 4, -1, 0, 2, 2, -1},
        {"chat tab -3", 1, -3, 2, 4, -1, 1, 0, 2, -1},
        {"chat tab 7", 1, 7, 2, 4, -1, 1, 5, 2, -1},
        {"reply target beyond the partners", 1, 1, 2, 4, 3, 1, 1, 2, -1},
        {"reply target among the partners", 1, 1, 2, 4, 1, 1, 1, 2, 1},
        {"seven partners, five kept", 1, 1, 7, 4, 4, 1, 1, 5, 4},
        {"names longer than the field", 1, 1, 3, 30, -1, 1, 1, 3, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WorkFolder folder;
        datagen::PlayerDataFile file = SamplePlayerData();
        file.slotGroup = c.slotGroup;
        file.chatTab = c.chatTab;
        file.partners.clear();
        for (size_t i = 0; i < c.partners; ++i)
            file.partners.push_back({std::u16string(c.nameLength, static_cast<char16_t>(u'a' + i)), 1000 + static_cast<uint32_t>(i)});
        file.auctionSet = 6;
        folder.Write(kPlayerFile, datagen::PlayerDataFileBytes(file));
        auto data = InWorld();
        // The reply target is set before the load. The load then keeps it, or resets it to -1,
        // against the partners it read.
        data->m_tellPartners.replyTarget = c.replyTarget;
        MVL_PlayerSession session;
        ASSERT_EQ(data->LoadPlayerData(kCharacter, &session, 1), 1);
        EXPECT_EQ(session.slotGroup, c.group);
        EXPECT_EQ(session.chatTab, c.tab);
        EXPECT_EQ(session.auctionSet, 6u);                  // the fields after the partners are still found
        EXPECT_EQ(data->m_tellPartners.replyTarget, c.expectedTarget);
        uint32_t kept = 0;
        for (uint32_t length : data->m_tellPartners.lengths) kept += length ? 1 : 0;
        EXPECT_EQ(kept, c.keptPartners);
        // The first partner's name length is min(nameLength, 20): 4 in most cases and 20 for the
        // 30-character names.
        EXPECT_EQ(data->m_tellPartners.lengths[0], std::min<uint32_t>(static_cast<uint32_t>(c.nameLength), 20));
    }
}

TEST(PlayerData, EmptySlotsAreClearedOnlyWhenAsked) {
    // The third argument of LoadPlayerData decides whether hotbar slots the file leaves empty,
    // here slot 7, are cleared. 1 clears the slot to 0; 0 leaves 77.
    for (int32_t clear : {0, 1}) {
        SCOPED_TRACE(clear);
        WorkFolder folder;
        folder.Write(kPlayerFile, datagen::PlayerDataFileBytes(SamplePlayerData()));
        auto data = InWorld();
        data->m_own.hotbar[7] = {77, 1, kSlotTypePower};
        MVL_PlayerSession session;
        ASSERT_EQ(data->LoadPlayerData(kCharacter, &session, clear), 1);
        EXPECT_EQ(data->m_own.hotbar[7].id, clear ? 0u : 77u);
    }
}

TEST(PlayerData, TruncatedOrForeignFilesAreRefused) {
    WorkFolder folder;
    const std::vector<uint8_t> good = datagen::PlayerDataFileBytes(SamplePlayerData());
    MVL_PlayerSession session;
    // Every length from 0 up to one byte short of the full file is refused.
    for (size_t size = 0; size < good.size(); ++size) {
        SCOPED_TRACE(size);
        folder.Write(kPlayerFile, Prefix(good, size));
        auto data = InWorld();
        EXPECT_EQ(data->LoadPlayerData(kCharacter, &session, 1), 0);
    }
    std::vector<uint8_t> foreign = good;
    // A changed first byte makes the file foreign. It is refused, and hotbar slot 0 stays 0.
    foreign[0] = 'X';
    folder.Write(kPlayerFile, foreign);
    auto data = InWorld();
    EXPECT_EQ(data->LoadPlayerData(kCharacter, &session, 1), 0);
    EXPECT_EQ(data->m_own.hotbar[0].id, 0u);
    // Character 0 and a null session are both refused.
    EXPECT_EQ(data->LoadPlayerData(0, &session, 1), 0);
    EXPECT_EQ(data->LoadPlayerData(kCharacter, nullptr, 1), 0);
}

TEST(PlayerData, ResetGivesTheDefaults) {
    auto data = InWorld();
    data->m_own.hotbar[3] = {5, 1, kSlotTypePower};
    data->m_own.characterFlags = 6;
    data->m_tellPartners.lengths[0] = 3;
    data->ResetPlayerData(kCharacter);
    EXPECT_EQ(data->m_own.hotbar[3].id, 0u);
    // These are the chat tab masks after a reset. The same 0xFFFFFFFF and 576 are what files
    // before version 4 leave in tabs 0 and 4.
    const uint32_t masks[6] = {0xFFFFFFFFu, 80, 96, 72, 576, 320};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(data->m_chatTabMasks[i], masks[i]);
    EXPECT_EQ(data->m_filterMasks[0], 31u);
    EXPECT_EQ(data->m_filterMasks[1], 0u);
    EXPECT_EQ(data->m_filterMasks[2], 7u);
    EXPECT_EQ(data->m_tellPartners.lengths[0], 0u);
    EXPECT_EQ(data->m_tellPartners.replyTarget, -1);
    EXPECT_EQ(data->m_own.characterFlags, 0u);
}

TEST(UserFiles, AFailedWriteLeavesThePreviousFileWhole) {
    WorkFolder folder;
    std::filesystem::create_directory(folder.Path() + "/userdata");
    auto data = InWorld();
    MVL_PlayerSession session;
    data->m_own.hotbar[0] = {11, 1, kSlotTypePower};
    // These first saves run with no limit and create the three files whose bytes are kept for
    // comparison.
    data->SavePlayerData(kCharacter, &session);
    data->SaveWindowLayout(kCharacter);
    data->SetGuildName(1, kGuildName, u"Old", 3);
    data->SaveNameCache();
    const std::vector<uint8_t> player = folder.Bytes(kPlayerFile);
    const std::vector<uint8_t> layout = folder.Bytes(kLayoutFile);
    const std::vector<uint8_t> names = folder.Bytes(kNamesFile);
    ASSERT_FALSE(player.empty());

    // Each file's data gets a change, so any save that got through would differ from the kept
    // bytes.
    data->m_own.hotbar[0] = {12, 1, kSlotTypePower};
    data->m_windowLayout.layoutValue = 9;
    data->SetGuildName(2, kGuildName, u"New", 3);
    {
        // Writes are capped at 16 bytes inside this block. The checks after it need each file
        // still holding its old bytes.
        FileSizeLimit limit(16);
        data->SavePlayerData(kCharacter, &session);
        data->SaveWindowLayout(kCharacter);
        data->SaveNameCache();
    }
    EXPECT_EQ(folder.Bytes(kPlayerFile), player);
    EXPECT_EQ(folder.Bytes(kLayoutFile), layout);
    EXPECT_EQ(folder.Bytes(kNamesFile), names);
    EXPECT_EQ(FilesIn(folder.Path() + "/userdata"), 3u);      // no temporary file is left behind

    // The name cache stays marked as changed, so the next save writes it.
    data->SaveNameCache();
    EXPECT_NE(folder.Bytes(kNamesFile), names);
}

TEST(WindowLayout, RoundTripThroughTheWriter) {
    WorkFolder folder;
    datagen::WindowLayoutFile file;
    file.layoutValue = 3;
    file.openFlags1 = 0x15;                    // flags 1, 0, 1, 0, 1
    file.openFlags2 = 0x2;                     // flags 0, 1
    file.values[0] = 8;
    // values[1] to [5] hold the bit patterns of 1.5, 3.0, 4.5, 6.0 and 7.5. The loader gives them
    // as floats in l.values[0] to [4], so l.values[4] is 7.5, while values[0] becomes firstValue.
    for (int i = 1; i < 6; ++i) file.values[i] = std::bit_cast<uint32_t>(static_cast<float>(i) * 1.5f);
    for (int layout = 0; layout < 2; ++layout)
        for (int slot = 1; slot <= 19; ++slot)
            if (slot != 6) file.positions[layout][slot - 1] = {layout * 1000 + slot, -slot};
    file.chatLayouts[0] = 41;
    file.chatLayouts[1] = 42;
    folder.Write(kLayoutFile, datagen::WindowLayoutFileBytes(file));

    auto data = InWorld();
    ASSERT_EQ(data->LoadWindowLayout(kCharacter), 1);
    const MVL_WindowLayout& l = data->m_windowLayout;
    // The seven open flags are the five low bits of openFlags1 followed by the two low bits of
    // openFlags2.
    const uint32_t flags[7] = {1, 0, 1, 0, 1, 0, 1};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(l.openFlags[i], flags[i]);
    EXPECT_EQ(l.layoutValue, 3u);
    EXPECT_EQ(l.firstValue, 8u);
    EXPECT_FLOAT_EQ(l.values[4], 7.5f);
    EXPECT_EQ(l.positions[1][1].x, 1002);
    EXPECT_EQ(l.positions[0][18].y, -19);
    EXPECT_EQ(l.positions[0][5].x, kUnsetPosition);     // slot 6 is never in the file
    EXPECT_EQ(l.chatLayouts[1], 42u);

    // Saving reproduces the writer's bytes exactly, with the unset slot 6 included.
    data->SaveWindowLayout(kCharacter);
    EXPECT_EQ(folder.Bytes(kLayoutFile), datagen::WindowLayoutFileBytes(file));
}

TEST(WindowLayout, VersionOneLeavesSlotNineteenUnset) {
    WorkFolder folder;
    datagen::WindowLayoutFile file;
    file.version = 1;
    // Slot 19 has a position in the file and a preset in memory in both layouts. A version 1 load
    // resets both to kUnsetPosition but still reads the chat layouts.
    file.positions[0][18] = {5, 5};
    file.chatLayouts[1] = 7;
    folder.Write(kLayoutFile, datagen::WindowLayoutFileBytes(file));
    auto data = InWorld();
    data->m_windowLayout.positions[0][18] = {1, 1};
    data->m_windowLayout.positions[1][18] = {1, 1};
    ASSERT_EQ(data->LoadWindowLayout(kCharacter), 1);
    for (int layout = 0; layout < 2; ++layout) {
        EXPECT_EQ(data->m_windowLayout.positions[layout][18].x, kUnsetPosition);
        EXPECT_EQ(data->m_windowLayout.positions[layout][18].y, kUnsetPosition);
    }
    EXPECT_EQ(data->m_windowLayout.chatLayouts[1], 7u);
}

TEST(WindowLayout, TruncatedFilesAreRefusedAndResetGivesTheDefaults) {
    WorkFolder folder;
    // This is a default layout file; every shorter prefix of it is refused.
    const std::vector<uint8_t> good = datagen::WindowLayoutFileBytes({});
    for (size_t size = 0; size < good.size(); ++size) {
        SCOPED_TRACE(size);
        folder.Write(kLayoutFile, Prefix(good, size));
        auto data = InWorld();
        EXPECT_EQ(data->LoadWindowLayout(kCharacter), 0);
    }
    auto data = InWorld();
    data->m_windowLayout.positions[1][3] = {1, 2};
    data->m_windowLayout.openFlags[2] = 0;
    // The reset undoes both presets made just above.
    data->ResetWindowLayout();
    const MVL_WindowLayout& l = data->m_windowLayout;
    EXPECT_EQ(l.positions[1][3].x, kUnsetPosition);
    EXPECT_EQ(l.openFlags[2], 1u);
    EXPECT_EQ(l.layoutValue, 1u);
    EXPECT_EQ(l.firstValue, 0u);
    EXPECT_EQ(std::bit_cast<uint32_t>(l.values[2]), 0x3E64063Au);
    EXPECT_FLOAT_EQ(l.values[0], 0.125f);
    EXPECT_FLOAT_EQ(l.values[4], 350.0f);
    EXPECT_EQ(l.chatLayouts[0], 1u);
    EXPECT_EQ(l.chatLayouts[1], 1u);
}

TEST(WindowLayout, WindowsMapToTheirSlots) {
    // Window ids map to slots 1 to 19, and no id in the table gives 6. An id not in the table
    // gives 0.
    const std::pair<uint32_t, uint32_t> cases[] = {
        {66, 1}, {665, 2}, {1055, 3}, {618, 4}, {163, 5}, {1074, 7}, {176, 8}, {136, 9}, {1230, 10},
        {695, 11}, {1116, 12}, {775, 13}, {880, 14}, {875, 15}, {6, 16}, {891, 17}, {947, 18}, {1188, 19},
        {0, 0}, {67, 0}, {9999, 0},
    };
    for (auto [window, slot] : cases) {
        SCOPED_TRACE(window);
        EXPECT_EQ(CMVL_Data::GetWindowLayoutSlot(window), slot);
    }
}

TEST(NameCache, RoundTripAndSavingOnlyWhatChanged) {
    WorkFolder folder;
    // Version 3, name cache version 12, reserved value 99. Id 5 appears both as a guild name and
    // as a character name, and the kind keeps the two apart.
    datagen::NameCacheFile file{3, 12, 99, {{5, kGuildName, u"Wolves"}, {7, kGuildName, u"Ravens"}, {5, kCharacterName, u"Aldo"}}};
    folder.Write(kNamesFile, datagen::NameCacheFileBytes(file));
    auto data = InWorld();
    // The changed flag is set before the load to show that a good load clears it.
    data->m_nameCacheChanged = 1;
    data->LoadNameCache();
    ASSERT_NE(data->FindGuildName(7, kGuildName), nullptr);
    EXPECT_EQ(std::u16string(data->FindGuildName(7, kGuildName)->name, 6), u"Ravens");
    ASSERT_NE(data->FindGuildName(5, kCharacterName), nullptr);
    EXPECT_EQ(data->FindGuildName(5, kCharacterName)->length, 4u);
    // Kind 2 finds nothing, even for an id that exists under other kinds.
    EXPECT_EQ(data->FindGuildName(5, 2), nullptr);
    EXPECT_EQ(data->m_nameCacheVersion, 12u);
    EXPECT_EQ(data->m_nameCacheReserved, 99u);
    EXPECT_EQ(data->m_nameCacheChanged, 0u);

    // The file is deleted, so only a save that actually writes would bring it back.
    std::filesystem::remove(folder.Path() + "/" + kNamesFile);
    data->SaveNameCache();
    EXPECT_FALSE(folder.Exists(kNamesFile));                   // nothing changed since the load

    // A new name marks the cache changed. The save then writes the loaded records followed by the
    // new one, and clears the flag.
    data->SetGuildName(9, kCharacterName, u"Brin", 4);
    data->SaveNameCache();
    file.records.push_back({9, kCharacterName, u"Brin"});
    EXPECT_EQ(folder.Bytes(kNamesFile), datagen::NameCacheFileBytes(file));
    EXPECT_EQ(data->m_nameCacheChanged, 0u);
}

TEST(NameCache, OldVersionsBadKindsAndTruncation) {
    WorkFolder folder;
    auto data = InWorld();

    // In version 1, every record is a guild name whatever its kind field says.
    folder.Write(kNamesFile, datagen::NameCacheFileBytes({1, 0, 0, {{3, 1, u"Old"}, {4, 1, u"Older"}}}));
    data->LoadNameCache();
    EXPECT_NE(data->FindGuildName(4, kGuildName), nullptr);    // version 1 holds guild names only
    EXPECT_EQ(data->FindGuildName(4, kCharacterName), nullptr);

    data->m_nameCacheChanged = 1;
    // This version 2 file has kind 2 in its middle record. The flag set before this load stays 1,
    // as it does for a truncated file.
    folder.Write(kNamesFile, datagen::NameCacheFileBytes({2, 0, 0, {{3, 0, u"A"}, {4, 2, u"B"}, {5, 0, u"C"}}}));
    data->LoadNameCache();
    EXPECT_NE(data->FindGuildName(3, kGuildName), nullptr);
    EXPECT_EQ(data->FindGuildName(5, kGuildName), nullptr);    // reading ended at the unknown kind
    EXPECT_EQ(data->m_nameCacheChanged, 1u);

    // A 30-character name is cut to 20, and the record after it is still read, so the reader keeps
    // its place past the long name.
    folder.Write(kNamesFile, datagen::NameCacheFileBytes({3, 0, 0, {{6, 1, std::u16string(30, u'z')}, {8, 0, u"After"}}}));
    data->LoadNameCache();
    ASSERT_NE(data->FindGuildName(6, kCharacterName), nullptr);
    EXPECT_EQ(data->FindGuildName(6, kCharacterName)->length, 20u);
    EXPECT_NE(data->FindGuildName(8, kGuildName), nullptr);

    const std::vector<uint8_t> good = datagen::NameCacheFileBytes({3, 1, 2, {{1, 0, u"One"}, {2, 1, u"Two"}}});
    // Every prefix of a good file leaves the changed flag at 1 and never yields the last record,
    // id 2 as a character name.
    for (size_t size = 0; size < good.size(); ++size) {
        SCOPED_TRACE(size);
        data->m_nameCacheChanged = 1;
        folder.Write(kNamesFile, Prefix(good, size));
        data->LoadNameCache();
        EXPECT_EQ(data->m_nameCacheChanged, 1u);
        EXPECT_EQ(data->FindGuildName(2, kCharacterName), nullptr);
    }
}

TEST(UserFiles, OneTimeMoveTakesOnlyTheOldUserFiles) {
    struct Case { const char* name; bool moved; };
    // Moved: names that start with pdat or gnames and end in .dat, and names that end in .ui,
    // except one that starts with a dot, with letter case ignored. Kept: other extensions, a name
    // with no extension, and setting.ini.
    const Case cases[] = {
        {"PDAT1.DAT", true}, {"pdat_1_2.dat", true}, {"a.UI", true}, {"gnames_7.dat", true},
        {"Gnames.Dat", true}, {"pdat.txt", false}, {"gnames", false}, {"notes.dat", false},
        {".hidden.ui", false}, {"setting.ini", false},
    };
    WorkFolder folder;
    for (const auto& c : cases) folder.Write(c.name, std::string("x"));
    auto data = std::make_unique<CMVL_Data>();
    data->MoveDataFiles();
    // A value of 2 marks a finished move; the failing case below leaves it at 0.
    EXPECT_EQ(data->m_settings.MovedDataFiles, 2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(folder.Exists(std::string("userdata/") + c.name), c.moved);
        EXPECT_EQ(folder.Exists(c.name), !c.moved);
    }
}

TEST(UserFiles, OneTimeMoveUsesAnExistingFolderAndRetriesWhenItCannotMakeOne) {
    {
        WorkFolder folder;
        // An existing folder spelled UserData takes the files instead of a new userdata folder.
        std::filesystem::create_directory(folder.Path() + "/UserData");
        folder.Write("a.ui", std::string("x"));
        auto data = std::make_unique<CMVL_Data>();
        data->MoveDataFiles();
        EXPECT_TRUE(folder.Exists("UserData/a.ui"));
        EXPECT_EQ(data->m_settings.MovedDataFiles, 2);
    }
    WorkFolder folder;
    // A plain file named userdata stops the folder from being made. The move then logs the
    // failure, leaves MovedDataFiles at 0 so a later run tries again, and moves nothing.
    folder.Write("userdata", std::string("a file in the folder's place"));
    folder.Write("b.ui", std::string("x"));
    plat::DebugOutputCapture debug;
    auto data = std::make_unique<CMVL_Data>();
    data->MoveDataFiles();
    EXPECT_EQ(debug.Text(), "CMVL_Data::MoveDataFiles() - Failed to create save dir!");
    EXPECT_EQ(data->m_settings.MovedDataFiles, 0);
    EXPECT_TRUE(folder.Exists("b.ui"));
}
