/*
 * Runs each kind of fault in a gtest death-test child and checks, from the parent, the CR LF
 * report that the platform crash handler writes into the child's working folder. ReportLines and
 * CheckReport parse that report line by line. CheckLocation ties the fault address to a function
 * of this program, or to the C library, and to the mapping that plat::FindMapping gives for it.
 * The fault callbacks are set through GEN_EXCEPTION::SetCallback. They cover a previous signal
 * action, a blocked report path, a second fault, two threads faulting together, and a hand-over by
 * exec. The hand-over runs this same executable again: main sends the kImageOption argument to
 * RunCrashImage, which records what the new image inherited.
 */
#include "diag/GEN_EXCEPTION.h"
#include "platform/core/Threads.h"
#include "platform/crash/CrashHandler.h"
#include "platform/crash/ProcessMaps.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cinttypes>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

// The sanitizers' own fault handlers stay out: the crash handler is what these tests watch.
extern "C" const char* __asan_default_options() {
    return "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0:detect_leaks=0";
}
extern "C" const char* __ubsan_default_options() {
    return "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0";
}

namespace {

// Given as argv[1], this makes main run RunCrashImage instead of the tests.
constexpr const char* kImageOption = "--crash-image";
// RunCrashImage writes this file in its working folder, and the hand-over test reads it back.
constexpr const char* kImageRecord = "image.txt";
// When this environment variable is set, the image faults once its record is closed.
constexpr const char* kFaultInImage = "MVL_TEST_FAULT_IN_IMAGE";
// The hand-over test duplicates an open descriptor onto this number, and the image reports whether
// it is still open.
constexpr int kKeptDescriptor = 100;

// Reads of these are volatile, so each faulting function must load them at run time, and the
// compiler cannot fold the division or know that Recurse never stops.
volatile int g_zero = 0;
int* volatile g_null = nullptr;

// noinline keeps each function at its own address, which CheckLocation needs because it accepts a
// fault only in the first 512 bytes of the expected function. no_sanitize keeps instrumentation
// from reporting the fault before the crash handler does.
#define FAULTING [[gnu::noinline]] __attribute__((no_sanitize("address", "undefined")))

FAULTING void WriteThroughNull() { *g_null = 1; }
FAULTING int DivideByZero() { return 7 / g_zero; }
FAULTING void Trap() { __builtin_trap(); }
// Each frame holds 512 bytes, and because g_zero stays 0 the recursion only ends when the stack
// does. Adding pad[0] after the call means the call is not the last thing the function does.
FAULTING int Recurse(int depth) {
    volatile char pad[512];
    pad[0] = static_cast<char>(depth);
    if (g_zero == 0) return Recurse(depth + 1) + pad[0];
    return pad[0];
}
// This is the thread entry for plat::CreateThread, and the fault happens inside WriteThroughNull,
// so that function is the one expected.
FAULTING plat::DWORD FaultOnThread(void*) {
    WriteThroughNull();
    return 0;
}

std::string Executable() {
    char path[PATH_MAX] = {};
    // readlink does not add a terminator, so the buffer starts zeroed and one byte is held back
    // for it. A failure gives an empty string.
    return readlink("/proc/self/exe", path, sizeof path - 1) > 0 ? path : "";
}

std::string ReportName() {
    char name[NAME_MAX + 1];
    // Returns the report name that plat::MakeCrashReportName derives from this executable's path,
    // or an empty string if that fails.
    return plat::MakeCrashReportName(Executable().c_str(), name, sizeof name) ? name : "";
}

std::string Hex(uintptr_t value) {
    char text[32];
    // Gives uppercase hex padded to at least 8 digits, as in the report's columns; for example
    // 0x4011a0 becomes "004011A0".
    std::snprintf(text, sizeof text, "%08" PRIXPTR, value);
    return text;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

std::vector<std::string> ReportLines(const std::string& path) {
    const std::string text = ReadFile(path);
    std::vector<std::string> lines;
    size_t start = 0;
    // For "a\r\nb\r\n" this gives {"a", "b"} and leaves start at 6, the text's size. Any text
    // after the last CR LF is dropped and fails the check below.
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "every line ends with CR LF";
    return lines;
}

// Where the fault happened: a function of this program (its address) or, with 0, the C library.
struct Expected {
    // The exception code the report must print in hex, with name as its text.
    uint32_t code;
    const char* name;
    uintptr_t function;
};

// The number and offset fields are hex text from the report, and they must equal the mapping
// number and offset that FindMapping finds for the address. For a C library fault, only the module
// name is checked.
void CheckLocation(uintptr_t address, const std::string& number, const std::string& offset, const std::string& module,
                   const Expected& expected) {
    if (expected.function == 0) {
        EXPECT_NE(module.find("libc"), std::string::npos) << module;
        return;
    }
    EXPECT_EQ(module, Executable());
    EXPECT_GE(address, expected.function);
    EXPECT_LT(address, expected.function + 512);
    plat::MappingInfo mapping;
    ASSERT_TRUE(plat::FindMapping(address, mapping));
    EXPECT_EQ(std::stoul(number, nullptr, 16), mapping.number);
    EXPECT_EQ(std::stoull(offset, nullptr, 16), mapping.offset);
}

void CheckReport(const std::string& path, const Expected& expected) {
    const std::vector<std::string> lines = ReportLines(path);
    // 29 lines are needed: 27 header lines, the faulting frame, and at least one caller.
    ASSERT_GE(lines.size(), 29u) << ReadFile(path);
    EXPECT_EQ(lines[0], "//=====================================================");
    // A ctime-style date followed by one trailing space.
    EXPECT_TRUE(std::regex_match(lines[1], std::regex(R"(Crashed at: [A-Z][a-z]{2} [A-Z][a-z]{2} [ 123]\d \d\d:\d\d:\d\d \d{4} )")))
        << lines[1];
    char code[64];
    std::snprintf(code, sizeof code, "Exception code: %08X %s", expected.code, expected.name);
    EXPECT_EQ(lines[2], code);

    std::smatch fault;
    // The groups are: address, two-digit mapping number, eight-digit offset within it, and module
    // path.
    ASSERT_TRUE(std::regex_match(lines[3], fault, std::regex(R"(Fault address:  ([0-9A-F]{8,}) ([0-9A-F]{2}):([0-9A-F]{8}) (.+))")))
        << lines[3];
    const uintptr_t address = std::stoull(fault[1].str(), nullptr, 16);
    CheckLocation(address, fault[2], fault[3], fault[4], expected);

    EXPECT_EQ(lines[4], "");
    EXPECT_EQ(lines[5], "Registers:");
    const char* const names[] = {"RAX", "RBX", "RCX", "RDX", "RSI", "RDI", "R8",  "R9",
                                 "R10", "R11", "R12", "R13", "R14", "R15"};
    for (size_t i = 0; i < 14; ++i)
        EXPECT_TRUE(std::regex_match(lines[6 + i], std::regex(std::string(names[i]) + ":[0-9A-F]{8,}"))) << lines[6 + i];
    // RIP must equal the fault address, printed with the same padding.
    EXPECT_EQ(lines[20], "CS:RIP:0033:" + Hex(address));
    std::smatch stack;
    ASSERT_TRUE(std::regex_match(lines[21], stack, std::regex(R"(SS:RSP:(002B|0000):([0-9A-F]{8,})  RBP:[0-9A-F]{8,})")))
        << lines[21];
    // Kept so it can be compared with the first frame's stack pointer.
    const uintptr_t rsp = std::stoull(stack[2].str(), nullptr, 16);
    EXPECT_TRUE(std::regex_match(lines[22], std::regex(R"(DS:0000  ES:0000  FS:[0-9A-F]{4}  GS:[0-9A-F]{4})"))) << lines[22];
    EXPECT_TRUE(std::regex_match(lines[23], std::regex(R"(Flags:[0-9A-F]{8})"))) << lines[23];
    EXPECT_EQ(lines[24], "");
    EXPECT_EQ(lines[25], "Call stack:");
    EXPECT_EQ(lines[26], "Address   Frame     Logical addr  Module");

    // The first frame is the faulting one; a frame is given by its stack pointer at that instruction.
    const std::regex frameLine(R"(([0-9A-F]{8,})  ([0-9A-F]{8,})  ([0-9A-F]{4}):([0-9A-F]{8}) (.*))");
    std::smatch first;
    ASSERT_TRUE(std::regex_match(lines[27], first, frameLine)) << lines[27];
    EXPECT_EQ(first[1].str(), Hex(address));
    const uintptr_t frame = std::stoull(first[2].str(), nullptr, 16);
    EXPECT_EQ(frame, rsp);
    CheckLocation(address, first[3], first[4], first[5], expected);
    // Further up, the test's own code called it.
    bool callerInProgram = false;
    // Every line after the first frame must be a frame. At least one of them must name this
    // executable, and at most 256 frames may follow the header.
    for (size_t i = 28; i < lines.size(); ++i) {
        std::smatch caller;
        ASSERT_TRUE(std::regex_match(lines[i], caller, frameLine)) << lines[i];
        if (caller[5].str() == Executable()) callerInProgram = true;
    }
    EXPECT_TRUE(callerInProgram);
    EXPECT_LE(lines.size(), 27u + 256u);
}

// Each death test crashes inside a folder of its own; the report lands there.
class CrashDeath : public ::testing::Test {
protected:
    // Called inside the death-test child, so the chdir changes only that process.
    void EnterFolder() {
        ASSERT_EQ(chdir(m_folder.Path().c_str()), 0);
    }
    // The path the parent reads once the child has died.
    std::string Report() const { return m_folder.Unix(ReportName()); }

    TempFolder m_folder;
};

TEST_F(CrashDeath, EachFaultWritesItsReportAndEndsByItsSignal) {
    struct Case {
        const char* what;
        void (*fault)();
        int signal;
        Expected expected;
    };
    const Case cases[] = {
        {"null write", [] { WriteThroughNull(); }, SIGSEGV,
         {0xC0000005, "ACCESS_VIOLATION", reinterpret_cast<uintptr_t>(&WriteThroughNull)}},
        {"integer division by zero", [] { DivideByZero(); }, SIGFPE,
         {0xC0000094, "INT_DIVIDE_BY_ZERO", reinterpret_cast<uintptr_t>(&DivideByZero)}},
        {"trap", [] { Trap(); }, SIGILL, {0xC000001D, "ILLEGAL_INSTRUCTION", reinterpret_cast<uintptr_t>(&Trap)}},
        {"abort", [] { std::abort(); }, SIGABRT, {0x40000015, "ABORT", 0}},
        {"endless recursion", [] { Recurse(0); }, SIGSEGV,
         {0xC00000FD, "STACK_OVERFLOW", reinterpret_cast<uintptr_t>(&Recurse)}},
        {"fault on a thread", [] {
             plat::HANDLE thread = plat::CreateThread(nullptr, 0, FaultOnThread, nullptr, 0, nullptr);
             plat::WaitForSingleObject(thread, plat::INFINITE);
         }, SIGSEGV, {0xC0000005, "ACCESS_VIOLATION", reinterpret_cast<uintptr_t>(&WriteThroughNull)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes any report from an earlier case, so that a stale file cannot pass CheckReport.
        unlink(Report().c_str());
        // The comma expression runs EnterFolder and then the fault in the child. The child must
        // die by the fault's own signal, not merely exit.
        EXPECT_EXIT((EnterFolder(), c.fault()), ::testing::KilledBySignal(c.signal), "");
        CheckReport(Report(), c.expected);
    }
}

// Uses write on fd 2, which is async-signal-safe, so the death test can match its text on stderr.
void PreviousHandler(int) {
    const char text[] = "previous handler ran\n";
    (void)!write(2, text, sizeof text - 1);
}

TEST_F(CrashDeath, ThePreviousActionRunsWithoutACallback) {
    auto fault = [this] {
        EnterFolder();
        // The crash handler is removed first, so that sigaction replaces the default action rather
        // than the crash handler. Installing again then finds PreviousHandler as the previous
        // action.
        plat::RestoreCrashHandler();
        struct sigaction previous {};
        previous.sa_handler = PreviousHandler;
        sigaction(SIGSEGV, &previous, nullptr);
        plat::InstallCrashHandler();
        WriteThroughNull();
    };
    EXPECT_EXIT(fault(), ::testing::KilledBySignal(SIGSEGV), "previous handler ran");
    CheckReport(Report(), {0xC0000005, "ACCESS_VIOLATION", reinterpret_cast<uintptr_t>(&WriteThroughNull)});
}

void SayCalled() {
    const char text[] = "crash callback ran\n";
    (void)!write(2, text, sizeof text - 1);
}

TEST_F(CrashDeath, AReportThatCannotBeWrittenStillCallsTheCallback) {
    struct Case { const char* what; bool link; };
    const Case cases[] = {{"a folder in the way", false}, {"a link in the way", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        // The report path is blocked either by a folder or by a link to a file that does not exist
        // yet.
        const std::string report = folder.Unix(ReportName());
        const std::string target = folder.Unix("target.txt");
        if (c.link) ASSERT_EQ(symlink(target.c_str(), report.c_str()), 0);
        else folder.MakeFolder(ReportName());
        auto fault = [&] {
            ASSERT_EQ(chdir(folder.Path().c_str()), 0);
            GEN_EXCEPTION::SetCallback(SayCalled);
            WriteThroughNull();
        };
        EXPECT_EXIT(fault(), ::testing::KilledBySignal(SIGSEGV), "crash callback ran");
        // The handler must not have created the link's target.
        EXPECT_NE(access(target.c_str(), F_OK), 0);
        // Reading a folder or a dangling link gives an empty string, so nothing was written at the
        // report path.
        EXPECT_EQ(ReadFile(report), "");
    }
}

TEST_F(CrashDeath, ASecondFaultEndsTheProcessAtOnceWithOne) {
    auto fault = [this] {
        EnterFolder();
        // The callback faults again while the division fault is being handled. The child must exit
        // with 1, and the first fault's report must remain.
        GEN_EXCEPTION::SetCallback([] { WriteThroughNull(); });
        DivideByZero();
    };
    EXPECT_EXIT(fault(), ::testing::ExitedWithCode(1), "");
    CheckReport(Report(), {0xC0000094, "INT_DIVIDE_BY_ZERO", reinterpret_cast<uintptr_t>(&DivideByZero)});
}

// Two threads that fault at once; each keeps its id for the prompt of the one that enters first.
std::atomic<int> g_pairReady{0};
// Indexed by each thread's argument, 0 or 1.
std::atomic<pid_t> g_pair[2];

// Each thread records its id, counts itself in, and spins until both are ready, so the two faults
// come close together.
FAULTING plat::DWORD FaultWithTheOther(void* argument) {
    g_pair[reinterpret_cast<uintptr_t>(argument)] = gettid();
    g_pairReady.fetch_add(1);
    while (g_pairReady.load() < 2) sched_yield();
    WriteThroughNull();
    return 0;
}

// The thread waits in pause (), as the handler parks a thread that faults second.
bool Paused(pid_t thread) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%d/syscall", static_cast<int>(thread));
    const int fd = open(path, O_RDONLY);
    if (fd < 0) return false;
    char text[32] = {};
    const ssize_t length = read(fd, text, sizeof text - 1);
    close(fd);
    return length > 0 && std::atoi(text) == SYS_pause && text[std::strspn(text, "0123456789")] == ' ';
}

// The prompt of the thread that entered first: it runs to its end, bounded, only once the other thread's
// fault is parked, and ends the process with 3.
void PromptWhileTheOtherFaults() {
    const pid_t self = gettid();
    // The partner's id, which is whichever slot is not this thread's.
    const pid_t other = g_pair[0] == self ? g_pair[1] : g_pair[0];
    // Waits for at most 100,000,000 yields. If the partner never pauses, exit code 4 tells this
    // failure apart from success, which is 3.
    for (long i = 0; i < 100000000 && !Paused(other); ++i) sched_yield();
    if (!Paused(other)) _exit(4);
    const char text[] = "the prompt ran to its end\n";
    (void)!write(2, text, sizeof text - 1);
    _exit(3);
}

TEST_F(CrashDeath, AFaultOfAnotherThreadWaitsForTheReportAndThePrompt) {
    auto fault = [this] {
        EnterFolder();
        GEN_EXCEPTION::SetCallback(PromptWhileTheOtherFaults);
        plat::HANDLE threads[2];
        for (uintptr_t i = 0; i < 2; ++i)
            threads[i] = plat::CreateThread(nullptr, 0, FaultWithTheOther, reinterpret_cast<void*>(i), 0, nullptr);
        for (plat::HANDLE thread : threads) plat::WaitForSingleObject(thread, plat::INFINITE);
    };
    EXPECT_EXIT(fault(), ::testing::ExitedWithCode(3), "the prompt ran to its end");
    CheckReport(Report(), {0xC0000005, "ACCESS_VIOLATION", reinterpret_cast<uintptr_t>(&WriteThroughNull)});
}

// The callback execs this executable with kImageOption.
void HandOver() { plat::ExecCrashImage(kImageOption); }

TEST_F(CrashDeath, TheCallbackHandsTheProcessToAFreshImage) {
    for (const bool faultInImage : {false, true}) {
        SCOPED_TRACE(faultInImage ? "a fault in the image" : "the image ends");
        auto fault = [&] {
            EnterFolder();
            // The temporary stream is flushed and closed at the end of the statement, so the pid
            // is on disk before the fault.
            std::ofstream(m_folder.Unix("crashed.txt")) << getpid() << "\n";
            // Left open across the hand-over: the image must not inherit it.
            ASSERT_EQ(dup2(open(m_folder.Unix("crashed.txt").c_str(), O_RDONLY), kKeptDescriptor), kKeptDescriptor);
            // The image reads this variable from the environment it inherits across exec.
            if (faultInImage) setenv(kFaultInImage, "1", 1);
            sigset_t bus;
            sigemptyset(&bus);
            sigaddset(&bus, SIGBUS);
            // SIGBUS is blocked before the fault so the image can show that the signal mask
            // survives exec.
            sigprocmask(SIG_BLOCK, &bus, nullptr);
            GEN_EXCEPTION::SetCallback(HandOver);
            WriteThroughNull();
        };
        // In both passes the child must end with 1: either the image exits with 1, or its own
        // fault ends it.
        EXPECT_EXIT(fault(), ::testing::ExitedWithCode(1), "");
        const std::string record = ReadFile(m_folder.Unix(kImageRecord));
        const std::string pid = ReadFile(m_folder.Unix("crashed.txt"));
        // pid already ends in "\n", because the child wrote it that way. The pid must match,
        // because exec keeps the process id. The record must also show the descriptor closed,
        // SIGBUS still blocked on entry, and no fault signal blocked after EnterCrashImage.
        EXPECT_EQ(record, "pid " + pid + "argument " + kImageOption + "\nargument " + ReportName() +
                              "\nreport Exception code: C0000005 ACCESS_VIOLATION\n"
                              "descriptor 100 closed\nbus blocked before 1\nfaults blocked after 0\n" +
                              (faultInImage ? "faulting\n" : "done\n"));
        // Removed so the second pass reads its own record.
        unlink(m_folder.Unix(kImageRecord).c_str());
    }
}

// The image a crash hands over to: it records what it was given and what it inherited.
int RunCrashImage(int argc, char** argv) {
    sigset_t before;
    // The mask is sampled before and after EnterCrashImage, so the record can show what the image
    // inherited and what that call unblocked.
    sigprocmask(SIG_BLOCK, nullptr, &before);
    plat::EnterCrashImage();
    sigset_t after;
    sigprocmask(SIG_BLOCK, nullptr, &after);
    std::FILE* record = std::fopen(kImageRecord, "w");
    if (!record) return 2;
    std::fprintf(record, "pid %d\n", static_cast<int>(getpid()));
    for (int i = 1; i < argc; ++i) std::fprintf(record, "argument %s\n", argv[i]);
    // argv[2] is the report path, relative to the working folder that exec keeps.
    const std::vector<std::string> report = argc > 2 ? ReportLines(argv[2]) : std::vector<std::string>{};
    std::fprintf(record, "report %s\n", report.size() > 2 ? report[2].c_str() : "");
    std::fprintf(record, "descriptor %d %s\n", kKeptDescriptor, fcntl(kKeptDescriptor, F_GETFD) == -1 ? "closed" : "open");
    std::fprintf(record, "bus blocked before %d\n", sigismember(&before, SIGBUS));
    int blocked = 0;
    for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) blocked += sigismember(&after, signal);
    std::fprintf(record, "faults blocked after %d\n", blocked);
    const bool faultNow = std::getenv(kFaultInImage) != nullptr;
    std::fprintf(record, faultNow ? "faulting\n" : "done\n");
    std::fclose(record);
    // The record is closed before this fault, so the test sees it whole.
    if (faultNow) WriteThroughNull();
    _exit(1);
}

} // namespace

int main(int argc, char** argv) {
    // Checked before InitGoogleTest, so gtest never sees the image option.
    if (argc > 1 && std::strcmp(argv[1], kImageOption) == 0) return RunCrashImage(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
