#pragma once
#include <cstdint>
#include <functional>
#include <vector>

// What the sample set's drawn textures are made of: value noise that tiles, colours mixed step by step, and
// the square A8R8G8B8 DDS file of a texture given texel by texel.
namespace datagen {

// Value noise that wraps every `period` texels, so a texture repeats without a seam: 0 to 1.
float TiledNoise(uint32_t x, uint32_t y, uint32_t period, uint32_t cell, uint32_t seed);
// Three octaves of it over a texture of `size` texels, coarse to fine: 0 to 1.
float NoiseOctaves(uint32_t x, uint32_t y, uint32_t size, uint32_t seed);

// A colour built by mixing: each Mix moves it the share k of the way to a colour (0xRRGGBB).
class TexelMix {
public:
    explicit TexelMix(uint32_t rgb) { Mix(rgb, 1.0f); }
    TexelMix& Mix(uint32_t rgb, float k);
    uint32_t Argb() const;                               // opaque

private:
    float m_r = 0.0f, m_g = 0.0f, m_b = 0.0f;
};

// A square texture of `size` texels, each ARGB from its column and row (from the top left).
std::vector<uint8_t> ArgbDds(uint32_t size, const std::function<uint32_t(uint32_t x, uint32_t y)>& texel);

} // namespace datagen
