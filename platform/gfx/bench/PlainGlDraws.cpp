/*
 * Draws the scene of QuadScene.h with direct OpenGL calls into the framebuffer the device gives
 * for its back buffer, so the image can be compared with the device's and the cost set against it.
 * The constructor builds the program, vertex array and textures once, Frame sets the fixed state
 * and then issues kDraws draws with one uniform upload each, and the destructor deletes the
 * objects. Each of the three makes the device's context current first and ends by telling the
 * device to forget its cached GL state, because these calls change bindings behind its back.
 */
#include "platform/gfx/bench/PlainGlDraws.h"
#include "platform/gfx/DeviceImpl.h"
#include "platform/gfx/bench/QuadScene.h"
#include <cstring>

namespace plat::gfx {

namespace {

// The device's targets hold rows top first and put pixel centres half a pixel off, so the same vertices land
// on the same pixels only with the same flip and shift.
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec4 aDiffuse;
layout(location = 4) in vec2 aTex;
uniform vec4 uDraw[5];
out vec4 vDiffuse;
out vec2 vTex;
flat out float vLayer;
void main() {
    vec4 p = mat4(uDraw[0], uDraw[1], uDraw[2], uDraw[3]) * vec4(aPos, 1.0);
    gl_Position = vec4(p.x + p.w / 256.0, -p.y + p.w / 256.0, 2.0 * p.z - p.w, p.w);
    vDiffuse = aDiffuse;
    vTex = aTex;
    vLayer = uDraw[4].x;
}
)";
// In the vertex shader, w/256 is half a pixel because one pixel of the 256-wide target spans 2/256
// in clip units, and 2z - w takes depth from the device's 0..1 to OpenGL's -1..1; this fragment
// stage picks the array layer from the flat vLayer.
const char* kArrayFragment = R"(#version 330 core
uniform sampler2DArray uTextures;
in vec4 vDiffuse;
in vec2 vTex;
flat in float vLayer;
out vec4 fragColor;
void main() { fragColor = texture(uTextures, vec3(vTex, vLayer)) * vDiffuse; }
)";
const char* kBoundFragment = R"(#version 330 core
uniform sampler2D uTexture;
in vec4 vDiffuse;
in vec2 vTex;
out vec4 fragColor;
void main() { fragColor = texture(uTexture, vTex) * vDiffuse; }
)";

GLenum TargetOf(PlainGlDraws::TextureChoice choice) {
    return choice == PlainGlDraws::TextureChoice::ArrayLayer ? GL_TEXTURE_2D_ARRAY : GL_TEXTURE_2D;
}

// One level and nearest filtering in both directions: each 2x2 texel covers whole pixels, and the
// texture is complete without mipmaps, which the default minifying filter would require.
void PointSampled(GLenum target) {
    GLF(TexParameteri)(target, GL_TEXTURE_MAX_LEVEL, 0);
    GLF(TexParameteri)(target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    GLF(TexParameteri)(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

// What the layer believes OpenGL holds is no longer true once these calls ran.
void HandBackToDevice(DeviceImpl* d) { d->ForgetGlState(); }

} // namespace

PlainGlDraws::PlainGlDraws(IDirect3DDevice9* device, TextureChoice choice)
    : m_device(device), m_choice(choice), m_image(static_cast<size_t>(bench::kTarget) * bench::kTarget) {
    DeviceImpl* d = device->Impl();
    d->MakeCurrent();
    // Both choices share the vertex shader; only the fragment stage differs, sampling an array
    // layer or a plain 2D texture.
    m_program = BuildProgram(kVertex, choice == TextureChoice::ArrayLayer ? kArrayFragment : kBoundFragment);
    m_drawLoc = GLF(GetUniformLocation)(m_program, "uDraw");
    // Frame draws into this framebuffer, the one the device gives for its back buffer's store, so
    // both sides fill the same target.
    m_fbo = d->FramebufferFor(d->backBuffer->Store(), 0, 0, nullptr);
    const auto quads = bench::QuadVertices();
    using V = bench::QuadVertex;
    GLF(GenVertexArrays)(1, &m_vao);
    GLF(BindVertexArray)(m_vao);
    GLF(GenBuffers)(1, &m_buffer);
    GLF(BindBuffer)(GL_ARRAY_BUFFER, m_buffer);
    // sizeof(quads) is the whole array: 64 vertices of 24 bytes (three floats, one colour word,
    // two floats), 1536 bytes.
    GLF(BufferData)(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(quads)), quads.data(), GL_STATIC_DRAW);
    GLF(EnableVertexAttribArray)(0);
    // Attribute locations 0, 2 and 4 match the layout qualifiers of kVertex.
    GLF(VertexAttribPointer)(0, 3, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(offsetof(V, x)));
    GLF(EnableVertexAttribArray)(2);
    // GL_BGRA as the size makes OpenGL read the four colour bytes in B, G, R, A order, which is
    // how a 0xAARRGGBB word lies in little-endian memory, and hands aDiffuse to the shader as RGBA
    // normalised to 0..1.
    GLF(VertexAttribPointer)(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(V), reinterpret_cast<void*>(offsetof(V, diffuse)));
    GLF(EnableVertexAttribArray)(4);
    GLF(VertexAttribPointer)(4, 2, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(offsetof(V, u)));
    GLF(ActiveTexture)(GL_TEXTURE0);
    if (choice == TextureChoice::ArrayLayer) {
        // Two 2x2 layers packed one after the other: layer i starts at texels + 4 * i.
        uint32_t texels[8];
        for (int i = 0; i < 2; ++i) {
            const auto px = bench::TexturePixels(i);
            std::memcpy(texels + i * 4, px.data(), sizeof(px));
        }
        GLF(GenTextures)(1, m_textures);
        GLF(BindTexture)(GL_TEXTURE_2D_ARRAY, m_textures[0]);
        PointSampled(GL_TEXTURE_2D_ARRAY);
        // A 2x2 texture with 2 layers; GL_BGRA with unsigned bytes takes the 0xAARRGGBB texels as
        // they are.
        GLF(TexImage3D)(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, 2, 2, 2, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels);
    } else {
        GLF(GenTextures)(2, m_textures);
        for (int i = 0; i < 2; ++i) {
            GLF(BindTexture)(GL_TEXTURE_2D, m_textures[i]);
            PointSampled(GL_TEXTURE_2D);
            GLF(TexImage2D)(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_BGRA, GL_UNSIGNED_BYTE, bench::TexturePixels(i).data());
        }
    }
    // Unit 0 is left with nothing bound, so the device does not meet this texture where it expects
    // its own.
    GLF(BindTexture)(TargetOf(choice), 0);
    HandBackToDevice(d);
}

PlainGlDraws::~PlainGlDraws() {
    DeviceImpl* d = m_device->Impl();
    d->MakeCurrent();
    // The array choice generated one name and left m_textures[1] at 0, so only one is deleted
    // then.
    GLF(DeleteTextures)(m_textures[1] ? 2 : 1, m_textures);
    GLF(DeleteBuffers)(1, &m_buffer);
    GLF(DeleteVertexArrays)(1, &m_vao);
    GLF(DeleteProgram)(m_program);
    HandBackToDevice(d);
}

void PlainGlDraws::Frame(bool readBack) {
    using namespace bench;
    DeviceImpl* d = m_device->Impl();
    d->MakeCurrent();
    // The frame's fixed state, set once: the layer may have left anything behind.
    GLF(BindFramebuffer)(GL_FRAMEBUFFER, m_fbo);
    GLF(Viewport)(0, 0, kTarget, kTarget);
    GLF(Disable)(GL_SCISSOR_TEST);
    GLF(Disable)(GL_DEPTH_TEST);
    GLF(Disable)(GL_CULL_FACE);
    GLF(ColorMask)(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Unpacks 0xAARRGGBB: for kClearColour 0xFF203040 that is red 0x20/255 ≈ 0.125, green 0x30/255
    // ≈ 0.188, blue 0x40/255 ≈ 0.251 and alpha 1.0.
    GLF(ClearColor)(static_cast<float>((kClearColour >> 16) & 0xFF) / 255.0f,
                    static_cast<float>((kClearColour >> 8) & 0xFF) / 255.0f, static_cast<float>(kClearColour & 0xFF) / 255.0f,
                    static_cast<float>(kClearColour >> 24) / 255.0f);
    GLF(Clear)(GL_COLOR_BUFFER_BIT);
    GLF(UseProgram)(m_program);
    GLF(BindVertexArray)(m_vao);
    GLF(ActiveTexture)(GL_TEXTURE0);
    GLF(BindTexture)(TargetOf(m_choice), m_textures[0]);
    // Sampler 0 lets the texture's own nearest filtering apply instead of any sampler object the
    // device left on unit 0.
    GLF(BindSampler)(0, 0);
    // The blend function is set once; per draw only GL_BLEND is switched.
    GLF(BlendFuncSeparate)(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    GLF(BlendEquationSeparate)(GL_FUNC_ADD, GL_FUNC_ADD);
    GLF(Disable)(GL_BLEND);
    // blending and bound mirror what OpenGL now holds (blend off, m_textures[0] bound), so a call
    // is made only on a change. BlendsAt is true for draws 0, 3, 6, so draw 0 enables, draw 1
    // disables, draw 3 enables again; with Bind, TextureOf alternates, so draw 0 binds nothing,
    // draw 1 binds texture 1 and draw 2 texture 0.
    bool blending = false;
    int bound = 0;
    // Five vec4s: floats 0 to 15 the world matrix, float 16 the layer read as uDraw[4].x, the rest
    // left at zero.
    float draw[20] = {};
    for (int i = 0; i < kDraws; ++i) {
        if (BlendsAt(i) != blending) {
            blending = !blending;
            if (blending) GLF(Enable)(GL_BLEND); else GLF(Disable)(GL_BLEND);
        }
        if (m_choice == TextureChoice::Bind && TextureOf(i) != bound) {
            bound = TextureOf(i);
            GLF(BindTexture)(GL_TEXTURE_2D, m_textures[bound]);
        }
        const auto world = WorldOf(i);
        std::memcpy(draw, world.data(), sizeof(world));
        // Sent in both modes; the plain 2D fragment shader does not read it.
        draw[16] = static_cast<float>(TextureOf(i));
        GLF(Uniform4fv)(m_drawLoc, 5, draw);
        // Quad draw % 16, four vertices from its first: draw 17 draws vertices 4 to 7.
        GLF(DrawArrays)(GL_TRIANGLE_STRIP, FirstVertexOf(i), 4);
    }
    // ReadPixels starts at OpenGL's bottom row, which the y flip in kVertex filled with the
    // scene's top, so m_image holds rows top first as 0xAARRGGBB words.
    if (readBack) GLF(ReadPixels)(0, 0, kTarget, kTarget, GL_BGRA, GL_UNSIGNED_BYTE, m_image.data());
    HandBackToDevice(d);
}

} // namespace plat::gfx
