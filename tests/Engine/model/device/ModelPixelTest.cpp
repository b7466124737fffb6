#include "Engine/model/AnimSet.h"
#include "Engine/model/Model.h"
#include "Engine/model/ModelManager.h"
#include "Engine/model/Skinning.h"
#include "platform/gfx/StandaloneWindow.h"
#include "renderer/Renderer.h"
#include "tests/renderer/device/FlatView.h"
#include "tests/renderer/device/TextureFixture.h"
#include "tests/support/TempFolder.h"
#include "tools/datagen/ModelWriters.h"
#include "tools/datagen/StageShaderWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace plat;

namespace {

constexpr uint32_t kWidth = 160, kHeight = 120;

// The limb in white vertex colour, with no texture: what is lit is the limb itself.
std::vector<uint8_t> WhiteLimb() {
    datagen::ModelFileDesc desc = datagen::MakeLimbModel();
    for (datagen::ModelMaterialDesc& skin : desc.materials[0]) {
        skin.stageShader = 0;
        skin.textures.clear();
        skin.userShader = "";
    }
    return datagen::WriteModelFile(desc);
}

// The limb drawn through the mesh queue on a 160 x 120 device: at rest a column from the origin up to y = 3;
// at the end of its "bend" animation it turns right at y = 1 and down again at x = 1.
class ModelPixels : public ::testing::Test {
protected:
    void SetUp() override {
        m_window = std::make_unique<gfx::StandaloneWindow>(kWidth, kHeight, false);
        ASSERT_TRUE(m_window->Ok());
        CZPH_EngineSettings settings = WindowedSettings(m_window->Handle(), kWidth, kHeight);
        settings.passCount = 1;
        m_locator.AddSearchDir(m_data.Path().c_str());
        m_renderer.SetFileLocator(&m_locator);
        ASSERT_EQ(m_renderer.Init(settings, m_data.Unix("ZPHLog.txt").c_str()), 0);
        m_data.Write("diffuse.shs", datagen::StageShaderWriter().Name("diffuse").Stage({{"colorop", "SELECTARG1"}, {"colorarg1", "DIFFUSE"}}).Text());
        m_data.Write("shader.shd", datagen::StageShaderListText({"diffuse.shs"}));
        ASSERT_EQ(m_renderer.LoadStageShaders(m_data.Unix("shader.shd").c_str(), 0, nullptr), 0);
        UseFlatView(m_renderer);

        const std::vector<uint8_t> skeleton = datagen::WriteAnimFile(datagen::MakeBendingLimb());
        ASSERT_EQ(m_set.ParseAnimFile(skeleton.data(), skeleton.size(), 0, 0), S_OK);
    }

    // A fresh limb at rest, and its skeleton t seconds into "bend".
    void Start(float t) {
        const std::vector<uint8_t> limb = WhiteLimb();
        ASSERT_EQ(m_model.Parse(limb.data(), limb.size(), 0), 0);
        CZPH_AnimPlayState state;
        ASSERT_EQ(m_set.Play(1, 0.0f, 0, state), S_OK);
        m_set.Evaluate(t, Matrix4(true), state);
    }

    void SkinInto(uint8_t* vertices) {
        CZPH_ModelMesh& mesh = const_cast<CZPH_ModelMesh&>(m_model.Mesh(0));
        mesh.skinOutput = vertices;
        SkinMesh(mesh, &m_set.Bone(0), m_model.CurrentLevel(), 0);
    }

    // Skins into the shared vertex buffer, as an animated instance does each frame.
    void SkinIntoSharedBuffer() {
        ASSERT_EQ(m_model.BuildBuffers(-1), 0);
        IDirect3DVertexBuffer9* buffer = m_model.SharedBuffer()->vertexBuffer;
        void* locked = nullptr;
        ASSERT_EQ(buffer->Lock(0, 0, &locked, D3DLOCK_NOSYSLOCK), D3D_OK);
        SkinInto(static_cast<uint8_t*>(locked) + m_model.Mesh(0).desc.baseVertexIndex * PlainVertex::kStride);
        buffer->Unlock();
    }

    // Queues the model, draws and presents the frame; the presented pixels, blue green red alpha.
    std::vector<uint8_t> DrawFrame() { return DrawFrame(m_model); }
    std::vector<uint8_t> DrawFrame(CZPH_Model& model) {
        m_renderer.BeginFrame(0xFF000000, D3DCLEAR_TARGET);
        EXPECT_EQ(model.QueueMeshes(), 1);
        m_renderer.EndFrame(0);
        EXPECT_EQ(m_renderer.Present(nullptr, nullptr, nullptr), D3D_OK);
        uint32_t width = 0, height = 0;
        return m_renderer.CaptureScreen(&width, &height);
    }

    TempFolder m_data;
    CZPH_FileLocator m_locator;
    std::unique_ptr<gfx::StandaloneWindow> m_window;
    CZPH_Renderer m_renderer;
    CZPH_Model m_model{nullptr, &m_renderer};
    CZPH_AnimSet m_set;
};

bool Lit(const std::vector<uint8_t>& pixels, uint32_t x, uint32_t y) {
    const uint8_t* p = &pixels[(size_t{y} * kWidth + x) * 4];
    return p[0] > 200 && p[1] > 200 && p[2] > 200;
}

bool Dark(const std::vector<uint8_t>& pixels, uint32_t x, uint32_t y) {
    const uint8_t* p = &pixels[(size_t{y} * kWidth + x) * 4];
    return p[0] == 0 && p[1] == 0 && p[2] == 0;
}

struct Point {
    uint32_t x, y;
};

// Pixels are 40 to a unit, the origin at (80, 100); the limb is 8 pixels wide.
TEST_F(ModelPixels, TheBentLimbIsDrawnWhereItsBonesTookIt) {
    struct Case {
        const char* what;
        float time;
        bool shared;
        std::vector<Point> lit, dark;
    };
    const Point root{80, 80}, restUpper{80, 40}, restTip{80, 10}, bentUpper{100, 60}, bentLower{120, 80};
    const Point insideTheBend{100, 85}, otherSide{40, 80};
    const Case cases[] = {
        {"at rest", 0.0f, false, {root, restUpper, restTip}, {bentUpper, bentLower, otherSide}},
        {"bent, from its own arrays", 0.32f, false, {root, bentUpper, bentLower}, {restUpper, restTip, insideTheBend, otherSide}},
        {"bent, from the shared buffer", 0.32f, true, {root, bentUpper, bentLower}, {restUpper, restTip, insideTheBend, otherSide}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start(c.time);
        if (c.shared) SkinIntoSharedBuffer();
        else SkinInto(reinterpret_cast<uint8_t*>(const_cast<CZPH_ModelMesh&>(m_model.Mesh(0)).plain.data()));
        const std::vector<uint8_t> pixels = DrawFrame();
        ASSERT_EQ(pixels.size(), size_t{kWidth} * kHeight * 4);
        for (const Point& p : c.lit) EXPECT_TRUE(Lit(pixels, p.x, p.y)) << p.x << ", " << p.y;
        for (const Point& p : c.dark) EXPECT_TRUE(Dark(pixels, p.x, p.y)) << p.x << ", " << p.y;
    }
    // The last frame, for a person to look at.
    EXPECT_EQ(m_renderer.SaveScreenshot("model_screenshot.bmp"), 0);
}

TEST_F(ModelPixels, AnAnimatedInstanceDrawsTheLimbItsOwnPlaybackBent) {
    const std::vector<uint8_t> limb = WhiteLimb();
    CZPH_ModelManager manager(&m_locator, &m_renderer);
    CZPH_AnimInstance* instance = manager.CreateInstanceFromMemory("limb", limb.data(), limb.size());
    ASSERT_NE(instance, nullptr);
    ASSERT_NE(instance->SharedBuffer(), nullptr);
    instance->SetAnimSet(&m_set);
    ASSERT_EQ(instance->Play(1, 0.0f, 0), S_OK);
    EXPECT_EQ(instance->Update(0.32f, Matrix4(true), 1, 0), 1);
    const std::vector<uint8_t> pixels = DrawFrame(*instance);
    ASSERT_EQ(pixels.size(), size_t{kWidth} * kHeight * 4);
    for (const Point& p : {Point{80, 80}, Point{100, 60}, Point{120, 80}}) EXPECT_TRUE(Lit(pixels, p.x, p.y)) << p.x << ", " << p.y;
    for (const Point& p : {Point{80, 40}, Point{80, 10}, Point{100, 85}, Point{40, 80}})
        EXPECT_TRUE(Dark(pixels, p.x, p.y)) << p.x << ", " << p.y;
    // The shared model under it stays at rest.
    EXPECT_EQ(manager.FindModel("limb")->Mesh(0).plain[24].position[1], 3.0f);
    manager.ReleaseInstance(instance);
}

} // namespace
