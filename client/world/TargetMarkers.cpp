/*
 * Builds two selection markers from textured quads: a health bar and four corner brackets. Each
 * marker wires its draw descriptors to its own vertex and index arrays once in the constructor.
 * Init loads the texture and shader. Place rewrites vertex positions from the target's box in view
 * space. Draw queues the quads with the inverse view on the renderer's world stack. SetPercent
 * changes only the bar's UVs, and Animate changes only the bob offset that the arrow's next Place
 * reads. Place and Draw use the renderer that Init stored; without one, Place lays out in world
 * space and Draw queues nothing.
 */
#include "client/world/TargetMarkers.h"

#include "Engine/core/Geometry.h"
#include "renderer/AnimatedTexture.h"
#include "renderer/Renderer.h"

#include <algorithm>
#include <cmath>

namespace {

// Two triangles, 0-2-3 and 0-1-2, share the 0-2 diagonal. Every quad's corners go round in one
// direction so that these indices cover it.
constexpr uint16_t kQuadIndices[6] = {0, 2, 3, 0, 1, 2};
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kAllMipLevels = 255;
constexpr float kBarGap = 3.0f, kBarThickness = 3.0f;
constexpr uint16_t kBarZBiasLevel = 6;           // drawn over the target it stands beside
constexpr float kPulseDegreesPerSecond = 540.0f, kPulseAmplitude = 2.0f;
// A scaled arrow draws at exactly its set size when the target is this far from the camera; see
// Place.
constexpr float kScaleDistance = 250.0f;
constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;

// The box's extent in view space; every marker vertex sits at its middle depth.
struct ViewBox {
    float minX, maxX, minY, maxY, z;
};

// Combines the world matrix with the renderer's view matrix. With no renderer the world matrix
// comes back unchanged, so later layout happens in world space.
Matrix4 ToView(CZPH_Renderer* renderer, const Matrix4& world) {
    Matrix4 toView = world;
    if (renderer) MatrixMultiply(toView, world, renderer->ViewMatrix());
    return toView;
}

// Bounds the eight corners of the box with half extents half in view space. z is the middle depth:
// corners 100 to 120 deep give 110, so the flat markers sit level with the box's centre rather
// than a face.
ViewBox BoxInView(const Matrix4& toView, const Vector3& half) {
    Vector3 corners[8];
    GetBoxCorners(toView, half, corners);
    ViewBox b{corners[0].x, corners[0].x, corners[0].y, corners[0].y, 0.0f};
    float minZ = corners[0].z, maxZ = corners[0].z;
    for (const Vector3& c : corners) {
        b.minX = std::min(b.minX, c.x);
        b.maxX = std::max(b.maxX, c.x);
        b.minY = std::min(b.minY, c.y);
        b.maxY = std::max(b.maxY, c.y);
        minZ = std::min(minZ, c.z);
        maxZ = std::max(maxZ, c.z);
    }
    b.z = (minZ + maxZ) / 2;
    return b;
}

// The caller's arrays must outlive the descriptor, which is why each marker keeps them as members;
// every vertex is set white.
void PrepareQuad(DrawDesc& d, PlainVertex* vertices, uint16_t* indices) {
    std::copy(std::begin(kQuadIndices), std::end(kQuadIndices), indices);
    for (int32_t i = 0; i < 4; ++i) vertices[i].diffuse = kWhite;
    d.primitiveType = plat::D3DPT_TRIANGLELIST;
    d.vertices = vertices;
    d.indices = indices;
    d.vertexCount = 4;
    d.indexCount = 6;
    d.primitiveCount = 2;
}

// A square centred on the origin with sides of 2 * half, its corners going round in one direction
// so kQuadIndices covers it.
void SetSquare(PlainVertex* v, float half) {
    const float xy[4][2] = {{-half, half}, {-half, -half}, {half, -half}, {half, half}};
    for (int32_t i = 0; i < 4; ++i) {
        v[i].position[0] = xy[i][0];
        v[i].position[1] = xy[i][1];
        v[i].position[2] = 0.0f;
    }
}

void SetUVs(PlainVertex* v, const float (&uv)[4][2]) {
    for (int32_t i = 0; i < 4; ++i) {
        v[i].uv0[0] = uv[i][0];
        v[i].uv0[1] = uv[i][1];
    }
}

// Corners in the order low x/low y, low x/high y, high x/high y, high x/low y.
void SetRect(PlainVertex* v, float x0, float x1, float y0, float y1, float z) {
    const float xy[4][2] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
    for (int32_t i = 0; i < 4; ++i) {
        v[i].position[0] = xy[i][0];
        v[i].position[1] = xy[i][1];
        v[i].position[2] = z;
    }
}

// Returns 0 when there is no renderer, no texture name, or the texture fails to load, and then
// leaves the texture count and shader unset. Only on success is the named user shader looked up
// and stored.
int32_t LoadQuadTexture(CZPH_Renderer* renderer, DrawDesc& d, const char* texture, const char* shader) {
    if (!renderer || !texture || plat::FAILED(SetMaterialTexture(renderer, &d.textures, texture, 0, kAllMipLevels, 0)))
        return 0;
    d.textures.count = 1;
    d.userShader = renderer->UserShaders().Get(shader);
    return 1;
}

// Setting userShader to null after releasing it stops a second call from releasing the same shader
// again.
void ReleaseQuad(CZPH_Renderer* renderer, DrawDesc& d) {
    if (!renderer) return;
    ClearMaterialTextures(renderer, &d.textures);
    if (d.userShader) renderer->UserShaders().Release(const_cast<CZPH_UserShader*>(d.userShader));
    d.userShader = nullptr;
}

template <typename Each>
void DrawFacingCamera(CZPH_Renderer* renderer, const Matrix4& view, Each queue) {
    if (!renderer) return;
    MatrixStack& stack = renderer->WorldStack();
    Matrix4 inverse;
    view.Inverse(inverse);
    stack.Push(inverse);   // a full stack takes nothing more
    queue();
    stack.Push(Matrix4(true));
}

} // namespace

// ---- health bar --------------------------------------------------------------------------------------------

CMVL_TargetHealthBar::CMVL_TargetHealthBar() {
    // Later calls change only vertex data; stageShader carries the z-bias level.
    PrepareQuad(m_desc, m_vertices.data(), m_indices.data());
    m_desc.stageShader = kBarZBiasLevel;
}

CMVL_TargetHealthBar::~CMVL_TargetHealthBar() {
    // m_loaded is the texture load result, so a bar whose texture failed releases nothing.
    if (m_loaded) ReleaseQuad(m_renderer, m_desc);
}

int32_t CMVL_TargetHealthBar::Init(CZPH_Renderer* renderer, const char* texture) {
    m_renderer = renderer;
    // A 200-unit square until the first Place replaces its positions.
    SetSquare(m_vertices.data(), 100.0f);
    // Starts on the 0% window, so the bar reads empty until the first real update.
    SetPercent(0);
    m_loaded = LoadQuadTexture(renderer, m_desc, texture, "Alpha.USH");
    return m_loaded;
}

void CMVL_TargetHealthBar::SetPercent(int32_t percent) {
    if (percent < 0 || percent > 100) return;
    // The texture's health window is half its height and slides down as health is lost.
    const float b = static_cast<float>(100 - percent) * 0.005f;
    // b runs from 0 at full health to 0.5 at none; at 60%, b is 0.2, so v spans 0.8 to 0.3. The
    // window follows vertex order, so it runs along the bar's length in both layouts that Place
    // builds.
    const float uv[4][2] = {{0, 1 - b}, {0, 0.5f - b}, {1, 0.5f - b}, {1, 1 - b}};
    SetUVs(m_vertices.data(), uv);
}

void CMVL_TargetHealthBar::Place(const Vector3& half, const Matrix4& world) {
    const ViewBox b = BoxInView(ToView(m_renderer, world), half);
    // A vertical bar measures along y and sits past maxX; a horizontal one measures along x and
    // sits past maxY. Each sits 3 units off the box and is 3 units thick.
    const bool vertical = m_orientation == 1;
    const float low = vertical ? b.minY : b.minX;
    const float high = vertical ? b.maxY : b.maxX;
    const float length = m_length;
    float from = 0, to = 0;
    // With low -20, high 20 and length 50: centred gives -25 to 25, alignment 1 gives -20 to 30,
    // alignment 2 gives -30 to 20, and alignment 3 ignores length and gives -20 to 20.
    switch (m_alignment) {
    case 1: from = low; to = low + length; break;
    case 2: from = high - length; to = high; break;
    case 3: from = low; to = high; break;
    default: from = (low + high - length) / 2; to = (low + high + length) / 2; break;
    }
    PlainVertex* v = m_vertices.data();
    if (vertical) {
        const float x0 = b.maxX + kBarGap, x1 = b.maxX + kBarGap + kBarThickness;
        const float xy[4][2] = {{x0, from}, {x0, to}, {x1, to}, {x1, from}};
        for (int32_t i = 0; i < 4; ++i) {
            v[i].position[0] = xy[i][0];
            v[i].position[1] = xy[i][1];
            v[i].position[2] = b.z;
        }
    } else {
        const float y0 = b.maxY + kBarGap, y1 = b.maxY + kBarGap + kBarThickness;
        // The corner order differs from the vertical case so that vertex 0 to vertex 1 still runs
        // from the from end to the to end, keeping the UV window along the length.
        const float xy[4][2] = {{from, y1}, {to, y1}, {to, y0}, {from, y0}};
        for (int32_t i = 0; i < 4; ++i) {
            v[i].position[0] = xy[i][0];
            v[i].position[1] = xy[i][1];
            v[i].position[2] = b.z;
        }
    }
}

void CMVL_TargetHealthBar::Draw(const Matrix4& view) {
    DrawFacingCamera(m_renderer, view, [&] { m_renderer->QueueScreenItem(&m_desc); });
}

// ---- arrow -------------------------------------------------------------------------------------------------

namespace {

// One texture shows as four mirrored brackets.
constexpr float kArrowUVs[CMVL_TargetArrow::kQuads][4][2] = {
    {{0, 0}, {0, 1}, {1, 1}, {1, 0}},
    {{1, 0}, {1, 1}, {0, 1}, {0, 0}},
    {{0, 1}, {0, 0}, {1, 0}, {1, 1}},
    {{1, 1}, {1, 0}, {0, 0}, {0, 1}},
};

} // namespace

CMVL_TargetArrow::CMVL_TargetArrow() {
    // Each of the four quads gets its own arrays and descriptor, wired once.
    for (Quad& q : m_quads) PrepareQuad(q.desc, q.vertices.data(), q.indices.data());
}

CMVL_TargetArrow::~CMVL_TargetArrow() {
    if (!m_loaded) return;
    // Releases all four quads, since m_loaded does not record which textures loaded.
    for (Quad& q : m_quads) ReleaseQuad(m_renderer, q.desc);
}

void CMVL_TargetArrow::Init(CZPH_Renderer* renderer, const char* texture) {
    m_renderer = renderer;
    for (size_t i = 0; i < m_quads.size(); ++i) {
        Quad& q = m_quads[i];
        SetSquare(q.vertices.data(), kDefaultSize);
        LoadQuadTexture(renderer, q.desc, texture, "AlphaXZ.USH");
        // Quad i takes mirror row i of kArrowUVs, so one bracket texture turns to face each
        // corner.
        SetUVs(q.vertices.data(), kArrowUVs[i]);
    }
    m_loaded = 1;
}

void CMVL_TargetArrow::Animate(float seconds) {
    // 540 degrees a second: at 1/60 s per frame the phase gains 9 degrees, completing a full pulse
    // every two-thirds of a second.
    m_phase += seconds * kPulseDegreesPerSecond;
    if (m_phase > 360.0f) m_phase -= 360.0f;
    // m_bob swings between -2 and 2 units; a phase of 90 gives 2.
    m_bob = kPulseAmplitude * std::sin(m_phase * kDegreesToRadians);
}

void CMVL_TargetArrow::Place(const Vector3& half, const Matrix4& world) {
    const Matrix4 toView = ToView(m_renderer, world);
    const ViewBox b = BoxInView(toView, half);
    float s = m_size;
    if (m_scaled) {
        // Row 3 of toView holds the target origin's view-space translation, so this is its
        // distance from the camera. At 500 units, a size of 12 gives s = 24.
        const float distance = std::sqrt(toView.m[3][0] * toView.m[3][0] + toView.m[3][1] * toView.m[3][1] +
                                         toView.m[3][2] * toView.m[3][2]);
        s = distance * m_size / kScaleDistance;
    }
    const float o = m_bob;
    // Each bracket is an s by s square outside one box corner: quad 0 at minX/maxY, 1 at
    // maxX/maxY, 2 at minX/minY, 3 at maxX/minY. A positive o moves every bracket toward the box
    // in x and y, and a negative o moves it away, so all four pulse together.
    SetRect(m_quads[0].vertices.data(), b.minX - s + o, b.minX + o, b.maxY - o, b.maxY + s - o, b.z);
    SetRect(m_quads[1].vertices.data(), b.maxX - o, b.maxX + s - o, b.maxY - o, b.maxY + s - o, b.z);
    SetRect(m_quads[2].vertices.data(), b.minX - s + o, b.minX + o, b.minY - s + o, b.minY + o, b.z);
    SetRect(m_quads[3].vertices.data(), b.maxX - o, b.maxX + s - o, b.minY - s + o, b.minY + o, b.z);
}

void CMVL_TargetArrow::Draw(const Matrix4& view) {
    DrawFacingCamera(m_renderer, view, [&] {
        // All four quads are queued inside one world-stack push.
        for (const Quad& q : m_quads) m_renderer->QueueScreenItem(&q.desc);
    });
}
