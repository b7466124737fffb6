#include "Engine/core/Tokenizer.h"

#include <cstring>

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Copies count bytes into out, cut to its size, and terminates; true when all of them fitted.
bool CopyCut(const char* from, size_t count, char* out, size_t outSize) {
    if (outSize == 0) return false;          // not even room for the terminator
    const size_t kept = count < outSize ? count : outSize - 1;
    if (kept > 0) std::memcpy(out, from, kept);
    out[kept] = '\0';
    return kept == count;
}

} // namespace

size_t SkipComment(const char* input, size_t left) {
    if (left < 2) return 0;
    size_t p = 0;
    while (p < left - 1 && IsSpace(input[p])) ++p;
    if (p == left - 1) return 0;
    if (input[p] != '/' || input[p + 1] != '/') return 0;
    for (size_t k = 0; k + 1 < left; ++k)
        if (input[k] == '\r' && input[k + 1] == '\n') return k + 2;
    return left;
}

size_t NextToken(const char* input, char* token, size_t tokenSize, size_t left, bool* cut) {
    if (cut) *cut = false;
    size_t p = 0;
    while (p < left) {
        const size_t skip = SkipComment(input + p, left - p);
        if (skip == 0) break;
        p += skip;
    }
    while (p < left && IsSpace(input[p])) ++p;
    if (p >= left) return 0;
    const size_t start = p;
    while (p < left && !IsSpace(input[p])) ++p;
    const bool whole = CopyCut(input + start, p - start, token, tokenSize);
    if (cut) *cut = !whole;
    return p;
}

size_t CountTokens(const char* input, size_t length) {
    char scratch[kTokenBufferSize];
    size_t count = 0;
    size_t offset = 0;
    while (offset < length) {
        const size_t step = NextToken(input + offset, scratch, sizeof scratch, length - offset);
        if (step == 0) break;
        offset += step;
        ++count;
    }
    return count;
}

size_t ReadLine(const char* input, char* line, size_t lineSize, size_t left, bool* cut) {
    size_t end = left;
    size_t consumed = left;
    for (size_t k = 0; k + 1 < left; ++k) {
        if (input[k] == '\r' && input[k + 1] == '\n') {
            end = k;
            consumed = k + 2;
            break;
        }
    }
    const bool whole = CopyCut(input, end, line, lineSize);
    if (cut) *cut = !whole;
    return consumed;
}
