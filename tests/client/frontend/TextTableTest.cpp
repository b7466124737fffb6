/*
 * Checks CMVL_TextTable's formatting against a string table and a tip table written by the datagen
 * tools, loaded through FixtureTables, with names taken from FixtureNames. Every check formats a
 * text id with a list of values into a destination guarded by sentinel units. It then compares the
 * text, the returned count, the error code and value, the pending colour or the number of table
 * reads. Tests switch the debug level, tip mode, buffer, clock and TZ to reach each branch, and
 * restore what outlives the fixture.
 */
#include "client/frontend/TextTable.h"

#include "TextTableFixture.h"
#include "platform/core/Clock.h"
#include "tools/datagen/LocalizedTableWriter.h"
#include "tools/datagen/SampleTexts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// At 300 units this is longer than the 256 units the long-text test expects to come out.
const std::u16string kLong300(300, u'x');

// The string table of these tests, in English and a second language the formatter never sees.
std::vector<datagen::TextTableEntry> Entries() {
    // Each entry holds an id and its texts, first language first. A template opens with "(" and
    // ends its format at ")", followed by the tag list; entry 10, for example, takes NAME, NAME
    // and VAL.
    std::vector<datagen::TextTableEntry> e = {
        {1, {u"Hello there", u"Hallo"}},
        {2, {u"", u""}},
        {3, {kLong300, u""}},
        {10, {u"(%s hits %s for %u damage) NAME,NAME,VAL", u""}},
        {11, {u"(%s hits %s for %u damage) NAME,NAME,VAL,ORDER=10", u""}},
        {12, {u"(Padded %5 signed %s) VAL,VAL", u""}},
        {13, {u"(100%% sure %( %) ok) end", u""}},
        {14, {u"(%s %s %s %s) VAL,VAL", u""}},
        {15, {u"(%s %s %s %s) VAL,VAL,BUFFER", u""}},
        {16, {u"(%cFF8000Warning: %s) STRING", u""}},
        {17, {u"(%s learned %s, %s, %s, %s, %s, %s) PLAYER, SKILL, POWER, STANCE, ITEM, EFFECT, ICON", u""}},
        {18, {u"(%s of %s buys %s) NAME,GUILD,CLANUPGRADE", u""}},
        {19, {u"(Missing %s and %s) NAME,PLAYER", u""}},
        {20, {u"(%s) WHATEVER", u""}},
        {21, {u"(%s) BUFFER", u""}},
        {22, {u"(%s|%s) ORDER=1G", u""}},
        {23, {u"(%s/%s/%s) STRING,GUILD,SKILL", u""}},
        {24, {u"(Long %s) STRING", u""}},
        {25, {u"(Sale ends %s) UTCTIME", u""}},
        {26, {u"(%s, %s and %s) NAME,NAME,NAME", u""}},
        {27, {u"(%d %1 %9) VAL,VAL,VAL", u""}},
        {30, {u"(%s) SKILL", u""}},
        {31, {u"(%s) POWER", u""}},
        {32, {u"(%s) STANCE", u""}},
        {33, {u"(%s) ITEM", u""}},
        {34, {u"(%s) EFFECT", u""}},
        {35, {u"(%s) ICON", u""}},
        {36, {u"(%s) CLANUPGRADE", u""}},
        {37, {u"(%s) STRING", u""}},
        {38, {u"(%s) GUILD", u""}},
    };
    // Adds eleven ids with the same text, 100 to 200 in steps of 10, for the cache test.
    for (uint32_t id = 100; id <= 200; id += 10) e.push_back({id, {u"Bucket text", u""}});
    return e;
}

class TextTableTest : public testing::Test {
protected:
    void SetUp() override {
        // The string table holds languages 0 and 2 and the tip table only 0; the default language
        // of Load is 0.
        ASSERT_TRUE(tables.Load(datagen::TextTableFileBytes({datagen::kStringTableFormat, {0, 2}, Entries()}),
                                datagen::TextTableFileBytes({datagen::kTipTableFormat, {0}, {{7, {u"Drink potions"}}}})));
        tables.items[{301, 3}] = u"Fireball";
        tables.items[{302, 2}] = u"Stone Skin";
        tables.items[{303, 1}] = u"Defensive";
        tables.items[{304, 0}] = u"Short Sword";
        tables.items[{305, 4}] = u"Poisoned";
        tables.items[{306, 5}] = u"Shield Icon";
        tables.items[{307, 6}] = u"Great Hall";
        names.ownId = 5;
        names.ownName = u"Ann";
        names.AddEntity(6, u"Bob");
        names.AddEntity(7, u"Twenty-Character-Nam");   // fills the field, no terminating zero
        names.recent[8] = u"Cid";
        names.receivedNames[9] = u"Dee";
        names.characters[11] = u"Eve";
        names.guilds[40] = u"Wardens";
        table.SetStringTable(&tables);
        table.SetGameData(&names);
    }

    // Allocates destSize plus 4 units filled with '#' and narrows the value count to uint8_t. A
    // write into any of the four units past destSize fails the test. The result is returned only
    // when the count is positive, so -1 and 0 both give an empty string.
    std::u16string Run(uint32_t id, std::vector<uint32_t> values, int32_t* result = nullptr, uint32_t destSize = 256) {
        std::vector<char16_t> out(destSize + 4, u'#');
        const int32_t n = table.FormatText(id, out.data(), destSize, static_cast<uint8_t>(values.size()),
                                           values.empty() ? nullptr : values.data());
        if (result) *result = n;
        for (size_t i = destSize; i < out.size(); ++i) EXPECT_EQ(out[i], u'#') << "written past the destination";
        return n > 0 ? std::u16string(out.data(), static_cast<size_t>(n)) : std::u16string();
    }

    FixtureTables tables;
    FixtureNames names;
    CMVL_TextTable table;
};

// Keeps the low byte of each unit, which is enough for the ASCII texts compared here.
std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

} // namespace

TEST_F(TextTableTest, FormatsEveryTagPlaceholderAndCode) {
    table.SetBuffer(u"buf", 3);
    // Worked examples: "%5" pads 42 to "00042", and "%s" prints 0xFFFFFFFF as "-1". ORDER=10 swaps
    // the first two values, giving "Bob hits Ann". With two values and four placeholders, the two
    // spare ones print nothing but the spaces between them remain, giving "1 2  ". Adding BUFFER
    // makes the third placeholder print the buffer text "buf".
    const struct { const char* what; uint32_t id; std::vector<uint32_t> values; const char* text; uint32_t error; uint32_t errorValue; } cases[] = {
        {"plain text, first language", 1, {}, "Hello there", 0, 0},
        {"names and a number", 10, {5, 6, 12}, "Ann hits Bob for 12 damage", 0, 0},
        {"ORDER=10 swaps the names", 11, {5, 6, 12}, "Bob hits Ann for 12 damage", 0, 0},
        {"%5 pads, %s is signed", 12, {42, 0xFFFFFFFFu}, "Padded 00042 signed -1", 0, 0},
        {"%d is signed, %1 and %9 pad", 27, {0xFFFFFFFBu, 7, 123}, "-5 7 000000123", 0, 0},
        {"escaped characters", 13, {}, "100% sure ( ) ok", 0, 0},
        {"two values, four placeholders", 14, {1, 2}, "1 2  ", 0, 0},
        {"BUFFER keeps every placeholder", 15, {1, 2}, "1 2 buf ", 0, 0},
        {"colour code writes nothing", 16, {1}, "Warning: Hello there", 0, 0},
        {"table entries of every type", 17, {11, 301, 302, 303, 304, 305, 306},
         "Eve learned Fireball, Stone Skin, Defensive, Short Sword, Poisoned, Shield Icon", 0, 0},
        {"guild and clan upgrade", 18, {6, 40, 307}, "Bob of Wardens buys Great Hall", 0, 0},
        {"NAME from the recent names and the received names", 26, {8, 9, 7}, "Cid, Dee and Twenty-Character-Nam", 0, 0},
        {"NAME and PLAYER that find no name", 19, {77, 78}, "Missing ERROR and ERROR", CMVL_TextTable::kErrPlayer, 78},
        {"unknown tag", 20, {1}, "NULL", CMVL_TextTable::kErrUnknownTag, 0},
        {"unknown tag without a value", 20, {}, "", 0, 0},
        {"ORDER= with a letter that is no digit", 22, {}, "|", CMVL_TextTable::kErrOrder, 0},
        {"failed STRING, GUILD and SKILL", 23, {999, 41, 301}, "ERROR/ERROR/Fireball", CMVL_TextTable::kErrGuild, 41},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Narrow(Run(c.id, c.values)), c.text);
        // The code and value are reset on every call and name the last failure in a text. In case
        // 23, STRING 999 fails first and then GUILD 41, so kErrGuild and 41 remain. An unknown tag
        // with no value sets no error.
        EXPECT_EQ(table.GetErrorCode(), c.error);
        EXPECT_EQ(table.GetErrorValue(), c.errorValue);
    }
}

TEST_F(TextTableTest, EachFailedLookupLeavesItsOwnErrorCode) {
    // Each single-tag text from 30 to 38 gets 999, which no source knows, and prints "ERROR" with
    // that tag's own code and 999 as the value.
    const struct { uint32_t id; uint32_t error; } cases[] = {
        {30, CMVL_TextTable::kErrSkill},  {31, CMVL_TextTable::kErrPower},  {32, CMVL_TextTable::kErrStance},
        {33, CMVL_TextTable::kErrItem},   {34, CMVL_TextTable::kErrEffect}, {35, CMVL_TextTable::kErrIcon},
        {36, CMVL_TextTable::kErrClanUpgrade}, {37, CMVL_TextTable::kErrString}, {38, CMVL_TextTable::kErrGuild},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "text " << c.id);
        EXPECT_EQ(Narrow(Run(c.id, {999})), "ERROR");
        EXPECT_EQ(table.GetErrorCode(), c.error);
        EXPECT_EQ(table.GetErrorValue(), 999u);
    }
}

// The six hex digits after %c come back as 0xFFFF8000, and the code itself adds no text. The
// pending flag stays set until it is cleared, and text 1, which has no colour code, leaves it at
// 0.
TEST_F(TextTableTest, ColourCodeSetsThePendingColour) {
    EXPECT_EQ(Narrow(Run(16, {1})), "Warning: Hello there");
    EXPECT_EQ(table.IsColourPending(), 1u);
    EXPECT_EQ(table.GetColour(), 0xFFFF8000u);
    table.ClearColourPending();
    Run(1, {});
    EXPECT_EQ(table.IsColourPending(), 0u);
}

TEST_F(TextTableTest, EmptyBufferAndFailuresFollowTheDebugLevel) {
    table.SetBuffer(nullptr, 0);
    EXPECT_EQ(Narrow(Run(21, {})), "ERROR");
    EXPECT_EQ(table.GetErrorCode(), CMVL_TextTable::kErrBuffer);

    int32_t result = 0;
    // At level 0 a failed lookup makes the whole call return -1. At level 1 it returns 23, the
    // length of "Missing ERROR and ERROR" (8 + 5 + 5 + 5).
    table.SetDebugLevel(0);
    Run(19, {77, 78}, &result);
    EXPECT_EQ(result, -1);
    table.SetDebugLevel(1);
    Run(19, {77, 78}, &result);
    EXPECT_EQ(result, 23);
}

TEST_F(TextTableTest, MissingAndEmptyTextsByDebugLevel) {
    // From level 2 upward a missing or empty text prints "ERR_STR_" plus the id, giving 11 units
    // for 999 and 9 for 2. Below level 2 a missing text returns -1 and an empty one returns 0.
    const struct { const char* what; uint32_t id; uint32_t level; int32_t result; const char* text; uint32_t error; } cases[] = {
        {"missing at level 0", 999, 0, -1, "", CMVL_TextTable::kErrMissingText},
        {"missing at level 1", 999, 1, -1, "", CMVL_TextTable::kErrMissingText},
        {"missing at level 2", 999, 2, 11, "ERR_STR_999", CMVL_TextTable::kErrMissingText},
        {"missing at level 3", 999, 3, 11, "ERR_STR_999", CMVL_TextTable::kErrMissingText},
        {"empty at level 1", 2, 1, 0, "", CMVL_TextTable::kErrEmptyText},
        {"empty at level 2", 2, 2, 9, "ERR_STR_2", CMVL_TextTable::kErrEmptyText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        table.SetDebugLevel(c.level);
        int32_t result = 0;
        EXPECT_EQ(Narrow(Run(c.id, {}, &result)), c.text);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(table.GetErrorCode(), c.error);
    }
}

TEST_F(TextTableTest, DebugLevelThreeMarksValuesAndTheId) {
    table.SetDebugLevel(3);
    // Level 3 puts each value in brackets after its placeholder and appends the text id in
    // brackets at the end.
    EXPECT_EQ(Narrow(Run(10, {5, 6, 12})), "Ann[5] hits Bob[6] for 12[12] damage[10]");
    EXPECT_EQ(Narrow(Run(1, {})), "Hello there[1]");
    // A placeholder whose slot lies past the values prints no value mark; later ones are dropped.
    EXPECT_EQ(Narrow(Run(14, {1})), "1[1]   [14]");
}

TEST_F(TextTableTest, LongArgumentsAreCutNeverOverflowed) {
    std::u16string buffer(300, u'b');
    table.SetBuffer(buffer.data(), static_cast<int32_t>(buffer.size()));
    // The 300-unit buffer is cut to 256 units. Text 3 is cut the same way, and "Long " plus 251
    // units fills the 256-unit destination exactly.
    EXPECT_EQ(Run(21, {}).size(), 256u);                       // the BUFFER text holds 256 units
    EXPECT_EQ(Run(3, {}).size(), 256u);                        // a text longer than the working buffer
    EXPECT_EQ(Narrow(Run(24, {3})), "Long " + std::string(251, 'x'));   // filled up to the destination
    EXPECT_EQ(Narrow(Run(10, {7, 5, 1})), "Twenty-Character-Nam hits Ann for 1 damage");
    names.ownName = u"An Own Name Of Thirty Units Xyz";
    // The own name has 31 units. NAME cuts it to 20 ("An Own Name Of Thirt"), while PLAYER in text
    // 17 keeps all 31.
    EXPECT_EQ(Narrow(Run(10, {5, 7, 1})), "An Own Name Of Thirt hits Twenty-Character-Nam for 1 damage");
    EXPECT_EQ(Narrow(Run(17, {5, 301, 302, 303, 304, 305, 306})).substr(0, 31), "An Own Name Of Thirty Units Xyz");
    names.ownName = u"Ann";

    int32_t result = 0;
    // Only as many template units as the destination holds are read: the cut "%" is an ordinary character.
    EXPECT_EQ(Narrow(Run(10, {5, 6, 12}, &result, 10)), "Ann hits %");
    // The count returned equals the units written, here 10. A destination of 0 returns 0 and
    // writes nothing.
    EXPECT_EQ(result, 10);
    EXPECT_EQ(Narrow(Run(10, {5, 6, 12}, &result, 12)), "Ann hits Bob");
    EXPECT_EQ(Narrow(Run(1, {}, &result, 5)), "Hello");
    table.SetDebugLevel(2);
    EXPECT_EQ(Narrow(Run(999, {}, &result, 4)), "ERR_");
    EXPECT_EQ(Run(1, {}, &result, 0), u"");
    EXPECT_EQ(result, 0);
}

TEST_F(TextTableTest, VariadicFormsTakeAtMostSixteenValues) {
    char16_t out[64];
    // The count 0x103 is read as 3. Format2 takes its two values before the destination.
    int32_t n = table.Format(10, out, 64, 0x103, 5u, 6u, 12u);   // only the low byte of the count counts
    EXPECT_EQ(Narrow(std::u16string(out, static_cast<size_t>(n))), "Ann hits Bob for 12 damage");
    n = table.Format2(14, 3, 4, out, 64);
    EXPECT_EQ(Narrow(std::u16string(out, static_cast<size_t>(n))), "3 4  ");
}

TEST_F(TextTableTest, CacheKeepsTheHundredMostRecentTexts) {
    // Starts the driven clock at 1000. Ids 100 to 190 are read at 1000, 1010 and so on up to 1090,
    // so 100 is the oldest entry and 190 the newest.
    plat::DrivenClock clock(1000);
    for (uint32_t id = 100; id <= 190; id += 10) {
        Run(id, {});
        clock.Advance(10);
    }
    Run(110, {});                              // a hit refreshes its time; 100 is now the oldest
    clock.Advance(10);
    Run(200, {});                              // the eleventh id of the bucket replaces the oldest
    // Each of the eleven ids has been read from the source exactly once: the hit on 110 and the
    // read of 200 before this line did not repeat a read.
    for (uint32_t id = 100; id <= 200; id += 10) EXPECT_EQ(tables.stringReads[id], 1) << id;
    Run(110, {});
    Run(200, {});
    EXPECT_EQ(tables.stringReads[110], 1);
    EXPECT_EQ(tables.stringReads[200], 1);
    // 100 was replaced by 200, so reading it again makes a second source read. Text 1 stays cached
    // after its first read.
    Run(100, {});
    EXPECT_EQ(tables.stringReads[100], 2);
    Run(1, {});
    Run(1, {});
    EXPECT_EQ(tables.stringReads[1], 1);
}

TEST_F(TextTableTest, TipModeReadsTheTipTableWithoutCache) {
    // In tip mode every call asks the tip table, so two reads of tip 7 count 2. Tip 8 is absent
    // and returns -1 with kErrMissingText, and mode 0 goes back to the string table.
    table.SetTipMode(1);
    EXPECT_EQ(Narrow(Run(7, {})), "Drink potions");
    EXPECT_EQ(Narrow(Run(7, {})), "Drink potions");
    EXPECT_EQ(tables.tipReads, 2);
    int32_t result = 0;
    Run(8, {}, &result);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(table.GetErrorCode(), CMVL_TextTable::kErrMissingText);
    table.SetTipMode(0);
    EXPECT_EQ(Narrow(Run(1, {})), "Hello there");
}

TEST_F(TextTableTest, UtcTimeShowsLocalTimeAndWholeHoursOfTheZone) {
    const char* saved = std::getenv("TZ");
    const std::string restore = saved ? saved : "";
    const struct { const char* what; const char* zone; const char* text; } cases[] = {
        {"UTC", "UTC0", "Sale ends Dec 31, 23:59 (+0GMT)"},
        {"five and a half hours east", "IST-5:30", "Sale ends Jan 01, 05:29 (+5GMT)"},
        {"five hours west", "EST5", "Sale ends Dec 31, 18:59 (-5GMT)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setenv("TZ", c.zone, 1);
        tzset();
        EXPECT_EQ(Narrow(Run(25, {1136073599u})), c.text);   // 2005-12-31 23:59:59 UTC
    }
    // Restores the previous TZ, or removes it, and calls tzset again so later tests see the
    // original zone.
    if (saved) setenv("TZ", restore.c_str(), 1);
    else unsetenv("TZ");
    tzset();
}

TEST_F(TextTableTest, WithoutTablesEveryTextIsMissing) {
    // With no string table set, every id counts as missing: the call returns -1 with
    // kErrMissingText.
    CMVL_TextTable bare;
    char16_t out[8];
    EXPECT_EQ(bare.FormatText(1, out, 8, 0, nullptr), -1);
    EXPECT_EQ(bare.GetErrorCode(), CMVL_TextTable::kErrMissingText);
}

// A text with values is a template (it opens with "("): anything else is shown as it stands, placeholders and
// all. Every such text of the sample set comes out filled in both languages.
TEST_F(TextTableTest, SampleTextsFillEveryPlaceholder) {
    // Each language loads its own FixtureTables from the sample string table with an empty tip
    // table. Only texts containing '%' are formatted, each with the values 6, 12 and 12.
    for (const uint32_t language : {datagen::kSampleEnglish, datagen::kSampleChinese}) {
        FixtureTables sample;
        ASSERT_TRUE(sample.Load(datagen::TextTableFileBytes(datagen::SampleStringTable()),
                                datagen::TextTableFileBytes({datagen::kTipTableFormat, {0}, {}}), language));
        table.SetStringTable(&sample);
        int checked = 0;
        for (const datagen::SampleText& t : datagen::SampleTexts()) {
            const std::u16string& raw = language == datagen::kSampleChinese ? t.chinese : t.english;
            if (raw.find(u'%') == std::u16string::npos) continue;
            SCOPED_TRACE(Narrow(t.english) + " in language " + std::to_string(language));
            const std::u16string shown = Run(t.id, {6, 12, 12});
            EXPECT_FALSE(shown.empty());
            EXPECT_EQ(shown.find(u'%'), std::u16string::npos) << "a placeholder left as it stands";
            ++checked;
        }
        // Fails if no checked text in the language contained a placeholder, so an empty pass
        // cannot succeed.
        EXPECT_GT(checked, 0);
    }
}
