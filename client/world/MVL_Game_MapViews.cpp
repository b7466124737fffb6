/*
 * Drives the minimap and the world map: SetUpMapViews gives both views their textures, renderer
 * and rotation once, and EnterMapViews then loads the entered scene's map into each view, fits it
 * to its UI object and places it at the entry point. The two pointer handlers keep the last
 * moved-to screen position of each map and turn it into a world point through ScreenToWorld. On
 * the minimap that point picks a tooltip, a target to select, or a game-master teleport. On the
 * world map it shows coordinates and the area name, and lets a game master teleport to the ground
 * under the point.
 */
#include "client/app/MVL_Game.h"

#include "client/app/PortCall.h"
#include "Engine/engine/Engine.h"
#include "Engine/scene/SceneCollision.h"

namespace {

constexpr uint32_t kMapRotation = 3;
constexpr uint32_t kWorldMapViewFlags = CMVL_MapView::kBlinkOwnMarker | CMVL_MapView::kLargeMarkers;
constexpr uint16_t kMiniMapZBias = 0;
constexpr float kWholeMap = 1.0f;
// Scene names are text ids offset by the scene id, so scene 3 shows text 4703.
constexpr uint32_t kSceneNameBase = 4700;
// Formatted with two values, the truncated world x and z of the pointer.
constexpr uint32_t kTextMapPoint = 798;
constexpr uint32_t kTextNoGround = 1039;
constexpr uint32_t kWhite = 0xFFFFFFFFu, kGreen = 0xFF00FF00u, kYellow = 0xFFFFFF00u;
// The teleport's ground test: straight down from high above the point.
constexpr float kRayHeight = 250000.0f;
constexpr float kRayReach = 1000000.0f;

// Edges count as outside, so a pointer exactly on the left or top border is not over the map.
bool StrictlyInside(const MVL_UIRect& r, int32_t x, int32_t y) {
    return x > r.left && x < r.right && y > r.top && y < r.bottom;
}

// Anything outside the int32 range, NaN included, gives 0. Negative values keep their bits through
// int32, so -5.7 becomes -5 and shows as 4294967291.
uint32_t Truncated(float value) {
    if (!(value > -2147483648.0f && value < 2147483648.0f)) return 0;
    return static_cast<uint32_t>(static_cast<int32_t>(value));
}

} // namespace

// Only the world map gets full alpha and the blinking, large own marker; the minimap keeps its
// view defaults.
void CMVL_Game::SetUpMapViews(CZPH_Renderer* renderer) {
    for (CMVL_MapView* view : {&m_miniMap, &m_worldMap}) {
        view->SetTextureNames(m_data.m_avatarNodeTexture.c_str(), m_data.m_nodeTexture.c_str());
        view->SetRenderer(renderer);
        view->SetRotation(kMapRotation);
    }
    m_worldMap.SetAlpha(1.0f);
    m_worldMap.SetViewFlags(kWorldMapViewFlags);
}

// An unknown scene leaves both views as they were, markers included.
void CMVL_Game::EnterMapViews(const MVL_WorldEntryPoint& entry) {
    const MVL_MapInfo* map = m_data.GetMapInfo(entry.scene);
    if (!map) return;
    struct Setup {
        CMVL_MapView& view;
        uint32_t object;
    };
    // Each view is emptied of markers before loading and sized from its UI object's edges, which
    // are turned into width and height.
    for (const Setup& s : {Setup{m_miniMap, kMiniMapObject}, Setup{m_worldMap, kWorldMapObject}}) {
        s.view.ClearMarkers();
        s.view.Load(map->mapName.c_str(), map->corners, nullptr);
        MVL_UIRect r{};
        m_uiEvent.GetObjectRect(s.object, r);
        s.view.SetRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
        s.view.SetPosition(entry.x, entry.y, entry.z);
    }
    m_miniMap.SetZBiasLevel(kMiniMapZBias);
    // The minimap returns to the saved zoom, while the world map always shows the whole map.
    m_miniMap.SetZoom(SavedMapZoom(), 1);
    m_worldMap.SetZoom(kWholeMap, 0);
    // The world map's rendered quad becomes the UI object's texture, so the world map must be
    // loaded first.
    m_uiEvent.SetObjectExternalTexture(kWorldMapObject, m_worldMap.QuadDescription());
    char16_t name[CMVL_TextTable::kTextCapacity];
    const int32_t length = FormatInto(kSceneNameBase + entry.scene, name);
    // A negative formatting result is passed as an empty text.
    m_uiEvent.SetObjectText(kWorldMapAreaBox, 0, name, length > 0 ? length : 0, CMVL_UIEvent::kKeepColour, 1, 0, 0);
}

// A nonzero halve halves the minimap zoom, and zero doubles it. The layout value is read back from
// the view after SetZoom, so it stores whatever the view kept.
void CMVL_Game::ZoomMap(int32_t halve) {
    const float zoom = m_miniMap.Zoom();
    m_miniMap.SetZoom(halve ? zoom * 0.5f : zoom * 2.0f, 1);
    m_data.m_windowLayout.values[0] = m_miniMap.Zoom();
}

// Map 0 is the minimap; every other value goes to the world map.
void CMVL_Game::SetMapMarker(int32_t map, uint32_t id, const MVL_Vec3& position, uint32_t flags) {
    (map == 0 ? m_miniMap : m_worldMap).SetMarker(id, position, flags);
}

// Markers are removed from the minimap only.
void CMVL_Game::RemoveMapMarker(uint32_t id) { m_miniMap.RemoveMarker(id); }

// Scans the landmark table in order and stops at the first entry whose textId is 0. The first
// circle containing the point wins, border included: a mark at (0,0) with radius 10 matches (6,8),
// since 100 <= 100. index stays -1 on a miss.
const MVL_Landmark* CMVL_Game::FindLandmark(float x, float z, int32_t& index) const {
    index = -1;
    if (!m_data.m_landmarks.loaded) return nullptr;
    for (uint32_t i = 0; i < kLandmarks; ++i) {
        const MVL_Landmark& mark = m_data.m_landmarks.marks[i];
        if (mark.textId == 0) break;
        const float dx = x - mark.x, dz = z - mark.z;
        if (dx * dx + dz * dz <= mark.radius * mark.radius) {
            index = static_cast<int32_t>(i);
            return &mark;
        }
    }
    return nullptr;
}

// Returns the first qualifying character in the record cursor's order, not the nearest one. It
// restarts the shared First/Next cursor, so no other walk over characters may be in progress.
MVL_CharacterRecord* CMVL_Game::FindCharacterNear(float x, float z) {
    m_data.FirstCharacter();
    while (MVL_CharacterRecord* c = m_data.NextCharacter()) {
        const float dx = c->x - x, dz = c->z - z;
        if (!c->removing && c->engineHandle && dx * dx + dz * dz <= kNearPointSq) return c;
    }
    return nullptr;
}

// Same test for game objects, without the removing check, and on the game-object cursor.
MVL_EntityRecord* CMVL_Game::FindGameObjectNear(float x, float z) {
    m_data.FirstGameObject();
    while (MVL_EntityRecord* o = m_data.NextGameObject()) {
        const float dx = o->x - x, dz = o->z - z;
        if (o->engineHandle && dx * dx + dz * dz <= kNearPointSq) return o;
    }
    return nullptr;
}

namespace {

// The ground under a map point, or false when the ray from high above meets nothing.
bool GroundUnder(CZPH_Engine* engine, float x, float z, MVL_Vec3& ground) {
    CZPH_SceneCollision* collision = engine ? engine->Camera().SceneContainer() : nullptr;
    if (!collision) return false;
    int32_t kind = 0;
    // Casts straight down from y 250000 with a reach of 1000000.
    const float d = collision->RayDistance(Vector3(x, kRayHeight, z), Vector3(0.0f, -1.0f, 0.0f), kRayReach, &kind, 0, 0);
    // A zero, negative or NaN distance counts as no hit.
    if (!(d > 0.0f)) return false;
    // For example, a hit at distance 249900 puts the ground at y 100.
    ground = MVL_Vec3{x, kRayHeight - d, z};
    return true;
}

} // namespace

void CMVL_Game::OnMinimapPointer(int32_t kind, int32_t x, int32_t y) {
    if (kind == kMapPointerMoved) {
        // A repeated move to the same pixel does nothing, so tooltips are not rebuilt for every
        // idle event.
        if (x == m_miniMapPointer.x && y == m_miniMapPointer.y) return;
        m_miniMapPointer = MapPointer{x, y};
    }
    if (kind == kMapPointerLeft) {
        m_uiEvent.SetObjectTooltip(kMiniMapNameObject, nullptr, 0);
        return;
    }
    // Clicks and map events carry no usable position of their own; they act at the last stored
    // move position.
    if (kind != kMapPointerMoved && kind != kMapPointerClicked && kind != kMapPointerEvent) return;
    const int32_t px = m_miniMapPointer.x, py = m_miniMapPointer.y;
    MVL_UIRect r{};
    // When the map's rect is unavailable or the pointer is off it, the tooltip is cleared.
    if (!m_uiEvent.GetObjectRect(kMiniMapObject, r) || !StrictlyInside(r, px, py)) {
        m_uiEvent.SetObjectTooltip(kMiniMapNameObject, nullptr, 0);
        return;
    }
    const MVL_Vec3 point = m_miniMap.ScreenToWorld(px, py);
    MVL_EntityRecord* entity = FindCharacterNear(point.x, point.z);
    // Characters take precedence over game objects at the same spot.
    if (!entity) entity = FindGameObjectNear(point.x, point.z);

    if (kind == kMapPointerMoved) {
        if (entity) {
            m_uiEvent.SetObjectTooltip(kMiniMapNameObject, entity->displayName, static_cast<int32_t>(entity->displayNameLength));
            return;
        }
        int32_t index = -1;
        const MVL_Landmark* mark = FindLandmark(point.x, point.z, index);
        char16_t name[CMVL_TextTable::kTextCapacity];
        // Without a landmark, length 0 gives an empty tooltip.
        const int32_t length = mark ? FormatInto(mark->textId, name) : 0;
        m_uiEvent.SetObjectTooltip(kMiniMapNameObject, name, length > 0 ? length : 0);
    } else if (kind == kMapPointerClicked) {
        if (!entity) return;
        // Selects the entity in the world, asks for it as the target, then turns to face it.
        CallPort(m_world, &CMVL_WorldPort::SelectTarget, entity->engineHandle, 1);
        RequestTarget(entity->id);
        CallPort(m_world, &CMVL_WorldPort::FaceTarget);
    } else if (IsGameMaster()) {
        MVL_Vec3 destination{};
        if (entity) destination = MVL_Vec3{entity->x, entity->y, entity->z};
        else if (!GroundUnder(Engine(), point.x, point.z, destination)) return AddMessageTextId(kTextNoGround, kYellow);
        SendAdminTeleport(destination);
    }
}

void CMVL_Game::OnWorldMapPointer(int32_t kind, int32_t x, int32_t y) {
    if (kind == kMapPointerMoved) {
        if (x == m_worldMapPointer.x && y == m_worldMapPointer.y) return;
        m_worldMapPointer = MapPointer{x, y};
    }
    MVL_UIRect r{};
    const bool placed = m_uiEvent.GetObjectRect(kWorldMapObject, r) != 0;
    // A resize only re-fits the view to its object, and only when the object's rect is available.
    if (kind == kMapResized) {
        if (placed) m_worldMap.SetRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
        return;
    }
    const int32_t px = m_worldMapPointer.x, py = m_worldMapPointer.y;
    const bool pointing = kind == kMapPointerMoved || kind == kMapPointerClicked || kind == kMapPointerEvent;
    // Pointing events off the map are dropped, while a leave event passes on with the last stored
    // position.
    if (pointing && (!placed || !StrictlyInside(r, px, py))) return;
    if (!pointing && kind != kMapPointerLeft) return;

    const MVL_Vec3 point = m_worldMap.ScreenToWorld(px, py);
    char16_t text[CMVL_TextTable::kTextCapacity];
    const uint32_t values[2] = {Truncated(point.x), Truncated(point.z)};
    int32_t length = FormatInto(kTextMapPoint, text, 2, values);
    m_uiEvent.SetObjectText(kWorldMapPointBox, 0, text, length > 0 ? length : 0, kWhite, 1, 0, 0);

    // On a move the area box names a landmark under the pointer in green, or else the scene in
    // white. On a leave it always falls back to the scene name.
    if (kind == kMapPointerMoved || kind == kMapPointerLeft) {
        int32_t index = -1;
        const MVL_Landmark* mark = kind == kMapPointerMoved ? FindLandmark(point.x, point.z, index) : nullptr;
        length = FormatInto(mark ? mark->textId : kSceneNameBase + m_sceneId, text);
        m_uiEvent.SetObjectText(kWorldMapAreaBox, 0, text, length > 0 ? length : 0, mark ? kGreen : kWhite, 1, 0, 0);
    } else if (kind == kMapPointerEvent && IsGameMaster()) {
        MVL_Vec3 destination{};
        if (!GroundUnder(Engine(), point.x, point.z, destination)) return AddMessageTextId(kTextNoGround, kYellow);
        SendAdminTeleport(destination);
    }
}
