// The threaded mail job against a real SMTP server (aiosmtpd) that the test starts on a loopback address
// of its own; Python's email package splits what arrived, and the test compares it with what was sent.
#include "MailTestSupport.h"

#include "diag/MVL_BugReportMail.h"
#include "platform/net/Winsock.h"
#include "tests/support/TempFolder.h"
#include "tools/datagen/JpegWriter.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace {

// aiosmtpd on a free port of ip, stopped by its process id when the sink goes.
class MailSink {
public:
    explicit MailSink(const char* ip) : m_ip(ip) {
        plat::WSADATA data;
        plat::WSAStartup(plat::MAKEWORD(2, 2), &data);
        m_port = FreePort();
        const std::string port = std::to_string(m_port);
        const std::string out = m_out.Path();
        const char* argv[] = {"/usr/bin/python3", MVL_SMTP_SINK, ip, port.c_str(), out.c_str(), nullptr};
        if (posix_spawn(&m_pid, argv[0], nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) m_pid = 0;
    }
    ~MailSink() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        plat::WSACleanup();
    }

    // Whether the server takes connections; bounded by tries, each ended by a refusal or a short wait.
    bool Accepting() const {
        for (int i = 0; i < 300 && m_pid > 0; ++i) {
            const plat::SOCKET s = plat::socket(plat::AF_INET, plat::SOCK_STREAM, plat::IPPROTO_TCP);
            uint32_t on = 1;
            plat::ioctlsocket(s, plat::FIONBIO, &on);
            const plat::sockaddr_in to = Address(m_port);
            plat::connect(s, reinterpret_cast<const plat::sockaddr*>(&to), sizeof to);
            plat::fd_set writable, failed;
            plat::FdSet(s, &writable);
            plat::FdSet(s, &failed);
            const plat::timeval limit{0, 100000};
            const bool up = plat::select(0, nullptr, &writable, &failed, &limit) > 0 && plat::FdIsSet(s, &writable);
            plat::closesocket(s);
            if (up) return true;
            if (failed.fd_count > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    uint16_t Port() const { return m_port; }
    std::string Read(const std::string& name) const { return m_out.Read(name); }
    bool Exists(const std::string& name) const { return m_out.Exists(name); }

private:
    plat::sockaddr_in Address(uint16_t port) const {
        plat::sockaddr_in a;
        a.sin_family = plat::AF_INET;
        a.sin_port = plat::htons(port);
        a.sin_addr.s_addr = plat::inet_addr(m_ip.c_str());
        return a;
    }
    uint16_t FreePort() const {
        const plat::SOCKET s = plat::socket(plat::AF_INET, plat::SOCK_STREAM, plat::IPPROTO_TCP);
        plat::sockaddr_in a = Address(0);
        plat::bind(s, reinterpret_cast<const plat::sockaddr*>(&a), sizeof a);
        int length = sizeof a;
        plat::getsockname(s, reinterpret_cast<plat::sockaddr*>(&a), &length);
        plat::closesocket(s);
        return plat::ntohs(a.sin_port);
    }

    std::string m_ip;
    TempFolder m_out;
    uint16_t m_port = 0;
    pid_t m_pid = 0;
};

std::vector<std::string> HeaderNames(const std::string& headers) {
    std::vector<std::string> names;
    size_t pos = 0;
    while (pos < headers.size()) {
        const size_t end = headers.find('\n', pos);
        const std::string line = headers.substr(pos, end - pos);
        if (!line.empty() && line[0] != ' ' && line[0] != '\t' && line.find(": ") != std::string::npos)
            names.push_back(line.substr(0, line.find(": ")));
        pos = end == std::string::npos ? headers.size() : end + 1;
    }
    return names;
}

} // namespace

TEST(RealSmtpServer, ThreadedJobMailsEveryReadableAttachmentByteForByte) {
    MailSink sink("127.0.0.51");
    ASSERT_TRUE(sink.Accepting());
    WorkFolder folder;
    const std::string lfText = ".starts with a dot\nplain line\n.\n..two dots\nlast line without end";
    const std::string crlfText = ".dot first\r\nsecond\r\n.\r\n";
    std::vector<uint8_t> rgb(16 * 8 * 3);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 7);
    const std::vector<uint8_t> jpeg = datagen::JpegBytes(16, 8, rgb, 80);
    ASSERT_FALSE(jpeg.empty());
    std::mt19937 random(7);
    std::string binary(5000, '\0');
    for (char& c : binary) c = static_cast<char>(random());
    folder.Write("lf.txt", lfText);
    folder.Write("crlf.txt", crlfText);
    folder.Write("shot.jpg", jpeg);
    folder.Write("random.bin", binary);
    folder.Write("empty.txt", std::string());

    CMVL_BugReportMail job;
    job.SetServer("127.0.0.51");
    job.SetPort(sink.Port());
    job.SetReplyTimeout(10);
    job.SetAddresses("player@example.org", "bugs@example.org", "Bug Report Session ID 00000001");
    job.AppendBodyLine("Player-initiated bug report", 1);
    job.AppendBodyLine("===", 1);
    for (const char* name : {"lf.txt", "crlf.txt", "shot.jpg", "gone.txt", "random.bin", "empty.txt"})
        job.AddAttachment(name);
    ASSERT_EQ(job.Send(1), 1);
    // This server cannot be held, so a status may pass before the test looks (the scripted tests show each in
    // turn): what is seen rises through sending (1) and connected (2) and ends sent (3).
    const std::vector<int32_t> seen = StatusesUntilDone(job);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), CMVL_BugReportMail::kStatusSent);
    EXPECT_TRUE(std::adjacent_find(seen.begin(), seen.end(), std::greater_equal<int32_t>()) == seen.end() &&
                seen.front() >= 1)
        << "statuses out of order";

    EXPECT_EQ(sink.Read("mail0/envelope.txt"), "player@example.org\nbugs@example.org\n");
    const std::string headers = sink.Read("mail0/headers.txt");
    const std::vector<std::string> names = {"From", "To", "Subject", "Date", "Importance", "X-Mailer",
                                            "X-MSMail-Priority", "X-Priority", "MIME-Version", "Content-Type"};
    EXPECT_EQ(HeaderNames(headers), names);
    EXPECT_NE(headers.find("From: <player@example.org>\n"), std::string::npos);
    EXPECT_NE(headers.find("To: <bugs@example.org>\n"), std::string::npos);
    EXPECT_NE(headers.find("Subject: Bug Report Session ID 00000001\n"), std::string::npos);
    EXPECT_NE(headers.find("X-Mailer: ATL CSmtp Class Mailer\n"), std::string::npos);

    const std::string raw = sink.Read("mail0/raw.eml");
    const size_t at = raw.find("boundary=\"");
    ASSERT_NE(at, std::string::npos);
    const std::string boundary = raw.substr(at + 10, raw.find('"', at + 10) - at - 10);
    EXPECT_EQ(boundary.rfind("CSmtpMsgPart123X456_000_", 0), 0u);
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
        const std::string index = std::to_string(i + 1);
        EXPECT_EQ(sink.Read("mail0/part" + index + ".bin"), p.bytes);
        const std::string partHeaders = sink.Read("mail0/part" + index + ".txt");
        EXPECT_NE(partHeaders.find(std::string("Content-Type: ") + p.type + ";"), std::string::npos) << partHeaders;
        EXPECT_NE(partHeaders.find(std::string("name=\"") + p.name + "\""), std::string::npos) << partHeaders;
        EXPECT_NE(partHeaders.find(std::string("Content-Transfer-Encoding: ") + p.encoding + "\n"), std::string::npos);
        EXPECT_NE(partHeaders.find(std::string("filename=") + p.name + "\n"), std::string::npos) << partHeaders;
    }
    EXPECT_FALSE(sink.Exists("mail0/part6.bin"));

    job.Stop();
    const std::string log = folder.Read("MVBugLog.txt");
    EXPECT_NE(log.find("\n-----===== LOG START "), std::string::npos);
    EXPECT_NE(log.find(" :: CmdRes :: val= 220 , str= \""), std::string::npos) << log;
    EXPECT_NE(log.find(" :: Warn :: val= 0 , str= \"CSmtpMessage:: Failed to read attachment \"gone.txt\", error code 2 (2)\n\""),
              std::string::npos)
        << log;
    EXPECT_NE(log.find(" :: CmdRes :: val= 250 , str= \"250 Message accepted for delivery\"\n"), std::string::npos);
    EXPECT_NE(log.find(" :: CmdRes :: val= 221 , str= \""), std::string::npos);
    EXPECT_NE(log.find("\n-----===== LOG END "), std::string::npos);
}
