/*
 * Checks the font list and texture list parsers and ReadFontList, on written texts and on broken
 * ones. A font list is lines of a number, a face length and the face, read until an entry fails,
 * with earlier entries kept. A texture list is a count followed by names; the count and the
 * caller's table size both cap how many names are returned.
 */
#include "gui/GUIListFiles.h"

#include "tests/support/TempFolder.h"
#include "tools/datagen/ProjectWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Wraps the byte parser for text.
std::vector<GUIFontEntry> FontList(const std::string& text) {
    return ParseFontList(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// The texture list wrapper passes no logger.
std::vector<std::string> TextureList(const std::string& text, size_t limit) {
    return ParseTextureList(reinterpret_cast<const uint8_t*>(text.data()), text.size(), limit, nullptr);
}

} // namespace

TEST(GUIFontList, ReadsEntriesUntilOneCannotBeRead) {
    const std::string written = datagen::FontListText({{0, "Arial"}, {134, "SimSun"}, {136, ""}, {0, "Times New Roman"}});
    const std::string longFace(300, 'f');
    const struct {
        const char* what;
        std::string text;
        // An entry holds the number, the length as written and the face cut to 259 bytes; an entry
        // that cannot be read ends the list, and every entry before it is kept.
        std::vector<GUIFontEntry> entries;
    } cases[] = {
        {"written list", written,
         {{0, 5, "Arial"}, {134, 6, "SimSun"}, {136, 0, ""}, {0, 15, "Times New Roman"}}},
        {"lines ending in CR LF", "0 5 Arial\r\n134 6 SimSun\r\n", {{0, 5, "Arial"}, {134, 6, "SimSun"}}},
        {"no line end at the end", "0 5 Arial", {{0, 5, "Arial"}}},
        {"empty", "", {}},
        {"face of 300 bytes kept to 259", "0 300 " + longFace + "\n", {{0, 300, longFace.substr(0, 259)}}},
        {"negative length ends the list", "0 5 Arial\n1 -3 abc\n0 5 Arial\n", {{0, 5, "Arial"}}},
        {"face longer than the file", "0 5 Arial\n0 40 Short\n", {{0, 5, "Arial"}}},
        {"length missing", "0 5 Arial\n7\n", {{0, 5, "Arial"}}},
        {"letters for a number", "zero 5 Arial\n", {}},
        {"length past 32 bits", "0 99999999999 x\n", {}},
        {"length then the end", "0 4", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FontList(c.text), c.entries);
    }
}

TEST(GUIFontList, FileOrTheDefaultFace) {
    TempFolder folder;
    folder.Write("FontList.dat", datagen::FontListText({{134, "SimSun"}}));
    EXPECT_EQ(ReadFontList(folder.Win("FontList.dat").c_str(), "Arial"), (std::vector<GUIFontEntry>{{134, 6, "SimSun"}}));
    // A missing file yields a single entry: the default face, number 0 and the face's own length.
    EXPECT_EQ(ReadFontList(folder.Win("Missing.dat").c_str(), "Arial"), (std::vector<GUIFontEntry>{{0, 5, "Arial"}}));
}

TEST(GUITextureList, BoundsCountsAndNames) {
    const std::string longName(300, 'n');
    const struct {
        const char* what;
        std::string text;
        size_t limit;
        // Names end at line ends or spaces, as the last case shows. A missing or negative count
        // gives no names, and a count above the names present gives just those. Each name is cut
        // to 259 bytes.
        std::vector<std::string> names;
    } cases[] = {
        {"written list", datagen::TextureListText({"ui\\a.dds", "ui\\b.dds"}), 20, {"ui\\a.dds", "ui\\b.dds"}},
        {"more names than the table", datagen::TextureListText({"a", "b", "c", "d"}), 2, {"a", "b"}},
        {"count above the names", "5\na\nb\n", 20, {"a", "b"}},
        {"count below the names", "1\na\nb\n", 20, {"a"}},
        {"negative count", "-2\na\n", 20, {}},
        {"no count", "a\nb\n", 20, {}},
        {"empty", "", 20, {}},
        {"long name cut", "1\n" + longName + "\n", 20, {longName.substr(0, 259)}},
        {"huge count over two names", "2147483647\na b", 8, {"a", "b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TextureList(c.text, c.limit), c.names);
    }
}
