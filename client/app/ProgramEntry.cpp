/*
 * Decides at start-up whether the client may run. It reads the launcher's tokens from an ini file
 * and looks for them as whole words of the command line. Depending on what it finds, it starts the
 * updater, refuses a second instance, or runs the application and then starts the patcher.
 */
#include "client/app/ProgramEntry.h"

#include "platform/core/DebugOutput.h"
#include "platform/core/Files.h"
#include "platform/core/Process.h"
#include "platform/core/Profile.h"
#include "platform/window/Window.h"

#include <cstring>
#include <ctime>

MVL_LaunchTokens ReadLaunchTokens(const char* iniFile) {
    // One byte more than the longer token, so that a longer value is read as too long and not cut to fit.
    char value[MVL_LaunchTokens::kLauncherLength + 2];
    MVL_LaunchTokens tokens;
    plat::GetPrivateProfileStringA("Launcher", "LauncherToken", "", value, sizeof(value), iniFile);
    // A missing key yields the empty default, whose length never matches, so the token stays empty
    // and cannot be met.
    if (std::strlen(value) == MVL_LaunchTokens::kLauncherLength) tokens.launcher = value;
    plat::GetPrivateProfileStringA("Launcher", "MultiClientToken", "", value, sizeof(value), iniFile);
    if (std::strlen(value) == MVL_LaunchTokens::kMultiClientLength) tokens.multiClient = value;
    return tokens;
}

namespace {

bool IsDelimiter(char c) { return c == ' ' || c == '\n'; }

bool Equals(const char* word, size_t length, const std::string& token) {
    // An empty token never equals a word, so an absent token is never reported present.
    return !token.empty() && token.size() == length && std::memcmp(word, token.data(), length) == 0;
}

} // namespace

MVL_CommandLineFlags ScanCommandLine(const char* commandLine, const MVL_LaunchTokens& tokens) {
    char buffer[kCommandLineBuffer] = {};
    const size_t length = commandLine ? strnlen(commandLine, kCommandLineBuffer) : 0;
    // strnlen stops at 1024, so a length of 1024 means the line had at least that many characters
    // and is cut.
    const bool cut = length == kCommandLineBuffer;
    const size_t kept = cut ? kCommandLineBuffer - 1 : length;
    if (kept) std::memcpy(buffer, commandLine, kept);

    MVL_CommandLineFlags flags;
    for (size_t i = 0; i < kept;) {
        while (i < kept && IsDelimiter(buffer[i])) ++i;
        const size_t start = i;
        while (i < kept && !IsDelimiter(buffer[i])) ++i;
        // Only delimiters were left.
        if (i == start) break;
        // The cut word is not the word the launcher gave.
        if (cut && i == kept && !IsDelimiter(commandLine[kept])) break;
        if (Equals(buffer + start, i - start, tokens.launcher)) flags.launcher = true;
        else if (Equals(buffer + start, i - start, tokens.multiClient)) flags.multiClient = true;
    }
    return flags;
}

std::string JoinCommandLine(int argc, const char* const* argv) {
    std::string line;
    // argv[0], the program name, is skipped.
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    return line;
}

namespace {

// The patcher's file, opened for its existence only; WinExec finds it with or without ".exe".
bool PatcherPresent() {
    for (const char* name : {kPatcherCommand, ".\\qpatch"}) {
        // Access 0 opens the file only to learn that it exists.
        plat::HANDLE file = plat::CreateFileA(name, 0, plat::FILE_SHARE_READ, nullptr, plat::OPEN_EXISTING, 0, nullptr);
        if (file != plat::INVALID_HANDLE_VALUE) {
            plat::CloseHandle(file);
            return true;
        }
    }
    return false;
}

} // namespace

int32_t MVL_ProgramEntry(const char* commandLine, const MVL_LaunchTokens& tokens, const MVL_RunApplication& run) {
    const MVL_CommandLineFlags flags = ScanCommandLine(commandLine, tokens);
    if (!flags.launcher) {
        plat::WinExec(kUpdaterCommand, plat::SW_SHOWNORMAL);
        return 0;
    }
    if (!flags.multiClient && plat::FindWindowA(kMainWindowClass, nullptr)) {
        plat::MessageBoxA(nullptr, "Another instance of Morvalen.exe already running!", "Error", plat::MB_ICONWARNING);
        return 0;
    }
    // Sets the C library's time-zone data before the application uses time functions.
    tzset();
    const int32_t result = run();
    // The patcher starts only after the application has returned, and not for multi-client runs.
    if (!flags.multiClient && PatcherPresent()) plat::WinExec(kPatcherCommand, plat::SW_SHOWNORMAL);
    return result;
}
