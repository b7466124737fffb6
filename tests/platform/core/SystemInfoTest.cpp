/*
 * Checks the system information calls: memory figures kept within 32-bit counts, version numbers
 * parsed from a kernel release string and returned by GetVersionExA, and the computer name taken
 * from the host name.
 */
#include "platform/core/LastError.h"
#include "platform/core/SystemInfo.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include <sys/utsname.h>
#include <unistd.h>

using namespace plat;

TEST(SystemInfo, MemoryIsReportedInThirtyTwoBitCounts) {
    MEMORYSTATUS status;
    GlobalMemoryStatus(&status);
    const uint64_t physical = static_cast<uint64_t>(sysconf(_SC_PHYS_PAGES)) * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    // Sizes above 32 bits saturate: a machine with 16 GiB reports 0xFFFFFFFF, not the low 32 bits
    // of its size.
    EXPECT_EQ(status.dwTotalPhys, physical > 0xFFFFFFFFu ? 0xFFFFFFFFu : physical);
    EXPECT_GT(status.dwAvailPhys, 0u);
    EXPECT_LE(status.dwAvailPhys, status.dwTotalPhys);
    EXPECT_LE(status.dwMemoryLoad, 100u);
    // A 64-bit process's address space is far larger than a 32-bit count.
    EXPECT_EQ(status.dwTotalVirtual, 0xFFFFFFFFu);
    EXPECT_GT(status.dwAvailVirtual, 0u);
}

struct ReleaseCase { const char* what; const char* release; DWORD major, minor, build; };

TEST(SystemInfo, KernelReleaseGivesTheVersionNumbers) {
    // The first three dot-separated numbers become major, minor and build, and a suffix or a
    // fourth number is ignored; a missing number leaves that field and the later ones at 0, so
    // 6..2 gives 6, 0, 0, and an oversized number saturates at 0xFFFFFFFF instead of wrapping.
    const ReleaseCase cases[] = {
        {"distribution kernel", "6.1.0-18-amd64", 6, 1, 0},
        {"four numbers", "5.15.133.1-microsoft-standard-WSL2", 5, 15, 133},
        {"two numbers", "4.19", 4, 19, 0},
        {"suffix on the minor", "6.8-rc3", 6, 8, 0},
        {"empty", "", 0, 0, 0},
        {"no number", "linux", 0, 0, 0},
        {"dot without number", "6..2", 6, 0, 0},
        {"too large for 32 bits", "99999999999.1.2", 0xFFFFFFFFu, 1, 2},
    };
    for (const ReleaseCase& c : cases) {
        SCOPED_TRACE(c.what);
        OSVERSIONINFOA info;
        // Preset to a non-zero value so the empty cases prove that the major number is written.
        info.dwMajorVersion = 77;
        VersionFromRelease(c.release, &info);
        EXPECT_EQ(info.dwMajorVersion, c.major);
        EXPECT_EQ(info.dwMinorVersion, c.minor);
        EXPECT_EQ(info.dwBuildNumber, c.build);
    }
}

TEST(SystemInfo, VersionNeedsTheAnsiRecordSize) {
    OSVERSIONINFOA info;
    info.dwOSVersionInfoSize = 156;
    SetLastError(0);
    EXPECT_FALSE(GetVersionExA(&info));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // A null record is refused as well.
    EXPECT_FALSE(GetVersionExA(nullptr));

    info.dwOSVersionInfoSize = kOsVersionInfoSize;
    // szCSDVersion is filled first, so the check below proves it is cleared.
    std::snprintf(info.szCSDVersion, sizeof info.szCSDVersion, "left over");
    ASSERT_TRUE(GetVersionExA(&info));
    EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_WIN32_NT);
    EXPECT_STREQ(info.szCSDVersion, "");
    struct utsname name {};
    ASSERT_EQ(uname(&name), 0);
    OSVERSIONINFOA expected;
    // The expected numbers come from this machine's kernel release, run through the same parser.
    VersionFromRelease(name.release, &expected);
    EXPECT_EQ(info.dwMajorVersion, expected.dwMajorVersion);
    EXPECT_EQ(info.dwMinorVersion, expected.dwMinorVersion);
    EXPECT_EQ(info.dwBuildNumber, expected.dwBuildNumber);
}

TEST(SystemInfo, ComputerNameIsTheHostNameAndNeedsRoom) {
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    const plat::DWORD length = static_cast<plat::DWORD>(std::strlen(host));
    char name[256];
    plat::DWORD size = sizeof name;
    ASSERT_TRUE(plat::GetComputerNameA(name, &size));
    EXPECT_EQ(std::string(name), host);
    EXPECT_EQ(size, length);

    // On failure, size is set to the room needed: the name length plus its terminator.
    size = length;                                   // no room for the terminator
    EXPECT_FALSE(plat::GetComputerNameA(name, &size));
    EXPECT_EQ(plat::GetLastError(), plat::ERROR_BUFFER_OVERFLOW);
    EXPECT_EQ(size, length + 1);
}
