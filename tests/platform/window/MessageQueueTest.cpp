/*
 * Checks the message queue that turns pushed SDL events and posted messages into Win32-style
 * messages. It covers the order in which posted messages, WM_QUIT and input come out, filtering by
 * window and by message range, and dropping a destroyed window's messages. It also covers the
 * close-to-quit path through a window procedure, activation and size notifications, poller calls,
 * and class lookup from a forked process. Most tests build windows through TestWindow and read the
 * shared SentLog, so each one starts from an empty log and leaves no queued messages behind.
 */
#include "WindowTestSupport.h"

#include <sys/wait.h>
#include <unistd.h>

using namespace plat;

namespace {

// Counts CountPoll calls; the poller test resets it after registering, so only the peek's calls
// are counted.
int g_polls = 0;
void CountPoll() { ++g_polls; }

// Logs every message like LoggingProc and ends the loop on WM_DESTROY with exit code 7, which the
// close test reads back from WM_QUIT's wParam.
LRESULT QuitOnDestroyProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    SentLog().push_back(Seen{message, wParam, lParam});
    if (message == WM_DESTROY) {
        PostQuitMessage(7);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

TEST(MessageQueue, PostedMessagesComeBeforeQuitAndQuitBeforeInput)
{
    TestWindow window("QueueOrder");
    // Input is pushed before the posts, yet the expected order puts it last. Posted messages come
    // first, in post order. WM_QUIT with code 3 follows, even though it was posted first. The
    // mouse move comes last, with lParam packing x=1, y=1.
    Push({Motion(window.Id(), 1, 1)});
    PostQuitMessage(3);
    PostMessageA(window.Handle(), WM_USER + 1, 42, MAKELPARAM(1, 0));
    // A null window posts to the thread, and this message still keeps its place after WM_USER + 1.
    PostMessageA(nullptr, WM_USER + 2, 0, 0);

    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_USER + 1) << "looking without removing";
    const std::vector<Seen> expected{
        {WM_USER + 1, 42, MAKELPARAM(1, 0)}, {WM_USER + 2, 0, 0}, {WM_QUIT, 3, 0}, {WM_MOUSEMOVE, 0, MAKELPARAM(1, 1)}};
    EXPECT_EQ(TestWindow::Drain(), expected);
    // Once Drain has taken WM_QUIT, the queue is empty and no second WM_QUIT is made.
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) << "WM_QUIT comes once";
}

TEST(MessageQueue, FiltersByWindowAndMessageRange)
{
    TestWindow first("QueueFilterA");
    TestWindow second("QueueFilterB");
    PostMessageA(first.Handle(), WM_USER + 5, 1, 0);
    PostMessageA(second.Handle(), WM_USER + 6, 2, 0);
    PostMessageA(second.Handle(), WM_USER + 7, 3, 0);
    MSG msg;
    // With a window filter, the earliest message of second comes out (wParam 2), skipping first's
    // earlier post.
    ASSERT_TRUE(PeekMessageA(&msg, second.Handle(), 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 2u);
    // A range of a single message picks WM_USER + 7 whatever its window. Afterwards second has
    // nothing left, and only first's message (wParam 1) remains.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_USER + 7, WM_USER + 7, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_FALSE(PeekMessageA(&msg, second.Handle(), 0, 0, PM_REMOVE));
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 1u);
}

TEST(MessageQueue, MessagesOfADestroyedWindowAreDropped)
{
    WNDCLASSA wc;
    wc.lpfnWndProc = LoggingProc;
    wc.lpszClassName = "QueueDropped";
    RegisterClassA(&wc);
    HWND w = CreateWindowExA(0, "QueueDropped", "", WS_POPUP, 0, 0, 10, 10);
    PostMessageA(w, WM_USER, 0, 0);
    DestroyWindow(w);
    // Both the message queued before DestroyWindow and this post to the dead handle must be
    // missing from the queue.
    PostMessageA(w, WM_USER, 0, 0);
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    UnregisterClassA("QueueDropped");
}

TEST(MessageQueue, ClosingTheWindowEndsTheMessageLoop)
{
    WNDCLASSA wc;
    wc.lpfnWndProc = QuitOnDestroyProc;
    wc.lpszClassName = "QueueClose";
    RegisterClassA(&wc);
    HWND w = CreateWindowExA(0, "QueueClose", "", WS_POPUP | WS_CAPTION, 0, 0, 10, 10);
    // Clears the log so that messages from creation, such as WM_CREATE, do not appear in the
    // expected list.
    SentLog().clear();
    Push({WindowEvent(SDL_GetWindowID(SdlWindowOf(w)), SDL_WINDOWEVENT_CLOSE)});

    MSG msg;
    int dispatched = 0;
    // GetMessageA returns false for WM_QUIT and leaves it in msg. The cap of 100 stops a queue
    // that never quits from hanging the test; if the cap is hit, msg holds some other message and
    // the checks below fail.
    while (GetMessageA(&msg, nullptr, 0, 0) && dispatched < 100) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        ++dispatched;
    }
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 7u);
    EXPECT_FALSE(IsWindow(w));
    // The close event alone yields WM_CLOSE, whose default handling destroys the window and so
    // sends WM_DESTROY, which posts the quit.
    EXPECT_EQ(SentLog(), (std::vector<Seen>{{WM_CLOSE, 0, 0}, {WM_DESTROY, 0, 0}}));
    UnregisterClassA("QueueClose");
}

TEST(MessageQueue, FocusEventsActivateAndDeactivateTheApplication)
{
    TestWindow window("QueueActivation");
    // WM_SETFOCUS carries the window that lost focus; none had it, so the expected wParam is a
    // null handle.
    const auto self = reinterpret_cast<WPARAM>(nullptr);
    Push({WindowEvent(window.Id(), SDL_WINDOWEVENT_FOCUS_GAINED)});
    TestWindow::Drain();
    EXPECT_EQ(SentLog(), (std::vector<Seen>{{WM_ACTIVATEAPP, TRUE, 0}, {WM_ACTIVATE, WA_ACTIVE, 0}, {WM_SETFOCUS, self, 0}}));
    EXPECT_EQ(GetForegroundWindow(), window.Handle());
    EXPECT_EQ(GetFocus(), window.Handle());

    SentLog().clear();
    Push({WindowEvent(window.Id(), SDL_WINDOWEVENT_FOCUS_LOST)});
    TestWindow::Drain();
    // Losing focus reverses the order: the window is deactivated before the application, and
    // WM_KILLFOCUS comes last.
    EXPECT_EQ(SentLog(), (std::vector<Seen>{{WM_ACTIVATE, WA_INACTIVE, 0}, {WM_ACTIVATEAPP, FALSE, 0}, {WM_KILLFOCUS, 0, 0}}));
    EXPECT_EQ(GetForegroundWindow(), nullptr);
    EXPECT_EQ(GetFocus(), nullptr);

    SentLog().clear();
    ShowWindow(window.Handle(), SW_SHOWDEFAULT);
    EXPECT_TRUE(IsWindowVisible(window.Handle()));
    // Only the count is checked: showing the window sends three messages and makes it the
    // foreground window.
    EXPECT_EQ(SentLog().size(), 3u) << "showing activates";
    EXPECT_EQ(GetForegroundWindow(), window.Handle());
    // ShowWindow returns whether the window was visible before, so hiding returns true, and it
    // also clears the foreground window.
    EXPECT_TRUE(ShowWindow(window.Handle(), SW_HIDE)) << "was visible";
    EXPECT_EQ(GetForegroundWindow(), nullptr);
}

TEST(MessageQueue, SizeChangesAreSentWithTheClientSize)
{
    TestWindow window("QueueSize");
    SDL_SetWindowSize(SdlWindowOf(window.Handle()), 800, 600);
    TestWindow::Drain();
    // lParam packs the new client width and height, 800 and 600.
    EXPECT_EQ(SentLog(), (std::vector<Seen>{{WM_SIZE, SIZE_RESTORED, MAKELPARAM(800, 600)}}));
}

TEST(MessageQueue, TheQueueRunsRegisteredPollersWhenLookedAt)
{
    RegisterMessagePoller(CountPoll);
    // The second registration of the same function is not added, so one peek calls CountPoll once,
    // not twice.
    RegisterMessagePoller(CountPoll);
    g_polls = 0;
    MSG msg;
    // Even a peek that removes nothing runs the pollers.
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
    EXPECT_EQ(g_polls, 1);
}

TEST(MessageQueue, AWindowOfTheClassIsFoundFromAnotherProcess)
{
    const char* kClass = ")))(***()_";
    int toChild[2], toParent[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(toParent), 0);
    // The child does its lookups in a separate process, and the pipes pace it so that each lookup
    // happens at a known point in the life of the parent's window.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Asks twice: while the parent has its window, and after it destroyed it.
        char go = 0;
        for (int i = 0; i < 2; ++i) {
            // A failed read or write exits with 2 instead of returning into the test runner, so
            // the parent's exit-status check reports it.
            if (read(toChild[0], &go, 1) != 1)
                _exit(2);
            char found = FindWindowA(kClass, nullptr) != nullptr ? 'y' : 'n';
            if (write(toParent[1], &found, 1) != 1)
                _exit(2);
        }
        // _exit skips the test framework's teardown and exit handlers in the forked copy.
        _exit(0);
    }
    // Precondition: no window of this class exists before the parent creates one.
    EXPECT_EQ(FindWindowA(kClass, nullptr), nullptr);
    HWND w = nullptr;
    {
        TestWindow window(kClass);
        w = window.Handle();
        EXPECT_EQ(FindWindowA(kClass, nullptr), w);
        // A given title must equal the window's caption, which TestWindow sets to "test"; a null
        // title matches any caption.
        EXPECT_EQ(FindWindowA(kClass, "test"), w);
        EXPECT_EQ(FindWindowA(kClass, "other caption"), nullptr);
        char answer = 0;
        ASSERT_EQ(write(toChild[1], "?", 1), 1);
        ASSERT_EQ(read(toParent[0], &answer, 1), 1);
        EXPECT_EQ(answer, 'y');
    }
    // The block above destroyed the window when it ended, so the second answer must be n.
    char answer = 0;
    ASSERT_EQ(write(toChild[1], "?", 1), 1);
    ASSERT_EQ(read(toParent[0], &answer, 1), 1);
    EXPECT_EQ(answer, 'n');
    int status = 0;
    // Reaps the child so its exit status can be checked.
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (int fd : {toChild[0], toChild[1], toParent[0], toParent[1]})
        close(fd);
}
