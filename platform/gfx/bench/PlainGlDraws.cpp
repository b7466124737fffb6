#include "platform/gfx/bench/PlainGlDraws.h"
#include "platform/gfx/DeviceImpl.h"

namespace plat::gfx {

namespace {
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec4 aDiffuse;
layout(location = 4) in vec2 aTex;
uniform mat4 uWorld;
out vec4 vDiffuse;
out vec2 vTex;
void main() { gl_Position = uWorld * vec4(aPos, 1.0); vDiffuse = aDiffuse; vTex = aTex; }
)";
const char* kFragment = R"(#version 330 core
uniform sampler2D uSampler;
in vec4 vDiffuse;
in vec2 vTex;
out vec4 fragColor;
void main() { fragColor = texture(uSampler, vTex) * vDiffuse; }
)";
} // namespace

PlainGlDraws::PlainGlDraws(IDirect3DDevice9* device) : m_device(device) {
    DeviceImpl* d = device->Impl();
    d->MakeCurrent();
    m_program = BuildProgram(kVertex, kFragment);
    m_worldLoc = GLF(GetUniformLocation)(m_program, "uWorld");
    struct V { float x, y, z; uint32_t c; float u, v; };
    std::vector<V> quads;
    for (int q = 0; q < 16; ++q) {
        const float x = -1 + (q % 4) * 0.5f, y = -1 + (q / 4) * 0.5f;
        quads.push_back({x, y, 0.5f, 0xFFFFFFFF, 0, 0});
        quads.push_back({x + 0.4f, y, 0.5f, 0xFFFFFFFF, 1, 0});
        quads.push_back({x, y + 0.4f, 0.5f, 0xFFFFFFFF, 0, 1});
        quads.push_back({x + 0.4f, y + 0.4f, 0.5f, 0xFFFFFFFF, 1, 1});
    }
    GLF(GenVertexArrays)(1, &m_vao);
    GLF(BindVertexArray)(m_vao);
    GLF(GenBuffers)(1, &m_buffer);
    GLF(BindBuffer)(GL_ARRAY_BUFFER, m_buffer);
    GLF(BufferData)(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads.size() * sizeof(V)), quads.data(), GL_STATIC_DRAW);
    GLF(EnableVertexAttribArray)(0);
    GLF(VertexAttribPointer)(0, 3, GL_FLOAT, GL_FALSE, sizeof(V), nullptr);
    GLF(EnableVertexAttribArray)(2);
    GLF(VertexAttribPointer)(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(V), reinterpret_cast<void*>(12));
    GLF(EnableVertexAttribArray)(4);
    GLF(VertexAttribPointer)(4, 2, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(16));
    GLF(GenTextures)(2, m_textures);
    for (int i = 0; i < 2; ++i) {
        const uint32_t px[4] = {0xFFFF0000u >> i, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
        GLF(BindTexture)(GL_TEXTURE_2D, m_textures[i]);
        GLF(TexParameteri)(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        GLF(TexParameteri)(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        GLF(TexImage2D)(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_BGRA, GL_UNSIGNED_BYTE, px);
    }
    GLF(BindVertexArray)(d->vao);
    d->gl = GlStateCache{};
    d->gl.vao = d->vao;
    d->rasterDirty = true;
}

PlainGlDraws::~PlainGlDraws() {
    DeviceImpl* d = m_device->Impl();
    d->MakeCurrent();
    GLF(DeleteTextures)(2, m_textures);
    GLF(DeleteBuffers)(1, &m_buffer);
    GLF(DeleteVertexArrays)(1, &m_vao);
    GLF(DeleteProgram)(m_program);
}

void PlainGlDraws::Frame(int draws) {
    DeviceImpl* d = m_device->Impl();
    d->MakeCurrent();
    GLF(BindFramebuffer)(GL_FRAMEBUFFER, d->FramebufferFor(d->backBuffer->Store(), 0, 0, nullptr));
    GLF(Viewport)(0, 0, static_cast<GLsizei>(d->params.BackBufferWidth), static_cast<GLsizei>(d->params.BackBufferHeight));
    GLF(UseProgram)(m_program);
    GLF(BindVertexArray)(m_vao);
    GLF(ActiveTexture)(GL_TEXTURE0);
    GLF(BlendFuncSeparate)(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int i = 0; i < draws; ++i) {
        GLF(BindTexture)(GL_TEXTURE_2D, m_textures[i % 2]);
        if (i % 3 == 0) GLF(Enable)(GL_BLEND); else GLF(Disable)(GL_BLEND);
        world[12] = static_cast<float>(i % 4) * 0.01f;
        GLF(UniformMatrix4fv)(m_worldLoc, 1, GL_FALSE, world);
        GLF(DrawArrays)(GL_TRIANGLE_STRIP, (i % 16) * 4, 4);
    }
    GLF(Finish)();
    GLF(BindVertexArray)(d->vao);
    d->gl = GlStateCache{};
    d->gl.vao = d->vao;
    d->rasterDirty = true;
}

} // namespace plat::gfx
