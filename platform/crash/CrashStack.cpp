/*
 * Parses the call stack that the fault handler wrote into a report, then rewrites it with symbol
 * names. ReadCrashReport splits the text at the stack title, checks the column header, and reads
 * each line into address, frame, mapping number, offset and module. NameCrashStack then opens a
 * libdw view of the current process. For each frame with a mapping number, it finds the start of
 * the same-numbered mapping of that path here through FindMappingStart, adds the offset, and asks
 * OwnImage for the function and source line.
 */
#include "platform/crash/CrashStack.h"

#include "platform/crash/ProcessMaps.h"

#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <elfutils/libdwfl.h>
#include <unistd.h>

namespace plat {

namespace {

constexpr const char* kLineEnd = "\r\n";
constexpr const char* kStackTitle = "Call stack:\r\n";
constexpr const char* kLocatedHeader = "Address   Frame     Logical addr  Module";
// Caps the lines accepted, so an oversized report cannot grow the vector without bound.
constexpr size_t kMaxStackLines = 4096;

// minDigits to 16 upper-case hex digits, then what follows must be `end`.
bool ReadHex(const std::string& text, size_t& pos, size_t minDigits, char end, uint64_t& value) {
    value = 0;
    size_t digits = 0;
    // The loop runs to 17 digits so that an over-long number is counted and rejected below.
    for (; pos < text.size() && digits < 17; ++pos, ++digits) {
        const char c = text[pos];
        uint64_t digit;
        if (c >= '0' && c <= '9') digit = static_cast<uint64_t>(c - '0');
        else if (c >= 'A' && c <= 'F') digit = static_cast<uint64_t>(c - 'A' + 10);
        else break;
        value = value * 16 + digit;
    }
    // Lower-case digits fail here, as does a number that ends the text without its terminator.
    if (digits < minDigits || digits > 16 || pos >= text.size() || text[pos] != end) return false;
    ++pos;
    return true;
}

// "%08X  %08X  %04X:%08X %s"
bool ReadStackLine(const std::string& line, CrashStackLine& out) {
    size_t pos = 0;
    uint64_t number = 0;
    // Columns are separated by two spaces: ReadHex consumes the first, and this check consumes the
    // second. For example, "0040A1B2  7FFC0010  0003:00001A2C app" yields number 3, offset 0x1A2C
    // and module "app".
    if (!ReadHex(line, pos, 8, ' ', out.address) || pos >= line.size() || line[pos++] != ' ') return false;
    if (!ReadHex(line, pos, 8, ' ', out.frame) || pos >= line.size() || line[pos++] != ' ') return false;
    if (!ReadHex(line, pos, 4, ':', number) || number > 0xFFFF) return false;
    if (!ReadHex(line, pos, 8, ' ', out.offset)) return false;
    out.number = static_cast<uint32_t>(number);
    out.module = line.substr(pos);
    return out.module.find_first_of("\r\n") == std::string::npos;
}

std::string Hex(uint64_t value, int digits) {
    char text[24];
    // The width is a minimum: Hex(0x12345, 4) gives "12345".
    std::snprintf(text, sizeof text, "%0*llX", digits, static_cast<unsigned long long>(value));
    return text;
}

std::string Demangled(const char* name) {
    int status = 0;
    char* readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    // Falls back to the raw symbol when demangling fails, as it does for plain C names.
    std::string result = status == 0 && readable ? readable : name;
    std::free(readable);
    return result;
}

// This process's modules, as libdw sees them.
class OwnImage {
public:
    OwnImage() {
        m_dwfl = dwfl_begin(&kCallbacks);
        if (!m_dwfl) return;
        // On any failure m_dwfl stays null, and Name then returns "" for every address, so each
        // frame keeps its written location.
        if (dwfl_linux_proc_report(m_dwfl, getpid()) != 0 || dwfl_report_end(m_dwfl, nullptr, nullptr) != 0) {
            dwfl_end(m_dwfl);
            m_dwfl = nullptr;
        }
    }
    ~OwnImage() {
        if (m_dwfl) dwfl_end(m_dwfl);
    }
    OwnImage(const OwnImage&) = delete;
    OwnImage& operator=(const OwnImage&) = delete;

    // "function+displacement" and, where known, " file:line"; "" when the function is not found. A return
    // address is looked up one byte back, inside the call it returns from.
    std::string Name(uintptr_t address, bool returnAddress) const {
        if (!m_dwfl) return "";
        Dwfl_Module* module = dwfl_addrmodule(m_dwfl, address);
        if (!module) return "";
        GElf_Off displacement = 0;
        GElf_Sym symbol;
        const char* name = dwfl_module_addrinfo(module, address, &displacement, &symbol, nullptr, nullptr, nullptr);
        if (!name) return "";
        std::string text = Demangled(name) + "+" + Hex(displacement, 1);
        // A return address points past its call. One byte back lands inside the call. At
        // displacement 0, stepping back would leave the function, so the address is used as is.
        const uintptr_t lookup = returnAddress && displacement > 0 ? address - 1 : address;
        int line = 0;
        const char* file = nullptr;
        if (Dwfl_Line* found = dwfl_module_getsrc(module, lookup))
            file = dwfl_lineinfo(found, nullptr, &line, nullptr, nullptr, nullptr);
        if (file) text += " " + std::string(file) + ":" + std::to_string(line);
        return text;
    }

private:
    static constexpr Dwfl_Callbacks kCallbacks = {
        dwfl_linux_proc_find_elf, dwfl_standard_find_debuginfo, nullptr, nullptr,
    };
    Dwfl* m_dwfl = nullptr;
};

} // namespace

bool ReadCrashReport(const std::string& text, CrashReportText& out) {
    out = CrashReportText{};
    const size_t title = text.find(kStackTitle);
    if (title == std::string::npos) return false;
    out.head = text.substr(0, title);
    size_t pos = title + std::char_traits<char>::length(kStackTitle);
    bool header = false;
    while (pos < text.size()) {
        const size_t end = text.find(kLineEnd, pos);
        if (end == std::string::npos) return false;
        const std::string line = text.substr(pos, end - pos);
        pos = end + 2;
        // The first line after the title must be the column header.
        if (!header) {
            if (line != kLocatedHeader) return false;
            header = true;
            continue;
        }
        // Only an empty line that closes the text ends the stack; an empty line anywhere else
        // fails ReadStackLine.
        if (line.empty() && pos == text.size()) break;
        CrashStackLine parsed;
        if (out.stack.size() == kMaxStackLines || !ReadStackLine(line, parsed)) return false;
        out.stack.push_back(std::move(parsed));
    }
    // A title followed only by the header gives true with an empty stack, while a title with no
    // line after it gives false.
    return header;
}

std::string NameCrashStack(const CrashReportText& report) {
    const OwnImage image;
    std::string text = report.head + kStackTitle + "Address   Frame" + kLineEnd;
    for (size_t i = 0; i < report.stack.size(); ++i) {
        const CrashStackLine& line = report.stack[i];
        uintptr_t start = 0;
        std::string name;
        // Mapping number 0 marks a frame outside any file mapping, so it is never looked up.
        if (line.number > 0 && FindMappingStart(line.module.c_str(), line.number, start))
            name = image.Name(static_cast<uintptr_t>(start + line.offset), i > 0);
        text += Hex(line.address, 8) + "  " + Hex(line.frame, 8) + "  ";
        text += name.empty() ? Hex(line.number, 4) + ":" + Hex(line.offset, 8) + " " + line.module : name;
        text += kLineEnd;
    }
    return text + kLineEnd;
}

} // namespace plat
