/*
 * Copies incoming bytes into the fixed buffer and scans only the newly added ones for line feeds,
 * judging each finished line by its first four characters. The first line that is not three digits
 * and a dash ends the reply, and Text and Code then read from the buffer's start.
 */
#include "diag/SmtpReply.h"

#include <algorithm>
#include <cstring>

namespace {
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}

bool CSmtpReply::Add(const char* data, size_t length) {
    if (Whole()) return true;
    length = std::min(length, Room());
    std::memcpy(m_buffer + m_used, data, length);
    const size_t from = m_used;
    m_used += length;
    for (size_t i = from; i < m_used; ++i) {
        if (m_buffer[i] != '\n') continue;
        const char* line = m_buffer + m_lineStart;
        // A line "250-\n" gives i - m_lineStart of 4 and goes on; "250\n" gives 3 and ends the
        // reply.
        const bool goesOn = i - m_lineStart >= 4 && IsDigit(line[0]) && IsDigit(line[1]) && IsDigit(line[2]) && line[3] == '-';
        if (!goesOn) {
            m_end = i;
            return true;
        }
        m_lineStart = i + 1;
    }
    return false;
}

std::string CSmtpReply::Text() const {
    if (!Whole()) return {};
    size_t end = m_end;
    if (end > 0 && m_buffer[end - 1] == '\r') --end;
    return std::string(m_buffer, end);
}

int32_t CSmtpReply::Code() const {
    if (!Whole() || m_end < 3 || !IsDigit(m_buffer[0]) || !IsDigit(m_buffer[1]) || !IsDigit(m_buffer[2])) return -1;
    return (m_buffer[0] - '0') * 100 + (m_buffer[1] - '0') * 10 + (m_buffer[2] - '0');
}
