/*
 * Checks the icon list parsers and CGUIIconTable. viconlist text holds groups of cell numbers and
 * iconlist text holds texture names. The tests also cover the texture cell that each number maps
 * to and loading groups from a working folder. Parsing refuses the whole list on any bad number
 * and leaves the output empty, and a refused load keeps the groups the table already had.
 */
#include "gui/GUIIconTable.h"

#include "Engine/core/FileLocator.h"
#include "Engine/core/LogWriter.h"
#include "tests/gui/GUITestObjects.h"
#include "tests/support/TempFolder.h"
#include "tools/datagen/IconListWriters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Groups = std::vector<std::vector<uint16_t>>;

// Passes the text as raw bytes with its length, so no terminating zero is needed.
bool Parse(const std::string& text, Groups& groups, std::string& error) {
    return GUIIconListFiles::ParseGroups(reinterpret_cast<const uint8_t*>(text.data()), text.size(), groups, error);
}

} // namespace

TEST(GUIIconList, WrittenGroupsReadBack) {
    // An empty group and repeated cells are included; both must survive the round trip.
    const Groups written = {{0}, {16, 225, 1799}, {}, {3, 3, 3, 3}};
    Groups read;
    std::string error;
    ASSERT_TRUE(Parse(datagen::VIconListText(written), read, error)) << error;
    EXPECT_EQ(read, written);
    // Names may hold backslashes and come back as written.
    const std::string names = datagen::IconListText({"icons0.dds", "Icons\\icons1.dds"});
    EXPECT_EQ(GUIIconListFiles::ParseNames(reinterpret_cast<const uint8_t*>(names.data()), names.size()),
              (std::vector<std::string>{"icons0.dds", "Icons\\icons1.dds"}));
}

TEST(GUIIconList, RefusesMalformedLists) {
    // 4,999 groups of one cell and one number after them: 10,000 numbers.
    std::string tenThousand = "4999";
    for (int i = 0; i < 4999; ++i) tenThousand += " 1 5";
    tenThousand += " 7";
    // Numbers after the last group are accepted, but a count that runs past the end, a cell of
    // 1800 or more, more than four digits, a sign or a letter refuses the list.
    const struct {
        const char* what;
        std::string text;
        bool accepted;
        size_t groups;
    } cases[] = {
        {"one group", "1 2 10 20", true, 1},
        {"tabs and line ends", "2\r\n1\t0\n\n1 1799\n", true, 2},
        {"numbers after the last group", "1 1 5 6 7", true, 1},
        {"no groups", "0", true, 0},
        {"empty", "", false, 0},
        {"a count past the numbers", "1 3 10 20", false, 0},
        {"a group past the numbers", "2 1 10", false, 0},
        {"cell 1800", "1 1 1800", false, 0},
        {"five digits", "1 1 00005", false, 0},
        {"a sign", "1 1 -5", false, 0},
        {"a letter", "1 1 5a", false, 0},
        {"10,000 numbers", tenThousand, true, 4999},
        {"10,001 numbers", tenThousand + " 7", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with one group in the output, so a refused list must leave it empty,
        // with an error message, rather than untouched.
        Groups groups = {{1}};
        std::string error;
        EXPECT_EQ(Parse(c.text, groups, error), c.accepted);
        EXPECT_EQ(error.empty(), c.accepted);
        EXPECT_EQ(groups.size(), c.groups);
    }
}

// Cells are laid out 15 to a row, 33 pixels apart from 1, and 225 to a texture. Cell 16 is row 1,
// column 1, at (34, 34), and cell 224 is at (463, 463). Cell 225 starts the next texture at (1,
// 1), so 1799 is the last cell of the eighth.
TEST(GUIIconTable, CellsByNumber) {
    CGUIIconTable table;
    const struct {
        uint16_t n;
        float x, y;
    } cases[] = {{0, 1, 1}, {16, 34, 34}, {14, 463, 1}, {224, 463, 463}, {225, 1, 1}, {1799, 463, 463}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        const GUIIconCell cell = table.MakeCell(c.n);
        EXPECT_EQ(cell.cellX, c.x);
        EXPECT_EQ(cell.cellY, c.y);
        EXPECT_FLOAT_EQ(cell.texCoords[0], c.x / 511.0f);          // top-left u
        EXPECT_FLOAT_EQ(cell.texCoords[1], c.y / 511.0f);          // top-left v
        EXPECT_FLOAT_EQ(cell.texCoords[4], (c.x + 31) / 511.0f);   // bottom-right u
        EXPECT_FLOAT_EQ(cell.texCoords[7], (c.y + 31) / 511.0f);   // bottom-left v
    }
}

// Load(nullptr) reads viconlist.dat from the folder WorkFolder sets up; with no file manager, it
// builds groups whose cells have no texture.
TEST(GUIIconTable, LoadsGroupsWithoutTexturesAndKeepsThemWhenRefused) {
    WorkFolder folder;
    CollectingSink sink;
    CZPH_LogWriter log;
    log.SetSink(&sink);
    CGUIIconTable table;
    table.SetLogger(&log);
    folder.Write("viconlist.dat", datagen::VIconListText({{0, 16}, {225}}));
    ASSERT_EQ(table.Load(nullptr), 1);
    ASSERT_EQ(table.GetGroupCount(), 2);
    EXPECT_EQ(table.GetGroup(-1), nullptr);
    EXPECT_EQ(table.GetGroup(2), nullptr);
    ASSERT_NE(table.GetGroup(1), nullptr);
    EXPECT_EQ(table.GetGroup(0)->CellCount(), 2);
    EXPECT_EQ(table.GetGroup(0)->cells[1].cellX, 34);
    EXPECT_EQ(table.GetGroup(1)->cells[0].texture, nullptr);

    // A refused list logs its reason and keeps the two groups loaded before it.
    folder.Write("viconlist.dat", std::string("1 1 1800"));
    EXPECT_EQ(table.Load(nullptr), 0);
    EXPECT_EQ(table.GetGroupCount(), 2);
    EXPECT_EQ(sink.Count("viconlist.dat refused: a cell number of 1800 or more"), 1u);

    // Names but no way to find the files.
    folder.Write("iconlist.dat", datagen::IconListText({"icons0.dds"}));
    // Once iconlist.dat names textures, Load needs a file manager to find them, so passing null
    // fails and is logged.
    EXPECT_EQ(table.Load(nullptr), 0);
    EXPECT_EQ(sink.Count("Failed to find file manager"), 1u);

    table.Release();
    EXPECT_EQ(table.GetGroupCount(), 0);
}
