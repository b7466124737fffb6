/*
 * Splits the text after the first '?' of an address into name and value pairs separated by '&'.
 * Names are copied raw, and values go through plus and percent decoding.
 */
#include "gui/WebFormData.h"

#include <cstring>

namespace {

// Returns 0 to 15 for a hexadecimal digit of either case, or -1 for any other character.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string DecodeValue(const char* p, const char* end) {
    std::string out;
    while (p < end) {
        if (*p == '+') {
            out += ' ';
            ++p;
        } else if (*p == '%' && end - p >= 3 && HexDigit(p[1]) >= 0 && HexDigit(p[2]) >= 0) {
            const char byte = static_cast<char>(HexDigit(p[1]) * 16 + HexDigit(p[2]));
            // "%41" gives 'A', and "%00" gives '%', so a decoded value never holds a NUL byte.
            out += byte ? byte : '%';
            p += 3;
        } else {
            out += *p++;
        }
    }
    return out;
}

} // namespace

WebFormData DecodeFormData(const char* address) {
    WebFormData pairs;
    const char* p = address ? std::strchr(address, '?') : nullptr;
    if (!p) return pairs;
    ++p;
    const char* end = p + std::strlen(p);
    while (p < end) {
        const char* equals = static_cast<const char*>(std::memchr(p, '=', static_cast<size_t>(end - p)));
        // A segment without '=' or with an empty name ends the parse, and all pairs after it are
        // dropped.
        if (!equals || equals == p) break;
        const char* valueEnd = static_cast<const char*>(std::memchr(equals + 1, '&', static_cast<size_t>(end - equals - 1)));
        if (!valueEnd) valueEnd = end;
        pairs.emplace_back(std::string(p, equals), DecodeValue(equals + 1, valueEnd));
        // The scan moves past the '&' to the next pair, or stops at the end when the value ran to
        // the end.
        p = valueEnd < end ? valueEnd + 1 : end;
    }
    return pairs;
}
