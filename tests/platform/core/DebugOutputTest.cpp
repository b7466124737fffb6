/*
 * Tests the debug text path and the message box. OutputDebugStringA text goes into a
 * DebugOutputCapture when one exists, and otherwise goes through a background writer to standard
 * error, only while output is enabled. MessageBoxA answers from a MessageBoxCapture first, then
 * from a presenter, and otherwise prints the caption and text to standard error.
 * DebugOutputPending and DebugOutputDropped report the writer's backlog and its lost lines.
 */
#include "platform/core/DebugOutput.h"

#include "BlockedStandardError.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

using namespace plat;

TEST(DebugOutput, CaptureCollectsTextInOrder) {
    DebugOutputCapture capture;
    OutputDebugStringA("Wrong target ID - not trading with me!!!\n");
    // A null string adds nothing to the captured text.
    OutputDebugStringA(nullptr);
    OutputDebugStringA("second");
    EXPECT_EQ(capture.Text(), "Wrong target ID - not trading with me!!!\nsecond");
}

namespace {

// Bounded: the writer thread gets its turn long before the steps run out.
bool WaitWritten() {
    // Yields until the writer thread has emptied its backlog, giving up after a million steps.
    for (int step = 0; step < 1000000 && DebugOutputPending() != 0; ++step)
        std::this_thread::yield();
    return DebugOutputPending() == 0;
}

} // namespace

TEST(DebugOutput, UncapturedTextGoesToStandardErrorOnlyWhenEnabled) {
    testing::internal::CaptureStderr();
    SetDebugOutputEnabled(false);
    // Nothing is written while output is off, so this line is absent from the captured text.
    OutputDebugStringA("not written\n");
    SetDebugOutputEnabled(true);
    EXPECT_TRUE(DebugOutputEnabled());
    OutputDebugStringA("to stderr\n");
    // The wait lets the writer put the line on standard error before output is switched off again.
    EXPECT_TRUE(WaitWritten());
    SetDebugOutputEnabled(false);
    EXPECT_FALSE(DebugOutputEnabled());
    // With no capture, the box prints "caption: text" to standard error and returns IDOK, even
    // with debug output off.
    EXPECT_EQ(MessageBoxA(nullptr, "Another instance", "Error", MB_OK | MB_ICONWARNING), IDOK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "to stderr\nError: Another instance\n");
}

// Standard error on a pipe that nobody reads and that is already full: every call returns, the lines
// that find no room are counted, and the text that was taken comes out once the pipe is read again.
TEST(DebugOutput, NeverBlocksOnAStandardErrorNobodyReads) {
    BlockedStandardError blocked;
    ASSERT_TRUE(blocked.Blocked());
    const uint64_t droppedBefore = DebugOutputDropped();
    std::atomic<bool> done{false};
    std::thread caller([&] {
        const std::string line(99, 'x');
        // 2000 lines of 100 bytes make 200000 bytes for a pipe that is already full.
        for (int i = 0; i < 2000; ++i)
            OutputDebugStringA((line + "\n").c_str());
        done = true;
    });
    for (int step = 0; step < 1000000 && !done; ++step)
        std::this_thread::yield();
    EXPECT_TRUE(done.load()) << "the caller waited on standard error";
    EXPECT_GT(DebugOutputDropped(), droppedBefore);
    // The backlog never grows past kDebugOutputBuffer. Lines that find no room are dropped, and
    // the dropped count rises.
    EXPECT_LE(DebugOutputPending(), kDebugOutputBuffer);
    // Reads the pipe until the caller has finished and the backlog is empty, so the join below
    // cannot wait on a blocked writer.
    blocked.Release([&] { return done.load(); });
    caller.join();
    EXPECT_EQ(DebugOutputPending(), 0u);
}

TEST(MessageBox, AnswersWithTheDefaultButtonOrTheGivenAnswer) {
    // An answer of 0 lets the box pick its default button. MB_DEFBUTTON2 makes the second button
    // the default, but MB_OK has only one button and stays IDOK.
    struct Case { const char* what; UINT type; int answer; int expected; };
    const Case cases[] = {
        {"ok", MB_OK | MB_ICONWARNING, 0, IDOK},
        {"ok or cancel", MB_OKCANCEL, 0, IDOK},
        {"yes or no", MB_YESNO | MB_ICONQUESTION, 0, IDYES},
        {"yes, no or cancel", MB_YESNOCANCEL, 0, IDYES},
        {"retry or cancel", MB_RETRYCANCEL, 0, IDRETRY},
        {"abort, retry or ignore", MB_ABORTRETRYIGNORE, 0, IDABORT},
        {"answered no", MB_YESNO, IDNO, IDNO},
        {"ok or cancel, cancel the default", MB_OKCANCEL | MB_DEFBUTTON2, 0, IDCANCEL},
        {"yes or no, no the default", MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2, 0, IDNO},
        {"yes, no or cancel, no the default", MB_YESNOCANCEL | MB_DEFBUTTON2, 0, IDNO},
        {"retry or cancel, cancel the default", MB_RETRYCANCEL | MB_DEFBUTTON2, 0, IDCANCEL},
        {"abort, retry or ignore, retry the default", MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, 0, IDRETRY},
        {"ok alone stays ok", MB_OK | MB_DEFBUTTON2, 0, IDOK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MessageBoxCapture capture(c.answer);
        EXPECT_EQ(MessageBoxA(nullptr, "Unable to find or load UI files", "Critical UI Error", c.type), c.expected);
        ASSERT_EQ(capture.Shown().size(), 1u);
        EXPECT_EQ(capture.Shown()[0].text, "Unable to find or load UI files");
        EXPECT_EQ(capture.Shown()[0].caption, "Critical UI Error");
        EXPECT_EQ(capture.Shown()[0].type, c.type);
    }
}

namespace {

int g_presented = 0;

int AnswerNo(HWND, const char*, const char*, UINT) {
    ++g_presented;
    return IDNO;
}

// Returning 0 means no display was available, which sends MessageBoxA on to print to standard
// error.
int NoDisplay(HWND, const char*, const char*, UINT) {
    ++g_presented;
    return 0;
}

} // namespace

TEST(MessageBox, APresenterShowsTheBoxOrLeavesItToStandardError) {
    struct Case { const char* what; MessageBoxPresenter presenter; bool captured; int expected; int presented; const char* printed; };
    // A presenter that returns 0 leads to printing and the default IDYES. When a capture exists,
    // the presenter is never called.
    const Case cases[] = {
        {"shown as a dialog", AnswerNo, false, IDNO, 1, ""},
        {"no display: printed", NoDisplay, false, IDYES, 1, "Error: Another instance\n"},
        {"a capture comes first", AnswerNo, true, IDYES, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_presented = 0;
        SetMessageBoxPresenter(c.presenter);
        testing::internal::CaptureStderr();
        int answer = 0;
        if (c.captured) {
            MessageBoxCapture capture;
            answer = MessageBoxA(nullptr, "Another instance", "Error", MB_YESNO);
            EXPECT_EQ(capture.Shown().size(), 1u);
        } else {
            answer = MessageBoxA(nullptr, "Another instance", "Error", MB_YESNO);
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.printed);
        EXPECT_EQ(answer, c.expected);
        EXPECT_EQ(g_presented, c.presented);
    }
    // Clears the presenter so later tests get the plain standard-error behaviour.
    SetMessageBoxPresenter(nullptr);
}
