#pragma once
#include "Engine/engine/Engine.h"
#include "Engine/engine/EngineScenes.h"
#include "platform/core/Clock.h"
#include "platform/gfx/StandaloneWindow.h"
#include "tests/Engine/engine/EngineDoubles.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WrittenOnce.h"
#include "tools/datagen/SampleClientData.h"
#include "tools/datagen/SampleLandscape.h"
#include "tools/datagen/SceneFileWriter.h"
#include "tools/datagen/TerrainFileWriter.h"
#include "tools/datagen/WaveWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// The sample set with the sample hills' files beside the sample rooms.
inline bool WriteSampleScenesFiles(const std::string& folder) {
    if (!datagen::WriteSampleSet(folder)) return false;
    for (const auto& [name, bytes] : datagen::SampleLandscapeFiles())
        if (!datagen::SaveBytes(folder + "/Scenes/" + name, bytes)) return false;
    return datagen::SaveBytes(folder + "/Scenes/hills.zsc",
                              datagen::SceneFileBytes(15, 0, {{CZPH_LandscapeScene::kTerrainChunk,
                                                               datagen::TerrainChunkBody("hills.trn", "hills.tls")}}));
}

// The engine started on the sample set over the game's real scene kinds, with the sample hills beside the
// sample rooms; the engine goes before the scenes it was built over. A test adds its own files to the folder
// before it starts the engine.
class SampleScenesEngine : public ::testing::Test {
protected:
    void WriteSampleScenes() { ASSERT_TRUE(CopyWrittenOnce<WriteSampleScenesFiles>(m_folder.Path())); }
    void StartEngine() {
        m_window = std::make_unique<plat::gfx::StandaloneWindow>(160, 120, false);
        ASSERT_TRUE(m_window->Ok());
        m_engine = std::make_unique<CZPH_Engine>(m_scenes.Landscape(), m_scenes.Portal());
        m_engine->SetSettingsPath(m_folder.Unix("setting.ini").c_str());
        ASSERT_EQ(m_engine->ReadSettings(), 0);
        m_engine->SetOwner(&m_owner);
        ASSERT_EQ(m_engine->Init(m_window->Handle()), 0);
    }

    plat::DrivenClock m_clock{1000};
    WorkFolder m_folder;
    std::vector<std::string> m_calls;
    RecordingOwner m_owner{m_calls};
    CZPH_EngineScenes m_scenes;
    std::unique_ptr<plat::gfx::StandaloneWindow> m_window;
    std::unique_ptr<CZPH_Engine> m_engine;
};
