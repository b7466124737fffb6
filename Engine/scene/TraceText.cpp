/*
 * Formats each call into a 256-byte buffer, appends only as much as keeps the text within
 * kCapacity, and returns the whole formatted line.
 */
#include "Engine/scene/TraceText.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

const char* CZPH_TraceText::Append(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(m_last, sizeof m_last, format, args);
    va_end(args);
    if (m_text.size() < kCapacity) m_text.append(m_last, std::min(std::strlen(m_last), kCapacity - m_text.size()));
    return m_last;
}
