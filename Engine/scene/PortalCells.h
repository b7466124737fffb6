#pragma once
#include "Engine/core/MathLib.h"
#include "Engine/core/NodeList.h"
#include "Engine/scene/Billboard.h"
#include "Engine/scene/PortalLoad.h"
#include "Engine/scene/SceneEntity.h"
#include "Engine/scene/SceneLight.h"
#include "Engine/scene/SceneRecords.h"
#include "platform/core/Result.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct PortalBrush;

// A box of a cell's volume, with the world bounds of its corners.
struct CellBox {
    Matrix4 matrix;                                        // rows 0 to 2 the axes, row 3 the centre
    Vector3 half;
    Vector3 boundsMin;
    Vector3 boundsMax;
    int32_t cell;
};

// A one-way portal as seen from the cell that owns it.
struct PortalLink {
    Vector3 corners[4];
    Vector3 centre;                                        // of the quadrilateral as the first cell sees it
    Vector3 normal;                                        // unit (corner 0 - corner 1) x (corner 2 - corner 1)
    int32_t target;
};

// A part of a large cell's brushes, so that the traversal tests one box before them.
struct BrushCluster {
    std::vector<int32_t> brushes;
    Vector3 centre;
    Vector3 half;                                          // the vertical one is the largest float
};

inline constexpr uint32_t kCellSkyVisible = 0x1;
inline constexpr uint32_t kCellIndoorLighting = 0x2;

struct PortalCell {
    CZPH_NodeList<CZPH_SceneEntity> objects{false};
    CZPH_NodeList<CZPH_Billboard> billboards{false};
    CZPH_NodeList<CZPH_SceneLight> lights{false};
    CZPH_NodeList<CZPH_SceneSound> sounds{false};
    CZPH_NodeList<CZPH_AmbientSpawner> spawners{false};
    Vector3 centre{0.0f, 0.0f, 0.0f};                      // of the union of the boxes' bounds
    Vector3 half{0.0f, 0.0f, 0.0f};                        // the vertical one is the largest float
    std::vector<int32_t> brushes;                          // into the scene's brush array
    std::vector<PortalLink> portals;
    std::vector<CellBox> boxes;                            // at least one
    std::vector<BrushCluster> clusters;                    // none, or 6 x 6 in a large cell
    uint32_t flags = 0;                                    // kCellSkyVisible, kCellIndoorLighting
    uint32_t rayFlag = 0;                                  // entered by the running ray trace
};

// The cells of a portal scene and the portals between them, read from the cell and portal chunks of the
// scene file. The readers print what the engine console shows while loading and refuse a chunk whose
// counts or indices do not fit the body or the brushes.
class CZPH_PortalCells {
public:
    static constexpr size_t kNameSize = 64;
    static constexpr size_t kBoxRecord = 76;
    static constexpr size_t kPortalRecord = 168;
    static constexpr uint32_t kClusterSide = 6;
    static constexpr float kClusterHalfExtent = 5000.0f;

    // The cell chunk over the brushes read before it. Each cell's brush indices are ordered so that brushes
    // with the same first texture are adjacent, and so by user shader within them.
    plat::HRESULT ReadCells(const CZPH_PortalLoad& load, const uint8_t* body, size_t size, const PortalBrush* brushes,
                            uint32_t brushCount);
    // The portal chunk: a link for each side of each record whose two cells exist.
    plat::HRESULT ReadPortals(const CZPH_PortalLoad& load, const uint8_t* body, size_t size);
    // Each cell's bounds from its boxes, and 36 clusters for a cell over 10000 units in x and in z.
    void BuildClusters(const PortalBrush* brushes);
    void Clear() { m_cells.reset(); m_count = 0; }

    uint32_t Count() const { return m_count; }
    PortalCell& operator[](uint32_t i) { return m_cells[i]; }
    const PortalCell& operator[](uint32_t i) const { return m_cells[i]; }

private:
    std::unique_ptr<PortalCell[]> m_cells;
    uint32_t m_count = 0;
};
