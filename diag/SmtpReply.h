#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Gathers one SMTP reply from the bytes as they arrive, in a buffer of 1024 bytes. The reply is whole at
// the line feed of its first line that does not go on ("250-" goes on); its text is everything before
// that line end, and its code the number of its first three characters.
class CSmtpReply {
public:
    static constexpr size_t kCapacity = 1024;

    // Takes up to Room() bytes; true once the reply is whole (later bytes are not looked at).
    bool Add(const char* data, size_t length);
    size_t Room() const { return kCapacity - m_used; }
    bool Whole() const { return m_end != kNotYet; }
    // The reply without its last CR LF; empty until whole.
    std::string Text() const;
    // The three leading digits as a number, -1 when the reply does not begin with three digits.
    int32_t Code() const;

private:
    static constexpr size_t kNotYet = ~size_t{0};
    char m_buffer[kCapacity] = {};
    size_t m_used = 0;
    size_t m_lineStart = 0;
    size_t m_end = kNotYet;
};
