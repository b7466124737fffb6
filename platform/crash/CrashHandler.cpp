/*
 * Installs one handler for SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT. It writes a text crash
 * report, runs the client's callback, then hands the signal to the action it replaced and finally
 * to the default action. Prepare gathers at installation what the handler needs: the executable
 * path, report name, time-zone offset, descriptor limit, memory probe, unwinder tables and signal
 * stack; the handler itself works from static buffers. The first faulting thread owns the report;
 * another thread that faults meanwhile blocks, and a fault inside the handler exits.
 * ExecCrashImage restarts the executable with an option and the report name, and EnterCrashImage,
 * in that new image, makes any further fault exit at once.
 */
#include "platform/crash/CrashHandler.h"

#include "platform/core/SignalStack.h"
#include "platform/crash/CrashLine.h"
#include "platform/crash/ExceptionCodes.h"
#include "platform/crash/FrameWalk.h"
#include "platform/crash/ProcessMaps.h"

#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>
#include <unwind.h>

extern char** environ;

namespace plat {

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr size_t kSignalCount = sizeof kSignals / sizeof kSignals[0];
constexpr size_t kMaxFrames = 256;
// A memory fault this close to the stack pointer is the stack running out.
constexpr uintptr_t kStackReach = 64 * 1024;
// Set in uc_flags when the context's segment word carries SS in its top 16 bits.
constexpr unsigned long kContextHasSs = 0x2;

struct Prepared {
    bool installed = false;
    // The actions replaced, by position in kSignals, used by PassOn and RestoreCrashHandler.
    struct sigaction previous[kSignalCount] = {};
    char executable[PATH_MAX] = {};
    char report[NAME_MAX + 1] = {};
    long zoneOffset = 0;                  // seconds east of UTC at installation
    // Stays 1024 when RLIMIT_NOFILE is unlimited or unreadable; it bounds the close loop in
    // ExecCrashImage.
    int maxDescriptor = 1024;
    MemoryProbe probe;
};

Prepared g_prepared;
std::atomic<CrashCallback> g_callback{nullptr};
// The thread that entered the handler first; 0 until a fault.
std::atomic<pid_t> g_faulting{0};
// Used by one handler at a time (the faulting thread's).
CrashFrame g_frames[kMaxFrames];
CrashLine g_line;

int SignalIndex(int signal) {
    for (size_t i = 0; i < kSignalCount; ++i)
        if (kSignals[i] == signal) return static_cast<int>(i);
    return -1;
}

// asctime's text without its newline: "Wed Jun 30 21:49:08 1993".
void AppendLocalTime(CrashLine& line, long zoneOffset) {
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // The offset saved at installation stands in for a call to localtime, which is not
    // async-signal-safe.
    const int64_t seconds = static_cast<int64_t>(now.tv_sec) + zoneOffset;
    int64_t days = seconds / 86400;
    int64_t second = seconds % 86400;
    // Division truncates toward zero, so before 1970 the remainder is negative and is moved into
    // the previous day: -1 s gives days -1, second 86399.
    if (second < 0) {
        second += 86400;
        --days;
    }
    // Day 0 gives (0 + 11) % 7 = 4, "Thu"; the +11 turns the negative remainders of earlier days
    // positive, so day -1 gives 3, "Wed".
    const int weekday = static_cast<int>(((days % 7) + 11) % 7);    // 1 January 1970 was a Thursday
    // Days to civil date (proleptic Gregorian), eras of 400 years from 1 March 0000.
    const int64_t z = days + 719468;
    // Floor division for negative z; each era is 146097 days.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t dayOfEra = z - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Years are counted from March, so the leap day comes last; mp 0 is March and 10 and 11 are
    // January and February, hence the extra year for months 1 and 2. Example: day 0 gives era 4,
    // dayOfYear 306, mp 10, so 1 January 1970.
    const int64_t mp = (5 * dayOfYear + 2) / 153;
    const int64_t day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    line.Text(kDays[weekday]).Text(" ").Text(kMonths[month - 1]).Dec(static_cast<uint64_t>(day), 3).Text(" ");
    line.Dec(static_cast<uint64_t>(second / 3600), 2, '0').Text(":");
    line.Dec(static_cast<uint64_t>(second / 60 % 60), 2, '0').Text(":");
    line.Dec(static_cast<uint64_t>(second % 60), 2, '0').Text(" ").Dec(static_cast<uint64_t>(year));
}

// "%02X:%08X %s" or "%04X:%08X %s": mapping number, offset in it, module.
void AppendLocation(CrashLine& line, uintptr_t address, int numberDigits) {
    MappingInfo mapping;
    FindMapping(address, mapping);
    // The mapping number is two hex digits on the fault line and four in the call stack.
    line.Hex(mapping.number, numberDigits).Text(":").Hex(mapping.offset, 8).Text(" ").Text(mapping.path);
}

struct UnwindState {
    size_t count = 0;
};

_Unwind_Reason_Code CollectFrame(_Unwind_Context* context, void* argument) {
    UnwindState& state = *static_cast<UnwindState*>(argument);
    const uintptr_t address = static_cast<uintptr_t>(_Unwind_GetIP(context));
    // The walk stops at the array's end or at a frame with no instruction pointer; each frame
    // keeps its CFA as its frame column.
    if (state.count == kMaxFrames || address == 0) return _URC_END_OF_STACK;
    g_frames[state.count++] = {address, static_cast<uintptr_t>(_Unwind_GetCFA(context))};
    return _URC_NO_REASON;
}

// The frames from the faulting one on: by the unwinder when it passes through the signal frame to the
// faulting instruction, else by the saved frame pointers.
size_t CollectStack(uintptr_t instruction, uintptr_t framePointer, const CrashFrame*& first) {
    UnwindState state;
    // The walk starts inside the handler, so the handler's frames and the signal frame come first;
    // the search for the faulting instruction skips them.
    _Unwind_Backtrace(CollectFrame, &state);
    for (size_t i = 0; i < state.count; ++i) {
        if (g_frames[i].address != instruction) continue;
        first = g_frames + i;
        return state.count - i;
    }
    first = g_frames;
    // When the unwinder never reaches the faulting instruction, the frame-pointer walk from the
    // saved RIP and RBP overwrites the same array.
    return WalkFramePointers(instruction, framePointer, g_prepared.probe, g_frames, kMaxFrames);
}

void WriteRegister(CrashLine& line, int fd, const char* name, greg_t value) {
    line.Text(name).Text(":").Hex(static_cast<uint64_t>(value), 8).WriteTo(fd);
}

void WriteReport(int fd, int signal, const siginfo_t* info, const ucontext_t* context) {
    const greg_t* r = context->uc_mcontext.gregs;
    const uintptr_t rip = static_cast<uintptr_t>(r[REG_RIP]);
    const uintptr_t rsp = static_cast<uintptr_t>(r[REG_RSP]);
    const uintptr_t faultAddress = reinterpret_cast<uintptr_t>(info->si_addr);
    // A fault address within 64 KB on either side of the saved stack pointer counts as the stack
    // running out when the exception code is chosen.
    const bool nearStack = faultAddress + kStackReach >= rsp && faultAddress <= rsp + kStackReach;
    const uint32_t code = ExceptionCodeFor(signal, info->si_code, nearStack);

    CrashLine& line = g_line;
    line.Clear();
    line.Text("//=====================================================").WriteTo(fd);
    line.Text("Crashed at: ");
    AppendLocalTime(line, g_prepared.zoneOffset);
    line.Text(" ").WriteTo(fd);
    line.Text("Exception code: ").Hex(code, 8).Text(" ").Text(ExceptionName(code)).WriteTo(fd);
    line.Text("Fault address:  ").Hex(rip, 8).Text(" ");
    AppendLocation(line, rip, 2);
    line.WriteTo(fd);
    line.WriteTo(fd);
    line.Text("Registers:").WriteTo(fd);
    WriteRegister(line, fd, "RAX", r[REG_RAX]);
    WriteRegister(line, fd, "RBX", r[REG_RBX]);
    WriteRegister(line, fd, "RCX", r[REG_RCX]);
    WriteRegister(line, fd, "RDX", r[REG_RDX]);
    WriteRegister(line, fd, "RSI", r[REG_RSI]);
    WriteRegister(line, fd, "RDI", r[REG_RDI]);
    WriteRegister(line, fd, "R8", r[REG_R8]);
    WriteRegister(line, fd, "R9", r[REG_R9]);
    WriteRegister(line, fd, "R10", r[REG_R10]);
    WriteRegister(line, fd, "R11", r[REG_R11]);
    WriteRegister(line, fd, "R12", r[REG_R12]);
    WriteRegister(line, fd, "R13", r[REG_R13]);
    WriteRegister(line, fd, "R14", r[REG_R14]);
    WriteRegister(line, fd, "R15", r[REG_R15]);
    // CS, GS and FS from the low words of the segment register; DS and ES are not in the context.
    const uint64_t segments = static_cast<uint64_t>(r[REG_CSGSFS]);
    // SS is printed only when the context flags say the top 16 bits hold it, else 0.
    const uint64_t ss = (context->uc_flags & kContextHasSs) ? (segments >> 48) & 0xFFFF : 0;
    // In the segment word CS is bits 0 to 15, GS 16 to 31, FS 32 to 47 and SS 48 to 63.
    line.Text("CS:RIP:").Hex(segments & 0xFFFF, 4).Text(":").Hex(rip, 8).WriteTo(fd);
    line.Text("SS:RSP:").Hex(ss, 4).Text(":").Hex(rsp, 8).Text("  RBP:").Hex(static_cast<uint64_t>(r[REG_RBP]), 8).WriteTo(fd);
    line.Text("DS:").Hex(0, 4).Text("  ES:").Hex(0, 4).Text("  FS:").Hex((segments >> 32) & 0xFFFF, 4);
    line.Text("  GS:").Hex((segments >> 16) & 0xFFFF, 4).WriteTo(fd);
    line.Text("Flags:").Hex(static_cast<uint64_t>(r[REG_EFL]), 8).WriteTo(fd);

    line.WriteTo(fd);
    line.Text("Call stack:").WriteTo(fd);
    line.Text("Address   Frame     Logical addr  Module").WriteTo(fd);
    const CrashFrame* frames = nullptr;
    // The frames point into g_frames, starting at the faulting instruction when it was found.
    const size_t count = CollectStack(rip, static_cast<uintptr_t>(r[REG_RBP]), frames);
    for (size_t i = 0; i < count; ++i) {
        line.Hex(frames[i].address, 8).Text("  ").Hex(frames[i].frame, 8).Text("  ");
        AppendLocation(line, frames[i].address, 4);
        line.WriteTo(fd);
    }
}

void WriteReportFile(int signal, const siginfo_t* info, const ucontext_t* context) {
    // An empty report name, left when Prepare could not make one, writes nothing.
    if (!g_prepared.report[0]) return;
    // The name has no directory part, so the report goes in the current directory; O_NOFOLLOW
    // makes the open fail on a symbolic link, and O_TRUNC replaces an earlier report.
    const int fd = open(g_prepared.report, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return;
    WriteReport(fd, signal, info, context);
    // Flushed to disk before the process is ended by the signal.
    fsync(fd);
    close(fd);
}

// The action the signal had before ours; then the default one, which ends the process by the signal.
void PassOn(int signal, siginfo_t* info, void* context) {
    const int index = SignalIndex(signal);
    if (index >= 0) {
        const struct sigaction& previous = g_prepared.previous[index];
        if (previous.sa_flags & SA_SIGINFO) {
            // A previous SA_SIGINFO action gets the full arguments; SIG_DFL and SIG_IGN are not
            // called, since the default action follows in any case.
            if (previous.sa_sigaction) previous.sa_sigaction(signal, info, context);
        } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
            previous.sa_handler(signal);
        }
    }
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    // Resetting to SIG_DFL and unblocking the signal make the raise below end the process by that
    // signal instead of entering this handler again.
    sigaction(signal, &fallback, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
}

void OnFault(int signal, siginfo_t* info, void* context) {
    const pid_t thread = static_cast<pid_t>(syscall(SYS_gettid));
    pid_t first = 0;
    // The id is stored only if none was; on failure, first receives the id already there.
    if (!g_faulting.compare_exchange_strong(first, thread)) {
        // A fault of the thread that writes the report or runs the callback: nothing more can be trusted.
        if (first == thread) _exit(1);
        // Another thread's: it waits, so the first one's report and callback run to their end, which ends
        // the process.
        for (;;) pause();
    }
    WriteReportFile(signal, info, static_cast<const ucontext_t*>(context));
    // The callback runs after the report is on disk, so a fault in it, which exits through the
    // same-thread check, still leaves the report.
    if (const CrashCallback callback = g_callback.load()) callback();
    PassOn(signal, info, context);
}

// Used only in the crash image: a fault there ends it without a report.
void OnFaultInCrashImage(int) { _exit(1); }

void Prepare() {
    // readlink does not terminate its text, hence one byte short and the explicit terminator; a
    // failure leaves an empty path.
    const ssize_t length = readlink("/proc/self/exe", g_prepared.executable, sizeof g_prepared.executable - 1);
    g_prepared.executable[length > 0 ? length : 0] = '\0';
    if (!MakeCrashReportName(g_prepared.executable, g_prepared.report, sizeof g_prepared.report))
        g_prepared.report[0] = '\0';
    const time_t now = time(nullptr);
    tm local{};
    // tm_gmtoff is seconds east of UTC, with any daylight saving then in effect.
    if (localtime_r(&now, &local)) g_prepared.zoneOffset = local.tm_gmtoff;
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY)
        g_prepared.maxDescriptor = static_cast<int>(files.rlim_cur < 65536 ? files.rlim_cur : 65536);
    g_prepared.probe.Open();
    // The unwinder finds its tables on first use; that is done here, not in the handler.
    UnwindState state;
    _Unwind_Backtrace(CollectFrame, &state);
    // SA_ONSTACK puts faults on the installing thread onto this stack.
    PrepareSignalStack();
}

} // namespace

bool MakeCrashReportName(const char* executable, char* out, size_t size) {
    if (!executable || !out || size == 0) return false;
    const char* slash = std::strrchr(executable, '/');
    const char* name = slash ? slash + 1 : executable;
    const char* dot = std::strrchr(name, '.');
    // A leading dot is not an extension, so ".hidden" keeps the whole name. Example:
    // "/opt/app/client.bin" gives "client.RPT".
    const size_t stem = dot && dot != name ? static_cast<size_t>(dot - name) : std::strlen(name);
    // Five bytes hold ".RPT" and its terminator; an empty stem, as from a path ending in '/', or a
    // name that does not fit, fails.
    if (stem == 0 || stem + 5 > size) return false;
    std::memcpy(out, name, stem);
    std::memcpy(out + stem, ".RPT", 5);
    return true;
}

bool InstallCrashHandler() {
    // Prepare runs on every call, even when the handler is already installed.
    Prepare();
    if (g_prepared.installed) return true;
    struct sigaction action {};
    action.sa_sigaction = OnFault;
    // Not deferred: a fault inside the handler must reach it again, to end the process at once.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < kSignalCount; ++i) {
        // If a signal cannot be taken, those already taken get their previous actions back, so
        // either every signal is installed or none.
        if (sigaction(kSignals[i], &action, &g_prepared.previous[i]) != 0) {
            for (size_t j = 0; j < i; ++j) sigaction(kSignals[j], &g_prepared.previous[j], nullptr);
            return false;
        }
    }
    g_prepared.installed = true;
    return true;
}

void RestoreCrashHandler() {
    if (!g_prepared.installed) return;
    for (size_t i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &g_prepared.previous[i], nullptr);
    g_prepared.installed = false;
}

void SetCrashCallback(CrashCallback callback) { g_callback.store(callback); }

const char* CrashReportName() { return g_prepared.report; }

void ExecCrashImage(const char* option) {
    // The new image gets the option and the report name as its two arguments, with the executable
    // path as argv[0].
    char* const arguments[] = {g_prepared.executable, const_cast<char*>(option), g_prepared.report, nullptr};
    // close_range closes every descriptor from 3 up; when that call fails, each one up to the
    // saved limit is closed in turn, so 0 to 2 stay open.
    if (syscall(SYS_close_range, 3u, ~0u, 0u) != 0)
        for (int fd = 3; fd < g_prepared.maxDescriptor; ++fd) close(fd);
    execve(g_prepared.executable, arguments, environ);
    // Reached only when execve fails.
    _exit(1);
}

void EnterCrashImage() {
    PrepareSignalStack();
    sigset_t faults;
    sigemptyset(&faults);
    struct sigaction action {};
    action.sa_handler = OnFaultInCrashImage;
    // Without SA_SIGINFO the handler only takes the signal number, and it just exits.
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (const int signal : kSignals) {
        sigaddset(&faults, signal);
        sigaction(signal, &action, nullptr);
    }
    // The signal mask survives execve, so the fault signals are unblocked here.
    sigprocmask(SIG_UNBLOCK, &faults, nullptr);
}

} // namespace plat
