/*
 * Tests the start-up path. It covers scanning a command line for two launch tokens, joining main's
 * words into one line, and reading the tokens from an INI file. It also checks whether
 * MVL_ProgramEntry runs the client body and which helper programs it starts: the updater without
 * the launcher token, and the patcher afterwards unless multi-client. The Programs folder turns
 * every started program into a line on a named pipe. A forked second process checks the refusal of
 * a second instance while the first has its main window open.
 */
#include "client/app/ProgramEntry.h"

#include "platform/core/DebugOutput.h"
#include "platform/core/Process.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/Window.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The lengths matter. ReadLaunchTokens accepts only values of exactly these lengths, as the
// one-too-short and one-too-long rows below show.
const std::string kLauncher = "L0123456789abcdefghijklmnopqrstuvwxy";   // 36 characters
const std::string kMulti = "M0123456789abcdefghijklmnopqrstuv";         // 33 characters

MVL_LaunchTokens Tokens() { return MVL_LaunchTokens{kLauncher, kMulti}; }

struct FlagsCase {
    const char* what;
    std::string line;
    bool launcher;
    bool multiClient;
};

TEST(CommandLine, WordsMatchTheTokensWhole) {
    const std::string pad(1000, 'x');
    // Words are split at blanks and line feeds, never tabs, and a token must fill a whole word.
    // Only the first 1023 bytes are searched. For instance, 986 x's, a blank and the 36-character
    // token end exactly at byte 1023. That matches only if a blank follows, because a word that
    // goes on past the limit is not the token.
    const FlagsCase cases[] = {
        {"empty", "", false, false},
        {"launcher token alone", kLauncher, true, false},
        {"token inside a longer word", "x" + kLauncher + " " + kLauncher + "x", false, false},
        {"a word that begins with the token", kLauncher + "-", false, false},
        {"any order among other words", "-w " + kMulti + " nothing " + kLauncher, true, true},
        {"line feeds separate words", "a\n" + kLauncher + "\n" + kMulti, true, true},
        {"tabs do not", "\t" + kLauncher, false, false},
        {"blanks around", "   " + kLauncher + "   ", true, false},
        {"multi-client token only", kMulti, false, true},
        {"the multi-client token in the launcher's place", kLauncher.substr(0, 3) + kMulti, false, false},
        {"1100 bytes, tokens inside the first 1023", kLauncher + " " + kMulti + " " + pad + std::string(30, 'y'), true, true},
        {"1100 bytes, the token past byte 1023", pad + " " + std::string(30, 'y') + " " + kLauncher, false, false},
        {"the token ends at byte 1023, its word goes on", std::string(986, 'x') + " " + kLauncher + "zzzz", false, false},
        {"the token ends at byte 1023, a blank follows", std::string(986, 'x') + " " + kLauncher + " zzzz", true, false},
    };
    for (const FlagsCase& c : cases) {
        SCOPED_TRACE(c.what);
        const MVL_CommandLineFlags flags = ScanCommandLine(c.line.c_str(), Tokens());
        EXPECT_EQ(flags.launcher, c.launcher);
        EXPECT_EQ(flags.multiClient, c.multiClient);
    }
    // A null line yields no flags.
    EXPECT_FALSE(ScanCommandLine(nullptr, Tokens()).launcher);
    // Without tokens nothing matches, not even an empty word.
    EXPECT_FALSE(ScanCommandLine("  ", MVL_LaunchTokens{}).launcher);
}

TEST(CommandLine, MainJoinsItsWordsWithBlanks) {
    const char* argv[] = {"./client", kLauncher.c_str(), "-x", "two"};
    // argv[0] is left out, and the remaining words are joined with one blank each. A lone program
    // name gives the empty string.
    EXPECT_EQ(JoinCommandLine(4, argv), kLauncher + " -x two");
    EXPECT_EQ(JoinCommandLine(1, argv), "");
}

TEST(LaunchTokens, OnlyValuesOfTheTokensLengthsCount) {
    struct Case {
        const char* what;
        std::string ini;     // empty: no file
        std::string launcher;
        std::string multiClient;
    };
    const Case cases[] = {
        {"no file", "", "", ""},
        {"both tokens", "[Launcher]\r\nLauncherToken=" + kLauncher + "\r\nMultiClientToken=" + kMulti + "\r\n", kLauncher, kMulti},
        {"one short, one long", "[Launcher]\nLauncherToken=" + kLauncher.substr(1) + "\nMultiClientToken=" + kMulti + "x\n", "", ""},
        {"the launcher's token 37 long", "[Launcher]\nLauncherToken=" + kLauncher + "x\n", "", ""},
        {"another section", "[Other]\nLauncherToken=" + kLauncher + "\n", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder tmp;
        // The file is written in lower case and looked up as "Launcher.INI" below, so the lookup
        // must not depend on letter case. Values are read only from the [Launcher] section, with
        // CRLF or LF line ends. The one-short, one-long row returns both tokens empty, since each
        // value is judged on its own length.
        if (!c.ini.empty()) tmp.Write("launcher.ini", c.ini);
        const MVL_LaunchTokens tokens = ReadLaunchTokens(tmp.Win("Launcher.INI").c_str());
        EXPECT_EQ(tokens.launcher, c.launcher);
        EXPECT_EQ(tokens.multiClient, c.multiClient);
    }
}

// A working folder whose programs write their name into a pipe: reading the pipe blocks until a program
// has run, so nothing waits on a clock. "fence" is started by the test once the expected programs have
// written; a program that the entry started wrongly would most likely have written before it.
class Programs : public WorkFolder {
public:
    Programs() {
        // A named pipe with mode 0600. Every helper script writes its name into it.
        mkfifo(Unix("pipe").c_str(), 0600);
        for (const char* name : {"UpdateClient", "fence"}) Add(name);
    }
    void Add(const std::string& name) {
        // Each script is a shell script that echoes its own name into the pipe. Opening the pipe
        // for writing waits until a reader opens it.
        Write(name, "#!/bin/sh\necho " + name + " > \"" + Unix("pipe") + "\"\n");
        chmod(Unix(name).c_str(), 0755);
    }
    std::string NextLine() {
        while (m_lines.empty()) {
            // Opening for reading waits for a writer, and getline runs until every writer has
            // closed. The loop repeats if that round yielded no line.
            std::ifstream in(Unix("pipe"));
            for (std::string line; std::getline(in, line);) m_lines.push_back(line);
        }
        std::string line = m_lines.front();
        m_lines.pop_front();
        return line;
    }
    // The programs started: the expected number first, then any other until the fence.
    std::string Started(size_t expected) {
        std::string started;
        for (size_t i = 0; i < expected; ++i) started += NextLine() + " ";
        // WinExec reports success with a value above 31.
        EXPECT_GT(plat::WinExec(".\\fence", plat::SW_SHOWNORMAL), 31u);
        // Any name read before "fence" belongs to a program started besides the expected ones, so
        // it ends up in the returned string.
        for (std::string line = NextLine(); line != "fence"; line = NextLine()) started += line + " ";
        return started;
    }

private:
    std::deque<std::string> m_lines;
};

TEST(ProgramEntry, StartsTheUpdaterAndThePatcherAtTheirMoments) {
    struct Case {
        const char* what;
        std::string line;
        bool patcher;          // "qpatch" exists in the working folder
        int32_t runResult;
        bool runs;
        int32_t result;
        std::string started;   // the programs started, in order
    };
    // In order: without the launcher token only the updater runs and the body does not. With it,
    // the body runs and the patcher follows if present. A body result of -1 passes through and
    // still patches. The multi-client token suppresses the patcher.
    const Case cases[] = {
        {"empty command line", "", true, 0, false, 0, "UpdateClient "},
        {"the token inside a word", "a" + kLauncher, true, 0, false, 0, "UpdateClient "},
        {"launcher token, patcher present", kLauncher, true, 0, true, 0, "qpatch "},
        {"launcher token, no patcher", "x " + kLauncher, false, 0, true, 0, ""},
        {"a failed start still patches", kLauncher, true, -1, true, -1, "qpatch "},
        {"multi-client: no patcher", kMulti + " " + kLauncher, true, 0, true, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Programs folder;
        if (c.patcher) folder.Add("qpatch");
        bool ran = false;
        plat::MessageBoxCapture boxes;
        // This lambda stands in for the client body. It records that it ran, and its value is what
        // the entry returns when it runs.
        const int32_t result = MVL_ProgramEntry(c.line.c_str(), Tokens(), [&] {
            ran = true;
            return c.runResult;
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(ran, c.runs);
        // When nothing is expected, Started(0) starts the fence at once, so any program started by
        // the entry appears before it.
        EXPECT_EQ(folder.Started(c.started.empty() ? 0 : 1), c.started);
        EXPECT_TRUE(boxes.Shown().empty());
    }
}

TEST(ProgramEntry, TheUpdaterMayBeCalledUpdateClientExe) {
    Programs folder;
    // The lower-case "updateclient.exe" is found and started. The fixture's "UpdateClient" is not
    // also started, and since the body never runs its 5 is not returned.
    folder.Write("updateclient.exe", "#!/bin/sh\necho exe > \"" + folder.Unix("pipe") + "\"\n");
    chmod(folder.Unix("updateclient.exe").c_str(), 0755);
    EXPECT_EQ(MVL_ProgramEntry("", Tokens(), [] { return 5; }), 0);
    EXPECT_EQ(folder.Started(1), "exe ");
}

// What a second client, started in another process while the first shows its window, did.
struct SecondClient {
    // Keeps -2 when the pipes fail or the child's report has no blank.
    int32_t result = -2;
    bool ran = false;
    std::string box;
};

// The child blocks on toChild until the parent's window exists, then runs the entry. It reports
// "result ran|caption|text|type" through toParent and leaves with _exit, so no test teardown runs
// in it.
SecondClient StartSecondClientBesideAWindow(const std::string& line) {
    int toChild[2], toParent[2];
    if (pipe(toChild) != 0 || pipe(toParent) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        char go = 0;
        // Exits with 2 if the parent closes the pipe without sending the go byte.
        if (read(toChild[0], &go, 1) != 1) _exit(2);
        plat::MessageBoxCapture boxes;
        bool ran = false;
        const int32_t result = MVL_ProgramEntry(line.c_str(), Tokens(), [&] {
            ran = true;
            return 3;
        });
        std::string report = std::to_string(result) + (ran ? " ran" : " stopped");
        for (const plat::MessageBoxRecord& box : boxes.Shown())
            report += "|" + box.caption + "|" + box.text + "|" + std::to_string(box.type);
        if (write(toParent[1], report.data(), report.size()) != static_cast<ssize_t>(report.size())) _exit(2);
        _exit(0);
    }
    plat::WNDCLASSA wc;
    wc.style = plat::CS_DBLCLKS;
    wc.lpfnWndProc = plat::DefWindowProcA;
    wc.lpszClassName = kMainWindowClass;
    plat::RegisterClassA(&wc);
    // A window of the main window class: the first client that the child's entry must find.
    plat::HWND window = plat::CreateWindowExA(0, kMainWindowClass, "first client", plat::WS_POPUP | plat::WS_CAPTION, 100, 100, 64, 48);
    // The parent closes its own unused ends so that the read loop below sees end of file once the
    // child has exited.
    close(toChild[0]);
    close(toParent[1]);
    std::string report;
    if (write(toChild[1], "!", 1) == 1) {
        char buffer[512];
        for (ssize_t n; (n = read(toParent[0], buffer, sizeof(buffer))) > 0;) report.append(buffer, size_t(n));
    }
    // Reaps the child before the window and class are removed.
    waitpid(child, nullptr, 0);
    close(toChild[1]);
    close(toParent[0]);
    plat::DestroyWindow(window);
    plat::UnregisterClassA(kMainWindowClass);

    SecondClient seen;
    // The result comes before the first blank and "ran" or "stopped" after it. The first message
    // box, as "caption|text|type", follows the first bar.
    const size_t blank = report.find(' ');
    if (blank == std::string::npos) return seen;
    seen.result = std::stoi(report.substr(0, blank));
    seen.ran = report.compare(blank + 1, 3, "ran") == 0;
    const size_t bar = report.find('|');
    if (bar != std::string::npos) seen.box = report.substr(bar + 1);
    return seen;
}

TEST(ProgramEntry, ASecondClientInAnotherProcessStopsUnlessMultiClient) {
    WorkFolder folder;
    const SecondClient single = StartSecondClientBesideAWindow(kLauncher);
    // The single-instance client stops with 0 and a warning box, without running the body. The
    // multi-client one runs it and returns its 3 with no box.
    EXPECT_EQ(single.result, 0);
    EXPECT_FALSE(single.ran);
    EXPECT_EQ(single.box, "Error|Another instance of Morvalen.exe already running!|" + std::to_string(plat::MB_ICONWARNING));

    const SecondClient multi = StartSecondClientBesideAWindow(kLauncher + " " + kMulti);
    EXPECT_EQ(multi.result, 3);
    EXPECT_TRUE(multi.ran);
    EXPECT_EQ(multi.box, "");
}

} // namespace
