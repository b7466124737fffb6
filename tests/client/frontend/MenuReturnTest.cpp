// Leaving a world for the menus: what the in-world side is asked, in order, every engine handle given back to
// the registry before the scene goes, the menu project and screen, and type 3 ending the program.
#include "FrontEndFixture.h"

#include "tests/client/app/InputFixture.h"
#include "tests/client/app/RecordingFramePorts.h"
#include "tests/client/world/GameWorldPort.h"

#include "platform/window/MessageQueue.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

class MenuReturn : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        folder.Write("uimenu800.prj", datagen::MenuUIProject(800));
        folder.Write("uimenu1024.prj", datagen::MenuUIProject(1024));
        game->SetEngineLinks(game->Engine(), &registry);
        game->AttachFramePorts(&frame, nullptr);
        game->AttachWorldPort(&frame);
        game->m_data.m_own.record.id = 0x40000007;
        Matrix4 at(true);
        for (uint32_t id : {0x40000001u, 0x40000002u}) {
            MVL_CharacterRecord* c = game->m_data.CreateCharacter(id);
            c->engineHandle = registry.CreateNPC(id, 1, at);
            c->labelSlot = static_cast<int32_t>(id & 0xF);
            c->secondLabelSlot = static_cast<int32_t>(id & 0xF) + 10;
        }
        MVL_EntityRecord* object = game->m_data.CreateGameObject(0x20000005);
        object->engineHandle = registry.CreatePC(0x20000005, 1, at);
        object->labelSlot = 20;
        game->m_inWorld = true;
        game->m_sceneId = 12;
    }
    void TearDown() override {
        game->AttachWorldPort(nullptr);
        FrontEndTest::TearDown();
    }

    MadeUpWorld world;
    CZPH_ObjectRegistry registry{world};
    RecordingFramePorts frame;
};

TEST_F(MenuReturn, EveryEngineHandleIsGivenBackBeforeTheSceneGoes) {
    ASSERT_EQ(registry.TotalCount() - registry.FreeCount(), 3u);
    game->ReturnToMainMenu(0);
    EXPECT_EQ(frame.calls, (std::vector<std::string>{
                               "CloseWorldWindows", "ClearMovementQueues", "SavePlayerFiles 1073741831",
                               "ClearChatLog", "ReleaseWorldCamera", "FreeLabel 1", "FreeLabel 11", "FreeLabel 2",
                               "FreeLabel 12", "FreeLabel 20"}));
    EXPECT_EQ(registry.FreeCount(), registry.TotalCount()) << "the registry is empty";
    EXPECT_EQ(game->m_data.FindCharacter(0x40000001), nullptr);
    EXPECT_EQ(game->m_data.FindGameObject(0x20000005), nullptr);
    EXPECT_FALSE(game->m_inWorld);
    EXPECT_EQ(game->m_sceneId, CMVL_Game::kNoScene);
    EXPECT_EQ(Ui().State().uiState, CMVL_UIEvent::kStateTitle);
    uint32_t kind = 0, a = 0, b = 0;
    ASSERT_EQ(game->m_events.Peek(kind, a, b), 0);
    EXPECT_EQ(kind, kEventMusic);
    EXPECT_EQ(a, 0u);
    EXPECT_EQ(b, 3u) << "looping, at once";
    plat::MSG message{};
    EXPECT_FALSE(plat::PeekMessageA(&message, nullptr, 0, 0, plat::PM_REMOVE) && message.message == plat::WM_QUIT);
}

// Type 3 logs out and then ends the program with the quit message; outside a world only the queues are
// emptied.
TEST_F(MenuReturn, TypeThreeQuitsAfterLoggingOut) {
    game->ReturnToMainMenu(3);
    EXPECT_GT(logoutPauses, 0);
    plat::MSG message{};
    bool quit = false;
    while (plat::PeekMessageA(&message, nullptr, 0, 0, plat::PM_REMOVE)) quit = quit || message.message == plat::WM_QUIT;
    EXPECT_TRUE(quit);
    frame.calls.clear();
    game->ReturnToMainMenu(3);
    EXPECT_TRUE(frame.calls.empty());
    EXPECT_FALSE(plat::PeekMessageA(&message, nullptr, 0, 0, plat::PM_REMOVE));
}

// With the game as its own in-world port, leaving closes the filter window without its changes and the forum
// and help windows, and writes the player-data file and the character's macros, which the next entry reads back.
TEST_F(MenuReturn, LeavingClosesTheWorldWindowsAndSavesThePlayersFiles) {
    constexpr uint32_t kOwn = 0x40000007, kWorldKey = 0x7F000002;
    GameWorldPort port(*game);
    game->AttachWorldPort(&port);
    std::filesystem::create_directory(folder.Path() + "/userdata");   // made at start-up
    game->m_data.m_worldKey = kWorldKey;
    game->m_data.m_auction.set = 4;
    game->m_data.m_chatTabMasks[1] = 80;
    game->OpenChatTabSettings(1);
    game->ToggleFilterOption(1);
    ASSERT_EQ(game->m_data.m_chatTabMasks[1], 81u);
    Ui().ShowForumWindow(1, "user", "forum.example", 7, "world", 0, nullptr);
    Ui().ShowHelpWindow(1, 0, nullptr);
    ASSERT_EQ(Ui().IsForumShown() + Ui().IsHelpShown(), 2);
    ASSERT_EQ(game->m_macroList.LoadMacroFile(kOwn), 1);
    ASSERT_EQ(game->m_macroList.SetMacro(2, u"/wave", 5), 1);

    game->ReturnToMainMenu(0);
    EXPECT_EQ(game->m_data.m_chatTabMasks[1], 80u) << "the unapplied change dropped";
    game->ToggleFilterOption(1);
    EXPECT_EQ(game->m_data.m_chatTabMasks[1], 80u) << "the filter window is closed";
    EXPECT_EQ(Ui().IsForumShown(), 0);
    EXPECT_EQ(Ui().IsHelpShown(), 0);

    CMVL_Data next;
    next.m_worldKey = kWorldKey;
    MVL_PlayerSession session;
    ASSERT_EQ(next.LoadPlayerData(kOwn, &session, 0), 1);
    EXPECT_EQ(session.auctionSet, 4u);
    CMVL_MacroList macros;
    ASSERT_EQ(macros.LoadMacroFile(kOwn), 1);
    char16_t text[CMVL_MacroList::kMacroChars];
    ASSERT_EQ(macros.GetMacro(2, text), 5);
    EXPECT_EQ(std::u16string(text, 5), u"/wave");
}

} // namespace
