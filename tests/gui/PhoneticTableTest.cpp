/*
 * Tests a table that maps lowercase keys to strings of candidate characters, built in memory by
 * the data generator's writer and read back. The table must start with the 26 single-letter
 * entries, followed by the syllables in sorted order. Each letter indexes its first syllable.
 * Collect concatenates the candidates of the keys that match by prefix, by exact key, or by first
 * and last letter, stopping at 5000 characters. Read and Load leave the table empty whenever they
 * refuse input.
 */
#include "gui/PhoneticTable.h"

#include "Engine/core/FileLocator.h"
#include "Engine/core/LogWriter.h"
#include "tests/gui/GUITestObjects.h"
#include "tests/support/TempFolder.h"
#include "tools/datagen/PhoneticTableWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Entries = std::vector<datagen::PhoneticEntry>;

// "ma" has 11 candidates (U+4E00 on), "man" 2, "mao" 1, "mo" 3, "ba" 2; written out of order.
Entries Syllables() {
    // PhoneticLetters gives the 26 letter entries. The syllables are pushed unsorted, so the order
    // checked in the first test is not the order they were written in.
    Entries e = datagen::PhoneticLetters();
    std::u16string ma;
    // 0x4E00 through 0x4E0A inclusive makes the 11 candidates of "ma".
    for (char16_t c = 0x4E00; c < 0x4E0B; ++c) ma += c;
    e.push_back({"mo", u"\u6478\u6479\u672B"});
    e.push_back({"ma", ma});
    e.push_back({"ba", u"\u516B\u5427"});
    e.push_back({"mao", u"\u732B"});
    e.push_back({"man", u"\u6162\u6EE1"});
    return e;
}

// Uses EXPECT_TRUE because gtest's fatal assertions need a void function. A failed read still
// returns the emptied table, so the caller's checks fail as well.
PhoneticTable Table(const Entries& entries) {
    PhoneticTable t;
    const std::vector<uint8_t> bytes = datagen::PhoneticTableBytes(entries);
    std::string error;
    EXPECT_TRUE(t.Read(bytes.data(), bytes.size(), error)) << error;
    return t;
}

} // namespace

TEST(PhoneticTable, SortsTheSyllablesAfterTheLettersAndIndexesThem) {
    const PhoneticTable t = Table(Syllables());
    // 26 letters plus 5 syllables gives 31 entries; the letters sit at 0 to 25, so "m" is at 12.
    ASSERT_EQ(t.EntryCount(), 31u);
    EXPECT_EQ(t.At(12).key, u"m");
    const std::u16string order[] = {u"ba", u"ma", u"man", u"mao", u"mo"};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(t.At(26 + i).key, order[i]);
    // Letters are given by index, with 0 meaning a. The syllables of b start at "ba" (26) and
    // those of m at "ma" (27); a has none.
    EXPECT_TRUE(t.HasLetter(1));
    EXPECT_EQ(t.FirstOfLetter(1), 26);
    EXPECT_TRUE(t.HasLetter(12));
    EXPECT_EQ(t.FirstOfLetter(12), 27);
    EXPECT_FALSE(t.HasLetter(0));
    EXPECT_EQ(t.DisplayKey(u"ma"), u"\uFF4D\uFF41");
}

TEST(PhoneticTable, CollectsByMode) {
    const PhoneticTable t = Table(Syllables());
    std::u16string ma;
    for (char16_t c = 0x4E00; c < 0x4E0B; ++c) ma += c;
    const struct {
        const char* what;
        std::u16string key;
        uint8_t mode;
        std::u16string candidates;
    } cases[] = {
        {"prefix", u"ma", PhoneticTable::kPrefix, ma + u"\u6162\u6EE1\u732B"},
        {"prefix of one letter", u"m", PhoneticTable::kPrefix, ma + u"\u6162\u6EE1\u732B\u6478\u6479\u672B"},
        {"prefix, longer than any key", u"maomao", PhoneticTable::kPrefix, u""},
        {"exact", u"ma", PhoneticTable::kExact, ma},
        {"exact, no such key", u"mi", PhoneticTable::kExact, u""},
        {"first and last letter", u"mo", PhoneticTable::kFirstAndLast, u"\u732B\u6478\u6479\u672B"},
        {"first and last, one letter matches nothing", u"m", PhoneticTable::kFirstAndLast, u""},
        {"a letter without syllables", u"a", PhoneticTable::kPrefix, u""},
        {"the last letter's neighbour", u"b", PhoneticTable::kPrefix, u"\u516B\u5427"},
    };
    // kPrefix joins every key starting with the given key, in table order. kExact takes only the
    // equal key. kFirstAndLast takes keys whose first and last letters match the key's, so "mo"
    // gives "mao" then "mo", and a single letter matches nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(t.Collect(c.key, c.mode), c.candidates);
    }
}

TEST(PhoneticTable, CollectsAtMostFiveThousand) {
    Entries e = datagen::PhoneticLetters();
    e.push_back({"shi", std::u16string(4000, u'\u662F')});
    e.push_back({"shu", std::u16string(4000, u'\u4E66')});
    // 8000 candidates match. Collect keeps table order and stops at 5000: all 4000 of "shi", then
    // the first 1000 of "shu".
    const std::u16string got = Table(e).Collect(u"s", PhoneticTable::kPrefix);
    ASSERT_EQ(got.size(), 5000u);
    EXPECT_EQ(got[3999], u'\u662F');
    EXPECT_EQ(got[4000], u'\u4E66');
}

TEST(PhoneticTable, RefusesWhatDoesNotFitTheLayout) {
    using Bytes = std::vector<uint8_t>;
    const Bytes good = datagen::PhoneticTableBytes(Syllables());
    // with rebuilds the sample after one change to its entries. patched overwrites one byte of the
    // good table.
    auto with = [](std::function<void(Entries&)> change) {
        Entries e = Syllables();
        change(e);
        return datagen::PhoneticTableBytes(e);
    };
    auto patched = [&](size_t at, uint8_t value) {
        Bytes b = good;
        b[at] = value;
        return b;
    };
    Bytes bigCount = good;
    // The entry count is read from byte 8, low byte first. Bytes 0, 0, 1 make a count one past
    // what a 16-bit count can hold.
    bigCount[8] = 0;
    bigCount[9] = 0;
    bigCount[10] = 1;   // 65536
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"cut in the header", Bytes(good.begin(), good.begin() + 10)},
        {"another magic", patched(0, 'Q')},
        {"version 2", datagen::PhoneticTableBytes(Syllables(), 2)},
        {"25 entries", [] { Entries e = datagen::PhoneticLetters(); e.pop_back(); return datagen::PhoneticTableBytes(e); }()},
        {"65536 entries", bigCount},
        {"a count past the data", patched(8, 200)},
        {"a key of 7 letters", with([](Entries& e) { e.push_back({"zhuangs", u"x"}); })},
        {"an empty key", with([](Entries& e) { e.push_back({"", u"x"}); })},
        {"a capital", with([](Entries& e) { e.push_back({"Ma", u"x"}); })},
        {"a digit", with([](Entries& e) { e.push_back({"m1", u"x"}); })},
        {"letters out of order", with([](Entries& e) { std::swap(e[3], e[4]); })},
        {"a syllable among the letters", with([](Entries& e) { e[25].key = "zz"; })},
        {"5001 candidates", with([](Entries& e) { e.push_back({"ma", std::u16string(5001, u'x')}); })},
        {"cut in the candidates", Bytes(good.begin(), good.end() - 1)},
        {"a byte after the last entry", [&] { Bytes b = good; b.push_back(0); return b; }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case reads into a table already holding good data, so a refusal must also clear it:
        // no entries and no candidates afterwards.
        PhoneticTable t = Table(Syllables());
        std::string error;
        EXPECT_FALSE(t.Read(c.bytes.data(), c.bytes.size(), error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(t.EntryCount(), 0u);
        EXPECT_EQ(t.Collect(u"ma", PhoneticTable::kPrefix), u"");
    }
}

TEST(PhoneticTable, LoadsThroughTheFileLocator) {
    TempFolder folder;
    folder.Write("pysimp.bin", datagen::PhoneticTableBytes(Syllables()));
    folder.Write("pytrad.bin", std::string("PYTB"));
    CZPH_FileLocator locator;
    locator.AddSearchDir(folder.Path().c_str());
    CollectingSink sink;
    CZPH_LogWriter log;
    log.SetSink(&sink);
    PhoneticTable t;
    // Load looks the name up in the locator's search folders. The four-byte file and the absent
    // one are refused, and each refusal logs one line. After them the table holds nothing, even
    // though the good load came first.
    EXPECT_TRUE(t.Load("pysimp.bin", locator, &log));
    EXPECT_EQ(t.EntryCount(), 31u);
    EXPECT_FALSE(t.Load("pytrad.bin", locator, &log));
    EXPECT_FALSE(t.Load("missing.bin", locator, &log));
    EXPECT_EQ(t.EntryCount(), 0u);
    EXPECT_EQ(sink.lines, (std::vector<std::string>{"Phonetic table pytrad.bin refused: not a phonetic table",
                                                    "Phonetic table missing.bin cannot be read"}));
}
