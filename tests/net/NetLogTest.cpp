/*
 * Checks the net log's counting and its report. Switching the log on creates net.txt in the chosen
 * folder. Switching it off writes NetLog.txt with a header and three counts, plus three lines on
 * the last comms error when one was recorded. A report that cannot be written leaves counting on,
 * and the client's own log counts zone traffic and writes its report when the client stops.
 */
#include "LoopbackServers.h"

#include "net/NetLog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::string Folder(const char* name)
{
    // Removing and recreating the folder keeps a report left by an earlier run from passing for
    // this one's.
    const auto folder = std::filesystem::path(testing::TempDir()) / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string();
}

std::vector<std::string> Lines(const std::string& path)
{
    // A missing file yields no lines, so a report that was never written fails the size checks.
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace

TEST(NetLog, AReportWithoutFailuresHasSevenLines)
{
    const std::string folder = Folder("netlog_plain");
    CNetLog log;
    log.SetFolder(folder);
    EXPECT_FALSE(log.IsOn());
    ASSERT_EQ(log.Toggle("hero", 42), 0);
    EXPECT_TRUE(log.IsOn());
    EXPECT_TRUE(std::filesystem::exists(folder + "/net.txt"));
    log.CountSent();
    log.CountSent();
    log.CountReceived();
    log.CountResent();
    ASSERT_EQ(log.Toggle(nullptr, 0), 0);
    EXPECT_FALSE(log.IsOn());
    const auto lines = Lines(folder + "/NetLog.txt");
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "Net log for hero and CharID 42");
    EXPECT_EQ(lines[1].rfind("Date: ", 0), 0u);
    EXPECT_EQ(lines[2], "----------------------------------------------");
    EXPECT_EQ(lines[3], "Number of packets sent is 2");
    EXPECT_EQ(lines[4], "Number of packets received is 1");
    EXPECT_EQ(lines[5], "Number of packets re-sent(lost) 1");
    EXPECT_EQ(lines[6].rfind("Period over ", 0), 0u);

    ASSERT_EQ(log.Toggle("again", 1), 0) << "the next call switches counting on and writes nothing";
    EXPECT_EQ(Lines(folder + "/NetLog.txt").size(), 7u);
    log.CountSent();
    EXPECT_EQ(log.Sent(), 1u) << "a report clears the counters";
}

TEST(NetLog, AFailureBeforeCountingStartedIsStillReported)
{
    const std::string folder = Folder("netlog_failure");
    CNetLog log;
    log.SetFolder(folder);
    // The error is recorded while counting is off, yet the report still carries it after the seven
    // usual lines, with 10054 shown in hex as 0x2746.
    log.RecordError(10054, LOC_UDP_RECV, STAT_PLAYING);
    ASSERT_EQ(log.Toggle("hero", 7), 0);
    ASSERT_EQ(log.Toggle(nullptr, 0), 0);
    const auto lines = Lines(folder + "/NetLog.txt");
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[7], "Last Comms Error(0x2746):WSAECONNRESET");
    EXPECT_EQ(lines[8], "Error function location:UDP Recv");
    EXPECT_EQ(lines[9], "Program location is:STAT_PLAYING");
}

TEST(NetLog, AnUnwritableReportKeepsCountingOn)
{
    CNetLog log;
    // The folder does not exist, so writing the report fails.
    log.SetFolder(testing::TempDir() + "/no/such/folder");
    ASSERT_EQ(log.Toggle("hero", 1), 0);
    EXPECT_EQ(log.Toggle(nullptr, 0), -1);
    EXPECT_TRUE(log.IsOn());
}

TEST(NetLog, TheClientCountsItsZoneTrafficAndStopWritesTheReport)
{
    const std::string folder = Folder("netlog_client");
    std::vector<std::string> lines;
    {
        loop::Harness h;
        ASSERT_TRUE(h.EnterZone());
        h.comms.NetLogBlock().SetFolder(folder);
        ASSERT_EQ(h.comms.NetLog("hero", 9), 0);
        EXPECT_TRUE(h.comms.IsNetLogOn());
        ASSERT_TRUE(h.zone->SendMessage(0x6010, loop::Bytes{1}, 1));
        ASSERT_TRUE(h.WaitEvent(0x6010));
        h.clock.Advance(100);
        uint8_t one = 1;
        ASSERT_EQ(h.comms.Send(NetMessage{0x1000, 1, &one}, 1), 0);
        ASSERT_TRUE(h.StepUntil([&] { return !h.zone->delivered.empty(); }));
        h.comms.Stop();
        EXPECT_FALSE(h.comms.IsNetLogOn());
    }
    lines = Lines(folder + "/NetLog.txt");
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(lines[0], "Net log for hero and CharID 9");
    EXPECT_EQ(lines[3], "Number of packets sent is 1");
    EXPECT_EQ(lines[4], "Number of packets received is 1");
}
