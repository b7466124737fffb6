#pragma once
#include "platform/core/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The debugger output and the message box of a program without a debugger or a desktop: both go to
// standard error. Tests capture them instead and answer the message box. Where the window layer can put a
// dialog on a display, it takes the message box over.
namespace plat {

// Debugger output never blocks its caller, as on a system where nobody attaches a debugger: a line is
// only copied into a bounded buffer that one writer thread drains to standard error. A full buffer drops
// the line and counts it, so a reader that stalls (standard error on a pipe nobody reads) costs lines,
// never the caller's time. Nothing is written unless enabled, by SetDebugOutputEnabled or by the
// environment variable "MVL_DEBUG_OUTPUT" set to anything but "0".
void OutputDebugStringA(const char* text);
void SetDebugOutputEnabled(bool enabled);
bool DebugOutputEnabled();
inline constexpr size_t kDebugOutputBuffer = 64 * 1024;     // bytes taken and not yet written, at most
uint64_t DebugOutputDropped();           // lines dropped for want of room, since the process started
size_t DebugOutputPending();             // bytes taken and not yet written out

inline constexpr UINT MB_OK = 0x0;
inline constexpr UINT MB_OKCANCEL = 0x1;
inline constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
inline constexpr UINT MB_YESNOCANCEL = 0x3;
inline constexpr UINT MB_YESNO = 0x4;
inline constexpr UINT MB_RETRYCANCEL = 0x5;
inline constexpr UINT MB_ICONERROR = 0x10;
inline constexpr UINT MB_ICONQUESTION = 0x20;
inline constexpr UINT MB_ICONWARNING = 0x30;
inline constexpr UINT MB_ICONINFORMATION = 0x40;
inline constexpr UINT MB_DEFBUTTON2 = 0x100;       // the second button is the default one
inline constexpr UINT MB_DEFMASK = 0xF00;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// Shows the box through the presenter when one is set and it can; otherwise prints "<caption>: <text>"
// and answers with the default button of the type (the first: IDOK for MB_OK and MB_OKCANCEL, IDYES for
// MB_YESNO...; the second with MB_DEFBUTTON2), as a user who presses Enter would.
int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);

// Puts a message box in front of the user and returns the button chosen, or 0 when no dialog could be
// shown. Set once by the window layer; a capture below still takes precedence.
using MessageBoxPresenter = int (*)(HWND owner, const char* text, const char* caption, UINT type);
void SetMessageBoxPresenter(MessageBoxPresenter presenter);

// While an instance lives, debugger output is collected here instead of standard error. One at a time.
class DebugOutputCapture {
public:
    DebugOutputCapture();
    ~DebugOutputCapture();
    DebugOutputCapture(const DebugOutputCapture&) = delete;
    DebugOutputCapture& operator=(const DebugOutputCapture&) = delete;

    std::string Text() const;                 // everything written so far, in order
};

struct MessageBoxRecord {
    HWND owner = nullptr;
    std::string text;
    std::string caption;
    UINT type = 0;
};

// While an instance lives, message boxes are recorded here instead of printed and answered with the
// given answer (0: the default button, as without a capture). One at a time.
class MessageBoxCapture {
public:
    explicit MessageBoxCapture(int answer = 0);
    ~MessageBoxCapture();
    MessageBoxCapture(const MessageBoxCapture&) = delete;
    MessageBoxCapture& operator=(const MessageBoxCapture&) = delete;

    std::vector<MessageBoxRecord> Shown() const;
};

} // namespace plat
