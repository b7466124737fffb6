/*
 * Runs the engine over the generated sample scenes, rooms and hills, through the
 * SampleScenesEngine fixture, which writes the sample data and starts the engine before each test.
 * The first test loads each scene by name and checks which scene becomes active and which
 * collision container it uses. It then keeps only the precache progress reports from the recorded
 * calls, renders one frame from a fixed camera, and compares the kind view's counters with the
 * scene's own draw figures. The second test inserts collision boxes, follows a target, and counts
 * the renderer's screen items with the collision debug view off, on, and off again. Both tests
 * read the calls gathered in m_calls.
 */
#include "Engine/engine/Engine.h"
#include "tests/Engine/engine/device/SampleScenesEngine.h"
#include "Engine/engine/EngineScenes.h"
#include "platform/core/Clock.h"
#include "platform/gfx/StandaloneWindow.h"
#include "tests/Engine/engine/EngineDoubles.h"
#include "tests/Engine/scene/SceneBoxes.h"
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

class EngineScenesTest : public SampleScenesEngine {
protected:
    // The sample data has to be on disk before the engine starts, because the tests load scenes by
    // file name with no bytes passed in.
    void SetUp() override {
        WriteSampleScenes();
        StartEngine();
    }
    // Drains m_calls with std::exchange, so the next case starts from an empty record. It keeps
    // only progress reports whose message is the empty string; rfind with position 0 is a prefix
    // test. The null-message reports that open and close every load are dropped, which leaves just
    // the precache steps.
    std::vector<std::string> Progress() {
        std::vector<std::string> progress;
        for (const std::string& call : std::exchange(m_calls, {}))
            if (call.rfind("owner.Progress \"\"", 0) == 0) progress.push_back(call);
        return progress;
    }
    // The collision debug view on or off (engine event 10).
    void CollisionView(uint32_t on) {
        // kEventModeSet makes the event a setting rather than a query. The flag travels in arg1 as
        // an unsigned value.
        CZPH_EngineEvent event;
        event.type = 10;
        event.arg1 = CZPH_EventArg::FromU32(on);
        m_engine->ExecuteEvent(&event, kEventModeSet, nullptr);
    }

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
    // The third case loads the rooms again after the hills, so it checks that a scene can be shown
    // a second time after the kind has changed. lastStep is the "step/total" pair that the scene's
    // own precache reports carry, e.g. "13/14" for the rooms.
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
        // Start-up calls and the previous case's frame are thrown away, so Progress sees only this
        // load.
        m_calls.clear();
        ASSERT_EQ(m_engine->LoadScene(c.file, nullptr, 0), 0);
        EXPECT_EQ(m_engine->ActiveScene(), c.scene);
        EXPECT_EQ(m_engine->SceneContainer(), c.container);
        const std::string step = std::string("owner.Progress \"\" ") + c.lastStep + " ";
        // A precache reports at one step, four times: 0, 33, 66 and 100 percent.
        EXPECT_EQ(Progress(), (std::vector<std::string>{step + "0", step + "33", step + "66", step + "100"}));

        Matrix4 camera(true);
        camera.MakeTranslationXYZ(c.camera.x, c.camera.y, c.camera.z);
        m_engine->Camera().SetWorldMatrix(camera);
        ASSERT_EQ(m_engine->RenderFrame(nullptr, nullptr), 0);
        // drawn() is a lambda, so it is evaluated after the frame and reflects the frame just
        // rendered.
        const CZPH_SceneCounters counters = c.view->Counters();
        // Requiring a non-zero count stops the equality below from passing when nothing is in view
        // and both sides are zero.
        EXPECT_GT(c.drawn(), 0u);
        // terrainBrush is one counter for both kinds: the rooms' drawn brushes or the hills'
        // queued tiles.
        EXPECT_EQ(counters.terrainBrush, static_cast<int32_t>(c.drawn()));
        EXPECT_EQ(counters.objects, static_cast<int32_t>(c.scene->DrawnObjects()));
        EXPECT_EQ(counters.billboards, static_cast<int32_t>(c.scene->DrawnBillboards()));
        EXPECT_EQ(counters.lights, c.scene->DynamicLightCount());
    }
}

// The collision view draws, around the camera's target, the rooms' collision square (its triangles as one
// line list) or the solid boxes filed in the hills' tiles there (one box of lines each); off, nothing more.
TEST_F(EngineScenesTest, TheCollisionViewDrawsWhatTheShownKindKeepsAroundTheTarget) {
    // roles selects how a box is filed, solid or fog.
    struct Placed { Vector3 centre; uint32_t roles; };
    struct Case { const char* what; const char* file; Vector3 target; std::vector<Placed> boxes; uint32_t extra; };
    // For the hills only the two solid boxes near the target add items, one each, so extra is 2.
    // The fog box and the solid box at 9000 add none. For the rooms, extra is 1 because the whole
    // square goes out as one line list.
    const Case cases[] = {
        {"the rooms: the square under the target", datagen::kSampleSceneFile, {200.0f, 20.0f, 200.0f}, {}, 1},
        {"the hills: the solid boxes of the tiles around the target", "hills.zsc", {0.0f, 20.0f, 0.0f},
         {{{100.0f, 0.0f, 100.0f}, kBoxSolid},
          {{-300.0f, 0.0f, -300.0f}, kBoxSolid},
          {{150.0f, 0.0f, 150.0f}, kBoxFog},
          {{9000.0f, 0.0f, 9000.0f}, kBoxSolid}},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(m_engine->LoadScene(c.file, nullptr, 0), 0);
        std::vector<CZPH_SceneBox> boxes;
        // Every box gets the same 10-unit size, so only its centre and roles differ.
        for (const Placed& p : c.boxes) boxes.push_back(Box(p.centre, {10.0f, 10.0f, 10.0f}, p.roles));
        for (CZPH_SceneBox& box : boxes) m_engine->ActiveScene()->InsertCollisionBox(box);
        Matrix4 target(true);
        target.MakeTranslationXYZ(c.target.x, c.target.y, c.target.z);
        m_engine->Camera().Follow(target, 0.0f, 0);
        ASSERT_EQ(m_engine->RenderFrame(nullptr, nullptr), 0);
        // The baseline is taken after a frame with the view off, so the difference counts only
        // what the collision view adds.
        const uint32_t without = m_engine->RendererObject().ScreenItemCount();
        CollisionView(1);
        ASSERT_EQ(m_engine->RenderFrame(nullptr, nullptr), 0);
        EXPECT_EQ(m_engine->RendererObject().ScreenItemCount(), without + c.extra);
        CollisionView(0);
        ASSERT_EQ(m_engine->RenderFrame(nullptr, nullptr), 0);
        // Switching the view off must bring the count back to the baseline exactly, with no items
        // left over.
        EXPECT_EQ(m_engine->RendererObject().ScreenItemCount(), without);
        // The boxes are removed through the same objects that were inserted, so the next case's
        // scene holds none of them.
        for (CZPH_SceneBox& box : boxes) m_engine->ActiveScene()->RemoveCollisionBox(box);
    }
}
