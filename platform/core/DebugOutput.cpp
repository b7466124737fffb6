#include "platform/core/DebugOutput.h"

#include <cstdio>
#include <mutex>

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
    static Captures state;
    return state;
}

int FirstButton(UINT type) {
    switch (type & 0xF) {
    case MB_ABORTRETRYIGNORE: return IDABORT;
    case MB_YESNOCANCEL:
    case MB_YESNO: return IDYES;
    case MB_RETRYCANCEL: return IDRETRY;
    default: return IDOK;
    }
}

} // namespace

void OutputDebugStringA(const char* text) {
    if (!text) return;
    std::lock_guard<std::mutex> lock(State().mutex);
    if (State().debugActive) {
        State().debugText += text;
        return;
    }
    std::fputs(text, stderr);
}

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type) {
    MessageBoxPresenter presenter = nullptr;
    {
        std::lock_guard<std::mutex> lock(State().mutex);
        if (State().boxActive) {
            State().boxes.push_back({owner, text ? text : "", caption ? caption : "", type});
            return State().boxAnswer != 0 ? State().boxAnswer : FirstButton(type);
        }
        presenter = State().presenter;
    }
    // The dialog waits for the user, so no lock is held while it shows.
    if (presenter) {
        if (const int answer = presenter(owner, text, caption, type); answer != 0) return answer;
    }
    std::lock_guard<std::mutex> lock(State().mutex);
    std::fprintf(stderr, "%s: %s\n", caption ? caption : "Error", text ? text : "");
    return FirstButton(type);
}

void SetMessageBoxPresenter(MessageBoxPresenter presenter) {
    std::lock_guard<std::mutex> lock(State().mutex);
    State().presenter = presenter;
}

DebugOutputCapture::DebugOutputCapture() {
    std::lock_guard<std::mutex> lock(State().mutex);
    State().debugActive = true;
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
