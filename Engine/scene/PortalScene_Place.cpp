#include "Engine/core/Geometry.h"
#include "Engine/scene/PortalScene.h"

namespace {

constexpr uint32_t kLightPlacedAsPoint = 0x10;             // placed by a small cube, whatever its range
constexpr float kPointLightHalf = 10.0f;
constexpr float kPointHalf = 0.1f;

bool CellOverlaps(const PortalCell& cell, const Vector3& centre, const Vector3& half) {
    for (const CellBox& box : cell.boxes)
        if (TestOBBOverlap(centre, half, box.matrix, box.half)) return true;
    return false;
}

// Appends the item to the list of every cell one of whose boxes overlaps its box. Cell 0 (the outdoors
// under an open sky) takes it last; a scene of one cell takes everything into it.
template <class T>
void PlaceInCells(CZPH_PortalCells& cells, T& item, CZPH_NodeList<T> PortalCell::*list, const Vector3& centre,
                  const Vector3& half) {
    const uint32_t count = cells.Count();
    if (count == 0) return;
    const bool inFirst = CellOverlaps(cells[0], centre, half);
    for (uint32_t c = 1; c < count; ++c)
        if (CellOverlaps(cells[c], centre, half)) (cells[c].*list).PushBack(&item);
    if (inFirst || count == 1) (cells[0].*list).PushBack(&item);
}

} // namespace

void CZPH_PortalScene::PlaceLight(CZPH_SceneLight& light) {
    const float reach = light.flags & kLightPlacedAsPoint ? kPointLightHalf : light.light.Range;
    const plat::D3DVECTOR& p = light.light.Position;
    PlaceInCells(m_cells, light, &PortalCell::lights, Vector3(p.x, p.y, p.z), Vector3(reach, reach, reach));
}

void CZPH_PortalScene::InsertBillboard(CZPH_Billboard& billboard) {
    PlaceInCells(m_cells, billboard, &PortalCell::billboards, billboard.centre, billboard.halfExtents);
}

void CZPH_PortalScene::InsertSound(CZPH_SceneSound& sound) {
    const float(&row)[4] = sound.matrix.m[3];
    PlaceInCells(m_cells, sound, &PortalCell::sounds, Vector3(row[0], row[1], row[2]),
                 Vector3(kPointHalf, kPointHalf, kPointHalf));
}

void CZPH_PortalScene::InsertSpawner(CZPH_AmbientSpawner& spawner) {
    const plat::D3DVECTOR& p = spawner.position;
    PlaceInCells(m_cells, spawner, &PortalCell::spawners, Vector3(p.x, p.y, p.z),
                 Vector3(kPointHalf, kPointHalf, kPointHalf));
}
