#pragma once
#include "client/app/MVL_DataTypes.h"
#include "client/app/ScreenImage.h"
#include "Engine/core/IdHashMap.h"
#include "Engine/core/MathLib.h"
#include "renderer/DrawItems.h"

#include <cstdint>
#include <string>

class CZPH_Renderer;
class CZPH_UserShader;

// One square on a map: an entity's place, or the own character's turning marker.
struct MapMarker {
    using Vertex = CMVL_ScreenImage::Vertex;

    static constexpr uint32_t kPlayer = 0x01;
    static constexpr uint32_t kNonPlayer = 0x04;
    static constexpr uint32_t kObject = 0x08;
    static constexpr uint32_t kSpecialObject = 0x10;
    static constexpr uint32_t kFriendPlayer = 0x20;
    static constexpr uint32_t kDarkPlayer = 0x40;
    static constexpr uint32_t kFixed = 0x80;              // relics: larger, blinking, never faded
    static constexpr uint32_t kAddFlags = 0x80000000u;    // an update's flags are or-ed into the marker's
    static constexpr uint32_t kReplaceFlags = 0x40000000u;

    uint32_t entityId = 0;
    int32_t inTable = 0;                                   // 1 for the table's markers, 0 for the own marker
    uint32_t flags = 0;
    uint32_t refreshTick = 0;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float u = 0.0f, v = 0.0f;                              // map coordinates of the last placement
    uint64_t placedLayout = 0;                             // the view's layout count at the last placement
    float colouredOwnY = 0.0f;                             // the own marker's height at the last colouring
    Vertex vertices[4];
    uint16_t indices[6];
    DrawDesc desc;
    CZPH_UserShader* shader = nullptr;
};

// A map of the scene: a screen quad showing the part of the map picture around a reference point (the own
// character), the entities' markers over it and the own marker turned by the character's heading. The
// minimap and the world map are two of them, set up differently by the game.
class CMVL_MapView {
public:
    using Vertex = CMVL_ScreenImage::Vertex;

    static constexpr uint32_t kBuckets = 64;
    static constexpr float kStartZoom = 0.125f;
    static constexpr float kMinZoom = 0.03125f;
    static constexpr float kLimitedZoom = 0.25f;           // the largest zoom with the limit on
    static constexpr uint32_t kMarkerLifeMs = 5000;
    static constexpr uint32_t kRemovalsPerDraw = 5;
    static constexpr float kFadeHeight = 2500.0f;          // markers this far above or below vanish
    static constexpr uint16_t kZBiasLevel = 7;
    static constexpr uint32_t kBlinkPeriodMs = 500;
    // Draw modes.
    static constexpr int32_t kNoMapQuad = 1, kFixedOnly = 2, kNoOwnMarker = 4;
    // View flags.
    static constexpr uint32_t kBlinkOwnMarker = 1, kLargeMarkers = 2;

    CMVL_MapView();
    ~CMVL_MapView();
    CMVL_MapView(const CMVL_MapView&) = delete;            // the draw descriptions point into the object
    CMVL_MapView& operator=(const CMVL_MapView&) = delete;

    void SetRenderer(CZPH_Renderer* renderer) { m_renderer = renderer; }
    // Quarter turns 0 to 3; other values are taken modulo 4.
    void SetRotation(int32_t rotation) {
        m_rotation = static_cast<uint32_t>(rotation) & 3u;
        NextLayout();
    }
    void SetTextureNames(const char* ownMarker, const char* marker);
    void SetViewFlags(uint32_t flags) {
        m_viewFlags = flags;
        NextLayout();
    }
    void SetZBiasLevel(uint16_t level) { m_quadDesc.stageShader = level; }
    // The map quad's opacity, held to 0..1 (not a number: 0).
    void SetAlpha(float alpha);
    // The map picture and its world corners (corner 0 the smallest x and z, corner 2 the largest); the shader
    // defaults to "AlphaXZ.USH". 0, and the view unloaded, when the picture cannot be loaded or the corners
    // span no area.
    int32_t Load(const char* texture, const MVL_Vec3 corners[4], const char* shader);
    void SetRect(int32_t x, int32_t y, int32_t width, int32_t height);
    // With the limit, at most 0.25; never below 0.03125 (not a number: 0.03125).
    void SetZoom(float zoom, int32_t limit);
    void SetPosition(float x, float y, float z);
    void SetReference(const Matrix4& reference);
    // 1 when the marker was set or left (a relic keeps its flags against a player update); 0 for id 0 or
    // when a new marker's texture or shader cannot be loaded.
    int32_t SetMarker(uint32_t id, const MVL_Vec3& position, uint32_t flags);
    // 0 without a renderer or without such a marker.
    int32_t RemoveMarker(uint32_t id);
    void ClearMarkers();
    // Queues the map quad, the markers inside the window and the own marker; markers not refreshed for
    // 5000 ms are not drawn and are removed, at most five a call.
    void Draw(int32_t mode);
    // The world point (x, 0, z) under a screen point of the rectangle; an empty side gives fraction 0.
    MVL_Vec3 ScreenToWorld(int32_t x, int32_t y) const;

    bool IsLoaded() const { return m_loaded != 0; }
    float Zoom() const { return m_zoom; }
    int32_t MarkerCount() const { return m_markers.Count(); }
    const MapMarker* FindMarker(uint32_t id) const { return m_markers.Find(id); }
    const MapMarker& OwnMarker() const { return m_own; }
    const Vertex* QuadVertices() const { return m_quad; }
    // What a GUI object draws in the world map's window.
    DrawDesc* QuadDescription() { return &m_quadDesc; }
    // left, top, right, bottom
    const int32_t* Rect() const { return m_rect; }

private:
    struct Window {
        float uLo = 0.0f, uHi = 0.0f, vLo = 0.0f, vHi = 0.0f;
    };
    // What the table holds for one id: its marker, or none. The per-frame pass looks up every character's
    // marker, and a walk of a 64-bucket chain for each cost more than the rest of the marker's update. The
    // slot of an id is the id modulo the slot count, as with the table's buckets, so ids given out in turn
    // lie side by side; ids that share a slot take it in turn.
    struct Known {
        uint32_t id = 0;
        MapMarker* marker = nullptr;
    };
    static constexpr uint32_t kKnownBits = 10;

    // The table's marker of the id through the slot of that id, filled from the table when it holds
    // another id.
    MapMarker* Lookup(uint32_t id);
    Known& KnownSlot(uint32_t id) { return m_known[id & ((1u << kKnownBits) - 1)]; }
    // Placement reads the zoom, the window, the rectangle, the rotation, the view flags and the corners: a
    // change to any of them makes every marker's placement stale.
    void NextLayout() { ++m_layout; }

    void InitMarker(MapMarker& marker, uint32_t id, int32_t inTable, uint32_t flags);
    // The texture and the shader into the marker; false when either is missing.
    bool LoadMarker(MapMarker& marker, const std::string& texture);
    void ReleaseMarker(MapMarker& marker);
    void ReleaseQuad();
    void MapCoordinates(float x, float z, float& u, float& v) const;
    void PlaceMarker(MapMarker& marker);
    void TurnOwnMarker();
    static void ColourMarker(MapMarker& marker, float alpha);
    static void SetColour(MapMarker& marker, uint32_t colour);

    CIdHashMap<MapMarker> m_markers;
    MVL_Vec3 m_corners[4];
    Matrix4 m_reference{true};
    Vertex m_quad[4];
    uint16_t m_quadIndices[6];
    DrawDesc m_quadDesc;
    CZPH_UserShader* m_quadShader = nullptr;
    int32_t m_quadTexture = 0;                  // the quad's texture slot holds a texture
    float m_zoom = kStartZoom;
    uint32_t m_rotation = 0;
    Window m_window;
    MapMarker m_own;
    uint32_t m_viewFlags = 0;
    std::string m_ownTexture;
    std::string m_markerTexture;
    std::string m_shaderName = "AlphaXZ.USH";
    int32_t m_loaded = 0;
    CZPH_Renderer* m_renderer = nullptr;
    int32_t m_rect[4] = {};
    uint64_t m_layout = 1;                      // 64 bits: it never wraps to meet an old placement
    Known m_known[1u << kKnownBits];
};
