/*
 * Implements the out-of-line tokenizer calls on a byte buffer that need not be terminated.
 * NextToken and CountTokens find each word through the inline FindToken, so both see the same
 * words and offsets. Comment ends and line ends are CR LF pairs, found by PastLineEnd or by
 * ReadLine's own scan. Every copy into a caller's buffer goes through CopyCut, which cuts the
 * bytes to fit and terminates whenever the buffer has any room.
 */
#include "Engine/core/Tokenizer.h"

#include <cstring>

namespace {

bool IsSpace(char c) { return tokenizer_detail::ClassOf(c) == tokenizer_detail::kBlank; }

// Copies count bytes into out, cut to its size, and terminates; true when all of them fitted.
bool CopyCut(const char* from, size_t count, char* out, size_t outSize) {
    if (outSize == 0) return false;          // not even room for the terminator
    // Keeps at most outSize - 1 bytes. For example, 300 bytes into a 256-byte buffer keeps 255 and
    // returns false.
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
    // Every byte but the last was blank, and a single byte cannot hold the two slashes.
    if (p == left - 1) return 0;
    if (input[p] != '/' || input[p + 1] != '/') return 0;
    return tokenizer_detail::PastLineEnd(input, 0, left);
}

namespace tokenizer_detail {

size_t PastLineEnd(const char* input, size_t from, size_t left) {
    while (from + 1 < left) {
        // The search stops one byte short of left, so any CR found has a byte after it to test. A
        // CR without an LF resumes the search just past that CR, so "\r\r\n" ends behind the LF.
        const void* cr = std::memchr(input + from, '\r', left - 1 - from);
        if (cr == nullptr) return left;
        const size_t k = static_cast<size_t>(static_cast<const char*>(cr) - input);
        if (input[k + 1] == '\n') return k + 2;
        from = k + 1;
    }
    return left;
}

} // namespace tokenizer_detail

size_t NextToken(const char* input, char* token, size_t tokenSize, size_t left, bool* cut) {
    if (cut) *cut = false;
    size_t start = 0;
    const size_t end = FindToken(input, left, &start);
    if (end == 0) return 0;
    // The returned offset covers the whole word even when the copy was cut, so the reader's next
    // call starts behind it.
    const bool whole = CopyCut(input + start, end - start, token, tokenSize);
    if (cut) *cut = !whole;
    return end;
}

size_t CountTokens(const char* input, size_t length) {
    size_t count = 0;
    size_t offset = 0;
    size_t start = 0;
    while (offset < length) {
        const size_t step = FindToken(input + offset, length - offset, &start);
        if (step == 0) break;
        offset += step;
        ++count;
    }
    return count;
}

size_t ReadLine(const char* input, char* line, size_t lineSize, size_t left, bool* cut) {
    size_t end = left;
    // With no CR LF, the whole input is one line and all of it is consumed.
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
