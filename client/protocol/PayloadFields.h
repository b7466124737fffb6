#pragma once
#include "Engine/core/ColorArgb.h"

#include <cstddef>
#include <cstdint>

// Fields of a received payload by offset, as the message tables give them. A field that does not lie whole
// inside the payload reads as 0, so nothing past the received length is ever touched; the handlers check
// their sizes first, so their fields always lie inside.
class PayloadFields {
public:
    PayloadFields(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    uint8_t U8(size_t at) const { return at < m_size ? m_data[at] : 0; }
    uint16_t U16(size_t at) const {
        return Whole(at, 2) ? static_cast<uint16_t>(m_data[at] | m_data[at + 1] << 8) : 0;
    }
    int16_t I16(size_t at) const { return static_cast<int16_t>(U16(at)); }
    uint32_t U32(size_t at) const {
        if (!Whole(at, 4))
            return 0;
        return static_cast<uint32_t>(m_data[at]) | static_cast<uint32_t>(m_data[at + 1]) << 8 |
               static_cast<uint32_t>(m_data[at + 2]) << 16 | static_cast<uint32_t>(m_data[at + 3]) << 24;
    }
    // A UTF-16 text field of at most `chars` characters into out: the characters before the first 0.
    uint32_t Text(size_t at, uint32_t chars, char16_t* out) const {
        uint32_t n = 0;
        while (n < chars) {
            const char16_t c = static_cast<char16_t>(U16(at + 2 * n));
            if (c == 0 || !Whole(at + 2 * n, 2))
                break;
            out[n++] = c;
        }
        return n;
    }
    size_t Size() const { return m_size; }

private:
    bool Whole(size_t at, size_t n) const { return at <= m_size && n <= m_size - at; }

    const uint8_t* m_data;
    size_t m_size;
};

// The text colours of the messages, 0xAARRGGBB.
namespace msgcolour {
inline uint32_t Argb(float alpha, float red, float green, float blue)
{
    return ColorArgb().Set(alpha, red, green, blue).value;
}
inline constexpr uint32_t Opaque(uint32_t red, uint32_t green, uint32_t blue)
{
    return 0xFF000000u | red << 16 | green << 8 | blue;
}
inline constexpr uint32_t kGreen = Opaque(0, 255, 0);
inline constexpr uint32_t kYellow = Opaque(255, 255, 0);
inline constexpr uint32_t kWhite = Opaque(255, 255, 255);
inline constexpr uint32_t kBlue = Opaque(0, 0, 255);
inline constexpr uint32_t kRed = Opaque(255, 0, 0);
inline constexpr uint32_t kCyan = Opaque(0, 255, 255);
inline constexpr uint32_t kLightCyan = Opaque(127, 255, 255);
inline constexpr uint32_t kLightRed = Opaque(255, 127, 127);
inline constexpr uint32_t kLightBlue = Opaque(127, 191, 255);
inline constexpr uint32_t kOrange = Opaque(255, 127, 0);
inline constexpr uint32_t kRankOrange = Opaque(255, 127, 63);
} // namespace msgcolour
