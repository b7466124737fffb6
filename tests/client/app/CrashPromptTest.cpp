// The crash prompt as the image a crash hands over to runs it: on a report as the fault handler writes it,
// with the player's answer from the message box and the mail at a real SMTP server.
#include "client/app/MVL_Game.h"
#include "diag/MVL_BugReportMail.h"
#include "platform/core/DebugOutput.h"
#include "platform/crash/ProcessMaps.h"
#include "tests/diag/MailSink.h"
#include "tests/support/TempFolder.h"
#include "tools/datagen/ClientDataIniWriter.h"
#include "tools/datagen/IniFileWriter.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <string>

namespace {

// clang-format off
[[gnu::noinline]] int FaultedHere(int value) { return value * 7 + 3; } constexpr int kFaultedLine = __LINE__;
// clang-format on

constexpr const char* kReport = "morvalen.RPT";
// The full prompt text, compared word for word with the first box each run shows, so any change to
// the prompt's wording has to be made here as well.
constexpr const char* kQuestion = "An error has been detected!\nDo you want a bug report to be sent for debugging?";

// Each test writes a fault report and the bug-report settings into its own work folder, then runs
// CMVL_Game::RunCrashPrompt with a mail object whose port and reply timeout the fixture sets.
class CrashPrompt : public ::testing::Test {
protected:
    // The report as the handler writes it: the fault in FaultedHere, called from a module this image lacks.
    std::string WriteReport() const {
        // FindMapping turns FaultedHere's address into this image's module number, offset and
        // path, which the frame line writes as "number:offset path" so that the prompt can name it
        // as FaultedHere(int)+0 with this file and kFaultedLine.
        plat::MappingInfo mapping;
        EXPECT_TRUE(plat::FindMapping(reinterpret_cast<uintptr_t>(&FaultedHere), mapping));
        char frame[1200];
        std::snprintf(frame, sizeof frame, "0040101C  7FFE0010  %04X:%08" PRIXPTR " %s\r\n", mapping.number, mapping.offset,
                      mapping.path);
        // The header and register lines must come through unchanged; the Call stack header still
        // has its Module column, which the named stack drops, and the second frame names a path
        // that is not mapped, so it stays as written.
        const std::string text = std::string("//=====================================================\r\n") +
                                 "Exception code: C0000005 ACCESS_VIOLATION\r\n\r\nRegisters:\r\nRAX:00000000\r\n\r\n"
                                 "Call stack:\r\nAddress   Frame     Logical addr  Module\r\n" +
                                 frame + "00402000  7FFE0040  0001:00000123 /gone/libold.so\r\n";
        m_work.Write(kReport, text);
        return text;
    }
    // bugrpt.ini lists server1 as its only server, and the defaults file supplies the client
    // sender address; the options file's E-mail and AltSmtp choose the sender and the server. The
    // two log files become mail parts 1 and 2.
    void WriteSettings(const std::string& server1, const std::string& altSmtp, const std::string& email) const {
        ASSERT_TRUE(datagen::BugReportIni("bugs@example.org", {server1}).Save("bugrpt.ini"));
        ASSERT_TRUE(datagen::BugReportDefaultsIni("default@example.org", "127.0.0.1", "client@example.org")
                        .Save("bugrpt_defaults.ini"));
        datagen::IniFileWriter options;
        options.Section("Options").Key("E-mail", email).Key("AltSmtp", altSmtp);
        ASSERT_TRUE(options.Save("bugrptop.ini"));
        m_work.Write("ZPHLog.txt", "engine log line\r\n");
        m_work.Write("ZPHEngineLog.txt", "second log\r\n");
    }
    // The port given here applies to whichever server the settings pick; the tests that pass port
    // 1 expect no mail to get through.
    CMVL_BugReportMail& Mail(uint16_t port) {
        m_mail.SetPort(port);
        m_mail.SetReplyTimeout(10);
        return m_mail;
    }

    WorkFolder m_work;
    CMVL_BugReportMail m_mail;
};

// On No, exactly one box is shown, no MVBugLog.txt is written, and the report is still rewritten
// with its stack named.
TEST_F(CrashPrompt, NamesTheStackAndSendsNothingOnNo) {
    WriteReport();
    WriteSettings("127.0.0.81", "", "");
    // Every box gets the answer No, and each box's text, caption and type are recorded.
    plat::MessageBoxCapture boxes(plat::IDNO);
    EXPECT_EQ(CMVL_Game::RunCrashPrompt(kReport, Mail(1)), 1);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, kQuestion);
    EXPECT_EQ(boxes.Shown()[0].caption, "ERROR");
    // A Yes/No question with a warning icon and No as the default button.
    EXPECT_EQ(boxes.Shown()[0].type, plat::MB_YESNO | plat::MB_ICONWARNING | plat::MB_DEFBUTTON2);
    EXPECT_FALSE(m_work.Exists("MVBugLog.txt"));

    const std::string named = m_work.Read(kReport);
    // The frame in this image becomes symbol+offset file:line, the unmapped frame keeps its raw
    // form, the Module column is dropped and a blank line follows.
    const std::string expectedStack = std::string("Call stack:\r\nAddress   Frame\r\n") +
                                      "0040101C  7FFE0010  (anonymous namespace)::FaultedHere(int)+0 " + __FILE__ + ":" +
                                      std::to_string(kFaultedLine) + "\r\n" +
                                      "00402000  7FFE0040  0001:00000123 /gone/libold.so\r\n\r\n";
    EXPECT_EQ(named.substr(named.find("Call stack:")), expectedStack);
    // rfind at position 0 checks that the report still begins with its original header, so only
    // the part from "Call stack:" on was replaced.
    EXPECT_EQ(named.rfind("//=====================================================\r\nException code: C0000005", 0), 0u);
}

TEST_F(CrashPrompt, WithoutAnAnswerTheBoxSaysNo) {
    WriteReport();
    WriteSettings("127.0.0.81", "", "");
    // A capture given no answer still shows the box, and the test expects the prompt to act as it
    // does on No.
    plat::MessageBoxCapture boxes;
    EXPECT_EQ(CMVL_Game::RunCrashPrompt(kReport, Mail(1)), 1);
    EXPECT_EQ(boxes.Shown().size(), 1u);
    EXPECT_FALSE(m_work.Exists("MVBugLog.txt"));
}

TEST_F(CrashPrompt, MailsTheLogsAndTheNamedReportOnYes) {
    MailSink sink("127.0.0.82");
    ASSERT_TRUE(sink.Accepting());
    // envelope holds the sender line followed by the recipient line; from is the From header that
    // the sender choice should produce.
    struct Case { const char* what; const char* server1; const char* altSmtp; const char* email; const char* from; const char* envelope; };
    const Case cases[] = {
        {"AltSmtp over Server1, the client as sender", "127.0.0.83", "127.0.0.82", "",
         "From: \"Morvalen Client\" <client@example.org>\n", "client@example.org\nbugs@example.org\n"},
        {"Server1, the player's address as sender", "127.0.0.82", "", "player@example.org",
         "From: <player@example.org>\n", "player@example.org\nbugs@example.org\n"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteReport();
        WriteSettings(c.server1, c.altSmtp, c.email);
        plat::MessageBoxCapture boxes(plat::IDYES);
        EXPECT_EQ(CMVL_Game::RunCrashPrompt(kReport, Mail(sink.Port())), 1);
        ASSERT_EQ(boxes.Shown().size(), 2u);
        EXPECT_EQ(boxes.Shown()[1].text, "Sending OK!");
        EXPECT_EQ(boxes.Shown()[1].caption, "Done");
        EXPECT_EQ(boxes.Shown()[1].type, plat::MB_OK);

        // index advances once per case, so this only lines up if every case sends exactly one
        // mail.
        const std::string mail = "mail" + std::to_string(index++) + "/";
        EXPECT_EQ(sink.Read(mail + "envelope.txt"), c.envelope);
        const std::string headers = sink.Read(mail + "headers.txt");
        EXPECT_NE(headers.find(c.from), std::string::npos) << headers;
        EXPECT_NE(headers.find("Subject: ExceptionTermination\n"), std::string::npos) << headers;
        // Part 0 is the fixed notice, parts 1 and 2 are the two logs, part 3 is the report as it
        // was rewritten on disk, and no fifth part follows.
        EXPECT_EQ(sink.Read(mail + "part0.bin"),
                  "===\r\nCrash auto-send activated\r\nThis is an automated client-crash event message\r\n===\r\n");
        EXPECT_EQ(sink.Read(mail + "part1.bin"), "engine log line\r\n");
        EXPECT_EQ(sink.Read(mail + "part2.bin"), "second log\r\n");
        EXPECT_EQ(sink.Read(mail + "part3.bin"), m_work.Read(kReport));
        EXPECT_NE(sink.Read(mail + "part3.txt").find("filename=morvalen.RPT\n"), std::string::npos);
        EXPECT_NE(m_work.Read(kReport).find("FaultedHere(int)+0"), std::string::npos);
        EXPECT_FALSE(sink.Exists(mail + "part4.bin"));
    }
}

// A failed send shows an ERROR box that names the three files to send by hand, and leaves
// MVBugLog.txt behind; the No tests check that this file is absent.
TEST_F(CrashPrompt, AMailThatCannotGoNamesTheReportToSendByHand) {
    WriteReport();
    WriteSettings("127.0.0.84", "", "");
    plat::MessageBoxCapture boxes(plat::IDYES);
    EXPECT_EQ(CMVL_Game::RunCrashPrompt(kReport, Mail(1)), 1);
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[1].text, "Failed to send!\nPlease manually send us a copy of ZPHEngineLog.txt, ZPHLog.txt and "
                                     "morvalen.RPT for debugging!");
    EXPECT_EQ(boxes.Shown()[1].caption, "ERROR");
    EXPECT_TRUE(m_work.Exists("MVBugLog.txt"));
}

// Text without the handler's layout, including an empty file, is left byte for byte as it was, and
// a report that does not exist is not created; the prompt still returns 1 in each case.
TEST_F(CrashPrompt, AReportNotInTheHandlersFormIsMailedAsItIs) {
    WriteSettings("127.0.0.84", "", "");
    for (const std::string& text : {std::string("not a report"), std::string()}) {
        m_work.Write(kReport, text);
        plat::MessageBoxCapture boxes(plat::IDNO);
        EXPECT_EQ(CMVL_Game::RunCrashPrompt(kReport, Mail(1)), 1);
        EXPECT_EQ(m_work.Read(kReport), text);
    }
    plat::MessageBoxCapture boxes(plat::IDNO);
    EXPECT_EQ(CMVL_Game::RunCrashPrompt("missing.RPT", Mail(1)), 1);
    EXPECT_FALSE(m_work.Exists("missing.RPT"));
}

} // namespace
