#include "tools/datagen/SampleIcons.h"

#include "tools/datagen/ImageWriters.h"

#include <algorithm>

namespace datagen {

namespace {

constexpr int32_t kEdge = 512, kPitch = 33, kCellsPerRow = 15, kCell = 32;

constexpr uint32_t kBlade = 0xFFD0D8E8u, kPotion = 0xFFD82838u, kFlame = 0xFFF08020u, kArrows = 0xFF40C850u;

// One 32 by 32 cell of the texture, painted in its own coordinates (pixel centres at n + 0.5); nothing
// drawn falls outside it.
class IconCell {
public:
    IconCell(std::vector<uint32_t>& pixels, uint16_t cell)
        : m_pixels(pixels), m_x(cell % kCellsPerRow * kPitch + 1), m_y(cell / kCellsPerRow * kPitch + 1) {}

    uint32_t& At(int32_t x, int32_t y) { return m_pixels[static_cast<size_t>(m_y + y) * kEdge + static_cast<size_t>(m_x + x)]; }

    // Every pixel whose centre lies within r of the segment from a to b.
    void Stroke(float ax, float ay, float bx, float by, float r, uint32_t argb) {
        const float dx = bx - ax, dy = by - ay, length2 = dx * dx + dy * dy;
        Paint(argb, [&](float x, float y) {
            const float t = length2 > 0.0f ? std::clamp(((x - ax) * dx + (y - ay) * dy) / length2, 0.0f, 1.0f) : 0.0f;
            const float ex = x - (ax + t * dx), ey = y - (ay + t * dy);
            return ex * ex + ey * ey <= r * r;
        });
    }
    void Disc(float cx, float cy, float r, uint32_t argb) { Stroke(cx, cy, cx, cy, r, argb); }
    // The part of a disc at or below a height.
    void DiscBelow(float cx, float cy, float r, float top, uint32_t argb) {
        Paint(argb, [&](float x, float y) { return y >= top && (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; });
    }
    void Box(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t argb) {
        Paint(argb, [&](float x, float y) { return x >= x0 && x <= x1 + 1 && y >= y0 && y <= y1 + 1; });
    }
    void Triangle(float ax, float ay, float bx, float by, float cx, float cy, uint32_t argb) {
        const auto side = [](float px, float py, float qx, float qy, float x, float y) {
            return (qx - px) * (y - py) - (qy - py) * (x - px);
        };
        Paint(argb, [&](float x, float y) {
            const float s1 = side(ax, ay, bx, by, x, y), s2 = side(bx, by, cx, cy, x, y), s3 = side(cx, cy, ax, ay, x, y);
            return (s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0);
        });
    }
    // A one-pixel line around the symbol, so that it stands out from any slot behind it.
    void Outline(uint32_t argb) {
        std::vector<bool> edge(kCell * kCell, false);
        for (int32_t y = 0; y < kCell; ++y)
            for (int32_t x = 0; x < kCell; ++x) {
                if (At(x, y) >> 24) continue;
                for (const int32_t (&d)[2] : kNeighbours) {
                    const int32_t nx = x + d[0], ny = y + d[1];
                    if (nx >= 0 && ny >= 0 && nx < kCell && ny < kCell && At(nx, ny) >> 24) edge[static_cast<size_t>(y * kCell + x)] = true;
                }
            }
        for (int32_t y = 0; y < kCell; ++y)
            for (int32_t x = 0; x < kCell; ++x)
                if (edge[static_cast<size_t>(y * kCell + x)]) At(x, y) = argb;
    }

private:
    static constexpr int32_t kNeighbours[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};

    template <class Inside>
    void Paint(uint32_t argb, Inside inside) {
        for (int32_t y = 0; y < kCell; ++y)
            for (int32_t x = 0; x < kCell; ++x)
                if (inside(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f)) At(x, y) = argb;
    }

    std::vector<uint32_t>& m_pixels;
    int32_t m_x, m_y;
};

// A sword held point up to the right: blade with its ridge, cross-guard, grip and pommel.
void Sword(IconCell c) {
    c.Stroke(12.0f, 20.0f, 25.0f, 7.0f, 2.4f, kBlade);
    c.Triangle(26.7f, 8.7f, 23.3f, 5.3f, 28.8f, 3.2f, kBlade);
    c.Stroke(13.0f, 19.0f, 25.5f, 6.5f, 0.5f, 0xFF8C94A8u);
    c.Stroke(7.5f, 14.5f, 17.5f, 24.5f, 1.8f, 0xFFE0B030u);
    c.Stroke(11.0f, 21.0f, 6.5f, 25.5f, 1.5f, 0xFF704020u);
    c.Disc(5.0f, 27.0f, 2.3f, 0xFFE0B030u);
    c.Outline(0xFF202418u);
}

// A round flask of red potion with a glass neck, a cork and a gleam.
void Potion(IconCell c) {
    c.Box(13, 5, 18, 12, 0xFF88C0D0u);
    c.Box(12, 1, 19, 4, 0xFF8A5A2Au);
    c.Disc(15.5f, 20.5f, 9.5f, 0xFF88C0D0u);
    c.DiscBelow(15.5f, 20.5f, 8.5f, 15.0f, kPotion);
    c.Stroke(10.5f, 18.5f, 11.0f, 23.5f, 1.0f, 0xFFFF9CA8u);
    c.Outline(0xFF202418u);
}

// A flame: an orange tongue round at its foot with a yellow heart.
void Flame(IconCell c) {
    c.Disc(16.0f, 21.0f, 7.5f, kFlame);
    c.Triangle(8.7f, 19.0f, 23.3f, 19.0f, 17.5f, 2.0f, kFlame);
    c.Disc(16.0f, 23.0f, 4.0f, 0xFFFFE060u);
    c.Triangle(12.1f, 22.0f, 19.9f, 22.0f, 16.8f, 11.0f, 0xFFFFE060u);
    c.Outline(0xFF502410u);
}

// Two arrow heads pointing on: speed.
void Arrows(IconCell c) {
    for (const float x : {7.0f, 16.0f}) {
        c.Stroke(x, 8.0f, x + 8.0f, 16.0f, 2.4f, kArrows);
        c.Stroke(x + 8.0f, 16.0f, x, 24.0f, 2.4f, kArrows);
    }
    c.Outline(0xFF0C2810u);
}

// The cursors: the game draws a cell 24 pixels square with the pointer at its middle, so each points at the
// cell's centre texel (kSampleCursorHotSpot) and lies below and right of it, but for the cross-hair around it.
constexpr float kTip = static_cast<float>(kSampleCursorHotSpot) + 0.5f;
constexpr uint16_t kArrowCell = 0, kSwordPointerCell = 1, kCrossHairCell = 2;

// The plain pointer: an arrow with its tail, white in a dark line.
void Arrow(IconCell c) {
    c.Triangle(kTip, kTip - 0.5f, kTip, kTip + 12.5f, kTip + 9.5f, kTip + 9.0f, kSampleCursorInk);
    c.Stroke(kTip + 3.5f, kTip + 8.5f, kTip + 6.0f, kTip + 12.5f, 1.3f, kSampleCursorInk);
    c.Outline(0xFF101010u);
}

// The combat pointer: a sword with its point at the pointer, its hilt down to the right.
void SwordPointer(IconCell c) {
    c.Stroke(kTip + 0.5f, kTip + 0.5f, kTip + 9.5f, kTip + 9.5f, 1.6f, kSampleCursorInk);
    c.Stroke(kTip + 7.0f, kTip + 12.5f, kTip + 12.5f, kTip + 7.0f, 1.4f, 0xFFE0B030u);
    c.Stroke(kTip + 10.5f, kTip + 10.5f, kTip + 13.5f, kTip + 13.5f, 1.2f, 0xFF704020u);
    c.Outline(0xFF101010u);
}

// The targeting pointer: a ring with four ticks around the pointer, its middle left open.
void CrossHair(IconCell c) {
    for (int32_t y = 0; y < kCell; ++y)
        for (int32_t x = 0; x < kCell; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - kTip, dy = static_cast<float>(y) + 0.5f - kTip;
            const float d = dx * dx + dy * dy;
            if (d >= 8.0f * 8.0f && d <= 10.0f * 10.0f) c.At(x, y) = kSampleCursorInk;
        }
    const float ticks[4][4] = {{kTip - 13.0f, kTip, kTip - 4.0f, kTip}, {kTip + 4.0f, kTip, kTip + 13.0f, kTip},
                               {kTip, kTip - 13.0f, kTip, kTip - 4.0f}, {kTip, kTip + 4.0f, kTip, kTip + 13.0f}};
    for (const auto& t : ticks) c.Stroke(t[0], t[1], t[2], t[3], 0.9f, kSampleCursorInk);
    c.Disc(kTip, kTip, 1.0f, 0xFFFF3030u);
    c.Outline(0xFF101010u);
}

struct Symbol {
    uint32_t icon;
    uint16_t cell;
    uint32_t colour;
    void (*draw)(IconCell);
};
constexpr Symbol kSymbols[] = {
    {kSampleSwordIcon, 4, kBlade, Sword},
    {kSamplePotionIcon, 5, kPotion, Potion},
    {kSamplePowerIcon, 6, kFlame, Flame},
    {kSampleSkillIcon, 7, kArrows, Arrows},
};

} // namespace

uint32_t SampleIconColour(uint32_t icon) {
    for (const Symbol& s : kSymbols)
        if (s.icon == icon) return s.colour;
    return 0;
}

std::vector<std::vector<uint16_t>> SampleIconGroups() {
    // The plain, combat and targeting cursors and each symbol: one cell each.
    std::vector<std::vector<uint16_t>> groups = {{kArrowCell}, {kSwordPointerCell}, {kCrossHairCell}};
    for (const Symbol& s : kSymbols) {
        groups.resize(std::max<size_t>(groups.size(), s.icon));
        groups[s.icon - 1] = {s.cell};
    }
    return groups;
}

std::vector<uint8_t> SampleIconTextureDds() {
    std::vector<uint32_t> argb(static_cast<size_t>(kEdge) * kEdge, 0);
    Arrow(IconCell(argb, kArrowCell));
    SwordPointer(IconCell(argb, kSwordPointerCell));
    CrossHair(IconCell(argb, kCrossHairCell));
    for (const Symbol& s : kSymbols) s.draw(IconCell(argb, s.cell));
    std::vector<uint8_t> pixels;
    pixels.reserve(argb.size() * 4);
    for (uint32_t p : argb)
        pixels.insert(pixels.end(), {static_cast<uint8_t>(p), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p >> 16),
                                     static_cast<uint8_t>(p >> 24)});
    return DdsBytes(DdsFile(DdsPixelFormatOf(plat::D3DFMT_A8R8G8B8), kEdge, kEdge, 1, std::move(pixels)));
}

} // namespace datagen
