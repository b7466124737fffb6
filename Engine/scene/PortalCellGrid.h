#pragma once
#include "Engine/core/MathLib.h"
#include "Engine/core/NodeList.h"
#include "platform/core/Result.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class CZPH_PortalCells;
struct CellBox;

// A grid of 1500-unit squares over the portal scene's x-z bounds; each square lists the cell boxes within
// reach of it, so placing an entity tests only the boxes under it. Also finds the cells holding a point.
class CZPH_PortalCellGrid {
public:
    static constexpr float kSquareSize = 1500.0f;
    static constexpr float kInverseSize = 0.00066666666f;
    static constexpr float kReach = 1510.0f;               // of a square's test box: 760 into each neighbour
    static constexpr float kReachHeight = 1000000.0f;
    static constexpr uint64_t kMaxSquares = 1u << 24;

    // bounds: minimum x, y, z, then maximum x, y, z, from the scene file's header.
    void SetBounds(const float bounds[6]);
    // Lists each cell box in the squares whose test box it overlaps. Bounds that are not finite or inverted
    // give no grid (0 squares, S_OK); more than 2^24 squares is E_FAIL with no grid.
    plat::HRESULT Build(const CZPH_PortalCells& cells);
    void Clear();

    // The square of a point, clamped into the grid.
    void SquareOf(const Vector3& p, int32_t& column, int32_t& row) const;
    // The first cell one of whose boxes holds the point, from cell 1 under an open sky (cell 0 is the
    // outdoors) or from cell 0 when enclosed; 0 when none does.
    int32_t FirstCell(const CZPH_PortalCells& cells, const Vector3& p, bool enclosed) const;
    // The next cell after previous holding the point, or -1.
    int32_t NextCell(const CZPH_PortalCells& cells, const Vector3& p, int32_t previous) const;

    int32_t Width() const { return m_width; }
    int32_t Depth() const { return m_depth; }
    int32_t SquareCount() const { return m_width * m_depth; }
    const CZPH_NodeList<CellBox>& Square(int32_t column, int32_t row) const {
        return m_squares[static_cast<size_t>(row) * static_cast<size_t>(m_width) + static_cast<size_t>(column)];
    }
    // Each box listed in the squares under the x-z rectangle from a to b (either corner first), square by
    // square, row by row; nothing without a grid.
    template <class Visit>
    void ForEachBox(const Vector3& a, const Vector3& b, Visit&& visit) {
        if (SquareCount() == 0) return;
        int32_t c0, r0, c1, r1;
        SquareOf(a, c0, r0);
        SquareOf(b, c1, r1);
        if (c0 > c1) std::swap(c0, c1);
        if (r0 > r1) std::swap(r0, r1);
        for (int32_t row = r0; row <= r1; ++row)
            for (int32_t column = c0; column <= c1; ++column) {
                CZPH_NodeList<CellBox>& list =
                    m_squares[static_cast<size_t>(row) * static_cast<size_t>(m_width) + static_cast<size_t>(column)];
                for (list.MoveFirst(); CellBox* box = list.GetCursorItem(); list.MoveNext()) visit(*box);
            }
    }

private:
    static bool CellHolds(const CZPH_PortalCells& cells, uint32_t cell, const Vector3& p);

    float m_bounds[6] = {};
    int32_t m_width = 0;
    int32_t m_depth = 0;
    std::unique_ptr<CZPH_NodeList<CellBox>[]> m_squares;
};
