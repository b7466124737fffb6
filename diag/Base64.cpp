/*
 * Encodes bytes three at a time into four alphabet characters. The output string is presized and
 * prefilled with "=", so padding needs no separate step.
 */
#include "diag/Base64.h"

#include <cstring>

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

void CBase64::Encode(const char* text) {
    Encode(reinterpret_cast<const uint8_t*>(text), text ? std::strlen(text) : 0);
}

void CBase64::Encode(const uint8_t* data, size_t length) {
    // For example, 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    m_text.assign((length + 2) / 3 * 4, '=');
    char* out = m_text.data();
    size_t i = 0;
    for (; i + 3 <= length; i += 3, out += 4) {
        const uint32_t group = static_cast<uint32_t>(data[i]) << 16 | static_cast<uint32_t>(data[i + 1]) << 8 | data[i + 2];
        out[0] = kAlphabet[group >> 18];
        out[1] = kAlphabet[(group >> 12) & 0x3F];
        out[2] = kAlphabet[(group >> 6) & 0x3F];
        out[3] = kAlphabet[group & 0x3F];
    }
    const size_t rest = length - i;
    if (rest == 0) return;
    // The last one or two bytes, padded with zero bits; "=" stands for the missing characters.
    const uint32_t group = static_cast<uint32_t>(data[i]) << 16 | (rest == 2 ? static_cast<uint32_t>(data[i + 1]) << 8 : 0);
    out[0] = kAlphabet[group >> 18];
    out[1] = kAlphabet[(group >> 12) & 0x3F];
    // One leftover byte writes two characters and leaves "=="; two leftover bytes write three and
    // leave "=".
    if (rest == 2) out[2] = kAlphabet[(group >> 6) & 0x3F];
}
