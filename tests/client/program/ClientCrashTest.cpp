// A crash of the client program as a player meets it: the fault signal ends the game, its report lands in the
// working folder and the same process goes on as the crash prompt, which names the report's stack and, with
// nobody to answer its question, ends with 1.
#include "ClientProcess.h"

#include "tests/support/TempFolder.h"
#include "tests/support/WrittenOnce.h"
#include "tools/datagen/SampleClientData.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

namespace {

constexpr int kBoundMs = 120000;

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

TEST(ClientCrash, AFaultHandsTheProcessToThePromptWhichEndsWithOne) {
    TempFolder folder;
    ASSERT_TRUE(CopyWrittenOnce<datagen::WriteSampleSet>(folder.Path()));
    ChildProcess client(MVL_CLIENT_PROGRAM,
                        {datagen::kSampleLauncherToken, datagen::kSampleMultiClientToken, "--offscreen", "--report"},
                        folder.Path(), {"ASAN_OPTIONS=detect_leaks=0"}, -1, SIGKILL);
    ASSERT_TRUE(client.Started());
    std::vector<std::string> seen;
    ASSERT_TRUE(client.WaitForLine("ui state 0x1000", kBoundMs, seen)) << Joined(seen);

    ASSERT_EQ(kill(client.Pid(), SIGSEGV), 0);
    ASSERT_TRUE(client.ReadToEnd(kBoundMs, seen)) << Joined(seen);
    EXPECT_EQ(client.Wait(), 1) << "the prompt's exit code from the process the test started";

    const std::string report = folder.Read("morvalen.RPT");
    EXPECT_EQ(report.rfind("//=====================================================\r\nCrashed at: ", 0), 0u) << report;
    EXPECT_NE(report.find("\r\nException code: C0000005 ACCESS_VIOLATION\r\n"), std::string::npos) << report;
    EXPECT_NE(report.find("\r\nRegisters:\r\nRAX:"), std::string::npos) << report;
    EXPECT_NE(report.find("\r\nCall stack:\r\nAddress   Frame\r\n"), std::string::npos) << "the stack named by the prompt";
}

} // namespace
