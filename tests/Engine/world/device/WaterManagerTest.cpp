#include "Engine/world/WaterManager.h"

#include "tests/Engine/world/device/WaterFixture.h"
#include "tests/Engine/world/device/WorldFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Relative error of the processor's square root estimate (reciprocal of the reciprocal square root, about
// 12 bits each); its last bits differ between processor makers.
constexpr float kSqrtPrecision = 2e-3f;

class WaterTest : public WorldDeviceTest {
protected:
    void SetUp() override {
        WorldDeviceTest::SetUp();
        for (const char* name : {"ripple.dds", "Fade.dds", "bumpwave.dds"}) m_data.Write(name, Tga(4, 4));
        for (const char* name : {"alphaNoZ.ush", "waterref.ush", "fade.ush", "embmwave.ush"})
            m_data.Write(name, datagen::UserShaderWriter().Blend("SRCALPHA", "INVSRCALPHA").Text());
        // Stage shader 13 projects the reflection through stage 1, as the water's does.
        m_data.Write("reflect.shs", datagen::StageShaderWriter().Name("reflect")
                                        .Stage({{"colorop", "SELECTARG1"}, {"colorarg1", "TEXTURE"}})
                                        .Stage({{"colorop", "MODULATE"}, {"colorarg1", "TEXTURE"}, {"colorarg2", "CURRENT"}})
                                        .Text());
        std::vector<std::string> stageShaders(16, "plain.shs");
        stageShaders[CZPH_WaterManager::kReflectionStage] = "reflect.shs";
        m_data.Write("water.shd", datagen::StageShaderListText(stageShaders));
        ASSERT_EQ(m_renderer->LoadStageShaders(m_data.Unix("water.shd").c_str(), 0, nullptr), 0);
        ASSERT_EQ(m_water.Init(m_renderer.get()), 0);
        m_mesh.desc.textures.textures[0] = m_renderer->TextureManager().GetTexture("a.tga", 5, 1, 0, 0);
        m_mesh.desc.textures.count = 1;
        m_renderedViews = 0;
    }
    void TearDown() override {
        m_water.Shutdown();
        m_renderer->TextureManager().Release(m_mesh.desc.textures.textures[0]);
        WorldDeviceTest::TearDown();
    }
    // A frame of the water with the camera at the point; the scene draws its surfaces first.
    void Frame(float now, const Vector3& camera = {0.0f, 100.0f, 0.0f}, bool seen = true) {
        if (seen) m_scene.DrawAll();
        CZPH_WaterFrame frame;
        frame.now = now;
        frame.cameraWorld = Placed(camera.x, camera.y, camera.z);
        frame.renderScene = [this](const Matrix4& view) {
            ++m_renderedViews;
            m_lastView = view;
        };
        frame.restoreProjection = [this] { m_renderer->SetPerspectiveFov(1.0472f, 5.0f, 16000.0f); };
        m_water.Update(frame);
    }
    // The meshes the water queued in a frame of its own.
    std::vector<const MeshItem*> Drawn() {
        m_renderer->BeginFrame(0xFF000000, 0);
        m_water.Render();
        std::vector<const MeshItem*> items(m_renderer->PassTable().Meshes(0).begin(), m_renderer->PassTable().Meshes(0).end());
        m_drawnTextures.clear();
        for (const MeshItem* i : items) m_drawnTextures.push_back(i->item.desc.textures.count);
        m_renderer->EndFrame(0.0f);
        return items;
    }

    CZPH_WaterManager m_water;
    EntityScene m_scene;
    CZPH_RenderMesh m_mesh = WaterSquare();
    int m_renderedViews = 0;
    Matrix4 m_lastView{true};
    std::vector<uint32_t> m_drawnTextures;
};

TEST_F(WaterTest, RipplesNeedWaterAboveThePointWithinTheTolerance) {
    ASSERT_EQ(m_water.AddSurface(m_mesh, Placed(0, 10, 0), &m_scene), 0);
    m_water.AddRipple({0, 0, 0}, 100.0f, 0.0f, 0.0f);
    EXPECT_EQ(m_water.ActiveRipples(), 0);                  // no surface seen yet
    Frame(0.0f);
    // The surface's plane comes from a face normal through the processor's approximate square root.
    EXPECT_NEAR(m_water.GetWaterHeight(), 10.0f, 10.0f * kSqrtPrecision);
    struct Case { const char* what; Vector3 point; float tolerance; int added; };
    const Case cases[] = {
        {"under the water", {0, 0, 0}, 100.0f, 1},
        {"above the water", {0, 20, 0}, 100.0f, 0},
        {"deeper than the tolerance", {0, -200, 0}, 100.0f, 0},
        {"beside the water", {300, 0, 0}, 100.0f, 0},
        {"just within", {50, -89, 50}, 100.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = m_water.ActiveRipples();
        m_water.AddRipple(c.point, c.tolerance, 0.0f, 0.0f);
        EXPECT_EQ(m_water.ActiveRipples() - before, c.added);
    }
    EXPECT_FLOAT_EQ(m_water.FirstRipple()->centre.y, 10.05f);

    float h = 0.0f;
    EXPECT_EQ(m_water.RayTestWater({0, 9, 0}, h), 1);
    EXPECT_FLOAT_EQ(h, 1.0f);
    EXPECT_EQ(m_water.RayTestWater({0, -600, 0}, h), 0);   // beyond the 500 units
}

TEST_F(WaterTest, SmallRipplesLiveAQuarterLessThanHalfOfLargeOnes) {
    ASSERT_EQ(m_water.AddSurface(m_mesh, Placed(0, 10, 0), &m_scene), 0);
    Frame(0.0f);
    m_water.AddRipple({0, 0, 0}, 100.0f, 0.0f, 10.0f);
    m_water.AddRipple({0, 0, 0}, 100.0f, 2.0f, 10.0f);
    struct Step { float now; int alive; float smallRadius; float smallAlpha; };
    const Step steps[] = {
        {10.5f, 2, 4.5f, 0.7f},
        {11.25f, 2, 11.25f, 0.25f},                          // size 0 reaches 11.25 and then vanishes
        {11.3f, 1, 0, 0},
        {12.5f, 1, 0, 0},                                    // size 2 lives 2.5 s
        {12.55f, 0, 0, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.now);
        Frame(s.now);
        EXPECT_EQ(m_water.ActiveRipples(), s.alive);
        if (s.alive == 2) {
            EXPECT_NEAR(m_water.FirstRipple()->radius, s.smallRadius, 1e-3);
            EXPECT_NEAR(m_water.FirstRipple()->alpha, s.smallAlpha, 1e-3);
        }
    }
}

TEST_F(WaterTest, TheNearerSurfaceReflectsAndBothAreDrawn) {
    ASSERT_EQ(m_water.AddSurface(m_mesh, Placed(2000, 10, 0), &m_scene), 0);
    ASSERT_EQ(m_water.AddSurface(m_mesh, Placed(0, 30, 0), &m_scene), 0);
    m_water.SetReflectionMode(1);
    ASSERT_EQ(m_water.ReflectionMode(), 1);
    ASSERT_TRUE(m_water.HasRenderTargets());
    Frame(1.0f);
    ASSERT_EQ(m_water.Visible().size(), 2u);
    EXPECT_EQ(m_water.Nearest(), &m_water.SurfaceAt(1));
    EXPECT_NEAR(m_water.GetWaterHeight(), 30.0f, 30.0f * kSqrtPrecision);
    EXPECT_EQ(m_renderedViews, 1);
    // The camera 70 above the plane y = 30 looks from 70 below it with its up axis turned over, so the
    // view's y translation is that height, -40, raised by 55.2.
    EXPECT_NEAR(m_lastView.m[3][1], -40.0f + 55.2f, 1e-3);
    EXPECT_EQ(Drawn().size(), 2u);
    EXPECT_EQ(m_drawnTextures, (std::vector<uint32_t>{2, 2}));

    Frame(2.0f, {0.0f, 100.0f, 0.0f}, false);                // nothing seen: nothing drawn or reflected
    EXPECT_EQ(m_water.Nearest(), nullptr);
    EXPECT_EQ(m_renderedViews, 1);
    EXPECT_TRUE(Drawn().empty());
}

TEST_F(WaterTest, ModesSwitchTheReflectionAndItsTargets) {
    ASSERT_EQ(m_water.AddSurface(m_mesh, Placed(0, 10, 0), &m_scene), 0);
    Frame(0.0f);
    EXPECT_TRUE(Drawn().empty());                            // never filled: not drawn
    m_water.SetReflectionMode(2);
    EXPECT_EQ(m_water.ReflectionMode(), 1);
    Frame(1.0f);
    EXPECT_EQ(m_drawnTextures.size(), 0u);
    Drawn();
    EXPECT_EQ(m_drawnTextures, std::vector<uint32_t>{2});

    m_water.SetReflectionMode(0);                            // its own material, still drawn
    EXPECT_FALSE(m_water.HasRenderTargets());
    Frame(2.0f);
    Drawn();
    EXPECT_EQ(m_drawnTextures, std::vector<uint32_t>{1});
    EXPECT_EQ(m_renderedViews, 1);

    m_water.SetReflectionMode(1);
    EXPECT_TRUE(m_water.HasRenderTargets());

    m_water.ReleaseRenderTargets();                          // the device is lost...
    EXPECT_FALSE(m_water.HasRenderTargets());
    m_water.RestoreRenderTargets();                          // ...and reset
    EXPECT_TRUE(m_water.HasRenderTargets());
    EXPECT_EQ(m_water.ReflectionMode(), 1);
    Frame(3.0f);
    EXPECT_EQ(m_renderedViews, 2);

    m_water.Clear();
    EXPECT_TRUE(m_scene.entities.empty());
    EXPECT_EQ(m_water.SurfaceCount(), 0u);
}

TEST_F(WaterTest, MeshesWithoutATriangleOfSomeAreaAreNotAdded) {
    CZPH_RenderMesh flat = WaterSquare();
    for (PlainVertex& v : flat.plain) v.position[2] = 0.0f;   // every corner on one line
    CZPH_RenderMesh none = WaterSquare();
    none.indexCount = 0;
    for (const CZPH_RenderMesh* mesh : {&flat, &none}) {
        EXPECT_EQ(m_water.AddSurface(*mesh, Placed(0, 0, 0), &m_scene), plat::E_FAIL);
        EXPECT_EQ(m_water.SurfaceCount(), 0u);
        EXPECT_TRUE(m_scene.entities.empty());
    }
}

class WaterWithoutTransformTest : public WaterTest {
protected:
    void SetUp() override {
        UseFake().devCapsRemoved = plat::D3DDEVCAPS_HWTRANSFORMANDLIGHT;
        WaterTest::SetUp();
    }
};

TEST_F(WaterWithoutTransformTest, ADeviceWithoutHardwareTransformKeepsModeZeroAndDrawsNoWater) {
    ASSERT_EQ(m_water.AddSurface(m_mesh, Placed(0, 10, 0), &m_scene), 0);
    m_water.SetReflectionMode(1);
    EXPECT_EQ(m_water.ReflectionMode(), 0);
    EXPECT_FALSE(m_water.HasRenderTargets());
    Frame(0.0f);
    EXPECT_TRUE(Drawn().empty());
}

// A device that can no longer make render-target textures after a reset: the restore fails, and the water
// drops the reflection texture released with the lost device and is drawn with its own material.
class WaterRestoreRefusedTest : public WaterTest {
protected:
    void SetUp() override {
        m_device = &UseFake();
        WaterTest::SetUp();
    }
    FakeDirect3D* m_device = nullptr;
};

TEST_F(WaterRestoreRefusedTest, ARestoreWithoutTargetsDrawsTheWaterWithItsOwnMaterial) {
    ASSERT_EQ(m_water.AddSurface(m_mesh, Placed(0, 10, 0), &m_scene), 0);
    m_water.SetReflectionMode(1);
    ASSERT_TRUE(m_water.HasRenderTargets());
    Frame(1.0f);
    Drawn();
    ASSERT_EQ(m_drawnTextures, std::vector<uint32_t>{2});

    m_water.ReleaseRenderTargets();                          // the device is lost...
    m_device->renderTargetTextures = false;
    m_water.RestoreRenderTargets();                          // ...and reset without render-target textures
    EXPECT_EQ(m_water.ReflectionMode(), 0);
    EXPECT_FALSE(m_water.HasRenderTargets());
    const DrawDesc& drawn = m_water.SurfaceAt(0).mesh.desc;
    EXPECT_EQ(drawn.textures.textures[1], nullptr);
    EXPECT_EQ(drawn.textures.textures[0], m_mesh.desc.textures.textures[0]);
    EXPECT_EQ(drawn.userShader, m_mesh.desc.userShader);
    EXPECT_EQ(drawn.stageShader, m_mesh.desc.stageShader) << "not the reflection's stage shader";
    Frame(2.0f);
    Drawn();                                                 // the frame draws what was queued
    EXPECT_EQ(m_drawnTextures, std::vector<uint32_t>{1});
    EXPECT_EQ(m_renderedViews, 1);

    m_device->renderTargetTextures = true;                   // the option switched on again
    m_water.SetReflectionMode(1);
    EXPECT_TRUE(m_water.HasRenderTargets());
    Drawn();
    EXPECT_EQ(m_drawnTextures, std::vector<uint32_t>{2});
}

} // namespace
