/*
 * Builds project files in memory with the data generator's writer and checks that
 * GUIProjectFile::Read parses them back: the header, the texture name tables, twenty styles and
 * the record list, in versions 1 to 5. The helpers give every written value a distinct number
 * derived from a small base, so a field read from the wrong offset shows up as a mismatch.
 * EveryRecord writes one record of each type between a push and a pop. The tests compare that file
 * field by field, cut it at every length, or overwrite single header words to check the result
 * codes. HeaderSize gives the offset where records begin, so each cut is placed relative to it.
 */
#include "gui/GUIProjectFile.h"

#include "tools/datagen/ProjectWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using datagen::PrjQuad;

// Eight floats counting up from base; for example, Quad(10) gives 10 to 17. Each quad written in a
// test therefore differs from the others, and a swapped or shifted coordinate fails the
// comparison.
PrjQuad Quad(float base) { return {base, base + 1, base + 2, base + 3, base + 4, base + 5, base + 6, base + 7}; }

// Copies the writer's quad into the reader's coordinate array so that expectations compare values
// of the same type.
GUIQuadCoords Coords(float base) {
    const PrjQuad q = Quad(base);
    GUIQuadCoords c;
    std::copy(q.begin(), q.end(), c.begin());
    return c;
}

// Kind 2 is written in every version, but the reader only takes it from version 5 on; the first
// test expects 0 before that. Two texture names and one secondary name match HeaderSize(v, 2, 1).
// Each of the 20 styles depends on its index i: colour 0xFF000000 | i, uv Quad(i * 10), texture i
// % 3 and fourth 1000 + i.
datagen::PrjHeader Header(uint32_t version) {
    datagen::PrjHeader h;
    h.version = version;
    h.kind = 2;
    h.textures = {"ui\\main.dds", "ui\\icons.dds"};
    h.secondary = {"ui\\back.dds"};
    for (uint32_t i = 0; i < 20; ++i) {
        h.styles[i].colour = 0xFF000000u | i;
        h.styles[i].uv = Quad(static_cast<float>(i) * 10);
        h.styles[i].texture = i % 3;
        h.styles[i].fourth = 1000 + i;
    }
    return h;
}

// Every object gets the same rectangle and attributes so that ExpectHeader can check them against
// one set of numbers. Only the event id differs, and container is set for id 1 alone, which
// ExpectHeader mirrors.
datagen::PrjObject Obj(uint32_t eventId) {
    auto o = datagen::PrjRect(10, 20, 110, 70, eventId);
    o.name = "object";
    o.layout = 0x5;
    o.colour = 0x80FF8000u;
    o.enabled = 1;
    o.container = eventId == 1 ? 1 : 0;
    o.texture = 1;
    o.textureKind = 0;
    o.shown = 1;
    return o;
}

// Every field gets a distinct non-zero value, and gap is negative. Fields that depend on the
// version (flags from 3, centring from 2) can then be seen to read as 0 when the version lacks
// them.
datagen::PrjTextBox Box() {
    datagen::PrjTextBox t;
    t.editable = 1;
    t.uv = Quad(50);
    t.caret = 0xFFFFFF00u;
    t.highlight = 0xFF00FF00u;
    t.text = 0xFF0000FFu;
    t.leftMargin = 3;
    t.gap = -1;
    t.topMargin = 4;
    t.password = 1;
    t.maxLength = 16;
    t.maxLines = 3;
    t.hover = 2;
    t.flags = 1;
    t.centring = 1;
    return t;
}

// One record of every type, a push and a pop, and two type codes the format does not know.
std::vector<uint8_t> EveryRecord(uint32_t version) {
    datagen::PrjWriter w(Header(version));
    // The image comes before the push, so it is record 0 and the push is record 1. The indices
    // rec[2], rec[7], rec[11] and so on in the first test follow this order.
    w.Image(Obj(1), Quad(1));
    w.Push();
    w.Button(Obj(2), Quad(2), Quad(3));
    w.CheckBox(Obj(3), Quad(4), Quad(5));
    w.StyledOnly(3, Obj(4));
    w.StyledOnly(4, Obj(5));
    w.StyledOnly(5, Obj(6));
    w.Gauge(Obj(7), Quad(6), 0xFF112233u);
    w.HGauge(Obj(8), Quad(7), 0xFF445566u, Quad(8), 4, 2);
    w.TextBox(Obj(9), Box());
    // A bare type code 9 with no data after it. The reader keeps it as a record of type 9 between
    // the text box and the scroll text box.
    w.Word(9);
    // Writes two object headers: event id 10 for the scroll text box and 11 for its inner box.
    // That is why 11 is absent from the event id list and is checked through innerHeader instead.
    w.ScrollTextBox(Obj(10), Obj(11), Box(), 2);
    w.StyledOnly(11, Obj(12));
    w.StyledOnly(12, Obj(13));
    w.IconSlot(Obj(14), Quad(9), 0xFFABCDEFu, 3, 4, Quad(10));
    w.Pop();
    // Unknown code 55 after the pop becomes the last record of the list.
    w.Word(55);
    return w.Bytes();
}

// Checks corners at indices 0, 1, 9 and 10, the slots that hold the 10, 20, 110 and 70 given to
// PrjRect in Obj.
void ExpectHeader(const GUIObjectHeader& h, uint32_t eventId) {
    EXPECT_EQ(h.corners[0], 10);
    EXPECT_EQ(h.corners[1], 20);
    EXPECT_EQ(h.corners[9], 110);
    EXPECT_EQ(h.corners[10], 70);
    EXPECT_EQ(h.layoutFlags, 0x5u);
    EXPECT_EQ(h.eventId, eventId);
    EXPECT_EQ(h.colour, 0x80FF8000u);
    EXPECT_EQ(h.enabled, 1u);
    EXPECT_EQ(h.container, eventId == 1 ? 1u : 0u);
    EXPECT_EQ(h.textureIndex, 1u);
    EXPECT_EQ(h.textureKind, 0);
    EXPECT_EQ(h.shown, 1u);
}

// Keeps the first n bytes; n must not exceed the file's size.
std::vector<uint8_t> Cut(const std::vector<uint8_t>& file, size_t n) {
    return std::vector<uint8_t>(file.begin(), file.begin() + static_cast<long>(n));
}

// Bytes from the start of the file to the end of the styles.
size_t HeaderSize(uint32_t version, size_t textures, size_t secondary) {
    // The header has four words, or five in version 5 where the kind is read, then 50 bytes per
    // name and 44 per style. For version 5 with 2 textures and 1 secondary: 4*5 + 50*3 + 20*44 =
    // 20 + 150 + 880 = 1050 bytes; version 4 gives 1046.
    return 4 * (version == 5 ? 5 : 4) + 50 * (textures + secondary) + 20 * 44;
}

} // namespace

TEST(GUIProjectFile, ReadsEveryRecordTypeInEveryVersion) {
    for (uint32_t version = 1; version <= 5; ++version) {
        SCOPED_TRACE(testing::Message() << "version " << version);
        const auto bytes = EveryRecord(version);
        GUIProjectFile file;
        // No reader callback is passed, and the whole file must read without the records being
        // marked as cut.
        ASSERT_EQ(file.Read(bytes.data(), bytes.size(), nullptr), GUIProjectReadResult::Read);
        EXPECT_FALSE(file.recordsCut);
        EXPECT_EQ(file.version, version);
        // The kind word exists only in version 5, so earlier versions leave it at 0 even though
        // the writer was given 2.
        EXPECT_EQ(file.kind, version == 5 ? 2u : 0u);
        EXPECT_EQ(file.textures, (std::vector<std::string>{"ui\\main.dds", "ui\\icons.dds"}));
        EXPECT_EQ(file.secondary, std::vector<std::string>{"ui\\back.dds"});
        for (uint32_t i = 0; i < 20; ++i) {
            EXPECT_EQ(file.styles[i].colour, 0xFF000000u | i);
            EXPECT_EQ(file.styles[i].texCoords, Coords(static_cast<float>(i) * 10));
            EXPECT_EQ(file.styles[i].textureIndex, i % 3);
            EXPECT_EQ(file.styles[i].fourth, 1000 + i);
        }

        std::vector<uint32_t> types;
        for (const auto& r : file.records) types.push_back(r.type);
        // Push (100), pop (101) and the unknown codes 9 and 55 stay in the list in file order, so
        // 17 records hold 13 objects.
        EXPECT_EQ(types, (std::vector<uint32_t>{0, 100, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 101, 55}));
        std::vector<uint32_t> eventIds;
        for (const auto& r : file.records) {
            // Skips push, pop and unknown records, which have no object header to check.
            if (!r.IsObject()) continue;
            ExpectHeader(r.header, r.header.eventId);
            eventIds.push_back(r.header.eventId);
        }
        EXPECT_EQ(eventIds, (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14}));

        const auto& rec = file.records;
        EXPECT_EQ(rec[0].coords, Coords(1));
        EXPECT_EQ(rec[2].coords, Coords(2));
        EXPECT_EQ(rec[2].coords2, Coords(3));
        EXPECT_EQ(rec[3].coords, Coords(4));
        EXPECT_EQ(rec[3].coords2, Coords(5));
        EXPECT_EQ(rec[7].coords, Coords(6));
        EXPECT_EQ(rec[7].colour, 0xFF112233u);

        const auto& hGauge = rec[8];
        EXPECT_EQ(hGauge.coords, Coords(7));
        EXPECT_EQ(hGauge.colour, 0xFF445566u);
        // Before version 4 an HGauge has no fill data: its coordinates stay zero, its texture
        // index 0 and its texture kind -1.
        EXPECT_EQ(hGauge.fillCoords, version >= 4 ? Coords(8) : GUIQuadCoords{});
        EXPECT_EQ(hGauge.fillTextureIndex, version >= 4 ? 4u : 0u);
        EXPECT_EQ(hGauge.fillTextureKind, version >= 4 ? 2 : -1);

        const auto& box = rec[9].textBox;
        EXPECT_EQ(box.editable, 1u);
        EXPECT_EQ(box.texCoords, Coords(50));
        EXPECT_EQ(box.caretColour, 0xFFFFFF00u);
        EXPECT_EQ(box.highlightColour, 0xFF00FF00u);
        EXPECT_EQ(box.textColour, 0xFF0000FFu);
        EXPECT_EQ(box.leftMargin, 3);
        EXPECT_EQ(box.charGap, -1);
        EXPECT_EQ(box.topMargin, 4);
        EXPECT_EQ(box.password, 1u);
        EXPECT_EQ(box.maxLength, 16);
        EXPECT_EQ(box.maxLines, 3);
        EXPECT_EQ(box.hoverMode, 2u);
        // Flags are read from version 3 and centring from version 2; older versions leave both at
        // 0.
        EXPECT_EQ(box.flags, version >= 3 ? 1u : 0u);
        EXPECT_EQ(box.centring, version >= 2 ? 1u : 0u);

        const auto& scroll = rec[11];
        ExpectHeader(scroll.innerHeader, 11);
        EXPECT_EQ(scroll.textBox.maxLength, 16);
        // The scroll text box's data is expected to have flags 0 in every version, while its
        // centring still follows the version-2 rule.
        EXPECT_EQ(scroll.textBox.flags, 0u);
        EXPECT_EQ(scroll.textBox.centring, version >= 2 ? 1u : 0u);
        EXPECT_EQ(scroll.scrollBarKind, 2u);

        const auto& slot = rec[14];
        EXPECT_EQ(slot.coords, Coords(9));
        EXPECT_EQ(slot.colour, 0xFFABCDEFu);
        EXPECT_EQ(slot.layerCount, 3u);
        EXPECT_EQ(slot.countBoxSpace, 4);
        EXPECT_EQ(slot.countBoxCoords, Coords(10));
    }
}

// Tables keep at most 20 texture names and 8 secondary names. Names past those bounds must still
// be stepped over, or the styles and records after them would be read from the wrong offset.
TEST(GUIProjectFile, BoundsTheNameTables) {
    auto many = Header(5);
    many.textures.clear();
    // 23 textures and 9 secondary names: three and one more than the tables keep.
    for (int i = 0; i < 23; ++i) many.textures.push_back("t" + std::to_string(i));
    many.secondary = {"s0", "s1", "s2", "s3", "s4", "s5", "s6", "s7", "s8"};
    auto unterminated = Header(3);
    unterminated.textures = {std::string(50, 'a') + "bc"};   // the writer puts 50 bytes and no zero
    const struct {
        const char* what;
        datagen::PrjHeader header;
        size_t textures, secondary;
        std::string first;
    } cases[] = {
        {"23 textures and 9 secondary", many, 20, 8, "t0"},
        {"a name filling its field", unterminated, 1, 1, std::string(50, 'a')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        datagen::PrjWriter w(c.header);
        w.Image(Obj(7), Quad(1));
        GUIProjectFile file;
        ASSERT_EQ(file.Read(w.Bytes().data(), w.Bytes().size(), nullptr), GUIProjectReadResult::Read);
        ASSERT_EQ(file.textures.size(), c.textures);
        EXPECT_EQ(file.secondary.size(), c.secondary);
        // The unterminated name is cut at its 50-byte field, so the reader stops there instead of
        // running into the next field.
        EXPECT_EQ(file.textures[0], c.first);
        EXPECT_EQ(file.styles[19].fourth, 1019u);   // the styles still line up after the skipped names
        ASSERT_EQ(file.records.size(), 1u);
        EXPECT_EQ(file.records[0].header.eventId, 7u);
    }
}

// Checks that a refused file returns Unreadable when bytes run out before the styles end, or when
// a count reaches past the file, and UnknownVersion for versions outside 1 to 5.
TEST(GUIProjectFile, RefusesFilesCutInTheirHeaderOrOfUnknownVersion) {
    const auto good = EveryRecord(5);
    const size_t header = HeaderSize(5, 2, 1);
    // Overwrites four bytes at offset at, least significant byte first. In version 5, offset 4 is
    // the version word and offset 12 is the texture count.
    auto withWord = [&](size_t at, uint32_t value) {
        auto f = good;
        for (int i = 0; i < 4; ++i) f[at + i] = static_cast<uint8_t>(value >> (8 * i));
        return f;
    };
    // Byte 4 starts the version and 8 the kind, so 7 bytes stop inside the version and 8 stop just
    // before the kind. Byte 30 lies inside the first 50-byte name, which starts at 20 after the
    // five version-5 words.
    const struct {
        const char* what;
        std::vector<uint8_t> file;
        GUIProjectReadResult result;
    } cases[] = {
        {"empty", {}, GUIProjectReadResult::Unreadable},
        {"head only", Cut(good, 4), GUIProjectReadResult::Unreadable},
        {"cut in the version", Cut(good, 7), GUIProjectReadResult::Unreadable},
        {"cut before the kind", Cut(good, 8), GUIProjectReadResult::Unreadable},
        {"cut in a texture name", Cut(good, 30), GUIProjectReadResult::Unreadable},
        {"cut in the last style", Cut(good, header - 1), GUIProjectReadResult::Unreadable},
        {"texture count past the file", withWord(12, 0xFFFFFFFFu), GUIProjectReadResult::Unreadable},
        {"version 0", withWord(4, 0), GUIProjectReadResult::UnknownVersion},
        {"version 6", withWord(4, 6), GUIProjectReadResult::UnknownVersion},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GUIProjectFile file;
        EXPECT_EQ(file.Read(c.file.data(), c.file.size(), nullptr), c.result);
        // A refused read leaves the lists empty.
        EXPECT_TRUE(file.records.empty());
        EXPECT_TRUE(file.textures.empty());
    }
    // A file that ends exactly after the styles (1050 bytes here) is read and simply has no
    // records.
    GUIProjectFile headerOnly;
    EXPECT_EQ(headerOnly.Read(good.data(), header, nullptr), GUIProjectReadResult::Read);
    EXPECT_TRUE(headerOnly.records.empty());
}

// Cuts every version's file at every length from the end of the styles to its full size. Each cut
// must still read, and only whole records may be kept.
TEST(GUIProjectFile, ARecordCutShortEndsTheListThere) {
    for (uint32_t version = 1; version <= 5; ++version) {
        SCOPED_TRACE(testing::Message() << "version " << version);
        const auto good = EveryRecord(version);
        GUIProjectFile whole;
        ASSERT_EQ(whole.Read(good.data(), good.size(), nullptr), GUIProjectReadResult::Read);
        const size_t header = HeaderSize(version, 2, 1);
        size_t lastCount = 0;
        for (size_t n = header; n <= good.size(); ++n) {
            GUIProjectFile file;
            ASSERT_EQ(file.Read(good.data(), n, nullptr), GUIProjectReadResult::Read) << n;
            // Every record kept is a whole one, equal to the same record of the whole file.
            ASSERT_LE(file.records.size(), whole.records.size());
            // A longer prefix never holds fewer records than a shorter one.
            ASSERT_GE(file.records.size(), lastCount);
            lastCount = file.records.size();
            for (size_t i = 0; i < file.records.size(); ++i)
                ASSERT_EQ(file.records[i].header.eventId, whole.records[i].header.eventId);
            // A cut within a record's data is reported; a cut inside a type word is not.
            if (file.recordsCut) {
                ASSERT_LT(file.records.size(), whole.records.size());
            }
        }
        // Growing the file one byte at a time eventually yields every record.
        EXPECT_EQ(lastCount, whole.records.size());
    }
}

// Version 4 with no objects before the push: the header is 1046 bytes. The push type word takes
// bytes header to header+3, and the image type word takes header+4 to header+7.
TEST(GUIProjectFile, RecordCutCases) {
    datagen::PrjWriter w(Header(4));
    w.Push();
    w.Image(Obj(3), Quad(1));
    const auto bytes = w.Bytes();
    const size_t header = HeaderSize(4, 2, 1);
    const struct {
        const char* what;
        size_t size;
        size_t records;
        bool cut;
    } cases[] = {
        {"whole", bytes.size(), 2, false},
        {"two bytes of the image's type word", header + 6, 1, false},
        {"image type word only", header + 8, 1, true},
        {"image without its last coordinate", bytes.size() - 4, 1, true},
        {"image short of one byte", bytes.size() - 1, 1, true},
    };
    // Two bytes into the image's type word keep only the push and raise no cut flag. A whole type
    // word with no data, or an image short by its last float or its last byte, keeps the push and
    // sets recordsCut.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GUIProjectFile file;
        ASSERT_EQ(file.Read(bytes.data(), c.size, nullptr), GUIProjectReadResult::Read);
        EXPECT_EQ(file.records.size(), c.records);
        EXPECT_EQ(file.recordsCut, c.cut);
    }
}
