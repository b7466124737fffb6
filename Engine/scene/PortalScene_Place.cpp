/*
 * Keeps each cell's item lists in step with where items are, by testing an item's axis-aligned box
 * against the oriented boxes that make up the cells. Entities can move, so each keeps up to
 * kEntityCells cell indices, ended by -1 when there are fewer, either on the model itself or in
 * m_otherCells. InsertObject fills these, MoveObject updates only the cells that changed, and
 * RemoveObject unlinks the entity from each. Lights, billboards, sounds and spawners are placed
 * once through PlaceInCells, which scans every cell.
 */
#include "Engine/core/Geometry.h"
#include "Engine/scene/ModelEntity.h"
#include "Engine/scene/PortalScene.h"

#include <algorithm>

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
    // Cell 0 is tested here but appended after the loop; in a one-cell scene, the item goes there
    // even without an overlap.
    const bool inFirst = CellOverlaps(cells[0], centre, half);
    for (uint32_t c = 1; c < count; ++c)
        if (CellOverlaps(cells[c], centre, half)) (cells[c].*list).PushBack(&item);
    if (inFirst || count == 1) (cells[0].*list).PushBack(&item);
}

} // namespace

// Model entities carry their own array. Any other entity gets an entry in m_otherCells, filled
// with -1, the first time; later calls return the same entry because try_emplace leaves an
// existing one.
int32_t* CZPH_PortalScene::CellListOf(CZPH_SceneEntity& entity) {
    if (auto* model = dynamic_cast<CZPH_ModelEntity*>(&entity)) return model->cellList;
    std::array<int32_t, kEntityCells> none;
    none.fill(-1);
    return m_otherCells.try_emplace(&entity, none).first->second.data();
}

void CZPH_PortalScene::InsertObject(CZPH_SceneEntity& entity) {
    const uint32_t count = m_cells.Count();
    if (count == 0) return;
    // A single cell holds every object, so no per-entity list is kept.
    if (count == 1) {
        m_cells[0].objects.PushBack(&entity);
        return;
    }
    int32_t* list = CellListOf(entity);
    int32_t written = 0;
    // The grid yields candidate boxes from the entity's axis-aligned bounds, and the exact
    // oriented test follows. m_seen stops a cell with several overlapping boxes from being listed
    // twice. Cells beyond kEntityCells are ignored; with fewer, -1 ends the list.
    ClearSeen();
    const Vector3& c = entity.centre;
    const Vector3& h = entity.halfExtents;
    m_grid.ForEachBox(Vector3(c.x - h.x, c.y - h.y, c.z - h.z), Vector3(c.x + h.x, c.y + h.y, c.z + h.z),
                      [&](CellBox& box) {
                          const uint32_t cell = static_cast<uint32_t>(box.cell);
                          if (written >= kEntityCells || m_seen[cell] || !TestOBBOverlap(c, h, box.matrix, box.half)) return;
                          m_cells[cell].objects.PushFront(&entity);
                          m_seen[cell] = 1;
                          list[written++] = box.cell;
                      });
    if (written < kEntityCells) list[written] = -1;
}

// c is the entity's new centre. Cells in both the old and new lists are left alone, new ones get
// the entity pushed, and old ones not seen now lose it. Example: old {2, 5} and new {5, 7} push
// into 7, remove from 2 and leave 5 as it was.
void CZPH_PortalScene::MoveObject(CZPH_SceneEntity& entity, const Vector3& c) {
    // Scenes of at most one cell never move entities between lists.
    if (m_cells.Count() <= 1) return;
    int32_t* list = CellListOf(entity);
    std::array<int32_t, kEntityCells> old;
    // The old list is copied first because the walk below overwrites it in place.
    std::copy(list, list + kEntityCells, old.begin());
    const auto oldEnd = std::find_if(old.begin(), old.end(), [this](int32_t cell) { return !ValidCell(cell); });
    int32_t written = 0;
    ClearSeen();
    const Vector3& h = entity.halfExtents;
    m_grid.ForEachBox(Vector3(c.x - h.x, c.y - h.y, c.z - h.z), Vector3(c.x + h.x, c.y + h.y, c.z + h.z),
                      [&](CellBox& box) {
                          const uint32_t cell = static_cast<uint32_t>(box.cell);
                          if (written >= kEntityCells || m_seen[cell] || !TestOBBOverlap(c, h, box.matrix, box.half)) return;
                          m_seen[cell] = 1;
                          list[written++] = box.cell;
                          if (std::find(old.begin(), oldEnd, box.cell) == oldEnd) m_cells[cell].objects.PushFront(&entity);
                      });
    if (written < kEntityCells) list[written] = -1;
    for (auto it = old.begin(); it != oldEnd; ++it)
        if (!m_seen[static_cast<uint32_t>(*it)]) m_cells[static_cast<uint32_t>(*it)].objects.RemoveItem(&entity);
}

void CZPH_PortalScene::RemoveObject(CZPH_SceneEntity& entity) {
    const uint32_t count = m_cells.Count();
    if (count == 0) return;
    if (count == 1) {
        m_cells[0].objects.RemoveItem(&entity);
        return;
    }
    const int32_t* list = CellListOf(entity);
    for (int32_t i = 0; i < kEntityCells && ValidCell(list[i]); ++i)
        m_cells[static_cast<uint32_t>(list[i])].objects.RemoveItem(&entity);
    // Drops this entity's m_otherCells entry, if it has one.
    m_otherCells.erase(&entity);
}

void CZPH_PortalScene::PlaceLight(CZPH_SceneLight& light) {
    // Lights flagged kLightPlacedAsPoint use a cube of half-size kPointLightHalf; others use a
    // cube whose half-size is their range.
    const float reach = light.flags & kLightPlacedAsPoint ? kPointLightHalf : light.light.Range;
    const plat::D3DVECTOR& p = light.light.Position;
    PlaceInCells(m_cells, light, &PortalCell::lights, Vector3(p.x, p.y, p.z), Vector3(reach, reach, reach));
}

void CZPH_PortalScene::InsertBillboard(CZPH_Billboard& billboard) {
    PlaceInCells(m_cells, billboard, &PortalCell::billboards, billboard.centre, billboard.halfExtents);
}

void CZPH_PortalScene::InsertSound(CZPH_SceneSound& sound) {
    // The sound's position is row 3 of its matrix. Sounds and spawners are placed as tiny cubes of
    // half-size kPointHalf.
    const float(&row)[4] = sound.matrix.m[3];
    PlaceInCells(m_cells, sound, &PortalCell::sounds, Vector3(row[0], row[1], row[2]),
                 Vector3(kPointHalf, kPointHalf, kPointHalf));
}

void CZPH_PortalScene::InsertSpawner(CZPH_AmbientSpawner& spawner) {
    const plat::D3DVECTOR& p = spawner.position;
    PlaceInCells(m_cells, spawner, &PortalCell::spawners, Vector3(p.x, p.y, p.z),
                 Vector3(kPointHalf, kPointHalf, kPointHalf));
}
