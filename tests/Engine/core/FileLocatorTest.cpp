/*
 * Exercises CZPH_FileLocator end to end against real files written into a WorkFolder: the order in
 * which a name is looked up (file index, plain name, then search folders), how index files are
 * parsed and rejected, how load buffers are pooled and handed back, and how search folders are
 * stored from single folders, folder trees and an ini file. Each test builds a fresh locator so no
 * index, search folder or pooled buffer carries over between cases. Index files come from the
 * datagen FileIndexBytes writer, so the tests depend on its byte layout.
 */
#include "Engine/core/FileLocator.h"

#include "tests/support/TempFolder.h"
#include "platform/core/DebugOutput.h"
#include "tools/datagen/FileIndexWriter.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using datagen::FileIndexBytes;
using datagen::FileIndexRecord;
using datagen::FileIndexRecordFor;

// The file's bytes as text, or "missing" when the locator finds nothing.
std::string Load(CZPH_FileLocator& locator, const char* name, int32_t plain = 1) {
    uint8_t* data = nullptr;
    uint32_t size = 0;
    // A failed load that still hands back a pointer is reported as "missing, buffer left", so a
    // case expecting plain "missing" also checks that failure leaves the out pointer null.
    if (plat::FAILED(locator.LoadFile(name, data, size, plain))) return data == nullptr ? "missing" : "missing, buffer left";
    std::string text(reinterpret_cast<const char*>(data), size);
    // Every successful load is handed back here, so the pool-buffer state seen by later loads in
    // the same test stays balanced.
    locator.ReleaseBuffer(data);
    return text;
}

// Every case writes the same five candidate spots but only those named in present, so each row
// removes one more earlier source and shows which one comes next.
TEST(FileLocator, LooksInIndexThenPlainNameThenEachSearchFolder) {
    struct Case { const char* what; std::vector<std::string> present; std::string found; };
    const std::vector<Case> cases = {
        {"index first", {"idx", "plain", "a", "b"}, "index copy"},
        {"indexed path gone: the plain name", {"plain", "a", "b"}, "plain copy"},
        {"then the first search folder", {"a", "b"}, "a copy"},
        {"then the next search folder", {"b"}, "b copy"},
        {"an empty file counts as missing", {"idx-empty", "b"}, "b copy"},
        {"empty files count as missing wherever they lie", {"idx-empty", "plain-empty", "a-empty", "b"}, "b copy"},
        {"nowhere", {}, "missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorkFolder folder;
        for (const std::string& where : c.present) {
            // The same file name goes to different spots with different contents, so the text that
            // loads tells which spot won.
            if (where == "idx") folder.Write("idx/stone.tga", "index copy");
            if (where == "idx-empty") folder.Write("idx/stone.tga", "");
            if (where == "plain") folder.Write("stone.tga", "plain copy");
            if (where == "a") folder.Write("a/stone.tga", "a copy");
            if (where == "plain-empty") folder.Write("stone.tga", "");
            if (where == "a-empty") folder.Write("a/stone.tga", "");
            // Written with different case than the search folder "b/" and the looked-up
            // "STONE.tga", so this case only passes if folder and file matching ignore case.
            if (where == "b") folder.Write("B/Stone.Tga", "b copy");
        }
        // The index record uses upper case and a backslash while the file was written as
        // idx/stone.tga, so index paths must resolve regardless of case and separator.
        folder.Write("FileLoc.dir", FileIndexBytes({FileIndexRecordFor("IDX\\Stone.TGA")}));
        CZPH_FileLocator locator;
        // "A" is added without a separator and "b/" with one, and "A" is added first, so search
        // folders are tried in the order added: a/ before B/.
        locator.AddSearchDir("A");
        locator.AddSearchDir("b/");
        ASSERT_EQ(locator.ReadFileIndex("FileLoc.dir"), 0);
        // The expected rows show an empty file at any spot is skipped as if absent, falling
        // through to the next source.
        EXPECT_EQ(Load(locator, "STONE.tga"), c.found);
    }
}

// The index holds idx/stone.tga, and the looked-up names carry a different folder part,
// "textures\\".
TEST(FileLocator, IndexKeyIsTheWholeNameOrItsFileNamePart) {
    WorkFolder folder;
    folder.Write("idx/stone.tga", "index copy");
    folder.Write("a/stone.tga", "a copy");
    folder.Write("FileLoc.dir", FileIndexBytes({FileIndexRecordFor("idx/stone.tga")}));
    CZPH_FileLocator locator;
    locator.AddSearchDir("a");
    ASSERT_EQ(locator.ReadFileIndex("FileLoc.dir"), 0);

    // LoadFile with a folder part in the name does not reach the indexed copy here and ends in the
    // search folder "a".
    EXPECT_EQ(Load(locator, "textures\\stone.tga"), "a copy");

    std::string path;
    uint8_t* data = nullptr;
    uint32_t size = 0;
    // LoadFileWithPath, asked for the same name in other case, does match the index by the
    // file-name part alone, and reports the path exactly as stored in the index record.
    ASSERT_EQ(locator.LoadFileWithPath("textures\\Stone.tga", path, data, size, 0), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), "index copy");
    EXPECT_EQ(path, "idx/stone.tga");
    locator.ReleaseBuffer(data);

    // FindFile returns the search-folder path built as the stored folder "a\\" plus the file name,
    // and the size 6 is the length of "a copy", not of the indexed file.
    ASSERT_EQ(locator.FindFile("textures\\stone.tga", path, size), 0);
    EXPECT_EQ(path, "a\\stone.tga");
    EXPECT_EQ(size, 6u);
    // An empty name and a null name both fail with E_FAIL rather than matching anything.
    EXPECT_EQ(locator.FindFile("", path, size), plat::E_FAIL);
    EXPECT_EQ(locator.LoadFile(nullptr, data, size, 1), plat::E_FAIL);
}

// Files sit only in subfolders and no search folder is added, so a.txt and b.txt load only through
// a record that the index read kept.
TEST(FileLocator, ReadsOnlyConsistentIndexFiles) {
    auto record = [](uint32_t offset, const std::string& path) { return FileIndexRecord{offset, path}; };
    auto unterminated = [] {
        auto bytes = FileIndexBytes({FileIndexRecordFor("one/a.txt")});
        // Overwrites everything from byte 16 to the end with 'x', leaving the record's path with
        // no terminator.
        for (size_t i = 16; i < bytes.size(); ++i) bytes[i] = 'x';
        return bytes;
    };
    auto truncated = [] {
        auto bytes = FileIndexBytes({FileIndexRecordFor("one/a.txt"), FileIndexRecordFor("two/b.txt")});
        bytes[8] = 3;                                     // three records announced, two present
        return bytes;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> index;
        plat::HRESULT result;
        // Whether the read logged anything is checked too: header faults fail silently, record
        // faults log.
        std::string a, b;                                 // what a.txt and b.txt then load
        bool logged;
    };
    const std::vector<Case> cases = {
        {"two records", FileIndexBytes({FileIndexRecordFor("one/a.txt"), FileIndexRecordFor("two/b.txt")}), 0,
         "one a", "two b", false},
        {"no record", FileIndexBytes({}), 0, "missing", "missing", false},
        {"version 101", FileIndexBytes({FileIndexRecordFor("one/a.txt")}, 101), plat::E_FAIL, "missing", "missing", false},
        {"wrong magic", [] { auto b = FileIndexBytes({FileIndexRecordFor("one/a.txt")}); b[0] = 'X'; return b; }(),
         plat::E_FAIL, "missing", "missing", false},
        {"short header", std::vector<uint8_t>{'Z', 'D', 'I', 'R', 100, 0}, plat::E_FAIL, "missing", "missing", false},
        {"the later of two records wins", FileIndexBytes({FileIndexRecordFor("one/a.txt"), FileIndexRecordFor("two/a.txt")}),
         0, "two a", "missing", false},
        {"name offset past the path", FileIndexBytes({FileIndexRecordFor("one/a.txt"), record(256, "two/b.txt")}),
         plat::E_FAIL, "one a", "missing", true},
        {"name offset past the terminator", FileIndexBytes({record(12, "two/b.txt")}), plat::E_FAIL, "missing", "missing", true},
        {"path without a terminator", unterminated(), plat::E_FAIL, "missing", "missing", true},
        {"fewer records than counted", truncated(), plat::E_FAIL, "one a", "two b", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorkFolder folder;
        folder.Write("one/a.txt", "one a");
        folder.Write("two/a.txt", "two a");
        folder.Write("two/b.txt", "two b");
        folder.Write("FileLoc.dir", c.index);
        CZPH_FileLocator locator;
        plat::DebugOutputCapture log;
        // ReadFileIndex is checked for its result, and the loads that follow show which records it
        // kept even when it failed.
        EXPECT_EQ(locator.ReadFileIndex("FileLoc.dir"), c.result);
        // Looked up in upper case to show index lookups ignore case.
        EXPECT_EQ(Load(locator, "A.TXT"), c.a);
        EXPECT_EQ(Load(locator, "b.txt"), c.b);
        // Any captured debug text counts as logged; the text itself is printed when the
        // expectation fails.
        EXPECT_EQ(!log.Text().empty(), c.logged) << log.Text();
    }
}

// A failed read of a missing file keeps the previous index, while a successful read drops every
// old record, so a.txt from first.dir is gone after second.dir.
TEST(FileLocator, NewIndexReplacesTheOldOneUnlessUnreadable) {
    WorkFolder folder;
    folder.Write("one/a.txt", "one a");
    folder.Write("two/b.txt", "two b");
    folder.Write("first.dir", FileIndexBytes({FileIndexRecordFor("one/a.txt")}));
    folder.Write("second.dir", FileIndexBytes({FileIndexRecordFor("two/b.txt")}));
    CZPH_FileLocator locator;
    ASSERT_EQ(locator.ReadFileIndex("first.dir"), 0);
    EXPECT_EQ(locator.ReadFileIndex("absent.dir"), plat::E_FAIL);
    EXPECT_EQ(Load(locator, "a.txt"), "one a");
    ASSERT_EQ(locator.ReadFileIndex("second.dir"), 0);
    EXPECT_EQ(Load(locator, "a.txt"), "missing");
    EXPECT_EQ(Load(locator, "b.txt"), "two b");
}

// Loads with plain 0 draw from two reusable pool buffers; the test tracks their addresses to show
// reuse, overflow and return.
TEST(FileLocator, PoolBuffersAreReusedAndGivenBack) {
    WorkFolder folder;
    folder.Write("a.txt", "aaaa");
    folder.Write("b.txt", "bb");
    folder.Write("c.txt", "c");
    folder.Write("big.bin", std::string(2 * 1048576, 'x'));
    CZPH_FileLocator locator;
    uint8_t* a = nullptr;
    uint8_t* b = nullptr;
    uint8_t* c = nullptr;
    uint32_t size = 0;

    ASSERT_EQ(locator.LoadFile("a.txt", a, size, 0), 0);
    EXPECT_EQ(size, 4u);
    locator.ReleaseBuffer(a);
    ASSERT_EQ(locator.LoadFile("b.txt", b, size, 0), 0);
    // With a released and nothing else out, the next pooled load gets back the very same address.
    EXPECT_EQ(b, a) << "the buffer given back last is used first";
    EXPECT_EQ(std::string(reinterpret_cast<char*>(b), size), "bb");

    ASSERT_EQ(locator.LoadFile("a.txt", a, size, 0), 0);
    ASSERT_EQ(locator.LoadFile("c.txt", c, size, 0), 0);
    // Both pool buffers are now in use, a and b at distinct addresses, and they form the reference
    // set for later checks.
    const std::set<uint8_t*> pool = {a, b};
    EXPECT_EQ(pool.size(), 2u);
    EXPECT_EQ(pool.count(c), 0u) << "a third file at once gets a buffer of its own";
    EXPECT_EQ(*c, 'c');
    locator.ReleaseBuffer(b);
    locator.ReleaseBuffer(c);
    // Released in a different order from the one they were taken in, to show return order does not
    // matter.
    locator.ReleaseBuffer(a);

    uint8_t* big = nullptr;
    // A 2 MB file (2 * 1048576 bytes) is loaded whole but into a buffer outside the pool.
    ASSERT_EQ(locator.LoadFile("big.bin", big, size, 0), 0);
    EXPECT_EQ(size, 2u * 1048576);
    EXPECT_EQ(pool.count(big), 0u) << "a file above 1 MB gets a buffer of its own";
    EXPECT_EQ(big[size - 1], 'x');
    locator.ReleaseBuffer(big);

    ASSERT_EQ(locator.LoadFile("a.txt", a, size, 0), 0);
    ASSERT_EQ(locator.LoadFile("b.txt", b, size, 0), 0);
    // After the big buffer is released, two pooled loads get exactly the original two addresses,
    // so neither the third-file buffer nor the big one joined the pool.
    EXPECT_EQ((std::set<uint8_t*>{a, b}), pool) << "both pool buffers are free again";
    locator.ReleaseBuffer(a);
    locator.ReleaseBuffer(b);

    uint8_t* plain = nullptr;
    // plain 1 asks for a buffer outside the pool even though both pool buffers are free.
    ASSERT_EQ(locator.LoadFile("a.txt", plain, size, 1), 0);
    EXPECT_EQ(pool.count(plain), 0u);
    locator.ReleaseBuffer(plain);
    // Releasing a null pointer is accepted without effect on the test.
    locator.ReleaseBuffer(nullptr);
}

TEST(FileLocator, StoresSearchFoldersWithASeparator) {
    struct Case { const char* added; std::vector<std::string> stored; };
    // A trailing '/' or '\\' is kept as given, a name without one gets '\\' appended, and an empty
    // name stores nothing.
    const Case cases[] = {{"data/", {"data/"}}, {"data", {"data\\"}}, {"data\\", {"data\\"}}, {"", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.added);
        CZPH_FileLocator locator;
        locator.AddSearchDir(c.added);
        EXPECT_EQ(locator.SearchDirs(), c.stored);
    }
}

// Files are written with b before a, yet the stored list has a and its deeper folder before b.
TEST(FileLocator, SearchTreeAddsEachFolderBeforeTheFoldersBelowIt) {
    WorkFolder folder;
    folder.Write("tree/b/file.txt", "b");
    folder.Write("tree/a/deep/file.txt", "deep");
    folder.Write("tree/a/file.txt", "a");
    CZPH_FileLocator locator;
    locator.AddSearchTree("tree");
    EXPECT_EQ(locator.SearchDirs(),
              (std::vector<std::string>{"tree\\", "tree\\a\\", "tree\\a\\deep\\", "tree\\b\\"}));
    // The root has no file.txt, so the first stored folder that has one, tree\\a\\, wins over the
    // deeper one.
    EXPECT_EQ(Load(locator, "FILE.TXT"), "a");
}

// SearchDirIniText builds the ini from a folder list and a tree list; each tree is expanded
// through its subfolders like AddSearchTree.
TEST(FileLocator, ReadsSearchFoldersFromTheIniFile) {
    struct Case { const char* what; std::vector<std::string> dirs, trees; std::vector<std::string> stored; };
    const std::vector<Case> cases = {
        {"folders then trees", {"one", "two/"}, {"tree"}, {"one\\", "two/", "tree\\", "tree\\sub\\"}},
        {"NONE ends the folders", {"one", "NONE", "three"}, {}, {"one\\"}},
        {"none at all", {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorkFolder folder;
        folder.MakeFolder("tree/sub");
        folder.Write("searchdir.ini", datagen::SearchDirIniText(c.dirs, c.trees));
        CZPH_FileLocator locator;
        // The path is joined with a backslash onto the work folder.
        locator.ReadSearchPaths((folder.Path() + "\\searchdir.ini").c_str());
        EXPECT_EQ(locator.SearchDirs(), c.stored);
    }
    CZPH_FileLocator locator;
    // A missing ini file leaves the locator with no search folders and no error surfaced.
    locator.ReadSearchPaths("/nonexistent/searchdir.ini");
    EXPECT_TRUE(locator.SearchDirs().empty());
}

TEST(FileLocator, ExecutableResourcesAreNeverFound) {
    CZPH_FileLocator locator;
    // data and size start as non-null junk and 7 so the checks prove both outputs are cleared on
    // failure.
    uint8_t* data = reinterpret_cast<uint8_t*>(&locator);
    uint32_t size = 7;
    for (const char* type : {"MODEL", "SHADER"}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(locator.LoadResourceData(nullptr, type, "HUMAN", data, size, 1), plat::E_FAIL);
        EXPECT_EQ(data, nullptr);
        EXPECT_EQ(size, 0u);
    }
}

} // namespace
