#include "RecordingShellPorts.h"

#include "client/app/MVL_Game.h"
#include "Engine/engine/Engine.h"
#include "tests/Engine/engine/EngineDoubles.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The engine port over the engine object, as the application object holds it.
class EngineLink final : public CMVL_EnginePort {
public:
    explicit EngineLink(CZPH_Engine& engine) : m_engine(engine) {}
    void SetGamma(float gamma) override { m_engine.SetGamma(gamma); }
    void SetViewDistance(float distance) override { m_engine.SetViewDistance(distance); }
    void SetCameraTurnFactor(float factor) override { m_engine.Camera().SetTurnSpeedFactor(factor); }

private:
    CZPH_Engine& m_engine;
};

// The setters on an engine that is not started: no device and no shown scene.
TEST(EngineOptions, SettersReachTheEngineObject) {
    WorkFolder folder;                       // where the engine writes its log
    std::vector<std::string> sceneCalls;
    RecordingScene landscape{"landscape", sceneCalls};
    RecordingScene portal{"portal", sceneCalls};
    CZPH_Engine engine(landscape, portal);
    EngineLink link(engine);
    CMVL_Game game;
    RecordingShellPorts shell;
    game.AttachShellPorts(&shell, &shell);
    game.AttachEngine(&link);

    struct Case { int32_t index; float distance; };
    const Case cases[] = {{2, 30000.0f}, {7, 30000.0f}, {0, 16000.0f}, {4, 50000.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        game.SetViewRange(c.index);
        EXPECT_FLOAT_EQ(engine.ViewDistance(), c.distance);
    }
    game.SetGamma(75);
    EXPECT_FLOAT_EQ(engine.Gamma().Value(), 0.75f);
    game.SetCameraTurnSpeed(4);
    EXPECT_FLOAT_EQ(engine.Camera().TurnSpeedFactor(), 4.0f);
    game.SetDefaultInterfaceOptions();
    EXPECT_FLOAT_EQ(engine.Camera().TurnSpeedFactor(), 1.0f);
}

}  // namespace
