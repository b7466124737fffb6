#pragma once
#include <cstddef>

// The unhandled-fault hook. A fault (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) writes a crash report into
// the working folder, then calls the callback; without one, or when it returns, the action the signal had
// before runs, and the default one ends the process by the signal. A fault of another thread meanwhile
// waits in the handler for that end; a second fault of the same thread ends the process with 1 at once.
// The handler runs on the thread's alternate stack and makes only async-signal-safe calls: everything it
// needs is prepared at installation.
namespace plat {

using CrashCallback = void (*)();

// Takes the five signals over (the actions they had are kept) and prepares the executable's path, the
// report's name, the time zone's offset, the memory probe and the stack unwinder; gives the calling thread
// its alternate stack. Called again, it prepares again and keeps the first actions. False when the
// signals could not be taken.
bool InstallCrashHandler();
// Puts back the actions kept at installation.
void RestoreCrashHandler();
void SetCrashCallback(CrashCallback callback);

// The report's name, relative to the working folder: the executable's name with its last extension
// replaced by "RPT", or ".RPT" added when it has none. "" before installation.
const char* CrashReportName();
// Writes that name for an executable path into out; false when it does not fit.
bool MakeCrashReportName(const char* executable, char* out, size_t size);

// Replaces the process with a fresh image of the executable found at installation, given option and the
// report's name as its arguments; descriptors above 2 are closed. The process keeps its id and its exit
// code is the new image's. Ends the process with 1 when the image cannot be run.
[[noreturn]] void ExecCrashImage(const char* option);

// For the image started by ExecCrashImage: the fault signals, still blocked from the handler that
// exec'ed, are unblocked, and any further fault ends the process with 1 at once.
void EnterCrashImage();

} // namespace plat
