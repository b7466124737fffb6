// The render hook on an engine that is not started: which overlays are drawn, in which order and into
// which layer, with and without a scene.
#include "FrameRig.h"

#include "Engine/engine/Engine.h"
#include "renderer/PassTable.h"
#include "tests/Engine/engine/EngineDoubles.h"
#include "tools/datagen/SceneFileWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

constexpr int32_t kLastPass = CZPH_Engine::kScreenPass;

// The game as the owner of an engine whose renderer has its passes but no device.
struct RenderRig : FrameRig {
    explicit RenderRig(bool inWorld) : FrameRig(inWorld) {
        engine.SetOwner(game.get());
        std::vector<CZPH_StageShader> noShaders;
        engine.RendererObject().PassTable().Build(kLastPass + 1, noShaders);
        frame.renderer = &engine.RendererObject();
    }
    // A scene file the recording scene takes as loaded.
    void LoadScene() {
        const std::vector<uint8_t> file = datagen::SceneFileBytes(12, 1, {});
        ASSERT_EQ(engine.LoadScene("rooms.zsc", file.data(), static_cast<uint32_t>(file.size())), 0);
        ASSERT_NE(engine.ActiveScene(), nullptr);
        Take();
    }
    std::vector<std::string> sceneCalls;
    RecordingScene landscape{"landscape", sceneCalls};
    RecordingScene portal{"portal", sceneCalls};
    CZPH_Engine engine{landscape, portal};
};

TEST(GameRender, WithoutAScene)
{
    struct Case { const char* what; bool inWorld; bool hidden; bool loading; Lines calls; };
    const Case cases[] = {
        {"in the world", true, false, false, {"DrawGUI @5"}},
        {"in the world, interface hidden", true, true, false, {}},
        {"loading", true, false, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RenderRig rig(c.inWorld);
        rig.game->m_hideInterface = c.hidden;
        rig.game->m_loadingScreen.active = c.loading;
        rig.game->Render(5);
        EXPECT_EQ(rig.Take(), c.calls);
        EXPECT_EQ(rig.engine.RendererObject().DrawLayer(), 5);
        EXPECT_EQ(rig.game->m_menuScene.RedrawCount(), 0);
    }
}

// On the menus the front end draws its own frame, at once.
TEST(GameRender, OnTheMenusTheFrontEndIsDrawn)
{
    RenderRig rig(false);
    rig.game->Render(5);
    EXPECT_TRUE(rig.Take().empty());
    EXPECT_EQ(rig.game->m_menuScene.RedrawCount(), 1) << "forced; without a device the scene draws nothing";
}

TEST(GameRender, WithASceneTheOverlaysFollowInOrder)
{
    struct Case {
        const char* what;
        int32_t layer;
        bool hidden;
        bool mapsBlocked;
        bool smallMap;
        bool worldMap;
        Lines calls;
    };
    const Lines markers = {"DrawTargetMarkers @4", "DrawLabels @4", "DrawFloatingTexts @4"};
    auto with = [&](Lines first) {
        first.insert(first.end(), markers.begin(), markers.end());
        return first;
    };
    const Case cases[] = {
        {"no maps", 5, false, false, false, false, with({"DrawGUI @5"})},
        {"small map", 5, false, false, true, false, with({"DrawGUI @5"})},
        {"both maps", 5, false, false, true, true,
         with({"DrawGUI @5", "PutObjectText 894"})},
        {"maps blocked", 5, false, true, true, true, with({"DrawGUI @5"})},
        {"interface hidden: the world map still shows", 5, true, false, true, true,
         with({"PutObjectText 894"})},
        {"the layers are held to the last pass", kLastPass + 3, false, false, false, true,
         {"DrawGUI @12", "PutObjectText 894", "DrawTargetMarkers @12", "DrawLabels @12",
          "DrawFloatingTexts @12"}},
        {"layer 0: the markers go to no layer", 0, false, false, false, false,
         {"DrawGUI @0", "DrawTargetMarkers @-1", "DrawLabels @-1", "DrawFloatingTexts @-1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RenderRig rig(true);
        rig.LoadScene();
        rig.game->m_hideInterface = c.hidden;
        rig.frame.interfaceHidden = c.mapsBlocked;
        rig.frame.smallMapShown = c.smallMap;
        rig.frame.worldMapShown = c.worldMap;
        rig.game->Render(c.layer);
        EXPECT_EQ(rig.Take(), c.calls);
        if (c.worldMap && !c.mapsBlocked) {
            EXPECT_EQ(rig.frame.objectTexts, Lines{"At 10, 300"}) << "the own model's x and z, whole";
        }
    }
}

// With a scene the hook takes the frame's camera from the renderer: the world points of that frame project
// through it (a camera at (10, 20, 30) looking along +z, x and y scaled by 0.75 and 1).
TEST(GameRender, WithASceneTheFramesCameraProjectsTheWorld)
{
    RenderRig rig(true);
    rig.LoadScene();
    CMVL_Game::ScreenView sizes;
    sizes.backBufferWidth = sizes.screenWidth = 800;
    sizes.backBufferHeight = sizes.screenHeight = 600;
    rig.game->SetScreenView(sizes);
    Matrix4 view(true), projection(true);
    view.m[3][0] = -10.0f;
    view.m[3][1] = -20.0f;
    view.m[3][2] = -30.0f;
    projection.m[0][0] = 0.75f;
    CZPH_Renderer& renderer = rig.engine.RendererObject();
    renderer.SetViewMatrix(view);
    renderer.SetProjection(projection, true);
    rig.game->Render(5);
    const struct { const char* what; Vector3 point; int32_t sx, sy; } cases[] = {
        {"straight ahead", {10.0f, 20.0f, 1030.0f}, 400, 300},
        {"right and up", {410.0f, 120.0f, 1030.0f}, 520, 270},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t sx = -1, sy = -1;
        rig.game->WorldToScreen(c.point, sx, sy);
        EXPECT_EQ(sx, c.sx);
        EXPECT_EQ(sy, c.sy);
    }
    EXPECT_EQ(rig.game->GetScreenView().backBufferWidth, 800) << "the screen's size stays";
}

// Without an own model the world map keeps its position text.
TEST(GameRender, WorldMapWithoutAnOwnModel)
{
    RenderRig rig(true);
    rig.LoadScene();
    rig.frame.ownModel = false;
    rig.frame.worldMapShown = true;
    rig.game->Render(5);
    EXPECT_EQ(rig.Take(), (Lines{"DrawGUI @5", "DrawTargetMarkers @4", "DrawLabels @4",
                                 "DrawFloatingTexts @4"}));
}

} // namespace

namespace {

// Without a UI port the game reads its own UI controller: its map windows and interface-hidden flag.
TEST(GameRender, TheControllersMapFlags)
{
    struct Case { const char* what; bool hidden; Lines calls; };
    const Case cases[] = {
        {"both maps shown", false,
         {"DrawTargetMarkers @4", "DrawFloatingTexts @4"}},
        {"the interface hidden blocks both", true, {"DrawTargetMarkers @4", "DrawFloatingTexts @4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RenderRig rig(true);
        rig.LoadScene();
        rig.game->AttachFramePorts(nullptr, &rig.frame);
        MVL_UIState& state = rig.game->m_uiEvent.State();
        state.windows[kWinMiniMap34] = 1;
        state.windows[kWinLargeMap891] = 1;
        state.interfaceHidden = c.hidden;
        rig.game->Render(5);
        EXPECT_EQ(rig.Take(), c.calls);
    }
}

} // namespace
