#include "Engine/scene/TerrainTileMesh.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

namespace {

constexpr uint32_t kSide = 11;

struct GridPoint {
    int32_t row, column;
};

uint16_t IndexOf(GridPoint p) { return static_cast<uint16_t>(p.row * kSide + p.column); }

// The vertices of the square ring at an offset from the tile's edge whose row and column offsets from the
// ring's corner are multiples of a step, clockwise from its corner of smallest row and column.
std::vector<GridPoint> Ring(int32_t offset, int32_t step) {
    const int32_t last = static_cast<int32_t>(kSide) - 1 - offset;
    if (offset == last) return {{offset, offset}};
    std::vector<GridPoint> ring;
    for (int32_t c = offset; c < last; c += step) ring.push_back({offset, c});
    for (int32_t r = offset; r < last; r += step) ring.push_back({r, last});
    for (int32_t c = last; c > offset; c -= step) ring.push_back({last, c});
    for (int32_t r = last; r > offset; r -= step) ring.push_back({r, offset});
    return ring;
}

// Appends a triangle wound as level 0's are: counter-clockwise with x the column and y the row.
void Triangle(std::vector<uint16_t>& out, GridPoint a, GridPoint b, GridPoint c) {
    const int32_t cross = (b.column - a.column) * (c.row - a.row) - (b.row - a.row) * (c.column - a.column);
    out.push_back(IndexOf(a));
    out.push_back(IndexOf(cross > 0 ? b : c));
    out.push_back(IndexOf(cross > 0 ? c : b));
}

// Zips the band between an outer and an inner ring, both starting at their first corner: the ring whose next
// vertex lies earlier along its perimeter advances. An inner ring of one point (the centre) has no edges: the
// band is then a fan.
void Band(std::vector<uint16_t>& out, const std::vector<GridPoint>& outer, const std::vector<GridPoint>& inner) {
    const size_t no = outer.size(), ni = inner.size();
    const size_t innerEdges = ni == 1 ? 0 : ni;
    size_t i = 0, j = 0;
    while (i < no || j < innerEdges) {
        // (i + 1) / no <= (j + 1) / ni without division.
        if (j == innerEdges || (i < no && (i + 1) * ni <= (j + 1) * no)) {
            Triangle(out, outer[i], outer[(i + 1) % no], inner[j % ni]);
            ++i;
        } else {
            Triangle(out, outer[i % no], inner[(j + 1) % ni], inner[j]);
            ++j;
        }
    }
}

struct Tables {
    std::array<uint16_t, CZPH_TerrainTileMesh::kTotalIndices> indices{};
    CZPH_TerrainLevel levels[CZPH_TerrainTileMesh::kLevels]{};
};

Tables BuildTables() {
    std::vector<uint16_t> all;
    // Level 0: even cells split from (0,1) to (1,0), odd cells from (0,0) to (1,1).
    for (int32_t i = 0; i < 10; ++i)
        for (int32_t j = 0; j < 10; ++j) {
            const GridPoint p00{i, j}, p01{i, j + 1}, p10{i + 1, j}, p11{i + 1, j + 1};
            const auto push = [&](GridPoint a, GridPoint b, GridPoint c) {
                for (GridPoint p : {a, b, c}) all.push_back(IndexOf(p));
            };
            if ((i + j) % 2 == 0) {
                push(p00, p01, p10);
                push(p01, p11, p10);
            } else {
                push(p00, p11, p10);
                push(p00, p01, p11);
            }
        }
    const size_t level1 = all.size();
    // Level 1: the vertices whose row and column add up to an even number, and the border: nested rings
    // alternately of odd and even positions.
    const std::vector<GridPoint> border = Ring(0, 1);
    Band(all, border, Ring(1, 2));
    for (int32_t offset = 1; offset < 5; ++offset) Band(all, Ring(offset, 2), Ring(offset + 1, 2));
    const size_t level2 = all.size();
    // Level 2: the border, the ring of odd positions inside it, the four corners of the ring at offset 3 and
    // the centre.
    Band(all, border, Ring(1, 2));
    Band(all, Ring(1, 2), Ring(3, 4));
    Band(all, Ring(3, 4), Ring(5, 1));

    Tables t;
    std::copy(all.begin(), all.end(), t.indices.begin());
    const size_t starts[4] = {0, level1, level2, all.size()};
    for (uint32_t k = 0; k < CZPH_TerrainTileMesh::kLevels; ++k) {
        const uint32_t count = static_cast<uint32_t>(starts[k + 1] - starts[k]);
        t.levels[k] = {t.indices.data() + starts[k], count, count / 3, static_cast<uint32_t>(starts[k])};
    }
    return t;
}

} // namespace

const CZPH_TerrainLevel& CZPH_TerrainTileMesh::Level(uint32_t level) {
    static const Tables tables = BuildTables();
    return tables.levels[level];
}

void CZPH_TerrainTileMesh::SetTileUVs(CZPH_TerrainRenderVertex* vertices, uint16_t orientation) {
    // Tenths by division, once: the same values as dividing each time.
    static const auto kTenths = [] {
        std::array<float, kSide> t{};
        for (uint32_t k = 0; k < kSide; ++k) t[k] = k / 10.0f;
        return t;
    }();
    const bool mirrorU = orientation & kMirrorU, mirrorV = orientation & kMirrorV;
    for (uint32_t i = 0; i < kSide; ++i)
        for (uint32_t j = 0; j < kSide; ++j) {
            const float fi = kTenths[i], fj = kTenths[j];
            float u = 0.0f, v = 0.0f;
            switch (orientation & 3) {
            case 0: u = fi; v = fj; break;
            case 1: u = 1.0f - fj; v = fi; break;
            case 2: u = 1.0f - fi; v = 1.0f - fj; break;
            default: u = fj; v = 1.0f - fi; break;
            }
            vertices[i * kSide + j].u0 = mirrorU ? 1.0f - u : u;
            vertices[i * kSide + j].v0 = mirrorV ? 1.0f - v : v;
        }
}

void CZPH_TerrainTileMesh::SetChunkUVs(CZPH_TerrainRenderVertex* vertices, uint32_t rowInChunk,
                                      uint32_t columnInChunk) {
    for (uint32_t i = 0; i < kSide; ++i)
        for (uint32_t j = 0; j < kSide; ++j) {
            vertices[i * kSide + j].u1 = (columnInChunk + j / 10.0f) / 12.0f;
            vertices[i * kSide + j].v1 = (rowInChunk + i / 10.0f) / 12.0f;
        }
}
