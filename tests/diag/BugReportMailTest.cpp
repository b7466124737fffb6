/*
 * Drives the bug report mail job against a scripted SMTP server, giving each test its own loopback
 * address, and checks the commands the client sends, the statuses a threaded send passes through
 * and what the job writes to MVBugLog.txt. Send(0) sends inline and returns once done. Send(1)
 * starts a thread and returns at once, after which the tests poll GetStatus, mostly through
 * StatusesUntilDone, or end the job with Stop. Each test that connects holds a DrivenClock, so
 * reply waits and retry pauses move only when the test advances it. The server scripts receive the
 * connection index, so a first try can be refused and a later one accepted.
 */
#include "MailTestSupport.h"

#include "diag/MVL_BugReportMail.h"
#include "platform/core/Clock.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

using Peer = ScriptedSmtpServer::Peer;
using Lines = std::vector<std::string>;

// Answers a connection with a 554 in place of the greeting, so the try fails before the client
// sends any command.
void Refuse(Peer& p, int) { p.Send("554 busy\r\n"); }

// Sets all the texts a send needs, including one body line. The retry wait of zero lets tries
// follow one another at once, even on a frozen clock.
void Fill(CMVL_BugReportMail& job, const char* server, uint16_t port) {
    job.SetServer(server);
    job.SetPort(port);
    job.SetRetryWait(0);                               // the pause has its own tests
    job.SetAddresses("player@example.org", "bugs@example.org", "Bug Report");
    job.AppendBodyLine("Player-initiated bug report", 1);
}

// Whether the flag came up within a bounded number of steps.
bool YieldUntil(const std::atomic<bool>& flag, long steps) {
    // Yields rather than sleeps, so the other threads can run, while the step count bounds how
    // long a fault can stall the test.
    for (long i = 0; i < steps && !flag; ++i) std::this_thread::yield();
    return flag;
}

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    // Searching again from at + 1 also counts overlapping matches.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

} // namespace

TEST(BugReportMail, LimitsOfBodyAndAttachmentList) {
    WorkFolder folder;
    plat::DrivenClock clock;                           // frozen: no reply wait times out
    // One connection: the greeting, then the replies to EHLO, MAIL FROM, RCPT TO and DATA in turn,
    // then the message, then QUIT.
    ScriptedSmtpServer server("127.0.0.41", 1, [](Peer& p, int) {
        p.Send("220 ready\r\n");
        for (const char* reply : {"250 hi\r\n", "250 ok\r\n", "250 ok\r\n", "354 go\r\n"}) {
            p.ReadLine();
            p.Send(reply);
        }
        const std::string message = p.ReadMessage();
        p.Send("250 queued\r\n");
        p.ReadLine();
        p.Send("221 bye\r\n");
        // The body follows the blank line that ends the headers. The long line is missing while
        // "short" after it still arrives, so a line that does not fit is dropped without ending
        // the body.
        EXPECT_NE(message.find("\r\n\r\none\r\ntwo\r\nthree\r\nshort\r\n"), std::string::npos) << message;
        // Only the 2046-character name was kept, and no file has that name, so the mail carries no
        // attachment part.
        EXPECT_EQ(message.find("Content-Disposition"), std::string::npos) << "the one name kept names no file";
    });
    CMVL_BugReportMail job;
    job.SetServer("127.0.0.41");
    job.SetPort(server.Port());
    job.SetAddresses("player@example.org", "bugs@example.org", "Bug Report");
    job.AppendBodyLine("one", 1);
    job.AppendBodyLine("two", 1);
    job.AppendBodyLine("three", 1);
    job.AppendBodyLine(std::string(1024 - 16 - 3, 'x').c_str(), 1);   // 16 used, +2 +1 would pass 1024
    job.AppendBodyLine("short", 1);
    job.AddAttachment(std::string(2047, 'n').c_str());                // 2047 + 1 + 1 would pass 2048
    job.AddAttachment(std::string(2046, 'm').c_str());                // 2046 + 1 + 1 fit exactly
    // An inline send returns 1 once the server has queued the mail and answered QUIT.
    EXPECT_EQ(job.Send(0), 1);
    const std::string log = folder.Read("MVBugLog.txt");
    // The kept name is only looked up at send time, and the failed read is logged. The refused
    // name never reaches the log.
    EXPECT_NE(log.find("Failed to read attachment \"" + std::string(2046, 'm') + "\""), std::string::npos);
    EXPECT_EQ(log.find("Failed to read attachment \"n"), std::string::npos);
}

TEST(BugReportMail, RefusedWithoutItsTexts) {
    struct Case { const char* what; const char* sender; const char* recipient; const char* subject; bool body; };
    const Case cases[] = {
        {"no sender", "", "r@x.y", "s", true},
        {"no recipient", "a@x.y", "", "s", true},
        {"no subject", "a@x.y", "r@x.y", "", true},
        {"no body", "a@x.y", "r@x.y", "s", false},
    };
    // Each case leaves out exactly one of the four texts. No case creates a server: Send must
    // refuse up front and leave the job idle.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMVL_BugReportMail job;
        job.SetAddresses(c.sender, c.recipient, c.subject);
        if (c.body) job.AppendBodyLine("body", 1);
        EXPECT_EQ(job.Send(1), 0);
        EXPECT_EQ(job.IsBusy(), 0);
    }
}

TEST(BugReportMail, ThreadedSendReachesTheServerOnTheSecondTry) {
    WorkFolder folder;
    plat::DrivenClock clock;                           // frozen: no reply wait times out
    std::promise<void> connected;
    // Shared, so the server thread can wait on it while StatusesUntilDone sets it once it sees the
    // job connected.
    const std::shared_future<void> hold = connected.get_future().share();
    ScriptedSmtpServer server("127.0.0.42", 2,
                              [&hold](Peer& p, int i) { i == 0 ? Refuse(p, i) : AcceptHeldMail(p, &hold); });
    CMVL_BugReportMail job;
    Fill(job, "127.0.0.42", server.Port());
    ASSERT_EQ(job.Send(1), 1);
    EXPECT_EQ(job.IsBusy(), 1) << "busy as soon as Send returns";
    // Status 1 lasts through the refused try and the retry. The held sender reply keeps the
    // connected status, 2, in view long enough to be seen before the sent status, 3.
    const std::vector<int32_t> expected = {1, 2, 3};
    EXPECT_EQ(StatusesUntilDone(job, &connected), expected);
    EXPECT_EQ(job.IsBusy(), 1) << "busy until the game resets the job";
    const std::string log = folder.Read("MVBugLog.txt");
    // Both tries write into one log session: a single start marker and a single end marker around
    // the refusal and the final 221.
    EXPECT_EQ(Count(log, "-----===== LOG START "), 1u);
    EXPECT_NE(log.find(" :: Err :: val= 554 , str= \"554 busy\"\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" :: CmdRes :: val= 221 , str= \"221 bye\"\n"), std::string::npos) << log;
    EXPECT_EQ(Count(log, "-----===== LOG END "), 1u);
}

TEST(BugReportMail, SixFailedConnectsFailTheJob) {
    WorkFolder folder;
    plat::DrivenClock clock;                           // frozen: no reply wait times out
    ScriptedSmtpServer server("127.0.0.43", 6, Refuse);
    CMVL_BugReportMail job;
    Fill(job, "127.0.0.43", server.Port());
    ASSERT_EQ(job.Send(1), 1);
    // Six refusals end in the failed status, -1, with no connected status in between.
    const std::vector<int32_t> expected = {1, -1};
    EXPECT_EQ(StatusesUntilDone(job), expected);
    // The server and the job have both finished before the log is read, so the log holds all six
    // refusals, one per try.
    server.Join();
    job.Stop();
    EXPECT_EQ(Count(folder.Read("MVBugLog.txt"), "Err :: val= 554"), 6u);
}

TEST(BugReportMail, ANewSendWaitsForTheLastToEnd) {
    WorkFolder folder;
    plat::DrivenClock clock;                           // frozen: no reply wait times out
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    ScriptedSmtpServer server("127.0.0.44", 2, [released](Peer& p, int i) {
        // The first connection waits for the release, at most ten seconds, before greeting. This
        // keeps the job busy while the second Send is tried.
        if (i == 0) released.wait_for(std::chrono::seconds(10));
        AcceptWholeMail(p, i);
    });
    CMVL_BugReportMail job;
    Fill(job, "127.0.0.44", server.Port());
    ASSERT_EQ(job.Send(1), 1);
    EXPECT_EQ(job.Send(1), 0) << "refused while busy";
    release.set_value();
    EXPECT_EQ(StatusesUntilDone(job).back(), CMVL_BugReportMail::kStatusSent);
    // A job that has sent its mail takes a new Send without a reset. The server's second
    // connection serves it.
    EXPECT_EQ(job.Send(1), 1) << "taken after a sent mail, before any reset";
    EXPECT_EQ(StatusesUntilDone(job).back(), CMVL_BugReportMail::kStatusSent);
    job.Reset();
    EXPECT_EQ(job.IsBusy(), 0);
    EXPECT_EQ(job.GetStatus(), 0);
    // Reset clears the addresses and the body as well as the status, so Send fails the same checks
    // as in RefusedWithoutItsTexts.
    EXPECT_EQ(job.Send(1), 0) << "the texts went with the reset";
}

TEST(BugReportMail, StopEndsASendWaitingForAReply) {
    WorkFolder folder;
    plat::DrivenClock clock;                           // frozen: no reply wait times out
    ScriptedSmtpServer server("127.0.0.45", 1, [](Peer& p, int) {
        p.Send("220 ready\r\n");
        p.ReadLine();
        p.Send("250 hi\r\n");
        // The job now waits for a reply that never comes. With the clock frozen, its reply timeout
        // cannot end the wait either, so only Stop can.
        p.ReadLine();                                  // MAIL FROM, never answered
        p.WaitForClose();
    });
    CMVL_BugReportMail job;
    Fill(job, "127.0.0.45", server.Port());
    ASSERT_EQ(job.Send(1), 1);
    // Bounded wait for the connected status, which the job reaches after the greeting exchange.
    for (long i = 0; i < 400000000 && job.GetStatus() != CMVL_BugReportMail::kStatusConnected; ++i)
        std::this_thread::yield();
    ASSERT_EQ(job.GetStatus(), CMVL_BugReportMail::kStatusConnected);
    job.Stop();
    // By the time Stop returns, the send has ended, is marked failed and has closed its log.
    EXPECT_EQ(job.GetStatus(), CMVL_BugReportMail::kStatusFailed);
    EXPECT_NE(folder.Read("MVBugLog.txt").find("-----===== LOG END "), std::string::npos);
}

TEST(BugReportMail, ThePauseBetweenTriesLastsItsLengthOnTheClock) {
    WorkFolder folder;
    plat::DrivenClock clock;
    std::atomic<uint32_t> refusedAt{0};
    std::atomic<uint32_t> acceptedAt{0};
    std::atomic<bool> again{false};
    // Records the clock when the first try is refused and when the second connection arrives. The
    // flag again tells the driving loop to stop advancing.
    ScriptedSmtpServer server("127.0.0.47", 2, [&](Peer& p, int i) {
        if (i == 0) {
            refusedAt = clock.Now();
            Refuse(p, i);
            return;
        }
        acceptedAt = clock.Now();
        again = true;
        AcceptWholeMail(p, i);
    });
    CMVL_BugReportMail job;
    Fill(job, "127.0.0.47", server.Port());
    job.SetRetryWait(1000);
    // The clock runs through the whole exchange here, so a short reply timeout could end the send
    // before the mail is taken.
    job.SetReplyTimeout(3600);                         // far beyond what the steps below can add up to
    ASSERT_EQ(job.Send(1), 1);
    // Each step advances the clock by one tick and yields, so the job sees time pass only as fast
    // as this loop. With a wait of 1000, the check below needs the second connection at least 1000
    // ticks after the refusal.
    for (long i = 0; i < 100000000 && !again; ++i) {
        clock.Advance(1);
        std::this_thread::yield();
    }
    ASSERT_TRUE(again);
    EXPECT_GE(acceptedAt - refusedAt, 1000u);
    EXPECT_EQ(StatusesUntilDone(job).back(), CMVL_BugReportMail::kStatusSent);
}

TEST(BugReportMail, StopEndsThePauseBetweenTries) {
    WorkFolder folder;
    plat::DrivenClock clock;                           // frozen: only the stop can end the pause
    // One connection only. The single refusal puts the job into its 1000-tick pause, and the clock
    // moves only if the fallback loop below advances it.
    ScriptedSmtpServer server("127.0.0.48", 1, Refuse);
    CMVL_BugReportMail job;
    Fill(job, "127.0.0.48", server.Port());
    job.SetRetryWait(1000);
    ASSERT_EQ(job.Send(1), 1);
    // Join waits for the refusal, so the job is past its first try when the stop comes.
    server.Join();
    std::atomic<bool> stopped{false};
    std::thread stopper([&] {
        job.Stop();
        stopped = true;
    });
    // heard is true only if Stop returned while the clock was still frozen, which is what the test
    // checks.
    const bool heard = YieldUntil(stopped, 10000000);
    // A pause deaf to the stop still ends on the clock, so that fault fails the test instead of hanging it.
    for (int i = 0; i < 10 && !stopped; ++i) {
        clock.Advance(1000);
        YieldUntil(stopped, 1000000);
    }
    stopper.join();
    EXPECT_TRUE(heard);
    EXPECT_EQ(job.GetStatus(), CMVL_BugReportMail::kStatusFailed);
    EXPECT_NE(folder.Read("MVBugLog.txt").find("-----===== LOG END "), std::string::npos);
}

TEST(BugReportMail, InlineRetriesEndTheFailedTransactionFirst) {
    WorkFolder folder;
    plat::DrivenClock clock;                           // frozen: no reply wait times out
    // One connection. The first RCPT TO gets a 451, so the client must send RSET and start over
    // with MAIL FROM on the same connection.
    ScriptedSmtpServer server("127.0.0.46", 1, [](Peer& p, int) {
        p.Send("220 ready\r\n");
        p.ReadLine();
        p.Send("250 hi\r\n");
        for (int attempt = 0; attempt < 2; ++attempt) {
            p.ReadLine();
            p.Send("250 ok\r\n");
            p.ReadLine();
            p.Send(attempt == 0 ? "451 try later\r\n" : "250 ok\r\n");
            if (attempt == 0) {
                p.ReadLine();
                p.Send("250 reset\r\n");
                continue;
            }
            p.ReadLine();
            p.Send("354 go\r\n");
            p.ReadMessage();
            p.Send("250 queued\r\n");
        }
        p.ReadLine();
        p.Send("221 bye\r\n");
    });
    CMVL_BugReportMail job;
    Fill(job, "127.0.0.46", server.Port());
    // Inline, so Send returns only once the whole exchange, retry included, has ended.
    EXPECT_EQ(job.Send(0), 1);
    EXPECT_EQ(job.GetStatus(), 0) << "an inline send leaves the status alone";
    // In the expected list the message itself appears as a single "<message>" entry between DATA
    // and QUIT.
    const Lines expected = {"EHLO " + HostName(), "MAIL FROM: <player@example.org>", "RCPT TO: <bugs@example.org>",
                            "RSET", "MAIL FROM: <player@example.org>", "RCPT TO: <bugs@example.org>", "DATA",
                            "<message>", "QUIT"};
    EXPECT_EQ(server.Received(), expected);
}
