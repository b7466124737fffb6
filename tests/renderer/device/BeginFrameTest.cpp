#include "tests/renderer/device/TextureFixture.h"
#include <cstring>

using namespace plat;

class BeginFrameTest : public TextureTest {
protected:
    // The 32-bit pixel of the back buffer at (x, y).
    uint32_t BackBufferPixel(UINT x, UINT y) {
        IDirect3DDevice9* device = m_renderer->Device();
        IDirect3DSurface9* back = nullptr;
        device->GetRenderTarget(0, &back);
        D3DSURFACE_DESC desc;
        back->GetDesc(&desc);
        IDirect3DSurface9* copy = nullptr;
        EXPECT_EQ(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr), D3D_OK);
        EXPECT_EQ(device->GetRenderTargetData(back, copy), D3D_OK);
        D3DLOCKED_RECT lr;
        copy->LockRect(&lr, nullptr, D3DLOCK_READONLY);
        uint32_t v = 0;
        std::memcpy(&v, static_cast<const uint8_t*>(lr.pBits) + y * static_cast<UINT>(lr.Pitch) + x * 4, 4);
        copy->UnlockRect();
        copy->Release();
        back->Release();
        return v;
    }
};

TEST_F(BeginFrameTest, StartsFromTheBaseMatricesWithNothingQueued) {
    Start(true, 2);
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
    EXPECT_EQ(BackBufferPixel(10, 10) & 0xFFFFFF, 0x00FF00u);

    m_renderer->BeginFrame(0xFFFF0000, 0);   // no flags: no clear
    EXPECT_EQ(BackBufferPixel(10, 10) & 0xFFFFFF, 0x00FF00u);
}
