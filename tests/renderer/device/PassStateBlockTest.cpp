/*
 * Checks that PassStateBlock::Apply puts its settings on the device and records them as the state
 * cache's base values. Each table case fills a fresh block, applies it, and reads each expected
 * render state back from both the device and the cache. The cases show mode 0 leaves a setting
 * alone and mode 1 sets or enables it. Mode 2 disables an on/off setting and does nothing to a
 * value setting. Later tests cover lights, projection levels, vertex processing and the viewport.
 */
#include "renderer/PassStateBlock.h"
#include "tests/renderer/device/TextureFixture.h"
#include <bit>
#include <functional>

using namespace plat;

namespace {

// One render state and the value both the device and the cache must hold after Apply.
struct StateValue {
    D3DRENDERSTATETYPE state;
    DWORD value;
};

// Names a case, fills a block, and lists the render states that case must produce.
struct BlockCase {
    const char* what;
    std::function<void(PassStateBlock&)> fill;
    std::vector<StateValue> expected;
};

// Float render states such as fog start and end are passed as the raw bits of the float in a
// DWORD.
DWORD Bits(float f) { return std::bit_cast<DWORD>(f); }

} // namespace

class PassStateBlockTest : public TextureTest {
protected:
    void SetUp() override {
        TextureTest::SetUp();
        Start();
    }
    // v starts at 0, so a failed read returns 0.
    DWORD DeviceState(D3DRENDERSTATETYPE state) {
        DWORD v = 0;
        m_renderer->Device()->GetRenderState(state, &v);
        return v;
    }
    D3DMATRIX DeviceProjection() {
        D3DMATRIX m;
        m_renderer->Device()->GetTransform(D3DTS_PROJECTION, &m);
        return m;
    }
};

TEST_F(PassStateBlockTest, EachSettingFollowsItsMode) {
    // In the zeroed case, 3 is D3DCULL_CCW. Later, 4 is D3DCMP_LESSEQUAL, the value Z function
    // falls back to when its setting is skipped.
    const BlockCase cases[] = {
        {"zeroed block changes nothing", [](PassStateBlock&) {},
         {{D3DRS_LIGHTING, 0}, {D3DRS_ZENABLE, 1}, {D3DRS_FOGENABLE, 0}, {D3DRS_CULLMODE, 3}, {D3DRS_STENCILENABLE, 0}}},
        {"lighting on, ambient, fill, shade, cull",
         [](PassStateBlock& b) {
             b.lightingMode = 1;
             b.ambientMode = 1;
             b.ambient = 0xFF203040;
             b.fillMode = 1;
             b.fill = D3DFILL_WIREFRAME;
             b.shadeMode = 1;
             b.shade = D3DSHADE_FLAT;
             b.cullMode = 1;
             b.cull = D3DCULL_NONE;
         },
         {{D3DRS_LIGHTING, 1}, {D3DRS_AMBIENT, 0xFF203040}, {D3DRS_FILLMODE, D3DFILL_WIREFRAME}, {D3DRS_SHADEMODE, D3DSHADE_FLAT},
          {D3DRS_CULLMODE, D3DCULL_NONE}}},
        {"mode 2 of a value setting does nothing",
         [](PassStateBlock& b) {
             b.ambientMode = 2;
             b.ambient = 0xFF00FF00;
             // Mode 2 on a value setting neither sets the value nor touches the current one, so
             // ambient stays 0 and cull stays CCW.
             b.cullMode = 2;
             b.cull = D3DCULL_CW;
         },
         {{D3DRS_AMBIENT, 0}, {D3DRS_CULLMODE, 3}}},
        {"z on with write off and a function",
         [](PassStateBlock& b) {
             b.zMode = 1;
             // With z on, write mode 2 turns writing off.
             b.zWriteMode = 2;
             b.zFuncMode = 1;
             b.zFunc = D3DCMP_GREATER;
         },
         {{D3DRS_ZENABLE, 1}, {D3DRS_ZWRITEENABLE, 0}, {D3DRS_ZFUNC, D3DCMP_GREATER}}},
        {"z off ignores write and function",
         [](PassStateBlock& b) {
             // z mode 2 disables z and skips the write and function settings, so they keep their
             // earlier values 1 and LESSEQUAL.
             b.zMode = 2;
             b.zWriteMode = 2;
             b.zFuncMode = 1;
             b.zFunc = D3DCMP_NEVER;
         },
         {{D3DRS_ZENABLE, 0}, {D3DRS_ZWRITEENABLE, 1}, {D3DRS_ZFUNC, 4}}},
        {"fog with colour and range",
         [](PassStateBlock& b) {
             b.fogMode = 1;
             b.fogColourMode = 1;
             b.fogColour = 0xFF808080;
             // Range mode 1 brings the vertex mode, start, end and range-fog enable together.
             b.fogRangeMode = 1;
             b.fogVertexMode = D3DFOG_LINEAR;
             b.fogStart = 10;
             b.fogEnd = 200;
             b.fogDistance = 999;
         },
         {{D3DRS_FOGENABLE, 1}, {D3DRS_FOGCOLOR, 0xFF808080}, {D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR}, {D3DRS_FOGSTART, Bits(10)},
          {D3DRS_FOGEND, Bits(200)}, {D3DRS_RANGEFOGENABLE, 1}}},
        {"fog off leaves colour and range",
         [](PassStateBlock& b) {
             // With fog off, the colour and range settings are skipped, so colour and start keep
             // their values from before.
             b.fogMode = 2;
             b.fogColourMode = 1;
             b.fogColour = 0xFF808080;
             b.fogRangeMode = 1;
             b.fogStart = 10;
         },
         {{D3DRS_FOGENABLE, 0}, {D3DRS_FOGCOLOR, 0}, {D3DRS_FOGSTART, Bits(0)}}},
        {"stencil on with its seven states",
         [](PassStateBlock& b) {
             b.stencilMode = 1;
             b.stencilFail = D3DSTENCILOP_ZERO;
             b.stencilZFail = D3DSTENCILOP_REPLACE;
             b.stencilPass = D3DSTENCILOP_INCR;
             b.stencilFunc = D3DCMP_EQUAL;
             b.stencilRef = 3;
             b.stencilMask = 0x0F;
             b.stencilWriteMask = 0xF0;
         },
         {{D3DRS_STENCILENABLE, 1}, {D3DRS_STENCILFAIL, D3DSTENCILOP_ZERO}, {D3DRS_STENCILZFAIL, D3DSTENCILOP_REPLACE},
          {D3DRS_STENCILPASS, D3DSTENCILOP_INCR}, {D3DRS_STENCILFUNC, D3DCMP_EQUAL}, {D3DRS_STENCILREF, 3}, {D3DRS_STENCILMASK, 0x0F},
          {D3DRS_STENCILWRITEMASK, 0xF0}}},
        {"specular, vertex blend and indexed blend on",
         [](PassStateBlock& b) {
             b.specularMode = 1;
             b.vertexBlendMode = 1;
             b.vertexBlend = 2;   // two weights
             b.indexedVertexBlendMode = 1;
         },
         {{D3DRS_SPECULARENABLE, 1}, {D3DRS_VERTEXBLEND, 2u}, {D3DRS_INDEXEDVERTEXBLENDENABLE, 1}}},
    };
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Binding the cache again before each case gives every case the same starting device
        // state, which the zeroed case's expected values rely on.
        m_renderer->StateCache().Bind(m_renderer->Device());
        PassStateBlock block;
        c.fill(block);
        block.Apply(*m_renderer);
        for (const StateValue& v : c.expected) {
            EXPECT_EQ(DeviceState(v.state), v.value) << v.state;
            // Apply also records each value as the cache's base render state.
            EXPECT_EQ(m_renderer->StateCache().GetBaseRenderState(v.state), v.value) << v.state;   // now the base
        }
    }
}

TEST_F(PassStateBlockTest, LightsFollowTheirModesUnlessLightingIsOff) {
    CZPH_RenderStateCache& cache = m_renderer->StateCache();
    PassStateBlock block;
    block.lightModes[0] = 1;
    block.lights[0].Diffuse = {1, 0, 0, 1};
    block.lightModes[3] = 1;
    // Lighting mode 0 leaves the lighting state alone but still applies the lights by their modes.
    block.Apply(*m_renderer);   // lighting mode 0: the lights are applied too
    EXPECT_TRUE(cache.IsLightEnabled(0));
    EXPECT_TRUE(cache.IsLightEnabled(3));
    EXPECT_FLOAT_EQ(cache.Light(0).Diffuse.r, 1);
    BOOL on = FALSE;
    m_renderer->Device()->GetLightEnable(3, &on);
    EXPECT_TRUE(on);

    block.lightModes[3] = 2;
    block.lightingMode = 2;
    // Lighting mode 2 skips all lights, so light 3 stays enabled even though its mode is now 2.
    block.Apply(*m_renderer);   // lighting off: lights skipped
    EXPECT_TRUE(cache.IsLightEnabled(3));
    EXPECT_EQ(DeviceState(D3DRS_LIGHTING), 0u);

    block.lightingMode = 1;
    block.Apply(*m_renderer);
    // With lighting on again, light 3's mode 2 disables it.
    EXPECT_FALSE(cache.IsLightEnabled(3));
    EXPECT_EQ(DeviceState(D3DRS_LIGHTING), 1u);
}

TEST_F(PassStateBlockTest, ProjectionLevelsAboveNineOrNegativeMeanNine) {
    ASSERT_EQ(m_renderer->SetPerspective(1.0f, 1.0f, 1.0f, 100.0f), 0);
    CZPH_RenderStateCache& cache = m_renderer->StateCache();
    for (int32_t level : {3, 12, -1, 0}) {
        SCOPED_TRACE(level);
        PassStateBlock block;
        block.projectionLevel = level;
        block.Apply(*m_renderer);
        // Levels 0 to 9 are kept as given, and any level above 9 or below 0 becomes 9. The device
        // projection must match the cache's matrix for that level.
        const int32_t used = level == 3 ? 3 : level == 0 ? 0 : 9;
        EXPECT_EQ(cache.ProjectionLevel(), used);
        EXPECT_FLOAT_EQ(DeviceProjection().m[3][2], cache.Projection(used).m[3][2]);
    }
}

TEST_F(PassStateBlockTest, VertexProcessingAndViewport) {
    IDirect3DDevice9* device = m_renderer->Device();
    PassStateBlock block;
    block.vertexProcessingMode = 1;
    block.viewportMode = 1;
    // The fields are X, Y, width, height, min Z and max Z.
    block.viewport = {8, 4, 16, 12, 0.25f, 0.75f};
    block.Apply(*m_renderer);
    EXPECT_TRUE(device->GetSoftwareVertexProcessing());
    D3DVIEWPORT9 vp;
    device->GetViewport(&vp);
    EXPECT_EQ(vp.X, 8u);
    EXPECT_EQ(vp.Height, 12u);
    EXPECT_FLOAT_EQ(vp.MaxZ, 0.75f);

    block.vertexProcessingMode = 2;
    // Mode 2 uses the renderer's full-screen viewport, which is 64 x 48.
    block.viewportMode = 2;   // the renderer's full-screen viewport
    block.Apply(*m_renderer);
    EXPECT_FALSE(device->GetSoftwareVertexProcessing());
    device->GetViewport(&vp);
    EXPECT_EQ(vp.Width, 64u);
    EXPECT_EQ(vp.Height, 48u);

    // Drawing into a render target: the viewport stays the target's.
    IDirect3DTexture9* texture = nullptr;
    // A 32 x 32 render target shows that viewport mode 1 gives way to the bound target's own
    // viewport, starting at 0 and 32 wide.
    ASSERT_EQ(device->CreateTexture(32, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr), D3D_OK);
    IDirect3DSurface9* surface = nullptr;
    texture->GetSurfaceLevel(0, &surface);
    IDirect3DSurface9* back = nullptr;
    device->GetRenderTarget(0, &back);
    ASSERT_EQ(device->SetRenderTarget(0, surface), D3D_OK);
    block.viewportMode = 1;
    block.Apply(*m_renderer);
    device->GetViewport(&vp);
    EXPECT_EQ(vp.X, 0u);
    EXPECT_EQ(vp.Width, 32u);
    // Puts the back buffer back before releasing the surfaces and texture.
    device->SetRenderTarget(0, back);
    back->Release();
    surface->Release();
    texture->Release();
}
