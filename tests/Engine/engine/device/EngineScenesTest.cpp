#include "Engine/engine/Engine.h"
#include "Engine/engine/EngineScenes.h"
#include "platform/core/Clock.h"
#include "platform/gfx/StandaloneWindow.h"
#include "tests/Engine/engine/EngineDoubles.h"
#include "tests/support/TempFolder.h"
#include "tools/datagen/SampleClientData.h"
#include "tools/datagen/SampleLandscape.h"
#include "tools/datagen/SceneFileWriter.h"
#include "tools/datagen/TerrainFileWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// The engine started on the sample set over the game's real scene kinds, with the sample hills beside the
// sample rooms; the engine goes before the scenes it was built over.
class EngineScenesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(datagen::WriteSampleSet(m_folder.Path()));
        for (const auto& [name, bytes] : datagen::SampleLandscapeFiles()) m_folder.Write("Scenes/" + name, bytes);
        m_folder.Write("Scenes/hills.zsc",
                       datagen::SceneFileBytes(15, 0, {{CZPH_LandscapeScene::kTerrainChunk,
                                                        datagen::TerrainChunkBody("hills.trn", "hills.tls")}}));
        m_window = std::make_unique<plat::gfx::StandaloneWindow>(160, 120, false);
        ASSERT_TRUE(m_window->Ok());
        m_engine = std::make_unique<CZPH_Engine>(m_scenes.Landscape(), m_scenes.Portal());
        m_engine->SetSettingsPath(m_folder.Unix("setting.ini").c_str());
        ASSERT_EQ(m_engine->ReadSettings(), 0);
        m_engine->SetOwner(&m_owner);
        ASSERT_EQ(m_engine->Init(m_window->Handle()), 0);
    }
    std::vector<std::string> Progress() {
        std::vector<std::string> progress;
        for (const std::string& call : std::exchange(m_calls, {}))
            if (call.rfind("owner.Progress \"\"", 0) == 0) progress.push_back(call);
        return progress;
    }
    // The collision debug view on or off (engine event 10).
    void CollisionView(uint32_t on) {
        CZPH_EngineEvent event;
        event.type = 10;
        event.arg1 = CZPH_EventArg::FromU32(on);
        m_engine->ExecuteEvent(&event, kEventModeSet, nullptr);
    }

    plat::DrivenClock m_clock{1000};
    WorkFolder m_folder;
    std::vector<std::string> m_calls;
    RecordingOwner m_owner{m_calls};
    CZPH_EngineScenes m_scenes;
    std::unique_ptr<plat::gfx::StandaloneWindow> m_window;
    std::unique_ptr<CZPH_Engine> m_engine;
};

} // namespace

// Each sample scene becomes the active scene through its kind's view: its collision part is the container,
// its precache reports count its own load steps, and the counters of a drawn frame are what the scene drew.
TEST_F(EngineScenesTest, TheSampleScenesLoadAndDrawThroughTheirKindsViews) {
    CZPH_LandscapeScene& hills = m_scenes.LandscapeScene();
    CZPH_PortalScene& rooms = m_scenes.PortalScene();
    struct Case {
        const char* what;
        const char* file;
        CZPH_Scene* scene;
        CZPH_SceneCollision* container;
        CZPH_EngineScene* view;
        const char* lastStep;
        std::function<uint32_t()> drawn;
        Vector3 camera;                                       // looking along +z
    };
    const Case cases[] = {
        {"the sample rooms", datagen::kSampleSceneFile, &rooms, &rooms, &m_scenes.Portal(), "13/14",
         [&] { return rooms.DrawnBrushes(); }, {200.0f, 100.0f, 50.0f}},
        {"the sample hills", "hills.zsc", &hills, &hills, &m_scenes.Landscape(), "10/11",
         [&] { return hills.QueuedTiles(); }, {0.0f, 3000.0f, 0.0f}},
        {"the sample rooms again", datagen::kSampleSceneFile, &rooms, &rooms, &m_scenes.Portal(), "13/14",
         [&] { return rooms.DrawnBrushes(); }, {200.0f, 100.0f, 50.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_calls.clear();
        ASSERT_EQ(m_engine->LoadScene(c.file, nullptr, 0), 0);
        EXPECT_EQ(m_engine->ActiveScene(), c.scene);
        EXPECT_EQ(m_engine->SceneContainer(), c.container);
        const std::string step = std::string("owner.Progress \"\" ") + c.lastStep + " ";
        EXPECT_EQ(Progress(), (std::vector<std::string>{step + "0", step + "33", step + "66", step + "100"}));

        Matrix4 camera(true);
        camera.MakeTranslationXYZ(c.camera.x, c.camera.y, c.camera.z);
        m_engine->Camera().SetWorldMatrix(camera);
        ASSERT_EQ(m_engine->RenderFrame(nullptr, nullptr), 0);
        const CZPH_SceneCounters counters = c.view->Counters();
        EXPECT_GT(c.drawn(), 0u);
        EXPECT_EQ(counters.terrainBrush, static_cast<int32_t>(c.drawn()));
        EXPECT_EQ(counters.objects, static_cast<int32_t>(c.scene->DrawnObjects()));
        EXPECT_EQ(counters.billboards, static_cast<int32_t>(c.scene->DrawnBillboards()));
        EXPECT_EQ(counters.lights, c.scene->DynamicLightCount());
    }
}

// The collision view of the rooms queues the collision square under the camera's target as lines.
TEST_F(EngineScenesTest, TheRoomsCollisionViewDrawsTheSquareUnderTheTarget) {
    ASSERT_EQ(m_engine->LoadScene(datagen::kSampleSceneFile, nullptr, 0), 0);
    Matrix4 target(true);
    target.MakeTranslationXYZ(200.0f, 20.0f, 200.0f);
    m_engine->Camera().Follow(target, 0.0f, 0);
    ASSERT_EQ(m_engine->RenderFrame(nullptr, nullptr), 0);
    const uint32_t without = m_engine->RendererObject().ScreenItemCount();
    CollisionView(1);
    ASSERT_EQ(m_engine->RenderFrame(nullptr, nullptr), 0);
    EXPECT_EQ(m_engine->RendererObject().ScreenItemCount(), without + 1);
    CollisionView(0);
    ASSERT_EQ(m_engine->RenderFrame(nullptr, nullptr), 0);
    EXPECT_EQ(m_engine->RendererObject().ScreenItemCount(), without);
}
