// The shadow renderer on the offscreen device over a ground part that answers flat triangles: which casters
// are listed and drawn, blob fades and scales, projected receivers and their grey, targets around a loss.
#include "Engine/character/CharBase.h"
#include "Engine/model/ModelManager.h"
#include "Engine/world/ShadowRenderer.h"
#include "tests/Engine/engine/QuietContainer.h"
#include "tests/Engine/world/device/WorldFixture.h"
#include "tools/datagen/ModelWriters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <memory>

namespace {

// Fixed engine time, and a character range that a test lowers to check the range cut.
struct ShadowEngine : CZPH_ShadowEngine {
    float EngineTime() const override { return 1.0f; }
    float CharacterRange() const override { return range; }
    float range = 6000.0f;
};

// Two triangles around every query: one on the ground, one at the height given.
class Ground : public QuietContainer {
public:
    // Writes up to two triangles, each needing 3 more vertices of room. Vertices are 11 floats
    // apart with only the position set. x steps by the vertex index, and y is the query height for
    // the first triangle and raised by raised for the second. count is in triangles, so a room
    // below 6 gives fewer.
    void CollectTriangles(const Vector3& c, float, float* out, uint32_t room, uint32_t& count) override {
        count = 0;
        const float heights[2] = {c.y, c.y + raised};
        for (int t = 0; t < 2 && room >= 3; ++t, room -= 3, ++count)
            for (int v = 0; v < 3; ++v, out += 11) {
                out[0] = c.x + static_cast<float>(v);
                out[1] = heights[t];
                out[2] = c.z;
            }
    }
    float raised = 30.0f;
};

} // namespace

// SetUp writes the shadow textures and four user shaders blending ZERO by SRCCOLOR. It also writes
// two box models: caster, 20 x 50 x 100, and wide, 130 across. The stage shader list has 12
// entries, so index 11 exists.
class ShadowTest : public WorldDeviceTest {
protected:
    void SetUp() override {
        WorldDeviceTest::SetUp();
        for (const char* name : {"shadow.tga", "border.tga"}) m_data.Write(name, Tga(4, 4));
        for (const char* name : {"mod.USH", "shdmod.USH", "ShdMap.USH", "shdmy.USH"})
            m_data.Write(name, datagen::UserShaderWriter().Blend("ZERO", "SRCCOLOR").Text());
        const std::vector<uint8_t> box = datagen::WriteModelFile(datagen::MakeBoxModel({20.0f, 50.0f, 100.0f}));
        m_data.Write("caster.zpm", std::string(box.begin(), box.end()));
        const std::vector<uint8_t> wide = datagen::WriteModelFile(datagen::MakeBoxModel({130.0f, 50.0f, 10.0f}));
        m_data.Write("wide.zpm", std::string(wide.begin(), wide.end()));
        m_shadows.SetCollision(&m_ground);
        // Receivers draw with stage shader 11.
        m_data.Write("shader.shd", datagen::StageShaderListText(std::vector<std::string>(12, "plain.shs")));
        ASSERT_EQ(m_renderer->LoadStageShaders(m_data.Unix("shader.shd").c_str(), 0, nullptr), 0);
    }
    // Model instances go back to the manager, and the manager is reset, before the base TearDown
    // takes down the renderer they were made on.
    void TearDown() override {
        for (CZPH_CharBase& c : m_characters) {
            m_models->ReleaseInstance(c.Model);
            c.Model = nullptr;
        }
        m_shadows.Release();
        m_models.reset();
        WorldDeviceTest::TearDown();
    }

    // Characters live in a deque, so pointers already handed out stay valid as more are added. x
    // sets the model's translation.
    CZPH_CharBase* Character(float x, const char* model = "caster.zpm") {
        CZPH_CharBase& c = m_characters.emplace_back();
        c.Model = m_models->CreateInstance(model);
        c.Matrix.m[3][0] = x;
        return &c;
    }

    ShadowEngine m_engine;
    Ground m_ground;
    std::unique_ptr<CZPH_ModelManager> m_models = std::make_unique<CZPH_ModelManager>(&m_locator, m_renderer.get());
    std::deque<CZPH_CharBase> m_characters;
    CZPH_ShadowRenderer m_shadows;
};

// Each case starts from an empty list. A caster is left out past a distance between 2500 and 2600,
// when not drawn, when it casts no shadow, or when as wide as the 130 box. It is also left out
// beyond the engine's character range (1500 past 1000) or with no collision scene.
TEST_F(ShadowTest, CastersAreOfferedWithinRangeAndLimits) {
    m_shadows.Init(&m_engine, m_renderer.get());
    CZPH_CharBase* hidden = Character(0);
    hidden->DontRenderChar = 1;
    CZPH_CharBase* shadowless = Character(0);
    shadowless->CastShadow = 0;
    struct Case { const char* what; CZPH_CharBase* c; float d; int32_t listed; };
    const Case cases[] = {
        {"within range", Character(0), 2500.0f, 1},
        {"2600 casts none", Character(0), 2600.0f, 0},
        {"not drawn", hidden, 10.0f, 0},
        {"casts no shadow", shadowless, 10.0f, 0},
        {"wider than 120", Character(0, "wide.zpm"), 10.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_shadows.ResetCasters();
        m_shadows.AddCaster(c.c, c.d);
        EXPECT_EQ(m_shadows.CasterCount(), c.listed);
    }
    m_engine.range = 1000.0f;
    m_shadows.ResetCasters();
    m_shadows.AddCaster(Character(0), 1500.0f);
    EXPECT_EQ(m_shadows.CasterCount(), 0) << "beyond the characters' range";
    m_shadows.SetCollision(nullptr);
    m_shadows.AddCaster(Character(0), 10.0f);
    EXPECT_EQ(m_shadows.CasterCount(), 0) << "without a scene";
}

TEST_F(ShadowTest, BlobsFadeScaleAndDrawTheNearest32) {
    m_shadows.Init(&m_engine, m_renderer.get());
    ASSERT_EQ(m_shadows.Mode(), CZPH_ShadowRenderer::kBlob);
    m_shadows.ResetCasters();
    // 120 casters offered at 2400 down to 1210 keep only the first 100 (2400..1410). Of those the
    // 32 nearest are drawn nearest first, so caster 0 is i = 99 at 1410.
    for (int i = 0; i < 120; ++i) m_shadows.AddCaster(Character(static_cast<float>(i)), 2400.0f - 10.0f * static_cast<float>(i));
    EXPECT_EQ(m_shadows.CasterCount(), 100) << "the first 100 offered";
    m_shadows.Render();
    ASSERT_EQ(m_shadows.DrawCount(), 32);
    EXPECT_FLOAT_EQ(m_shadows.Caster(0).distance, 1410.0f) << "nearest first";
    EXPECT_FLOAT_EQ(m_shadows.BlobScaleU(0), 1.08f);         // sx 20: g 16
    EXPECT_NEAR(m_shadows.BlobScaleV(0), 0.202f, 1e-5f);      // sz 100: h capped at 100
    m_shadows.ResetCasters();
    // A single blob at 1250 is one quad of 6 vertices with alpha 127. After BeginFrame each drawn
    // record is queued once.
    m_shadows.AddCaster(Character(0), 1250.0f);
    m_shadows.Render();
    ASSERT_EQ(m_shadows.DrawCount(), 1);
    const DrawDesc& blob = m_shadows.Draw(0);
    EXPECT_EQ(blob.vertexCount, 6u);
    EXPECT_EQ(blob.primitiveCount, 2u);
    EXPECT_EQ(static_cast<const CZPH_ShadowVertex*>(blob.vertices)[0].colour >> 24, 127u);
    m_renderer->BeginFrame(0, 0);
    m_shadows.RenderCasterShadows();
    EXPECT_EQ(Queued().size(), 1u);
}

TEST_F(ShadowTest, ModeTwoListsDrawsAndQueuesNothing) {
    m_shadows.Init(&m_engine, m_renderer.get());
    // Mode 3 is refused and kOff accepted. After that nothing is listed, drawn or queued.
    EXPECT_FALSE(m_shadows.SetMode(3));
    ASSERT_TRUE(m_shadows.SetMode(CZPH_ShadowRenderer::kOff));
    m_shadows.ResetCasters();
    m_shadows.AddCaster(Character(0), 10.0f);
    m_shadows.Render();
    m_renderer->BeginFrame(0, 0);
    m_shadows.RenderCasterShadows();
    EXPECT_EQ(m_shadows.CasterCount(), 0);
    EXPECT_EQ(m_shadows.DrawCount(), 0);
    EXPECT_TRUE(Queued().empty());
}

TEST_F(ShadowTest, ProjectedShadowsUseTheTargetsAndGreyRaisedGround) {
    // The mode is chosen before Init, so Init makes the render targets. Of 20 casters, 16 are
    // drawn, each with two textures.
    ASSERT_TRUE(m_shadows.SetMode(CZPH_ShadowRenderer::kProjected));
    m_shadows.Init(&m_engine, m_renderer.get());
    ASSERT_EQ(m_shadows.Mode(), CZPH_ShadowRenderer::kProjected);
    ASSERT_TRUE(m_shadows.HasTargets());
    m_shadows.ResetCasters();
    for (int i = 0; i < 20; ++i) m_shadows.AddCaster(Character(static_cast<float>(i)), 100.0f + static_cast<float>(i));
    const plat::D3DMATRIX projection = m_renderer->StateCache().Projection(0);
    m_shadows.Render();
    ASSERT_EQ(m_shadows.DrawCount(), 16);
    EXPECT_EQ(std::memcmp(&m_renderer->StateCache().Projection(0), &projection, sizeof projection), 0)
        << "the frame's projection again after the shadow pass";
    const DrawDesc& d = m_shadows.Draw(0);
    EXPECT_EQ(d.textures.count, 2u);
    EXPECT_NE(d.textures.textures[0], nullptr);
    EXPECT_FLOAT_EQ(d.centre.y, 1000.0f);
    // As Ground writes them, vertices 0..2 lie at the feet and 3..5 sit 30 higher. The feet come
    // out black, the raised ground grey 0x33 = 51.
    const auto* v = static_cast<const CZPH_ShadowVertex*>(d.vertices);
    EXPECT_EQ(v[0].colour, 0xFF000000u) << "ground at the feet";
    EXPECT_EQ(v[3].colour, 0xFF333333u) << "30 above the feet: grey 51";
    EXPECT_EQ(m_renderer->CurrentRenderTarget(), nullptr) << "the back buffer again";
    m_renderer->BeginFrame(0, 0);
    m_shadows.RenderCasterShadows();
    EXPECT_EQ(Queued().size(), 16u);
    // The queued item's second texture matrix matches the caster's texture1 byte for byte.
    EXPECT_EQ(std::memcmp(Queued()[0]->textureMatrices[1], &m_shadows.Caster(0).texture1, sizeof(Matrix4)), 0);
    m_renderer->EndFrame(0.0f);

    // Once the targets are released, the next projected Render makes them again. RestoreTargets
    // keeps them, and a Render in blob mode drops them.
    m_shadows.ReleaseTargets();                               // the device was lost
    EXPECT_FALSE(m_shadows.HasTargets());
    m_shadows.Render();
    EXPECT_TRUE(m_shadows.HasTargets()) << "made again by the next frame";
    m_shadows.RestoreTargets();
    EXPECT_TRUE(m_shadows.HasTargets());
    ASSERT_TRUE(m_shadows.SetMode(CZPH_ShadowRenderer::kBlob));
    m_shadows.Render();
    EXPECT_FALSE(m_shadows.HasTargets()) << "only projected shadows keep targets";
}

// A renderer without render-target texture support (its capability bit 0x10000) cannot have the shadow
// targets: asked for projected shadows, it falls back to blobs at start-up and again when the mode is set later.
class ShadowWithoutTargetsTest : public ShadowTest {
protected:
    void SetUp() override {
        // The capability is removed before the base SetUp builds the renderer, so the renderer
        // never offers it.
        UseFake().devCapsRemoved = CZPH_ShadowRenderer::kRenderTargetCaps;
        ShadowTest::SetUp();
    }
};

TEST_F(ShadowWithoutTargetsTest, ProjectedShadowsFallBackToBlobs) {
    ASSERT_TRUE(m_shadows.SetMode(CZPH_ShadowRenderer::kProjected));
    m_shadows.Init(&m_engine, m_renderer.get());
    EXPECT_EQ(m_shadows.Mode(), CZPH_ShadowRenderer::kBlob);
    EXPECT_FALSE(m_shadows.HasTargets());
    EXPECT_EQ(m_shadows.CreateTargets(), plat::E_FAIL);

    // SetMode still takes kProjected, but Render falls back to blobs. All 20 casters are drawn,
    // under the cap of 32, each with one texture, and no render target is left bound.
    ASSERT_TRUE(m_shadows.SetMode(CZPH_ShadowRenderer::kProjected));   // the detail event later
    m_shadows.ResetCasters();
    for (int i = 0; i < 20; ++i) m_shadows.AddCaster(Character(static_cast<float>(i)), 100.0f + static_cast<float>(i));
    m_shadows.Render();
    EXPECT_EQ(m_shadows.Mode(), CZPH_ShadowRenderer::kBlob);
    EXPECT_FALSE(m_shadows.HasTargets());
    ASSERT_EQ(m_shadows.DrawCount(), 20) << "drawn as blobs, up to 32";
    EXPECT_EQ(m_shadows.Draw(0).textures.count, 1u);
    EXPECT_EQ(m_renderer->CurrentRenderTarget(), nullptr);
    m_renderer->BeginFrame(0, 0);
    m_shadows.RenderCasterShadows();
    EXPECT_EQ(Queued().size(), 20u);
}

// A device that offers render-target textures until it is told not to: the shadow targets cannot be made at
// start-up, or again after a device loss.
class ShadowTargetsRefusedTest : public ShadowTest {
protected:
    void SetUp() override {
        // The fake device is kept so a test can turn render-target textures off and on between
        // steps. It is chosen before the base SetUp creates the renderer.
        m_device = &UseFake();
        ShadowTest::SetUp();
    }
    // Twenty casters offered and drawn, then queued with the main frame: how many were queued.
    size_t DrawTwenty() {
        m_shadows.ResetCasters();
        for (int i = 0; i < 20; ++i) m_shadows.AddCaster(Character(static_cast<float>(i)), 100.0f + static_cast<float>(i));
        m_shadows.Render();
        m_renderer->BeginFrame(0, 0);
        m_shadows.RenderCasterShadows();
        // The queue size is read before EndFrame closes the frame.
        const size_t queued = Queued().size();
        m_renderer->EndFrame(0.0f);
        return queued;
    }
    FakeDirect3D* m_device = nullptr;
};

TEST_F(ShadowTargetsRefusedTest, TargetsThatCannotBeMadeFallBackToBlobs) {
    // Targets refused at Init drop the mode to blobs and log the failed 512 x 512 texture.
    m_device->renderTargetTextures = false;                   // at start-up
    ASSERT_TRUE(m_shadows.SetMode(CZPH_ShadowRenderer::kProjected));
    m_shadows.Init(&m_engine, m_renderer.get());
    EXPECT_EQ(m_shadows.Mode(), CZPH_ShadowRenderer::kBlob);
    EXPECT_FALSE(m_shadows.HasTargets());
    EXPECT_EQ(DrawTwenty(), 20u);
    EXPECT_EQ(m_shadows.Draw(0).textures.count, 1u) << "a blob";
    EXPECT_TRUE(Logged("ERROR:: Failed to create texture '$ZPH$ShadowRen' width=512, height=512, depth=0\n")) << Log();

    // Here the targets are made at Init and released, then refused on restore. The next Render
    // falls back to blobs for all 20 and leaves the back buffer bound.
    m_device->renderTargetTextures = true;                    // made at start-up, lost, not made again
    ASSERT_TRUE(m_shadows.SetMode(CZPH_ShadowRenderer::kProjected));
    m_shadows.Init(&m_engine, m_renderer.get());
    ASSERT_TRUE(m_shadows.HasTargets());
    m_shadows.ReleaseTargets();
    m_device->renderTargetTextures = false;
    m_shadows.RestoreTargets();
    EXPECT_EQ(DrawTwenty(), 20u);
    EXPECT_EQ(m_shadows.Mode(), CZPH_ShadowRenderer::kBlob);
    EXPECT_FALSE(m_shadows.HasTargets());
    EXPECT_EQ(m_shadows.Draw(19).textures.count, 1u);
    EXPECT_EQ(m_renderer->CurrentRenderTarget(), nullptr);
}
