#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Base64 encoder: the standard alphabet with "=" padding and no line breaks.
class CBase64 {
public:
    void Encode(const char* text);                       // the string without its terminator
    void Encode(const uint8_t* data, size_t length);
    const std::string& GetEncoded() const { return m_text; }

private:
    std::string m_text;
};
