/*
 * Fills a textured batch with camera-facing quads and draws them under the world matrix each mode
 * needs. Every quad starts as four white corners of size 1 with the billboard material; the Add
 * methods set position, coordinates and alpha, either already turned to the camera on the
 * processor or left at the centre for the vertex shader to expand, and Draw picks the matrix and
 * shader to suit.
 */
#include "Engine/world/BillboardBatch.h"

namespace {

const plat::D3DMATERIAL9 kBillboardMaterial = {
    {0.7f, 0.7f, 0.7f, 1.0f}, {0.7f, 0.7f, 0.7f, 1.0f}, {0.1f, 0.1f, 0.1f, 1.0f}, {0.05f, 0.05f, 0.05f, 1.0f}, 0.0f};

} // namespace

void CZPH_BillboardBatch::InitQuad(CZPH_BillboardVertex* quad) {
    // In the order of the frame corners (right-top, right-bottom, left-bottom, left-top), so the vertex
    // shader expands each vertex to where the processor path puts it, and the texture shows the same way up.
    static constexpr float kCorners[4][2] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
    for (int i = 0; i < 4; ++i) {
        quad[i].colour = 0xFFFFFFFFu;
        quad[i].cornerX = kCorners[i][0];
        quad[i].cornerY = kCorners[i][1];
        quad[i].size = 1.0f;
    }
}

void CZPH_BillboardBatch::InitDesc(DrawDesc& desc) {
    desc.fvf = kFormat;
    desc.material = &kBillboardMaterial;
}

void CZPH_BillboardBatch::Put(CZPH_BillboardVertex& v, float x, float y, float z, const float (&uv)[2],
                              uint32_t alpha) {
    v.x = x;
    v.y = y;
    v.z = z;
    v.u = uv[0];
    v.v = uv[1];
    // RGB stays InitQuad's white; only the low byte of alpha survives the shift into the top byte.
    v.colour = (v.colour & 0x00FFFFFFu) | alpha << 24;
}

void CZPH_BillboardBatch::AddWorldQuad(const Vector3& c, const CZPH_FrameCorners& corners, float h, float alpha) {
    if (Full()) return;
    // The camera's right axis in the world, as it is (not normalised).
    const Matrix4& camera = m_renderer->ViewInverse();
    // Scaled by h: with axis (1, 0, 0), h 2 and c at the origin, q[0] lands at (2, 2, 0) and q[2]
    // at (-2, -2, 0).
    const float rx = camera.m[0][0] * h, rz = camera.m[0][2] * h;
    const uint32_t a = AlphaByte(alpha);
    CZPH_BillboardVertex* q = NextQuad();
    Put(q[0], c.x + rx, c.y + h, c.z + rz, corners.uv[0], a);
    Put(q[1], c.x + rx, c.y - h, c.z + rz, corners.uv[1], a);
    Put(q[2], c.x - rx, c.y - h, c.z - rz, corners.uv[2], a);
    Put(q[3], c.x - rx, c.y + h, c.z - rz, corners.uv[3], a);
    ++m_count;
}

void CZPH_BillboardBatch::AddBillboard(const Vector3& c, const CZPH_FrameCorners& corners, float s, float alpha) {
    if (Full()) return;
    const uint32_t a = AlphaByte(alpha);
    CZPH_BillboardVertex* q = NextQuad();
    if (m_renderer->RenderFlags() & kRenderNoVertexShader) {
        Vector3 v;
        // Without a vertex shader the corners are offset in view space, which is why Draw pushes
        // the view inverse in that mode.
        Vector3TransformPoint(v, m_renderer->ViewMatrix(), c);
        Put(q[0], v.x + s, v.y + s, v.z, corners.uv[0], a);
        Put(q[1], v.x + s, v.y - s, v.z, corners.uv[1], a);
        Put(q[2], v.x - s, v.y - s, v.z, corners.uv[2], a);
        Put(q[3], v.x - s, v.y + s, v.z, corners.uv[3], a);
    } else {
        for (int i = 0; i < 4; ++i) {
            // All four vertices stay at the centre; the billboard vertex shader moves each by its
            // corner times size.
            Put(q[i], c.x, c.y, c.z, corners.uv[i], a);
            q[i].size = s;
        }
    }
    ++m_count;
}

void CZPH_BillboardBatch::Draw() {
    if (m_count == 0) return;
    if (m_cameraSpace) {
        m_renderer->PushMatrix(Matrix4(true));
        Queue();
    } else if (m_renderer->RenderFlags() & kRenderNoVertexShader) {
        m_renderer->PushMatrix(m_renderer->ViewInverse());
        Queue();
    } else {
        m_renderer->PushMatrix(Matrix4(true));
        DrawContext& context = m_renderer->Context();
        context.vertexShader = 2;
        m_renderer->VertexShaderParameters().Push(ParameterRecord{});
        Queue();
        // Reset after queuing so that items queued later do not run with the billboard shader.
        context.vertexShader = 0;
    }
}
