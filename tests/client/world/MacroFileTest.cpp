// "macro.dat" written by the datagen writer and by the client, read back both ways.
#include "client/world/MacroList.h"
#include "platform/core/ByteIO.h"
#include "tests/support/TempFolder.h"
#include "tools/datagen/ChatFileWriters.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace {

// GetMacro's return value is used as the length, so a macro that fills all kMacroChars characters
// with no zero after it still comes back whole. A refused call returns 0 and gives an empty
// string.
std::u16string Macro(const CMVL_MacroList& list, int32_t index) {
    char16_t buffer[CMVL_MacroList::kMacroChars] = {};
    return std::u16string(buffer, static_cast<size_t>(list.GetMacro(index, buffer)));
}

// A failing ASSERT here returns only from this helper, not from the test that calls it.
void Set(CMVL_MacroList& list, int32_t index, const std::u16string& text) {
    ASSERT_EQ(list.SetMacro(index, text.data(), static_cast<int32_t>(text.size())), 1);
}

// count is the record's count field, 10 unless given. The first test shows that a record with
// three texts and count 10 matches a saved list whose other seven macros are empty.
datagen::MacroRecord Record(uint32_t id, std::vector<std::u16string> macros, uint32_t count = 10) {
    datagen::MacroRecord r;
    r.characterId = id;
    r.count = count;
    r.macros = std::move(macros);
    return r;
}

// The expected bytes come from the datagen writer, so each test compares the client's file byte
// for byte with the tool's.
std::vector<uint8_t> File(std::vector<datagen::MacroRecord> records) {
    datagen::MacroFile file;
    file.records = std::move(records);
    return datagen::MacroFileBytes(file);
}

} // namespace

TEST(MacroFile, ANewFileHoldsOneRecordOfTenMacros) {
    WorkFolder folder;
    CMVL_MacroList list;
    ASSERT_EQ(list.LoadMacroFile(7), 1) << "no file: ten empty macros";
    EXPECT_EQ(Macro(list, 0), u"");
    Set(list, 2, u"say hi|wave");
    ASSERT_EQ(list.SaveMacroFile(7), 1);
    EXPECT_EQ(folder.Bytes("macro.dat"), File({Record(7, {u"", u"", u"say hi|wave"})}));
    // The file is 8 header bytes plus one record: 4 for the id, 4 for the count, and ten macros of
    // 500 bytes (250 two-byte characters) each, so 8 + 5000 = 5008.
    EXPECT_EQ(folder.Bytes("macro.dat").size(), 8u + 5008u);
    const std::vector<uint8_t> bytes = folder.Bytes("macro.dat");
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4), (std::vector<uint8_t>{'M', 'L', 'V', 'M'}));
}

TEST(MacroFile, RecordsAreAppendedAndRewrittenInPlace) {
    WorkFolder folder;
    CMVL_MacroList list;
    ASSERT_EQ(list.LoadMacroFile(7), 1);
    Set(list, 0, u"first of seven");
    ASSERT_EQ(list.SaveMacroFile(7), 1);
    ASSERT_EQ(list.LoadMacroFile(9), 1);
    EXPECT_EQ(Macro(list, 0), u"") << "no record for 9 yet";
    Set(list, 9, u"nine's");
    ASSERT_EQ(list.SaveMacroFile(9), 1);
    EXPECT_EQ(folder.Bytes("macro.dat"), File({Record(7, {u"first of seven"}), Record(9, {u"", u"", u"", u"", u"", u"", u"", u"", u"", u"nine's"})}));

    ASSERT_EQ(list.LoadMacroFile(7), 1);
    EXPECT_EQ(Macro(list, 0), u"first of seven");
    Set(list, 0, u"changed");
    ASSERT_EQ(list.SaveMacroFile(7), 1);
    EXPECT_EQ(folder.Bytes("macro.dat"), File({Record(7, {u"changed"}), Record(9, {u"", u"", u"", u"", u"", u"", u"", u"", u"", u"nine's"})}))
        << "the first record rewritten, the second kept, in their order";
}

TEST(MacroFile, ARecordOfThreeKeepsItsCount) {
    WorkFolder folder;
    folder.Write("macro.dat", File({Record(5, {u"a", u"b", u"c"}, 3)}));
    CMVL_MacroList list;
    ASSERT_EQ(list.LoadMacroFile(5), 1);
    EXPECT_EQ(Macro(list, 2), u"c");
    Set(list, 1, u"bee");
    // Index 5 is accepted although the record holds three, but the saved record keeps count 3 and
    // does not carry index 5.
    Set(list, 5, u"beyond the record");
    ASSERT_EQ(list.SaveMacroFile(5), 1);
    EXPECT_EQ(folder.Bytes("macro.dat"), File({Record(5, {u"a", u"bee", u"c"}, 3)}));
}

TEST(MacroFile, AMacroOfTwoHundredFiftyCharactersHasNoZero) {
    WorkFolder folder;
    const std::u16string full(250, u'x');
    folder.Write("macro.dat", File({Record(5, {full})}));
    CMVL_MacroList list;
    ASSERT_EQ(list.LoadMacroFile(5), 1);
    EXPECT_EQ(Macro(list, 0), full);
    // A longer text is cut to what a macro holds.
    Set(list, 1, std::u16string(300, u'y'));
    // 300 characters are cut to the 250 that a 500-byte macro slot holds.
    EXPECT_EQ(Macro(list, 1), std::u16string(250, u'y'));
}

TEST(MacroFile, NothingLoadedRefusesGetAndSet) {
    CMVL_MacroList list;
    char16_t buffer[250];
    EXPECT_EQ(list.GetMacro(0, buffer), 0);
    EXPECT_EQ(list.SetMacro(0, u"x", 1), 0);
    WorkFolder folder;
    ASSERT_EQ(list.LoadMacroFile(1), 1);
    // Valid indices run from 0 to 9; 10, -1 and null pointers are refused even with a list loaded.
    EXPECT_EQ(list.SetMacro(10, u"x", 1), 0);
    EXPECT_EQ(list.SetMacro(-1, u"x", 1), 0);
    EXPECT_EQ(list.SetMacro(0, nullptr, 1), 0);
    EXPECT_EQ(list.GetMacro(0, nullptr), 0);
    // Id 0 is no character: nothing to load for it, and so nothing it could save over.
    EXPECT_EQ(list.LoadMacroFile(0), 0);
    // The failed load for id 0 also drops the list loaded for id 1, so SetMacro is refused again.
    EXPECT_EQ(list.SetMacro(0, u"x", 1), 0);
    EXPECT_EQ(list.SaveMacroFile(0), 0);
}

// A two-record file cut inside and beside every field (the header, each record's id and count, each
// macro's edges), and counts that would step far past the image: the reader answers 0 or 1 and only ever
// takes records that lie whole in the file.
TEST(MacroFile, TruncatedAndHugeCountsStayInsideTheImage) {
    // Two full records make 8 + 2 * 5008 = 10024 bytes, with record 3 starting at byte 8 and
    // record 4 at byte 5016.
    const std::vector<uint8_t> whole = File({Record(3, {u"three"}), Record(4, {u"four"})});
    constexpr size_t kHeader = 8, kRecord = 5008, kMacroBytes = 500;
    std::set<size_t> cuts;
    for (size_t record : {kHeader, kHeader + kRecord}) {
        // Every length from 8 before to 16 after a record's start is cut. For the first record
        // that is 0..23, which covers a magic that is too short, the rest of the header, and the
        // id and count.
        for (size_t at = record - 8; at < record + 16; ++at) cuts.insert(at);
        // One byte on either side of each macro boundary is cut as well, with macros starting 8
        // bytes into the record. Lengths at or past the file's end are skipped, so the second
        // record is never whole.
        for (size_t macro = 0; macro <= 10; ++macro)
            for (size_t at : {record + 8 + macro * kMacroBytes - 1, record + 8 + macro * kMacroBytes + 1})
                if (at < whole.size()) cuts.insert(at);
    }
    {
        WorkFolder folder;
        for (size_t cut : cuts) {
            SCOPED_TRACE(cut);
            folder.Write("macro.dat", std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)));
            CMVL_MacroList list;
            ASSERT_EQ(list.LoadMacroFile(4), cut >= 4 ? 1 : 0) << "a file too short for its magic is refused";
            ASSERT_EQ(Macro(list, 0), u"") << "the second record is never whole";
            ASSERT_EQ(list.LoadMacroFile(3), cut >= 4 ? 1 : 0);
            // Record 3 is read only from a length of 5016 on, where it ends.
            ASSERT_EQ(Macro(list, 0), cut >= kHeader + kRecord ? u"three" : u"") << "the first record only once whole";
        }
    }
    for (uint32_t count : {21u, 0x10000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(count);
        WorkFolder folder;
        datagen::MacroFile file;
        file.records = {Record(3, {u"three"}, 10), Record(4, {u"four"})};
        std::vector<uint8_t> bytes = datagen::MacroFileBytes(file);
        // Bytes 12..15 are the first record's count (after 8 header bytes and its 4-byte id),
        // written low byte first.
        for (int i = 0; i < 4; ++i) bytes[12 + i] = static_cast<uint8_t>(count >> (8 * i));
        folder.Write("macro.dat", bytes);
        CMVL_MacroList list;
        // The load still succeeds, but the reader stops at the bad count and never reaches record
        // 4.
        ASSERT_EQ(list.LoadMacroFile(4), 1);
        EXPECT_EQ(Macro(list, 0), u"") << "the record past a broken one is not reached";
        // Saving drops the unreadable tail and appends a readable record.
        Set(list, 0, u"again");
        ASSERT_EQ(list.SaveMacroFile(4), 1);
        const std::vector<uint8_t> saved = folder.Bytes("macro.dat");
        // Only one record is left: the broken record and everything after it are gone, and only
        // the new record for 4 is written.
        EXPECT_EQ(saved.size(), 8u + 5008u);
        ASSERT_EQ(list.LoadMacroFile(4), 1);
        EXPECT_EQ(Macro(list, 0), u"again");
    }
}

TEST(MacroFile, MalformedFilesAreRefused) {
    struct Case { const char* what; std::vector<uint8_t> bytes; int32_t loaded; };
    datagen::MacroFile wrongMagic;
    wrongMagic.magic = 0x4D564C4E;
    wrongMagic.records = {Record(1, {u"x"})};
    const Case cases[] = {
        {"empty file", {}, 0},
        {"wrong magic", datagen::MacroFileBytes(wrongMagic), 0},
        {"header only", File({}), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorkFolder folder;
        folder.Write("macro.dat", c.bytes);
        CMVL_MacroList list;
        EXPECT_EQ(list.LoadMacroFile(1), c.loaded);
        // CharacterId becomes the id only on a successful load and is 0 otherwise; SetMacro
        // succeeds or is refused in line with the load.
        EXPECT_EQ(list.CharacterId(), c.loaded ? 1u : 0u);
        EXPECT_EQ(list.SetMacro(0, u"x", 1), c.loaded);
    }
    // A save over a file of another kind (put there after the load) leaves it alone.
    WorkFolder folder;
    CMVL_MacroList list;
    ASSERT_EQ(list.LoadMacroFile(1), 1);
    // The file is swapped after the load, so the refused save shows that the save checks the magic
    // of the file as it is now.
    folder.Write("macro.dat", datagen::MacroFileBytes(wrongMagic));
    EXPECT_EQ(list.SaveMacroFile(1), 0);
    EXPECT_EQ(folder.Bytes("macro.dat"), datagen::MacroFileBytes(wrongMagic));
}

// Only the macros loaded for a character are written back as its record: a list never loaded, loaded for
// another character or whose load failed leaves the file as it was.
TEST(MacroFile, ASaveNeverWritesOverARecordItDidNotLoad) {
    const std::vector<uint8_t> kept = File({Record(7, {u"say hi"}), Record(8, {u"wave"})});
    struct Case { const char* what; std::vector<uint8_t> before; int32_t loadedFor; };
    const Case cases[] = {
        {"never loaded", kept, -1},
        {"loaded for another character", kept, 8},
        {"a failed load (empty file)", {}, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorkFolder folder;
        folder.Write("macro.dat", c.before);
        CMVL_MacroList list;
        // A value of -1 means no load at all.
        if (c.loadedFor >= 0) list.LoadMacroFile(static_cast<uint32_t>(c.loadedFor));
        // kept is written after any load, so in the failed-load case the empty file is replaced
        // and the refusal is not caused by a missing record.
        folder.Write("macro.dat", kept);
        EXPECT_EQ(list.SaveMacroFile(7), 0);
        EXPECT_EQ(folder.Bytes("macro.dat"), kept);
    }
    WorkFolder folder;
    CMVL_MacroList list;
    EXPECT_EQ(list.SaveMacroFile(0), 0) << "character 0 is nobody";
    EXPECT_FALSE(folder.Exists("macro.dat"));
}

TEST(MacroFile, AFailedWriteKeepsTheOldFile) {
    WorkFolder folder;
    const std::vector<uint8_t> old = File({Record(7, {u"kept"}), Record(8, {u"other"})});
    folder.Write("macro.dat", old);
    CMVL_MacroList list;
    ASSERT_EQ(list.LoadMacroFile(7), 1);
    Set(list, 0, u"lost");
    // A file whose write permission is taken away is not replaced.
    const std::string path = folder.Unix("macro.dat");
    // With the owner's write permission taken away, the save's write fails, it returns 0, and the
    // file keeps its old bytes.
    std::filesystem::permissions(path, std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
    EXPECT_EQ(list.SaveMacroFile(7), 0);
    std::filesystem::permissions(path, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    EXPECT_EQ(folder.Bytes("macro.dat"), old);
}
