#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The tokenizer of every text data file. Words are separated by blank, tab, CR or LF; "//" where a word
// would start begins a comment that runs through the next CR LF (a bare LF does not end it). Brackets and
// quotation marks are ordinary bytes. Input is a byte buffer with a length; it need not be terminated.
//
// A reader keeps an offset, calls NextToken(data + offset, token, size, length - offset), stops at 0 and
// otherwise adds the result to the offset.

// Size of the token buffers readers keep: tokens of up to 255 characters.
inline constexpr size_t kTokenBufferSize = 256;

// Copies the next word into token (terminated, cut to tokenSize - 1 bytes) and returns the offset just past
// it, or 0 when only whitespace and comments are left. A cut word is still passed over whole; *cut (when
// given) tells whether it was cut.
size_t NextToken(const char* input, char* token, size_t tokenSize, size_t left, bool* cut = nullptr);

// Where the next word lies without copying it: returns the offset just past it (as NextToken does) and sets
// *start to its first byte, or returns 0 when only whitespace and comments are left. *shown (when given)
// receives the length of the word up to its first zero byte: what a copy of it reads as a string.
// Defined below, in the header, so that readers walking every word of a file have it inline.
inline size_t FindToken(const char* input, size_t left, size_t* start, size_t* shown = nullptr);

// How many words NextToken finds in the whole input.
size_t CountTokens(const char* input, size_t length);

// The bytes to skip for a comment that starts the input after leading whitespace (through its CR LF, or to
// the end); 0 when the input does not start with one.
size_t SkipComment(const char* input, size_t left);

// Copies the bytes up to the first CR LF (or all of them) into line, terminated and cut to lineSize - 1;
// returns the bytes consumed, the CR LF included. *cut (when given) tells whether the line was cut.
size_t ReadLine(const char* input, char* line, size_t lineSize, size_t left, bool* cut = nullptr);

namespace tokenizer_detail {

// Bytes by what they do to a word. A zero byte belongs to the word but ends what a token buffer shows of it.
enum ByteClass : uint8_t { kWordByte, kBlank, kZeroByte };
inline constexpr std::array<uint8_t, 256> kByteClass = [] {
    std::array<uint8_t, 256> table{};
    for (unsigned char c : {' ', '\t', '\r', '\n'}) table[c] = kBlank;
    table[0] = kZeroByte;
    return table;
}();

inline uint8_t ClassOf(char c) { return kByteClass[static_cast<unsigned char>(c)]; }

#if defined(__SSE2__)
// A bit for each of sixteen bytes that is blank.
inline uint32_t BlankBits(__m128i v) {
    const __m128i blank = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\t'))),
                                       _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))));
    return static_cast<uint32_t>(_mm_movemask_epi8(blank));
}
#endif

// The offset just past the first CR LF at or after from, or left when there is none: the end of a comment.
size_t PastLineEnd(const char* input, size_t from, size_t left);

} // namespace tokenizer_detail

inline size_t FindToken(const char* input, size_t left, size_t* start, size_t* shown) {
    using namespace tokenizer_detail;
    size_t p = 0;
    for (;;) {
        while (p < left && ClassOf(input[p]) == kBlank) ++p;
        if (p >= left) return 0;
        if (input[p] != '/' || p + 1 >= left || input[p + 1] != '/') break;
        // A comment runs through its first CR LF. One in the whitespace before it would only end a skip
        // of that whitespace, so the search starts behind the slashes.
        p = PastLineEnd(input, p + 2, left);
    }
    *start = p;
    size_t zero = left;
#if defined(__SSE2__)
    // Sixteen bytes at a time while sixteen remain: the word's end is found without a branch per byte.
    for (; p + 16 <= left; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(input + p));
        const uint32_t blanks = BlankBits(v);
        const auto zeros = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())));
        if (zeros != 0 && zero == left) zero = p + static_cast<size_t>(__builtin_ctz(zeros));
        if (blanks != 0) {
            p += static_cast<size_t>(__builtin_ctz(blanks));
            if (shown) *shown = (zero < p ? zero : p) - *start;
            return p;
        }
    }
#endif
    for (;;) {
        while (p < left && ClassOf(input[p]) == kWordByte) ++p;
        if (p >= left || ClassOf(input[p]) == kBlank) break;
        if (zero == left) zero = p;
        ++p;
    }
    if (shown) *shown = (zero < p ? zero : p) - *start;
    return p;
}
