/*
 * Checks CZPH_KeywordTable, which maps keywords to int32_t indexes and matches them without regard
 * to the case of the letters A to Z. ItemTable adds the item list's keywords in order, so each
 * keyword's index is its position in kItemKeywords. Every Find result is cross-checked against a
 * linear scan with CompareNoCase. A second test pins down when Add refuses: case-only duplicates,
 * empty words, words over fifteen characters, and entries past kCapacity.
 */
#include "Engine/core/KeywordTable.h"
#include "Engine/core/TextUtils.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace {

// The item list's keywords: several share a length and their first and last letters with another.
const char* const kItemKeywords[] = {"MESH",    "ANIM",    "EFFECTID", "ATTACH",     "ATTACHSTORE", "SCALE",
                                     "X",       "Y",       "Z",        "RotX",       "RotY",        "RotZ",
                                     "AttachX", "AttachY", "AttachZ",  "AttachRotX", "AttachRotY",  "AttachRotZ"};

CZPH_KeywordTable ItemTable() {
    CZPH_KeywordTable table;
    // Add returns false when it refuses, so checking it here catches a clash among the keywords.
    for (size_t i = 0; i < std::size(kItemKeywords); ++i) EXPECT_TRUE(table.Add(kItemKeywords[i], static_cast<int32_t>(i)));
    return table;
}

} // namespace

TEST(KeywordTable, FindsWhatCompareNoCaseFinds) {
    const CZPH_KeywordTable table = ItemTable();
    struct Case { const char* what; std::string word; int32_t index; };
    const Case cases[] = {
        {"as written", "AttachRotY", 16},
        {"lower case", "attachroty", 16},
        {"mixed case", "aTTACHrOTy", 16},
        {"one letter", "z", 8},
        {"the longest", "attachSTORE", 4},
        {"a prefix of a keyword", "ATTAC", -1},
        {"a keyword with more behind it", "MESHES", -1},
        {"same length, first and last letters", "ROTZ", 11},
        {"same length, first and last letters, not a keyword", "RatX", -1},
        {"empty", "", -1},
        {"a value", "items\\sword.zpm", -1},
        {"a number", "12.5", -1},
        {"a folded byte outside A to Z does not match", "M\xC5SH", -1},
        {"'@' is not a folded 'A'", "@NIM", -1},
        {"'[' is not a folded 'Z'", "[", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Find takes a pointer and an explicit length, so the word need not be terminated.
        EXPECT_EQ(table.Find(c.word.data(), c.word.size()), c.index);
        // Whatever the table answers, a linear search with CompareNoCase answers the same.
        int32_t linear = -1;
        // Stops at the first hit and gives -1 when none of the eighteen keywords matches.
        for (size_t i = 0; i < std::size(kItemKeywords) && linear < 0; ++i)
            if (CompareNoCase(c.word.c_str(), kItemKeywords[i]) == 0) linear = static_cast<int32_t>(i);
        EXPECT_EQ(linear, c.index);
    }
}

TEST(KeywordTable, RefusesDuplicatesAndKeepsToItsCapacity) {
    CZPH_KeywordTable table;
    EXPECT_TRUE(table.Add("MESH", 0));
    // Differs from MESH only in case, so it counts as a duplicate and MESH keeps index 0.
    EXPECT_FALSE(table.Add("mesh", 1));
    EXPECT_EQ(table.Find("Mesh", 4), 0);
    EXPECT_FALSE(table.Add("", 2));
    // Fifteen characters is the longest keyword accepted; the sixteen-character one is refused and
    // so never found.
    EXPECT_TRUE(table.Add("FIFTEENLETTERSX", 3));
    EXPECT_FALSE(table.Add("SIXTEENLETTERSXY", 4));
    EXPECT_EQ(table.Find("fifteenlettersx", 15), 3);
    EXPECT_EQ(table.Find("SIXTEENLETTERSXY", 16), -1);

    CZPH_KeywordTable full;
    std::string names[CZPH_KeywordTable::kCapacity + 1];
    // Adds one name more than kCapacity holds; only that last Add must fail.
    for (size_t i = 0; i <= CZPH_KeywordTable::kCapacity; ++i) {
        names[i] = "K" + std::to_string(i);
        EXPECT_EQ(full.Add(names[i].c_str(), static_cast<int32_t>(i)), i < CZPH_KeywordTable::kCapacity);
    }
    for (size_t i = 0; i < CZPH_KeywordTable::kCapacity; ++i) EXPECT_EQ(full.Find(names[i].data(), names[i].size()), static_cast<int32_t>(i));
    EXPECT_EQ(full.Find(names[CZPH_KeywordTable::kCapacity].data(), names[CZPH_KeywordTable::kCapacity].size()), -1);
    // K alone begins every stored name but equals none of them.
    EXPECT_EQ(full.Find("K", 1), -1);
    // Only the given bytes count, not what follows them.
    EXPECT_EQ(full.Find("K10", 2), 1);
}
