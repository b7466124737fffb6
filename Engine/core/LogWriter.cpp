/*
 * Formats one line into the writer's buffer and sends it to the open file and to the sink. Message
 * and Printf format into their own stack buffer first and pass it on through "%s", so their text
 * is never read as a format a second time.
 */
#include "Engine/core/LogWriter.h"
#include "platform/core/Files.h"
#include <cstdarg>

CZPH_LogWriter::~CZPH_LogWriter() {
    if (m_file) std::fclose(m_file);
}

void CZPH_LogWriter::Open(const char* fileName) {
    if (!m_toFile) return;
    // Reopening closes the earlier file first.
    if (m_file) std::fclose(m_file);
    m_file = plat::OpenFile(fileName, "wt");
    // From here on WriteLine reaches only the sink.
    if (!m_file) m_toFile = false;
}

void CZPH_LogWriter::WriteLine(const char* format, ...) {
    // Skips the formatting when there is nowhere to write.
    if (!m_sink && !(m_toFile && m_file)) return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(m_buffer, sizeof(m_buffer), format, args);
    va_end(args);
    if (m_toFile && m_file) {
        std::fputs(m_buffer, m_file);
        std::fputs("\n", m_file);
        std::fflush(m_file);
    }
    if (m_sink) m_sink->Write(m_buffer);
}

void CZPH_LogWriter::Message(CZPH_LogWriter* writer, int, const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    writer->WriteLine("%s", text);
}

void CZPH_LogWriter::Printf(CZPH_LogWriter* writer, const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    writer->WriteLine("%s", text);
}
