/*
 * Checks WinExec by starting small shell scripts named the Windows way, and checks the error codes
 * it returns when a program cannot start. Each script writes one line into a FIFO, and reading
 * that FIFO blocks until the script has written, so the output check needs no timing.
 */
#include "platform/core/LastError.h"
#include "platform/core/Process.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <sys/stat.h>

using namespace plat;

namespace {

// A program that writes its first argument into a pipe; the test reads the pipe, which blocks until the
// program has run, so nothing waits on a clock.
void WriteProgram(const TempFolder& tmp, const std::string& name) {
    // $1 is the first word after the program name; with no words the script prints "ran " with a
    // trailing blank.
    tmp.Write(name, "#!/bin/sh\necho \"ran $1\" > \"" + tmp.Unix("pipe") + "\"\n");
    chmod(tmp.Unix(name).c_str(), 0755);
}

std::string ReadPipe(const TempFolder& tmp) {
    std::ifstream in(tmp.Unix("pipe"));
    std::string line;
    std::getline(in, line);
    return line;
}

} // namespace

TEST(Process, StartsProgramsNamedTheWindowsWay) {
    struct Case { const char* what; std::string file; std::string command; std::string output; };
    const Case cases[] = {
        {"dot folder and other case", "updateclient.exe", "%T\\.\\UpdateClient.exe", "ran "},
        {"without its .exe on disk", "qpatch", "%T\\QPatch.exe now", "ran now"},
        {"quoted name with a blank", "My Tool.exe", "\"%T\\my tool.exe\" \"two words\"", "ran two words"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder tmp;
        // The FIFO is made before the program starts, so the script has a pipe to open.
        ASSERT_EQ(mkfifo(tmp.Unix("pipe").c_str(), 0600), 0);
        WriteProgram(tmp, c.file);
        std::string command = c.command;
        command.replace(command.find("%T"), 2, tmp.Path());
        // Results above 31 mean the program started; smaller results are error codes, as the next
        // test expects.
        ASSERT_GT(WinExec(command.c_str(), SW_SHOWNORMAL), 31u);
        EXPECT_EQ(ReadPipe(tmp), c.output);
    }
}

TEST(Process, ReportsProgramsThatCannotStart) {
    TempFolder tmp;
    tmp.Write("data.exe", "not a program");
    chmod(tmp.Unix("data.exe").c_str(), 0644);
    struct Case { const char* what; std::string command; UINT result; };
    // data.exe is present but not executable, so it is refused with ERROR_BAD_FORMAT rather than
    // ERROR_FILE_NOT_FOUND.
    const Case cases[] = {
        {"missing program", tmp.Win("UpdateClient.exe"), ERROR_FILE_NOT_FOUND},
        {"missing folder", tmp.Win("nowhere\\qpatch.exe"), ERROR_PATH_NOT_FOUND},
        {"not runnable", tmp.Win("DATA.exe"), ERROR_BAD_FORMAT},
        {"empty command line", "", ERROR_FILE_NOT_FOUND},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WinExec(c.command.c_str(), SW_SHOWNORMAL), c.result);
    }
    // A null command line is treated like the empty one.
    EXPECT_EQ(WinExec(nullptr, SW_SHOWNORMAL), ERROR_FILE_NOT_FOUND);
}
