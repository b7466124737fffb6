#pragma once
#include "client/app/MVL_Game.h"
#include "platform/window/MessageQueue.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WrittenOnce.h"
#include "tools/datagen/CharacterDataSet.h"
#include "tools/datagen/SampleClientData.h"
#include "tools/datagen/SampleLandscape.h"
#include "tools/datagen/WaveWriter.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Runs a step after each frame the game draws; a step returns true when it is done and the next takes over.
// After the last, or at the frame bound, the main loop ends.
class FrameScript final : public CMVL_FrameObserver {
public:
    using Step = std::function<bool(CMVL_Game&)>;
    static constexpr int32_t kFrameBound = 600;

    FrameScript(CMVL_Game& game, std::vector<Step> steps) : m_game(game), m_steps(std::move(steps)) {}
    void OnFrame() override {
        if (++m_frames >= kFrameBound || m_next >= m_steps.size()) {
            plat::PostQuitMessage(0);
            return;
        }
        if (m_steps[m_next](m_game)) ++m_next;
    }
    size_t StepsDone() const { return m_next; }

private:
    CMVL_Game& m_game;
    std::vector<Step> m_steps;
    size_t m_next = 0;
    int32_t m_frames = 0;
};

// Where the sample world is entered in these runs.
inline MVL_WorldEntryPoint SampleEntry() {
    MVL_WorldEntryPoint entry;
    entry.scene = datagen::kSampleSceneId;
    entry.x = 200.0f;
    entry.y = 100.0f;
    entry.z = 320.0f;
    return entry;
}

// The sample set with its landscape and the generated characters.
inline bool WriteSampleGameFiles(const std::string& folder) {
    if (!datagen::WriteSampleSet(folder)) return false;
    for (const auto& [name, bytes] : datagen::SampleLandscapeFiles())
        if (!datagen::SaveBytes(folder + "/Scenes/" + name, bytes)) return false;
    return datagen::WriteCharacterDataSet(folder);
}

// The game on the sample set with its landscape and characters in a working folder, run as the program runs it,
// its main loop driven by a frame script.
class SampleGameRun : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(CopyWrittenOnce<WriteSampleGameFiles>(m_folder.Path())); }
    // How many of the steps were done when the main loop ended.
    size_t Run(std::vector<FrameScript::Step> steps) {
        auto game = std::make_unique<CMVL_Game>();
        g_application = game.get();
        FrameScript script(*game, std::move(steps));
        game->AttachFrameObserver(&script);
        game->Run();
        game.reset();
        g_application = nullptr;
        return script.StepsDone();
    }

    WorkFolder m_folder;
};
