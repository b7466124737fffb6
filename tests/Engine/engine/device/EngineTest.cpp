#include "Engine/engine/Engine.h"
#include "platform/core/Clock.h"
#include "platform/gfx/StandaloneWindow.h"
#include "tests/Engine/engine/EngineDoubles.h"
#include "tests/support/TempFolder.h"
#include "tools/datagen/EngineDataFolder.h"
#include "tools/datagen/SceneFileWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>

namespace {

// The engine of a game started from a generated data folder on a small hidden window, with two recording
// scenes and a recording owner; the clock is driven.
class EngineTest : public ::testing::Test {
protected:
    void Start(const datagen::EngineSettingIni& settings = Small(), const std::vector<std::string>& leaveOut = {}) {
        ASSERT_TRUE(datagen::WriteEngineDataFolder(m_folder.Path(), settings, leaveOut));
        m_window = std::make_unique<plat::gfx::StandaloneWindow>(64, 48, false);
        ASSERT_TRUE(m_window->Ok());
        m_engine = std::make_unique<CZPH_Engine>(m_landscape, m_portal);
        m_engine->SetSettingsPath(m_folder.Unix("setting.ini").c_str());
        m_engine->ReadSettings();
        m_engine->SetOwner(&m_owner);
        m_init = m_engine->Init(m_window->Handle());
    }
    static datagen::EngineSettingIni Small() {
        datagen::EngineSettingIni s;
        s.width = 64;
        s.height = 48;
        return s;
    }
    // The engine log's lines as written, each without its line end.
    std::vector<std::string> LogLines() const {
        std::istringstream in(m_folder.Read("ZPHEngineLog.txt"));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    bool Logged(const std::string& begin) const {
        for (const std::string& line : LogLines())
            if (line.rfind(begin, 0) == 0) return true;
        return false;
    }
    bool Printed(const std::string& text) const {
        CZPH_ConsoleView& console = m_engine->Console();
        for (size_t i = 0; i < console.OutputCount(); ++i)
            if (text == console.OutputLine(i)) return true;
        return false;
    }
    std::vector<std::string> Take() { return std::exchange(m_calls, {}); }

    plat::DrivenClock m_clock{1000};
    WorkFolder m_folder;
    std::vector<std::string> m_calls;
    RecordingScene m_landscape{"landscape", m_calls};
    RecordingScene m_portal{"portal", m_calls};
    RecordingOwner m_owner{m_calls};
    std::unique_ptr<plat::gfx::StandaloneWindow> m_window;
    std::unique_ptr<CZPH_Engine> m_engine;
    plat::HRESULT m_init = plat::E_FAIL;
};

} // namespace

TEST_F(EngineTest, StartsFromAGeneratedFolderAndLogsEachStep) {
    Start();
    ASSERT_EQ(m_init, 0);
    const std::vector<std::string> expected = {
        "->Zephine Engine Build 138, Started: ", "->Initializing...", "->Initializing Subsystem...",
        "->\tInitializing Renderer...->DONE!", "->\tRenderer Initialization time = ",
        "->\tInitializing Sound System...", "->Subsystem Initialization Completed!", "->Sound list loaded!",
        "->VFX list loaded!", "->PC type list loaded!", "->NPC type list loaded!", "->Game Obj type list loaded!",
        "->Decal type list loaded!", "->Fog list skipped: no fog manager",
        "->Shadow, water, particle shader, decal and weather set-up skipped: no world managers",
        "->Initialization time = ",
    };
    const std::vector<std::string> lines = LogLines();
    size_t at = 0;
    for (const std::string& want : expected) {
        SCOPED_TRACE(want);
        while (at < lines.size() && lines[at].rfind(want, 0) != 0) ++at;
        ASSERT_LT(at, lines.size());
    }
    EXPECT_FLOAT_EQ(m_engine->Gamma().Value(), 0.5f);
    EXPECT_EQ(m_engine->VfxNames().Count(), 1u);
    EXPECT_EQ(m_engine->GameObjTypes().Count(), 1u);
}

TEST_F(EngineTest, AMissingListStopsStartUpOnlyWhenItIsFatal) {
    struct Case { const char* file; plat::HRESULT result; const char* line; };
    const Case cases[] = {
        {"VFXList.txt", plat::E_FAIL, "->ERROR:: Cannot load VFX list! (VFXList.txt)"},
        {"PCList.txt", plat::E_FAIL, "->ERROR:: Cannot load PC type list! (PCList.txt)"},
        {"NPCList.txt", plat::E_FAIL, "->ERROR:: Cannot load NPC type list! (NPCList.txt)"},
        {"GameObjL.txt", plat::E_FAIL, "->ERROR:: Cannot load Game Obj type list! (GameObjL.txt)"},
        {"SndList.txt", 0, "->ERROR:: Cannot load Sound list! (SndList.txt)"},
        {"Decal.txt", 0, "->ERROR:: Failed to read decal list!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        m_engine.reset();
        std::filesystem::remove(m_folder.Unix(c.file));        // written for the case before
        Start(Small(), {c.file});
        EXPECT_EQ(m_init, c.result);
        EXPECT_TRUE(Logged(c.line));
        EXPECT_EQ(Logged("->Initialization time = "), c.result == 0);
    }
}

TEST_F(EngineTest, FramesCallTheOwnerAndSurviveADeviceLoss) {
    Start();
    ASSERT_EQ(m_init, 0);
    Take();
    m_clock.Advance(20);
    m_engine->Update();
    EXPECT_EQ(Take(), (std::vector<std::string>{"owner.Render 10", "owner.Update 1"}));
    EXPECT_NEAR(m_engine->Timer().Step(), 0.020f, 1e-6f);

    plat::gfx::LoseDevice(m_engine->RendererObject().Device());
    EXPECT_EQ(m_engine->RenderFrame(nullptr, nullptr), plat::E_FAIL);
    m_engine->Update();
    EXPECT_EQ(Take(), (std::vector<std::string>{"owner.Update 0"}));

    plat::gfx::RestoreDevice(m_engine->RendererObject().Device());
    EXPECT_EQ(m_engine->RenderFrame(nullptr, nullptr), plat::E_FAIL);
    EXPECT_EQ(Take(), (std::vector<std::string>{"owner.OnDeviceReset"}));
    EXPECT_TRUE(Logged("->D3D device need to be reset!"));
    EXPECT_EQ(m_engine->RenderFrame(nullptr, nullptr), 0);
    EXPECT_EQ(Take(), (std::vector<std::string>{"owner.Render 10"}));
}

TEST_F(EngineTest, EventsSetAndQueryTheEngine) {
    Start();
    ASSERT_EQ(m_init, 0);
    struct Case { const char* what; uint32_t type; uint32_t arg1; float mode; bool withObject; const char* printed; };
    const Case cases[] = {
        {"version", 2, 0, kEventModeSet, false, "->Zephine Engine Build 138"},
        {"gamma query", 13, 0, kEventModeQuery, false, "->Current gamma value is = 0.500000"},
        {"view distance clamped", 87, 0x47EA6000u /* 120000 */, kEventModeSet, false, nullptr},
        {"view distance query", 87, 0, kEventModeQuery, false, "->View render distance = 50000.000000"},
        {"billboard query", 85, 0, kEventModeQuery, false, "->Billboard render distance = 3500.000000"},
        {"characters on screen", 81, 0, kEventModeQuery, false, "->Maximum character on screen = 60"},
        {"quit from an object", 127, 0, kEventModeSet, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CZPH_EngineEvent event;
        event.type = c.type;
        event.arg1 = CZPH_EventArg::FromU32(c.arg1);
        int object = 0;
        m_engine->ExecuteEvent(&event, c.mode, c.withObject ? &object : nullptr);
        if (c.printed) {
            EXPECT_TRUE(Printed(c.printed));
        }
    }
    EXPECT_FALSE(Printed("->Exitting Program!"));
    EXPECT_FLOAT_EQ(m_engine->ViewDistance(), 50000.0f);

    CZPH_EngineEvent detail;
    detail.type = 89;
    detail.arg1 = CZPH_EventArg::FromU32(7);
    m_engine->ExecuteEvent(&detail, kEventModeSet, nullptr);
    EXPECT_EQ(detail.arg1.U32(), 2u);
    EXPECT_EQ(m_engine->SceneDetail(), 2u);

    for (uint32_t type : {700u, 1536u}) {
        CZPH_EngineEvent game;
        game.type = type;
        m_engine->ExecuteEvent(&game, kEventModeSet, nullptr);
    }
    EXPECT_EQ(m_owner.commands, (std::vector<uint32_t>{700}));
}

TEST_F(EngineTest, LoadingASceneReportsProgressAndShowsIt) {
    Start();
    ASSERT_EQ(m_init, 0);
    const std::vector<uint8_t> file = datagen::SceneFileBytes(12, 1, {});
    Take();
    ASSERT_EQ(m_engine->LoadScene("rooms.zsc", file.data(), static_cast<uint32_t>(file.size())), 0);
    std::vector<std::string> progress;
    for (const std::string& call : Take())
        if (call.rfind("owner.Progress", 0) == 0 || call.rfind("portal.Load", 0) == 0) progress.push_back(call);
    EXPECT_EQ(progress, (std::vector<std::string>{
                            "owner.Progress null 0/0 0", "portal.Load rooms.zsc", "owner.Progress \"\" 3/4 0",
                            "owner.Progress \"\" 3/4 33", "owner.Progress \"\" 3/4 66", "owner.Progress \"\" 3/4 100",
                            "owner.Progress null -1/0 0"}));
    EXPECT_EQ(m_engine->ActiveScene(), &m_portal);
    EXPECT_EQ(m_engine->SceneContainer(), &m_portal);
    EXPECT_EQ(m_engine->Loading(), 0);

    m_clock.Advance(20);
    m_engine->Update();
    const std::vector<std::string> frame = Take();
    EXPECT_NE(std::find(frame.begin(), frame.end(), "portal.Cull 0"), frame.end());
    EXPECT_NE(std::find(frame.begin(), frame.end(), "portal.Render"), frame.end());

    m_owner.sceneCheck = -1;
    EXPECT_EQ(m_engine->LoadScene("rooms.zsc", file.data(), static_cast<uint32_t>(file.size())), plat::E_FAIL);
    EXPECT_TRUE(Logged("->\tERROR::Failed to load rooms.zsc as the file failed preloading check"));
    EXPECT_EQ(m_engine->ActiveScene(), nullptr);
    EXPECT_EQ(m_engine->Loading(), 1);
}

TEST_F(EngineTest, WithoutPrecacheALoadReportsNoCachingSteps) {
    datagen::EngineSettingIni settings = Small();
    settings.disablePrecache = 1;
    Start(settings);
    ASSERT_EQ(m_init, 0);
    const std::vector<uint8_t> file = datagen::SceneFileBytes(12, 0, {});
    Take();
    ASSERT_EQ(m_engine->LoadScene("land.zsc", file.data(), static_cast<uint32_t>(file.size())), 0);
    std::vector<std::string> progress;
    for (const std::string& call : Take())
        if (call.rfind("owner.Progress", 0) == 0) progress.push_back(call);
    EXPECT_EQ(progress, (std::vector<std::string>{"owner.Progress null 0/0 0", "owner.Progress null -1/0 0"}));
    EXPECT_EQ(m_engine->ActiveScene(), &m_landscape);
}
