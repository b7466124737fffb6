// The crash prompt's reader of a crash report: whatever the file holds, it is taken whole or refused, and
// a taken stack is named.
#include "FuzzSeeds.h"
#include "platform/crash/CrashStack.h"

#include <string>

std::vector<std::vector<uint8_t>> FuzzSeeds() {
    const std::string head = "//=====================================================\r\n"
                             "Exception code: C0000005 ACCESS_VIOLATION\r\n\r\n";
    const std::string stack = "Call stack:\r\nAddress   Frame     Logical addr  Module\r\n"
                              "557663E81344  7FFF9CA5D6D0  0001:00000344 /proc/self/exe\r\n"
                              "7F137C44524A  7FFF9CA5D6F0  0002:0000124A /usr/lib/x86_64-linux-gnu/libc.so.6\r\n";
    std::vector<std::vector<uint8_t>> seeds;
    for (const std::string& text : {head + stack, head + stack + "\r\n", head}) seeds.emplace_back(text.begin(), text.end());
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    plat::CrashReportText report;
    if (plat::ReadCrashReport(text, report) && report.stack.size() <= 8) plat::NameCrashStack(report);
    return 0;
}
