/*
 * Unit tests for the mail-building code: Base64 groups, the choice of transfer encoding from the
 * content, line wrapping, quoted-printable, the encoding name and dot doubling that Encode
 * applies, and the header fields, date and multipart layout that Build produces. Every message is
 * made at kSomeMoment while ZoneForTest sets the process zone, so Date lines compare exactly as
 * text. A DrivenClock fixes the value that ends each multipart boundary, so a clock of 0xABCDEF01
 * gives the suffix ABCDEF01. Attachments are real files in a WorkFolder, and read failures are
 * checked both on the message and on captured debug output.
 */
#include "diag/Base64.h"
#include "diag/SmtpMessage.h"

#include "platform/core/Clock.h"
#include "platform/core/DebugOutput.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// Every message here is built at this one moment, so Date lines can be compared as text.
constexpr std::time_t kSomeMoment = 1788307205;    // 2 Sep 2026 00:00:05 UTC

// The zone of the process for one test.
class ZoneForTest {
public:
    explicit ZoneForTest(const char* zone) {
        // m_had tells an unset TZ apart from one set to an empty value, so the destructor can
        // restore the same state.
        if (const char* was = std::getenv("TZ")) m_was = was, m_had = true;
        setenv("TZ", zone, 1);
        // tzset makes the C library read TZ again; without it localtime would keep the zone it had
        // already loaded.
        tzset();
    }
    ~ZoneForTest() {
        // Restoring needs tzset as well, or later tests would still see this test's zone.
        if (m_had) setenv("TZ", m_was.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    std::string m_was;
    bool m_had = false;
};

// Runs Encode on a copy of text with the given code and returns the encoded text; the encoding
// name Encode reports goes to name when one is asked for.
std::string Encoded(int32_t code, const std::string& text, std::string* name = nullptr) {
    CSmtpMessage message(kSomeMoment);
    std::string out = text;
    std::string encoding;
    message.Encode(code, out, encoding, nullptr, 0);
    if (name) *name = encoding;
    return out;
}

int32_t Chosen(const std::string& data) {
    return CSmtpMessage::ChooseEncoding(reinterpret_cast<const uint8_t*>(data.data()), data.size());
}

// Ends every line with CR LF, the last one too: {"one", "two"} gives "one\r\ntwo\r\n".
std::string Lines(std::initializer_list<std::string> lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\r\n";
    return out;
}

// The smallest message Build is given here: sender, one recipient and subject, at the fixed
// moment.
CSmtpMessage Mail() {
    CSmtpMessage m(kSomeMoment);
    m.m_sender.address = "player@example.org";
    m.m_recipient.address = "bugs@example.org";
    m.m_subject = "Bug Report";
    return m;
}

} // namespace

TEST(Base64, EncodesGroupsAndPadsTheLastOne) {
    struct Case { const char* in; const char* out; };
    // Each full group of three bytes gives four characters; a last group of one byte gives two
    // characters and "==", of two bytes three and "=", so "abcd" is four, then two, then "==".
    const Case cases[] = {{"", ""}, {"a", "YQ=="}, {"ab", "YWI="}, {"abc", "YWJj"}, {"abcd", "YWJjZA=="},
                          {"\xff\xfe\xfd", "//79"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        CBase64 b;
        b.Encode(c.in);
        EXPECT_EQ(b.GetEncoded(), c.out);
    }
}

TEST(SmtpEncoding, ChoiceFollowsTheContent) {
    struct Case { const char* what; std::string data; int32_t code; };
    // 89 printable bytes with 11 others are 89%; 84 with 9 others are 90%.
    const std::string mostlyText = Lines({std::string(40, 'a') + std::string(11, '\x01'), std::string(45, 'a')});
    // CR and LF count among the printable bytes: in the second text 80 letters and four line-end
    // bytes make the 84, against nine \x01 bytes.
    const std::string enoughText = Lines({std::string(40, 'a') + std::string(9, '\x01'), std::string(40, 'a')});
    // A line longer than 76 characters anywhere asks for quoted-printable, while exactly 76 stays
    // 7bit; a line end other than CR LF, or a zero byte, forces base64, and high bytes alone only
    // 8bit.
    const Case cases[] = {
        {"empty", "", kSmtpEncode7Bit},
        {"plain CR LF text", Lines({"one", "two"}), kSmtpEncode7Bit},
        {"no final line end", "one\r\ntwo", kSmtpEncode7Bit},
        {"high bytes", Lines({"caf\xe9 au lait, bien s\xfbr"}), kSmtpEncode8Bit},
        {"89% printable", mostlyText, kSmtpEncodeBase64},
        {"90% printable", enoughText, kSmtpEncode8Bit},
        {"first line of 77", Lines({std::string(77, 'x'), "y"}), kSmtpEncodeQuotedPrintable},
        {"last line of 77 without end", "y\r\n" + std::string(77, 'x'), kSmtpEncodeQuotedPrintable},
        {"lines of 76", Lines({std::string(76, 'x'), std::string(76, 'x')}), kSmtpEncode7Bit},
        {"LF line ends", "one\ntwo\n", kSmtpEncodeBase64},
        {"a lone CR", "one\rtwo\r\n", kSmtpEncodeBase64},
        {"a zero byte", std::string("one\0two\r\n", 9), kSmtpEncodeBase64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Chosen(c.data), c.code);
    }
}

TEST(SmtpEncoding, LinesAreWrappedAtBreakCharacters) {
    struct Case { const char* what; std::string in; std::string out; };
    const std::string a100(100, 'a');
    const std::string blankAfter80 = std::string(80, 'b') + " tail";
    const std::string words = std::string(70, 'c') + " " + std::string(20, 'd');
    // Without a break character the line is cut hard at 76, and a blank only at 80 is past the
    // limit and unused; the blank at index 70 stays at the end of the first line with the cut
    // right after it; a break that is itself the 76th character still ends the first line.
    const Case cases[] = {
        {"no break characters", a100, a100.substr(0, 76) + "\r\n" + a100.substr(76)},
        {"only blank after 80", blankAfter80, blankAfter80.substr(0, 76) + "\r\n" + blankAfter80.substr(76)},
        {"cut after the blank", words, std::string(70, 'c') + " \r\n" + std::string(20, 'd')},
        {"76th is a break", std::string(75, 'e') + "-" + "ff gg", std::string(75, 'e') + "-\r\nff gg"},
        {"lone CR becomes CR LF", "one\rtwo", "one\r\ntwo"},
        {"short lines kept", "one\r\ntwo\r\n", "one\r\ntwo\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string out;
        CSmtpMessage::WrapLines(out, c.in, 76);
        EXPECT_EQ(out, c.out);
    }
}

TEST(SmtpEncoding, QuotedPrintable) {
    struct Case { const char* what; std::string in; std::string out; };
    const std::string p200(200, 'p');
    std::string escapes(72, 'q');
    escapes += "\xe9\xe9\xe9";       // escapes at 72..80: the soft break never splits one
    // An equals sign is always escaped, and so is a blank or tab just before a line end or at the
    // end of the text; soft-broken lines hold 75 characters plus "=", so 200 bytes split 75, 75
    // and 50; after 72 letters one =E9 reaches 75, so the break comes before the next escape;
    // encoding stops at the first zero byte.
    const Case cases[] = {
        {"equals sign", "a=b", "a=3Db"},
        {"trailing blank", "end \r\nnext\t", "end=20\r\nnext=09"},
        {"200 printable", p200, p200.substr(0, 75) + "=\r\n" + p200.substr(75, 75) + "=\r\n" + p200.substr(150)},
        {"escape kept whole", escapes, std::string(72, 'q') + "=E9=\r\n=E9=E9"},
        {"empty lines", "\r\n\r\nx", "\r\n\r\nx"},
        {"ends at a zero byte", std::string("ab\0cd", 5), "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string out;
        CSmtpMessage::EncodeQuotedPrintable(out, c.in);
        EXPECT_EQ(out, c.out);
    }
}

TEST(SmtpEncoding, EncodeNamesItsEncodingAndDoublesLeadingDots) {
    plat::DebugOutputCapture debug;
    std::string z60;                     // 60 "z" are 80 base64 characters: "enp6" twenty times
    // A line of 76 base64 characters holds 19 groups, so the twentieth follows a CR LF.
    for (int i = 0; i < 20; ++i) z60 += i == 19 ? "\r\nenp6" : "enp6";
    struct Case { const char* what; int32_t code; std::string in; const char* name; std::string out; };
    // 7bit turns a high byte into "?"; a dot is doubled only at the start of a line, including a
    // line of a single dot, and "two." is left alone; code 9 is no known encoding and falls back
    // to the automatic choice.
    const Case cases[] = {
        {"7bit strips high bytes", kSmtpEncode7Bit, "caf\xe9", "7bit", "caf?"},
        {"8bit keeps them", kSmtpEncode8Bit, "caf\xe9", "8bit", "caf\xe9"},
        {"quoted-printable", kSmtpEncodeQuotedPrintable, "a=b", "quoted-printable", "a=3Db"},
        {"base64 in lines of 76", kSmtpEncodeBase64, std::string(60, 'z'), "base64", z60},
        {"dots at line starts", kSmtpEncodeAuto, ".one\r\n.\r\ntwo.", "7bit", "..one\r\n..\r\ntwo."},
        {"unknown code chooses", 9, "plain", "7bit", "plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string name;
        EXPECT_EQ(Encoded(c.code, c.in, &name), c.out);
        EXPECT_EQ(name, c.name);
    }
    // Encode reports how long it took on debug output, and the capture must hold such a line
    // reading 0ms.
    EXPECT_NE(debug.Text().find("Encoding took 0ms\n"), std::string::npos);
}

// The hour has two digits at any time of day, as Internet mail's date-time wants.
TEST(SmtpMessage, DateCarriesTheLocalZone) {
    struct Case { const char* tz; int32_t zone; const char* date; };
    // POSIX zone names count hours west of UTC, so "UTC-1" is one hour east and gives +0100;
    // Zone() packs hours * 100 + minutes, so "IST-5:30" gives 530 and "EST5" -500, which also
    // moves the local date back a day.
    const Case cases[] = {
        {"UTC-1", 100, "Wed, 2 Sep 2026 01:00:05 +0100"},
        {"EST5", -500, "Tue, 1 Sep 2026 19:00:05 -0500"},
        {"IST-5:30", 530, "Wed, 2 Sep 2026 05:30:05 +0530"},
        {"UTC0", 0, "Wed, 2 Sep 2026 00:00:05 +0000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tz);
        ZoneForTest zone(c.tz);
        CSmtpMessage m = Mail();
        EXPECT_EQ(m.Zone(), c.zone);
        std::string out;
        m.Build(out);
        EXPECT_NE(out.find(std::string("\r\nDate: ") + c.date + "\r\n"), std::string::npos) << out;
    }
}

TEST(SmtpMessage, SingleTextPartFollowsTheHeaderFields) {
    ZoneForTest zone("UTC0");
    CSmtpMessage m = Mail();
    m.m_recipient.name = "Bug Desk";
    m.m_recipients.push_back({"", "second@example.org"});
    m.m_recipients.push_back({"Third", "third@example.org"});
    m.m_messageId = "id-1@example.org";
    CSmtpTextPart part;
    part.text = "Hello\r\n.hidden\r\n";
    m.m_textParts.push_back(part);
    std::string out;
    m.Build(out);
    // A recipient with a name is quoted, one without gets only its bracketed address, and further
    // recipients fold onto tab-led lines after a comma; a single text part puts its Content-Type
    // in the main header with no multipart, and ".hidden" gets its dot doubled.
    const std::string expected =
        "From: <player@example.org>\r\n"
        "To: \"Bug Desk\" <bugs@example.org>,\r\n\t<second@example.org>,\r\n\t\"Third\" <third@example.org>\r\n"
        "Subject: Bug Report\r\n"
        "Date: Wed, 2 Sep 2026 00:00:05 +0000\r\n"
        "Importance: Normal\r\n"
        "X-Mailer: ATL CSmtp Class Mailer\r\n"
        "X-MSMail-Priority: Normal\r\n"
        "X-Priority: 3 (Normal)\r\n"
        "Message-ID: <id-1@example.org>\r\n"
        "MIME-Version: 1.0\r\n"
        "Content-Type: text/plain;\r\n\tcharset=\"iso-8859-1\"\r\n"
        "Content-Transfer-Encoding: 7bit\r\n"
        "\r\n"
        "Hello\r\n..hidden\r\n";
    EXPECT_EQ(out, expected);
    std::string again;
    m.Build(again);
    // A second build must carry each field once, so Build cannot leave fields in the message that
    // a later call adds to.
    for (const char* field : {"\r\nX-Priority: ", "\r\nMIME-Version: ", "\r\nMessage-ID: ", "\r\nDate: "}) {
        SCOPED_TRACE(field);
        const size_t first = again.find(field);
        EXPECT_NE(first, std::string::npos);
        EXPECT_EQ(again.find(field, first + 1), std::string::npos) << "a second build repeats no field";
    }
}

TEST(SmtpMessage, AttachmentsMakeAMixedMultipartMail) {
    ZoneForTest zone("UTC0");
    WorkFolder folder;
    folder.Write("log.txt", Lines({"line one", ".dot line"}));
    folder.Write("shot.JPG", std::string("\xff\xd8\xff\xe0\0\x10", 6));
    // The boundary suffix expected below is this clock value as eight upper-case hex digits.
    plat::DrivenClock clock(0xABCDEF01);
    plat::DebugOutputCapture debug;
    CSmtpMessage m = Mail();
    CSmtpTextPart body;
    body.text = "Body\r\n";
    m.m_textParts.push_back(body);
    CSmtpFilePart file;
    // The missing file is skipped and recorded, and the other parts follow without it.
    file.path = "sub\\missing.txt";
    m.m_fileParts.push_back(file);
    file.path = "log.txt";
    m.m_fileParts.push_back(file);
    // Only the part after the last backslash becomes the name, so ".\\shot.JPG" is named shot.JPG;
    // the inline flag and content ID give an inline disposition and a Content-ID field.
    file.path = ".\\shot.JPG";
    file.isInline = 1;
    file.contentId = "shot";
    m.m_fileParts.push_back(file);
    std::string out;
    m.Build(out);

    const std::string boundary = "CSmtpMsgPart123X456_000_ABCDEF01";
    // The upper-case JPG ending still maps to image/jpeg, log.txt goes as 7bit with its dot
    // doubled, and the six image bytes give eight base64 characters with no padding.
    const std::string expectedBody =
        "MIME-Version: 1.0\r\n"
        "Content-Type: multipart/mixed;\r\n\tboundary=\"" + boundary + "\"\r\n"
        "\r\nThis is a multipart message in MIME format\r\n"
        "\r\n--" + boundary + "\r\n"
        "Content-Type: text/plain;\r\n\tcharset=\"iso-8859-1\"\r\n"
        "Content-Transfer-Encoding: 7bit\r\n\r\nBody\r\n"
        "\r\n--" + boundary + "\r\n"
        "Content-Type: text/plain;\r\n\tcharset=\"iso-8859-1\";\r\n\tname=\"log.txt\"\r\n"
        "Content-Transfer-Encoding: 7bit\r\n"
        "Content-Disposition: attachment;\r\n\tfilename=\"log.txt\"\r\n\r\n"
        "line one\r\n..dot line\r\n"
        "\r\n--" + boundary + "\r\n"
        "Content-Type: image/jpeg;\r\n\tname=\"shot.JPG\"\r\n"
        "Content-Transfer-Encoding: base64\r\n"
        "Content-Disposition: inline;\r\n\tfilename=\"shot.JPG\"\r\nContent-ID: <shot>\r\n\r\n"
        "/9j/4AAQ"
        "\r\n--" + boundary + "--\r\n";
    const size_t mime = out.find("MIME-Version: ");
    ASSERT_NE(mime, std::string::npos);
    EXPECT_EQ(out.substr(mime), expectedBody);
    ASSERT_EQ(m.ReadFailures().size(), 1u);
    // Each unreadable attachment adds one failure text, and the same text goes to debug output.
    EXPECT_EQ(m.ReadFailures()[0], "CSmtpMessage:: Failed to read attachment \"sub\\missing.txt\", error code 3 (3)\n");
    EXPECT_NE(debug.Text().find(m.ReadFailures()[0]), std::string::npos);
}

TEST(SmtpMessage, MultipartKindsAndTheInnerBoundary) {
    WorkFolder folder;
    folder.Write("a.bmp", std::string("BM"));
    folder.Write("b.report.txt", std::string("x"));
    // 0x10 shows the suffix padded to eight digits: 00000010.
    plat::DrivenClock clock(0x10);
    struct Case { const char* what; int texts; int files; int32_t kind; const char* contentType; bool inner; };
    // Text parts alone make multipart/alternative and file parts make mixed; texts together with a
    // file make mixed, with the texts nested in an alternative part under a second boundary
    // numbered 001; a related kind set by hand overrides the automatic choice.
    const Case cases[] = {
        {"two texts", 2, 0, CSmtpMessage::kMultipartAuto, "multipart/alternative", false},
        {"two files", 0, 2, CSmtpMessage::kMultipartAuto, "multipart/mixed", false},
        {"texts and a file", 2, 1, CSmtpMessage::kMultipartAuto, "multipart/mixed", true},
        {"related by choice", 1, 1, CSmtpMessage::kMultipartRelated, "multipart/related", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSmtpMessage m = Mail();
        m.m_multipartKind = c.kind;
        for (int i = 0; i < c.texts; ++i) m.m_textParts.push_back(CSmtpTextPart{});
        const char* files[] = {"a.bmp", "b.report.txt"};
        for (int i = 0; i < c.files; ++i) {
            CSmtpFilePart f;
            f.path = files[i];
            m.m_fileParts.push_back(f);
        }
        std::string out;
        m.Build(out);
        EXPECT_NE(out.find(std::string("Content-Type: ") + c.contentType +
                           ";\r\n\tboundary=\"CSmtpMsgPart123X456_000_00000010\"\r\n"),
                  std::string::npos);
        const std::string inner = "\r\n--CSmtpMsgPart123X456_000_00000010\r\nContent-Type: multipart/alternative;"
                                  "\r\n\tboundary=\"CSmtpMsgPart123X456_001_00000010\"\r\n";
        EXPECT_EQ(out.find(inner) != std::string::npos, c.inner);
        EXPECT_EQ(out.find("\r\n--CSmtpMsgPart123X456_001_00000010--\r\n") != std::string::npos, c.inner);
        EXPECT_EQ(out.find("Content-Type: image/bmp;\r\n\tname=\"a.bmp\"") != std::string::npos, c.files > 0);
        EXPECT_EQ(out.find("Content-Type: application/octet-stream;\r\n\tname=\"b.report.txt\"") != std::string::npos,
                  c.files > 1);
    }
}
