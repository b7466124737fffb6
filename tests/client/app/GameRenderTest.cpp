// The render hook on an engine that is not started: the layer the game's overlays go to.
#include "client/app/MVL_Game.h"
#include "Engine/engine/Engine.h"
#include "tests/Engine/engine/EngineDoubles.h"
#include "tests/support/TempFolder.h"

#include "renderer/PassTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(GameRender, TheLayerIsHeldToTheRenderersLastPass)
{
    WorkFolder folder;                       // where the engine writes its log
    std::vector<std::string> sceneCalls;
    RecordingScene landscape{"landscape", sceneCalls};
    RecordingScene portal{"portal", sceneCalls};
    CZPH_Engine engine(landscape, portal);
    CMVL_Game game;
    engine.SetOwner(&game);
    std::vector<CZPH_StageShader> noShaders;
    engine.RendererObject().PassTable().Build(CZPH_Engine::kScreenPass + 1, noShaders);
    const int32_t last = CZPH_Engine::kScreenPass;

    struct Case { const char* what; int32_t layer; int32_t drawn; };
    const Case cases[] = {{"inside", 3, 3}, {"the last pass", last, last}, {"past the last", last + 5, last}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game.Render(c.layer);
        EXPECT_EQ(engine.RendererObject().DrawLayer(), c.drawn);
    }
}

} // namespace
