/*
 * Tests the SMTP client CSmtp against ScriptedSmtpServer scripts that play the server's side of
 * the dialogue line by line. RecordingSmtp turns each hook call into one text line, and the
 * server's Received list gives the commands the client sent, in order, so each test can compare
 * both. Tests connect, then mail, then Close; the expected lists show QUIT only after a successful
 * greeting. Time-outs are checked on a DrivenClock that the script moves, so no test waits for
 * real time.
 */
#include "MailTestSupport.h"

#include "diag/Smtp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Peer = ScriptedSmtpServer::Peer;
using Lines = std::vector<std::string>;

// Records every hook call as one line.
class RecordingSmtp : public CSmtp {
public:
    // The warning and error hooks always return 0 after recording.
    int OnWarning(int code, const char* reply) override { return Note("warning", code, reply); }
    int OnError(int code, const char* reply) override { return Note("error", code, reply); }
    void OnCommandResult(const char*, int code, const char* reply) override { Note("result", code, reply); }
    // Returns keepSending, so a test sets it to 0 to make the client stop mid-send.
    int OnSendProgress(const char*, int sent, int total) override {
        calls.push_back("progress " + std::to_string(sent) + "/" + std::to_string(total));
        return keepSending;
    }

    Lines calls;
    int keepSending = 1;

private:
    // Lines read "kind code reply", e.g. "error 554 554 go away"; an empty reply leaves a trailing
    // blank, as in "error -1 ".
    int Note(const char* what, int code, const char* reply) {
        calls.push_back(std::string(what) + " " + std::to_string(code) + " " + reply);
        return 0;
    }
};

// Greets, reads the EHLO and accepts it: the opening each script uses when the greeting is not
// under test.
void Greet(Peer& p) {
    p.Send("220 ready\r\n");
    p.ReadLine();
    p.Send("250 hello\r\n");
}

int32_t Mail(RecordingSmtp& smtp, const char* body = "Body text\r\n") {
    return smtp.SendMail("player@example.org", "bugs@example.org", "Bug Report", body, nullptr);
}

} // namespace

TEST(Smtp, SendsAWholeTransaction) {
    ScriptedSmtpServer server("127.0.0.21", 1, AcceptWholeMail);
    RecordingSmtp smtp;
    smtp.SetPort(server.Port());
    ASSERT_EQ(smtp.Connect("127.0.0.21"), 1);
    // EHLO was accepted, so the session counts as ESMTP.
    EXPECT_TRUE(smtp.IsEsmtp());
    EXPECT_EQ(Mail(smtp), 0);
    smtp.Close();
    const Lines expected = {"EHLO " + HostName(), "MAIL FROM: <player@example.org>", "RCPT TO: <bugs@example.org>",
                            "DATA", "<message>", "QUIT"};
    EXPECT_EQ(server.Received(), expected);
    // The greeting is the first hook call, and the reply to QUIT is the last.
    EXPECT_EQ(smtp.calls.front(), "result 220 220 ready");
    EXPECT_EQ(smtp.calls.back(), "result 221 221 bye");
}

TEST(Smtp, ConnectFailsOnABadGreeting) {
    struct Case {
        const char* what;
        std::function<void(Peer&, int)> script;
        Lines received;
        const char* error;
        uint32_t waitedMs = 0;                         // at least this long on the clock
    };
    // The scripts drive this clock: AdvanceUntilClosed moves it 1000 ms a step, so the client's 30
    // s reply time-out passes without real waiting.
    plat::DrivenClock clock;
    const std::string ehlo = "EHLO " + HostName();
    const Case cases[] = {
        {"no greeting in 30 s",
         [&clock](Peer& p, int) { EXPECT_TRUE(p.AdvanceUntilClosed(clock, 1000)) << "the client gave up on the clock"; },
         {}, "error -1 ", 30000},
        {"greeting 554", [](Peer& p, int) { p.Send("554 go away\r\n"); p.WaitForClose(); }, {}, "error 554 554 go away"},
        {"garbage code", [](Peer& p, int) { p.Send("hello there\r\n"); p.WaitForClose(); }, {}, "error -1 hello there"},
        {"1024 bytes without line end", [](Peer& p, int) { p.Send("220" + std::string(1100, 'x')); p.WaitForClose(); },
         {}, "error -1 "},
        {"close mid-reply", [](Peer& p, int) { p.Send("22"); }, {}, "error -1 "},
        {"HELO refused too",
         [](Peer& p, int) {
             p.Send("220 ready\r\n");
             p.ReadLine();
             p.Send("502 no\r\n");
             p.ReadLine();
             p.Send("550 never\r\n");
             p.WaitForClose();
         },
         {ehlo, "HELO " + HostName()}, "error 550 550 never"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedSmtpServer server("127.0.0.22", 1, c.script);
        RecordingSmtp smtp;
        smtp.SetPort(server.Port());
        const uint32_t start = clock.Now();
        EXPECT_EQ(smtp.Connect("127.0.0.22"), 0);
        // Cases ended by the server must leave the clock where it was, showing the client stopped
        // on the reply and not on a time-out.
        if (c.waitedMs == 0) EXPECT_EQ(clock.Now(), start) << "ended by the server, not by time";
        else EXPECT_GE(clock.Now() - start, c.waitedMs) << "the reply time-out lasts its length";
        ASSERT_FALSE(smtp.calls.empty());
        EXPECT_EQ(smtp.calls.back(), c.error);
        smtp.Close();
        // No expected list holds a QUIT: a client that never got a usable greeting sends none on
        // Close.
        EXPECT_EQ(server.Received(), c.received) << "no QUIT without a greeting";
    }
}

TEST(Smtp, EhloRefusedFallsBackToHelo) {
    ScriptedSmtpServer server("127.0.0.23", 1, [](Peer& p, int) {
        p.Send("220 ready\r\n");
        p.ReadLine();
        // A 500 to EHLO makes the client try HELO, and the session is then not ESMTP.
        p.Send("500 what\r\n");
        p.ReadLine();
        p.Send("250 hi\r\n");
        p.ReadLine();
        p.Send("221 bye\r\n");
    });
    RecordingSmtp smtp;
    smtp.SetPort(server.Port());
    ASSERT_EQ(smtp.Connect("127.0.0.23"), 1);
    EXPECT_FALSE(smtp.IsEsmtp());
    smtp.Close();
    const Lines expected = {"EHLO " + HostName(), "HELO " + HostName(), "QUIT"};
    EXPECT_EQ(server.Received(), expected);
}

TEST(Smtp, MultiLineRepliesAreReadToTheirLastLine) {
    plat::DrivenClock clock;                           // frozen: the client waits for the rest, never times out
    ScriptedSmtpServer server("127.0.0.24", 1, [](Peer& p, int) {
        p.Send("220-first\r\n220-second\r\n");
        if (!p.Silent()) return;                       // the client must wait for the last line
        p.Send("220 last\r\n");
        p.ReadLine();
        p.Send("250-mail.example.org\r\n250-SIZE 1000\r\n250 HELP\r\n");
        p.ReadLine();
        p.Send("250 o");
        if (!p.Silent()) return;                       // a reply split across reads
        p.Send("k\r\n");
        p.ReadLine();
        p.Send("221 bye\r\n");
    });
    RecordingSmtp smtp;
    smtp.SetPort(server.Port());
    ASSERT_EQ(smtp.Connect("127.0.0.24"), 1);
    EXPECT_TRUE(smtp.IsEsmtp());
    // The hook gets the whole multi-line reply, joined by CR LF, with the code of its lines.
    EXPECT_EQ(smtp.calls[0], "result 220 220-first\r\n220-second\r\n220 last");
    EXPECT_EQ(smtp.calls[1], "result 250 250-mail.example.org\r\n250-SIZE 1000\r\n250 HELP");
    EXPECT_EQ(smtp.MailFrom("a@example.org"), 0);
    // The reply split over two sends comes back as one.
    EXPECT_EQ(smtp.LastReply(), "250 ok");
    smtp.Close();
    EXPECT_EQ(server.Received().size(), 3u) << "EHLO, MAIL FROM, QUIT";
}

TEST(Smtp, RefusalsEndTheMailAtTheirStep) {
    struct Case { const char* what; std::function<void(Peer&, int)> script; int32_t result; Lines received; };
    const std::string ehlo = "EHLO " + HostName();
    // A 530 to MAIL FROM is met by sending MAIL FROM once more, and a second 530 ends the mail
    // with that code; a refused only recipient stops before DATA; a refusal after the message
    // returns 552; QUIT still follows in each case.
    const Case cases[] = {
        {"530 to MAIL FROM twice",
         [](Peer& p, int) {
             Greet(p);
             p.ReadLine();
             p.Send("530 auth first\r\n");
             p.ReadLine();
             p.Send("530 auth first\r\n");
             p.ReadLine();
             p.Send("221 bye\r\n");
         },
         530, {ehlo, "MAIL FROM: <player@example.org>", "MAIL FROM: <player@example.org>", "QUIT"}},
        {"only recipient refused",
         [](Peer& p, int) {
             Greet(p);
             p.ReadLine();
             p.Send("250 ok\r\n");
             p.ReadLine();
             p.Send("550 no such user\r\n");
             p.ReadLine();
             p.Send("221 bye\r\n");
         },
         550, {ehlo, "MAIL FROM: <player@example.org>", "RCPT TO: <bugs@example.org>", "QUIT"}},
        {"message refused",
         [](Peer& p, int) {
             Greet(p);
             for (const char* reply : {"250 ok\r\n", "250 ok\r\n", "354 go\r\n"}) {
                 p.ReadLine();
                 p.Send(reply);
             }
             p.ReadMessage();
             p.Send("552 too big\r\n");
             p.ReadLine();
             p.Send("221 bye\r\n");
         },
         552, {ehlo, "MAIL FROM: <player@example.org>", "RCPT TO: <bugs@example.org>", "DATA", "<message>", "QUIT"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedSmtpServer server("127.0.0.25", 1, c.script);
        RecordingSmtp smtp;
        smtp.SetPort(server.Port());
        ASSERT_EQ(smtp.Connect("127.0.0.25"), 1);
        EXPECT_EQ(Mail(smtp), c.result);
        smtp.Close();
        EXPECT_EQ(server.Received(), c.received);
    }
}

TEST(Smtp, InjectedTextsAreRefusedBeforeAnythingIsSent) {
    struct Case { const char* what; const char* sender; const char* recipient; const char* subject; };
    // CR LF in the sender or subject, a blank or "<" in the recipient, or an empty sender each
    // make SendMail return -1.
    const Case cases[] = {
        {"sender with a line end", "a@b.c>\r\nRCPT TO: <x@y.z", "bugs@example.org", "s"},
        {"recipient with a blank", "a@b.c", "bugs@example.org x", "s"},
        {"recipient with a bracket", "a@b.c", "<bugs@example.org", "s"},
        {"subject with a line end", "a@b.c", "bugs@example.org", "s\r\nBcc: x@y.z"},
        {"no sender", "", "bugs@example.org", "s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedSmtpServer server("127.0.0.26", 1, [](Peer& p, int) {
            Greet(p);
            p.ReadLine();
            p.Send("221 bye\r\n");
        });
        RecordingSmtp smtp;
        smtp.SetPort(server.Port());
        ASSERT_EQ(smtp.Connect("127.0.0.26"), 1);
        EXPECT_EQ(smtp.SendMail(c.sender, c.recipient, c.subject, "body", nullptr), -1);
        smtp.Close();
        // Only EHLO and QUIT reach the server, so the texts are checked before MAIL FROM is sent.
        const Lines expected = {"EHLO " + HostName(), "QUIT"};
        EXPECT_EQ(server.Received(), expected);
    }
}

TEST(Smtp, LongCommandsGoInPiecesWithProgress) {
    ScriptedSmtpServer server("127.0.0.27", 1, AcceptWholeMail);
    RecordingSmtp smtp;
    smtp.SetPort(server.Port());
    ASSERT_EQ(smtp.Connect("127.0.0.27"), 1);
    std::string body;
    // The 40 lines come to 830 bytes: 20 for each one-digit number, 21 for each two-digit one.
    for (int i = 0; i < 40; ++i) body += "line of the body " + std::to_string(i) + "\r\n";
    EXPECT_EQ(Mail(smtp, body.c_str()), 0);
    Lines progress;
    for (const std::string& call : smtp.calls)
        if (call.rfind("progress", 0) == 0) progress.push_back(call);
    ASSERT_GE(progress.size(), 2u);
    // The first piece is 1024 bytes, and the last call reports every byte sent.
    EXPECT_EQ(progress[0].substr(0, 14), "progress 1024/");
    const std::string total = progress.back().substr(progress.back().find('/') + 1);
    EXPECT_EQ(progress.back(), "progress " + total + "/" + total);
}

TEST(Smtp, AProgressHookOfZeroStopsTheSend) {
    ScriptedSmtpServer server("127.0.0.28", 1, [](Peer& p, int) {
        Greet(p);
        for (const char* reply : {"250 ok\r\n", "250 ok\r\n", "354 go\r\n"}) {
            p.ReadLine();
            p.Send(reply);
        }
        p.WaitForClose();
    });
    RecordingSmtp smtp;
    smtp.SetPort(server.Port());
    ASSERT_EQ(smtp.Connect("127.0.0.28"), 1);
    // A zero from the progress hook makes the client stop sending.
    smtp.keepSending = 0;
    EXPECT_EQ(Mail(smtp, std::string(3000, 'b').c_str()), -1);
    EXPECT_EQ(smtp.calls.back(), "error -1 ");
    smtp.Close();                                      // no QUIT after a failed connection
    const Lines expected = {"EHLO " + HostName(), "MAIL FROM: <player@example.org>", "RCPT TO: <bugs@example.org>", "DATA"};
    // The server saw DATA but no message after it.
    EXPECT_EQ(server.Received(), expected);
}
