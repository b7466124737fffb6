#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A crash report's call stack as the fault handler wrote it, and the same stack named: function, file and
// line, looked up in this process's own image of each module (libdw). The image that reads a report is a
// fresh start of the program that crashed, so each module is found by its mapping number and offset.
namespace plat {

struct CrashStackLine {
    uint64_t address = 0;        // as the crashed process saw it
    uint64_t frame = 0;
    uint32_t number = 0;         // the module's mapping, 0 for none
    uint64_t offset = 0;
    std::string module;
};

struct CrashReportText {
    std::string head;            // everything before "Call stack:"
    std::vector<CrashStackLine> stack;
};

// False when the text holds no call stack in the handler's form, or a line of it is malformed.
bool ReadCrashReport(const std::string& text, CrashReportText& out);

// The report with its stack rewritten: "Call stack:", "Address   Frame", then per frame the address, the
// frame and "function+displacement", followed by " file:line" where the line is known; a frame whose
// function is not found keeps its location as written. An empty line ends the report.
std::string NameCrashStack(const CrashReportText& report);

} // namespace plat
