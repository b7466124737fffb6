/*
 * Implements the login hash, the name check and the dotted-address parse. Each works only on the
 * texts it is given and keeps no state.
 */
#include "client/app/LoginTexts.h"

#include "client/app/UnixCrypt.h"

#include <cstring>

void HashPassword(const char* password, char out[14]) {
    UnixCrypt(password, password, out);
}

int32_t IsValidName(const char* userName, const char* password) {
    constexpr const char* kRefused = " \"%'";
    // An empty text holds none of the refused characters, so empty names pass.
    return std::strpbrk(userName, kRefused) || std::strpbrk(password, kRefused) ? 0 : 1;
}

namespace {

constexpr size_t kMaxAddressText = 255;

bool IsPartEnd(char c) { return c == '.' || c == '\n'; }

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The part's decimal value modulo 2^32, which keeps its low 8 bits exact however long the digit run.
uint32_t PartValue(const char* part, const char* end) {
    while (part < end && IsBlank(*part)) ++part;
    bool negative = false;
    if (part < end && (*part == '+' || *part == '-')) negative = *part++ == '-';
    uint32_t value = 0;
    for (; part < end && *part >= '0' && *part <= '9'; ++part) value = value * 10u + uint32_t(*part - '0');
    // A minus sign gives the two's complement, so "-1" becomes 0xFFFFFFFF and keeps 255 as its low
    // byte.
    return negative ? 0u - value : value;
}

}  // namespace

uint32_t ParseDottedAddress(const char* text) {
    const char* end = text + strnlen(text, kMaxAddressText);
    uint32_t address = 0;
    int parts = 0;
    for (const char* p = text; parts < 4;) {
        while (p < end && IsPartEnd(*p)) ++p;
        if (p == end) return 0;
        const char* partEnd = p;
        while (partEnd < end && !IsPartEnd(*partEnd)) ++partEnd;
        address = (address << 8) | (PartValue(p, partEnd) & 0xFFu);
        ++parts;
        p = partEnd;
    }
    return address;
}
