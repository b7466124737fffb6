/*
 * Starts another program from a command line. The line is split into words, and the first word is
 * resolved to a file on disk, with the name without ".exe" as a fallback. The program is launched
 * with posix_spawn in the client's environment, and a detached thread waits for it so its exit
 * status is collected. The Windows-style return value comes from the resolution result and the
 * spawn error.
 */
#include "platform/core/Process.h"

#include "platform/core/Files.h"
#include "platform/core/LastError.h"

#include <cerrno>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

extern char** environ;

namespace plat {
namespace {

// Any value above 31 means success to WinExec's callers; this is the one returned.
constexpr UINT kStarted = 33;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Words separated by blanks; a double-quoted stretch belongs to one word, without its quotes.
std::vector<std::string> SplitCommandLine(const char* text) {
    std::vector<std::string> words;
    const char* p = text;
    while (*p) {
        while (IsBlank(*p)) ++p;
        if (!*p) break;
        std::string word;
        bool quoted = false;
        // A quote toggles quoting and is dropped, so "My App.exe" -x gives the words My App.exe
        // and -x, and a lone pair of quotes gives one empty word.
        for (; *p && (quoted || !IsBlank(*p)); ++p) {
            if (*p == '"') quoted = !quoted;
            else word += *p;
        }
        words.push_back(word);
    }
    return words;
}

bool IsFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool EndsWithExe(const std::string& name) {
    if (name.size() < 4) return false;
    std::string tail = name.substr(name.size() - 4);
    for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return tail == ".exe";
}

} // namespace

UINT WinExec(const char* commandLine, UINT) {
    const std::vector<std::string> words = commandLine ? SplitCommandLine(commandLine) : std::vector<std::string>{};
    if (words.empty()) return ERROR_FILE_NOT_FOUND;

    std::string program = ResolvePath(words[0].c_str());
    if (!IsFile(program) && EndsWithExe(words[0])) {
        const std::string bare = ResolvePath(words[0].substr(0, words[0].size() - 4).c_str());
        if (IsFile(bare)) program = bare;
    }
    if (!IsFile(program)) {
        const size_t slash = program.find_last_of('/');
        struct stat st;
        // The folder is the resolved path up to its last '/', slash kept; a bare name counts as
        // the working folder. So bin/x.exe gives 2 when bin exists and 3 when it does not.
        const bool folderExists = slash == std::string::npos || stat(program.substr(0, slash + 1).c_str(), &st) == 0;
        return folderExists ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
    }

    std::vector<char*> argv;
    std::vector<std::string> args = words;
    // Only the program word is replaced by its resolved path; the other arguments pass through
    // unchanged.
    args[0] = program;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int err = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (err == ENOMEM || err == EAGAIN) return 0;
    if (err != 0) return ERROR_BAD_FORMAT;
    try {
        std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    } catch (const std::system_error&) {
        // Without a collector the program still runs; it lingers as a zombie until the client ends.
    }
    return kStarted;
}

} // namespace plat
