// Entering a world from the zone's play permission: the scene and the own character through the engine's
// scene port, the real object registry given back whole before every load, the same scene only re-placing the
// own character, and the title screen with its text when a scene cannot be had.
#include "tests/client/frontend/FrontEndFixture.h"
#include "tests/client/RecordingWorldPort.h"
#include "tests/client/app/InputFixture.h"

#include "client/app/MVL_EnginePort.h"
#include "client/app/MVL_ScenePort.h"
#include "Engine/character/CharHandle.h"
#include "platform/core/ByteIO.h"
#include "platform/core/DebugOutput.h"
#include "tools/datagen/ChatFileWriters.h"
#include "tools/datagen/UserDataFileWriter.h"
#include "tools/peer/PeerEntities.h"
#include "tools/peer/PeerOwnMovement.h"
#include "tools/peer/PeerSocial.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

constexpr uint16_t kOkToPlay = 0xA003;
constexpr uint16_t kRequestMyPCData = 0xC008;
constexpr uint32_t kOwnId = 0x40000009;
const std::string kEntering = "ShowSystemString 102,4294902015";   // in a world, in magenta

std::string Point(const char* name, const Matrix4& m) {
    char line[96];
    std::snprintf(line, sizeof line, "%s %.1f,%.1f,%.1f", name, static_cast<double>(m.m[3][0]),
                  static_cast<double>(m.m[3][1]), static_cast<double>(m.m[3][2]));
    return line;
}

// The engine as the scene load and the detail settings reach it, each call a line in the in-world port's
// list; the own character is a made-up world's player character. A scene load notes whether the registry
// had every entry back.
class RecordingScene final : public RecordingWorldPort, public CMVL_ScenePort, public CMVL_EnginePort {
public:
    RecordingScene(MadeUpWorld& world, CZPH_ObjectRegistry& registry) : m_world(world), m_registry(registry) {}

    int32_t loadResult = 0;
    bool avatarLoads = true;
    CHandle* avatar = nullptr;

    const CMVL_LoadingScreen* loadingScreen = nullptr;
    std::vector<int32_t> loadingShown;       // the loading screen's set-up flag as each scene load began
    std::function<void()> beforeLoad;        // run as each scene load begins

    int32_t LoadScene(const char* file) override {
        if (beforeLoad) beforeLoad();
        if (loadingScreen) loadingShown.push_back(loadingScreen->active);
        const bool empty = m_registry.FreeCount() == m_registry.TotalCount();
        calls.push_back(std::string("LoadScene ") + file + (empty ? " (registry empty)" : " (entries held)"));
        return loadResult;
    }
    void RemoveScene() override { Record("RemoveScene"); }
    CHandle* LoadAvatar(uint32_t appearance) override {
        Record("LoadAvatar", appearance);
        if (!avatarLoads) return nullptr;
        avatar = static_cast<CHandle*>(m_world.LoadPC(appearance, Matrix4(true), 1));
        return avatar;
    }
    void ReleaseAvatar(CHandle* handle) override {
        Record("ReleaseAvatar");
        if (handle == avatar) avatar = nullptr;
        m_world.RemoveHandle(handle);
    }
    // The avatar stands where it is placed, as in the engine: the frames read the own position back from it.
    void PlaceAvatar(CHandle* handle, const Matrix4& placement) override {
        calls.push_back(Point("PlaceAvatar", placement));
        if (handle && handle->character) handle->character->SetWorldMatrix(placement);
    }
    void RestartIdle(CHandle*) override { Record("RestartIdle"); }
    void PlaceCamera(const Matrix4& placement, float) override { calls.push_back(Point("PlaceCamera", placement)); }

    void SetGamma(float gamma) override { Record("SetGamma", static_cast<int>(gamma * 100.0f + 0.5f)); }
    void SetViewDistance(float distance) override { Record("SetViewDistance", static_cast<int>(distance)); }
    void SetCameraTurnFactor(float) override { Record("SetCameraTurnFactor"); }
    void SetCharacterDetail(int32_t animation, int32_t count, float) override {
        Record("SetCharacterDetail", animation, count);
    }
    void SetBillboardDetail(int32_t detail) override { Record("SetBillboardDetail", detail); }
    void SetSkyDetail(int32_t detail) override { Record("SetSkyDetail", detail); }
    void SetWaterReflection(int32_t mode) override { Record("SetWaterReflection", mode); }
    void SetShadowDetail(int32_t detail) override { Record("SetShadowDetail", detail); }
    void StartRain(int32_t count) override { Record("StartRain", count); }
    void StartSnow(int32_t count) override { Record("StartSnow", count); }
    void StopWeather() override { Record("StopWeather"); }

private:
    MadeUpWorld& m_world;
    CZPH_ObjectRegistry& m_registry;
};

struct Entry {
    uint32_t scene;
    uint32_t appearance;
    float x, y, z, facing;
};

class SceneLoad : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        std::vector<std::pair<uint32_t, std::u16string>> texts;
        std::vector<uint32_t> ids = TextIds();
        ids.insert(ids.end(), {CMVL_Game::kTextNoSceneFile, CMVL_Game::kTextSceneFailed});
        for (uint32_t id : ids) {
            const std::string name = "t" + std::to_string(id);
            texts.push_back({id, std::u16string(name.begin(), name.end())});
        }
        LoadTexts(*game, folder, texts);
        game->SetEngineLinks(game->Engine(), &registry);
        game->AttachScenePort(&scene);
        game->AttachEngine(&scene);
        game->AttachWorldPort(&scene);
        game->m_data.m_worldKey = 0x0100007F;
        folder.MakeFolder("userdata");
        game->m_data.m_scenes = {{12, 7, 0, "town.zsc"}, {13, 8, 0, "forest.zsc"}};
        MVL_CharacterRow& row = game->m_frontEnd.rows[0];
        for (char16_t c : std::u16string(u"Ardent")) row.name[row.nameLength++] = c;
        game->m_chosenRow = 0;
    }
    void TearDown() override {
        game->AttachWorldPort(nullptr);
        game->AttachScenePort(nullptr);
        if (scene.avatar) game->ReleaseAvatar();
        FrontEndTest::TearDown();
    }

    // OK_TO_PLAY as the zone sends it, once the events before it are done, then the two frames that show and
    // act on its entry event; the calls made.
    Lines Play(const Entry& e) {
        plat::ByteWriter w;
        w.U32(e.scene);
        w.U32(kOwnId);
        w.U32(e.appearance);
        w.F32(e.x);
        w.F32(e.y);
        w.F32(e.z);
        w.F32(e.facing);
        w.U32(0);
        uint32_t kind = 0, a = 0, b = 0;
        for (int frame = 0; frame < 6 && game->m_events.Peek(kind, a, b) == 0; ++frame) Frame();
        scene.calls.clear();
        net.sent.clear();
        game->m_lastReceiveTick = clock.Now();
        Reply(kOkToPlay, w.Data());
        Frame();
        Frame();
        return scene.calls;
    }
    void Frame() {
        game->m_lastReceiveTick = clock.Now();
        game->Update(1);
    }
    // A character the registry holds, with points in its movement queue.
    MVL_CharacterRecord* Stranger(uint32_t id) {
        MVL_CharacterRecord* c = game->m_data.CreateCharacter(id);
        c->engineHandle = registry.CreateNPC(id, 1, Matrix4(true));
        c->movementQueue->PushPosition(clock.Now() + 100, 10.0f, 0.0f, 0.0f, 0.0f, 2);
        c->movementQueue->PushPosition(clock.Now() + 200, 20.0f, 0.0f, 0.0f, 0.0f, 2);
        return c;
    }
    bool Sent(uint16_t id) const {
        for (const ScriptedMessages::Sent& s : net.sent)
            if (s.id == id) return true;
        return false;
    }

    MadeUpWorld world;
    CZPH_ObjectRegistry registry{world};
    RecordingScene scene{world, registry};
};

TEST_F(SceneLoad, FirstEntryLoadsTheSceneAndTheOwnCharacterThenEntersTheWorld) {
    plat::DebugOutputCapture debug;
    const Lines calls = Play({12, 0x53, 100.0f, 5.0f, -40.0f, 0.0f});
    EXPECT_EQ(calls, (Lines{"LoadScene town.zsc (registry empty)", "LoadAvatar 83", "SetCharacterDetail 1,60",
                            "SetShadowDetail 0", "SetBillboardDetail 2", "SetSkyDetail 0", "SetWaterReflection 1", "SetViewDistance 30000",
                            "SetGamma 50", "PlaceAvatar 100.0,5.0,-40.0", "PlaceCamera 100.0,5.0,-40.0",
                            "ActivateChatInput 1"}));
    EXPECT_NE(debug.Text().find("CMVL_Game::LoadScene() - Critical error, cannot load UI!!!"), std::string::npos)
        << "no game project for this screen: the world goes on without";
    EXPECT_TRUE(game->m_inWorld);
    EXPECT_FALSE(game->m_worldReady) << "ready once the own character's data arrives";
    EXPECT_TRUE(game->m_worldEntry.firstEntry);
    EXPECT_EQ(game->m_sceneId, 12u);
    EXPECT_TRUE(Sent(kRequestMyPCData));
    const MVL_CharacterRecord& own = game->m_data.m_own.record;
    EXPECT_EQ(own.id, kOwnId);
    EXPECT_EQ(std::u16string(own.displayName, own.displayNameLength), u"Ardent");
    EXPECT_EQ(game->m_worldEntry.characterType, 3);
    EXPECT_EQ(game->m_worldEntry.hurtSound, 112u);
    EXPECT_EQ(game->m_worldEntry.deathSound, 113u);
    uint32_t kind = 0, a = 0, b = 0;
    ASSERT_EQ(game->m_events.Peek(kind, a, b), 0);
    EXPECT_EQ(kind, static_cast<uint32_t>(kEventMusic));
    EXPECT_EQ(a, 7u) << "the music of the place, as the area pass finds it, then the scene's faded in";
    EXPECT_EQ(b, 0u);
    EXPECT_EQ(game->m_worldEntry.areaMusic, 7u);
}

// The own character's data, the zone's first answer in the world, makes the world ready: a wrong size too.
TEST_F(SceneLoad, TheOwnCharacterDataMakesTheWorldReady) {
    for (size_t size : {252u, 100u}) {
        SCOPED_TRACE(size);
        Play({12, 0x53, 0.0f, 0.0f, 0.0f, 0.0f});
        ASSERT_TRUE(game->m_inWorld);
        ASSERT_FALSE(game->m_worldReady);
        Reply(0xD012, std::vector<uint8_t>(size));
        EXPECT_TRUE(game->m_worldReady);
    }
}

// Types 1, 3 and 5 take their own sounds.
// A transfer to one zone holds the position reports and the server's corrections of the own position until
// the next scene is entered; there, corrections and the tutorial wait for the new scene's own data.
TEST_F(SceneLoad, TheHoldAndTheOwnDataLastUntilTheNextScene) {
    const MVL_CharacterRecord& own = game->m_data.m_own.record;
    auto marker = [this](uint32_t time, float x) {
        peer::MessageValues v;
        v.values = {{"TIME", time}, {"SPEED", 242}, {"X", peer::FloatBits(x)}};
        Reply(0x4020, peer::EncodeOwnMovementMessage("MOVE_MARKER", v));
    };
    // Two 500 ms ticks: a player standing still is reported at one of them.
    auto reports = [this] {
        net.sent.clear();
        for (int tick = 0; tick < 2; ++tick) {
            clock.Advance(500);
            Frame();
        }
        size_t n = 0;
        for (const ScriptedMessages::Sent& s : net.sent) n += s.id == 0xC003;
        return n;
    };
    Play({12, 0x53, 0.0f, 0.0f, 0.0f, 0.0f});
    Reply(0xD012, std::vector<uint8_t>(252));
    marker(100, 40.0f);
    EXPECT_FLOAT_EQ(own.x, 40.0f);
    EXPECT_EQ(reports(), 1u);

    std::vector<uint8_t> endOfZone(264, 0);
    endOfZone[260] = 1;
    Reply(0xA007, endOfZone);
    marker(200, 50.0f);
    EXPECT_FLOAT_EQ(own.x, 40.0f) << "held";
    EXPECT_EQ(reports(), 0u) << "held";

    Play({13, 0x53, 0.0f, 0.0f, 0.0f, 0.0f});
    marker(300, 60.0f);
    EXPECT_FLOAT_EQ(own.x, 0.0f) << "the new scene's own data is not here yet";
    Reply(0xC074);
    EXPECT_TRUE(game->m_tutorialPending) << "the tutorial waits for the own data too";
    Reply(0xD012, std::vector<uint8_t>(252));
    EXPECT_FALSE(game->m_tutorialPending) << "offered with the own data";
    marker(400, 70.0f);
    EXPECT_FLOAT_EQ(own.x, 70.0f);
    EXPECT_GE(reports(), 1u) << "reported again (the move, then standing still)";
}

// The weapon range and slot the STANCE message gave, and the last attacker COMBAT_FEEDBACK named, belong to the
// scene they came in: the next entry forgets them.
TEST_F(SceneLoad, TheStancesWeaponAndTheLastAttackerAreForgottenAtEntry) {
    Play({12, 0x53, 0.0f, 0.0f, 0.0f, 0.0f});
    peer::MessageValues stance;
    stance.values = {{"CHAR", kOwnId}, {"STANCE", 1}, {"WEAPON", 0x110009}, {"RANGE", 250}, {"WEAPONLOC", 32}};
    Reply(peer::EntityMessageId("STANCE"), peer::EncodeEntityMessage("STANCE", stance));
    peer::MessageValues hit;
    hit.values = {{"ATT", 0x40000031}, {"TAR", kOwnId}, {"FEEDBACK", 10}, {"KIND", 1}, {"HEALTH", 50}};
    Reply(peer::EntityMessageId("COMBAT_FEEDBACK"), peer::EncodeEntityMessage("COMBAT_FEEDBACK", hit));
    const MVL_OwnData& own = game->m_data.m_own.data;
    ASSERT_EQ(own.weaponRange, 250);
    ASSERT_EQ(own.weaponSlot, 32);
    ASSERT_EQ(game->m_worldEntry.lastTargetId, 0x40000031u);

    Play({13, 0x53, 0.0f, 0.0f, 0.0f, 0.0f});
    EXPECT_EQ(own.weaponRange, 0);
    EXPECT_EQ(own.weaponSlot, 0);
    EXPECT_EQ(game->m_worldEntry.lastTargetId, 0u);
}

TEST_F(SceneLoad, OwnSoundsFollowTheCharacterType) {
    const uint32_t hurt[7] = {110, 112, 110, 112, 110, 112, 110};
    for (uint32_t type = 0; type < 7; ++type) {
        SCOPED_TRACE(type);
        game->m_inWorld = false;
        const MVL_WorldEntryPoint entry{12, kOwnId, 0x50 | type, 0.0f, 0.0f, 0.0f, 0.0f};
        game->LoadScene(&entry);
        EXPECT_EQ(game->m_frontEnd.sceneEntry.model, entry.model) << "the given entry is stored";
        EXPECT_EQ(game->m_worldEntry.hurtSound, hurt[type]);
        EXPECT_EQ(game->m_worldEntry.deathSound, hurt[type] + 1);
    }
}

// The same scene again: queues, buffered messages and the exit countdown are cleared, the seated own character
// stands up and moves to the new place; the scene, the own character and the others stay.
TEST_F(SceneLoad, TheSameSceneOnlyPutsTheOwnCharacterBack) {
    Play({12, 0x53, 100.0f, 5.0f, -40.0f, 0.0f});
    MVL_CharacterRecord* other = Stranger(0x40000031);
    game->m_bufferedMessages.PushBack();
    game->m_data.m_own.record.state = 2;
    game->RequestExit(1);
    ASSERT_TRUE(game->IsExitCountdownRunning());

    const Lines calls = Play({12, 0x53, -7.0f, 1.0f, 9.0f, 1e30f});
    EXPECT_EQ(calls, (Lines{kEntering, "RestartIdle", "PlaceAvatar -7.0,1.0,9.0", "PlaceCamera -7.0,1.0,9.0",
                            "ActivateChatInput 1"}));
    EXPECT_EQ(game->m_data.FindCharacter(0x40000031), other);
    EXPECT_NE(other->engineHandle, nullptr);
    EXPECT_EQ(other->movementQueue->Count(), 0);
    EXPECT_EQ(game->m_bufferedMessages.Count(), 0u);
    EXPECT_FALSE(game->IsExitCountdownRunning());
    EXPECT_EQ(game->m_data.m_own.record.state, 0);
    EXPECT_FALSE(game->m_worldEntry.firstEntry);
    const float facing = game->m_data.m_own.record.facing;
    EXPECT_TRUE(facing >= 0.0f && facing < 6.2832f) << "a facing of 1e30 wraps at once: " << facing;
}

// Another scene: the player's files are written first, every engine handle (the own character's too) goes
// back before the engine loads, and the characters of the old scene are gone.
TEST_F(SceneLoad, ASceneChangeSavesThenEmptiesTheRegistryBeforeTheLoad) {
    Play({12, 0x53, 100.0f, 5.0f, -40.0f, 0.0f});
    Stranger(0x40000031);
    Stranger(0x40000032);
    ASSERT_EQ(registry.TotalCount() - registry.FreeCount(), 2u);
    game->m_uiEvent.ShowHotbar(1, 2, 0);
    MVL_PlayerSession saved;
    bool savedBeforeLoad = false;
    scene.beforeLoad = [&] { savedBeforeLoad = game->m_data.LoadPlayerData(kOwnId, &saved, 0) == 1; };

    const Lines calls = Play({13, 0x54, 1.0f, 2.0f, 3.0f, 0.0f});
    scene.beforeLoad = nullptr;
    EXPECT_TRUE(savedBeforeLoad) << "the player data was written before the engine loaded";
    EXPECT_EQ(saved.slotGroup, 2u);
    ASSERT_GE(calls.size(), 5u);
    EXPECT_EQ(calls[0], kEntering);
    EXPECT_EQ(calls[1], "ReleaseWorldCamera");
    EXPECT_EQ(calls[2], "ReleaseAvatar");
    EXPECT_EQ(calls[3], "LoadScene forest.zsc (registry empty)");
    EXPECT_EQ(calls[4], "LoadAvatar 84");
    EXPECT_EQ(game->m_data.FindCharacter(0x40000031), nullptr);
    EXPECT_EQ(game->m_sceneId, 13u);
    EXPECT_FALSE(game->m_worldEntry.firstEntry);
}

// A scene without a file, a scene the engine cannot load and an own character that cannot be made: each
// leaves for the title screen with its text, and nothing of a world remains.
TEST_F(SceneLoad, AFailedLoadEndsOnTheTitleScreenWithItsText) {
    struct Case {
        const char* what;
        uint32_t scene;
        int32_t loadResult;
        bool avatarLoads;
        Lines calls;
        const char* message;
    };
    const Case cases[] = {
        {"no scene file", 99, 0, true, {}, "t69 [OK]"},
        {"the scene fails", 12, -1, true, {"LoadScene town.zsc (registry empty)", "RemoveScene"}, "t70 [OK]"},
        {"the own character fails", 12, 0, false,
         {"LoadScene town.zsc (registry empty)", "LoadAvatar 83", "RemoveScene"}, "t70 [OK]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene.loadResult = c.loadResult;
        scene.avatarLoads = c.avatarLoads;
        EXPECT_EQ(Play({c.scene, 0x53, 0.0f, 0.0f, 0.0f, 0.0f}), c.calls);
        EXPECT_EQ(MessageBox(), c.message);
        EXPECT_EQ(Ui().State().uiState, CMVL_UIEvent::kStateTitle);
        EXPECT_TRUE(game->m_worldReady);
        EXPECT_FALSE(game->m_inWorld);
        EXPECT_EQ(scene.avatar, nullptr);
        EXPECT_FALSE(Sent(kRequestMyPCData));
    }
}

// In a world, a scene without a file goes back through the return to the menus.
TEST_F(SceneLoad, AMissingSceneInAWorldReturnsToTheMenusFirst) {
    Play({12, 0x53, 0.0f, 0.0f, 0.0f, 0.0f});
    Stranger(0x40000031);
    const Lines calls = Play({98, 0x53, 0.0f, 0.0f, 0.0f, 0.0f});
    EXPECT_EQ(calls, (Lines{kEntering, "CloseWorldWindows", "ClearMovementQueues", "SavePlayerFiles 1073741833",
                            "ClearChatLog", "ReleaseWorldCamera", "ReleaseAvatar"}));
    EXPECT_EQ(registry.FreeCount(), registry.TotalCount());
    EXPECT_FALSE(game->m_inWorld);
    EXPECT_EQ(game->m_sceneId, CMVL_Game::kNoScene);
    EXPECT_EQ(MessageBox(), "t69 [OK]");
}

// The chat layout kept for the screen width goes through the character's layout file: a first entry applies
// its width's value, the layout cycled in the world is written at the next scene change, and the first entry
// after a return to the menus applies it again.
TEST_F(SceneLoad, TheChatLayoutOfTheScreenWidthGoesThroughTheLayoutFile) {
    const std::string file = "userdata/16777343_1073741833.ui";   // the world key's and the own id's
    // The word after each layout's positions: 20 bytes of header, six values, 18 position pairs.
    auto chatLayouts = [&] {
        const std::vector<uint8_t> bytes = folder.Bytes(file);
        plat::ByteReader r(bytes.data(), bytes.size());
        r.Skip(44 + 144);
        const uint32_t other = r.U32();
        r.Skip(144);
        const uint32_t wide = r.U32();
        EXPECT_TRUE(r.Ok());
        EXPECT_EQ(r.Remaining(), 0u);
        return std::vector<uint32_t>{other, wide};
    };
    struct Case {
        const char* what;
        int32_t width;
        size_t kept;        // which of the two values the width uses
    };
    const Case cases[] = {{"800 wide", 800, 0}, {"1024 wide", 1024, 1}, {"1280 wide takes the other value", 1280, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        datagen::WindowLayoutFile layout;
        layout.chatLayouts[0] = 0;
        layout.chatLayouts[1] = 2;
        folder.Write(file, datagen::WindowLayoutFileBytes(layout));
        CMVL_Game::ScreenView view = game->GetScreenView();
        view.screenWidth = c.width;
        game->SetScreenView(view);

        Play({12, 0x53, 0.0f, 0.0f, 0.0f, 0.0f});
        const uint32_t read = layout.chatLayouts[c.kept];
        EXPECT_EQ(Ui().State().chatLayout, static_cast<int32_t>(read));
        game->CycleChatLayout(1);
        Play({13, 0x53, 0.0f, 0.0f, 0.0f, 0.0f});
        std::vector<uint32_t> expected = {0, 2};
        expected[c.kept] = (read + 1) % 3;
        EXPECT_EQ(chatLayouts(), expected) << "the cycled layout for this width, the other kept";

        Play({98, 0x53, 0.0f, 0.0f, 0.0f, 0.0f});
        ASSERT_FALSE(game->m_inWorld);
        game->m_uiEvent.SetChatLayout(static_cast<int32_t>(read), 0);
        Play({12, 0x53, 0.0f, 0.0f, 0.0f, 0.0f});
        EXPECT_EQ(Ui().State().chatLayout, static_cast<int32_t>(expected[c.kept])) << "read back";
        Play({98, 0x53, 0.0f, 0.0f, 0.0f, 0.0f});
        ASSERT_FALSE(game->m_inWorld);
    }
}

// The detail presets, the view distance and the gamma the settings hold go to the engine.
TEST_F(SceneLoad, DetailSettingsReachTheEngine) {
    MVL_SystemSettings& s = game->m_data.m_settings;
    s.PCDetailValue = 1;
    s.ShadowDetailValue = 0;
    s.EnvironmentDetailValue = 0;
    s.MaxViewDistance = 16000;
    s.Gamma = 80;
    scene.calls.clear();
    game->ApplyDetailSettings();
    EXPECT_EQ(scene.calls, (Lines{"SetCharacterDetail 2,50", "SetShadowDetail 2", "SetBillboardDetail 0",
                                  "SetSkyDetail 2", "SetWaterReflection 0", "SetViewDistance 16000", "SetGamma 80"}));
}

} // namespace

// The loading screen is up while the scene file loads and down once the world is entered or left again.
TEST_F(SceneLoad, TheLoadingScreenCoversOnlyTheSceneLoad) {
    MVL_ProgressBar& bar = game->m_data.m_progressBar;
    bar.imageCount = 2;
    bar.images[0].texture = "first.dds";
    bar.images[1].texture = "second.dds";
    scene.loadingScreen = &game->m_loadingScreen;
    Play({12, 0x53, 0.0f, 0.0f, 0.0f, 0.0f});
    EXPECT_EQ(scene.loadingShown, std::vector<int32_t>{1});
    EXPECT_EQ(game->m_loadingScreen.active, 0);
    EXPECT_NE(bar.shownImage, -1) << "a picture was chosen";

    scene.loadResult = -1;
    Play({13, 0x53, 0.0f, 0.0f, 0.0f, 0.0f});
    EXPECT_EQ(scene.loadingShown, (std::vector<int32_t>{1, 1}));
    EXPECT_EQ(game->m_loadingScreen.active, 0) << "a failed load takes it down as well";
    EXPECT_FALSE(game->m_inWorld);
}

namespace {

std::vector<uint8_t> MotdVersion(uint32_t version, uint32_t lines) {
    plat::ByteWriter w;
    w.U32(version);
    w.U32(lines);
    w.U32(0);
    return w.Data();
}

std::vector<uint8_t> MotdLine(uint8_t line, const std::u16string& text) {
    std::vector<uint8_t> m(502, 0);
    m[0] = line;
    for (size_t i = 0; i < text.size(); ++i) m[2 + 2 * i] = static_cast<uint8_t>(text[i]);
    return m;
}

} // namespace

// A message of the day that came whole but was not shown yet belongs to the scene it came in: after a scene
// change its list reply shows nothing of it. The first entry after the menus starts with none.
TEST_F(SceneLoad, AWaitingMessageOfTheDayIsNotShownAfterASceneChange) {
    constexpr uint16_t kMotdVersion = 0xA030, kMotdLine = 0xA033, kMotdList = 0xA016;
    RecordingPorts ui;
    game->AttachPorts(&ui);
    Play({12, 0x53, 0.0f, 0.0f, 0.0f, 0.0f});
    Reply(kMotdVersion, MotdVersion(5, 1));
    Reply(kMotdLine, MotdLine(1, u"Feast at noon"));
    ASSERT_EQ(game->m_motd.state, MVL_MOTDState::kComplete);
    Reply(kMotdList, std::vector<uint8_t>(104));
    ASSERT_FALSE(ui.infoLines.empty());
    EXPECT_EQ(ui.infoLines.front(), "Feast at noon") << "shown in the scene it came in";

    Reply(kMotdVersion, MotdVersion(6, 1));
    Reply(kMotdLine, MotdLine(1, u"Feast moved"));
    ASSERT_EQ(game->m_motd.state, MVL_MOTDState::kComplete);
    Play({13, 0x53, 0.0f, 0.0f, 0.0f, 0.0f});
    ui.infoLines.clear();
    Reply(kMotdList, std::vector<uint8_t>(104));
    EXPECT_EQ(ui.infoLines, std::vector<std::string>{}) << "not shown in the new scene";

    game->ReturnToMainMenu(1);
    Play({12, 0x53, 0.0f, 0.0f, 0.0f, 0.0f});
    EXPECT_EQ(game->m_motd.state, MVL_MOTDState::kNone);
    EXPECT_EQ(game->m_motd.record.lineCount, 0u);
}

// "/pos" writes the own position that OK_TO_PLAY gave, each coordinate truncated toward zero: no number is
// 0 and a coordinate beyond the 32-bit range its nearest end.
TEST_F(SceneLoad, ThePositionLineTakesAnyPositionTheZoneGives) {
    struct Case { const char* what; float x, y, z; const char* line; };
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {"plain", 100.7f, -5.9f, 0.2f, "At 100 -5 0"},
        {"no numbers", nan, inf, -inf, "At 0 0 0"},
        {"beyond the range", 1e20f, -1e20f, 2147483520.0f, "At 2147483647 -2147483648 2147483520"},
    };
    RecordingPorts ui;
    game->AttachPorts(&ui);
    LoadTexts(*game, folder, {{610, u"(At %d %d %d) VAL,VAL,VAL"}, {102, u"Loading"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game->ReturnToMainMenu(1);
        Play({12, 0x53, c.x, c.y, c.z, 0.0f});
        ui.messageLines.clear();
        const std::u16string line = u"/pos";
        game->PreprocessChatLine(line.data(), static_cast<int32_t>(line.size()));
        EXPECT_EQ(ui.messageLines, std::vector<std::string>{c.line});
    }
}

// Entering a world opens the chat and message log files the settings ask for, once (a scene change finds
// them open), and writes the selected channel tab's label.
TEST_F(SceneLoad, EntryOpensTheLogsTheSettingsAskForAndLabelsTheChatTab) {
    struct Case { const char* what; int32_t chat, messages; bool chatOpen, messagesOpen; };
    const Case cases[] = {
        {"neither", 0, 0, false, false},
        {"the chat log", 1, 0, true, false},
        {"the message log", 0, 1, false, true},
        {"both", 1, 1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingPorts ui;
        game->AttachPorts(&ui);
        LoadTexts(*game, folder, {{143, u"Chat log on"}, {616, u"General"}});
        game->m_data.m_settings.ChatLogEnabled = c.chat;
        game->m_data.m_settings.MessageLogEnabled = c.messages;
        game->m_data.m_settings.ChatLogName = std::string("chat") + std::to_string(c.chat + 2 * c.messages);
        game->m_data.m_settings.MessageLogName = std::string("message") + std::to_string(c.chat + 2 * c.messages);
        Lines calls = Play({12, 0x53, 0.0f, 0.0f, 0.0f, 0.0f});
        const auto opened = std::count(calls.begin(), calls.end(), "ShowSystemString 143,4294902015");
        EXPECT_EQ(opened, c.chat);
        EXPECT_EQ(game->m_chatLog.IsOpen(), c.chatOpen);
        EXPECT_EQ(game->m_messageLog.IsOpen(), c.messagesOpen);
        EXPECT_EQ(ui.chatTabLabel, u"General");

        calls = Play({13, 0x53, 0.0f, 0.0f, 0.0f, 0.0f});
        for (const std::string& call : calls) EXPECT_EQ(call.rfind("ShowSystemString 14", 0), std::string::npos) << call;
        EXPECT_EQ(game->m_chatLog.IsOpen(), c.chatOpen);
        EXPECT_EQ(game->m_messageLog.IsOpen(), c.messagesOpen);
        game->ReturnToMainMenu(1);
        game->ToggleChatLog("0");
        game->ToggleMessageLog("0");
        game->AttachPorts(nullptr);
    }
}

// The first entry reads the entering character's macros from "macro.dat"; a scene change keeps them.
TEST_F(SceneLoad, TheFirstEntryLoadsTheEnteringCharactersMacros) {
    datagen::MacroFile file;
    file.records = {{0x40000777, 10, {u"wave"}}, {kOwnId, 10, {u"", u"say hi"}}};
    folder.Write("macro.dat", datagen::MacroFileBytes(file));
    Play({12, 0x53, 0.0f, 0.0f, 0.0f, 0.0f});
    char16_t macro[CMVL_MacroList::kMacroChars];
    ASSERT_EQ(game->m_macroList.GetMacro(1, macro), 6);
    EXPECT_EQ(std::u16string(macro, 6), u"say hi");
    const std::u16string changed = u"wave";
    ASSERT_EQ(game->m_macroList.SetMacro(1, changed.data(), 4), 1);
    Play({13, 0x53, 0.0f, 0.0f, 0.0f, 0.0f});
    ASSERT_EQ(game->m_macroList.GetMacro(1, macro), 4) << "not read again at a scene change";
}
