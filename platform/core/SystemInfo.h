#pragma once
#include "platform/core/LastError.h"
#include "platform/core/WinTypes.h"

// What the client logs about the machine: memory, the operating system's version and the machine's name. The processor count
// and masks stay with the threads (Threads.h), whose affinity calls they describe.
namespace plat {

// Byte counts as a 32-bit process sees them: anything above 4 GB reads 0xFFFFFFFF, as Windows reports an
// overflow.
struct MEMORYSTATUS {
    DWORD dwMemoryLoad = 0;      // percent of physical memory in use
    DWORD dwTotalPhys = 0;
    DWORD dwAvailPhys = 0;       // free plus what the kernel can reclaim at once (MemAvailable)
    DWORD dwTotalVirtual = 0;    // the process's address space: its RLIMIT_AS, else the whole user space
    DWORD dwAvailVirtual = 0;    // that space less what the process has mapped
};
void GlobalMemoryStatus(MEMORYSTATUS* status);

inline constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
inline constexpr DWORD VER_PLATFORM_WIN32_NT = 2;
inline constexpr DWORD kOsVersionInfoSize = 148;   // the ANSI record's size, which the caller must set

struct OSVERSIONINFOA {
    DWORD dwOSVersionInfoSize = 0;
    DWORD dwMajorVersion = 0;
    DWORD dwMinorVersion = 0;
    DWORD dwBuildNumber = 0;
    DWORD dwPlatformId = 0;
    char szCSDVersion[128] = {};
};
// The running kernel in the record's terms: platform VER_PLATFORM_WIN32_NT (a protected-memory system of
// the kind the client's checks expect), major, minor and build from the kernel release ("6.1.0-18-amd64"
// gives 6, 1, 0) and no service-pack text. FALSE with ERROR_INSUFFICIENT_BUFFER unless the size field
// is 148.
BOOL GetVersionExA(OSVERSIONINFOA* info);
// The numbers of a kernel release text: up to three leading decimal numbers separated by '.', each stopping
// at the first other character; a missing number is 0, one too large for 32 bits is 0xFFFFFFFF.
void VersionFromRelease(const char* release, OSVERSIONINFOA* info);

inline constexpr DWORD ERROR_BUFFER_OVERFLOW = 111;

// The machine's host name. size holds the buffer's size; on success it becomes the name's length (without
// the terminator). A buffer too small fails with ERROR_BUFFER_OVERFLOW and size set to the length needed,
// terminator included.
BOOL GetComputerNameA(char* buffer, DWORD* size);

} // namespace plat
