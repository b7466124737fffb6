#include "client/app/MVL_Game.h"
#include "gui/GUIProject.h"
#include "PeerSession.h"
#include "tests/support/TempFolder.h"
#include "tools/datagen/ProjectWriter.h"
#include "tools/datagen/UIProjectWriters.h"

#include <gtest/gtest.h>

#include <crypt.h>
#include <cstring>
#include <memory>
#include <string>

namespace {

using U = CMVL_UIEvent;

constexpr int kSubnet = 41;                  // 127.0.41.N: no other test binary uses it
constexpr uint32_t kUserNameBox = 15, kPasswordBox = 17;

// The login screen of the menu project on the application object's own controller, the game's network
// client against tools/peer, which knows the account.
class ControllerLoginTest : public testing::Test {
protected:
    void SetUp() override {
        m_folder.Write("FontList.dat", datagen::FontListText({{0, "DejaVu Sans"}}));
        m_folder.Write("menu.prj", datagen::MenuUIProject(800));
        m_game->m_data.m_settings.MenuTimeOutValue = 20000;
        m_session.pollEachStep = false;      // only the game polls its network client
        peer::Account account;
        account.name = "hero";
        auto data = std::make_unique<crypt_data>();
        account.passwordHash = crypt_r("Secret!9", "Se", data.get());
        m_session.servers->AddAccount(account);
        auto* server = new MVL_ServerName;
        std::strncpy(server->text, m_session.ip.c_str(), sizeof server->text - 1);
        m_game->m_loginServers.PushBack(server);

        Ui().SetOwner(m_game.get());
        ASSERT_EQ(m_project.Load("menu.prj", nullptr, nullptr, 1), 1);
        Ui().AttachProject(&m_project);
        Ui().ResetMenuUI();
        Event(5, U::kEvClick, 0);            // the title's login button
        ASSERT_EQ(Ui().State().uiState, U::kStateLogin);
    }
    void TearDown() override { Ui().AttachProject(nullptr); }

    U& Ui() { return m_game->m_uiEvent; }
    void Event(uint32_t id, int32_t kind, int32_t word) {
        int32_t data[2] = {word, 0};
        Ui().OnEvent(id, kind, data, nullptr);
    }
    void Type(uint32_t id, const char* text) {
        for (const char* c = text; *c; ++c) Event(id, U::kEvChar, *c);
    }

    WorkFolder m_folder;
    std::unique_ptr<CMVL_Game> m_game = std::make_unique<CMVL_Game>();
    PeerSession m_session{kSubnet, true, &m_game->m_comms};
    CGUIProject m_project;
};

// Typed name and password, Enter: the game logs in at the peer with the name and the password's hash, and
// the controller shows the waiting message the login asks for.
TEST_F(ControllerLoginTest, EnterLogsInWithTheTypedTexts) {
    Type(kUserNameBox, "hero");
    Type(kPasswordBox, "Secret!9");
    Event(kPasswordBox, U::kEvKey, 13);
    EXPECT_EQ(Ui().State().windows[kWinMenuMessageBox], 1) << "the login's message box, text 60";

    ASSERT_TRUE(m_session.StepUntil([&] {
        uint8_t buffer[1024];
        NetMessage m{0, 0, buffer};
        return m_game->m_comms.Poll(m) > 0 && m.id == netid::LOGGED_IN;
    }, ClientDriver::kEnterBound)) << "the peer took the name and the hash";
    const auto requests = m_session.servers->Received().Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_STREQ(reinterpret_cast<const char*>(requests[0].payload.data()), "hero");
}

}  // namespace
