#pragma once
#include "GameWindowRig.h"

#include "gui/GUIScrollTextBox.h"
#include "gui/GUITextBox.h"
#include "net/NetTypes.h"
#include "platform/window/VirtualKeys.h"
#include "tests/client/world/OwnCharacterScene.h"
#include "tools/datagen/SampleClientData.h"
#include "tools/datagen/SampleSession.h"
#include "tools/peer/RequestDecoder.h"
#include "tools/peer/SessionFile.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

// The engine's side the game reaches: the made-up world's registry over real character handles, its picking,
// and the scene port that loads the own character. Held before the rig so that the game goes first.
struct SampleSessionStage {
    MadeUpWorld world;
    CZPH_ObjectRegistry registry{world};
    OwnCharacterScene scene;
};

// The game on the sample set's data files against the zone server of tools/peer playing the sample session's
// rules, on the rig's own account and world. A test's SetUp reads the start-up files, then enters the world
// from the zone's OK_TO_PLAY; from there the game's own frames receive, and keys come as the keyboard gives them.
class SampleSessionRig : public SampleSessionStage, public GameWindowRig {
protected:
    static constexpr const char* kAccount = "hero";
    static constexpr const char* kPasswordHash = "0123456789abcdef0123456789abcdef";
    static constexpr uint32_t kMessageBox = 68;
    static constexpr int32_t kSlashKey = 0xBF;   // the virtual key of '/' on a US keyboard

    explicit SampleSessionRig(int subnet) : GameWindowRig(subnet) {}

    // Files a test writes over the sample set's before the log-in.
    virtual void WriteTestFiles() {}

    void InstallServers() override {
        ASSERT_TRUE(datagen::WriteSampleClientData(folder.Path()));
        folder.Write("FontList.dat", datagen::FontListText({{0, "DejaVu Sans"}}));
        WriteTestFiles();
        session.InstallWorld();
        peer::Session play;
        std::string error;
        ASSERT_TRUE(peer::ReadSession(datagen::SampleSessionText(kAccount, kPasswordHash), play, error)) << error;
        play.accounts.clear();
        play.worlds.clear();
        peer::ApplySession(*session.servers, play);
    }

    // What the start-up reads before the menus, and the engine's side attached as the program attaches it.
    void ReadStartUpFiles() {
        CMVL_Data& data = game->m_data;
        data.LoadSettings();
        data.LoadUIDefinition();
        data.LoadSceneMap();
        game->m_tables.SetFileLocator(&game->m_engineObject.Locator());
        game->m_tables.LoadMap(data.m_settings.ItemTable.c_str(), data.m_settings.Language);
        game->m_tables.LoadTable(data.m_settings.StringTable.c_str(), data.m_settings.Language);
        game->SetEngineLinks(game->Engine(), &registry);
        game->Engine()->Camera().SetSceneContainer(&world);
        game->AttachScenePort(&scene);
        game->m_logoutPause = [this](uint32_t ms) { session.Advance(ms); };
        game->m_inWorld = false;
    }

    // The zone's OK_TO_PLAY, which the log-in waited for, reaches the game as its menu frame hands it on;
    // from here the game's own frames receive.
    void EnterFromOkToPlay() {
        const ClientDriver::Event ok = session.Last(netid::OK_TO_PLAY);
        ASSERT_FALSE(ok.payload.empty());
        session.pollEachStep = false;
        gameFrames = true;
        game->SetReceived(netid::OK_TO_PLAY, ok.payload.data(), static_cast<uint16_t>(ok.payload.size()));
        game->OnOkToPlay();
        ASSERT_TRUE(Until([this] { return game->m_worldReady && game->m_inWorld; })) << "the own data never came";
    }

    // Frames with the clock moved on by stepMs before each, until pred holds; false when the bound ran out.
    bool Until(const std::function<bool()>& pred, uint32_t stepMs = 5, int bound = 20000) {
        for (int i = 0; i < bound; ++i) {
            if (pred()) return true;
            session.Advance(stepMs);
            Frames(1);
        }
        return pred();
    }

    void Key(int32_t key) {
        plat::PostMessageA(window, plat::WM_KEYDOWN, static_cast<plat::WPARAM>(key), 1);
        plat::PostMessageA(window, plat::WM_KEYUP, static_cast<plat::WPARAM>(key), static_cast<plat::LPARAM>(0xC0000001u));
        Frames(1);
    }
    // Text as the keyboard gives it, each key's character after its key-down.
    void Type(const char* text) {
        for (const char* c = text; *c; ++c) {
            const int32_t key =
                *c == '/' ? kSlashKey : *c == ' ' ? plat::VK_SPACE : std::toupper(static_cast<unsigned char>(*c));
            plat::PostMessageA(window, plat::WM_KEYDOWN, static_cast<plat::WPARAM>(key), 1);
            plat::PostMessageA(window, plat::WM_CHAR, static_cast<plat::WPARAM>(static_cast<unsigned char>(*c)), 1);
            plat::PostMessageA(window, plat::WM_KEYUP, static_cast<plat::WPARAM>(key),
                               static_cast<plat::LPARAM>(0xC0000001u));
            Frames(1);
        }
    }

    std::u16string BoxText(uint32_t id) {
        CGUIObject* object = Ui().FindObject(id);
        if (auto* list = dynamic_cast<CGUIScrollTextBox*>(object)) return list->GetTextBox().GetText();
        auto* box = dynamic_cast<CGUITextBox*>(object);
        return box ? box->GetText() : u"";
    }
    static std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }
    // What the message window holds.
    std::string MessagesShown() { return Narrow(BoxText(kMessageBox)); }

    // The requests the zone server read from the client, from the `from`th message on.
    std::vector<peer::DecodedRequest> Requests(size_t from = 0) {
        std::vector<peer::DecodedRequest> out;
        const auto all = session.servers->Received().Messages();
        for (size_t i = from; i < all.size(); ++i) {
            peer::DecodedRequest r = peer::DecodeZoneRequest(all[i].id, all[i].payload);
            if (r.form) out.push_back(r);
        }
        return out;
    }
    // Waits for the first request of that name from the `from`th message on.
    bool WaitRequest(const std::string& name, size_t from, peer::DecodedRequest& out) {
        return Until([&] {
            for (const peer::DecodedRequest& r : Requests(from))
                if (name == r.form->name) {
                    out = r;
                    return true;
                }
            return false;
        });
    }
};
