/*
 * Tests the crash handler's building blocks one at a time: the report file name derived from the
 * executable path, signal and code mapped to an exception code and name, the fixed-size line
 * formatter writing to a file descriptor, the frame-pointer walk guarded by a memory probe, and
 * the lookup of an address's file mapping. The frame walk runs over a hand-built chain in a mapped
 * page followed by an inaccessible page, so readable and unreadable frames sit at known addresses.
 */
#include "platform/crash/CrashHandler.h"
#include "platform/crash/CrashLine.h"
#include "platform/crash/ExceptionCodes.h"
#include "platform/crash/FrameWalk.h"
#include "platform/crash/ProcessMaps.h"

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

TEST(CrashReportName, IsTheExecutablesNameWithItsLastExtensionReplaced) {
    struct Case { const char* executable; const char* name; };
    // Only the last path component is used and only its last extension is replaced; a dot in a
    // folder name or a hidden file's leading dot does not count as an extension.
    const Case cases[] = {
        {"/opt/game/client.exe", "client.RPT"},
        {"/opt/game/client", "client.RPT"},
        {"/opt/game/a.b.sh", "a.b.RPT"},
        {"/opt/game/x.sh", "x.RPT"},
        {"/opt/game/ab", "ab.RPT"},
        {"client.longer", "client.RPT"},
        {"/opt/my.folder/client", "client.RPT"},
        {"/opt/.hidden", ".hidden.RPT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.executable);
        char name[64];
        ASSERT_TRUE(plat::MakeCrashReportName(c.executable, name, sizeof name));
        EXPECT_STREQ(name, c.name);
    }
    // Eleven bytes hold "client.RPT" and its NUL but not "clients.RPT" and its NUL, so the call
    // fails instead of truncating; a path ending in a slash has no name and fails too.
    char small[11];
    EXPECT_FALSE(plat::MakeCrashReportName("/opt/clients.exe", small, sizeof small));   // "clients.RPT" + NUL
    EXPECT_TRUE(plat::MakeCrashReportName("/opt/client.exe", small, sizeof small));
    EXPECT_FALSE(plat::MakeCrashReportName("/opt/game/", small, sizeof small));
}

TEST(ExceptionCodes, FollowTheSignalAndItsCode) {
    struct Case { int signal; int code; bool nearStack; uint32_t exception; const char* name; };
    // With nearStack set, a memory fault becomes STACK_OVERFLOW instead of ACCESS_VIOLATION; a
    // signal with no mapping, such as SIGTERM, gives 0 and an empty name.
    const Case cases[] = {
        {SIGSEGV, SEGV_MAPERR, false, 0xC0000005, "ACCESS_VIOLATION"},
        {SIGSEGV, SEGV_ACCERR, true, 0xC00000FD, "STACK_OVERFLOW"},
        {SIGBUS, BUS_ADRERR, false, 0xC0000005, "ACCESS_VIOLATION"},
        {SIGBUS, BUS_ADRERR, true, 0xC00000FD, "STACK_OVERFLOW"},
        {SIGFPE, FPE_INTDIV, false, 0xC0000094, "INT_DIVIDE_BY_ZERO"},
        {SIGFPE, FPE_INTOVF, false, 0xC0000095, "INT_OVERFLOW"},
        {SIGFPE, FPE_FLTDIV, false, 0xC000008E, "FLT_DIVIDE_BY_ZERO"},
        {SIGFPE, FPE_FLTOVF, false, 0xC0000091, "FLT_OVERFLOW"},
        {SIGFPE, FPE_FLTUND, false, 0xC0000093, "FLT_UNDERFLOW"},
        {SIGFPE, FPE_FLTRES, false, 0xC000008F, "FLT_INEXACT_RESULT"},
        {SIGFPE, FPE_FLTINV, false, 0xC0000090, "FLT_INVALID_OPERATION"},
        {SIGFPE, FPE_FLTSUB, false, 0xC000008C, "ARRAY_BOUNDS_EXCEEDED"},
        {SIGILL, ILL_ILLOPN, false, 0xC000001D, "ILLEGAL_INSTRUCTION"},
        {SIGABRT, SI_TKILL, false, 0x40000015, "ABORT"},
        {SIGTERM, SI_USER, false, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(plat::ExceptionCodeFor(c.signal, c.code, c.nearStack), c.exception);
        EXPECT_STREQ(plat::ExceptionName(c.exception), c.name);
    }
    // ExceptionName also names codes that no signal here yields, and gives an empty string for a
    // code it does not know.
    EXPECT_STREQ(plat::ExceptionName(0x80000003), "BREAKPOINT");
    EXPECT_STREQ(plat::ExceptionName(0xE06D7363), "");
}

TEST(CrashLine, FormatsNumbersAndCutsLongLines) {
    char path[] = "/tmp/mvl-crashline-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    plat::CrashLine line;
    // Hex pads to at least the given digit count but never cuts, so 0x123456789AB keeps all 11
    // digits under a width of 8; Dec pads with blanks unless a fill character is given.
    line.Text("a:").Hex(0xC0000005, 8).Text(" ").Hex(0x1F, 4).Text(" ").Hex(0x123456789AB, 8);
    line.Text(" ").Dec(7, 3).Text("|").Dec(5, 2, '0').Text("|").Dec(0).Text("|").Dec(18446744073709551615u);
    // WriteTo ends the line with CR LF, writes it and empties the buffer, so the next Text starts
    // a fresh line.
    EXPECT_TRUE(line.WriteTo(fd));
    EXPECT_EQ(line.Size(), 0u);
    // Overlong text is cut at kCapacity - 2, leaving room for the CR LF; the expected 1022 x's
    // make kCapacity 1024.
    line.Text(std::string(2000, 'x').c_str());
    EXPECT_EQ(line.Size(), plat::CrashLine::kCapacity - 2);
    EXPECT_TRUE(line.WriteTo(fd));
    close(fd);
    std::string written(4096, '\0');
    const int in = open(path, O_RDONLY);
    written.resize(static_cast<size_t>(read(in, written.data(), written.size())));
    close(in);
    unlink(path);
    EXPECT_EQ(written, "a:C0000005 001F 123456789AB   7|05|0|18446744073709551615\r\n" + std::string(1022, 'x') + "\r\n");
}

// Frames laid out by hand in a readable page, each holding the next frame and a return address as a
// compiled frame does; the page after it cannot be read.
class BuiltChain {
public:
    // Maps two pages and removes all access to the second, so Unreadable() faults when read; if
    // mmap fails, m_words stays null and Ok() reports it.
    BuiltChain() : m_page(static_cast<size_t>(sysconf(_SC_PAGESIZE))) {
        void* memory = mmap(nullptr, 2 * m_page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        m_words = memory == MAP_FAILED ? nullptr : static_cast<uintptr_t*>(memory);
        if (m_words) mprotect(reinterpret_cast<char*>(m_words) + m_page, m_page, PROT_NONE);
    }
    ~BuiltChain() {
        if (m_words) munmap(m_words, 2 * m_page);
    }
    BuiltChain(const BuiltChain&) = delete;
    BuiltChain& operator=(const BuiltChain&) = delete;

    bool Ok() const { return m_words != nullptr; }
    // A frame is four words: word 0 holds the next frame's address and word 1 a return address, as
    // a saved frame pointer and its return slot do; the remaining words stay zero from the
    // anonymous mapping.
    uintptr_t Frame(size_t index) const { return reinterpret_cast<uintptr_t>(&m_words[index * 4]); }
    uintptr_t Unreadable() const { return reinterpret_cast<uintptr_t>(m_words) + m_page; }
    void Link(size_t index, uintptr_t next, uintptr_t returnAddress) {
        m_words[index * 4] = next;
        m_words[index * 4 + 1] = returnAddress;
    }

private:
    size_t m_page;
    uintptr_t* m_words;
};

TEST(FrameWalk, FollowsSavedFramesAndStopsAtABadOne) {
    plat::MemoryProbe probe;
    ASSERT_TRUE(probe.Open());
    enum class Next { Lower, Misaligned, Unreadable, Null };
    struct Case { const char* what; Next next; };
    const Case cases[] = {
        {"ends at a lower frame", Next::Lower},
        {"ends at a misaligned frame", Next::Misaligned},
        {"ends at an unreadable frame", Next::Unreadable},
        {"ends at a null frame", Next::Null},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BuiltChain chain;
        ASSERT_TRUE(chain.Ok());
        // Each bad link is one the walk must not follow: a frame below the current one, an address
        // that is not word-aligned, the guard page, or null.
        const uintptr_t bad = c.next == Next::Lower        ? chain.Frame(1)
                              : c.next == Next::Misaligned ? chain.Frame(9) + 3
                              : c.next == Next::Unreadable ? chain.Unreadable()
                                                           : 0;
        chain.Link(0, chain.Frame(1), 0x1111);
        chain.Link(1, chain.Frame(2), 0x2222);
        chain.Link(2, bad, 0x3333);
        plat::CrashFrame frames[8];
        // Frame 0 takes the given address; each later frame takes the return address saved in the
        // frame before it, so 0x3333, stored in frame 2 beside the bad link, is never reported.
        ASSERT_EQ(plat::WalkFramePointers(0x1000, chain.Frame(0), probe, frames, 8), 3u);
        EXPECT_EQ(frames[0].address, 0x1000u);
        EXPECT_EQ(frames[0].frame, chain.Frame(0));
        EXPECT_EQ(frames[1].address, 0x1111u);
        EXPECT_EQ(frames[1].frame, chain.Frame(1));
        EXPECT_EQ(frames[2].address, 0x2222u);
        EXPECT_EQ(frames[2].frame, chain.Frame(2));
    }

    BuiltChain longChain;
    ASSERT_TRUE(longChain.Ok());
    // Sixteen linked frames but only four slots: the walk stops when the array is full, and the
    // fourth slot holds the return address saved in frame 2.
    for (size_t i = 0; i < 15; ++i) longChain.Link(i, longChain.Frame(i + 1), 0x100 + i);
    plat::CrashFrame frames[4];
    EXPECT_EQ(plat::WalkFramePointers(0x1000, longChain.Frame(0), probe, frames, 4), 4u);
    EXPECT_EQ(frames[3].address, 0x102u);

    // A first frame that cannot be read is written, and nothing is read from it.
    EXPECT_EQ(plat::WalkFramePointers(0x1000, longChain.Unreadable(), probe, frames, 4), 1u);
}

TEST(MemoryProbe, TellsReadableFromUnreadable) {
    plat::MemoryProbe probe;
    EXPECT_FALSE(probe.Readable(reinterpret_cast<uintptr_t>(&probe), 8));    // not open
    ASSERT_TRUE(probe.Open());
    const int local = 5;
    // The same probe must keep answering correctly on repeated calls.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(probe.Readable(reinterpret_cast<uintptr_t>(&local), sizeof local));
    EXPECT_FALSE(probe.Readable(0, 8));
    EXPECT_FALSE(probe.Readable(16, 8));
}

// noinline, together with the call at the end of the test, keeps a real body in the executable's
// code whose address FindMapping can look up.
[[gnu::noinline]] int CodeInThisProgram(int value) { return value * 3 + 1; }

TEST(ProcessMaps, NamesTheFileMappingAndOffsetOfAnAddress) {
    char executable[PATH_MAX] = {};
    // readlink writes no NUL; the zeroed buffer and the size less one keep a terminator.
    ASSERT_GT(readlink("/proc/self/exe", executable, sizeof executable - 1), 0);
    const uintptr_t code = reinterpret_cast<uintptr_t>(&CodeInThisProgram);
    plat::MappingInfo mapping;
    ASSERT_TRUE(plat::FindMapping(code, mapping));
    EXPECT_STREQ(mapping.path, executable);
    // number counts the executable's lines in /proc/self/maps from 1; the loop below counts them
    // again to find that mapping's start, which strtoull reads up to the dash.
    EXPECT_GE(mapping.number, 1u);
    // The mapping's start plus the offset is the address, and the numbered mapping starts there.
    FILE* maps = fopen("/proc/self/maps", "r");
    ASSERT_NE(maps, nullptr);
    char line[2048];
    uint32_t seen = 0;
    uintptr_t start = 0;
    while (fgets(line, sizeof line, maps)) {
        line[strcspn(line, "\n")] = '\0';
        const char* path = strchr(line, '/');
        if (!path || strcmp(path, executable) != 0) continue;
        if (++seen == mapping.number) start = strtoull(line, nullptr, 16);
    }
    fclose(maps);
    EXPECT_EQ(start + mapping.offset, code);

    // A failed lookup clears every field.
    EXPECT_FALSE(plat::FindMapping(8, mapping));
    EXPECT_EQ(mapping.number, 0u);
    EXPECT_EQ(mapping.offset, 0u);
    EXPECT_STREQ(mapping.path, "");
    EXPECT_EQ(CodeInThisProgram(1), 4);
}

} // namespace
