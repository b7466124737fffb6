/*
 * Checks that BeginFrame resets per-frame renderer state. The world and texture stacks go back to
 * a single base entry, the effect and vertex-shader parameter stacks and the screen queue are
 * emptied, the context's material, vertex-shader and pixel-effect overrides are cleared, and the
 * projection level goes back to kNoLevel. The texture factor is left as it was, and the back
 * buffer is cleared only when clear flags are passed.
 */
#include "tests/renderer/device/TextureFixture.h"

using namespace plat;

using BeginFrameTest = TextureTest;

TEST_F(BeginFrameTest, StartsFromTheBaseMatricesWithNothingQueued) {
    Start(true, 2);
    // The 4 in m[3][1] marks a pushed matrix, since the base matrices hold 0 there and 1 on the
    // diagonal, as the checks after BeginFrame expect.
    Matrix4 moved(true);
    moved.m[3][1] = 4;
    m_renderer->PushMatrix(moved);
    m_renderer->PushMatrix(moved);
    m_renderer->TextureStack(3).Push(moved);
    m_renderer->EffectParameters().Push(ParameterRecord{});
    m_renderer->VertexShaderParameters().Push(ParameterRecord{});
    const D3DMATERIAL9 material{};
    DrawContext& context = m_renderer->Context();
    context.overrideMaterial = &material;
    context.vertexShader = 1;
    context.pixelEffect = 1;
    context.textureFactor = 0x12345678;
    DrawDesc desc;
    m_renderer->QueueScreenItem(&desc);
    ASSERT_EQ(m_renderer->StateCache().SetProjectionLevel(2), D3D_OK);

    // Two pushes put three entries on the world stack, so a Count of 1 afterwards shows the stack
    // was cut back to its base and not just popped once.
    m_renderer->BeginFrame(0xFF00FF00, D3DCLEAR_TARGET);
    EXPECT_EQ(m_renderer->WorldStack().Count(), 1u);
    EXPECT_FLOAT_EQ(m_renderer->WorldStack().Top()->m[3][1], 0);
    for (int32_t stage = 0; stage < CZPH_Renderer::kTextureStacks; ++stage) {
        ASSERT_EQ(m_renderer->TextureStack(stage).Count(), 1u);
        EXPECT_FLOAT_EQ(m_renderer->TextureStack(stage).Top()->m[3][1], 0);
        EXPECT_FLOAT_EQ(m_renderer->TextureStack(stage).Top()->m[1][1], 1);
    }
    EXPECT_EQ(m_renderer->EffectParameters().Count(), 0u);
    EXPECT_EQ(m_renderer->VertexShaderParameters().Count(), 0u);
    EXPECT_EQ(context.overrideMaterial, nullptr);
    EXPECT_EQ(context.vertexShader, 0);
    EXPECT_EQ(context.pixelEffect, 0);
    EXPECT_EQ(context.textureFactor, 0x12345678u);   // producers set it before queueing
    EXPECT_EQ(m_renderer->ScreenItemCount(), 0u);
    EXPECT_EQ(m_renderer->StateCache().ProjectionLevel(), CZPH_RenderStateCache::kNoLevel);
    // The clear colour 0xFF00FF00 masked to its low 24 bits is 0x00FF00, pure green.
    EXPECT_EQ(BackBufferPixel(10, 10) & 0xFFFFFF, 0x00FF00u);

    m_renderer->BeginFrame(0xFFFF0000, 0);   // no flags: no clear
    // The pixel stays green from the first clear, so a zero flag word skips the red clear
    // entirely.
    EXPECT_EQ(BackBufferPixel(10, 10) & 0xFFFFFF, 0x00FF00u);
}
