#pragma once
#include <cstddef>
#include <string>

// The portal walk's debug trace: text appended by format, cut at 2048 characters so that a deep walk never
// writes past the room the trace has.
class CZPH_TraceText {
public:
    static constexpr size_t kCapacity = 2048;

    void Clear() { m_text.clear(); }
    // Appends what fits and answers the whole formatted text, which goes to the debugger output uncut.
    const char* Append(const char* format, ...) __attribute__((format(printf, 2, 3)));
    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
    char m_last[256] = {};
};
