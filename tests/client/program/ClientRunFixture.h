#pragma once
// The client program as a player starts it, against the test's own servers: the run tests' fixture.
#include "tests/client/program/ClientScreen.h"

#include "platform/core/Profile.h"

#include "tests/support/TempFolder.h"
#include "tests/support/WrittenOnce.h"
#include "tools/datagen/SampleClientData.h"
#include "tools/datagen/SampleIcons.h"
#include "tools/datagen/SampleMenuTheme.h"
#include "tools/datagen/SampleWorld.h"
#include "tools/peer/Peer.h"
#include "tools/peer/PeerCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Each wait for the client's next report line; the first one covers the whole start-up under the sanitizers.
inline constexpr int kReportBoundMs = 120000;
// The servers of this test, named by the client's login server list in place of the sample set's address.
inline constexpr const char* kServerAddress = "127.0.36.2";
inline constexpr const char* kUser = "demo";
inline constexpr const char* kPassword = "morvalen";
inline constexpr uint32_t kAnnId = 7001;
inline constexpr uint32_t kTemplateText = 3;
// The account name that begins every request to the servers but the login.
inline constexpr size_t kAccountField = peer::kAccountNameSize;
// The plain cursor's arrow as the game draws it, 24 pixels square with its tip at the pointer: a point of its
// ink, this far below and right of the pointer.
inline constexpr uint32_t kCursorInk = datagen::kSampleCursorInk & 0xFFFFFF;
inline constexpr struct {
    int x, y;
} kInArrow{2, 5};

// The client program as a player starts it: in a window of an X server, on the sample data set, with the
// launcher's token and the report word.
class ClientRun : public ClientOnXServer {
protected:
    // The screen's width the client starts with (4:3).
    virtual int32_t ScreenWidth() const { return datagen::kSampleScreenWidth; }

    void SetUp() override {
        ASSERT_TRUE(CopyWrittenOnce<datagen::WriteSampleSet>(folder.Path()));
        if (ScreenWidth() != datagen::kSampleScreenWidth) {
            const std::string settings = folder.Unix("setting.ini");
            plat::WritePrivateProfileStringA("Init", "width", std::to_string(ScreenWidth()).c_str(), settings.c_str());
            plat::WritePrivateProfileStringA("Init", "height", std::to_string(ScreenWidth() * 3 / 4).c_str(), settings.c_str());
            layout.Load(datagen::SampleMenuProject(ScreenWidth()));
        }
        folder.Write("forumdatas.txt", std::string(kServerAddress) + "\r\n");
        peer::PeerConfig config;
        config.address = kServerAddress;
        servers = std::make_unique<peer::Peer>(config);
        peer::Account account;
        account.name = kUser;
        account.passwordHash = Hash(kPassword);
        servers->AddAccount(account);
        servers->SetWorlds({{"Amber", kServerAddress, 1}});
        peer::Lobby lobby;
        peer::LobbyCharacter ann;
        ann.name = u"Ann";
        lobby.characters = {ann};
        // One template, so a new character needs no points, styles, picks or origin chosen.
        lobby.options.templateText[0] = kTemplateText;
        peer::TemplateData warrior;
        warrior.attributes = {5, 5, 5, 5, 5};
        lobby.templates[1] = warrior;
        servers->SetLobby(lobby);
        peer::ZoneData zone;
        zone.scene = datagen::kSampleWorldSceneId;
        zone.characterId = kAnnId;
        zone.x = datagen::kSampleWorldStart[0];
        zone.y = datagen::kSampleWorldStart[1];
        zone.z = datagen::kSampleWorldStart[2];
        servers->SetZoneInfo(zone, kServerAddress);
        ASSERT_TRUE(servers->Start());
        ASSERT_FALSE(x.Display().empty()) << "Xvfb did not start";
        client = StartClient(x, folder.Path());
        ASSERT_TRUE(client->Started());
    }

    void TearDown() override {
        client.reset();
        if (servers) servers->Stop();
    }

    std::string Requests() {
        std::string text;
        for (const peer::RequestRecord& r : servers->Received().Requests())
            text += (r.server == peer::Server::World ? "world " : "auth ") + std::to_string(r.type) + "\n";
        return text;
    }
    // The game messages the client sent the world server's lobby, in order.
    std::vector<peer::GameMessage> LobbyMessages() {
        std::vector<peer::GameMessage> messages;
        for (const peer::RequestRecord& r : servers->Received().Requests()) {
            peer::GameMessage m;
            if (r.server == peer::Server::World && r.type == peer::kReqLobbyMessage && r.payload.size() > kAccountField &&
                peer::DecodeGameMessage(r.payload.data() + kAccountField, r.payload.size() - kAccountField, m))
                messages.push_back(m);
        }
        return messages;
    }
    // Whether the lobby got that message, waiting for it as the client's report lines come.
    bool LobbyAsked(uint16_t id) {
        for (int i = 0; i < 100; ++i) {
            for (const peer::GameMessage& m : LobbyMessages())
                if (m.id == id) return true;
            std::string line;
            if (client->ReadLine(line, 100)) seen.push_back(line);
        }
        return false;
    }
    // Title, login, the world list's first world: the character screen drawn.
    void ToTheCharacterScreen() {
        ASSERT_TRUE(client->WaitForLine("picture ", kReportBoundMs, seen)) << Joined(seen);
        ASSERT_TRUE(ClickAt(Centre(layout.Rect(5))));
        ASSERT_TRUE(client->WaitForLine("picture login_screen.bmp", kReportBoundMs, seen)) << Joined(seen);
        LogIn();
        ASSERT_TRUE(client->WaitForLine("picture world_list_screen.bmp", kReportBoundMs, seen)) << Joined(seen) << Requests();
        ASSERT_TRUE(ClickAt(Centre(layout.Rect(30))));
        ASSERT_TRUE(ClickAt(Centre(layout.Rect(43))));
        ASSERT_TRUE(client->WaitForLine("picture character_screen.bmp", kReportBoundMs, seen)) << Joined(seen);
    }
    // The demo account's name and password typed into the login window, sent with Return.
    void LogIn() {
        ASSERT_TRUE(ClickAt(Centre(layout.Rect(15))));
        ASSERT_TRUE(Xdotool({"type", "--delay", "50", kUser}));
        ASSERT_TRUE(ClickAt(Centre(layout.Rect(17))));
        ASSERT_TRUE(Xdotool({"type", "--delay", "50", kPassword}));
        ASSERT_TRUE(Xdotool({"key", "Return"}));
    }

    ProjectLayout layout{datagen::SampleMenuProject(datagen::kSampleScreenWidth)};
    TempFolder folder;
    std::unique_ptr<peer::Peer> servers;
};
