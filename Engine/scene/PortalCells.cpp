/*
 * Reads the cell and portal chunks of a portal scene into the cell array, then derives each cell's
 * bounds and brush clusters. ReadCells runs once per load and after the brush chunk, since it
 * checks and sorts each cell's brush indices against the brushes. ReadPortals needs the cell count
 * ReadCells left, and BuildClusters needs both the boxes and the sorted indices. Each reader
 * checks every count against the bytes left before anything is sized by it, and a count that does
 * not fit ends the chunk with E_FAIL and a console line.
 */
#include "Engine/scene/PortalCells.h"

#include "Engine/core/Geometry.h"
#include "Engine/scene/PortalBrush.h"
#include "Engine/scene/SceneLoadServices.h"
#include "platform/core/ByteIO.h"
#include "platform/core/Clock.h"

#include <algorithm>
#include <cfloat>
#include <functional>
#include <string>

using namespace plat;

namespace {

constexpr size_t kCellHead = 84;                          // name, flags, 12 unread bytes, box count
// 88 bytes is the least a cell can take, so a body of R bytes after the count can hold at most R /
// 88 cells. Every cell also needs at least one box, so this is only a loose bound for the
// allocation check.
constexpr size_t kSmallestCell = kCellHead + 4;            // a head and a brush count, before the box check

// Each coordinate is read into its own constant because the order in which constructor arguments
// are evaluated is unspecified, and reading inside the call could swap the components.
Vector3 ReadVector(ByteReader& r) {
    const float x = r.F32(), y = r.F32(), z = r.F32();
    return Vector3(x, y, z);
}

} // namespace

HRESULT CZPH_PortalCells::ReadCells(const CZPH_PortalLoad& load, const uint8_t* body, size_t size, const PortalBrush* brushes,
                                    uint32_t brushCount) {
    load.Progress("Loading Cells", 0.0f);
    load.engine->Print("Reading Cell Chunk...\n");
    const uint32_t start = plat::GetTickCount();
    // A second cell chunk in one load is refused, so Clear must run before new cells are read.
    if (m_cells) {
        load.engine->Print("\tERROR::Cell Chunk already Loaded!\n");
        return E_FAIL;
    }
    ByteReader r(body, size);
    const int32_t count = r.I32();
    if (count <= 0) {
        load.engine->Print("\tERROR::Cell Chunk Empty!\n");
        return E_FAIL;
    }
    // The sort reads the brushes, and each index must name one.
    if (!brushes || brushCount == 0) {
        load.engine->Print("\tERROR::Cell Chunk before Brush Chunk!\n");
        return E_FAIL;
    }
    // Bounding the count by the bytes left before make_unique keeps a bogus count from sizing the
    // array. With 880 bytes after the count, at most 10 cells pass.
    if (static_cast<size_t>(count) > r.Remaining() / kSmallestCell) {
        load.Printf("\tERROR::Cell count %d runs past the chunk!\n", count);
        return E_FAIL;
    }
    load.Printf("\tThere are %d cell(s)\n", count);
    m_cells = std::make_unique<PortalCell[]>(static_cast<size_t>(count));
    m_count = static_cast<uint32_t>(count);

    for (int32_t i = 0; i < count; ++i) {
        PortalCell& cell = m_cells[static_cast<size_t>(i)];
        const std::string name = r.FixedString(kNameSize);
        cell.flags = r.U32();
        r.Skip(12);
        const int32_t boxes = r.I32();
        // One check covers the four head reads, since Ok turns false if any of them ran past the
        // body.
        if (!r.Ok()) {
            load.Printf("\tERROR::Cell (%s) index %d runs past the chunk!\n", name.c_str(), i);
            return E_FAIL;
        }
        if (boxes < 1) {
            load.Printf("\tERROR::No BBox for cell (%s) index %d!\n", name.c_str(), i);
            return E_FAIL;
        }
        // Each box is kBoxRecord bytes: a 12-byte half size and a 64-byte matrix, 76 in all. So
        // boxes may not exceed the bytes left / 76.
        if (static_cast<size_t>(boxes) > r.Remaining() / kBoxRecord) {
            load.Printf("\tERROR::Cell (%s) index %d runs past the chunk!\n", name.c_str(), i);
            return E_FAIL;
        }
        cell.boxes.resize(static_cast<size_t>(boxes));
        for (CellBox& box : cell.boxes) {
            box.half = ReadVector(r);
            for (auto& row : box.matrix.m)
                for (float& f : row) f = r.F32();
            // The box keeps its cell's index, so a box found through the cell grid leads back to
            // its cell.
            box.cell = i;
            Vector3 corners[8];
            // The box's world bounds are the axis-aligned hull of its eight placed corners. The
            // hull is seeded with corner 0, so no sentinel value is needed.
            GetBoxCorners(box.matrix, box.half, corners);
            box.boundsMin = box.boundsMax = corners[0];
            for (const Vector3& c : corners) {
                box.boundsMin = Vector3(std::min(box.boundsMin.x, c.x), std::min(box.boundsMin.y, c.y), std::min(box.boundsMin.z, c.z));
                box.boundsMax = Vector3(std::max(box.boundsMax.x, c.x), std::max(box.boundsMax.y, c.y), std::max(box.boundsMax.z, c.z));
            }
        }
        const int32_t brushesInCell = r.I32();
        // Each index takes 4 bytes. A negative count skips the bound and is handled just below.
        if (!r.Ok() || (brushesInCell > 0 && static_cast<size_t>(brushesInCell) > r.Remaining() / 4)) {
            load.Printf("\tERROR::Cell (%s) index %d runs past the chunk!\n", name.c_str(), i);
            return E_FAIL;
        }
        load.Printf("\tCell %s (%d), have %d brush(es)\n", name.c_str(), i, brushesInCell);
        // A cell without brushes is reported but kept with an empty brush list, and the reader
        // goes on to the next cell.
        if (brushesInCell <= 0) {
            load.Printf("\tERROR::No Brush for cell (%s) index %d!\n", name.c_str(), i);
            continue;
        }
        // Kept only when every index names a brush: a refused cell holds none.
        std::vector<int32_t> indices(static_cast<size_t>(brushesInCell));
        for (int32_t& b : indices) {
            b = r.I32();
            // An index outside 0 to brushCount - 1 fails the whole chunk, because the sort below
            // and BuildClusters index the brush array with it directly.
            if (b < 0 || static_cast<uint32_t>(b) >= brushCount) {
                load.Printf("\tERROR::Brush index %d of cell (%s) index %d is out of range!\n", b, name.c_str(), i);
                return E_FAIL;
            }
        }
        cell.brushes = std::move(indices);
        // Brushes with the same first texture side by side, so the render walk changes textures rarely.
        auto key = [brushes](int32_t b) {
            const DrawDesc& d = brushes[b].desc;
            // The pointers are compared as integers, so equal looks sort together while different
            // looks are ordered by address. std::sort is not stable, so brushes with the same key
            // may change order.
            return std::make_pair(reinterpret_cast<uintptr_t>(d.textures.textures[0]), reinterpret_cast<uintptr_t>(d.userShader));
        };
        std::sort(cell.brushes.begin(), cell.brushes.end(), [&](int32_t a, int32_t b) { return key(a) < key(b); });
    }
    // Reports 100 percent and prints the seconds since start.
    load.Finish("Loading Cells", 100.0f, "Finish Reading Cell Chunk! (%f)\n", start);
    return S_OK;
}

HRESULT CZPH_PortalCells::ReadPortals(const CZPH_PortalLoad& load, const uint8_t* body, size_t size) {
    load.Progress("Loading Portals", 0.0f);
    load.engine->Print("Reading Portal Chunk...\n");
    const uint32_t start = plat::GetTickCount();
    // Portals name cells by index, so the cell chunk must already be read.
    if (m_count == 0) {
        load.engine->Print("\tERROR::Cell count is nil\n");
        return E_FAIL;
    }
    ByteReader r(body, size);
    const int32_t count = r.I32();
    // A count of zero or less in a readable body means a scene with no portals and succeeds. A
    // body too short to hold the count fails below.
    if (r.Ok() && count <= 0) {
        load.engine->Print("\tPortal count is nil\n");
        return S_OK;
    }
    // Each record is kPortalRecord bytes: a 64-byte name, two 4-byte cell indices and two sets of
    // four corners, 168 in all. So the count may not exceed the bytes left / 168.
    if (!r.Ok() || static_cast<size_t>(count) > r.Remaining() / kPortalRecord) {
        load.Printf("\tERROR::Portal count %d runs past the chunk!\n", count);
        return E_FAIL;
    }
    // Links are gathered per cell and moved into the cells at the end. A cell that gets no link
    // keeps its portals vector as it was.
    std::vector<std::vector<PortalLink>> links(m_count);
    for (int32_t i = 0; i < count; ++i) {
        r.Skip(kNameSize);
        // toSecond leaves the first cell with the quadrilateral the first cell sees; toFirst the other way.
        PortalLink toSecond, toFirst;
        const int32_t first = r.I32();
        for (Vector3& c : toSecond.corners) c = ReadVector(r);
        const int32_t second = r.I32();
        for (Vector3& c : toFirst.corners) c = ReadVector(r);
        // A record naming a missing cell is dropped only after all its bytes are read, so the
        // records after it stay aligned.
        if (first < 0 || second < 0 || static_cast<uint32_t>(first) >= m_count || static_cast<uint32_t>(second) >= m_count)
            continue;
        toSecond.target = second;
        toFirst.target = first;
        const Vector3& c0 = toSecond.corners[0];
        const Vector3& c2 = toSecond.corners[2];
        // Both sides share one centre, the midpoint of corners 0 and 2 of the first cell's
        // quadrilateral. Corners (0,0,0) and (4,2,0) give (2,1,0).
        toSecond.centre = toFirst.centre = Vector3(c0.x + (c2.x - c0.x) / 2, c0.y + (c2.y - c0.y) / 2, c0.z + (c2.z - c0.z) / 2);
        TriangleNormal(toSecond.corners[0], toSecond.corners[1], toSecond.corners[2], toSecond.normal);
        TriangleNormal(toFirst.corners[0], toFirst.corners[1], toFirst.corners[2], toFirst.normal);
        links[static_cast<size_t>(first)].push_back(toSecond);
        links[static_cast<size_t>(second)].push_back(toFirst);
    }
    for (uint32_t c = 0; c < m_count; ++c)
        if (!links[c].empty()) m_cells[c].portals = std::move(links[c]);
    load.Finish("Loading Portals", 100.0f, "Finish Reading Portal Chunk! (%f)\n", start);
    return S_OK;
}

void CZPH_PortalCells::BuildClusters(const PortalBrush* brushes) {
    for (uint32_t i = 0; i < m_count; ++i) {
        PortalCell& cell = m_cells[i];
        cell.clusters.clear();
        // A cell with no boxes gets no bounds and no clusters, though ReadCells refuses such a
        // cell.
        if (cell.boxes.empty()) continue;
        Vector3 mn = cell.boxes.front().boundsMin, mx = cell.boxes.front().boundsMax;
        for (const CellBox& b : cell.boxes) {
            mn = Vector3(std::min(mn.x, b.boundsMin.x), std::min(mn.y, b.boundsMin.y), std::min(mn.z, b.boundsMin.z));
            mx = Vector3(std::max(mx.x, b.boundsMax.x), std::max(mx.y, b.boundsMax.y), std::max(mx.z, b.boundsMax.z));
        }
        cell.centre = Vector3((mn.x + mx.x) / 2, (mn.y + mx.y) / 2, (mn.z + mx.z) / 2);
        // The vertical half extent is FLT_MAX, so neither the cell's bounds nor its clusters ever
        // exclude by height.
        cell.half = Vector3((mx.x - mn.x) / 2, FLT_MAX, (mx.z - mn.z) / 2);
        // Clusters are built only for a cell wider than 2 x 5000 = 10000 in both x and z. The
        // negated test also skips a cell whose extent is NaN.
        if (!(cell.half.x > kClusterHalfExtent && cell.half.z > kClusterHalfExtent)) continue;
        // Each cluster spans a sixth of the cell along each axis. A cell from x = 0 to 12000 gives
        // w = 2000, and column 2 is centred at 0 + 2 x 2000 + 1000 = 5000.
        const float w = 2 * cell.half.x / kClusterSide, d = 2 * cell.half.z / kClusterSide;
        cell.clusters.resize(kClusterSide * kClusterSide);
        for (uint32_t row = 0; row < kClusterSide; ++row)
            for (uint32_t column = 0; column < kClusterSide; ++column) {
                BrushCluster& cluster = cell.clusters[row * kClusterSide + column];
                cluster.centre = Vector3(mn.x + static_cast<float>(column) * w + w / 2, cell.centre.y,
                                         mn.z + static_cast<float>(row) * d + d / 2);
                cluster.half = Vector3(w / 2, FLT_MAX, d / 2);
                // Walking the sorted list backwards leaves each cluster's brushes in reverse
                // order. A brush that overlaps several clusters is listed in each of them.
                for (auto b = cell.brushes.rbegin(); b != cell.brushes.rend(); ++b)
                    if (TestAABBOverlap(cluster.centre, cluster.half, brushes[*b].centre, brushes[*b].half))
                        cluster.brushes.push_back(*b);
            }
    }
}
