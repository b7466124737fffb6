/*
 * Checks the plat file functions against a real folder: each test makes a TempFolder, lays out
 * files under their on-disk spelling, calls the Win32-named functions with backslash paths in
 * another letter case, and compares the results with what is on disk. ResolvePath is checked
 * directly, and the other calls are expected to resolve their paths the same way, so a name
 * spelled in any case reaches the one file. Many checks read GetLastError right after a call,
 * including after successes, which the tests expect to set it too. ListAll drains a wildcard
 * search into a list in the order the search hands out names.
 */
#include "platform/core/Files.h"
#include "platform/core/LastError.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

using namespace plat;

namespace {

// Returns every name the search yields, in its order, or an empty list when the first call fails;
// the check after the loop makes sure the search stopped because the names ran out and not on some
// other error.
std::vector<std::string> ListAll(const std::string& pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA(pattern.c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) return names;
    do names.push_back(data.cFileName);
    while (FindNextFileA(search, &data));
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(search));
    return names;
}

} // namespace

TEST(Files, ResolvesEachComponentWithoutCase) {
    TempFolder tmp;
    tmp.Write("Shaders/alpha.ush", "x");
    tmp.Write("data/Sub/File.TXT", "x");
    struct Case { const char* what; std::string name; std::string expected; };
    // Existing components take the disk spelling while missing ones are kept as given: for
    // Data\Gone\Deep.TXT, Data matches the folder data, Gone matches nothing there, so Gone and
    // Deep.TXT are left alone and the result is data/Gone/Deep.TXT.
    const Case cases[] = {
        {"backslashes and other case", "Shaders\\Alpha.USH", "Shaders/alpha.ush"},
        {"dot folder first", ".\\SHADERS\\ALPHA.ush", "Shaders/alpha.ush"},
        {"mixed separators", "DATA/sub\\file.txt", "data/Sub/File.TXT"},
        {"doubled separators", "data\\\\SUB//file.txt", "data/Sub/File.TXT"},
        {"missing last component keeps its case", "shaders\\New.Shd", "Shaders/New.Shd"},
        {"missing folder keeps the rest as given", "Data\\Gone\\Deep.TXT", "data/Gone/Deep.TXT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Win joins with a backslash and Unix with a slash, so each expected value also checks
        // that separators become slashes and that the dot folder and doubled separators disappear.
        EXPECT_EQ(ResolvePath(tmp.Win(c.name).c_str()), tmp.Unix(c.expected));
    }
    // An empty name is expected to resolve to an empty string.
    EXPECT_EQ(ResolvePath(""), "");
}

TEST(Files, PrefersTheExactNameAmongNamesThatDifferInCase) {
    TempFolder tmp;
    tmp.Write("Readme.txt", "1");
    tmp.Write("README.txt", "2");
    // The exact spelling wins when it exists; otherwise one of the case variants is chosen, as the
    // next line expects.
    EXPECT_EQ(ResolvePath(tmp.Win("Readme.txt").c_str()), tmp.Unix("Readme.txt"));
    EXPECT_EQ(ResolvePath(tmp.Win("readme.TXT").c_str()), tmp.Unix("README.txt"));   // lowest in byte order
}

TEST(Files, CreateFileFollowsTheDisposition) {
    struct Case { const char* what; bool exists; DWORD disposition; bool opens; DWORD error; std::string after; };
    // after is the content read back: old where the file was kept, empty where it was created or
    // cut; error is the last error even on success, with ERROR_ALREADY_EXISTS reported when
    // CREATE_ALWAYS or OPEN_ALWAYS meets a present file.
    const Case cases[] = {
        {"open existing, present", true, OPEN_EXISTING, true, ERROR_SUCCESS, "old"},
        {"open existing, missing", false, OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND, ""},
        {"create new, missing", false, CREATE_NEW, true, ERROR_SUCCESS, ""},
        {"create new, present", true, CREATE_NEW, false, ERROR_FILE_EXISTS, "old"},
        {"create always, present", true, CREATE_ALWAYS, true, ERROR_ALREADY_EXISTS, ""},
        {"create always, missing", false, CREATE_ALWAYS, true, ERROR_SUCCESS, ""},
        {"open always, present", true, OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS, "old"},
        {"open always, missing", false, OPEN_ALWAYS, true, ERROR_SUCCESS, ""},
        {"truncate existing, present", true, TRUNCATE_EXISTING, true, ERROR_SUCCESS, ""},
        {"truncate existing, missing", false, TRUNCATE_EXISTING, false, ERROR_FILE_NOT_FOUND, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder per case, so a file made by one disposition never carries over into the
        // next case.
        TempFolder tmp;
        if (c.exists) tmp.Write("Save.DAT", "old");
        // The file is written as Save.DAT but opened as save.dat, so every case also goes through
        // case resolution; share mode 0 asks for no sharing.
        HANDLE h = CreateFileA(tmp.Win("save.dat").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, c.disposition,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_EQ(GetLastError(), c.error);
        EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens);
        if (h != INVALID_HANDLE_VALUE) {
            EXPECT_TRUE(CloseHandle(h));
        }
        // A present file keeps its disk name Save.DAT, while a file created here takes the
        // spelling given to CreateFileA, save.dat; reading a missing file yields an empty string,
        // which is what the failing cases expect.
        EXPECT_EQ(tmp.Read(c.exists ? "Save.DAT" : "save.dat"), c.after);
    }
}

TEST(Files, WritesReadsSeeksAndSizes) {
    TempFolder tmp;
    HANDLE h = CreateFileA(tmp.Win("Log.bin").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    EXPECT_TRUE(WriteFile(h, "abcdef", 6, &n, nullptr));
    EXPECT_EQ(n, 6u);
    EXPECT_FALSE(ReadFile(h, nullptr, 0, &n, nullptr));      // opened for writing only
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(CloseHandle(h));

    // Reopened under another case, so the size and reads below reach the file just written.
    h = CreateFileA(tmp.Win("LOG.BIN").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // Set to a non-zero value first so the check below proves GetFileSize wrote the high part.
    DWORD high = 7;
    EXPECT_EQ(GetFileSize(h, &high), 6u);
    EXPECT_EQ(high, 0u);
    // From the end of the 6-byte file, -2 lands at 4, which is the position returned.
    EXPECT_EQ(SetFilePointer(h, -2, nullptr, FILE_END), 4u);
    char buf[8] = {};
    EXPECT_TRUE(ReadFile(h, buf, 8, &n, nullptr));           // a short read at the end still succeeds
    EXPECT_EQ(std::string(buf, n), "ef");
    // At the end a read still succeeds, with zero bytes.
    EXPECT_TRUE(ReadFile(h, buf, 8, &n, nullptr));
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(SetFilePointer(h, 1, nullptr, FILE_BEGIN), 1u);
    EXPECT_EQ(SetFilePointer(h, 2, nullptr, FILE_CURRENT), 3u);
    // From position 3, -4 would give -1, so the seek fails with ERROR_NEGATIVE_SEEK instead of
    // stopping at 0.
    EXPECT_EQ(SetFilePointer(h, -4, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
    EXPECT_TRUE(ReadFile(h, buf, 1, &n, nullptr));           // the failed seek left the position alone
    EXPECT_EQ(buf[0], 'd');
    LONG high2 = 0;
    EXPECT_EQ(SetFilePointer(h, 5, &high2, FILE_BEGIN), 5u);   // with a high part: a 64-bit position
    EXPECT_EQ(high2, 0);
    high2 = -1;
    // With high2 set to -1, the low part -1 and the high part join into the 64-bit offset -1, so
    // from the end of 6 bytes the position is 5 and the high part comes back as 0.
    EXPECT_EQ(SetFilePointer(h, -1, &high2, FILE_END), 5u);
    EXPECT_EQ(high2, 0);
    EXPECT_TRUE(CloseHandle(h));
}

TEST(Files, RefusesClosedAndForgedHandles) {
    TempFolder tmp;
    tmp.Write("a.txt", "a");
    HANDLE h = CreateFileA(tmp.Win("a.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_TRUE(CloseHandle(h));
    char c;
    // n starts at 5 so the check below proves that a failed read sets the count to zero.
    DWORD n = 5;
    EXPECT_FALSE(ReadFile(h, &c, 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(n, 0u);
    // Closing a second time fails, as does closing INVALID_HANDLE_VALUE, and a null handle gives
    // INVALID_FILE_SIZE.
    EXPECT_FALSE(CloseHandle(h));
    EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
    EXPECT_EQ(GetFileSize(nullptr, nullptr), INVALID_FILE_SIZE);
}

TEST(Files, ExistenceOnlyOpenTellsPresentFromMissing) {
    TempFolder tmp;
    tmp.Write("QPatch.exe", "x");
    tmp.Write("Folder/x", "x");
    // A folder opened as a file is refused with ERROR_ACCESS_DENIED, while a missing folder on the
    // way gives ERROR_PATH_NOT_FOUND rather than ERROR_FILE_NOT_FOUND.
    struct Case { const char* what; std::string name; bool opens; DWORD error; };
    const Case cases[] = {
        {"present file in other case", ".\\qpatch.exe", true, ERROR_SUCCESS},
        {"missing file", "UpdateClient.exe", false, ERROR_FILE_NOT_FOUND},
        {"missing folder", "nowhere\\qpatch.exe", false, ERROR_PATH_NOT_FOUND},
        {"a folder is not a file", "folder", false, ERROR_ACCESS_DENIED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Access 0 asks for neither reading nor writing: the open only tells whether the file is
        // there.
        HANDLE h = CreateFileA(tmp.Win(c.name).c_str(), 0, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens);
        if (h == INVALID_HANDLE_VALUE) {
            EXPECT_EQ(GetLastError(), c.error);
            continue;
        }
        char byte;
        DWORD n;
        // With no read access granted, even a one-byte read is expected to fail.
        EXPECT_FALSE(ReadFile(h, &byte, 1, &n, nullptr));
        EXPECT_TRUE(CloseHandle(h));
    }
}

TEST(Files, MovesDeletesAndMakesFolders) {
    TempFolder tmp;
    tmp.Write("PDAT1.DAT", "player");
    tmp.Write("a.UI", "layout");
    EXPECT_TRUE(CreateDirectoryA(tmp.Win("userdata").c_str(), nullptr));
    // userdata already exists, and a name that differs only in case counts as the same folder.
    EXPECT_FALSE(CreateDirectoryA(tmp.Win("UserData").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    // The folder a does not exist, so its child b cannot be made.
    EXPECT_FALSE(CreateDirectoryA(tmp.Win("a\\b").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

    // The destination folder resolves from USERDATA to userdata while the new last component keeps
    // the spelling given, PDAT1.DAT.
    EXPECT_TRUE(MoveFileA(tmp.Win("pdat1.dat").c_str(), tmp.Win("USERDATA\\PDAT1.DAT").c_str()));
    EXPECT_EQ(tmp.Read("userdata/PDAT1.DAT"), "player");
    EXPECT_FALSE(tmp.Exists("PDAT1.DAT"));

    tmp.Write("userdata/a.UI", "newer");
    // a.ui and userdata\a.ui both resolve to existing files and MoveFileA will not overwrite, so
    // both keep their contents.
    EXPECT_FALSE(MoveFileA(tmp.Win("a.ui").c_str(), tmp.Win("userdata\\a.ui").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(tmp.Read("a.UI"), "layout");
    EXPECT_EQ(tmp.Read("userdata/a.UI"), "newer");
    EXPECT_FALSE(MoveFileA(tmp.Win("gone").c_str(), tmp.Win("there").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    EXPECT_TRUE(DeleteFileA(tmp.Win("A.ui").c_str()));
    EXPECT_FALSE(tmp.Exists("a.UI"));
    EXPECT_FALSE(DeleteFileA(tmp.Win("A.ui").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // DeleteFileA does not remove folders.
    EXPECT_FALSE(DeleteFileA(tmp.Win("userdata").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST(Files, FindsEntriesByWildcardWithoutCase) {
    TempFolder tmp;
    tmp.Write("PDAT1.DAT", "123");
    tmp.Write("a.UI", "");
    tmp.Write("gnames", "");
    tmp.Write("pdat.txt", "");
    tmp.Write("UserData/x", "");
    struct Case { const char* what; std::string pattern; std::vector<std::string> names; };
    // Expected lists are in case-insensitive order with . and .. first: pdat.txt comes before
    // PDAT1.DAT because '.' sorts before '1'. p?at?.* rejects pdat.txt because p?at? uses up
    // pdat., leaving txt with no dot for .* to match.
    const Case cases[] = {
        {"everything", "*.*", {".", "..", "a.UI", "gnames", "pdat.txt", "PDAT1.DAT", "UserData"}},
        {"star alone", "*", {".", "..", "a.UI", "gnames", "pdat.txt", "PDAT1.DAT", "UserData"}},
        {"extension without case", "*.dat", {"PDAT1.DAT"}},
        {"question marks", "p?at?.*", {"PDAT1.DAT"}},
        {"dot star matches no extension", "gnames.*", {"gnames"}},
        {"plain name", "USERDATA", {"UserData"}},
        {"in a folder named in other case", "userdata\\*", {".", "..", "x"}},
        {"nothing", "*.zip", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ListAll(tmp.Win(c.pattern)), c.names);
    }

    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA(tmp.Win("pdat1.*").c_str(), &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // FindFirstFileA fills in the size and attributes of the first match: PDAT1.DAT holds the 3
    // bytes written above.
    EXPECT_EQ(data.nFileSizeLow, 3u);
    EXPECT_EQ(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    FindClose(h);
    h = FindFirstFileA(tmp.Win("userdata").c_str(), &data);
    EXPECT_NE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    FindClose(h);

    // A pattern that matches nothing fails at once with ERROR_FILE_NOT_FOUND, and one under a
    // missing folder fails with ERROR_PATH_NOT_FOUND.
    EXPECT_EQ(FindFirstFileA(tmp.Win("*.zip").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(FindFirstFileA(tmp.Win("nowhere\\*.*").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST(Files, WholeFileHelpers) {
    TempFolder tmp;
    // Starts non-empty so the failed read below is seen to clear the vector.
    std::vector<uint8_t> bytes{1, 2, 3};
    EXPECT_FALSE(ReadWholeFile(tmp.Win("missing").c_str(), bytes));
    EXPECT_TRUE(bytes.empty());

    EXPECT_TRUE(WriteFileReplacing(tmp.Win("Cache.DAT").c_str(), std::vector<uint8_t>{'o', 'l', 'd'}));
    // The mode is set through the on-disk name, to check that replacing the file keeps it.
    chmod(tmp.Unix("Cache.DAT").c_str(), 0640);
    // cache.dat resolves to the existing Cache.DAT, so the file is replaced under its old name
    // instead of gaining a second one.
    EXPECT_TRUE(WriteFileReplacing(tmp.Win("cache.dat").c_str(), std::vector<uint8_t>{'n', 'e', 'w', '!'}));
    EXPECT_TRUE(ReadWholeFile(tmp.Win("CACHE.dat").c_str(), bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "new!");
    struct stat st;
    ASSERT_EQ(stat(tmp.Unix("Cache.DAT").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);                    // the replaced file keeps its permissions
    EXPECT_EQ(ListAll(tmp.Win("*.*")), (std::vector<std::string>{".", "..", "Cache.DAT"}));   // no temporary left

    // While read-only, the replace is refused and the old content stays; setting
    // FILE_ATTRIBUTE_ARCHIVE alone clears read-only and lets the next write through.
    EXPECT_TRUE(SetFileAttributesA(tmp.Win("cache.DAT").c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(WriteFileReplacing(tmp.Win("cache.dat").c_str(), "x", 1));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(tmp.Read("Cache.DAT"), "new!");
    EXPECT_TRUE(SetFileAttributesA(tmp.Win("cache.DAT").c_str(), FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_TRUE(WriteFileReplacing(tmp.Win("cache.dat").c_str(), "x", 1));
    EXPECT_EQ(tmp.Read("Cache.DAT"), "x");
    EXPECT_FALSE(SetFileAttributesA(tmp.Win("other").c_str(), FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    // The folder must already exist; WriteFileReplacing does not create it.
    EXPECT_FALSE(WriteFileReplacing(tmp.Win("nowhere\\x").c_str(), "x", 1));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST(Files, OpenFileResolvesLikeTheRest) {
    TempFolder tmp;
    // OpenFile returns a stdio stream; the file written as IMELog.txt is found again as
    // imelog.TXT, and a missing file gives nullptr with ERROR_FILE_NOT_FOUND as the last error.
    FILE* f = OpenFile(tmp.Win("IMELog.txt").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("line\n", f);
    std::fclose(f);
    EXPECT_EQ(tmp.Read("IMELog.txt"), "line\n");
    f = OpenFile(tmp.Win("imelog.TXT").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(OpenFile(tmp.Win("none.txt").c_str(), "r"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}
