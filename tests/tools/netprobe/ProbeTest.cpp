/*
 * Tests the network probe tool: how ParseProbeArgs turns a command line into ProbeOptions, the
 * line FormatPolled prints for a polled event or message, and whole runs against loopback servers.
 * The run tests step the server side and the probe in turn until the probe's Step returns false or
 * a step bound is reached. They send a raw packet from the zone once the client is leaving. The
 * last test starts the built program through popen on its own thread, while the main thread keeps
 * stepping the servers it talks to.
 */
#include "tools/netprobe/Probe.h"

#include "LoopbackServers.h"
#include "PeerSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <thread>

namespace {

// Copies a brace list of C strings into the string vector ParseProbeArgs takes, so each case can
// write its arguments inline.
std::vector<std::string> Words(std::initializer_list<const char*> words)
{
    return std::vector<std::string>(words.begin(), words.end());
}

// ok is both the expected return of ParseProbeArgs and, through the loop below, whether error must
// stay empty.
struct ArgsCase {
    const char* what;
    std::vector<std::string> args;
    bool ok;
};

} // namespace

TEST(NetProbe, ReadsItsCommandLine)
{
    // The first case shows that --auth, --account and --hash are enough. The --send cases read
    // id:class:hex with a hexadecimal id: class 2, an odd count of hex digits, non-hex digits, an
    // id above 0xFFFF such as 16010, or no payload part are each refused.
    const ArgsCase cases[] = {
        {"the least", Words({"--auth", "127.0.0.2", "--account", "hero", "--hash", "abc"}), true},
        {"everything", Words({"--auth", "h", "--account", "a", "--hash", "x", "--world", "2", "--slot", "1", "--send",
                              "6010:3:0102", "--send", "0xC020:7:", "--leave", "--local-address", "127.0.0.3",
                              "--local-port", "9000", "--seconds", "5"}),
         true},
        {"no server", Words({"--account", "hero", "--hash", "abc"}), false},
        {"value missing", Words({"--auth", "h", "--account", "a", "--hash"}), false},
        {"unknown option", Words({"--auth", "h", "--account", "a", "--hash", "x", "--fast", "1"}), false},
        {"class 2", Words({"--auth", "h", "--account", "a", "--hash", "x", "--send", "6010:2:00"}), false},
        {"odd hex", Words({"--auth", "h", "--account", "a", "--hash", "x", "--send", "6010:1:012"}), false},
        {"not hex", Words({"--auth", "h", "--account", "a", "--hash", "x", "--send", "6010:1:zz"}), false},
        {"id too large", Words({"--auth", "h", "--account", "a", "--hash", "x", "--send", "16010:1:00"}), false},
        {"no payload part", Words({"--auth", "h", "--account", "a", "--hash", "x", "--send", "6010:1"}), false},
        {"world not a number", Words({"--auth", "h", "--account", "a", "--hash", "x", "--world", "two"}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProbeOptions options;
        std::string error;
        EXPECT_EQ(ParseProbeArgs(c.args, options, error), c.ok) << error;
        // The error text is set exactly when parsing fails and left empty when it succeeds.
        EXPECT_EQ(error.empty(), c.ok);
    }
    ProbeOptions options;
    std::string error;
    // The "everything" case is parsed again to check its fields: "6010:3:0102" gives id 0x6010,
    // class 3 and bytes {1, 2}, and "0xC020:7:" shows that a 0x prefix is accepted and that an
    // empty payload after the last colon is allowed.
    ASSERT_TRUE(ParseProbeArgs(cases[1].args, options, error));
    ASSERT_EQ(options.sends.size(), 2u);
    EXPECT_EQ(options.sends[0].id, 0x6010);
    EXPECT_EQ(options.sends[0].cls, 3);
    EXPECT_EQ(options.sends[0].payload, (std::vector<uint8_t>{1, 2}));
    EXPECT_EQ(options.sends[1].id, 0xC020);
    EXPECT_TRUE(options.sends[1].payload.empty());
    EXPECT_EQ(options.localPort, 9000);
    EXPECT_TRUE(options.leave);
}

TEST(NetProbe, PrintsOneLinePerEventOrMessage)
{
    uint8_t data[] = {0xAB, 0x01};
    // A message prints its length even when it is 0, while an event prints one only when it is
    // nonzero. Payload bytes follow a colon in upper-case hex, and with a second argument of 2 the
    // word "end" comes before that colon.
    EXPECT_EQ(FormatPolled(NetMessage{netid::LOGGED_IN, 0, data}, 1), "event LOGGED_IN 0xA000");
    EXPECT_EQ(FormatPolled(NetMessage{0x6010, 2, data}, 2), "message 0x6010 len 2 end: AB 01");
    EXPECT_EQ(FormatPolled(NetMessage{0x6010, 0, data}, 1), "message 0x6010 len 0");
    EXPECT_EQ(FormatPolled(NetMessage{netid::OK_TO_PLAY, 2, data}, 1), "event OK_TO_PLAY 0xA003 len 2: AB 01");
}

TEST(NetProbe, EntersTheZoneSendsAndLeaves)
{
    loop::Harness h(9);
    h.InstallDefaultScripts();
    h.pollEachStep = false;
    h.clock.Advance(1000);
    ProbeOptions options;
    std::string error;
    ASSERT_TRUE(ParseProbeArgs(std::vector<std::string>{"--auth", h.ip, "--account", "tester", "--hash", "x",
                                                        "--world", "1", "--slot", "0", "--send", "1234:3:0A0B",
                                                        "--leave"},
                               options, error));
    std::vector<std::string> lines;
    CProbe probe(h.comms, options, [&](const std::string& line) { lines.push_back(line); });
    ASSERT_EQ(probe.Begin(), 0);
    // A line matches only when it starts with the text, not merely contains it.
    auto has = [&](const std::string& text) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) == 0; });
    };
    bool running = true;
    for (int i = 0; i < 4000 && running; ++i) {
        h.Step();
        running = probe.Step();
        // The zone's packet is sent on each step that finds the client disconnecting after the one
        // message was delivered.
        if (h.comms.GetState() == STAT_DISCONNECTING_ZONE && h.zone->delivered.size() == 1)
            h.zone->SendRaw(loop::EncodePacket({6, 0, 1, 0, {}}));
    }
    EXPECT_FALSE(running);
    EXPECT_EQ(probe.Result(), 0);
    EXPECT_TRUE(has("event LOGGED_IN"));
    EXPECT_TRUE(has("world 1: World 1 " + h.ip));
    EXPECT_TRUE(has("event OK_TO_PLAY"));
    EXPECT_TRUE(has("sent 0x1234 class 3 len 2: queued"));
    EXPECT_TRUE(has("event DISCONNECTED"));
    // Exactly one delivery, carrying the bytes written as "0A0B" on the command line.
    ASSERT_EQ(h.zone->delivered.size(), 1u);
    EXPECT_EQ(h.zone->delivered[0].payload, (loop::Bytes{0x0A, 0x0B}));
}

// 2,000 guaranteed messages in one burst as the zone is entered, and nothing after them: the servers of
// tools/peer receive every one exactly once.
TEST(NetProbe, ABurstOfTwoThousandGuaranteedMessagesArrivesWhole)
{
    PeerSession s(9);
    s.InstallWorld();
    s.pollEachStep = false;
    ProbeOptions options;
    options.auth = s.ip;
    options.account = "hero";
    options.passwordHash = "0123456789abcdef0123456789abcdef";
    options.world = 1;
    options.slot = 0;
    for (uint32_t n = 0; n < 2000; ++n)
        options.sends.push_back(ProbeSend{0x1234, 3, loop::U32(n)});
    int refused = 0;
    CProbe probe(s.comms, options, [&](const std::string& line) {
        refused += line.find("refused") != std::string::npos ? 1 : 0;
    });
    ASSERT_EQ(probe.Begin(), 0);
    // The loop ends when the servers hold 2,000 messages, when the probe finishes or after 200,000
    // steps. The session is advanced by 20 on the first step and every 50th after it.
    for (int i = 0; i < 200000 && s.servers->Received().MessageCount() < 2000 && probe.Step(); ++i) {
        s.Step();
        if (i % 50 == 0)
            s.Advance(20);
    }
    // Counts the output lines that contain "refused"; any such line fails the test.
    EXPECT_EQ(refused, 0);
    std::map<uint32_t, int> copies;
    for (const auto& m : s.servers->Received().Messages())
        if (m.id == 0x1234 && m.payload.size() == 4)
            ++copies[m.payload[0] | m.payload[1] << 8 | m.payload[2] << 16 | static_cast<uint32_t>(m.payload[3]) << 24];
    // 2,000 keys show every n arrived, and a count of 1 for each shows that none arrived twice.
    EXPECT_EQ(copies.size(), 2000u);
    for (const auto& [n, count] : copies)
        EXPECT_EQ(count, 1) << "message " << n;
}

// The program as a process of its own against the loopback servers of this test.
TEST(NetProbe, TheProgramRunsTheClientInAProcessOfItsOwn)
{
    loop::Harness h(9);
    h.InstallDefaultScripts();
    h.pollEachStep = false;
    h.comms.Stop();                                      // the program's client takes its place
    const std::string command = std::string(NETPROBE_PROGRAM) + " --auth " + h.ip +
                                " --account tester --hash x --world 1 --slot 0 --send 1234:3:0A0B --leave" +
                                " --local-address " + h.ip + " --local-port 21000 --seconds 20";
    // The output and the status are the thread's until the join; the loop below only looks at the flag.
    std::string output;
    int status = -1;
    std::atomic<bool> ended{false};
    // ended is set even when popen fails, so the stepping loop below still stops.
    std::thread program([&] {
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char line[512];
            while (std::fgets(line, sizeof line, pipe))
                output += line;
            status = pclose(pipe);
        }
        ended = true;
    });
    bool answered = false;
    // The loopback servers move only when this thread calls h.Step, so it keeps stepping while the
    // program runs, for up to 200,000 steps.
    for (int i = 0; i < 200000 && !ended; ++i) {
        h.Step();
        // Every received packet is scanned on each step; answered makes sure the zone sends its
        // reply to a type-2 packet only once.
        const bool leaving = std::any_of(h.zone->received.begin(), h.zone->received.end(),
                                         [](const loop::Packet& p) { return p.type == 2; });
        if (leaving && !answered) {
            h.zone->SendRaw(loop::EncodePacket({6, 0, 1, 0, {}}));
            answered = true;
        }
    }
    // The join comes before output and status are read, since the thread owns them until it ends.
    program.join();
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("event OK_TO_PLAY"), std::string::npos) << output;
    EXPECT_NE(output.find("sent 0x1234 class 3 len 2: queued"), std::string::npos) << output;
    EXPECT_NE(output.find("event DISCONNECTED"), std::string::npos) << output;
    ASSERT_EQ(h.zone->delivered.size(), 1u);
    EXPECT_EQ(h.zone->delivered[0].payload, (loop::Bytes{0x0A, 0x0B}));
}
