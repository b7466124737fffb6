/*
 * Checks that the game's option setters, passed through an engine link, land on the engine object
 * itself while the engine has no device and no shown scene. The test builds an engine over two
 * recording scenes, wraps it in a link, attaches that link and recording shell ports to the game,
 * then calls each setter and reads the matching engine value back.
 */
#include "RecordingShellPorts.h"

#include "client/app/MVL_EngineLink.h"
#include "client/app/MVL_Game.h"
#include "Engine/engine/Engine.h"
#include "tests/Engine/engine/EngineDoubles.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The setters on an engine that is not started: no device and no shown scene.
TEST(EngineOptions, SettersReachTheEngineObject) {
    WorkFolder folder;                       // where the engine writes its log
    std::vector<std::string> sceneCalls;
    RecordingScene landscape{"landscape", sceneCalls};
    RecordingScene portal{"portal", sceneCalls};
    CZPH_Engine engine(landscape, portal);
    CMVL_EngineLink link(engine);
    CMVL_Game game;
    RecordingShellPorts shell;
    game.AttachShellPorts(&shell);
    game.AttachWorldPort(&shell);
    game.AttachEngine(&link);

    struct Case { int32_t index; float distance; };
    const Case cases[] = {{2, 30000.0f}, {7, 30000.0f}, {0, 16000.0f}, {4, 50000.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        game.SetViewRange(c.index);
        EXPECT_FLOAT_EQ(engine.ViewDistance(), c.distance);
    }
    // Gamma is set in percent and read back as a fraction: 75 gives 0.75.
    game.SetGamma(75);
    EXPECT_FLOAT_EQ(engine.Gamma().Value(), 0.75f);
    game.SetCameraTurnSpeed(4);
    EXPECT_FLOAT_EQ(engine.Camera().TurnSpeedFactor(), 4.0f);
    game.SetDefaultInterfaceOptions();
    EXPECT_FLOAT_EQ(engine.Camera().TurnSpeedFactor(), 1.0f);

    game.SetCharacterDetail(1);
    EXPECT_EQ(engine.LodList().AnimDetail, 2);
    EXPECT_EQ(engine.LodList().MaxDrawn, 50);
    EXPECT_FLOAT_EQ(engine.LodList().CutOffDistance, 3000.0f);
    game.SetEnvironmentDetail(1);
    EXPECT_EQ(engine.SceneDetail(), 1u) << "the billboard detail";
    // The preset overrides the single settings made above, so detail, view distance and gamma all
    // change in one call.
    game.SetGraphicsPreset(3);
    EXPECT_EQ(engine.LodList().AnimDetail, 1);
    EXPECT_EQ(engine.LodList().MaxDrawn, 70);
    EXPECT_FLOAT_EQ(engine.LodList().CutOffDistance, 5000.0f);
    EXPECT_EQ(engine.SceneDetail(), 2u);
    EXPECT_FLOAT_EQ(engine.ViewDistance(), 40000.0f);
    EXPECT_FLOAT_EQ(engine.Gamma().Value(), 0.5f);
}

}  // namespace
