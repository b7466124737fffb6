#include "client/app/MVL_Game.h"
#include "gui/GUITextBox.h"
#include "PeerSession.h"
#include "RunMarkers.h"
#include "tests/support/TempFolder.h"
#include "tools/datagen/ProjectWriter.h"
#include "tools/datagen/UIProjectWriters.h"
#include "tools/peer/RequestDecoder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using U = CMVL_UIEvent;

constexpr int kSubnet = 53;                  // 127.0.53.N: no other test binary uses it
constexpr uint32_t kChatEntry = 946;
constexpr uint32_t kChannel4Tab = 81;        // layout 0
constexpr uint8_t kChatOf512 = 73;           // the world server's request for chat type 512
constexpr int32_t kEnter = 13, kPageUp = 33;

// The application object in a zone of tools/peer, with its own UI controller on the datagen game project
// loaded by the game itself from a working folder that also holds the menu project.
class ChatInWorldTest : public testing::Test {
protected:
    void SetUp() override {
        m_folder.Write("FontList.dat", datagen::FontListText({{0, "DejaVu Sans"}}));
        m_folder.Write("menu.prj", datagen::MenuUIProject(800));
        m_folder.Write("game.prj", datagen::GameUIProject(800));
        Ui().SetOwner(m_game.get());
        ASSERT_TRUE(m_session.EnterZone());
        EnterWorld();
    }
    void TearDown() override { Ui().AttachProject(nullptr); }

    void EnterWorld() {
        ASSERT_EQ(m_game->LoadUIProject("game.prj", U::kStateWorld), 1);
        Ui().ResetGameUI();
        ASSERT_EQ(Ui().State().uiState, U::kStateWorld);
    }
    void LeaveWorld() {
        ASSERT_EQ(m_game->LoadUIProject("menu.prj", U::kStateTitle), 1);
        Ui().ResetMenuUI();
        ASSERT_EQ(Ui().State().uiState, U::kStateTitle);
    }

    U& Ui() { return m_game->m_uiEvent; }
    CGUITextBox& Entry() { return *dynamic_cast<CGUITextBox*>(Ui().FindObject(kChatEntry)); }
    // Typed into the emptied entry box through the GUI's keyboard routing, then sent with Enter. (Emptying
    // the box, with the prompt, is the in-world game's part, which this game has no port for.)
    void Send(const char* line) {
        Entry().Clear();
        Ui().SetFocus(kChatEntry);
        for (const char* c = line; *c; ++c) ASSERT_EQ(Ui().OnCharacter(static_cast<uint8_t>(*c), 1), 1);
        ASSERT_EQ(Ui().OnControlKey(kEnter, 1), 1);
    }
    void PageUp() {
        Ui().SetFocus(kChatEntry);
        ASSERT_EQ(Ui().OnControlKey(kPageUp, 1), 1);
    }

    WorkFolder m_folder;
    std::unique_ptr<CMVL_Game> m_game = std::make_unique<CMVL_Game>();
    PeerSession m_session{kSubnet, true, &m_game->m_comms};
};

// A click on tab 4 selects the channel and asks for its filters; a line typed into the chat entry box and
// sent with Enter leaves the game as chat type 512, which the network client hands to the world server.
TEST_F(ChatInWorldTest, ChannelFourReachesThePeerAsTypeFiveHundredTwelve) {
    m_game->m_data.m_chatTabMasks[4] = 576;
    peer::Inbox& inbox = m_session.servers->Received();
    const size_t messagesBefore = inbox.MessageCount();
    const size_t requestsBefore = inbox.RequestCount();
    // The tab's click as the check box reports it (the datagen window is too small to hold tab 4 under a
    // pointer).
    int32_t click[2] = {0, 0};
    Ui().OnEvent(kChannel4Tab, U::kEvClick, click, nullptr);
    ASSERT_EQ(Ui().State().chatChannel, 4);
    m_session.Advance(200);
    Send("hi");
    EXPECT_EQ(Ui().GetFocus(), nullptr) << "Enter drops the focus";
    ASSERT_EQ(Ui().ChatHistory().Count(), 1);

    const auto sentChat = [&] {
        const auto requests = inbox.Requests();
        for (size_t i = requestsBefore; i < requests.size(); ++i)
            if (requests[i].type == kChatOf512 && requests[i].complete) return true;
        return false;
    };
    ASSERT_TRUE(m_session.StepUntil(sentChat, ClientDriver::kEnterBound)) << "no chat of type 512 at the peer";
    const auto requests = inbox.Requests();
    size_t chats = 0;
    for (size_t i = requestsBefore; i < requests.size(); ++i) {
        const peer::RequestRecord& r = requests[i];
        if (r.type != kChatOf512) continue;
        ++chats;
        EXPECT_EQ(r.server, peer::Server::World);
        ASSERT_GE(r.payload.size(), 13u);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.payload.data())), "hero");
        const peer::DecodedRequest d =
            peer::DecodeWorldRequest(r.type, peer::Bytes(r.payload.begin() + 13, r.payload.end()));
        ASSERT_EQ(d.check, peer::RequestCheck::Ok) << peer::RequestCheckName(d.check) << " at " << d.badOffset;
        EXPECT_STREQ(d.form->name, "CHAT_GROUP_512");
        EXPECT_EQ(d.Value("PARAM1"), 0u);
        EXPECT_EQ(d.texts.at("TEXT"), u"hi");
    }
    EXPECT_EQ(chats, 1u);

    // The markers end the run: every zone message queued with the chat has arrived before they are in.
    MarkerTrail trail;
    ASSERT_TRUE(SendMarkersAndWait(m_session, messagesBefore, trail));
    std::vector<uint16_t> ids;
    const auto messages = inbox.Messages();
    for (size_t i = messagesBefore; i < messages.size(); ++i)
        if (messages[i].id != kRunMarker) ids.push_back(messages[i].id);
    EXPECT_EQ(ids, std::vector<uint16_t>{0xC029}) << "the tab's filters request; type 512 never goes to the zone";
    const peer::DecodedRequest filters = peer::DecodeZoneRequest(0xC029, messages[messagesBefore].payload);
    ASSERT_EQ(filters.check, peer::RequestCheck::Ok);
    EXPECT_EQ(filters.Value("FLT"), 576u);
}

// The lines sent belong to the controller, not to the world: after the menus and a new world entry the
// newest comes back first, and a line sent then follows them.
TEST_F(ChatInWorldTest, ChatHistoryOutlivesTheWorld) {
    Send("first");
    Send("second");
    LeaveWorld();
    EnterWorld();
    ASSERT_EQ(Ui().ChatHistory().Count(), 2);
    PageUp();
    EXPECT_EQ(Entry().GetText(), u"second");
    PageUp();
    EXPECT_EQ(Entry().GetText(), u"first");

    Send("third");
    LeaveWorld();
    EnterWorld();
    PageUp();
    EXPECT_EQ(Entry().GetText(), u"third");
    PageUp();
    EXPECT_EQ(Entry().GetText(), u"second");
}

}  // namespace
