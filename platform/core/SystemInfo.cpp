/*
 * Fills the Windows-style memory, version and computer-name records from Linux sources: sysinfo
 * and /proc/meminfo for physical memory, RLIMIT_AS and /proc/self/statm for the address space,
 * uname for the version and gethostname for the name. Every byte count passes through Clamp32, so
 * a value above 32 bits reads 0xFFFFFFFF.
 */
#include "platform/core/SystemInfo.h"

#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace plat {
namespace {

// The user half of a 64-bit address space: far above what a 32-bit count can hold.
constexpr uint64_t kUserAddressSpace = uint64_t{1} << 47;

// Saturates rather than wraps: 5 GB (0x140000000) gives 0xFFFFFFFF, not 0x40000000.
DWORD Clamp32(uint64_t bytes) { return bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<DWORD>(bytes); }

// A "Name: value kB" line of /proc/meminfo, in bytes; false when the file has no such line.
bool MemInfoBytes(const char* name, uint64_t* bytes) {
    std::FILE* f = std::fopen("/proc/meminfo", "r");
    if (!f) return false;
    char line[256];
    bool found = false;
    const size_t n = std::strlen(name);
    while (!found && std::fgets(line, sizeof line, f)) {
        unsigned long long kb = 0;
        // The name must be followed directly by ':', so a longer name that merely starts with it
        // does not match; sscanf skips the spaces before the number.
        if (std::strncmp(line, name, n) == 0 && line[n] == ':' && std::sscanf(line + n + 1, "%llu", &kb) == 1) {
            *bytes = kb * 1024;
            found = true;
        }
    }
    std::fclose(f);
    return found;
}

// The process's total mapped size: the first field of statm is a page count, multiplied by the
// page size; 0 when the file cannot be read.
uint64_t MappedBytes() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    unsigned long long pages = 0;
    const bool ok = std::fscanf(f, "%llu", &pages) == 1;
    std::fclose(f);
    return ok ? pages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE)) : 0;
}

} // namespace

void GlobalMemoryStatus(MEMORYSTATUS* status) {
    struct sysinfo si {};
    sysinfo(&si);
    // mem_unit scales sysinfo's counts; 0 is taken as 1 byte.
    const uint64_t unit = si.mem_unit ? si.mem_unit : 1;
    const uint64_t total = static_cast<uint64_t>(si.totalram) * unit;
    uint64_t available = 0;
    if (!MemInfoBytes("MemAvailable", &available))
        available = (static_cast<uint64_t>(si.freeram) + si.bufferram) * unit;
    // The cap keeps total - available from wrapping below zero in the load percentage.
    if (available > total) available = total;
    status->dwTotalPhys = Clamp32(total);
    status->dwAvailPhys = Clamp32(available);
    // Example: total 8 GB and available 2 GB give 6 * 100 / 8 = 75.
    status->dwMemoryLoad = total ? static_cast<DWORD>((total - available) * 100 / total) : 0;

    struct rlimit limit {};
    uint64_t space = kUserAddressSpace;
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < space)
        space = limit.rlim_cur;
    const uint64_t mapped = MappedBytes();
    status->dwTotalVirtual = Clamp32(space);
    // A mapped size at or beyond the space gives 0 rather than wrapping.
    status->dwAvailVirtual = Clamp32(mapped < space ? space - mapped : 0);
}

void VersionFromRelease(const char* release, OSVERSIONINFOA* info) {
    DWORD* fields[3] = {&info->dwMajorVersion, &info->dwMinorVersion, &info->dwBuildNumber};
    for (DWORD* field : fields) *field = 0;
    const char* p = release;
    for (DWORD* field : fields) {
        // A release that does not start with a digit, the empty text included, leaves all three
        // fields 0.
        if (*p < '0' || *p > '9') break;
        uint64_t value = 0;
        for (; *p >= '0' && *p <= '9'; ++p)
            if (value <= 0xFFFFFFFFu) value = value * 10 + static_cast<uint64_t>(*p - '0');
        *field = Clamp32(value);
        // Any character but '.' ends the parse: "6.1.0-18-amd64" stops at the '-' after the third
        // number.
        if (*p != '.') break;
        ++p;
    }
}

BOOL GetVersionExA(OSVERSIONINFOA* info) {
    if (!info || info->dwOSVersionInfoSize != kOsVersionInfoSize) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    struct utsname name {};
    // A failing uname parses the empty text, so the version reads 0.0.0.
    VersionFromRelease(uname(&name) == 0 ? name.release : "", info);
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    info->szCSDVersion[0] = '\0';
    return TRUE;
}

BOOL GetComputerNameA(char* buffer, DWORD* size) {
    if (!size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    char name[256] = {};
    // One byte short of the buffer, so the zeroed last byte still terminates a name that
    // gethostname truncates.
    if (gethostname(name, sizeof name - 1) != 0) std::strcpy(name, "localhost");
    const DWORD length = static_cast<DWORD>(std::strlen(name));
    // A null buffer works as a size query: it fails with the size needed, terminator included.
    if (!buffer || *size < length + 1) {
        *size = length + 1;
        SetLastError(ERROR_BUFFER_OVERFLOW);
        return FALSE;
    }
    std::memcpy(buffer, name, length + 1);
    *size = length;
    return TRUE;
}

} // namespace plat
