#include "platform/core/DebugOutput.h"

#include <gtest/gtest.h>

using namespace plat;

TEST(DebugOutput, CaptureCollectsTextInOrder) {
    DebugOutputCapture capture;
    OutputDebugStringA("Wrong target ID - not trading with me!!!\n");
    OutputDebugStringA(nullptr);
    OutputDebugStringA("second");
    EXPECT_EQ(capture.Text(), "Wrong target ID - not trading with me!!!\nsecond");
}

TEST(DebugOutput, UncapturedTextGoesToStandardError) {
    testing::internal::CaptureStderr();
    OutputDebugStringA("to stderr\n");
    EXPECT_EQ(MessageBoxA(nullptr, "Another instance", "Error", MB_OK | MB_ICONWARNING), IDOK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "to stderr\nError: Another instance\n");
}

TEST(MessageBox, AnswersWithTheFirstButtonOrTheGivenAnswer) {
    struct Case { const char* what; UINT type; int answer; int expected; };
    const Case cases[] = {
        {"ok", MB_OK | MB_ICONWARNING, 0, IDOK},
        {"ok or cancel", MB_OKCANCEL, 0, IDOK},
        {"yes or no", MB_YESNO | MB_ICONQUESTION, 0, IDYES},
        {"yes, no or cancel", MB_YESNOCANCEL, 0, IDYES},
        {"retry or cancel", MB_RETRYCANCEL, 0, IDRETRY},
        {"abort, retry or ignore", MB_ABORTRETRYIGNORE, 0, IDABORT},
        {"answered no", MB_YESNO, IDNO, IDNO},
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
