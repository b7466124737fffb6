#include "Engine/core/TextWords.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void CZPH_TextWords::LoadBlock(size_t at) {
    m_block = at;
    m_blanks = 0;
    m_zeros = 0;
#if defined(__SSE2__)
    for (size_t k = 0; k < kBlockSize; k += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m_data + at + k));
        m_blanks |= uint64_t{tokenizer_detail::BlankBits(v)} << k;
        m_zeros |= uint64_t{static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())))} << k;
    }
#else
    for (size_t k = 0; k < kBlockSize; ++k) {
        const uint8_t c = tokenizer_detail::ClassOf(m_data[at + k]);
        m_blanks |= uint64_t{c == tokenizer_detail::kBlank} << k;
        m_zeros |= uint64_t{c == tokenizer_detail::kZeroByte} << k;
    }
#endif
}

int32_t LeadingInt(const char* word) { return LeadingInt(word, std::strlen(word)); }

int32_t LeadingInt(const char* text, size_t length) {
    // What strtoll reads, without its locale and errno work: blanks, a sign, then digits. The value is held
    // just past the 32-bit range while digits go on, so it cannot overflow and still clamps as before.
    constexpr int64_t kPastRange = int64_t{INT32_MAX} + 1;
    const char* p = text;
    const char* const end = text + length;
    while (p < end && (*p == ' ' || (*p >= '\t' && *p <= '\r'))) ++p;
    const bool negative = p < end && *p == '-';
    if (p < end && (*p == '+' || *p == '-')) ++p;
    int64_t v = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) {
        v = v * 10 + (*p - '0');
        if (v > kPastRange) v = kPastRange;
    }
    if (negative) return static_cast<int32_t>(-v);
    return v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v);
}

namespace {

// The common word, a '-' and at most 15 digits with a point, is an integer below 2^53 over an exact power of
// ten: one correctly rounded division, the double strtod gives. False for anything else (exponents, "0x",
// longer numbers, a '+', blanks), which strtod itself must read.
bool ShortDecimal(const char* text, size_t length, float* out) {
    static constexpr double kTens[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const char* const end = text + length;
    const bool negative = length > 0 && text[0] == '-';
    uint64_t mantissa = 0;
    int digits = 0;
    int fraction = -1;                 // digits after the point, -1 before it
    const char* p = negative ? text + 1 : text;
    for (; p < end; ++p) {
        if (*p >= '0' && *p <= '9') {
            if (++digits > 15) return false;
            mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
            if (fraction >= 0) ++fraction;
        } else if (*p == '.' && fraction < 0) {
            fraction = 0;
        } else {
            break;
        }
    }
    if (digits == 0) return false;
    if (p < end && (*p == 'e' || *p == 'E' || *p == 'x' || *p == 'X')) return false;
    // Whole numbers, the most common value, need no division.
    const double v = fraction > 0 ? static_cast<double>(mantissa) / kTens[fraction] : static_cast<double>(mantissa);
    // An IEEE narrowing: a double past the float range becomes an infinity of its sign.
    *out = static_cast<float>(negative ? -v : v);
    return true;
}

} // namespace

float LeadingFloat(const char* word) {
    float v = 0.0f;
    if (ShortDecimal(word, std::strlen(word), &v)) return v;
    return static_cast<float>(std::strtod(word, nullptr));
}

float LeadingFloat(const char* text, size_t length) {
    float v = 0.0f;
    if (ShortDecimal(text, length, &v)) return v;
    char word[kTokenBufferSize];
    const size_t kept = length < sizeof word ? length : sizeof word - 1;
    std::memcpy(word, text, kept);
    word[kept] = '\0';
    return static_cast<float>(std::strtod(word, nullptr));
}
