/*
 * Draws a map as a screen quad showing a window of the map picture around a reference point, with
 * squares for entity markers and a turned square for the own character. World x and z map to
 * picture u and v through corners 0 and 2, with v flipped. SetReference centres a window of side
 * zoom on the reference, holds it inside the picture and places every marker in the screen
 * rectangle according to the quarter-turn rotation. A layout counter, raised by every change that
 * placement reads, lets SetMarker skip re-placing unchanged markers, and a slot array indexed by
 * id spares hash walks. Load must succeed with a renderer set before markers are placed or
 * anything is drawn.
 */
#include "client/world/MapView.h"

#include "platform/core/Clock.h"
#include "renderer/Renderer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu, kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu;
constexpr uint32_t kFixedColour = 0xFFFF7FFFu;      // opaque pink, never faded
constexpr uint32_t kMipLevels = 255;
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTwoPi = 2.0f * kPi;

// A colour from 0..1 channels, each truncated to 8 bits.
uint32_t ColourOf(float r, float g, float b, float a) {
    // For example, 0.5 gives 127 and 1.0 gives 255; the mask keeps only the low 8 bits.
    auto channel = [](float c) { return static_cast<uint32_t>(c * 255.0f) & 0xFFu; };
    return channel(a) << 24 | channel(r) << 16 | channel(g) << 8 | channel(b);
}

int32_t Saturate(int64_t value) {
    // A right or bottom edge past the int32 range stays at the limit instead of wrapping. For
    // example, x 2147483000 with width 1000 gives INT32_MAX.
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

void DescribeSquare(DrawDesc& desc, CMVL_ScreenImage::Vertex* vertices, uint16_t* indices) {
    CMVL_ScreenImage::DescribeQuad(desc, vertices, indices);
    // These replace the quad's indices: triangles 0-2-3 and 0-1-2 over vertices ordered top-left,
    // bottom-left, bottom-right, top-right, the order PlaceMarker writes.
    static constexpr uint16_t kMarkerIndices[6] = {0, 2, 3, 0, 1, 2};
    std::copy(kMarkerIndices, kMarkerIndices + 6, indices);
    desc.stageShader = CMVL_MapView::kZBiasLevel;
}

} // namespace

CMVL_MapView::CMVL_MapView() {
    m_markers.Init(kBuckets);
    // The vertices stay white at the origin until SetRect and SetReference fill in positions and
    // texture coordinates.
    for (Vertex& v : m_quad) v = Vertex{0.0f, 0.0f, 0.0f, 1.0f, kWhite, 0.0f, 0.0f};
    CMVL_ScreenImage::DescribeQuad(m_quadDesc, m_quad, m_quadIndices);
    m_quadDesc.stageShader = kZBiasLevel;
    // The own marker has id 0 and is not in the table, so PlaceMarker gives it the larger size.
    InitMarker(m_own, 0, 0, 0);
}

CMVL_MapView::~CMVL_MapView() {
    ClearMarkers();
    ReleaseMarker(m_own);
    ReleaseQuad();
}

void CMVL_MapView::SetTextureNames(const char* ownMarker, const char* marker) {
    m_ownTexture = ownMarker ? ownMarker : "";
    m_markerTexture = marker ? marker : "";
}

void CMVL_MapView::SetAlpha(float alpha) {
    const float a = alpha >= 0.0f ? std::min(alpha, 1.0f) : 0.0f;
    // For example, 0.5 gives 127, so the colour is 0x7FFFFFFF. A NaN fails the first comparison
    // and becomes 0.
    const uint32_t colour = static_cast<uint32_t>(a * 255.0f) << 24 | 0x00FFFFFFu;
    for (Vertex& v : m_quad) v.colour = colour;
}

void CMVL_MapView::ReleaseQuad() {
    if (!m_renderer) return;
    // The texture slot is cleared only when Load had set it.
    if (m_quadTexture) ClearMaterialTextures(m_renderer, &m_quadDesc.textures);
    if (m_quadShader) m_renderer->UserShaders().Release(m_quadShader);
    m_quadTexture = 0;
    m_quadShader = nullptr;
    m_quadDesc.userShader = nullptr;
}

int32_t CMVL_MapView::Load(const char* texture, const MVL_Vec3 corners[4], const char* shader) {
    ReleaseQuad();
    // Unloading first, after the old resources are released, means every failing return leaves the
    // view unloaded.
    m_loaded = 0;
    // Map coordinates divide by the extent: corners that span no area make no map.
    if (!m_renderer || !corners || !(corners[0].x < corners[2].x) || !(corners[0].z < corners[2].z)) return 0;
    if (plat::FAILED(SetMaterialTexture(m_renderer, &m_quadDesc.textures, texture, 0, kMipLevels, 0))) return 0;
    m_quadDesc.textures.count = 1;
    m_quadTexture = 1;
    // The name is kept because LoadMarker takes every marker's shader by it.
    m_shaderName = shader && shader[0] ? shader : "AlphaXZ.USH";
    m_quadShader = m_renderer->UserShaders().Get(m_shaderName.c_str());
    m_quadDesc.userShader = m_quadShader;
    std::copy(corners, corners + 4, m_corners);
    // New corners change every marker's map coordinates.
    NextLayout();
    ReleaseMarker(m_own);
    LoadMarker(m_own, m_ownTexture);
    // The window is not recomputed here: SetReference returns early while unloaded, so it must run
    // again (directly, or through SetPosition or SetZoom) after Load.
    m_loaded = 1;
    return 1;
}

void CMVL_MapView::SetRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    m_rect[0] = x;
    m_rect[1] = y;
    m_rect[2] = Saturate(static_cast<int64_t>(x) + width);
    m_rect[3] = Saturate(static_cast<int64_t>(y) + height);
    NextLayout();
    const float left = static_cast<float>(m_rect[0]), top = static_cast<float>(m_rect[1]);
    const float right = static_cast<float>(m_rect[2]), bottom = static_cast<float>(m_rect[3]);
    // Screen corners top-left, bottom-left, bottom-right, top-right; each rotation moves the vertices one on.
    const float cornerX[4] = {left, left, right, right};
    const float cornerY[4] = {top, bottom, bottom, top};
    for (uint32_t k = 0; k < 4; ++k) {
        // For example, rotation 1 writes the screen's top-left into vertex 1, whose texture point
        // is (uLo, vHi), so the picture appears a quarter turn round.
        Vertex& v = m_quad[(k + m_rotation) & 3u];
        v.x = cornerX[k];
        v.y = cornerY[k];
    }
}

void CMVL_MapView::SetZoom(float zoom, int32_t limit) {
    // The NaN test comes first because both comparisons below are false for NaN.
    if (std::isnan(zoom)) zoom = kMinZoom;
    if (limit && zoom > kLimitedZoom) zoom = kLimitedZoom;
    if (zoom < kMinZoom) zoom = kMinZoom;
    m_zoom = zoom;
    // Re-centres the window at the new zoom on the current reference.
    SetReference(m_reference);
}

void CMVL_MapView::SetPosition(float x, float y, float z) {
    // Only the translation row is set; SetReference reads the position from there.
    Matrix4 reference(true);
    reference.m[3][0] = x;
    reference.m[3][1] = y;
    reference.m[3][2] = z;
    SetReference(reference);
}

void CMVL_MapView::MapCoordinates(float x, float z, float& u, float& v) const {
    const float minX = m_corners[0].x, minZ = m_corners[0].z;
    // For example, corners x from 0 to 1000 put x = 250 at u = 0.25. Because v is flipped, the
    // smallest z lies at the picture's bottom, v = 1.
    u = (x - minX) / (m_corners[2].x - minX);
    v = 1.0f - (z - minZ) / (m_corners[2].z - minZ);
}

void CMVL_MapView::SetReference(const Matrix4& reference) {
    m_reference = reference;
    // The layout moves on even while unloaded, so a placement made before Load cannot be taken as
    // current.
    NextLayout();
    if (!m_loaded) return;
    // Example: at zoom 0.125 and u = 0.02, 0.02 − 0.0625 < 0, so u becomes 0.0625 and the window
    // runs from 0 to 0.125.
    const float half = m_zoom * 0.5f;
    float u = 0.0f, v = 0.0f;
    MapCoordinates(reference.m[3][0], reference.m[3][2], u, v);
    // Near an edge the window stops at the picture's edge and the own marker leaves the centre.
    if (u - half < 0.0f) u = half;
    else if (u + half > 1.0f) u = 1.0f - half;
    if (v - half < 0.0f) v = half;
    else if (v + half > 1.0f) v = 1.0f - half;
    m_window = Window{u - half, u + half, v - half, v + half};
    m_quad[0].u = m_window.uLo; m_quad[0].v = m_window.vLo;
    m_quad[1].u = m_window.uLo; m_quad[1].v = m_window.vHi;
    m_quad[2].u = m_window.uHi; m_quad[2].v = m_window.vHi;
    m_quad[3].u = m_window.uHi; m_quad[3].v = m_window.vLo;

    // The own y stored here is what SetMarker's fading and colour reuse compare against.
    m_own.x = reference.m[3][0];
    m_own.y = reference.m[3][1];
    m_own.z = reference.m[3][2];
    PlaceMarker(m_own);
    TurnOwnMarker();
    m_markers.First();
    while (MapMarker* marker = m_markers.Next(nullptr)) PlaceMarker(*marker);
}

void CMVL_MapView::PlaceMarker(MapMarker& marker) {
    // Squares shrink as zoom grows: zoom 0.125 gives 4 pixels, 0.25 gives 2, and 0.03125 gives 16,
    // held to 12.
    float size = std::clamp(0.5f / m_zoom, 1.0f, 12.0f);
    if (!marker.inTable || (marker.flags & MapMarker::kFixed)) {
        // For the own marker and relics, 4 pixels become 8 (5.33 is raised to the minimum) and 12
        // become 16. Large markers multiply the result by 1.5.
        size = std::max(size * 1.3333334f, 8.0f);
        if (m_viewFlags & kLargeMarkers) size *= 1.5f;
    }
    MapCoordinates(marker.x, marker.z, marker.u, marker.v);
    // The fraction lies outside 0..1 for a marker beyond the window; such squares are still
    // placed, but Draw skips them by u and v.
    const float fu = (marker.u - m_window.uLo) / (m_window.uHi - m_window.uLo);
    const float fv = (marker.v - m_window.vLo) / (m_window.vHi - m_window.vLo);
    const float left = static_cast<float>(m_rect[0]), top = static_cast<float>(m_rect[1]);
    const float width = static_cast<float>(m_rect[2]) - left, height = static_cast<float>(m_rect[3]) - top;
    float x = 0.0f, y = 0.0f;
    // Each case matches SetRect's vertex shift; ScreenToWorld undoes it.
    switch (m_rotation) {
    case 0: x = left + fu * width; y = top + fv * height; break;
    case 1: x = left + (1.0f - fv) * width; y = top + fu * height; break;
    case 2: x = left + (1.0f - fu) * width; y = top + (1.0f - fv) * height; break;
    default: x = left + fv * width; y = top + (1.0f - fu) * height; break;
    }
    const float l = x - size * 0.5f, t = y - size * 0.5f, r = l + size, b = t + size;
    Vertex* v = marker.vertices;
    v[0].x = l; v[0].y = t;
    v[1].x = l; v[1].y = b;
    v[2].x = r; v[2].y = b;
    v[3].x = r; v[3].y = t;
    // Stamping the layout lets SetMarker reuse this square while nothing placement reads has
    // changed.
    marker.placedLayout = m_layout;
}

void CMVL_MapView::TurnOwnMarker() {
    const Matrix4& m = m_reference;
    float m20 = m.m[2][0], m22 = m.m[2][2];
    // Negating both components adds half a turn to the angle below.
    if (m.m[1][1] < 0.0f) {
        m20 = -m20;
        m22 = -m22;
    }
    // For example, m20 = 0 and m22 = 1 give 0, and m20 = −1 and m22 = 0 give π/2.
    float angle = std::atan2(-m20, m22);
    static constexpr float kTurn[4] = {0.0f, -kPi / 2.0f, -kPi, kPi / 2.0f};
    angle += kTurn[m_rotation];
    if (angle < 0.0f) angle += kTwoPi;
    else if (angle > kTwoPi) angle -= kTwoPi;
    Matrix4 turn;
    turn.RotationEuler(0.0f, 0.0f, angle);
    Vertex* v = m_own.vertices;
    // The turn is applied to the square as it stands, so it must follow PlaceMarker; running it
    // twice would turn the square twice.
    const float cx = (v[0].x + v[2].x) * 0.5f, cy = (v[0].y + v[2].y) * 0.5f;
    for (uint32_t i = 0; i < 4; ++i) {
        const float dx = v[i].x - cx, dy = v[i].y - cy;
        v[i].x = cx + dx * turn.m[0][0] + dy * turn.m[1][0];
        v[i].y = cy + dx * turn.m[0][1] + dy * turn.m[1][1];
    }
}

void CMVL_MapView::InitMarker(MapMarker& marker, uint32_t id, int32_t inTable, uint32_t flags) {
    marker.entityId = id;
    marker.inTable = inTable;
    marker.flags = flags;
    marker.refreshTick = 0;
    marker.x = marker.y = marker.z = 0.0f;
    marker.u = marker.v = 0.0f;
    marker.placedLayout = 0;
    marker.colouredOwnY = 0.0f;
    // These texture corners follow the vertex order top-left, bottom-left, bottom-right,
    // top-right.
    static constexpr float kU[4] = {0.0f, 0.0f, 1.0f, 1.0f}, kV[4] = {0.0f, 1.0f, 1.0f, 0.0f};
    for (uint32_t i = 0; i < 4; ++i) marker.vertices[i] = Vertex{0.0f, 0.0f, 0.0f, 1.0f, kRed, kU[i], kV[i]};
    DescribeSquare(marker.desc, marker.vertices, marker.indices);
    marker.shader = nullptr;
}

bool CMVL_MapView::LoadMarker(MapMarker& marker, const std::string& texture) {
    if (!m_renderer) return false;
    if (plat::FAILED(SetMaterialTexture(m_renderer, &marker.desc.textures, texture.c_str(), 0, kMipLevels, 0))) return false;
    marker.desc.textures.count = 1;
    // Markers take the map's shader name, so the shader chosen in Load applies to them too.
    marker.shader = m_renderer->UserShaders().Get(m_shaderName.c_str());
    marker.desc.userShader = marker.shader;
    if (!marker.shader) {
        // Releasing here clears the texture that was already set.
        ReleaseMarker(marker);
        return false;
    }
    return true;
}

void CMVL_MapView::ReleaseMarker(MapMarker& marker) {
    if (!m_renderer) return;
    ClearMaterialTextures(m_renderer, &marker.desc.textures);
    if (marker.shader) m_renderer->UserShaders().Release(marker.shader);
    marker.shader = nullptr;
    marker.desc.userShader = nullptr;
}

void CMVL_MapView::SetColour(MapMarker& marker, uint32_t colour) {
    for (Vertex& v : marker.vertices) v.colour = colour;
}

void CMVL_MapView::ColourMarker(MapMarker& marker, float alpha) {
    const uint32_t f = marker.flags;
    // The order decides: a relic wins over any player flag, and a friend wins over dark.
    // Non-players and objects are blue, and anything else is red.
    if (f & MapMarker::kFixed) SetColour(marker, kFixedColour);
    else if ((f & MapMarker::kPlayer) && (f & MapMarker::kFriendPlayer)) SetColour(marker, ColourOf(0.0f, 1.0f, 0.0f, alpha));
    else if ((f & MapMarker::kPlayer) && (f & MapMarker::kDarkPlayer)) SetColour(marker, ColourOf(0.01f, 0.01f, 0.01f, alpha));
    else if (f & MapMarker::kPlayer) SetColour(marker, ColourOf(0.25f, 0.0f, 0.5f, alpha));
    else if (f & (MapMarker::kNonPlayer | MapMarker::kObject | MapMarker::kSpecialObject)) SetColour(marker, ColourOf(0.0f, 0.0f, 1.0f, alpha));
    else SetColour(marker, ColourOf(1.0f, 0.0f, 0.0f, alpha));
}

MapMarker* CMVL_MapView::Lookup(uint32_t id) {
    Known& known = KnownSlot(id);
    // A miss is cached as well, null included, so repeated lookups of an absent id skip the table
    // walk.
    if (known.id != id) known = Known{id, m_markers.Find(id)};
    return known.marker;
}

int32_t CMVL_MapView::SetMarker(uint32_t id, const MVL_Vec3& position, uint32_t flags) {
    // Id 0 also matches an empty slot, whose id is 0, so Lookup could never find it.
    if (id == 0) return 0;
    MapMarker* marker = Lookup(id);
    const bool fresh = !marker;
    if (fresh) {
        // Without a renderer no marker loads: the entry would only be made and given back.
        if (!m_renderer) return 0;
        marker = m_markers.Insert(id);
        if (!marker) return 0;
        InitMarker(*marker, id, 1, flags);
        if (!LoadMarker(*marker, m_markerTexture)) {
            m_markers.Remove(id);
            return 0;
        }
        KnownSlot(id) = Known{id, marker};
    } else if ((marker->flags & MapMarker::kFixed) && (flags & MapMarker::kPlayer)) {
        return 1;
    }
    const uint32_t before = marker->flags;
    // With neither bit set, an existing marker keeps its flags.
    if (flags & MapMarker::kAddFlags) marker->flags |= flags;
    else if (flags & MapMarker::kReplaceFlags) marker->flags = flags;
    // Most markers are set again where they stood, with the same flags and under the same view: their
    // colour and their square are kept. Compared bit for bit, so a result is reused only for equal inputs.
    const bool sameFlags = !fresh && marker->flags == before;
    // For example, −0.0 against 0.0 forces a recolour, while the same NaN bits allow reuse.
    const bool sameColour = sameFlags && std::bit_cast<uint32_t>(marker->y) == std::bit_cast<uint32_t>(position.y) &&
                       std::bit_cast<uint32_t>(marker->colouredOwnY) == std::bit_cast<uint32_t>(m_own.y);
    const bool samePlace = sameFlags && marker->placedLayout == m_layout &&
                       std::bit_cast<uint32_t>(marker->x) == std::bit_cast<uint32_t>(position.x) &&
                       std::bit_cast<uint32_t>(marker->z) == std::bit_cast<uint32_t>(position.z);
    marker->x = position.x;
    marker->y = position.y;
    marker->z = position.z;
    marker->refreshTick = plat::GetTickCount();
    if (!sameColour) {
        // Markers fade with the height difference to the own character (not a number: gone).
        const float alpha = std::max(0.0f, 1.0f - std::fabs(position.y - m_own.y) / kFadeHeight);
        ColourMarker(*marker, alpha);
        marker->colouredOwnY = m_own.y;
    }
    // While unloaded only the position is stored; SetReference places the marker after Load.
    if (m_loaded && !samePlace) PlaceMarker(*marker);
    return 1;
}

int32_t CMVL_MapView::RemoveMarker(uint32_t id) {
    if (!m_renderer) return 0;
    MapMarker* marker = Lookup(id);
    if (!marker) return 0;
    ReleaseMarker(*marker);
    m_markers.Remove(id);
    // The slot keeps the id with no marker, so a later Lookup answers at once.
    KnownSlot(id).marker = nullptr;
    return 1;
}

void CMVL_MapView::ClearMarkers() {
    m_markers.First();
    while (MapMarker* marker = m_markers.Next(nullptr)) ReleaseMarker(*marker);
    m_markers.Clear();
    // The slots point into the cleared table, so they are emptied as well.
    std::fill(std::begin(m_known), std::end(m_known), Known{});
}

void CMVL_MapView::Draw(int32_t mode) {
    if (!m_renderer || !m_loaded) return;
    const uint32_t now = plat::GetTickCount();
    // The blink is on in the second half of each 500 ms period. For example, tick 1250 gives 250 ≥
    // 250, so it is on.
    const bool blinkOn = now % kBlinkPeriodMs >= kBlinkPeriodMs / 2;
    if (!(mode & kNoMapQuad)) m_renderer->QueueScreenItem(&m_quadDesc);

    // Expired ids are removed only after the walk ends, at most five per call; any more stay
    // undrawn until later draws remove them.
    uint32_t expired[kRemovalsPerDraw];
    uint32_t expiredCount = 0;
    m_markers.First();
    uint32_t id = 0;
    while (MapMarker* marker = m_markers.Next(&id)) {
        // Elapsed time, so a marker refreshed just before the tick count wrapped is not taken as ancient.
        if (now - marker->refreshTick > kMarkerLifeMs) {
            if (expiredCount < kRemovalsPerDraw) expired[expiredCount++] = id;
            continue;
        }
        const bool fixed = (marker->flags & MapMarker::kFixed) != 0;
        if ((mode & kFixedOnly) && !fixed) continue;
        if (marker->u < m_window.uLo || marker->u > m_window.uHi || marker->v < m_window.vLo || marker->v > m_window.vHi)
            continue;
        // Relics inside the window are drawn only in the blink's on half.
        if (fixed && !blinkOn) continue;
        m_renderer->QueueScreenItem(&marker->desc);
    }

    if (!(mode & kNoOwnMarker)) {
        // Without the blink flag, the own marker keeps the red InitMarker gave it.
        if (m_viewFlags & kBlinkOwnMarker) SetColour(m_own, blinkOn ? kRed : kBlue);
        m_renderer->QueueScreenItem(&m_own.desc);
    }
    // RemoveMarker also clears each id's slot.
    for (uint32_t i = 0; i < expiredCount; ++i) RemoveMarker(expired[i]);
}

MVL_Vec3 CMVL_MapView::ScreenToWorld(int32_t x, int32_t y) const {
    const float width = static_cast<float>(m_rect[2]) - static_cast<float>(m_rect[0]);
    const float height = static_cast<float>(m_rect[3]) - static_cast<float>(m_rect[1]);
    // For example, a rectangle from 100 to 300 puts x = 150 at 0.25. Points left of or above the
    // rectangle fold to positive fractions.
    const float fx = width != 0.0f ? std::fabs((static_cast<float>(x) - static_cast<float>(m_rect[0])) / width) : 0.0f;
    const float fy = height != 0.0f ? std::fabs((static_cast<float>(y) - static_cast<float>(m_rect[1])) / height) : 0.0f;
    float fu = fx, fv = fy;
    switch (m_rotation) {
    case 0: break;
    // These cases invert PlaceMarker's rotation cases.
    case 1: fu = fy; fv = 1.0f - fx; break;
    case 2: fu = 1.0f - fx; fv = 1.0f - fy; break;
    default: fu = 1.0f - fy; fv = fx; break;
    }
    const float u = m_window.uLo + (m_window.uHi - m_window.uLo) * fu;
    const float v = m_window.vLo + (m_window.vHi - m_window.vLo) * fv;
    const float minX = m_corners[0].x, minZ = m_corners[0].z;
    // v is flipped back, so v = 1 gives the smallest z; the height is always 0.
    return MVL_Vec3{minX + (m_corners[2].x - minX) * u, 0.0f, minZ + (m_corners[2].z - minZ) * (1.0f - v)};
}
