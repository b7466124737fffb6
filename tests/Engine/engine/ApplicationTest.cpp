/*
 * Checks the base application hooks through a game that overrides only Update and Render. Every
 * other hook, called through a base reference with null or dummy arguments, must return without
 * effect, CheckSceneFile must return 0, and the engine links start null and keep what
 * SetEngineLinks gives.
 */
#include "Engine/engine/Application.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A game that overrides only what it must: every other hook keeps the base behaviour.
class MinimalGame final : public CZPH_Application {
public:
    // Each override records its call and argument, so the test can see that only these two reach
    // the game.
    void Update(int32_t rendered) override { calls.push_back("update " + std::to_string(rendered)); }
    void Render(int32_t layer) override { calls.push_back("render " + std::to_string(layer)); }
    std::vector<std::string> calls;
};

} // namespace

TEST(Application, HooksTheGameLeavesAloneDoNothing) {
    MinimalGame game;
    CZPH_Application& app = game;
    CZPH_EngineEvent event;
    event.type = 700;
    const uint8_t scene[4] = {1, 2, 3, 4};
    app.OnMouseUp(nullptr, 1);
    app.OnMouseDown(nullptr, 4);
    app.OnMouseMove(nullptr, 10, 20);
    app.OnChar(nullptr, 'a');
    app.OnKeyUp(nullptr, 0x41);
    app.OnKeyDown(nullptr, 0x41);
    app.OnDeviceReset();
    // The event's type is set before the call and checked after, showing the base console hook
    // leaves the event untouched.
    app.OnConsoleCommand(&event, kEventModeSet, nullptr);
    app.OnLoadProgress(nullptr, 0, 0, 0.0f);
    EXPECT_EQ(app.CheckSceneFile(scene, sizeof scene), 0);
    EXPECT_EQ(event.type, 700u);
    app.Update(1);
    app.Render(10);
    EXPECT_EQ(game.calls, (std::vector<std::string>{"update 1", "render 10"}));
}

TEST(Application, KeepsTheLinksTheEngineGivesIt) {
    MinimalGame game;
    EXPECT_EQ(game.Engine(), nullptr);
    EXPECT_EQ(game.Registry(), nullptr);
    // Static bytes give two distinct addresses; the test only compares the pointers.
    alignas(16) static char engine[1];
    alignas(16) static char registry[1];
    game.SetEngineLinks(reinterpret_cast<CZPH_Engine*>(engine), reinterpret_cast<CZPH_ObjectRegistry*>(registry));
    EXPECT_EQ(static_cast<void*>(game.Engine()), static_cast<void*>(engine));
    EXPECT_EQ(static_cast<void*>(game.Registry()), static_cast<void*>(registry));
}
