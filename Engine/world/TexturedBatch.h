#pragma once
#include "Engine/scene/QuadBatch.h"
#include "renderer/Renderer.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

// A quad's alpha (0 to 1) as its colour byte: held to the range first, so NaN and values outside give no
// undefined conversion.
inline uint32_t AlphaByte(float alpha) {
    if (!(alpha > 0.0f)) return 0;
    return alpha >= 1.0f ? 255u : static_cast<uint32_t>(alpha * 255.0f);
}

// What both batch kinds share: texture, shader and stage, a fixed room for quads of their vertex kind,
// the index table of two triangles per quad, and one draw description queued per frame.
template <class Vertex>
class CZPH_TexturedBatch : public CZPH_QuadBatch {
public:
    static_assert(sizeof(Vertex) == 36, "the device reads 36-byte vertices");

    ~CZPH_TexturedBatch() override { Release(); }

    void SetRenderer(CZPH_Renderer* renderer) { m_renderer = renderer; }

    // Creation of either kind: arrays for the capacity, then the texture and the shader from the renderer's
    // caches; E_FAIL when either cannot be had (what was had stays held until Release).
    plat::HRESULT Create(const char* texture, const char* shader, uint32_t stage, uint32_t capacity) override {
        FreeArrays();
        m_capacity = capacity;
        m_quads.assign(static_cast<size_t>(capacity) * 4, Vertex{});
        m_indices.assign(static_cast<size_t>(capacity) * 6, 0);
        m_desc = DrawDesc{};
        m_desc.stageShader = static_cast<uint16_t>(stage);
        if (!m_renderer || !texture) return plat::E_FAIL;
        m_texture = m_renderer->TextureManager().GetTexture(texture, 5, 255, 0, 0);
        if (!m_texture) return plat::E_FAIL;
        std::strncpy(m_texture->name, texture, sizeof m_texture->name - 1);
        if (shader && *shader) {
            m_shader = m_renderer->UserShaders().Get(shader);
            if (!m_shader) return plat::E_FAIL;
        }
        for (uint32_t k = 0; k < capacity; ++k) {
            const uint16_t v = static_cast<uint16_t>(4 * k);
            const uint16_t quad[6] = {v, static_cast<uint16_t>(v + 1), static_cast<uint16_t>(v + 3),
                                      static_cast<uint16_t>(v + 1), static_cast<uint16_t>(v + 2),
                                      static_cast<uint16_t>(v + 3)};
            std::memcpy(&m_indices[6 * static_cast<size_t>(k)], quad, sizeof quad);
            InitQuad(&m_quads[4 * static_cast<size_t>(k)]);
        }
        m_desc.primitiveType = plat::D3DPT_TRIANGLELIST;
        m_desc.vertices = m_quads.data();
        m_desc.indices = m_indices.data();
        m_desc.stride = sizeof(Vertex);
        m_desc.textures.textures[0] = m_texture;
        m_desc.textures.count = 1;
        m_desc.userShader = m_shader;
        InitDesc(m_desc);
        return plat::S_OK;
    }

    void Release() override {
        FreeArrays();
        if (m_renderer) {
            if (m_texture) m_renderer->TextureManager().Release(m_texture);
            if (m_shader) m_renderer->UserShaders().Release(m_shader);
        }
        m_texture = nullptr;
        m_shader = nullptr;
        m_desc = DrawDesc{};
    }

    const char* TextureName() const override { return m_texture ? m_texture->name : ""; }
    const char* ShaderName() const override { return m_shader ? m_shader->fileName.c_str() : ""; }
    const CZPH_UserShader* Shader() const { return m_shader; }

    void Clear() override { m_count = 0; }
    uint32_t Count() const { return m_count; }
    uint32_t Capacity() const { return m_capacity; }
    bool Full() const { return m_count >= m_capacity; }
    const Vertex* Quad(uint32_t k) const { return &m_quads[4 * static_cast<size_t>(k)]; }

protected:
    virtual void InitQuad(Vertex* quad) = 0;
    virtual void InitDesc(DrawDesc& desc) = 0;

    Vertex* NextQuad() { return &m_quads[4 * static_cast<size_t>(m_count)]; }
    Vertex* QuadData(uint32_t k) { return &m_quads[4 * static_cast<size_t>(k)]; }

    // The counts of this frame's quads and the camera position, then the item with the current context.
    void Queue() {
        m_desc.vertexCount = 4 * m_count;
        m_desc.indexCount = 6 * m_count;
        m_desc.primitiveCount = 2 * m_count;
        m_desc.centre = m_renderer->CameraPosition();
        m_renderer->QueueScreenItem(&m_desc);
    }

    CZPH_Renderer* m_renderer = nullptr;
    uint32_t m_count = 0;

private:
    void FreeArrays() {
        m_quads.clear();
        m_quads.shrink_to_fit();
        m_indices.clear();
        m_indices.shrink_to_fit();
        m_count = 0;
        m_capacity = 0;
    }

    CZPH_Texture* m_texture = nullptr;
    CZPH_UserShader* m_shader = nullptr;
    std::vector<Vertex> m_quads;
    std::vector<uint16_t> m_indices;
    uint32_t m_capacity = 0;
    DrawDesc m_desc;
};
