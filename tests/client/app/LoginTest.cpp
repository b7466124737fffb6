#include "RecordingShellPorts.h"

#include "client/app/LoginTexts.h"
#include "client/app/MVL_Game.h"
#include "Engine/core/Console.h"
#include "PeerSession.h"
#include "platform/core/Result.h"

using plat::E_FAIL;
#include "tools/peer/RequestDecoder.h"

#include <gtest/gtest.h>

#include <crypt.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kSubnet = 23;                  // 127.0.23.N: no other test binary uses it
constexpr const char* kUser = "hero";
constexpr const char* kPassword = "Secret!9";

// libcrypt's crypt(3) of the password with its first two characters as salt (libcrypt takes no longer
// salt text): what the authentication server compares.
std::string ReferenceHash(const char* password) {
    auto data = std::make_unique<crypt_data>();
    return crypt_r(password, std::string(password, 2).c_str(), data.get());
}

// Names that no lookup resolves and that never reach a name server (an empty label).
constexpr const char* kRefusedNames[] = {"refused..first", "refused..second"};

struct LoginFixture : ::testing::Test {
    LoginFixture() {
        game->AttachLogs(&console, nullptr);
        game->AttachShellPorts(&ports);
        game->AttachWorldPort(&ports);
        game->m_data.m_settings.MenuTimeOutValue = 20000;
        session.pollEachStep = false;            // only the game polls its network client
        peer::Account account;
        account.name = kUser;
        account.passwordHash = ReferenceHash(kPassword);
        session.servers->AddAccount(account);
        session.servers->SetWorlds({{"Amber", session.ip, 1}});
        peer::ZoneData zone;
        zone.scene = 7;
        session.servers->SetZoneInfo(zone, session.ip);
        // Each pause of Logout moves the clock by the gap and lets the socket notices in.
        game->m_logoutPause = [&](uint32_t ms) {
            ++pauses;
            session.Advance(ms);
            for (int i = 0; i < 200; ++i) session.Step();
        };
    }

    void AddServers(std::initializer_list<std::string> names) {
        for (const std::string& name : names) {
            auto* entry = new MVL_ServerName;
            std::strncpy(entry->text, name.c_str(), sizeof entry->text - 1);
            game->m_loginServers.PushBack(entry);
        }
    }

    // Polls the game's network client (pumping the socket notices) until it reports the event.
    bool WaitFor(uint16_t id) {
        return session.StepUntil([&] {
            uint8_t buffer[1024];
            NetMessage m{0, 0, buffer};
            return game->m_comms.Poll(m) > 0 && m.id == id;
        }, ClientDriver::kEnterBound);
    }

    // Waits until the servers hold `count` complete requests.
    bool WaitRequests(size_t count) {
        return session.StepUntil([&] {
            size_t complete = 0;
            for (const auto& r : session.servers->Received().Requests()) complete += r.complete;
            return complete >= count;
        }, ClientDriver::kEnterBound);
    }

    std::unique_ptr<CMVL_Game> game = std::make_unique<CMVL_Game>();
    RecordingShellPorts ports;
    CZPH_Console console;
    PeerSession session{kSubnet, true, &game->m_comms};
    int pauses = 0;
};

TEST_F(LoginFixture, ThirdServerTakesTheLoginAfterTwoRefuseAndNoFourthIsLeftForARetry) {
    AddServers({kRefusedNames[0], kRefusedNames[1], session.ip});
    ASSERT_GE(game->Login(kUser, kPassword, 0), 0);
    EXPECT_EQ(ports.calls, std::vector<std::string>{"ShowMessage 1,60,0,0,0"});
    ASSERT_TRUE(WaitFor(netid::LOGGED_IN)) << "the peer decoded the name and the crypt(3) hash";

    const auto requests = session.servers->Received().Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].type, 1);
    ASSERT_EQ(requests[0].payload.size(), 54u);
    EXPECT_STREQ(reinterpret_cast<const char*>(requests[0].payload.data()), kUser);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(requests[0].payload.data() + 21)), ReferenceHash(kPassword));

    EXPECT_EQ(game->RetryLogin(), E_FAIL);
    EXPECT_EQ(session.servers->Received().Requests().size(), 1u) << "the retry sent nothing";
}

TEST_F(LoginFixture, EveryServerRefusingReturnsTheFailureAndAnEmptyListSendsNothing) {
    EXPECT_EQ(game->Login(kUser, kPassword, 0), E_FAIL) << "no server at all";
    AddServers({kRefusedNames[0], kRefusedNames[1]});
    EXPECT_LT(game->Login(kUser, kPassword, 0), 0);
    EXPECT_TRUE(ports.calls.empty());
    EXPECT_TRUE(session.servers->Received().Requests().empty());
}

TEST_F(LoginFixture, AnAutomaticRepeatUsesTheStoredTextsAndWaitsThirtySeconds) {
    AddServers({session.ip});
    ASSERT_GE(game->Login(kUser, kPassword, 0), 0);
    ASSERT_TRUE(WaitFor(netid::LOGGED_IN));
    game->Logout(1);
    ports.calls.clear();
    ASSERT_GE(game->Login("someone", "else", 1), 0);
    EXPECT_EQ(ports.calls, std::vector<std::string>{"ShowWaitBox 1,60,0,1"});
    EXPECT_TRUE(WaitFor(netid::LOGGED_IN)) << "the stored name and password, not the ones passed";
    session.Advance(29999);
    EXPECT_FALSE(game->m_responseCountdown.IsExpired());
    session.Advance(1);
    EXPECT_TRUE(game->m_responseCountdown.IsExpired());
}

TEST_F(LoginFixture, LeavingTheLoginScreenWipesThePassword) {
    AddServers({session.ip});
    ASSERT_GE(game->Login(kUser, kPassword, 0), 0);
    EXPECT_STREQ(game->Credentials().Password(), kPassword);
    game->ClearCredentials();
    const char* user = game->Credentials().User();
    const char* password = game->Credentials().Password();
    for (int32_t i = 0; i < CMVL_LoginCredentials::kUserSize; ++i) EXPECT_EQ(user[i], 0);
    for (int32_t i = 0; i < CMVL_LoginCredentials::kPasswordSize; ++i) EXPECT_EQ(password[i], 0);
}

TEST_F(LoginFixture, LobbyRequestsReachTheWorldServer) {
    AddServers({session.ip});
    ASSERT_GE(game->Login(kUser, kPassword, 0), 0);
    ASSERT_TRUE(WaitFor(netid::LOGGED_IN));
    EXPECT_EQ(game->RequestWorldList(), 0);
    ASSERT_TRUE(WaitFor(netid::WORLD_LIST));

    std::strcpy(reinterpret_cast<char*>(game->m_worldList), session.ip.c_str());
    game->m_chosenWorld = 0;
    ASSERT_GE(game->SelectWorld(), 0);
    EXPECT_EQ(game->m_data.m_worldKey, ParseDottedAddress(session.ip.c_str()));
    ASSERT_TRUE(WaitFor(netid::WORLD_ACCEPTED));

    game->m_chosenRow = 2;
    size_t sent = session.servers->Received().Requests().size();
    const std::function<int32_t()> senders[] = {
        [&] { return game->SendCharacterListRequest(); },
        [&] { return game->RequestClassTemplate(4); },
        [&] { return game->RequestCharacterCreation(); },
        // The question's accept button: the update sends the prepared reply with the replies' class.
        [&] {
            EXPECT_EQ(game->PrepareCharacterDelete(), 0);
            NetMessage reply{};
            EXPECT_EQ(game->m_dialogReplies.GetReply(CMVL_DialogReplies::kAccept, reply), 1);
            return game->m_comms.Send(reply, static_cast<uint8_t>(game->m_dialogReplies.DeliveryClass()));
        },
        [&] { return game->RequestZoneInfo(); },
    };
    for (const auto& send : senders) {
        EXPECT_EQ(send(), 0);
        ASSERT_TRUE(WaitRequests(++sent));
    }
    const auto requests = session.servers->Received().Requests();
    struct Expected { uint8_t type; std::vector<uint8_t> tail; };
    // A lobby message travels as type 21: the account, then id, length and payload.
    const Expected expected[] = {
        {21, {0x39, 0x20, 0, 0}},
        {21, {0x34, 0x20, 1, 0, 4}},
        {21, {0x30, 0x20, 2, 0, 3, 0}},
        {21, {0x31, 0x20, 1, 0, 3}},
        {12, {3}},
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        const auto& r = requests[requests.size() - std::size(expected) + i];
        SCOPED_TRACE(i);
        EXPECT_EQ(r.server, peer::Server::World);
        EXPECT_EQ(r.type, expected[i].type);
        ASSERT_GE(r.payload.size(), expected[i].tail.size());
        EXPECT_EQ(std::vector<uint8_t>(r.payload.end() - expected[i].tail.size(), r.payload.end()), expected[i].tail);
    }
    EXPECT_EQ(ports.calls.back(), "ShowQuestion 1,138,0");
    EXPECT_EQ(game->m_dialogReplies.DeliveryClass(), 0u);
}

// The world list block (31052 bytes) holds 121 whole address texts of 256 bytes and the first 76 bytes of a
// 122nd: only a text that lies whole inside the block is read.
TEST(WorldAddressKey, ReadsOnlyATextWhollyInsideTheListBlock) {
    constexpr uint32_t kWhole = CMVL_Game::kWorldListBlockSize / CMVL_Game::kWorldAddressText;
    static_assert(kWhole == 121);
    struct Case { const char* what; uint32_t world; const char* address; uint32_t key; };
    const Case cases[] = {
        {"the first", 0, "10.0.0.5", 0x0A000005u},
        {"the last inside the block", kWhole - 1, "10.0.0.7", 0x0A000007u},
        {"one past it, its text begun in the block's last 76 bytes", kWhole, "10.0.0.9", 0u},
        {"the 16-bit world number's wrap", 0xFFFFu, nullptr, 0u},
        {"an offset that wraps 32 bits onto the first text", 0x01000000u, nullptr, 0u},
    };
    auto game = std::make_unique<CMVL_Game>();
    for (const Case& c : cases) {
        if (!c.address) continue;
        const uint32_t at = c.world * CMVL_Game::kWorldAddressText;
        std::strncpy(reinterpret_cast<char*>(game->m_worldList + at), c.address, CMVL_Game::kWorldListBlockSize - at);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(game->WorldAddressKey(c.world), c.key);
    }
}

// SelectWorld keys the user files by the chosen world. The network client holds at most 20 worlds (a list
// reply carries at most 1024 bytes), and it takes the 16-bit world number 0 as world 1: so a chosen index
// of 65535 is accepted though its text would lie far past the block. Each row starts from the key of an
// earlier choice, so a row that reads nothing shows it by the 0.
TEST_F(LoginFixture, SelectWorldKeysTheUserFilesByAWorldInsideTheListBlock) {
    constexpr uint32_t kListed = 20;
    session.servers->SetWorlds(std::vector<peer::WorldEntry>(kListed, {"Amber", session.ip, 1}));
    AddServers({session.ip});
    ASSERT_GE(game->Login(kUser, kPassword, 0), 0);
    ASSERT_TRUE(WaitFor(netid::LOGGED_IN));
    EXPECT_EQ(game->RequestWorldList(), 0);
    ASSERT_TRUE(WaitFor(netid::WORLD_LIST));
    std::strcpy(reinterpret_cast<char*>(game->m_worldList + (kListed - 1) * CMVL_Game::kWorldAddressText), "10.0.0.7");

    struct Case { const char* what; uint32_t world; uint32_t key; };
    const Case cases[] = {
        {"the last world the list holds", kListed - 1, 0x0A000007u},
        {"an index whose world number wraps to 0", 0xFFFFu, 0u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game->m_data.m_worldKey = 0x7F000001u;
        game->m_chosenWorld = c.world;
        ASSERT_GE(game->SelectWorld(), 0) << "the network client has this world";
        EXPECT_EQ(game->m_data.m_worldKey, c.key);
        ASSERT_TRUE(WaitFor(netid::WORLD_ACCEPTED));
    }
    game->m_data.m_worldKey = 0x7F000001u;
    game->m_chosenWorld = kListed;
    EXPECT_LT(game->SelectWorld(), 0) << "past the list the network client holds";
    EXPECT_EQ(game->m_data.m_worldKey, 0x7F000001u) << "a refused world changes nothing";
}

TEST(CharacterDelete, TheNewCharacterRowAsksNothing) {
    CMVL_Game game;
    RecordingShellPorts ports;
    game.AttachShellPorts(&ports);
    game.AttachWorldPort(&ports);
    game.m_newCharacterRow = 3;
    game.m_chosenRow = 3;
    EXPECT_EQ(game.PrepareCharacterDelete(), 1);
    EXPECT_TRUE(ports.calls.empty());
    NetMessage reply{};
    EXPECT_EQ(game.m_dialogReplies.GetReply(CMVL_DialogReplies::kAccept, reply), 0);

    game.m_chosenRow = 0;
    EXPECT_EQ(game.PrepareCharacterDelete(), 0);
    ASSERT_EQ(game.m_dialogReplies.GetReply(CMVL_DialogReplies::kAccept, reply), 1);
    EXPECT_EQ(reply.id, 0x2031);
    ASSERT_EQ(reply.length, 1);
    EXPECT_EQ(reply.data[0], 1);
    EXPECT_EQ(game.m_dialogReplies.GetReply(CMVL_DialogReplies::kDecline, reply), 0);
}

// Logs in, takes the world list and chooses the world: the lobby, where a leave is a TCP request.
struct LogoutFixture : LoginFixture {
    void EnterLobby() {
        AddServers({session.ip});
        ASSERT_GE(game->Login(kUser, kPassword, 0), 0);
        ASSERT_TRUE(WaitFor(netid::LOGGED_IN));
        game->RequestWorldList();
        ASSERT_TRUE(WaitFor(netid::WORLD_LIST));
        game->SelectWorld();
        ASSERT_TRUE(WaitFor(netid::WORLD_ACCEPTED));
        start = session.clock->Now();
    }
    uint32_t start = 0;
};

TEST_F(LogoutFixture, EndsAtDisconnectedAndRestartsTheClient) {
    EnterLobby();
    EXPECT_EQ(game->Logout(1), 0);
    EXPECT_LT(session.clock->Now() - start, 3000u);
    EXPECT_FALSE(game->m_responseCountdown.IsExpired()) << "disarmed";
    EXPECT_EQ(game->m_comms.GetState(), STAT_RUNNING);
}

TEST_F(LogoutFixture, WithoutAnAnswerEndsAfterTheCountdownAndStops) {
    session.servers->SetReply(peer::Server::World, 2, peer::TcpAction::Silent());
    session.servers->SetReply(peer::Server::Auth, 2, peer::TcpAction::Silent());
    EnterLobby();
    EXPECT_EQ(game->Logout(0), 0);
    const uint32_t waited = session.clock->Now() - start;
    EXPECT_GE(waited, 3000u);
    EXPECT_LE(waited, 3500u);
    EXPECT_EQ(pauses, 6);
    EXPECT_EQ(game->m_comms.GetState(), STAT_SHUTDOWN);
}

}  // namespace
