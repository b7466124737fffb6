#pragma once
#include <array>
#include <cstdint>

// The scene the graphics benchmark draws through the device and through plain OpenGL: sixteen small quads
// in one vertex buffer, two 2x2 textures with varied alpha, and per draw a texture, a blend switch and a world
// translation. Both sides read it from here, so they draw the same pixels.
namespace plat::gfx::bench {

inline constexpr int kDraws = 10000;
inline constexpr int kQuads = 16;
inline constexpr int kTarget = 256;                 // the back buffer's width and height
inline constexpr uint32_t kClearColour = 0xFF203040;

struct QuadVertex { float x, y, z; uint32_t diffuse; float u, v; };

// Four vertices per quad, clockwise on screen: the device's default cull mode keeps them.
inline std::array<QuadVertex, kQuads * 4> QuadVertices() {
    std::array<QuadVertex, kQuads * 4> v{};
    for (int q = 0; q < kQuads; ++q) {
        const float x = -1 + static_cast<float>(q % 4) * 0.5f, y = -1 + static_cast<float>(q / 4) * 0.5f;
        v[q * 4] = {x, y + 0.4f, 0.5f, 0xFFFFFFFF, 0, 0};
        v[q * 4 + 1] = {x + 0.4f, y + 0.4f, 0.5f, 0xFFFFFFFF, 1, 0};
        v[q * 4 + 2] = {x, y, 0.5f, 0xFFFFFFFF, 0, 1};
        v[q * 4 + 3] = {x + 0.4f, y, 0.5f, 0xFFFFFFFF, 1, 1};
    }
    return v;
}

// Texels as 0xAARRGGBB, rows top first.
inline std::array<uint32_t, 4> TexturePixels(int which) {
    if (which == 0) return {0x80FF4000u, 0xC000FF80u, 0x404080FFu, 0xFFFFFFFFu};
    return {0xFF102030u, 0x60F0E0D0u, 0xA0FF00FFu, 0x2000FF00u};
}

inline int TextureOf(int draw) { return draw % 2; }
inline bool BlendsAt(int draw) { return draw % 3 == 0; }
inline float ShiftOf(int draw) { return static_cast<float>(draw % 4) * 0.01f; }
inline int FirstVertexOf(int draw) { return (draw % kQuads) * 4; }

// The world matrix of a draw, rows as the device takes them (a row vector times the matrix); OpenGL reads the
// same sixteen floats as columns.
inline std::array<float, 16> WorldOf(int draw) {
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, ShiftOf(draw), 0, 0, 1};
}

} // namespace plat::gfx::bench
