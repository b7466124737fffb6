/*
 * Routes debugger output and message boxes through two process-wide states. Captures, under its
 * own mutex, holds the test captures and the dialog presenter. DebugQueue feeds one detached
 * writer thread that writes to standard error. OutputDebugStringA first offers the text to a
 * capture, and only then appends it to the bounded queue, starting the writer on first use.
 * MessageBoxA tries a capture, then the presenter, then prints and returns the default button. The
 * two mutexes are never held at once.
 */
#include "platform/core/DebugOutput.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include <cerrno>
#include <unistd.h>

namespace plat {
namespace {

struct Captures {
    std::mutex mutex;
    bool debugActive = false;
    std::string debugText;
    bool boxActive = false;
    int boxAnswer = 0;
    std::vector<MessageBoxRecord> boxes;
    MessageBoxPresenter presenter = nullptr;
};

Captures& State() {
    // Built on first use, so captures work from any static initialiser that runs earlier.
    static Captures state;
    return state;
}

// The button Enter presses: the first of the type, or the second with MB_DEFBUTTON2.
int DefaultButton(UINT type) {
    // Only MB_DEFBUTTON2 changes the answer; any other default-button value gives the first
    // button.
    const bool second = (type & MB_DEFMASK) == MB_DEFBUTTON2;
    // The low four bits pick the button set, and icon bits lie outside them; e.g. MB_YESNO |
    // MB_DEFBUTTON2 (0x104) gives IDNO.
    switch (type & 0xF) {
    case MB_OKCANCEL: return second ? IDCANCEL : IDOK;
    case MB_ABORTRETRYIGNORE: return second ? IDRETRY : IDABORT;
    case MB_YESNOCANCEL:
    case MB_YESNO: return second ? IDNO : IDYES;
    case MB_RETRYCANCEL: return second ? IDCANCEL : IDRETRY;
    default: return IDOK;
    }
}

// The lines on their way to standard error. Never destroyed: the writer may sit in a write that never
// returns until the process ends.
struct DebugQueue {
    std::mutex mutex;
    std::condition_variable wake;
    std::string waiting;
    // Counted so that the buffer bound and DebugOutputPending still include text the writer has
    // swapped out.
    size_t writing = 0;                  // bytes the writer holds and has not finished writing
    uint64_t dropped = 0;
    bool writerStarted = false;
    int enabled = -1;                    // -1: not decided yet, from the environment on first use
};

DebugQueue& Queue() {
    // Allocated and never freed, so no destructor at exit can pull the mutex away from the
    // detached writer.
    static DebugQueue* queue = new DebugQueue;
    return *queue;
}

void WriteAll(const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(STDERR_FILENO, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;              // standard error is gone: the text is lost, as nobody reads it
        done += static_cast<size_t>(n);
    }
}

void Writer() {
    DebugQueue& q = Queue();
    std::unique_lock<std::mutex> lock(q.mutex);
    for (;;) {
        // The predicate guards against spurious wake-ups. The swap empties waiting, so callers
        // keep appending while the writer writes without the lock.
        q.wake.wait(lock, [&] { return !q.waiting.empty(); });
        std::string text;
        text.swap(q.waiting);
        // Set before unlocking, so the bytes in flight stay counted until the write returns.
        q.writing = text.size();
        lock.unlock();
        WriteAll(text);
        lock.lock();
        q.writing = 0;
    }
}

bool EnabledLocked(DebugQueue& q) {
    if (q.enabled < 0) {
        const char* setting = std::getenv("MVL_DEBUG_OUTPUT");
        // Decided once: unset, empty or "0" turn output off. A SetDebugOutputEnabled call made
        // first means the environment is never read.
        q.enabled = setting && *setting && std::strcmp(setting, "0") != 0 ? 1 : 0;
    }
    return q.enabled == 1;
}

} // namespace

void OutputDebugStringA(const char* text) {
    if (!text) return;
    {
        std::lock_guard<std::mutex> lock(State().mutex);
        // The State lock is dropped before the queue lock is taken, so the two mutexes never nest.
        if (State().debugActive) {
            State().debugText += text;
            return;
        }
    }
    DebugQueue& q = Queue();
    const size_t length = std::strlen(text);
    std::lock_guard<std::mutex> lock(q.mutex);
    if (!EnabledLocked(q)) return;
    // A line is kept whole or dropped whole; e.g. 60,000 waiting + 5,000 writing + 1,000 new
    // exceeds 65,536, so the line is dropped. A single line over 64 KiB is always dropped.
    if (q.waiting.size() + q.writing + length > kDebugOutputBuffer) {
        ++q.dropped;
        return;
    }
    q.waiting.append(text, length);
    // Started under the queue mutex, so only one writer thread ever exists.
    if (!q.writerStarted) {
        q.writerStarted = true;
        std::thread(Writer).detach();
    }
    q.wake.notify_one();
}

void SetDebugOutputEnabled(bool enabled) {
    std::lock_guard<std::mutex> lock(Queue().mutex);
    Queue().enabled = enabled ? 1 : 0;
}

bool DebugOutputEnabled() {
    std::lock_guard<std::mutex> lock(Queue().mutex);
    return EnabledLocked(Queue());
}

uint64_t DebugOutputDropped() {
    std::lock_guard<std::mutex> lock(Queue().mutex);
    return Queue().dropped;
}

size_t DebugOutputPending() {
    std::lock_guard<std::mutex> lock(Queue().mutex);
    return Queue().waiting.size() + Queue().writing;
}

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type) {
    MessageBoxPresenter presenter = nullptr;
    {
        std::lock_guard<std::mutex> lock(State().mutex);
        if (State().boxActive) {
            State().boxes.push_back({owner, text ? text : "", caption ? caption : "", type});
            // A capture answer of 0 means the default button.
            return State().boxAnswer != 0 ? State().boxAnswer : DefaultButton(type);
        }
        presenter = State().presenter;
    }
    // The dialog waits for the user, so no lock is held while it shows.
    if (presenter) {
        // A presenter answer of 0 means no dialog could be shown, so the box falls through to
        // standard error.
        if (const int answer = presenter(owner, text, caption, type); answer != 0) return answer;
    }
    std::lock_guard<std::mutex> lock(State().mutex);
    std::fprintf(stderr, "%s: %s\n", caption ? caption : "Error", text ? text : "");
    return DefaultButton(type);
}

void SetMessageBoxPresenter(MessageBoxPresenter presenter) {
    std::lock_guard<std::mutex> lock(State().mutex);
    State().presenter = presenter;
}

DebugOutputCapture::DebugOutputCapture() {
    std::lock_guard<std::mutex> lock(State().mutex);
    State().debugActive = true;
    // Cleared on both ends, so each capture starts empty and its text does not outlive it.
    State().debugText.clear();
}

DebugOutputCapture::~DebugOutputCapture() {
    std::lock_guard<std::mutex> lock(State().mutex);
    State().debugActive = false;
    State().debugText.clear();
}

std::string DebugOutputCapture::Text() const {
    std::lock_guard<std::mutex> lock(State().mutex);
    return State().debugText;
}

MessageBoxCapture::MessageBoxCapture(int answer) {
    std::lock_guard<std::mutex> lock(State().mutex);
    State().boxActive = true;
    State().boxAnswer = answer;
    // A new capture records only boxes shown during its own life.
    State().boxes.clear();
}

MessageBoxCapture::~MessageBoxCapture() {
    std::lock_guard<std::mutex> lock(State().mutex);
    State().boxActive = false;
    State().boxes.clear();
}

std::vector<MessageBoxRecord> MessageBoxCapture::Shown() const {
    std::lock_guard<std::mutex> lock(State().mutex);
    return State().boxes;
}

} // namespace plat
