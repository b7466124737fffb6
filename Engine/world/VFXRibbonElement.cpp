/*
 * Builds a ribbon trailing an element as one triangle strip. Setup loads the texture and the
 * optional shader and makes two vertices per segment with fixed v. Update places the newest edge
 * pair at the element's origin, plus or minus halfWidth along its world Y axis, and shifts older
 * pairs back at each interval. It smooths the newest points with a cubic Bezier, shrinks the live
 * count when the element barely moves, and spreads u along the live points. Pair i sits at
 * m_points[2i] (p1 side) and [2i+1] (p2 side), with pair 0 the newest. m_desc points into
 * m_points, so the array must not be resized after Setup.
 */
#include "Engine/world/VFXRibbonElement.h"

#include "Engine/model/QuaternionMath.h"
#include "Engine/world/VFXRenderer.h"
#include "renderer/Renderer.h"

#include <algorithm>
#include <cstring>

CZPH_VFXRibbonElement::~CZPH_VFXRibbonElement() {
    // Nothing to release unless Setup got as far as storing a renderer.
    if (!m_renderer) return;
    if (m_shader) m_renderer->UserShaders().Release(m_shader);
    ClearMaterialTextures(m_renderer, &m_textures);
}

bool CZPH_VFXRibbonElement::Setup(const CZPH_VFXElementRecord& record, const CZPH_VFXSources& sources) {
    if (!CZPH_VFXElement::Setup(record, sources) || !sources.renderer || !sources.renderer->Renderer()) return false;
    // The renderer is stored before anything can fail, so the destructor cleans up after a partly
    // done Setup.
    m_renderer = sources.renderer->Renderer();
    if (SetMaterialTexture(m_renderer, &m_textures, record.sheet.texture.c_str(), 0, 255, 0) != plat::S_OK) return false;
    m_textures.count = 1;
    if (!record.sheet.shader.empty()) {
        m_shader = m_renderer->UserShaders().Get(record.sheet.shader.c_str());
        if (!m_shader) return false;
    }
    m_halfWidth = record.halfWidth;
    m_interval = record.interval;
    // The record's segment count is capped at kMaxPoolSize.
    m_segments = static_cast<int32_t>(std::min(record.segments, CZPH_VFXFile::kMaxPoolSize));
    // Across the ribbon v is fixed: the p1 side x - 0.5, the p2 side x, x being 1 for the texture's second half.
    const float x = record.textureHalf ? 1.0f : 0.5f;
    // Even indices are p1 edges and odd indices are p2 edges.
    m_points.assign(2 * static_cast<size_t>(m_segments), PlainVertex{});
    for (size_t i = 0; i < m_points.size(); ++i) {
        PlainVertex& v = m_points[i];
        v.normal[0] = v.normal[1] = v.normal[2] = 1.0f;
        v.diffuse = 0xFFFFFFFFu;
        v.uv0[1] = i % 2 == 0 ? x - 0.5f : x;
    }
    m_live = 0;
    m_desc.primitiveType = plat::D3DPT_TRIANGLESTRIP;
    m_desc.fvf = PlainVertex::kFVF;
    m_desc.stride = PlainVertex::kStride;
    // assign above is the only resize, so this pointer stays valid for the element's life.
    m_desc.vertices = m_points.data();
    m_desc.stageShader = static_cast<uint16_t>(record.sheet.stage);
    m_desc.textures = m_textures;
    m_desc.userShader = m_shader;
    return true;
}

void CZPH_VFXRibbonElement::Reset() {
    CZPH_VFXElement::Reset();
    m_startTime = 0.0f;
    m_smoothed = 0.0f;
    m_live = 0;
}

void CZPH_VFXRibbonElement::CopyState(const CZPH_VFXElement& other) {
    CZPH_VFXElement::CopyState(other);
    // After the base copy the ribbon is shown again, whatever hidden state the base copied.
    m_hidden = false;
}

void CZPH_VFXRibbonElement::SetEdges(size_t point, const Vector3& p1, const Vector3& p2) {
    // Writes the Vector3's bytes into the vertex position arrays.
    std::memcpy(m_points[2 * point].position, &p1, sizeof p1);
    std::memcpy(m_points[2 * point + 1].position, &p2, sizeof p2);
}

Vector3 CZPH_VFXRibbonElement::Edge(size_t point, size_t side) const {
    const float* p = m_points[2 * point + side].position;
    return {p[0], p[1], p[2]};
}

void CZPH_VFXRibbonElement::Update(const CZPH_VFXState& fx, float tl, float tf) {
    UpdateWorldMatrix(fx, tl);
    // This is the time since the last sample. If tf is earlier than the last sample, ds becomes
    // 0.1, which is above the default 0.03 interval and so forces a sample.
    float ds = tf - m_startTime;
    if (ds < 0.0f) ds = 0.1f;
    CZPH_KeyBlend k;
    if (m_track.Evaluate(tl, k)) {
        m_colour = k.Colour(1, 2);
        // Key bit 0 hides the ribbon. Bit 1, below, drops every point at once.
        m_hidden = k.U(0) & 1;
        if (k.U(0) & 2) {                                      // cut: every point goes at once
            m_live = 0;
            m_desc.vertexCount = m_desc.primitiveCount = 0;
            return;
        }
    }
    // A restarting element stays hidden, but its points keep updating.
    if (m_restart) m_hidden = true;
    // With no segments there is no array to write into.
    if (m_segments == 0) return;

    // t is the world translation (row 3) and y is world row 1 scaled by halfWidth. With halfWidth
    // 2, origin 0 and row 1 equal to (0,1,0), p1 is (0,2,0) and p2 is (0,-2,0).
    const Vector3 t{m_world.m[3][0], m_world.m[3][1], m_world.m[3][2]};
    const Vector3 y{m_world.m[1][0] * m_halfWidth, m_world.m[1][1] * m_halfWidth, m_world.m[1][2] * m_halfWidth};
    const Vector3 p1{t.x + y.x, t.y + y.y, t.z + y.z}, p2{t.x - y.x, t.y - y.y, t.z - y.z};
    // d2 is the squared move of the p1 edge since point 1. It is 1000 while fewer than two points
    // live, so neither shrink test below can fire.
    float d2 = 1000.0f;
    if (m_live >= 2) {
        const Vector3 e = Edge(1, 0);
        d2 = (p1.x - e.x) * (p1.x - e.x) + (p1.y - e.y) * (p1.y - e.y) + (p1.z - e.z) * (p1.z - e.z);
    }
    if (ds > m_interval) {
        // Grows by one per sample, never past m_segments.
        m_live = std::min(m_live + 1, m_segments);
        // Pair 1 is copied to 2 before pair 0 is copied to 1, so pair 1 is read before it is
        // overwritten. Indices at or past m_segments are skipped.
        if (m_live <= 3) {
            // Until four points exist the samples only spread; the sampling time waits.
            for (size_t to : {size_t{2}, size_t{1}})
                if (to < static_cast<size_t>(m_segments))
                    std::memcpy(&m_points[2 * to], &m_points[2 * (to - 1)], 2 * sizeof(PlainVertex));
        } else {
            // The ranges overlap, hence memmove. Every pair moves one slot older and the oldest
            // pair falls off the end.
            std::memmove(&m_points[2], &m_points[0], (m_points.size() - 2) * sizeof(PlainVertex));
            m_startTime = tf;
            SetEdges(0, p1, p2);
            for (size_t side = 0; side < 2; ++side) {
                BezierControl curve;
                // The curve is read from points 0..3 before points 1 and 2 are replaced with its
                // values at 0.25 and 0.5.
                for (size_t i = 0; i < 4; ++i) curve.p[i] = Edge(i, side);
                Vector3 b;
                std::memcpy(m_points[2 + side].position, &Vector3BezierCubic(b, curve, 0.25f), sizeof b);
                std::memcpy(m_points[4 + side].position, &Vector3BezierCubic(b, curve, 0.5f), sizeof b);
            }
        }
    }
    // The newest pair follows the element every frame, not only at samples.
    SetEdges(0, p1, p2);

    // m_smoothed averages the new d2 with its old value, so one large jump does not end shrinking
    // at once.
    m_smoothed = (d2 + m_smoothed) * 0.5f;
    // Shrinking is fast when nearly still (d2 under 0.3) and slower when the average is small. For
    // example, live 12 with d2 0.1 drops to 4.
    if (d2 < 0.3f)
        m_live -= m_live < 10 ? 1 : 8;
    else if (m_smoothed < 2.5f)
        m_live -= m_live < 4 ? 1 : 2;

    // Once no points remain, nothing is drawn until sampling builds them up again.
    if (m_live <= 0) {
        m_live = 0;
        m_desc.vertexCount = m_desc.primitiveCount = 0;
        return;
    }
    if (m_hidden) {
        m_desc.vertexCount = m_desc.primitiveCount = 0;
        return;
    }
    const auto live = static_cast<size_t>(m_live);
    for (size_t i = 0; i < live; ++i) {
        // With live 1 the old u is kept. Otherwise u runs i/(live-1) with the last point pinned at
        // 0.95. For example, live 5 gives 0, 0.25, 0.5, 0.75, 0.95.
        const float u = live == 1 ? m_points[2 * i].uv0[0] : i + 1 < live ? static_cast<float>(i) / (live - 1) : 0.95f;
        for (size_t side = 0; side < 2; ++side) {
            m_points[2 * i + side].uv0[0] = u;
            m_points[2 * i + side].diffuse = m_colour;
        }
    }
    m_desc.centre = Edge(0, 0);
    // A strip of live pairs has 2*live vertices and 2*live-2 triangles. For example, 5 pairs give
    // 10 and 8.
    m_desc.vertexCount = 2 * static_cast<uint32_t>(m_live);
    m_desc.primitiveCount = 2 * static_cast<uint32_t>(m_live) - 2;
}

void CZPH_VFXRibbonElement::Render(CZPH_VFXRenderer&, int32_t) {
    // At least two pairs (four vertices) are needed before anything is queued.
    if (m_desc.vertexCount <= 2 || !m_renderer) return;
    // Identity, because the points were built in world space.
    m_renderer->PushMatrix(Matrix4(true));
    m_renderer->QueueScreenItem(&m_desc);
}
