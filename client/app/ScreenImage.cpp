/*
 * Draws one textured quad in screen coordinates through the renderer. Load takes a material
 * texture and an optional user shader, and Release gives both back. SetRect and SetRectXYWH set
 * the rectangle and rebuild the full quad. SetFill shows a fraction of it, horizontally from the
 * left or vertically from the bottom. Draw queues the description only while an image is loaded.
 */
#include "client/app/ScreenImage.h"

#include "renderer/Renderer.h"

#include <algorithm>

CMVL_ScreenImage::CMVL_ScreenImage() {
    for (Vertex& v : m_vertices) v = Vertex{0.0f, 0.0f, 0.0f, 1.0f, 0xFFFFFFFFu, 0.0f, 0.0f};
    DescribeQuad(m_desc, m_vertices, m_indices);
}

void CMVL_ScreenImage::DescribeQuad(DrawDesc& desc, Vertex* vertices, uint16_t* indices) {
    // Two triangles, 0-3-2 and 0-2-1, which share the diagonal from corner 0 to corner 2.
    static constexpr uint16_t kIndices[6] = {0, 3, 2, 0, 2, 1};
    std::copy(kIndices, kIndices + 6, indices);
    // The whole description is cleared, so callers set shaders and textures after this.
    desc = DrawDesc{};
    desc.primitiveType = plat::D3DPT_TRIANGLELIST;
    desc.vertices = vertices;
    desc.indices = indices;
    desc.vertexCount = 4;
    desc.indexCount = 6;
    desc.primitiveCount = 2;
    desc.fvf = kFvf;
    desc.stride = sizeof(Vertex);
}

int32_t CMVL_ScreenImage::Load(CZPH_Renderer* renderer, const char* texture, const char* userShader, int32_t,
                               uint16_t stageShader) {
    // Releasing first lets a reload free the previous texture and shader; after a failed load
    // m_loaded stays 0 and Draw queues nothing.
    Release();
    m_desc.stageShader = stageShader;
    m_renderer = renderer;
    if (!renderer) return 0;
    if (plat::FAILED(SetMaterialTexture(renderer, &m_desc.textures, texture, 0, 255, 0))) return 0;
    m_desc.textures.count = 1;
    if (userShader && userShader[0]) m_userShader = renderer->UserShaders().Get(userShader);
    m_desc.userShader = m_userShader;
    m_loaded = 1;
    return 1;
}

void CMVL_ScreenImage::Release() {
    // Only a successful Load took the texture and shader, so only then are they given back.
    if (m_loaded && m_renderer) {
        ClearMaterialTextures(m_renderer, &m_desc.textures);
        if (m_userShader) m_renderer->UserShaders().Release(m_userShader);
    }
    m_userShader = nullptr;
    m_desc.userShader = nullptr;
    m_loaded = 0;
    m_renderer = nullptr;
}

void CMVL_ScreenImage::SetRectXYWH(int32_t x, int32_t y, int32_t width, int32_t height) {
    m_rect[0] = x;
    m_rect[1] = y;
    m_rect[2] = x + width;
    m_rect[3] = y + height;
    BuildQuad();
}

// The four values are left, top, right, bottom.
void CMVL_ScreenImage::SetRect(const int32_t* rect) {
    if (!rect) return;
    std::copy(rect, rect + 4, m_rect);
    BuildQuad();
}

void CMVL_ScreenImage::BuildQuad() {
    SetFill(1.0f, 1, 0);
}

void CMVL_ScreenImage::SetFill(float fraction, int32_t stretch, int32_t vertical) {
    const float f = std::clamp(fraction, 0.0f, 1.0f);
    const float g = stretch ? 1.0f : f;
    const float left = static_cast<float>(m_rect[0]), top = static_cast<float>(m_rect[1]);
    const float right = static_cast<float>(m_rect[2]), bottom = static_cast<float>(m_rect[3]);
    Vertex* v = m_vertices;
    if (!vertical) {
        // For example, with x from 100 to 300 and fraction 0.25 the edge is at 150; without
        // stretch, u is 0.25 there and the left quarter of the image shows uncut, while with
        // stretch the whole image is squeezed in.
        const float edge = left + f * (right - left);
        v[0].x = v[1].x = left;
        v[2].x = v[3].x = edge;
        v[0].y = v[3].y = top;
        v[1].y = v[2].y = bottom;
        v[0].u = 0.0f; v[0].v = 0.0f;
        v[1].u = 0.0f; v[1].v = 1.0f;
        v[2].u = g;    v[2].v = 1.0f;
        v[3].u = g;    v[3].v = 0.0f;
    } else {
        // Fills upward from the bottom: with y from 0 to 200 and fraction 0.25 the edge is at 150,
        // and without stretch v runs from 0.75 to 1, showing the image's bottom quarter.
        const float edge = top + (1.0f - f) * (bottom - top);
        v[0].x = v[1].x = left;
        v[2].x = v[3].x = right;
        v[1].y = v[2].y = bottom;
        v[0].y = v[3].y = edge;
        v[0].u = 0.0f; v[0].v = 1.0f - g;
        v[1].u = 0.0f; v[1].v = 1.0f;
        v[2].u = 1.0f; v[2].v = 1.0f;
        v[3].u = 1.0f; v[3].v = 1.0f - g;
    }
}

void CMVL_ScreenImage::Draw(int32_t) {
    if (m_loaded && m_renderer) m_renderer->QueueScreenItem(&m_desc);
}
