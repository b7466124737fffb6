/*
 * Implements the Windows conversions between code pages 1252, 936 and 950 and UTF-16 on top of
 * iconv. Each page is resolved to an enum, which picks the iconv name and whether lead bytes
 * exist. ASCII passes straight through, and every other character is converted alone by an iconv
 * descriptor cached per thread. Emit and EmitBytes either append or only count, so the same loop
 * serves both the size query and the real conversion; failures set the last error and return 0.
 */
#include "platform/text/CodePage.h"

#include "platform/core/LastError.h"

#include <iconv.h>

#include <array>
#include <cstring>
#include <memory>

namespace plat {
namespace {

constexpr UINT kSystemCodePage = 1252;

enum class Page { Latin1252, Gbk936, Big5_950, Unknown };

Page Resolve(UINT codePage) {
    // CP_ACP is mapped before the switch, so it behaves exactly like 1252.
    if (codePage == CP_ACP) codePage = kSystemCodePage;
    switch (codePage) {
    case 1252: return Page::Latin1252;
    case 936: return Page::Gbk936;
    case 950: return Page::Big5_950;
    default: return Page::Unknown;
    }
}

const char* IconvName(Page page) {
    switch (page) {
    case Page::Latin1252: return "CP1252";
    case Page::Gbk936: return "CP936";
    case Page::Big5_950: return "CP950";
    default: return "";
    }
}

bool IsDoubleByte(Page page) { return page == Page::Gbk936 || page == Page::Big5_950; }

// Lead bytes are 0x81 through 0xFE, and only in the two double-byte pages; in 1252 no byte is a
// lead.
bool IsLead(Page page, uint8_t b) { return IsDoubleByte(page) && b >= 0x81 && b <= 0xFE; }

// One iconv descriptor, given exactly the bytes of one character at a time, so it never sees past the input.
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter() {
        if (Valid()) iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool Valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts all n input bytes; returns the bytes written, or -1 when the input is not one whole valid
    // character sequence.
    int Convert(const uint8_t* in, size_t n, uint8_t* out, size_t capacity) {
        if (!Valid()) return -1;
        // Resets the descriptor's shift state, so a failure in a previous call does not carry into
        // this one.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char* inPtr = const_cast<char*>(reinterpret_cast<const char*>(in));
        char* outPtr = reinterpret_cast<char*>(out);
        size_t inLeft = n, outLeft = capacity;
        // A partial character leaves input unread and counts as a failure, as does an invalid one.
        if (iconv(m_cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || inLeft != 0) return -1;
        // Flushes any pending output of a stateful encoding into the buffer.
        if (iconv(m_cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1)) return -1;
        return static_cast<int>(capacity - outLeft);
    }

private:
    iconv_t m_cd;
};

Converter& Decoder(Page page) {
    // One descriptor per page and per thread, created on first use and indexed by the enum;
    // callers reject Unknown before reaching here.
    thread_local std::array<std::unique_ptr<Converter>, 3> decoders;
    auto& d = decoders[static_cast<size_t>(page)];
    if (!d) d = std::make_unique<Converter>("UTF-16LE", IconvName(page));
    return *d;
}

Converter& Encoder(Page page) {
    thread_local std::array<std::unique_ptr<Converter>, 3> encoders;
    auto& e = encoders[static_cast<size_t>(page)];
    // The input is one UTF-32LE code point, so the page encoder sees a single character.
    if (!e) e = std::make_unique<Converter>(IconvName(page), "UTF-32LE");
    return *e;
}

// Appends units to the output, or only counts them when out is null. False when they do not fit.
bool Emit(const char16_t* units, int n, char16_t* out, int capacity, int& written) {
    if (out) {
        // Checks for room before writing anything, so a group of units is never split across the
        // end of the buffer.
        if (written + n > capacity) return false;
        for (int i = 0; i < n; ++i) out[written + i] = units[i];
    }
    written += n;
    return true;
}

bool EmitBytes(const uint8_t* bytes, int n, char* out, int capacity, int& written) {
    if (out) {
        if (written + n > capacity) return false;
        std::memcpy(out + written, bytes, static_cast<size_t>(n));
    }
    written += n;
    return true;
}

int Fail(DWORD error) {
    SetLastError(error);
    return 0;
}

} // namespace

UINT GetACP() { return kSystemCodePage; }

BOOL IsDBCSLeadByteEx(UINT codePage, BYTE testChar) { return IsLead(Resolve(codePage), testChar) ? TRUE : FALSE; }

BOOL IsDBCSLeadByte(BYTE testChar) { return IsDBCSLeadByteEx(CP_ACP, testChar); }

int MultiByteToWideChar(UINT codePage, DWORD flags, const char* multiByte, int cbMultiByte, char16_t* wideChar,
                        int cchWideChar) {
    const Page page = Resolve(codePage);
    if (page == Page::Unknown || !multiByte || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0 ||
        (cchWideChar > 0 && !wideChar))
        return Fail(ERROR_INVALID_PARAMETER);
    // With -1 the terminating zero is included in the length, so it is converted and counted too.
    const size_t length = cbMultiByte == -1 ? std::strlen(multiByte) + 1 : static_cast<size_t>(cbMultiByte);
    const auto* in = reinterpret_cast<const uint8_t*>(multiByte);
    // A null output switches Emit to counting, as cchWideChar 0 requires.
    char16_t* out = cchWideChar > 0 ? wideChar : nullptr;
    int written = 0;
    size_t i = 0;
    while (i < length) {
        const uint8_t b = in[i];
        char16_t units[4];
        int n = 0;
        size_t used = 1;
        if (b < 0x80) {
            units[0] = b;
            n = 1;
        } else {
            // A lead byte takes its trail byte with it; a high byte that is not a lead, as in
            // 1252, is converted alone.
            used = IsLead(page, b) ? 2 : 1;
            uint8_t bytes[8];
            // A lead byte as the last input byte is never converted; it falls into the invalid
            // branch without reading past the input.
            int got = used <= length - i ? Decoder(page).Convert(in + i, used, bytes, sizeof bytes) : -1;
            // The UTF-16LE result must be whole units; each pair of bytes is assembled low byte
            // first, so bytes 0x20 0xAC give 0xAC20.
            if (got > 0 && got % 2 == 0) {
                n = got / 2;
                for (int k = 0; k < n; ++k) units[k] = static_cast<char16_t>(bytes[2 * k] | bytes[2 * k + 1] << 8);
            } else {
                if (flags & MB_ERR_INVALID_CHARS) return Fail(ERROR_NO_UNICODE_TRANSLATION);
                used = 1;   // the following byte starts over: it may be a character of its own
                units[0] = u'?';
                n = 1;
            }
        }
        if (!Emit(units, n, out, cchWideChar, written)) return Fail(ERROR_INSUFFICIENT_BUFFER);
        i += used;
    }
    return written;
}

int WideCharToMultiByte(UINT codePage, DWORD /*flags*/, const char16_t* wideChar, int cchWideChar, char* multiByte,
                        int cbMultiByte, const char* defaultChar, BOOL* usedDefaultChar) {
    const Page page = Resolve(codePage);
    if (page == Page::Unknown || !wideChar || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0 ||
        (cbMultiByte > 0 && !multiByte))
        return Fail(ERROR_INVALID_PARAMETER);
    size_t length = 0;
    if (cchWideChar == -1) {
        while (wideChar[length] != 0) ++length;
        ++length;
    } else {
        length = static_cast<size_t>(cchWideChar);
    }
    if (usedDefaultChar) *usedDefaultChar = FALSE;
    // A null defaultChar, or one whose first byte is zero, falls back to '?'.
    const char* fallback = defaultChar && defaultChar[0] ? defaultChar : "?";
    // The fallback takes two bytes only when it begins with a lead byte of this page and a second
    // byte follows; otherwise only its first byte is used.
    const int fallbackLength = IsLead(page, static_cast<uint8_t>(fallback[0])) && fallback[1] ? 2 : 1;
    char* out = cbMultiByte > 0 ? multiByte : nullptr;
    int written = 0;
    for (size_t i = 0; i < length; ++i) {
        uint32_t cp = wideChar[i];
        bool valid = true;
        // A high surrogate followed by a low one becomes one code point, and the low unit is
        // skipped: D83D DE00 gives 0x1F600.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < length && wideChar[i + 1] >= 0xDC00 && wideChar[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (wideChar[i + 1] - 0xDC00u);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            // A lone surrogate of either kind is never sent to iconv and takes the fallback.
            valid = false;
        }
        uint8_t bytes[8];
        int n = 0;
        if (valid && cp < 0x80) {
            bytes[0] = static_cast<uint8_t>(cp);
            n = 1;
        } else if (valid) {
            // Splits the code point into little-endian bytes to match the encoder's UTF-32LE
            // input.
            const uint8_t in[4] = {static_cast<uint8_t>(cp), static_cast<uint8_t>(cp >> 8), static_cast<uint8_t>(cp >> 16),
                                   static_cast<uint8_t>(cp >> 24)};
            n = Encoder(page).Convert(in, 4, bytes, sizeof bytes);
        }
        // Covers an iconv failure as well as an invalid surrogate, whose n stays 0.
        if (n <= 0) {
            if (usedDefaultChar) *usedDefaultChar = TRUE;
            n = fallbackLength;
            std::memcpy(bytes, fallback, static_cast<size_t>(n));
        }
        // When counting, cbMultiByte is 0, but EmitBytes does not check it because out is null.
        if (!EmitBytes(bytes, n, out, cbMultiByte, written)) return Fail(ERROR_INSUFFICIENT_BUFFER);
    }
    return written;
}

} // namespace plat
