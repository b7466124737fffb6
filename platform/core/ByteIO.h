#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Bounded little-endian reading and writing of everything stored in a file or sent on the network.
// A read past the end sets the reader's error, returns zero and never touches memory past the data.
namespace plat {

class ByteReader {
public:
    ByteReader(const void* data, size_t size) : m_data(static_cast<const uint8_t*>(data)), m_size(size) {}

    uint8_t U8() { uint8_t v = 0; Read(&v, 1); return v; }
    uint16_t U16() { uint8_t b[2] = {}; Read(b, 2); return static_cast<uint16_t>(b[0] | b[1] << 8); }
    uint32_t U32() {
        uint8_t b[4] = {};
        Read(b, 4);
        return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
               static_cast<uint32_t>(b[3]) << 24;
    }
    int8_t I8() { return static_cast<int8_t>(U8()); }
    int16_t I16() { return static_cast<int16_t>(U16()); }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    float F32() { uint32_t u = U32(); float f; std::memcpy(&f, &u, 4); return f; }

    // Copies n bytes; on a short read the output is zeroed and the reader fails.
    bool Bytes(void* out, size_t n) { return Read(out, n); }
    bool Skip(size_t n) {
        if (!m_ok || n > Remaining()) { m_ok = false; return false; }
        m_pos += n;
        return true;
    }
    // A fixed-size text field of n bytes: the text up to the first zero byte, cut at the field.
    std::string FixedString(size_t n) {
        if (!m_ok || n > Remaining()) { m_ok = false; return {}; }
        const char* p = reinterpret_cast<const char*>(m_data + m_pos);
        m_pos += n;
        return std::string(p, strnlen(p, n));
    }

    bool Ok() const { return m_ok; }
    size_t Pos() const { return m_pos; }
    size_t Size() const { return m_size; }
    size_t Remaining() const { return m_size - m_pos; }
    const uint8_t* Here() const { return m_data + m_pos; }

private:
    bool Read(void* out, size_t n) {
        if (!m_ok || n > Remaining()) {
            m_ok = false;
            if (n > 0) std::memset(out, 0, n);
            return false;
        }
        if (n > 0) std::memcpy(out, m_data + m_pos, n);
        m_pos += n;
        return true;
    }

    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
    bool m_ok = true;
};

class ByteWriter {
public:
    void U8(uint8_t v) { m_out.push_back(v); }
    void U16(uint16_t v) { U8(static_cast<uint8_t>(v)); U8(static_cast<uint8_t>(v >> 8)); }
    void U32(uint32_t v) { for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(v >> (8 * i))); }
    void I8(int8_t v) { U8(static_cast<uint8_t>(v)); }
    void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void F32(float f) { uint32_t u; std::memcpy(&u, &f, 4); U32(u); }
    void Bytes(const void* p, size_t n) {
        if (n == 0) return;
        auto b = static_cast<const uint8_t*>(p);
        m_out.insert(m_out.end(), b, b + n);
    }
    // A fixed-size text field: the text cut to n - 1 bytes, then zero bytes up to n.
    void FixedString(const std::string& s, size_t n) {
        if (n == 0) return;
        const size_t len = s.size() < n - 1 ? s.size() : n - 1;
        Bytes(s.data(), len);
        m_out.insert(m_out.end(), n - len, 0);
    }
    void Zeros(size_t n) { m_out.insert(m_out.end(), n, 0); }

    const std::vector<uint8_t>& Data() const { return m_out; }
    std::vector<uint8_t>& Data() { return m_out; }
    size_t Size() const { return m_out.size(); }

private:
    std::vector<uint8_t> m_out;
};

} // namespace plat
