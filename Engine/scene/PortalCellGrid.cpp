/*
 * Files a portal scene's cell boxes into a grid of squares over the x/z bounds, and answers which
 * cell holds a point. SetBounds must come before Build. Each square lists the boxes that overlap a
 * reach box at its centre, and those boxes stay owned by the cells.
 */
#include "Engine/scene/PortalCellGrid.h"

#include "Engine/core/Geometry.h"
#include "Engine/scene/PortalCells.h"

#include <algorithm>
#include <cmath>

using namespace plat;

namespace {

constexpr float kPointHalf = 0.01f;

// floor(v) clamped to 0 .. count - 1, in floating point first so a far point never overflows the integer.
int32_t Clamped(float v, int32_t count) {
    // A NaN also fails this test and lands in square 0. As an example, v = 3.7 with count 3 floors
    // to 3 and is clamped to 2.
    if (!(v >= 0.0f)) return 0;
    const float f = std::floor(v);
    return f >= static_cast<float>(count - 1) ? count - 1 : static_cast<int32_t>(f);
}

} // namespace

void CZPH_PortalCellGrid::SetBounds(const float bounds[6]) { std::copy(bounds, bounds + 6, m_bounds); }

void CZPH_PortalCellGrid::Clear() {
    m_squares.reset();
    m_width = m_depth = 0;
}

HRESULT CZPH_PortalCellGrid::Build(const CZPH_PortalCells& cells) {
    Clear();
    const float spanX = (m_bounds[3] - m_bounds[0]) * kInverseSize, spanZ = (m_bounds[5] - m_bounds[2]) * kInverseSize;
    // Bounds that are not finite or enclose no area leave an empty grid, and this still counts as
    // success.
    if (!std::isfinite(spanX) || !std::isfinite(spanZ) || !std::isfinite(m_bounds[0]) || !std::isfinite(m_bounds[2]) ||
        spanX <= 0.0f || spanZ <= 0.0f)
        return S_OK;
    const double width = std::ceil(static_cast<double>(spanX)), depth = std::ceil(static_cast<double>(spanZ));
    // The product is taken in double so it cannot overflow. Spans of 2.3 and 4.1 squares give 3 x
    // 5 = 15 squares.
    if (width * depth > static_cast<double>(kMaxSquares)) return E_FAIL;
    m_width = static_cast<int32_t>(width);
    m_depth = static_cast<int32_t>(depth);
    m_squares = std::make_unique<CZPH_NodeList<CellBox>[]>(static_cast<size_t>(m_width) * static_cast<size_t>(m_depth));
    // The lists point at the cells' own boxes and must not delete them.
    for (int32_t s = 0; s < m_width * m_depth; ++s) m_squares[static_cast<size_t>(s)].SetOwnsItems(false);

    const Vector3 reach(kReach, kReachHeight, kReach);
    for (int32_t row = 0; row < m_depth; ++row)
        for (int32_t column = 0; column < m_width; ++column) {
            const Vector3 centre(m_bounds[0] + kSquareSize * static_cast<float>(column) + kSquareSize / 2, 0.0f,
                                 m_bounds[2] + kSquareSize * static_cast<float>(row) + kSquareSize / 2);
            CZPH_NodeList<CellBox>& list = m_squares[static_cast<size_t>(row) * static_cast<size_t>(m_width) + static_cast<size_t>(column)];
            for (uint32_t c = 0; c < cells.Count(); ++c)
                for (const CellBox& box : cells[c].boxes)
                    if (TestOBBOverlap(centre, reach, box.matrix, box.half)) list.PushBack(const_cast<CellBox*>(&box));
        }
    return S_OK;
}

void CZPH_PortalCellGrid::SquareOf(const Vector3& p, int32_t& column, int32_t& row) const {
    // With an empty grid the count is raised to 1, so the square found is 0, 0.
    column = Clamped((p.x - m_bounds[0]) * kInverseSize, std::max(m_width, 1));
    row = Clamped((p.z - m_bounds[2]) * kInverseSize, std::max(m_depth, 1));
}

bool CZPH_PortalCellGrid::CellHolds(const CZPH_PortalCells& cells, uint32_t cell, const Vector3& p) {
    const Vector3 half(kPointHalf, kPointHalf, kPointHalf);
    for (const CellBox& box : cells[cell].boxes)
        if (TestOBBOverlap(p, half, box.matrix, box.half)) return true;
    return false;
}

int32_t CZPH_PortalCellGrid::FirstCell(const CZPH_PortalCells& cells, const Vector3& p, bool enclosed) const {
    // Cell 0 is skipped unless enclosed is set, and it is also the answer when no cell holds the
    // point.
    for (uint32_t c = enclosed ? 0 : 1; c < cells.Count(); ++c)
        if (CellHolds(cells, c, p)) return static_cast<int32_t>(c);
    return 0;
}

int32_t CZPH_PortalCellGrid::NextCell(const CZPH_PortalCells& cells, const Vector3& p, int32_t previous) const {
    // A previous of -1 starts the search at cell 0.
    for (uint32_t c = static_cast<uint32_t>(std::max(previous + 1, 0)); c < cells.Count(); ++c)
        if (CellHolds(cells, c, p)) return static_cast<int32_t>(c);
    return -1;
}
