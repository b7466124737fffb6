/*
 * Turns texel positions into smooth noise that repeats without a seam, mixes colours in float
 * channels, and packs per-texel ARGB values into a DDS file. TiledNoise hashes the four lattice
 * corners around a texel and blends them with a smoothstep curve; NoiseOctaves weights three such
 * layers 0.5, 0.3 and 0.2, which sum to 1, keeping the result within 0 to 1.
 */
#include "tools/datagen/TextureNoise.h"

#include "tools/datagen/ImageWriters.h"

namespace datagen {

float TiledNoise(uint32_t x, uint32_t y, uint32_t period, uint32_t cell, uint32_t seed) {
    const auto lattice = [&](uint32_t i, uint32_t j) {
        // Corner indices wrap at period / cell: with period 256 and cell 64, column 4 hashes as
        // column 0, so the last cell blends back into the first.
        uint32_t h = (i % (period / cell)) * 73856093u ^ (j % (period / cell)) * 19349663u ^ seed * 83492791u;
        h = (h ^ (h >> 13)) * 1274126177u;
        return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
    };
    const uint32_t i = x / cell, j = y / cell;
    const float fx = static_cast<float>(x % cell) / cell, fy = static_cast<float>(y % cell) / cell;
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float top = lattice(i, j) + (lattice(i + 1, j) - lattice(i, j)) * sx;
    const float bottom = lattice(i, j + 1) + (lattice(i + 1, j + 1) - lattice(i, j + 1)) * sx;
    return top + (bottom - top) * sy;
}

// With cell 1 every fraction is 0, so the finest layer is one independent hash per texel.
float NoiseOctaves(uint32_t x, uint32_t y, uint32_t size, uint32_t seed) {
    return 0.5f * TiledNoise(x, y, size, size / 4, seed) + 0.3f * TiledNoise(x, y, size, size / 16, seed + 1) +
           0.2f * TiledNoise(x, y, size, 1, seed + 2);
}

TexelMix& TexelMix::Mix(uint32_t rgb, float k) {
    m_r = m_r * (1 - k) + static_cast<float>(rgb >> 16 & 0xFF) * k;
    m_g = m_g * (1 - k) + static_cast<float>(rgb >> 8 & 0xFF) * k;
    m_b = m_b * (1 - k) + static_cast<float>(rgb & 0xFF) * k;
    return *this;
}

uint32_t TexelMix::Argb() const {
    return 0xFF000000u | static_cast<uint32_t>(m_r) << 16 | static_cast<uint32_t>(m_g) << 8 | static_cast<uint32_t>(m_b);
}

std::vector<uint8_t> ArgbDds(uint32_t size, const std::function<uint32_t(uint32_t x, uint32_t y)>& texel) {
    std::vector<uint8_t> texels;
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            const uint32_t c = texel(x, y);
            texels.insert(texels.end(), {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c >> 16),
                                         static_cast<uint8_t>(c >> 24)});
        }
    return DdsBytes(DdsFile(DdsPixelFormatOf(plat::D3DFMT_A8R8G8B8), size, size, 1, texels));
}

} // namespace datagen
