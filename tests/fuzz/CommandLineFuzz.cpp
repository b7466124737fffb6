// The command line comes from whoever starts the program: whatever its bytes and length, the scan stays
// inside its 1024-byte copy and a flag is set exactly when a whole word of the kept bytes equals a token.
#include "client/app/ProgramEntry.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "FuzzSeeds.h"

namespace {

const MVL_LaunchTokens kTokens{"L0123456789abcdefghijklmnopqrstuvwxy", "M0123456789abcdefghijklmnopqrstuv"};

void Check(bool ok) {
    if (!ok) std::abort();
}

// The words of the line, a longer line cut to 1023 bytes and the word the cut goes through dropped.
std::vector<std::string> Words(const std::string& line) {
    const bool cut = line.size() >= kCommandLineBuffer;
    const std::string kept = cut ? line.substr(0, kCommandLineBuffer - 1) : line;
    std::vector<std::string> words;
    std::string word;
    for (char c : kept) {
        if (c == ' ' || c == '\n') {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    const bool wordCut = cut && line[kCommandLineBuffer - 1] != ' ' && line[kCommandLineBuffer - 1] != '\n';
    if (!word.empty() && !wordCut) words.push_back(word);
    return words;
}

} // namespace

// The first byte picks which tokens are set; the rest, to its first zero byte, is the command line.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    MVL_LaunchTokens tokens;
    if (data[0] & 1) tokens.launcher = kTokens.launcher;
    if (data[0] & 2) tokens.multiClient = kTokens.multiClient;
    const std::string line(reinterpret_cast<const char*>(data + 1), strnlen(reinterpret_cast<const char*>(data + 1), size - 1));

    const MVL_CommandLineFlags flags = ScanCommandLine(line.c_str(), tokens);
    bool launcher = false, multiClient = false;
    for (const std::string& word : Words(line)) {
        if (!tokens.launcher.empty() && word == tokens.launcher) launcher = true;
        else if (!tokens.multiClient.empty() && word == tokens.multiClient) multiClient = true;
    }
    Check(flags.launcher == launcher);
    Check(flags.multiClient == multiClient);
    return 0;
}

std::vector<std::vector<uint8_t>> FuzzSeeds() {
    std::vector<std::vector<uint8_t>> seeds;
    const std::string lines[] = {
        "",
        kTokens.launcher,
        "-x " + kTokens.multiClient + "\n" + kTokens.launcher,
        std::string(986, 'x') + " " + kTokens.launcher + "zzzz",
        std::string(986, 'x') + " " + kTokens.launcher + " " + kTokens.multiClient,
    };
    for (const std::string& line : lines) seeds.push_back(SeedAfter({3}, std::vector<uint8_t>(line.begin(), line.end())));
    return seeds;
}
