#pragma once
#include <cstdio>

// A log of one line per call: written to a text file (flushed at once) and/or handed to a sink. The
// renderer's log is one instance; the engine log derives from it.
class CZPH_LogSink {
public:
    virtual void Write(const char* text) = 0;

protected:
    ~CZPH_LogSink() = default;
};

class CZPH_LogWriter {
public:
    CZPH_LogWriter() = default;
    virtual ~CZPH_LogWriter();
    CZPH_LogWriter(const CZPH_LogWriter&) = delete;
    CZPH_LogWriter& operator=(const CZPH_LogWriter&) = delete;

    void SetToFile(int flag) { m_toFile = flag != 0; }
    void SetSink(CZPH_LogSink* sink) { m_sink = sink; }
    // Only while writing to file is on: opens (truncates) the text file; a failed open switches writing off.
    void Open(const char* fileName);
    // printf-style: nothing without a sink or file; else the text and "\n" to the file, flushed, and the text
    // to the sink. Longer text than 1023 characters is cut.
    virtual void WriteLine(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // The renderer's wrappers: format into 1024 bytes and hand the text, as text, to WriteLine. The level
    // argument changes nothing.
    static void Message(CZPH_LogWriter* writer, int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
    static void Printf(CZPH_LogWriter* writer, const char* format, ...) __attribute__((format(printf, 2, 3)));

    bool WritesToFile() const { return m_toFile; }

protected:
    std::FILE* m_file = nullptr;
    bool m_toFile = false;
    CZPH_LogSink* m_sink = nullptr;
    char m_buffer[1024] = {};
};
