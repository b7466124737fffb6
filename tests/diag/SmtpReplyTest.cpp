/*
 * Tests how CSmtpReply gathers a server reply from pieces: Add returns true once a line whose
 * fourth character is not a dash has ended, with CR LF or a bare LF, and Code is -1 when the first
 * three characters are not digits.
 */
#include "diag/SmtpReply.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(SmtpReply, WholeAtTheFirstLineThatDoesNotGoOn) {
    struct Case { const char* what; std::vector<std::string> pieces; bool whole; const char* text; int32_t code; };
    // The text keeps inner line ends but drops the last one; bytes after the complete reply are
    // not part of it, and a dash after a non-numeric start does not keep the reply open.
    const Case cases[] = {
        {"one line", {"250 ok\r\n"}, true, "250 ok", 250},
        {"bare code", {"354\r\n"}, true, "354", 354},
        {"LF only", {"221 bye\n"}, true, "221 bye", 221},
        {"continued lines", {"250-a\r\n250-b\r\n250 c\r\n"}, true, "250-a\r\n250-b\r\n250 c", 250},
        {"split code", {"2", "50 o", "k\r", "\n"}, true, "250 ok", 250},
        {"split continuation", {"250-", "a\r\n", "250 b\r\n"}, true, "250-a\r\n250 b", 250},
        {"no line end yet", {"250 ok"}, false, "", -1},
        {"last line still missing", {"250-a\r\n"}, false, "", -1},
        {"garbage code", {"hello\r\n"}, true, "hello", -1},
        {"short garbage", {"25\r\n"}, true, "25", -1},
        {"empty line", {"\r\n"}, true, "", -1},
        {"bytes after the reply", {"250 ok\r\n250 next\r\n"}, true, "250 ok", 250},
        {"dash after garbage", {"ab-c\r\n"}, true, "ab-c", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSmtpReply reply;
        bool whole = false;
        for (const std::string& piece : c.pieces) whole = reply.Add(piece.data(), piece.size());
        EXPECT_EQ(whole, c.whole);
        EXPECT_EQ(reply.Text(), c.text);
        EXPECT_EQ(reply.Code(), c.code);
    }
}

// 1100 bytes without a line end fill the buffer; once Room is 0, a later CR LF is not taken.
TEST(SmtpReply, TakesNoMoreThanItsBuffer) {
    CSmtpReply reply;
    const std::string long1100(1100, 'x');
    EXPECT_FALSE(reply.Add(long1100.data(), long1100.size()));
    EXPECT_EQ(reply.Room(), 0u);
    EXPECT_FALSE(reply.Add("\r\n", 2)) << "a full buffer without a line end is never a reply";
    EXPECT_EQ(reply.Code(), -1);
}
