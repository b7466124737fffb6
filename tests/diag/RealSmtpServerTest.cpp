// The threaded mail job against a real SMTP server (aiosmtpd) that the test starts on a loopback address
// of its own; Python's email package splits what arrived, and the test compares it with what was sent.
#include "MailSink.h"
#include "MailTestSupport.h"

#include "diag/MVL_BugReportMail.h"
#include "platform/net/Winsock.h"
#include "tests/support/TempFolder.h"
#include "tools/datagen/JpegWriter.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Collects the field names of the top-level header lines, in order, from the sink's LF-separated
// header text; a name is everything before the first ": " of its line.
std::vector<std::string> HeaderNames(const std::string& headers) {
    std::vector<std::string> names;
    size_t pos = 0;
    while (pos < headers.size()) {
        const size_t end = headers.find('\n', pos);
        const std::string line = headers.substr(pos, end - pos);
        // Lines starting with a blank or tab continue the field above (a folded value such as a
        // boundary parameter), so they add no name.
        if (!line.empty() && line[0] != ' ' && line[0] != '\t' && line.find(": ") != std::string::npos)
            names.push_back(line.substr(0, line.find(": ")));
        // With no LF left, the last line was taken to the end of the text, and pos jumps past it
        // to end the loop.
        pos = end == std::string::npos ? headers.size() : end + 1;
    }
    return names;
}

} // namespace

TEST(RealSmtpServer, ThreadedJobMailsEveryReadableAttachmentByteForByte) {
    MailSink sink("127.0.0.51");
    ASSERT_TRUE(sink.Accepting());
    WorkFolder folder;
    // The LF-only text is expected to travel as base64 and the CR LF text as 7bit, so only the
    // second sends its dot lines as they stand and relies on dot doubling to keep a lone "." line
    // from ending DATA early.
    const std::string lfText = ".starts with a dot\nplain line\n.\n..two dots\nlast line without end";
    const std::string crlfText = ".dot first\r\nsecond\r\n.\r\n";
    std::vector<uint8_t> rgb(16 * 8 * 3);
    // 16 by 8 pixels of three bytes give 384 values; i * 7 is cut to its low byte, so the pattern
    // is the same on every run.
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 7);
    const std::vector<uint8_t> jpeg = datagen::JpegBytes(16, 8, rgb, 80);
    ASSERT_FALSE(jpeg.empty());
    // A fixed seed gives the same 5000 bytes every run; each 32-bit draw keeps only its low byte.
    std::mt19937 random(7);
    std::string binary(5000, '\0');
    for (char& c : binary) c = static_cast<char>(random());
    folder.Write("lf.txt", lfText);
    folder.Write("crlf.txt", crlfText);
    folder.Write("shot.jpg", jpeg);
    folder.Write("random.bin", binary);
    // A zero-byte file must still become a part of its own, with empty content.
    folder.Write("empty.txt", std::string());

    CMVL_BugReportMail job;
    job.SetServer("127.0.0.51");
    job.SetPort(sink.Port());
    job.SetReplyTimeout(10);
    job.SetAddresses("player@example.org", "bugs@example.org", "Bug Report Session ID 00000001");
    job.AppendBodyLine("Player-initiated bug report", 1);
    job.AppendBodyLine("===", 1);
    // gone.txt is never written, so reading it fails; the mail goes without it and the failure
    // shows up as a warning in the log.
    for (const char* name : {"lf.txt", "crlf.txt", "shot.jpg", "gone.txt", "random.bin", "empty.txt"})
        job.AddAttachment(name);
    ASSERT_EQ(job.Send(1), 1);
    // This server cannot be held, so a status may pass before the test looks (the scripted tests show each in
    // turn): what is seen rises through sending (1) and connected (2) and ends sent (3).
    const std::vector<int32_t> seen = StatusesUntilDone(job);
    ASSERT_FALSE(seen.empty());
    // adjacent_find with greater_equal finds the first pair that does not rise, so passing means
    // every status is higher than the one before: {1, 3} passes, {2, 2} fails.
    EXPECT_EQ(seen.back(), CMVL_BugReportMail::kStatusSent);
    EXPECT_TRUE(std::adjacent_find(seen.begin(), seen.end(), std::greater_equal<int32_t>()) == seen.end() &&
                seen.front() >= 1)
        << "statuses out of order";

    // The envelope holds the bare addresses given to SetAddresses, sender first, without the angle
    // brackets the header fields carry.
    EXPECT_EQ(sink.Read("mail0/envelope.txt"), "player@example.org\nbugs@example.org\n");
    const std::string headers = sink.Read("mail0/headers.txt");
    const std::vector<std::string> names = {"From", "To", "Subject", "Date", "Importance", "X-Mailer",
                                            "X-MSMail-Priority", "X-Priority", "MIME-Version", "Content-Type"};
    // Vector equality checks order and count too, so a missing, extra or repeated field fails.
    EXPECT_EQ(HeaderNames(headers), names);
    EXPECT_NE(headers.find("From: <player@example.org>\n"), std::string::npos);
    EXPECT_NE(headers.find("To: <bugs@example.org>\n"), std::string::npos);
    EXPECT_NE(headers.find("Subject: Bug Report Session ID 00000001\n"), std::string::npos);
    EXPECT_NE(headers.find("X-Mailer: ATL CSmtp Class Mailer\n"), std::string::npos);

    const std::string raw = sink.Read("mail0/raw.eml");
    const size_t at = raw.find("boundary=\"");
    ASSERT_NE(at, std::string::npos);
    // "boundary=\"" is 10 characters, so at + 10 is the first character of the value and the
    // length runs up to the closing quote.
    const std::string boundary = raw.substr(at + 10, raw.find('"', at + 10) - at - 10);
    // rfind(prefix, 0) == 0 is a starts-with test; the rest of the boundary follows the clock, so
    // only the fixed prefix is checked.
    EXPECT_EQ(boundary.rfind("CSmtpMsgPart123X456_000_", 0), 0u);
    // The closing delimiter, with its trailing "--", must appear after the last part.
    EXPECT_NE(raw.find("\r\n--" + boundary + "--\r\n"), std::string::npos);

    // The body and five attachments; the missing file is left out.
    EXPECT_EQ(sink.Read("mail0/part0.bin").rfind("Player-initiated bug report\r\n===\r\n", 0), 0u);
    struct Part { const char* name; std::string bytes; const char* type; const char* encoding; };
    const Part parts[] = {
        {"lf.txt", lfText, "text/plain", "base64"},
        {"crlf.txt", crlfText, "text/plain", "7bit"},
        {"shot.jpg", std::string(jpeg.begin(), jpeg.end()), "image/jpeg", "base64"},
        {"random.bin", binary, "application/octet-stream", "base64"},
        {"empty.txt", "", "text/plain", "7bit"},
    };
    for (size_t i = 0; i < std::size(parts); ++i) {
        const Part& p = parts[i];
        SCOPED_TRACE(p.name);
        // Part 0 is the body, so attachments start at 1; with gone.txt left out, random.bin is
        // part 4 and empty.txt part 5.
        const std::string index = std::to_string(i + 1);
        // The sink stores each part after undoing its transfer encoding, so the bytes must equal
        // the file exactly.
        EXPECT_EQ(sink.Read("mail0/part" + index + ".bin"), p.bytes);
        const std::string partHeaders = sink.Read("mail0/part" + index + ".txt");
        EXPECT_NE(partHeaders.find(std::string("Content-Type: ") + p.type + ";"), std::string::npos) << partHeaders;
        EXPECT_NE(partHeaders.find(std::string("name=\"") + p.name + "\""), std::string::npos) << partHeaders;
        EXPECT_NE(partHeaders.find(std::string("Content-Transfer-Encoding: ") + p.encoding + "\n"), std::string::npos);
        EXPECT_NE(partHeaders.find(std::string("filename=") + p.name + "\n"), std::string::npos) << partHeaders;
    }
    // No sixth part: the unreadable file left no empty placeholder behind.
    EXPECT_FALSE(sink.Exists("mail0/part6.bin"));

    // The job is stopped before the log is read, and by then the log must hold its END line.
    job.Stop();
    const std::string log = folder.Read("MVBugLog.txt");
    EXPECT_NE(log.find("\n-----===== LOG START "), std::string::npos);
    EXPECT_NE(log.find(" :: CmdRes :: val= 220 , str= \""), std::string::npos) << log;
    EXPECT_NE(log.find(" :: Warn :: val= 0 , str= \"CSmtpMessage:: Failed to read attachment \"gone.txt\", error code 2 (2)\n\""),
              std::string::npos)
        << log;
    // 250 is the server's answer to the message data; the 221 checked next answers QUIT.
    EXPECT_NE(log.find(" :: CmdRes :: val= 250 , str= \"250 Message accepted for delivery\"\n"), std::string::npos);
    EXPECT_NE(log.find(" :: CmdRes :: val= 221 , str= \""), std::string::npos);
    EXPECT_NE(log.find("\n-----===== LOG END "), std::string::npos);
}
