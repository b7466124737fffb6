#pragma once
#include "Engine/scene/CollisionMesh.h"
#include "Engine/scene/LightmapFile.h"
#include "Engine/scene/PortalBrushes.h"
#include "Engine/scene/PortalCellGrid.h"
#include "Engine/scene/PortalCells.h"
#include "Engine/scene/Scene.h"
#include "Engine/scene/SmoothedVector3.h"
#include "Engine/scene/TraceText.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

struct ColorArgb;
struct PassStateBlock;
class CZPH_UserShader;

// The indoor scene kind: rooms (cells) of light-mapped brushes joined by one-way portals, over a collision
// grid of the brushes' triangles. The scene base comes first, the collision part second; the collision
// part's box insertion, removal and box-at-point query are the scene's slots 20, 21 and 1.
// Each frame the cull walks from the cells holding the viewpoint through every portal it can see, the view
// narrowed to each portal's opening, and lists what the walk found; the render queues it by pass. Entities
// are filed in the cells their boxes overlap, and a ray finds the first entity it hits by walking the cells
// along it through the portals.
class CZPH_PortalScene : public CZPH_Scene, public CZPH_CollisionMesh {
public:
    static constexpr int32_t kLoadSteps = 14;
    static constexpr uint32_t kOldestVersion = 5;
    static constexpr int32_t kKindLandscape = 0;
    static constexpr int32_t kKindOpenSky = 1;
    static constexpr uint32_t kSceneBoundsOffset = 72;
    static constexpr uint32_t kListBudget = 5000;
    static constexpr uint32_t kRayBudget = 6000;
    static constexpr int32_t kMaxDepth = 1000;
    static constexpr int32_t kTraceLevel = 2;

    enum PortalChunkId : int32_t {
        kBrushChunk = 4, kCellChunk = 5, kPortalChunk = 7, kCollisionChunk = 11, kSkippedChunk = 17,
    };

    CZPH_PortalScene();
    ~CZPH_PortalScene() override;

    int32_t TestSegment(const Vector3& from, const Vector3& to, float limit) override;
    int32_t FindObjectAt(const Matrix4& m, uint32_t roleMask) override;
    int32_t GetPassCount() override { return m_passBase + 2; }
    int32_t Unload() override;
    void SetViewDistance(float) override {}
    // The lights of the render passes: under an open sky the sun and second light follow the time of day
    // and fade out under light boxes (collision boxes that keep out a share of the sunlight); an enclosed
    // scene lights its brushes by its dynamic lights only.
    void Update() override;
    // The frame's clear colour and clear flags: the first clear colour and 2, or with a sky level above 0 the
    // second clear colour and 3.
    void GetPasses(uint32_t& clearColour, uint32_t& clearFlags) override;
    // The walk through the cells: visible brushes, objects and billboards listed, lights offered, sounds
    // heard and spawners met along the way; the view narrowed at each portal it passes.
    void Cull(CZPH_Camera* view, CZPH_Frustum* frustum, int32_t viewMode, const Vector3* focus) override;
    // Queues what the cull found: the sky when the walk reached the outdoors, the dynamic lights, the brushes
    // by pass (small far ones dropped, tall ones near the far distance faded), then entities and billboards.
    void Render() override;
    // Gives the brushes' device buffers back; the pools stay for the rebuild.
    void OnDeviceLost() override;
    // Builds the device buffers over runs of brushes again; a failure leaves the brushes without buffers.
    void OnDeviceReset() override;
    // (path, file image, image size): 0, or E_FAIL with the reason on the engine console. What was read before
    // a failure stays until the next unload.
    plat::HRESULT Load(const char* path, const uint8_t* image, size_t size) override;
    // Lights, billboards, sound objects and spawners join the list of every cell their box overlaps (a light
    // by its range, or by a 20-unit cube when placed as a point; sounds and spawners by a 0.2-unit cube).
    // An entity joins the object list of each cell its box overlaps (at most 10, found through the cell
    // grid), at the front; a scene of one cell keeps everything in cell 0, at the end. A move files it under
    // the cells of its new place, keeping the nodes of the cells it stays in; a removal takes it out of its
    // cells.
    void InsertObject(CZPH_SceneEntity& entity) override;
    void RemoveObject(CZPH_SceneEntity& entity) override;
    void MoveObject(CZPH_SceneEntity& entity, const Vector3& centre) override;
    void PlaceLight(CZPH_SceneLight& light) override;
    void InsertBillboard(CZPH_Billboard& billboard) override;
    void InsertSound(CZPH_SceneSound& sound) override;
    void InsertSpawner(CZPH_AmbientSpawner& spawner) override;
    void InsertCollisionBox(CZPH_SceneBox& box) override { CZPH_CollisionMesh::InsertBox(&box); }
    void RemoveCollisionBox(CZPH_SceneBox& box) override { CZPH_CollisionMesh::RemoveBox(&box); }

    // The collision part's table reaches the same operations through the scene's slots.
    void InsertBox(CZPH_SceneBox* box) override { InsertCollisionBox(*box); }
    void RemoveBox(CZPH_SceneBox* box) override { RemoveCollisionBox(*box); }
    int32_t BoxAtPoint(const Matrix4& m, uint32_t roleMask) override { return FindObjectAt(m, roleMask); }

    // 0 under an open sky (kind 1), 1 for any other portal kind.
    int32_t Enclosed() const { return m_enclosed; }
    const CZPH_LightmapFile& Lightmaps() const { return m_lightmaps; }
    const CZPH_PortalBrushes& Brushes() const { return m_brushes; }
    const CZPH_PortalCells& Cells() const { return m_cells; }
    const CZPH_PortalCellGrid& CellGrid() const { return m_grid; }
    const CZPH_UserShader* LightmapShader() const { return m_lightmapShader; }
    // The colours of the sun light and of the second light, easing after the light boxes.
    const CZPH_SmoothedVector3& SunFade() const { return m_fades[0]; }
    const CZPH_SmoothedVector3& SecondLightFade() const { return m_fades[1]; }
    // The last walk: whether it reached the outdoors, its debug trace, the brushes it listed and the render
    // kept.
    int32_t OutdoorReached() const { return m_outdoorReached; }
    const std::string& TraceText() const { return m_trace.Text(); }
    uint32_t OpaqueBrushCount() const { return m_opaqueBrushes.Count(); }
    uint32_t BlendedBrushCount() const { return m_blendedBrushes.Count(); }
    uint32_t DrawnBrushes() const { return m_drawnBrushes; }

protected:
    // The first entity the ray hits within the distance: the cells whose boxes the segment enters are
    // searched first, then every cell behind a portal the ray passes nearer than the best hit so far.
    int32_t TraceEntities(const Vector3& origin, const Vector3& dir, float maxDistance, float& distance,
                          CZPH_SceneEntity*& entity) override;
    KindChunk ReadKindChunk(int32_t id, const uint8_t* body, size_t size, uint32_t version) override;

    CZPH_PortalCells m_cells;
    CZPH_PortalBrushes m_brushes;
    CZPH_PortalCellGrid m_grid;
    CZPH_PtrList<PortalBrush> m_opaqueBrushes;
    CZPH_PtrList<PortalBrush> m_blendedBrushes;
    CZPH_PtrList<CZPH_SceneEntity> m_rayObjects;
    CZPH_PtrList<PortalCell> m_rayCells;
    int32_t m_enclosed = 0;
    int32_t m_indoorLight = 0;                             // the cull's first cell is lit as indoors
    CZPH_SmoothedVector3 m_fades[2];

private:
    CZPH_PortalLoad LoadState() const { return {m_engine, LoadStep(), kLoadSteps}; }
    CZPH_PortalBrushes::Looks Looks() const { return {&m_lightmaps, FadeTexture(), FadeShader()}; }
    plat::HRESULT ReadCollisionGrid(const uint8_t* body, size_t size);
    void ReadLightmaps();
    void ResetFades();
    ColorArgb FadedLight(CZPH_SmoothedVector3& fade, const Vector3& full, int32_t lightBox);
    void SetPass(int32_t offset);

    void VisitCell(int32_t cell, const CZPH_Frustum& frustum);
    // Whether the walk goes on through the portal, and with which view.
    bool PassPortal(const PortalLink& portal, const CZPH_Frustum& frustum, CZPH_Frustum& next);
    void MeetSoundsAndSpawners(PortalCell& cell);
    void CullBillboards(PortalCell& cell, const CZPH_Frustum& frustum);
    uint32_t CullObjects(PortalCell& cell, const CZPH_Frustum& frustum);
    uint32_t CullBrushes(const PortalCell& cell, const CZPH_Frustum& frustum);
    void ForgetSoundsAndSpawners();
    void QueueOutline(const Vector3 rectangle[4]);
    void DrawSky();
    void SelectLights();
    void QueueBrushes(CZPH_PtrList<PortalBrush>& list, float dropRatio, float far, const Matrix4& fade);

    static constexpr int32_t kEntityCells = 10;
    struct Ray {
        CZPH_SceneEntity* hit;
        Vector3 origin, direction, end;
        float maximum, best;
    };
    void TraceCell(int32_t cell, Ray& ray);
    // The entity's list of cells: a model entity's own, or one the scene keeps for any other entity.
    int32_t* CellListOf(CZPH_SceneEntity& entity);
    bool ValidCell(int32_t cell) const { return cell >= 0 && static_cast<uint32_t>(cell) < m_cells.Count(); }
    void ClearSeen() { m_seen.assign(m_cells.Count(), 0); }

    CZPH_LightmapFile m_lightmaps;
    CZPH_UserShader* m_lightmapShader = nullptr;

    // The walk: the cells from the start cell to the one being visited, and the view it started from.
    std::array<int32_t, kMaxDepth> m_path{};
    int32_t m_depth = 0;
    Matrix4 m_viewCamera{true};                            // world matrix of the walk's camera
    Matrix4 m_view{true};
    Vector3 m_viewPosition{0.0f, 0.0f, 0.0f};
    Vector3 m_forward[2] = {{0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f}};
    int32_t m_outdoorReached = 0;
    int32_t m_secondaryPass = 0;                           // the cull's view mode
    CZPH_TraceText m_trace;
    uint32_t m_drawnBrushes = 0;

    std::vector<uint8_t> m_seen;                           // cells met by the running placement or trace
    std::unordered_map<const CZPH_SceneEntity*, std::array<int32_t, kEntityCells>> m_otherCells;
};
