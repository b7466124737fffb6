#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class CZPH_FileLocator;

// Click mask of a UI texture: one bit per pixel, rows from the top, most significant bit leftmost.
// Stored as a "MASK" file next to the texture.
class CGUIMask {
public:
    static constexpr uint32_t kMagic = 0x4B53414Du;     // the bytes "MASK"
    static constexpr uint32_t kVersion = 100;

    // 1 when loaded, else 0 with the mask left empty: a file the locator cannot find or that cannot be read,
    // a wrong magic or version, or a file that ends before the bits its header announces.
    int32_t Load(const char* fileName, CZPH_FileLocator& locator);
    int32_t LoadFromMemory(const uint8_t* data, size_t size);

    // Non-zero when (x, y) lies inside the mask and its bit is 1.
    int32_t IsSet(uint32_t x, uint32_t y) const;
    // 1 when (x, y) lies inside the mask and its bit is 0; 0 outside the mask too.
    int32_t IsClear(uint32_t x, uint32_t y) const;
    void Clear();

    uint32_t Width() const { return m_width; }
    uint32_t Height() const { return m_height; }
    uint32_t Stride() const { return m_stride; }

private:
    bool Inside(uint32_t x, uint32_t y) const { return x < m_width && y < m_height; }
    bool Bit(uint32_t x, uint32_t y) const;

    uint32_t m_stride = 0;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    std::vector<uint8_t> m_bits;
};
