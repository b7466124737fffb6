#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// The program's entry: the launcher's tokens on the command line, the one-client rule, the application's
// run and the updater and patcher started around it.

// The tokens the launcher puts on the command line. Their values are deployment settings shared with the
// launcher, read from "launcher.ini" (section "Launcher", keys "LauncherToken" and "MultiClientToken"); a
// value of any other length than its token's counts as no token, so no word can match it.
struct MVL_LaunchTokens {
    static constexpr size_t kLauncherLength = 36;
    static constexpr size_t kMultiClientLength = 33;
    std::string launcher;      // empty: none
    std::string multiClient;   // empty: none
};
MVL_LaunchTokens ReadLaunchTokens(const char* iniFile);

// What the words of the command line said. The line is copied into a 1024-byte buffer (a longer line is
// cut to 1023 bytes, and a word the cut goes through matches no token) and split at blanks and line feeds;
// a word counts when it equals a token whole, the launcher's token compared first.
struct MVL_CommandLineFlags {
    bool launcher = false;
    bool multiClient = false;
};
inline constexpr size_t kCommandLineBuffer = 1024;
MVL_CommandLineFlags ScanCommandLine(const char* commandLine, const MVL_LaunchTokens& tokens);

// The command line WinMain receives from the words of main's argv after the program name, joined by blanks.
std::string JoinCommandLine(int argc, const char* const* argv);

// Builds the application object, runs it and destroys it; returns the result of its run.
using MVL_RunApplication = std::function<int32_t()>;

inline constexpr const char* kMainWindowClass = ")))(***()_";
inline constexpr const char* kUpdaterCommand = ".\\UpdateClient.exe";
inline constexpr const char* kPatcherCommand = ".\\qpatch.exe";

// The body of WinMain. Without the launcher's token it starts the updater and returns 0; without the
// multi-client token a running window of the main class stops the start with a message box (0). Otherwise
// it runs the application and, in single-client mode, starts the patcher when it is present. Returns the
// application's result.
int32_t MVL_ProgramEntry(const char* commandLine, const MVL_LaunchTokens& tokens, const MVL_RunApplication& run);
