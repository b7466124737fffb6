/*
 * Checks that a tile-set list parse keeps either every entry of its text or none, and that each
 * parse drops what the parse before it left. Numbers wrap modulo 256 (300 reads as 44, -1 as 255),
 * a number with a point is cut at the point, and names are cut to 255 characters.
 */
#include "Engine/scene/TileSetList.h"
#include "tools/datagen/TerrainTextureWriters.h"

#include <gtest/gtest.h>

struct TileSetCase {
    const char* what;
    std::string text;
    plat::HRESULT result;
    std::vector<datagen::TileSetEntry> entries;     // as read back: values modulo 256
};

TEST(TileSetList, ReadsWholeEntriesOrNothing) {
    // Read back cut to 255 characters, as the long-name case expects.
    const std::string longName(300, 'a');
    const TileSetCase cases[] = {
        {"empty", "", plat::S_OK, {}},
        {"blanks only", " \r\n\t ", plat::S_OK, {}},
        {"written by the writer",
         datagen::TileSetListText({{"Terrain\\grass.dds", {1, 2, 3, 4}}, {"rock.dds", {0, 255, 7, 9}}}), plat::S_OK,
         {{"Terrain\\grass.dds", {1, 2, 3, 4}}, {"rock.dds", {0, 255, 7, 9}}}},
        {"values modulo 256", "a.dds 256 300 -1 +5", plat::S_OK, {{"a.dds", {0, 44, 255, 5}}}},
        {"a number with a point", "a.dds 1.9 2 3 4", plat::S_OK, {{"a.dds", {1, 2, 3, 4}}}},
        {"a name of 300 characters", longName + " 1 2 3 4", plat::S_OK, {{std::string(255, 'a'), {1, 2, 3, 4}}}},
        {"three numbers in the last entry", "a.dds 1 2 3 4\nb.dds 5 6 7", plat::E_FAIL, {}},
        {"a word for a number", "a.dds 1 2 three 4", plat::E_FAIL, {}},
        {"a name alone", "a.dds", plat::E_FAIL, {}},
    };
    for (const TileSetCase& c : cases) {
        SCOPED_TRACE(c.what);
        CZPH_TileSetList list;
        // The 11-character text "old 1 1 1 1" seeds one entry, so a count of 0 after an empty or
        // failing parse proves the old entry was dropped rather than kept.
        ASSERT_EQ(list.Parse("old 1 1 1 1", 11), plat::S_OK);
        EXPECT_EQ(list.Parse(c.text.data(), c.text.size()), c.result);
        ASSERT_EQ(list.Count(), c.entries.size());
        for (size_t i = 0; i < c.entries.size(); ++i) {
            EXPECT_EQ(list.Entries()[i].name, c.entries[i].name);
            for (int k = 0; k < 4; ++k) EXPECT_EQ(list.Entries()[i].values[k], c.entries[i].values[k]);
        }
    }
}
