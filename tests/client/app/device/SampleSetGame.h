#pragma once
#include "client/app/MVL_Game.h"
#include "client/app/ProgramEntry.h"
#include "platform/gfx/StandaloneWindow.h"
#include "tests/support/TempFolder.h"
#include "tools/datagen/SampleClientData.h"
#include "tools/datagen/SampleLandscape.h"
#include "tools/peer/PeerEntities.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

// The game's own engine started on the sample set and its landscape, the sample scene loaded, on a small
// window. A test writes the set, then its own files over it, then starts the game.
class SampleSetGame : public ::testing::Test {
protected:
    void WriteSampleSet() {
        ASSERT_TRUE(datagen::WriteSampleSet(m_folder.Path()));
        for (const auto& [name, bytes] : datagen::SampleLandscapeFiles()) m_folder.Write("Scenes/" + name, bytes);
    }
    void StartGame() {
        m_window = std::make_unique<plat::gfx::StandaloneWindow>(160, 120, false);
        ASSERT_TRUE(m_window->Ok());
        m_game = std::make_unique<CMVL_Game>();
        g_application = m_game.get();
        ASSERT_EQ(m_game->m_engineObject.Init(m_window->Handle()), 0);
        ASSERT_EQ(m_game->m_engineObject.LoadScene(datagen::kSampleSceneFile, nullptr, 0), 0);
    }
    void TearDown() override {
        m_game.reset();
        g_application = nullptr;
    }
    // An entity message as the zone server sends it, through the game's dispatcher.
    int32_t Receive(const std::string& form, std::map<std::string, uint32_t> values) {
        peer::MessageValues v;
        v.values = std::move(values);
        const peer::Bytes payload = peer::EncodeEntityMessage(form, v);
        m_game->SetReceived(peer::EntityMessageId(form), payload.data(), static_cast<uint16_t>(payload.size()));
        return m_game->ProcessGameMessage();
    }

    WorkFolder m_folder;
    std::unique_ptr<plat::gfx::StandaloneWindow> m_window;
    std::unique_ptr<CMVL_Game> m_game;
};
