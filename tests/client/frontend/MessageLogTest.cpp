/*
 * Checks how the message log names its files, what it writes in 8-bit and UTF-16 mode (header,
 * stamped lines, footer), how it cuts long lines, and when it refuses to open or write. Each test
 * fixes the clock through SetTimeSource, so every file name and every line carries the same stamp.
 * Each test also works in a freshly made logs folder under the working directory.
 */
#include "client/frontend/MessageLog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

// 31 December 2005, 23:59:59 local time.
std::tm NewYearsEve() {
    std::tm t{};
    // tm_year counts from 1900 and tm_mon counts from 0, so 105 and 11, with the other fields,
    // give the 12_31_05 23_59_59 stamp that kStamp holds.
    t.tm_year = 105;
    t.tm_mon = 11;
    t.tm_mday = 31;
    t.tm_hour = 23;
    t.tm_min = 59;
    t.tm_sec = 59;
    return t;
}

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Follows each char with a zero byte, so "ab" becomes a, 0, b, 0; this matches UTF-16
// little-endian only for characters below 0x80.
std::string Utf16(const std::string& ascii) {
    std::string out;
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

class MessageLogTest : public testing::Test {
protected:
    void SetUp() override {
        // Removing and remaking the folder means a file left by an earlier test or run cannot make
        // a later check pass.
        fs::remove_all("logs");
        fs::create_directory("logs");
        log.SetTimeSource(NewYearsEve);
    }
    void TearDown() override { fs::remove_all("logs"); }
    CMVL_MessageLog log;
};

// The file-name form of the fixed time; the lines inside a file use 12/31/05 23:59:59 instead, as
// the expected texts show.
const char* kStamp = "12_31_05 23_59_59";

} // namespace

TEST_F(MessageLogTest, FileNamesFollowFolderBaseNameDateAndTime) {
    const struct { const char* what; const char* folder; const char* base; const char* ext; std::string path; } cases[] = {
        {"defaults in the working folder", nullptr, nullptr, nullptr, std::string("MessageLog - ") + kStamp + ".txt"},
        {"empty folder and name", "", "", "", std::string("MessageLog - ") + kStamp + ".txt"},
        {"folder without a separator", "logs", "ChatLog", nullptr, std::string("logs/ChatLog - ") + kStamp + ".txt"},
        {"folder with a backslash", "logs\\", "Chat", ".log", std::string("logs/Chat - ") + kStamp + ".log"},
        {"relative folder with backslashes", ".\\logs", nullptr, nullptr, std::string("logs/MessageLog - ") + kStamp + ".txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CMVL_MessageLog named;
        named.SetTimeSource(NewYearsEve);
        named.SetName(c.base, c.ext);
        // Close gives 0 here after a good Open, and it gives 0 again below on a log that is
        // already closed, so these tests only check it for 0.
        ASSERT_EQ(named.Open(0, c.folder), 1);
        EXPECT_EQ(named.Close(), 0);
        EXPECT_TRUE(fs::exists(c.path));
        fs::remove(c.path);
    }
}

TEST_F(MessageLogTest, EightBitLogHoldsStampedLinesInTheSystemCodePage) {
    log.SetName("Chat", nullptr);
    ASSERT_EQ(log.Open(0, "logs"), 1);
    // The length counts UTF-16 units: "Hello café" is ten, and é comes out as one byte in the
    // system code page.
    EXPECT_EQ(log.WriteLine(u"Hello café", 10), 1);
    EXPECT_EQ(log.WriteLine(u"你好", 2), 1);          // not in the system page
    EXPECT_EQ(log.Close(), 0);
    // The header names the stamp, each line gets the stamp and " :: " in front and CRLF after it,
    // and Close adds a blank line and "Log ended".
    EXPECT_EQ(ReadAll(std::string("logs/Chat - ") + kStamp + ".txt"),
              "Log started at 12_31_05 on 23_59_59\r\n"
              "12/31/05 23:59:59 :: Hello caf\xE9\r\n"
              "12/31/05 23:59:59 :: ??\r\n"
              "\r\nLog ended\r\n");
}

TEST_F(MessageLogTest, Utf16LogKeepsTheTextUnchanged) {
    ASSERT_EQ(log.Open(1, "logs"), 1);
    EXPECT_EQ(log.WriteLine(u"你好", 2), 1);
    log.Close();
    // Mode 1 starts with a byte order mark and writes the header, lines and footer as UTF-16,
    // copying the line's own units unchanged.
    const std::string expected = std::string("\xFF\xFE") + Utf16("Log started at 12_31_05 on 23_59_59\r\n") +
                                 Utf16("12/31/05 23:59:59 :: ") + std::string("\x60\x4F\x7D\x59", 4) + Utf16("\r\n") +
                                 Utf16("\r\nLog ended\r\n");
    EXPECT_EQ(ReadAll(std::string("logs/MessageLog - ") + kStamp + ".txt"), expected);
}

TEST_F(MessageLogTest, LongLinesAreCutOnlyInEightBitLogs) {
    const std::u16string line(300, u'a');
    const std::string prefix = "12/31/05 23:59:59 :: ";
    // 8-bit mode keeps 254 of the 300 units after the prefix, while UTF-16 mode keeps all 300.
    const struct { const char* what; uint32_t mode; std::string written; } cases[] = {
        {"8-bit", 0, prefix + std::string(254, 'a') + "\r\n"},
        {"UTF-16", 1, Utf16(prefix + std::string(300, 'a') + "\r\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CMVL_MessageLog cut;
        cut.SetTimeSource(NewYearsEve);
        ASSERT_EQ(cut.Open(c.mode, "logs"), 1);
        EXPECT_EQ(cut.WriteLine(line.data(), static_cast<uint32_t>(line.size())), 1);
        cut.Close();
        const std::string file = ReadAll(std::string("logs/MessageLog - ") + kStamp + ".txt");
        const std::string closing = c.mode == 1 ? Utf16("\r\nLog ended\r\n") : "\r\nLog ended\r\n";
        ASSERT_GE(file.size(), c.written.size() + closing.size());
        // Only the text just before the closing lines is compared, so the header takes no part in
        // the check.
        EXPECT_EQ(file.substr(file.size() - closing.size() - c.written.size(), c.written.size()), c.written);
    }
}

TEST_F(MessageLogTest, OpenTwiceClosedWritesAndUncreatableFiles) {
    ASSERT_EQ(log.Open(0, "logs"), 1);
    // A second Open while a file is open fails and leaves the first file in use, which is why the
    // next line still lands in logs.
    EXPECT_EQ(log.Open(0, "elsewhere"), 0);          // the first file stays open
    EXPECT_TRUE(log.IsOpen());
    EXPECT_EQ(log.WriteLine(u"still here", 10), 1);
    log.Close();
    EXPECT_NE(ReadAll(std::string("logs/MessageLog - ") + kStamp + ".txt").find("still here"), std::string::npos);
    EXPECT_FALSE(fs::exists("elsewhere"));

    // Once the log is closed, WriteLine returns 0 and writes nothing; a folder that does not exist
    // makes Open fail and leaves the log closed.
    EXPECT_EQ(log.WriteLine(u"lost", 4), 0);
    EXPECT_EQ(log.Close(), 0);
    EXPECT_EQ(log.Open(0, "no\\such\\folder"), 0);
    EXPECT_FALSE(log.IsOpen());
    EXPECT_EQ(log.WriteLine(u"lost", 4), 0);
}
