/*
 * Copies an icon cell's texels from its system-memory texture into a text texture, scaled with
 * nearest sampling. Locked wraps LockRect on level 0 and unlocks in its destructor, so both
 * textures are unlocked on every return. It also records the level's size for the bounds checks.
 * At indexes 16-bit texels through the locked pitch.
 */
#include "gui/GUIInlineIcon.h"

#include "gui/GUIIconTable.h"

#include <cmath>

namespace {

// A locked level 0 of a texture, unlocked with this.
class Locked {
public:
    explicit Locked(plat::IDirect3DTexture9* texture) : m_texture(texture) {
        plat::D3DSURFACE_DESC desc;
        // On either failure m_locked stays false, so Ok reports it and the destructor does not
        // unlock.
        if (!texture || plat::FAILED(texture->GetLevelDesc(0, &desc))) return;
        if (plat::FAILED(texture->LockRect(0, &m_rect, nullptr, 0))) return;
        m_width = static_cast<int32_t>(desc.Width);
        m_height = static_cast<int32_t>(desc.Height);
        m_locked = true;
    }
    ~Locked() {
        if (m_locked) m_texture->UnlockRect(0);
    }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

    bool Ok() const { return m_locked; }
    bool Inside(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }
    // At does no bounds check of its own; the loop below calls Inside before every access.
    uint16_t& At(int32_t x, int32_t y) {
        auto* row = static_cast<uint8_t*>(m_rect.pBits) + static_cast<ptrdiff_t>(y) * m_rect.Pitch;
        return reinterpret_cast<uint16_t*>(row)[x];
    }

private:
    plat::IDirect3DTexture9* m_texture;
    plat::D3DLOCKED_RECT m_rect{};
    int32_t m_width = 0, m_height = 0;
    bool m_locked = false;
};

} // namespace

void DrawInlineIcon(const GUIIconCell& cell, plat::IDirect3DTexture9* target, int32_t x, int32_t y, int32_t charSize) {
    // The step divides by (character size - 1).
    if (charSize <= 1 || !cell.systemCopy || !target) return;
    const int32_t n = charSize - 1;
    const int32_t far = CGUIIconTable::kCellEdge - 1;
    // Example: a charSize of 12 gives n = 11 and a step of 31 / 11, about 2.82.
    const float step = static_cast<float>(far) / static_cast<float>(n);
    Locked source(cell.systemCopy);
    Locked dest(target);
    if (!source.Ok() || !dest.Ok()) return;
    const int32_t cornerX = static_cast<int32_t>(cell.cellX), cornerY = static_cast<int32_t>(cell.cellY);
    // With n 11, pixels 0, 1 and 2 take offsets 0, 3 and 6 (ceil of 0, 2.82 and 5.64). The last
    // pixel, 10, takes 31 directly, so rounding cannot miss the far edge.
    auto pick = [&](int32_t i) { return i == n - 1 ? far : static_cast<int32_t>(std::ceil(static_cast<float>(i) * step)); };
    for (int32_t j = 0; j < n; ++j) {
        const int32_t sy = cornerY + pick(j);
        for (int32_t i = 0; i < n; ++i) {
            const int32_t sx = cornerX + pick(i);
            const int64_t dx = int64_t{x} + i, dy = int64_t{y} + j;
            // Positions past the 32-bit range are skipped before the narrowing casts below.
            if (dx > INT32_MAX || dy > INT32_MAX) continue;
            if (!source.Inside(sx, sy) || !dest.Inside(static_cast<int32_t>(dx), static_cast<int32_t>(dy))) continue;
            const uint16_t texel = source.At(sx, sy);
            // The top nibble is the A4R4G4B4 alpha, so a fully transparent texel leaves the text
            // pixel as it was.
            if (texel & 0xF000) dest.At(static_cast<int32_t>(dx), static_cast<int32_t>(dy)) = texel;
        }
    }
}
