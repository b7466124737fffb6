/*
 * Tests the render-state cache through a started renderer, reading back what the device holds with
 * the device's own getters and comparing it with what the cache reports. Several tests set state
 * directly on the device behind the cache's back, so a repeat the cache skipped shows up as the
 * device keeping the direct value. The tests cover binding of defaults, skipping of repeats and
 * out-of-range settings, projection levels, vertex shader and FVF switching, how two user shaders
 * combine, reset, and exact device-call counts per step.
 */
#include "tests/renderer/device/TextureFixture.h"
#include "tools/shaderasm/ShaderAssembler.h"
#include <bit>
#include <cmath>
#include <functional>

using namespace plat;

namespace {

// Reinterprets a float's bytes as a DWORD, because float render and stage states travel as DWORDs;
// for example, Bits(1.0f) is compared with the cached FOGEND.
DWORD Bits(float f) { return std::bit_cast<DWORD>(f); }

// A setter of the cache beside the same setting made on the device behind the cache's back and a read of
// what the device holds, so a repeat that reached the device shows.
struct SetterCase {
    // Label that SCOPED_TRACE uses to name the case when a check fails.
    const char* what;
    std::function<void(CZPH_RenderStateCache&, DWORD)> viaCache;
    // Makes the same setting as viaCache, but straight on the device, so the cache's record and
    // the device can be made to differ.
    std::function<void(IDirect3DDevice9*, DWORD)> direct;
    // Maps the device's value back to a DWORD, so every kind of setting can be checked against 0
    // and 1: a texture index, a material power or a light range.
    std::function<DWORD(IDirect3DDevice9*)> read;
};

} // namespace

// Each test runs after TextureTest's setup and Start, so m_renderer's device and its cache are
// already in use.
class StateCacheTest : public TextureTest {
protected:
    void SetUp() override {
        TextureTest::SetUp();
        Start();
    }
    CZPH_RenderStateCache& Cache() { return m_renderer->StateCache(); }
    IDirect3DDevice9* Device() { return m_renderer->Device(); }
    // v starts at 0, so a get that fails reads as 0 rather than as garbage.
    DWORD DeviceState(D3DRENDERSTATETYPE state) {
        DWORD v = 0;
        Device()->GetRenderState(state, &v);
        return v;
    }
    DWORD DeviceStage(DWORD stage, D3DTEXTURESTAGESTATETYPE type) {
        DWORD v = 0;
        Device()->GetTextureStageState(stage, type, &v);
        return v;
    }
    D3DMATRIX DeviceProjection() {
        D3DMATRIX m;
        Device()->GetTransform(D3DTS_PROJECTION, &m);
        return m;
    }
    // Assembles the text into tokens and creates a shader from them. A failure records a test
    // failure but still returns, possibly with nullptr, so callers assert on the result. The
    // caller holds the returned reference and releases it.
    IDirect3DVertexShader9* VertexShader(const std::string& text) {
        std::vector<uint32_t> tokens;
        std::string error;
        EXPECT_TRUE(shaderasm::Assemble(text, &tokens, &error)) << error;
        IDirect3DVertexShader9* shader = nullptr;
        EXPECT_EQ(Device()->CreateVertexShader(tokens.data(), static_cast<UINT>(tokens.size()), &shader), D3D_OK);
        return shader;
    }
};

// After start-up, every default pair should be on the device. Pairs whose state is below
// kRenderStates should also be both the current and the base value in the cache.
TEST_F(StateCacheTest, BindSetsTheDefaultsAndMakesThemTheBase) {
    for (const RenderStatePair& p : DefaultRenderStates) {
        SCOPED_TRACE(p.state);
        EXPECT_EQ(DeviceState(p.state), p.value);
        // States at or past kRenderStates are sent but not stored, so the cache can only be
        // checked for the lower ones.
        if (p.state < CZPH_RenderStateCache::kRenderStates) {
            EXPECT_EQ(Cache().GetRenderState(p.state), p.value);
            EXPECT_EQ(Cache().GetBaseRenderState(p.state), p.value);
        }
    }
    EXPECT_EQ(Cache().GetRenderState(D3DRS_TEXTUREFACTOR), 0xFFFFFFFFu);
    EXPECT_EQ(Cache().GetBaseRenderState(D3DRS_CULLMODE), 3u);
    EXPECT_EQ(Cache().GetRenderState(D3DRS_FOGEND), Bits(1.0f));
    EXPECT_EQ(Cache().GetRenderState(D3DRS_DEPTHBIAS), 0u);   // set, not kept: past the cached states
    EXPECT_EQ(Cache().GetTextureStageState(0, D3DTSS_COLOROP), DeviceStage(0, D3DTSS_COLOROP));
    EXPECT_EQ(Cache().GetTextureStageState(1, D3DTSS_TEXCOORDINDEX), DeviceStage(1, D3DTSS_TEXCOORDINDEX));
    DWORD filter = 0;
    Device()->GetSamplerState(2, D3DSAMP_MINFILTER, &filter);
    EXPECT_EQ(Cache().GetSamplerState(2, D3DSAMP_MINFILTER), filter);
    // on starts TRUE, so a get that leaves it untouched would fail the check.
    for (DWORD light = 0; light < 8; ++light) {
        BOOL on = TRUE;
        Device()->GetLightEnable(light, &on);
        EXPECT_FALSE(on);
    }
}

TEST_F(StateCacheTest, RepeatsAndOutOfRangeSettingsNeverReachTheDevice) {
    IDirect3DBaseTexture9* textures[2] = {};
    for (auto*& t : textures) {
        IDirect3DTexture9* made = nullptr;
        ASSERT_EQ(Device()->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &made, nullptr), D3D_OK);
        t = made;
    }
    D3DMATERIAL9 materials[2];
    materials[1].Power = 1;
    // textureOf picks one of the two textures by the parity of the value. indexOf maps a texture
    // back to 0 or 1, and anything else, null included, to 99.
    auto textureOf = [&](DWORD v) { return textures[v % 2]; };
    auto indexOf = [&](IDirect3DBaseTexture9* t) -> DWORD {
        for (DWORD i = 0; i < 2; ++i)
            if (textures[i] == t) return i;
        return 99;
    };
    // Seven kinds of setter, each reduced to the values 0 and 1, so one loop can test repeat
    // skipping for all of them.
    const SetterCase cases[] = {
        {"render state", [](auto& c, DWORD v) { c.SetRenderState(D3DRS_FOGCOLOR, v); },
         [](auto* d, DWORD v) { d->SetRenderState(D3DRS_FOGCOLOR, v); },
         [](auto* d) { DWORD v; d->GetRenderState(D3DRS_FOGCOLOR, &v); return v; }},
        {"texture-stage state", [](auto& c, DWORD v) { c.SetTextureStageState(3, D3DTSS_COLORARG2, v); },
         [](auto* d, DWORD v) { d->SetTextureStageState(3, D3DTSS_COLORARG2, v); },
         [](auto* d) { DWORD v; d->GetTextureStageState(3, D3DTSS_COLORARG2, &v); return v; }},
        {"sampler state", [](auto& c, DWORD v) { c.SetSamplerState(7, D3DSAMP_ADDRESSU, v); },
         [](auto* d, DWORD v) { d->SetSamplerState(7, D3DSAMP_ADDRESSU, v); },
         [](auto* d) { DWORD v; d->GetSamplerState(7, D3DSAMP_ADDRESSU, &v); return v; }},
        {"texture", [&](auto& c, DWORD v) { c.SetTexture(1, textureOf(v)); }, [&](auto* d, DWORD v) { d->SetTexture(1, textureOf(v)); },
         [&](auto* d) {
             // GetTexture hands back an added reference. It is released at once, and the pointer
             // is then only compared, never used.
             IDirect3DBaseTexture9* t = nullptr;
             d->GetTexture(1, &t);
             if (t) t->Release();
             return indexOf(t);
         }},
        {"material, by address", [&](auto& c, DWORD v) { c.SetMaterial(&materials[v % 2]); },
         [&](auto* d, DWORD v) { d->SetMaterial(&materials[v % 2]); },
         [](auto* d) { D3DMATERIAL9 m; d->GetMaterial(&m); return static_cast<DWORD>(m.Power); }},
        {"light enable", [](auto& c, DWORD v) { c.LightEnable(5, v % 2); }, [](auto* d, DWORD v) { d->LightEnable(5, v % 2); },
         [](auto* d) { BOOL on; d->GetLightEnable(5, &on); return static_cast<DWORD>(on); }},
        {"light", [](auto& c, DWORD v) { D3DLIGHT9 l; l.Range = static_cast<float>(v); c.SetLight(2, l); },
         [](auto* d, DWORD v) { D3DLIGHT9 l; l.Range = static_cast<float>(v); d->SetLight(2, &l); },
         [](auto* d) { D3DLIGHT9 l; d->GetLight(2, &l); return static_cast<DWORD>(l.Range); }},
    };
    // For each case: cache sets 1 and the device shows 1; a direct 0 leaves the cache still
    // believing 1; a cache 1 is then skipped, so the device stays 0; a cache 0 followed by a cache
    // 1 sends both, and the device is back at 1.
    for (const SetterCase& c : cases) {
        SCOPED_TRACE(c.what);
        c.viaCache(Cache(), 1);
        EXPECT_EQ(c.read(Device()), 1u);
        c.direct(Device(), 0);
        c.viaCache(Cache(), 1);                 // the cache holds 1 already: nothing sent
        EXPECT_EQ(c.read(Device()), 0u);
        // Setting 0 first changes the cache's record, so the following 1 differs from it and
        // reaches the device.
        c.viaCache(Cache(), 0);
        c.viaCache(Cache(), 1);
        EXPECT_EQ(c.read(Device()), 1u);
    }
    for (auto* t : textures) t->Release();

    const DWORD slope = DeviceState(D3DRS_SLOPESCALEDEPTHBIAS);
    Cache().SetRenderState(D3DRS_SLOPESCALEDEPTHBIAS, slope + 1);   // state 175: past the cache
    EXPECT_EQ(DeviceState(D3DRS_SLOPESCALEDEPTHBIAS), slope);
    EXPECT_EQ(Cache().GetRenderState(D3DRS_SLOPESCALEDEPTHBIAS), 0u);
    // Stage 8, sampler type 14 and light 256 are past the cache's arrays. Their getters are
    // expected to read 0 or false, so nothing was stored and, as with state 175, nothing sent.
    Cache().SetTextureStageState(8, D3DTSS_COLOROP, 2);
    EXPECT_EQ(Cache().GetTextureStageState(8, D3DTSS_COLOROP), 0u);
    Cache().SetSamplerState(0, 14, 1);
    EXPECT_EQ(Cache().GetSamplerState(0, 14), 0u);
    Cache().LightEnable(256, true);
    EXPECT_FALSE(Cache().IsLightEnabled(256));
}

TEST_F(StateCacheTest, ProjectionLevelsAreBuiltOnceAndSentWhenTheyChange) {
    // Sets a 1-radian field of view with near 1 and far 101. The checks below expect level 0 to be
    // current and sent to the device.
    ASSERT_EQ(m_renderer->SetPerspectiveFov(1.0f, 1.0f, 101.0f), D3D_OK);
    EXPECT_EQ(Cache().ProjectionLevel(), 0);
    // The cotangent of half the 1-radian field of view, which is the expected vertical scale.
    const float c = std::cos(0.5f) / std::sin(0.5f);
    for (int32_t i = 0; i < CZPH_RenderStateCache::kProjectionLevels; ++i) {
        SCOPED_TRACE(i);
        // Level i shifts both near and far by 0.01 per level. At i = 9, n = 1.09 and f = 101.09,
        // so m[2][2] = 101.09 / 100 = 1.0109 and m[3][2] = -1.09 * 101.09 / 100 ≈ -1.1019.
        const float n = 1.0f + 0.01f * static_cast<float>(i), f = 101.0f + 0.01f * static_cast<float>(i);
        const D3DMATRIX& m = Cache().Projection(i);
        // The horizontal scale is the vertical one times 48/64, the height over the width of the
        // back buffer.
        EXPECT_FLOAT_EQ(m.m[0][0], c * 48.0f / 64.0f);
        EXPECT_FLOAT_EQ(m.m[1][1], c);
        EXPECT_FLOAT_EQ(m.m[2][2], f / (f - n));
        EXPECT_FLOAT_EQ(m.m[2][3], 1);
        EXPECT_FLOAT_EQ(m.m[3][2], -n * f / (f - n));
        EXPECT_FLOAT_EQ(m.m[3][3], 0);
    }
    EXPECT_FLOAT_EQ(DeviceProjection().m[3][2], Cache().Projection(0).m[3][2]);

    // 12 is past the last level, so the cache stores 9, the highest, and the device gets level 9's
    // matrix.
    EXPECT_EQ(Cache().SetProjectionLevel(12), D3D_OK);
    EXPECT_EQ(Cache().ProjectionLevel(), 9);
    EXPECT_FLOAT_EQ(DeviceProjection().m[3][2], Cache().Projection(9).m[3][2]);
    const D3DMATRIX identity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    // Puts an identity on the device behind the cache, so any resend would show in m[3][2].
    Device()->SetTransform(D3DTS_PROJECTION, &identity);
    EXPECT_EQ(Cache().SetProjectionLevel(9), 0);        // current already: nothing sent
    EXPECT_FLOAT_EQ(DeviceProjection().m[3][2], 0);
    Cache().SetProjectionLevel(12);                      // 12 is not the stored 9: sent again
    EXPECT_FLOAT_EQ(DeviceProjection().m[3][2], Cache().Projection(9).m[3][2]);
    Cache().SetProjectionLevel(-1);                      // read as unsigned: level 9
    EXPECT_EQ(Cache().ProjectionLevel(), 9);

    // Both calls are expected to fail: one with near and far only 0.005 apart, one with a field of
    // view of 0.001.
    EXPECT_EQ(m_renderer->SetPerspective(1.0f, 1.0f, 5.0f, 5.005f), E_FAIL);
    EXPECT_EQ(m_renderer->SetPerspective(0.001f, 1.0f, 1.0f, 10.0f), E_FAIL);
    Matrix4 flat(true);
    flat.m[3][2] = 7;
    // With false, only level 0 takes the matrix; level 1 and the current level 9 stay as they
    // were.
    ASSERT_EQ(m_renderer->SetProjection(flat, false), D3D_OK);
    EXPECT_FLOAT_EQ(Cache().Projection(0).m[3][2], 7);
    EXPECT_NE(Cache().Projection(1).m[3][2], 7);
    EXPECT_EQ(Cache().ProjectionLevel(), 9);
    // With true, level 9 takes the matrix and the device gets it too.
    ASSERT_EQ(m_renderer->SetProjection(flat, true), D3D_OK);
    EXPECT_FLOAT_EQ(Cache().Projection(9).m[3][2], 7);
    EXPECT_FLOAT_EQ(DeviceProjection().m[3][2], 7);
}

TEST_F(StateCacheTest, AVertexShaderNumbersTheCoordinateSetsAndAnFvfRestoresTheBase) {
    // Gives each stage the reversed coordinate index 7 - s and a two-component transform, then
    // makes these the base states.
    for (uint32_t s = 0; s < 8; ++s) {
        Cache().SetTextureStageState(s, D3DTSS_TEXCOORDINDEX, 7 - s);
        Cache().SetTextureStageState(s, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    }
    Cache().TakeBaseStates();
    IDirect3DVertexShader9* vs = VertexShader("vs_1_1\ndcl_position v0\nmov oPos, v0\n");
    ASSERT_NE(vs, nullptr);
    // With a vertex shader bound, the device is expected to hold index s at each stage s with
    // transforms disabled, whatever the base says.
    Cache().SetVertexShaderOrFVF(reinterpret_cast<uintptr_t>(vs), true);
    for (uint32_t s = 0; s < 8; ++s) {
        EXPECT_EQ(DeviceStage(s, D3DTSS_TEXCOORDINDEX), s);
        EXPECT_EQ(DeviceStage(s, D3DTSS_TEXTURETRANSFORMFLAGS), static_cast<DWORD>(D3DTTFF_DISABLE));
    }
    // Switching to an FVF word sends that word and puts the base's reversed indices and transforms
    // back on the device.
    Cache().SetVertexShaderOrFVF(0x252, false);
    DWORD fvf = 0;
    Device()->GetFVF(&fvf);
    EXPECT_EQ(fvf, 0x252u);
    for (uint32_t s = 0; s < 8; ++s) {
        EXPECT_EQ(DeviceStage(s, D3DTSS_TEXCOORDINDEX), 7 - s);
        EXPECT_EQ(DeviceStage(s, D3DTSS_TEXTURETRANSFORMFLAGS), static_cast<DWORD>(D3DTTFF_COUNT2));
    }
    Device()->SetFVF(0x102);
    Cache().SetVertexShaderOrFVF(0x252, false);   // the same word: nothing sent
    Device()->GetFVF(&fvf);
    EXPECT_EQ(fvf, 0x102u);

    // Sets an FVF word of 0, so the shader is no longer current when its reference is released.
    Cache().SetVertexShaderOrFVF(0, false);
    vs->Release();
}

namespace {

// A shader with blending on and the given source and destination factors; every other field keeps
// its default.
CZPH_UserShader Blended(int32_t src, int32_t dest) {
    CZPH_UserShader s;
    s.blend = 1;
    s.srcBlend = src;
    s.destBlend = dest;
    return s;
}

// Expected device values, in the order they are checked below, plus the cache's projection level.
struct States {
    DWORD blend, src, dest, alphaTest, alphaFunc, alphaRef, cull, z, zWrite;
    int32_t level;
};

struct UserShaderCase {
    const char* what;
    // The function edits a default-constructed shader. Null means nullptr is passed in place of
    // the shader.
    std::function<void(CZPH_UserShader&)> first;    // null: no first shader
    std::function<void(CZPH_UserShader&)> second;   // null: no second shader
    States expected;
};

} // namespace

// The numbers are D3D9 enum values: blend ONE = 2, ZERO = 1, SRCALPHA = 5, INVSRCALPHA = 6; cull
// NONE = 1, CW = 2, CCW = 3; compare ALWAYS = 8. The zBias field turns up as the projection level:
// 4 gives 4, 16 gives 9, and -1 gives 0, whereas SetProjectionLevel(-1) gives 9.
TEST_F(StateCacheTest, UserShadersCombineIntoDeviceStates) {
    const auto none = std::function<void(CZPH_UserShader&)>();
    const auto additive = [](CZPH_UserShader& s) { s = Blended(2, 2); };
    const auto alphaBlend = [](CZPH_UserShader& s) { s = Blended(5, 6); };
    // Defaults: blend one/zero off, alpha test off (always, 0), cull 3, depth on, level 0.
    const UserShaderCase cases[] = {
        {"no shader: the base", none, none, {0, 2, 1, 0, 8, 0, 3, 1, 1, 0}},
        {"one additive shader", additive, none, {1, 2, 2, 0, 8, 0, 3, 1, 1, 0}},
        {"one shader's alpha test, cull, depth and bias",
         [](CZPH_UserShader& s) { s.alphaFunc = 5; s.alphaRef = 128; s.cull = 1; s.zWriteEnable = 0; s.zBias = 4; }, none,
         {0, 2, 1, 1, 5, 128, 1, 1, 0, 4}},
        {"one shader, bias -1: level 0", [](CZPH_UserShader& s) { s.zBias = -1; }, none, {0, 2, 1, 0, 8, 0, 3, 1, 1, 0}},
        {"one shader, bias 16: level 9", [](CZPH_UserShader& s) { s.zBias = 16; }, none, {0, 2, 1, 0, 8, 0, 3, 1, 1, 9}},
        {"additive first wins over a blended second", additive, alphaBlend, {1, 2, 2, 0, 8, 0, 3, 1, 1, 0}},
        {"other first blending gives way to the second", [](CZPH_UserShader& s) { s = Blended(2, 1); }, alphaBlend,
         {1, 5, 6, 0, 8, 0, 3, 1, 1, 0}},
        {"a blending first over an unblended second", alphaBlend, [](CZPH_UserShader&) {}, {1, 5, 6, 0, 8, 0, 3, 1, 1, 0}},
        {"second without depth test turns it off", [](CZPH_UserShader&) {}, [](CZPH_UserShader& s) { s.zEnable = 0; },
         {0, 2, 1, 0, 8, 0, 3, 0, 1, 0}},
        {"first without depth write with a second that allows it", [](CZPH_UserShader& s) { s.zWriteEnable = 0; },
         [](CZPH_UserShader&) {}, {0, 2, 1, 0, 8, 0, 3, 1, 0, 0}},
        {"second's alpha test, first's cull, first's bias",
         [](CZPH_UserShader& s) { s.alphaFunc = 2; s.alphaRef = 9; s.cull = 2; s.zBias = 3; },
         [](CZPH_UserShader& s) { s.alphaFunc = 7; s.alphaRef = 64; }, {0, 2, 1, 1, 7, 64, 2, 1, 1, 3}},
        {"second's cull and bias over the first's", [](CZPH_UserShader& s) { s.cull = 2; s.zBias = 3; },
         [](CZPH_UserShader& s) { s.cull = 1; s.zBias = 5; }, {0, 2, 1, 0, 8, 0, 1, 1, 1, 5}},
    };
    for (const UserShaderCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Rebinds the cache and goes back to level 0 for each case, so no case inherits the states
        // or the level of the one before.
        Cache().Bind(Device());
        Cache().SetProjectionLevel(0);
        CZPH_UserShader first, second;
        if (c.first) c.first(first);
        if (c.second) c.second(second);
        // A case with no function passes nullptr, not a default shader.
        Cache().ApplyUserShaders(c.first ? &first : nullptr, c.second ? &second : nullptr);
        const States& e = c.expected;
        EXPECT_EQ(DeviceState(D3DRS_ALPHABLENDENABLE), e.blend);
        EXPECT_EQ(DeviceState(D3DRS_SRCBLEND), e.src);
        EXPECT_EQ(DeviceState(D3DRS_DESTBLEND), e.dest);
        EXPECT_EQ(DeviceState(D3DRS_ALPHATESTENABLE), e.alphaTest);
        EXPECT_EQ(DeviceState(D3DRS_ALPHAFUNC), e.alphaFunc);
        EXPECT_EQ(DeviceState(D3DRS_ALPHAREF), e.alphaRef);
        EXPECT_EQ(DeviceState(D3DRS_CULLMODE), e.cull);
        EXPECT_EQ(DeviceState(D3DRS_ZENABLE), e.z);
        EXPECT_EQ(DeviceState(D3DRS_ZWRITEENABLE), e.zWrite);
        EXPECT_EQ(Cache().ProjectionLevel(), e.level);
    }
}

// Stage 2's colour op and the cull mode are made base, and no shader touches them. The shader's
// stage arguments are stored one higher than the D3D value, and the device is expected to get
// D3DTA_TEXTURE and D3DTA_DIFFUSE.
TEST_F(StateCacheTest, UserShaderStagesFallBackToThePassBase) {
    Cache().SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_ADD);
    Cache().SetRenderState(D3DRS_CULLMODE, 1);
    Cache().TakeBaseStates();
    CZPH_UserShader first, second;
    first.stages[0].colourOp = D3DTOP_MODULATE2X;
    first.stages[0].colourArg1 = D3DTA_TEXTURE + 1;
    first.stages[1].alphaArg2 = D3DTA_DIFFUSE + 1;
    second.stages[0].colourOp = D3DTOP_SUBTRACT;
    first.embmMode = 1;
    first.embmStage = 3;
    first.bumpMatrix[1] = 0.25f;
    Cache().ApplyUserShaders(&first, &second);
    // The second shader's op for stage 0 overrides the first's MODULATE2X.
    EXPECT_EQ(DeviceStage(0, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_SUBTRACT));
    EXPECT_EQ(DeviceStage(0, D3DTSS_COLORARG1), static_cast<DWORD>(D3DTA_TEXTURE));
    EXPECT_EQ(DeviceStage(1, D3DTSS_ALPHAARG2), static_cast<DWORD>(D3DTA_DIFFUSE));
    EXPECT_EQ(DeviceStage(2, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_ADD));
    EXPECT_EQ(DeviceState(D3DRS_CULLMODE), 1u);
    // The first shader's bump matrix entry 1 lands on its embmStage, 3, as BUMPENVMAT01. With both
    // shaders, stage 3's luminance scale still equals stage 4's untouched value.
    EXPECT_EQ(DeviceStage(3, D3DTSS_BUMPENVMAT01), Bits(0.25f));
    EXPECT_EQ(Cache().GetTextureStageState(3, D3DTSS_BUMPENVLSCALE), Cache().GetTextureStageState(4, D3DTSS_BUMPENVLSCALE));

    // The same pair again does nothing, whatever the device holds.
    Device()->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
    Cache().ApplyUserShaders(&first, &second);
    EXPECT_EQ(DeviceStage(0, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_DISABLE));

    // With the first shader alone, its stage 0 op is current, and stage 3 gets a luminance scale
    // of 8 and an offset of 0.
    Cache().ApplyUserShaders(&first, nullptr);
    EXPECT_EQ(Cache().GetTextureStageState(0, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_MODULATE2X));
    EXPECT_EQ(DeviceStage(3, D3DTSS_BUMPENVLSCALE), Bits(8.0f));
    EXPECT_EQ(DeviceStage(3, D3DTSS_BUMPENVLOFFSET), Bits(0.0f));

    // With no shaders, stage 0's argument is expected to match stage 4's, which no test setting
    // touched, while the base values for stage 2 and cull remain.
    Cache().ApplyUserShaders(nullptr, nullptr);
    EXPECT_EQ(DeviceStage(0, D3DTSS_COLORARG1), Cache().GetTextureStageState(4, D3DTSS_COLORARG1));
    EXPECT_EQ(DeviceStage(2, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_ADD));
    EXPECT_EQ(DeviceState(D3DRS_CULLMODE), 1u);
}

TEST_F(StateCacheTest, AResetBindsTheCacheAgainAndSendsLevelZero) {
    ASSERT_EQ(m_renderer->SetPerspectiveFov(1.0f, 1.0f, 101.0f), D3D_OK);
    Cache().SetProjectionLevel(5);
    Cache().SetRenderState(D3DRS_FOGCOLOR, 0x123456);
    Cache().SetRenderState(D3DRS_CULLMODE, 1);
    // Makes the changed fog colour and cull mode the base, so the reset can be seen to drop them.
    Cache().TakeBaseStates();
    gfx::LoseDevice(Device());
    gfx::RestoreDevice(Device());
    // After a lost device comes back, Reset is expected to rebind the cache to defaults: fog
    // colour 0 on both sides, base cull back to 3, and level 0's matrix on the device.
    ASSERT_EQ(m_renderer->Reset(), 0);
    EXPECT_EQ(Cache().GetRenderState(D3DRS_FOGCOLOR), 0u);
    EXPECT_EQ(DeviceState(D3DRS_FOGCOLOR), 0u);
    EXPECT_EQ(Cache().GetBaseRenderState(D3DRS_CULLMODE), 3u);
    EXPECT_FLOAT_EQ(DeviceProjection().m[3][2], Cache().Projection(0).m[3][2]);
    EXPECT_EQ(Cache().ProjectionLevel(), 5);   // the level number is the cache's own; the frame forgets it
}

namespace {

// One step of the cache's use and the device calls it may make, taken in order on one cache.
struct CountedStep {
    const char* what;
    std::function<void(CZPH_RenderStateCache&)> step;
    // The exact rise in gfx::DeviceCallCount expected from this step.
    uint64_t deviceCalls;
};

} // namespace

// Steps run in order on one cache, so each expected count depends on the state left by the steps
// before it.
TEST_F(StateCacheTest, DeviceCallsAreCountedPerStep) {
    ASSERT_EQ(m_renderer->SetPerspectiveFov(1.0f, 1.0f, 101.0f), D3D_OK);
    IDirect3DVertexShader9* vs = VertexShader("vs_1_1\ndcl_position v0\nmov oPos, v0\n");
    ASSERT_NE(vs, nullptr);
    uint64_t readBacks = 0;
    // Counts the defaults below kRenderStates; the step name below calls these read-backs, one per
    // cached default.
    for (const RenderStatePair& p : DefaultRenderStates) readBacks += p.state < CZPH_RenderStateCache::kRenderStates;
    // One set per default, one read-back per cached default, the bound stage and sampler types for
    // every stage, one call per light, and 17 texture slots.
    const uint64_t bindCalls = kDefaultRenderStateCount + readBacks +
                               CZPH_RenderStateCache::kStages * (kBoundStageTypeCount + kBoundSamplerTypeCount) +
                               CZPH_RenderStateCache::kLights + 17;   // lights off, textures 0-16 unset
    const auto shader = reinterpret_cast<uintptr_t>(vs);
    const CountedStep steps[] = {
        {"a new render state", [](auto& c) { c.SetRenderState(D3DRS_FOGCOLOR, 5); }, 1},
        {"the same again", [](auto& c) { c.SetRenderState(D3DRS_FOGCOLOR, 5); }, 0},
        {"state 175, past the cache", [](auto& c) { c.SetRenderState(D3DRS_SLOPESCALEDEPTHBIAS, 1); }, 0},
        {"a stage state twice", [](auto& c) { c.SetTextureStageState(1, D3DTSS_COLOROP, 4); c.SetTextureStageState(1, D3DTSS_COLOROP, 4); }, 1},
        {"a sampler state twice", [](auto& c) { c.SetSamplerState(2, D3DSAMP_ADDRESSU, 3); c.SetSamplerState(2, D3DSAMP_ADDRESSU, 3); }, 1},
        {"light enable twice", [](auto& c) { c.LightEnable(3, true); c.LightEnable(3, true); }, 1},
        {"level 12", [](auto& c) { c.SetProjectionLevel(12); }, 1},
        {"level 12 again: stored as 9, sent again", [](auto& c) { c.SetProjectionLevel(12); }, 1},
        {"level 9, current", [](auto& c) { c.SetProjectionLevel(9); }, 0},
        {"a coordinate transform for stage 1", [](auto& c) { c.SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2); }, 1},
        {"a vertex shader turns that transform off", [&](auto& c) { c.SetVertexShaderOrFVF(shader, true); }, 2},
        {"the same shader again", [&](auto& c) { c.SetVertexShaderOrFVF(shader, true); }, 0},
        {"an FVF after the shader: FVF and no shader", [](auto& c) { c.SetVertexShaderOrFVF(0x252, false); }, 2},
        {"the same FVF again", [](auto& c) { c.SetVertexShaderOrFVF(0x252, false); }, 0},
        {"Bind: defaults, read-backs, lights and textures", [&](auto& c) { c.Bind(Device()); }, bindCalls},
    };
    // Counts the calls made by this step alone.
    for (const CountedStep& s : steps) {
        SCOPED_TRACE(s.what);
        const uint64_t before = gfx::DeviceCallCount(Device());
        s.step(Cache());
        EXPECT_EQ(gfx::DeviceCallCount(Device()) - before, s.deviceCalls);
    }
    vs->Release();
}
