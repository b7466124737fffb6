/*
 * Starts a CZPH_Engine the way the client does: over recording scenes and a recording owner, on
 * the sample set written to a work folder, with a window at the sample screen size. The engine's
 * log file is then read back. No line may contain ERROR, and the type lists must load in the order
 * given. The test also checks the VFX name and stage shader counts, and that console commands
 * reach the owner as event types.
 */
#include "Engine/engine/Engine.h"
#include "platform/gfx/StandaloneWindow.h"
#include "tests/Engine/engine/EngineDoubles.h"
#include "tests/support/TempFolder.h"
#include "tools/datagen/SampleClientData.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The engine started on the demo's sample set, as the client starts it at its screen size.
TEST(SampleSetStart, TheEngineStartsOnTheSampleSetWithoutAnError) {
    WorkFolder folder;
    ASSERT_TRUE(datagen::WriteSampleSet(folder.Path()));
    plat::gfx::StandaloneWindow window(datagen::kSampleScreenWidth, datagen::kSampleScreenHeight, false);
    ASSERT_TRUE(window.Ok());
    std::vector<std::string> calls;
    RecordingScene landscape{"landscape", calls}, portal{"portal", calls};
    RecordingOwner owner{calls};
    auto engine = std::make_unique<CZPH_Engine>(landscape, portal);
    // ReadSettings reads the path set just before it, and it must succeed before Init runs.
    engine->SetSettingsPath(folder.Unix("setting.ini").c_str());
    ASSERT_EQ(engine->ReadSettings(), 0);
    engine->SetOwner(&owner);
    ASSERT_EQ(engine->Init(window.Handle()), 0);

    // The log is read after Init. Every line is checked for ERROR, and only the " list loaded!"
    // lines are kept, in file order.
    std::istringstream log(folder.Read("ZPHEngineLog.txt"));
    std::vector<std::string> loaded;
    for (std::string line; std::getline(log, line);) {
        EXPECT_EQ(line.find("ERROR"), std::string::npos) << line;
        if (line.find(" list loaded!") != std::string::npos) loaded.push_back(line);
    }
    EXPECT_EQ(loaded, (std::vector<std::string>{"->Sound list loaded!", "->VFX list loaded!", "->PC type list loaded!",
                                                "->NPC type list loaded!", "->Game Obj type list loaded!",
                                                "->Decal type list loaded!", "->Fog type list loaded!"}));
    EXPECT_EQ(engine->VfxNames().Count(), 6u);
    EXPECT_EQ(engine->RendererObject().StageShaders().size(), 18u);

    // The client's console commands reach the game with their event types.
    for (const char* line : {"recvlog 2", "version", "udpports 3"}) engine->Console().Execute(line);
    EXPECT_EQ(owner.commands, (std::vector<uint32_t>{1024, 1028, 1034}));
}

} // namespace
