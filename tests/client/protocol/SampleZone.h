#pragma once
#include "GameSession.h"

#include "Engine/character/CharHandle.h"
#include "Engine/engine/RegistryEntry.h"
#include "platform/gfx/StandaloneWindow.h"
#include "tests/support/TempFolder.h"
#include "tools/datagen/SampleClientData.h"

#include <gtest/gtest.h>

// The sample set in the working folder, written before the game reads its settings from there.
struct SampleFolder {
    SampleFolder() { EXPECT_TRUE(datagen::WriteSampleSet(folder.Path())); }
    WorkFolder folder;
};

// The game in a zone of the loopback servers with its own engine started on the sample set and the sample
// scene shown: the registry the handlers fill is the engine's, whose character manager makes the sample
// set's figures.
struct SampleZone : SampleFolder {
    explicit SampleZone(int subnet) : s(subnet) {
        EXPECT_TRUE(window.Ok());
        EXPECT_EQ(s.game->m_engineObject.Init(window.Handle()), 0);
        EXPECT_EQ(s.game->m_engineObject.LoadScene(datagen::kSampleSceneFile, nullptr, 0), 0);
        EXPECT_TRUE(s.EnterZone());
    }

    // The engine character behind a registry entry, or null when the entry holds none.
    static CHandle* Handle(const CZPH_RegistryEntry* entry) { return entry ? static_cast<CHandle*>(entry->object) : nullptr; }

    plat::gfx::StandaloneWindow window{160, 120, false};
    GameSession s;
};
