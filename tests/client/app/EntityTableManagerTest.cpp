/*
 * Exercises the entity table manager against string, tip, item and set-item tables that the
 * datagen writers put into a temporary work folder. Each test gives a fresh manager a file locator
 * before any Load call, since the loaders find files through it, then queries the table through
 * the Get methods. Texts and set records are expected to be read from the located file on demand
 * and item names through a cache, so files cut short after loading show which answers come from
 * the cache. A table that fails to load is logged and answers like one never loaded.
 */
#include "client/app/MVL_EntityTableManager.h"
#include "platform/core/Clock.h"
#include "platform/core/DebugOutput.h"
#include "tools/datagen/LocalizedTableWriter.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

// The tables are found through a file locator with no index or search folders: by the name as given.
CZPH_FileLocator& PlainLocator() {
    // Being static, one locator serves every test that calls this function; none of them adds
    // search folders to it.
    static CZPH_FileLocator locator;
    return locator;
}

// Builds a text table in which each entry holds one string per listed language: the base text, a
// slash and the language's position in the list, so with languages {1, 3, 5} entry 1 reads
// Hello/0, Hello/1 and Hello/2.
datagen::TextTableFile Strings(std::vector<uint32_t> languages) {
    datagen::TextTableFile file;
    file.languages = std::move(languages);
    auto entry = [&](uint32_t id, const std::u16string& base) {
        datagen::TextTableEntry e{id, {}};
        for (size_t l = 0; l < file.languages.size(); ++l) e.strings.push_back(base + u"/" + char16_t(u'0' + l));
        return e;
    };
    // Id 1 appears twice so lookups can show that the earlier entry wins.
    file.entries = {entry(1, u"Hello"), entry(2049, u"Same bucket"), entry(1, u"Later duplicate"), entry(77, u"Bye")};
    file.entries.push_back({5, std::vector<std::u16string>(file.languages.size())});       // empty texts
    // Entry 6 has 25-character texts, longer than the capacity of 10 used to show truncation.
    file.entries.push_back({6, std::vector<std::u16string>(file.languages.size(), std::u16string(25, u'x'))});
    return file;
}

datagen::ItemTableFile Items(uint32_t version) {
    datagen::ItemTableFile file;
    file.version = version;
    file.languages = {1, 2};
    // Each entry gives an item id, a second key, values one to three, a name and description per
    // language in list order, and extra bytes; only item 100/1 carries extra data, five bytes, and
    // item 101/1 has empty descriptions.
    file.entries = {
        {100, 1, 11, 12, 0x23, {{u"Sword", u"Sharp"}, {u"Epee", u"Pointue"}}, {1, 2, 3, 4, 5}},
        {100, 2, 21, 22, 0x04, {{u"Shield", u"Round"}, {u"Bouclier", u"Rond"}}, {}},
        {101, 1, 31, 32, 0x00, {{u"Rock", u""}, {u"Pierre", u""}}, {}},
    };
    return file;
}

datagen::SetItemTableFile SetItems() {
    datagen::SetItemTableFile file;
    datagen::SetItemEntry set{40, 1, 2, 3, 4, 5, {}};
    // Set 40 gets five records whose fields run 1000..1004, 10..14, 20..24 and 30..34; set 41 has
    // none.
    for (uint32_t i = 0; i < 5; ++i) set.records.push_back({1000 + i, 10 + i, 20 + i, 30 + i});
    file.entries = {set, {41, 0, 0, 0, 0, 0, {}}};
    return file;
}

// Wraps an output buffer with the length a lookup reported, so truncated and empty results compare
// as strings.
std::u16string Text(const char16_t* out, uint32_t length) { return std::u16string(out, length); }

} // namespace

TEST(EntityTables, StringTableServesTheChosenLanguage) {
    struct Case { const char* what; std::vector<uint32_t> languages; uint32_t requested; std::u16string hello; };
    // Language 3 sits at position 1 in {1, 3, 5}, giving Hello/1; 4 is not listed and falls back
    // to position 0; in {3, 1, 3} it matches positions 0 and 2 and the later one is used.
    const Case cases[] = {
        {"requested language", {1, 3, 5}, 3, u"Hello/1"},
        {"absent language: the first", {1, 3, 5}, 4, u"Hello/0"},
        {"listed twice: the last", {3, 1, 3}, 3, u"Hello/2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WorkFolder folder;
        folder.Write("string.bin", datagen::TextTableFileBytes(Strings(c.languages)));
        auto tables = std::make_unique<CMVL_EntityTableManager>();
        tables->SetFileLocator(&PlainLocator());
        tables->LoadTable("string.bin", c.requested);
        EXPECT_EQ(tables->GetString(1), c.hello);
    }
}

TEST(EntityTables, StringLookups) {
    WorkFolder folder;
    folder.Write("string.bin", datagen::TextTableFileBytes(Strings({0})));
    auto tables = std::make_unique<CMVL_EntityTableManager>();
    tables->SetFileLocator(&PlainLocator());
    // The name is given in upper case while the file was written as string.bin, so the lookup is
    // expected to ignore case.
    tables->LoadTable("STRING.BIN", 0);
    char16_t out[64];

    uint32_t length = 64;
    // Length goes in as the buffer's capacity in characters and comes back as the number written;
    // a found, non-empty text returns 1.
    EXPECT_EQ(tables->GetString(1, out, &length), 1);
    EXPECT_EQ(Text(out, length), u"Hello/0");               // the earlier of two entries with one id
    length = 64;
    EXPECT_EQ(tables->GetString(2049, out, &length), 1);
    EXPECT_EQ(Text(out, length), u"Same bucket/0");
    length = 10;
    EXPECT_EQ(tables->GetString(6, out, &length), 1);
    EXPECT_EQ(length, 10u);                                  // cut to the capacity
    length = 64;
    // An empty text returns 0 and sets the length to 0, whereas an id not in the table returns 0
    // and leaves the length as passed.
    EXPECT_EQ(tables->GetString(5, out, &length), 0);        // empty
    EXPECT_EQ(length, 0u);
    length = 33;
    EXPECT_EQ(tables->GetString(999, out, &length), 0);
    EXPECT_EQ(length, 33u);                                  // not in the table: untouched
    EXPECT_EQ(tables->GetString(999), u"");
    // The string-returning form is not bounded by a caller's buffer, so all 25 characters come
    // back.
    EXPECT_EQ(tables->GetString(6), std::u16string(25, u'x'));
}

TEST(EntityTables, TipTable) {
    WorkFolder folder;
    datagen::TextTableFile tips = Strings({0});
    // Only the format field separates a tip table from a string table; the same bytes go to both
    // loaders.
    tips.format = datagen::kTipTableFormat;
    folder.Write("tip.bin", datagen::TextTableFileBytes(tips));
    folder.Write("string.bin", datagen::TextTableFileBytes(tips));
    auto tables = std::make_unique<CMVL_EntityTableManager>();
    tables->SetFileLocator(&PlainLocator());
    tables->LoadTOTD("tip.bin", 0);
    tables->LoadTable("string.bin", 0);                      // a tip table is not a string table
    char16_t out[16];
    uint32_t length = 16;
    EXPECT_EQ(tables->GetTipString(77, out, &length), 1);
    EXPECT_EQ(Text(out, length), u"Bye/0");
    EXPECT_EQ(tables->GetString(77), u"");
}

TEST(EntityTables, ItemTableVersions) {
    struct Case { uint32_t version; uint32_t value3; bool extra; };
    // Version 1 files carry neither value three nor extra data, version 2 adds extra data, and
    // version 3 adds value three as well.
    const Case cases[] = {{1, 0, false}, {2, 0, true}, {3, 0x23, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        WorkFolder folder;
        folder.Write("map.bin", datagen::ItemTableFileBytes(Items(c.version)));
        auto tables = std::make_unique<CMVL_EntityTableManager>();
        tables->SetFileLocator(&PlainLocator());
        // Language code 2 is the second column, so names and descriptions come out in the second
        // language's texts.
        tables->LoadMap("map.bin", 2);
        // v3 starts at 99 so the case shows that the call writes 0 when the file has no value
        // three rather than leaving it alone.
        uint32_t v1 = 0, v2 = 0, v3 = 99;
        ASSERT_EQ(tables->GetItemValues(100, 1, &v1, &v2, &v3), 1);
        EXPECT_EQ(v1, 11u);
        EXPECT_EQ(v2, 12u);
        EXPECT_EQ(v3, c.value3);
        char16_t out[32];
        uint32_t length = 32;
        EXPECT_EQ(tables->GetItemName(100, 2, out, &length), 1);
        EXPECT_EQ(Text(out, length), u"Bouclier");
        length = 32;
        EXPECT_EQ(tables->GetItemDescription(100, 1, out, &length), 1);
        EXPECT_EQ(Text(out, length), u"Pointue");
        uint8_t extra[8] = {};
        length = 4;
        // With a capacity of 4 all five extra bytes arrive, the fifth at index 4, while the
        // reported length is 2; a capacity of 1 brings the reported length down to 1.
        EXPECT_EQ(tables->GetItemExtData(100, 1, extra, &length), c.extra ? 1 : 0);
        EXPECT_EQ(length, c.extra ? 2u : 0u);                 // five bytes: two whole units
        EXPECT_EQ(extra[4], c.extra ? 5 : 0);
        length = 1;
        EXPECT_EQ(tables->GetItemExtData(100, 1, extra, &length), c.extra ? 1 : 0);
        EXPECT_EQ(length, c.extra ? 1u : 0u);
        length = 4;
        EXPECT_EQ(tables->GetItemExtData(100, 2, extra, &length), 0);   // no extra data
        EXPECT_EQ(length, 0u);
    }
}

TEST(EntityTables, ItemLookupsThatFindNothing) {
    WorkFolder folder;
    folder.Write("map.bin", datagen::ItemTableFileBytes(Items(3)));
    auto tables = std::make_unique<CMVL_EntityTableManager>();
    tables->SetFileLocator(&PlainLocator());
    tables->LoadMap("map.bin", 1);
    char16_t out[8];
    uint32_t length = 8;
    // Item 100 has no second key 3, so the name lookup fails and leaves the length at 8.
    EXPECT_EQ(tables->GetItemName(100, 3, out, &length), 0);
    EXPECT_EQ(length, 8u);
    // Unlike the name lookup, a failed description lookup sets the length to zero.
    EXPECT_EQ(tables->GetItemDescription(100, 3, out, &length), 0);
    EXPECT_EQ(length, 0u);
    length = 8;
    EXPECT_EQ(tables->GetItemDescription(101, 1, out, &length), 0);   // an empty text
    uint32_t v = 7;
    // One variable takes all three outputs; that it stays 7 shows a missing item writes none of
    // them.
    EXPECT_EQ(tables->GetItemValues(5, 1, &v, &v, &v), 0);
    EXPECT_EQ(v, 7u);
    EXPECT_EQ(tables->GetItemColour(5, 1), 0xFFFFFFFFu);
}

TEST(EntityTables, ItemColourComesFromTheLowNibbleOfValueThree) {
    // Only the low four bits of value three count: 0x23 gives the colour for 3, and 0xF7 gives the
    // same colour as 0.
    const std::pair<uint32_t, uint32_t> cases[] = {
        {1, 0xFF0000FFu}, {2, 0xFF7F0000u}, {0x23, 0xFFFF0000u}, {4, 0xFF00FF00u},
        {5, 0xFF7F007Fu}, {6, 0xFFFF7F00u}, {0, 0xFF0C0C0Cu}, {0xF7, 0xFF0C0C0Cu},
    };
    for (auto [value3, colour] : cases) {
        SCOPED_TRACE(value3);
        WorkFolder folder;
        datagen::ItemTableFile file = Items(3);
        file.entries[0].value3 = value3;
        folder.Write("map.bin", datagen::ItemTableFileBytes(file));
        auto tables = std::make_unique<CMVL_EntityTableManager>();
        tables->SetFileLocator(&PlainLocator());
        tables->LoadMap("map.bin", 1);
        EXPECT_EQ(tables->GetItemColour(100, 1), colour);
    }
}

TEST(EntityTables, ItemTextsComeFromTheCacheOnceRead) {
    WorkFolder folder;
    folder.Write("map.bin", datagen::ItemTableFileBytes(Items(3)));
    auto tables = std::make_unique<CMVL_EntityTableManager>();
    tables->SetFileLocator(&PlainLocator());
    tables->LoadMap("map.bin", 1);
    char16_t out[32];
    uint32_t length = 32;
    ASSERT_EQ(tables->GetItemName(100, 1, out, &length), 1);

    // With the file emptied under the open table only the cached name can still be had.
    std::filesystem::resize_file(folder.Path() + "/map.bin", 0);
    // Capture starts after the file is emptied, so it holds only messages from the lookups below.
    plat::DebugOutputCapture debug;
    length = 3;
    // The cached name is cut to the capacity of 3 on copy, and the lookup still succeeds.
    EXPECT_EQ(tables->GetItemName(100, 1, out, &length), 1);
    EXPECT_EQ(Text(out, length), u"Swo");
    length = 32;
    EXPECT_EQ(tables->GetItemDescription(100, 1, out, &length), 0);
    EXPECT_EQ(length, 0u);
    // Exact equality shows the cached name lookup logged nothing; only the uncached description
    // read failed.
    EXPECT_EQ(debug.Text(), "CMVL_EntityTableManager::ReadString() - Error reading stream length\n");
    uint8_t extra[8];
    length = 4;
    EXPECT_EQ(tables->GetItemExtData(100, 1, extra, &length), 0);
    EXPECT_NE(debug.Text().find("CMVL_EntityTableManager::ReadExtData() - Error reading stream length\n"),
              std::string::npos);
}

TEST(EntityTables, SetItemRecords) {
    WorkFolder folder;
    folder.Write("setitem.bin", datagen::SetItemTableFileBytes(SetItems()));
    auto tables = std::make_unique<CMVL_EntityTableManager>();
    tables->SetFileLocator(&PlainLocator());
    uint32_t ids[5] = {}, p1[5] = {}, p2[5] = {}, custom[5] = {};
    // Before LoadSetItem the call returns -1, distinct from the 0 of a loaded table without the
    // set.
    EXPECT_EQ(tables->GetSetItemStrings(40, 5, ids, p1, p2, custom), -1);    // not loaded
    tables->LoadSetItem("setitem.bin");
    // A request for 3 of 5 records fills three slots and returns 3, so slot 3 keeps its 0.
    EXPECT_EQ(tables->GetSetItemStrings(40, 3, ids, p1, p2, custom), 3);
    EXPECT_EQ(ids[2], 1002u);
    EXPECT_EQ(p1[2], 12u);
    EXPECT_EQ(p2[2], 22u);
    EXPECT_EQ(custom[2], 32u);
    EXPECT_EQ(ids[3], 0u);
    // The count is capped at the set's five records even for a request of 9.
    EXPECT_EQ(tables->GetSetItemStrings(40, 9, ids, p1, p2, nullptr), 5);      // customs skipped in the file
    EXPECT_EQ(p2[4], 24u);
    EXPECT_EQ(ids[4], 1004u);
    EXPECT_EQ(tables->GetSetItemStrings(41, 5, ids, p1, p2, custom), 0);
    EXPECT_EQ(tables->GetSetItemStrings(42, 5, ids, p1, p2, custom), 0);

    // Cutting the file short under the loaded table makes the next lookup fail with -1 and log
    // which read ran out, since records are read from the file at lookup time.
    std::filesystem::resize_file(folder.Path() + "/setitem.bin", 12 + 24 + 16 * 2 + 10);
    plat::DebugOutputCapture debug;
    EXPECT_EQ(tables->GetSetItemStrings(40, 5, ids, p1, p2, custom), -1);
    EXPECT_EQ(debug.Text(), "CMVL_EntityTableManager::GetSetItemStrings() - Error reading stream (params 2)\n");
}

TEST(EntityTables, BadTablesAreRefusedWithTheirMessage) {
    struct Case { const char* what; const char* file; std::vector<uint8_t> bytes; const char* message; };
    datagen::TextTableFile wrongFormat = Strings({0});
    wrongFormat.format = 2;
    datagen::TextTableFile noLanguages = Strings({});
    datagen::ItemTableFile wrongMagic = Items(3);
    wrongMagic.magic = 3912;
    datagen::ItemTableFile version4 = Items(3);
    version4.version = 4;
    datagen::SetItemTableFile wrongSetMagic = SetItems();
    wrongSetMagic.magic = 1;
    // Byte 8 is set to 0xFF for the case that puts the set count past the data.
    std::vector<uint8_t> hugeCount = datagen::SetItemTableFileBytes(SetItems());
    hugeCount[8] = 0xFF;
    // A wrong format, an empty language list, a wrong magic and version 4 are each refused, so
    // with the cases above versions 1 to 3 are the accepted range.
    const Case cases[] = {
        {"string format", "string.bin", datagen::TextTableFileBytes(wrongFormat), "CMVL_EntityTableManager::LoadTable() - Invalid file format!\n"},
        {"no languages", "string.bin", datagen::TextTableFileBytes(noLanguages), "CMVL_EntityTableManager::LoadTable() - Invalid file format!\n"},
        {"item magic", "map.bin", datagen::ItemTableFileBytes(wrongMagic), "CMVL_EntityTableManager::LoadMap() - Invalid file format!\n"},
        {"item version", "map.bin", datagen::ItemTableFileBytes(version4), "CMVL_EntityTableManager::LoadMap() - Invalid file format!\n"},
        {"set magic", "setitem.bin", datagen::SetItemTableFileBytes(wrongSetMagic), "CMVL_EntityTableManager::LoadSetItem() - Invalid file format!\n"},
        {"set count past the data", "setitem.bin", hugeCount, "CMVL_EntityTableManager::LoadSetItem() - Invalid file format!\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WorkFolder folder;
        folder.Write(c.file, c.bytes);
        auto tables = std::make_unique<CMVL_EntityTableManager>();
        tables->SetFileLocator(&PlainLocator());
        plat::DebugOutputCapture debug;
        // All three loaders run in every case; the two files not written are missing, which logs
        // nothing, so the capture holds only the bad file's message.
        tables->LoadTable("string.bin", 0);
        tables->LoadMap("map.bin", 0);
        tables->LoadSetItem("setitem.bin");
        EXPECT_EQ(debug.Text(), c.message);
        uint32_t length = 8;
        char16_t out[8];
        // A refused table answers like an unloaded one: 0 for texts and -1 for set items.
        EXPECT_EQ(tables->GetString(1, out, &length), 0);
        EXPECT_EQ(tables->GetItemName(100, 1, out, &length), 0);
        EXPECT_EQ(tables->GetSetItemStrings(40, 1, nullptr, nullptr, nullptr, nullptr), -1);
    }
}

TEST(EntityTables, TruncatedTablesAreRefusedWhole) {
    struct Case { const char* file; std::vector<uint8_t> bytes; };
    const Case cases[] = {
        {"string.bin", datagen::TextTableFileBytes(Strings({1, 2}))},
        {"map.bin", datagen::ItemTableFileBytes(Items(3))},
        {"map.bin", datagen::ItemTableFileBytes(Items(1))},
        {"setitem.bin", datagen::SetItemTableFileBytes(SetItems())},
    };
    WorkFolder folder;
    for (const auto& c : cases) {
        // Every prefix from empty to one byte short of the whole file must be refused whole, with
        // no partial index left to answer.
        for (size_t size = 0; size < c.bytes.size(); ++size) {
            SCOPED_TRACE(std::string(c.file) + " cut at " + std::to_string(size));
            folder.Write(c.file, std::vector<uint8_t>(c.bytes.begin(), c.bytes.begin() + static_cast<long>(size)));
            auto tables = std::make_unique<CMVL_EntityTableManager>();
            tables->SetFileLocator(&PlainLocator());
            plat::DebugOutputCapture debug;
            tables->LoadTable("string.bin", 1);
            tables->LoadMap("map.bin", 1);
            tables->LoadSetItem("setitem.bin");
            // An empty file is no file to the locator: the table stays unloaded without a word.
            EXPECT_EQ(debug.Text().find("Invalid file format!") != std::string::npos, size > 0);
            EXPECT_EQ(tables->GetString(1), u"");
            EXPECT_EQ(tables->GetItemColour(100, 1), 0xFFFFFFFFu);
            EXPECT_EQ(tables->GetSetItemStrings(40, 1, nullptr, nullptr, nullptr, nullptr), -1);
        }
        // The folder is shared by all cases, so the file is removed before the next case's loaders
        // run.
        std::filesystem::remove(folder.Path() + "/" + c.file);
    }
}

TEST(EntityTables, TablesAreFoundInTheLocatorsSearchFoldersAndReadFromThere) {
    WorkFolder folder;
    datagen::TextTableFile tips = Strings({0});
    tips.format = datagen::kTipTableFormat;
    folder.Write("Data/Text/String.BIN", datagen::TextTableFileBytes(Strings({0})));
    folder.Write("Data/Text/tip.bin", datagen::TextTableFileBytes(tips));
    folder.Write("Data/map.bin", datagen::ItemTableFileBytes(Items(3)));
    folder.Write("Data/setitem.bin", datagen::SetItemTableFileBytes(SetItems()));
    CZPH_FileLocator locator;
    // Search folders may be written with either separator, and String.BIN is found by the
    // lower-case name.
    locator.AddSearchDir("Data");
    locator.AddSearchDir("Data\\Text");
    auto tables = std::make_unique<CMVL_EntityTableManager>();
    tables->SetFileLocator(&locator);
    plat::DebugOutputCapture debug;
    tables->LoadMap("map.bin", 2);
    tables->LoadTable("string.bin", 0);
    tables->LoadTOTD("tip.bin", 0);
    tables->LoadSetItem("setitem.bin");
    EXPECT_EQ(debug.Text(), "");
    // Every text is read on demand from the file the locator found, not from the working folder.
    EXPECT_EQ(tables->GetString(77), u"Bye/0");
    char16_t out[16];
    uint32_t length = 16;
    EXPECT_EQ(tables->GetTipString(1, out, &length), 1);
    EXPECT_EQ(Text(out, length), u"Hello/0");
    length = 16;
    EXPECT_EQ(tables->GetItemName(100, 1, out, &length), 1);
    EXPECT_EQ(Text(out, length), u"Epee");
    uint32_t ids[5] = {};
    EXPECT_EQ(tables->GetSetItemStrings(40, 5, ids, nullptr, nullptr, nullptr), 5);
    EXPECT_EQ(ids[4], 1004u);
}

namespace {

// A locator that hands over a table's bytes but names a path that cannot be opened afterwards.
class VanishingPathLocator : public CZPH_FileLocator {
public:
    // Loads through the base locator and passes its result on, then prefixes the returned path
    // with a folder that does not exist, so a loader gets the bytes but any later open of that
    // path fails.
    plat::HRESULT LoadFileWithPath(const char* name, std::string& outPath, uint8_t*& outBuffer, uint32_t& outSize,
                                   int32_t plain) override {
        const plat::HRESULT hr = CZPH_FileLocator::LoadFileWithPath(name, outPath, outBuffer, outSize, plain);
        outPath = "gone\\" + outPath;
        return hr;
    }
};

} // namespace

TEST(EntityTables, ATableWhoseFileCannotBeKeptOpenIsNotIndexed) {
    WorkFolder folder;
    datagen::TextTableFile tips = Strings({0});
    tips.format = datagen::kTipTableFormat;
    folder.Write("string.bin", datagen::TextTableFileBytes(Strings({0})));
    folder.Write("tip.bin", datagen::TextTableFileBytes(tips));
    folder.Write("map.bin", datagen::ItemTableFileBytes(Items(3)));
    folder.Write("setitem.bin", datagen::SetItemTableFileBytes(SetItems()));
    VanishingPathLocator locator;
    auto tables = std::make_unique<CMVL_EntityTableManager>();
    tables->SetFileLocator(&locator);
    plat::DebugOutputCapture debug;
    tables->LoadMap("map.bin", 0);
    tables->LoadTable("string.bin", 0);
    tables->LoadTOTD("tip.bin", 0);
    tables->LoadSetItem("setitem.bin");
    // Each loader logs in call order and, as the lookups below show, leaves its table unindexed
    // even though the bytes were read.
    EXPECT_EQ(debug.Text(),
              "CMVL_EntityTableManager::LoadMap() - Unable to get file handle!\n"
              "CMVL_EntityTableManager::LoadTable() - Unable to get file handle!\n"
              "CMVL_EntityTableManager::LoadTOTD() - Unable to get file handle!\n"
              "CMVL_EntityTableManager::LoadSetItem() - Unable to get file handle!\n");
    EXPECT_EQ(tables->GetString(1), u"");
    EXPECT_EQ(tables->GetItemColour(100, 1), 0xFFFFFFFFu);
    EXPECT_EQ(tables->GetSetItemStrings(40, 1, nullptr, nullptr, nullptr, nullptr), -1);
}

// A file the locator cannot find is not an error: the loaders log nothing and the tables stay
// unloaded.
TEST(EntityTables, MissingFilesLeaveTablesUnloadedSilently) {
    WorkFolder folder;
    plat::DebugOutputCapture debug;
    auto tables = std::make_unique<CMVL_EntityTableManager>();
    tables->SetFileLocator(&PlainLocator());
    tables->LoadMap("map.bin", 0);
    tables->LoadTable("string.bin", 0);
    tables->LoadTOTD("tip.bin", 0);
    tables->LoadSetItem("setitem.bin");
    EXPECT_EQ(debug.Text(), "");
    EXPECT_EQ(tables->GetString(1), u"");
}

TEST(EntityTables, TheTextCacheReplacesTheWayLeastRecentlyLookedUp) {
    WorkFolder folder;
    datagen::ItemTableFile file;
    file.languages = {0};
    for (uint32_t k = 0; k < 17; ++k)
        file.entries.push_back({5 + 64 * k, 1, 0, 0, 0, {{u"Item" + std::u16string(1, u'A' + k), u""}}, {}});
    folder.Write("map.bin", datagen::ItemTableFileBytes(file));
    plat::DrivenClock clock(100);
    auto tables = std::make_unique<CMVL_EntityTableManager>();
    tables->SetFileLocator(&PlainLocator());
    tables->LoadMap("map.bin", 0);
    char16_t out[8];
    uint32_t length = 8;
    // Sixteen names of one set fill its ways; a way keeps the tick of its last lookup from the cache,
    // so the first name, looked up again, stays and the second goes for the seventeenth.
    for (uint32_t k = 0; k < 16; ++k) {
        length = 8;
        tables->GetItemName(5 + 64 * k, 1, out, &length);
    }
    // Advancing the clock by 50 before the repeat lookup gives id 5 a later tick than the other
    // fifteen cached names.
    clock.Advance(50);
    length = 8;
    tables->GetItemName(5, 1, out, &length);
    length = 8;
    // The seventeenth name needs a way, and the results below expect id 69 to be the one replaced.
    tables->GetItemName(5 + 64 * 16, 1, out, &length);

    // Emptying the file leaves the cache as the only source, so a lookup succeeds only for a name
    // still cached.
    std::filesystem::resize_file(folder.Path() + "/map.bin", 0);
    plat::DebugOutputCapture debug;
    const std::pair<uint32_t, int32_t> cached[] = {{5, 1}, {5 + 64, 0}, {5 + 64 * 2, 1}, {5 + 64 * 16, 1}};
    for (auto [id, hit] : cached) {
        SCOPED_TRACE(id);
        length = 8;
        EXPECT_EQ(tables->GetItemName(id, 1, out, &length), hit);
    }
}
