#include "Engine/character/CharHandle.h"
#include "platform/core/DebugOutput.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/WinMessages.h"
#include "tests/Engine/engine/device/EngineFixture.h"
#include "tools/datagen/AnimWriters.h"
#include "tools/datagen/CharacterDataSet.h"
#include "tools/datagen/SceneFileWriter.h"
#include "tools/datagen/VFXFileWriter.h"
#include "tools/datagen/WaveWriter.h"

TEST_F(EngineTest, StartsFromAGeneratedFolderAndLogsEachStep) {
    Start();
    ASSERT_EQ(m_init, 0);
    const std::vector<std::string> expected = {
        "->Zephine Engine Build 138, Started: ", "->Initializing...", "->Initializing Subsystem...",
        "->\tInitializing Renderer...->DONE!", "->\tRenderer Initialization time = ",
        "->\tInitializing Sound System...", "->Subsystem Initialization Completed!", "->Sound list loaded!",
        "->VFX list loaded!", "->PC type list loaded!", "->NPC type list loaded!", "->Item type lists loaded!", "->Game Obj type list loaded!",
        "->Decal type list loaded!", "->Fog type list loaded!",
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
    EXPECT_EQ(m_landscape.PassBase(), 2);
    EXPECT_EQ(m_portal.PassBase(), 2);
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
        {"NPCItemL.txt", 0, "->Item type lists loaded!"},
        {"Decal.txt", 0, "->ERROR:: Failed to read decal list!"},
        {"FogList.txt", 0, "->WARNING:: Failed to read fog list!"},
        {"Shaders/flash.ush", 0, "->ERROR:: Failed to initialize weather system!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        m_engine.reset();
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
    const std::vector<std::string> load = Take();
    // The progress frames keep drawing the owner's screen but not the world.
    EXPECT_EQ(std::count(load.begin(), load.end(), "owner.Render 10"), 6);
    EXPECT_EQ(std::count(load.begin(), load.end(), "portal.Cull 0"), 0);
    std::vector<std::string> progress;
    for (const std::string& call : load)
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
    EXPECT_EQ(Take(), (std::vector<std::string>{"portal.GetPasses", "portal.Cull 0", "portal.Update", "portal.Render",
                                                "owner.Render 10", "owner.Update 1"}));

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

// The generated character set holds five player characters that load: the four of type 0 and the one of
// type 1 whose body has a setup; they share five models through fourteen instances.
TEST_F(EngineTest, StartUpPrecachesThePlayerCharactersUnlessToldNotTo) {
    struct Case { int32_t disablePrecache; int32_t cached, models, instances; bool printed; };
    const Case cases[] = {{0, 5, 5, 14, true}, {1, 0, 0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.disablePrecache);
        m_engine.reset();
        datagen::EngineSettingIni settings = Small();
        settings.disablePrecache = c.disablePrecache;
        Start(settings);
        ASSERT_EQ(m_init, 0);
        int32_t pcs = -1, pcCache = -1, npcs = -1, npcCache = -1;
        m_engine->Characters().CountCharacters(pcs, pcCache, npcs, npcCache);
        EXPECT_EQ(pcs, 0) << "each one loaded is given back to the cache";
        EXPECT_EQ(pcCache, c.cached);
        EXPECT_EQ(npcCache, 0);
        int32_t models = -1, idle = -1, instances = -1, animSets = -1, pathSets = -1;
        m_engine->Models().GetCounts(models, idle, instances, animSets, pathSets);
        EXPECT_EQ(models, c.models);
        EXPECT_EQ(instances, c.instances);
        // The console shows each line end as a space.
        EXPECT_EQ(Printed("***Precaching PC... "), c.printed);
        EXPECT_EQ(Printed("***Finish Precaching PC... "), c.printed);
    }
}

namespace {

// The real Direct3D object refusing one texture format, for the device check.
plat::D3DFORMAT g_refusedFormat = plat::D3DFMT_UNKNOWN;

class RefusingFormat final : public plat::IDirect3D9 {
public:
    explicit RefusingFormat(plat::IDirect3D9* real) : m_real(real) {}
    ~RefusingFormat() override { m_real->Release(); }
    plat::UINT GetAdapterCount() override { return m_real->GetAdapterCount(); }
    plat::HRESULT GetAdapterIdentifier(plat::UINT a, plat::DWORD f, plat::D3DADAPTER_IDENTIFIER9* id) override {
        return m_real->GetAdapterIdentifier(a, f, id);
    }
    plat::UINT GetAdapterModeCount(plat::UINT a, plat::D3DFORMAT f) override { return m_real->GetAdapterModeCount(a, f); }
    plat::HRESULT EnumAdapterModes(plat::UINT a, plat::D3DFORMAT f, plat::UINT m, plat::D3DDISPLAYMODE* out) override {
        return m_real->EnumAdapterModes(a, f, m, out);
    }
    plat::HRESULT GetAdapterDisplayMode(plat::UINT a, plat::D3DDISPLAYMODE* m) override {
        return m_real->GetAdapterDisplayMode(a, m);
    }
    plat::HRESULT CheckDeviceType(plat::UINT a, plat::D3DDEVTYPE t, plat::D3DFORMAT d, plat::D3DFORMAT b,
                                  plat::BOOL w) override {
        return m_real->CheckDeviceType(a, t, d, b, w);
    }
    plat::HRESULT CheckDeviceFormat(plat::UINT a, plat::D3DDEVTYPE t, plat::D3DFORMAT af, plat::DWORD u,
                                    plat::D3DRESOURCETYPE r, plat::D3DFORMAT f) override {
        return f == g_refusedFormat ? plat::D3DERR_NOTAVAILABLE : m_real->CheckDeviceFormat(a, t, af, u, r, f);
    }
    plat::HRESULT GetDeviceCaps(plat::UINT a, plat::D3DDEVTYPE t, plat::D3DCAPS9* caps) override {
        return m_real->GetDeviceCaps(a, t, caps);
    }
    plat::HRESULT CreateDevice(plat::UINT a, plat::D3DDEVTYPE t, plat::HWND w, plat::DWORD b,
                               plat::D3DPRESENT_PARAMETERS* p, plat::IDirect3DDevice9** d) override {
        return m_real->CreateDevice(a, t, w, b, p, d);
    }

private:
    plat::IDirect3D9* m_real;
};

plat::IDirect3D9* RefusingDirect3D(plat::UINT version) {
    plat::IDirect3D9* real = plat::Direct3DCreate9(version);
    return real ? new RefusingFormat(real) : nullptr;
}

// An engine whose Direct3D object comes from RefusingDirect3D.
class RefusingDeviceTest : public EngineTest {
protected:
    void StartRefusing(plat::D3DFORMAT format) {
        g_refusedFormat = format;
        ASSERT_TRUE(datagen::WriteEngineDataFolder(m_folder.Path(), Small()));
        m_window = std::make_unique<plat::gfx::StandaloneWindow>(64, 48, false);
        m_engine = std::make_unique<CZPH_Engine>(m_landscape, m_portal);
        m_engine->SetSettingsPath(m_folder.Unix("setting.ini").c_str());
        m_engine->ReadSettings();
        m_engine->SetDirect3DFactory(RefusingDirect3D);
        m_init = m_engine->Init(m_window->Handle());
    }
};

} // namespace

TEST_F(RefusingDeviceTest, AMissingTextureFormatFailsStartUpWithItsLineAndTheMessageBox) {
    struct Case { plat::D3DFORMAT refused; plat::HRESULT result; const char* line; };
    const Case cases[] = {
        {plat::D3DFMT_A8R8G8B8, plat::E_FAIL, "->ERROR: 3D Device, Does not support D3DFMT_A8R8G8B8 texture format"},
        {plat::D3DFMT_X8R8G8B8, plat::E_FAIL, "->ERROR: 3D Device, Does not support D3DFMT_X8R8G8B8 texture format"},
        {plat::D3DFMT_UNKNOWN, 0, "->VFX list loaded!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        m_engine.reset();
        plat::MessageBoxCapture boxes;
        StartRefusing(c.refused);
        EXPECT_EQ(m_init, c.result);
        EXPECT_TRUE(Logged(c.line));
        const std::vector<plat::MessageBoxRecord> shown = boxes.Shown();
        ASSERT_EQ(shown.size(), c.result < 0 ? 1u : 0u);
        if (!shown.empty()) {
            EXPECT_EQ(shown[0].caption, "MorvaIen");
            EXPECT_EQ(shown[0].text.rfind("Your Graphics card does not meet the minimum requirement", 0), 0u);
            EXPECT_TRUE(Logged("->ERROR:: The selected Graphics Device does not support the required features"));
        }
    }
}

TEST_F(EngineTest, TheDeviceCheckStopsAtTheFirstMissingCapability) {
    Start();
    ASSERT_EQ(m_init, 0);
    const plat::D3DCAPS9 real = m_engine->RendererObject().Caps();
    struct Case { const char* what; std::function<void(plat::D3DCAPS9&)> change; const char* line; };
    const Case cases[] = {
        {"width 1023", [](plat::D3DCAPS9& c) { c.MaxTextureWidth = 1023; },
         "->ERROR: 3D Device, Texture Width supported is only = 1023 "},
        {"height 512", [](plat::D3DCAPS9& c) { c.MaxTextureHeight = 512; },
         "->ERROR: 3D Device, Texture Height supported is only = 512 "},
        {"null reference", [](plat::D3DCAPS9& c) { c.PrimitiveMiscCaps |= plat::D3DPMISCCAPS_NULLREFERENCE; },
         "->ERROR: 3D Device is a NULLREFERENCE"},
        {"square only", [](plat::D3DCAPS9& c) { c.TextureCaps |= plat::D3DPTEXTURECAPS_SQUAREONLY; },
         "->ERROR: 3D Device, Support only square texture"},
        {"no alpha", [](plat::D3DCAPS9& c) { c.TextureCaps &= ~plat::D3DPTEXTURECAPS_ALPHA; },
         "->ERROR: 3D Device, Does not support Texture with Alpha"},
        {"no mipmaps", [](plat::D3DCAPS9& c) { c.TextureCaps &= ~plat::D3DPTEXTURECAPS_MIPMAP; },
         "->ERROR: 3D Device, Does not support MipMap Texture"},
        {"one texture", [](plat::D3DCAPS9& c) { c.MaxSimultaneousTextures = 1; }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plat::D3DCAPS9 caps = real;
        c.change(caps);
        const size_t before = m_engine->Console().OutputCount();
        EXPECT_EQ(m_engine->CheckDevice(caps), plat::E_FAIL);
        ASSERT_EQ(m_engine->Console().OutputCount(), before + (c.line ? 1 : 0));
        if (c.line) {
            EXPECT_TRUE(Logged(c.line));
        }
    }
    plat::D3DCAPS9 wide = real;
    wide.MaxTextureWidth = 1024;
    EXPECT_EQ(m_engine->CheckDevice(wide), 0);
}

TEST_F(EngineTest, GammaAndScreenshotEventsReachTheDeviceAndTheFolder) {
    Start();
    ASSERT_EQ(m_init, 0);
    struct Case { float gamma; uint16_t first, last; };
    for (const Case c : {Case{0.5f, 0, 65535}, Case{4.0f, 65535, 65535}, Case{-3.0f, 0, 0}}) {
        SCOPED_TRACE(c.gamma);
        CZPH_EngineEvent event;
        event.type = 13;
        event.arg1 = CZPH_EventArg::FromFloat(c.gamma);
        m_engine->ExecuteEvent(&event, kEventModeSet, nullptr);
        plat::D3DGAMMARAMP sent;
        m_engine->RendererObject().Device()->GetGammaRamp(0, &sent);
        EXPECT_EQ(sent.red[0], c.first);
        EXPECT_EQ(sent.blue[255], c.last);
    }
    EXPECT_TRUE(Printed("->Current gamma change to = 4.000000"));

    for (int n = 0; n < 5; ++n) m_folder.Write("Screenshots/scr00" + std::to_string(n) + ".jpg", "earlier");
    ASSERT_EQ(m_engine->RenderFrame(nullptr, nullptr), 0);
    CZPH_EngineEvent shot;
    shot.type = 30;
    m_engine->ExecuteEvent(&shot, kEventModeSet, nullptr);
    EXPECT_TRUE(m_folder.Exists("Screenshots/scr005.jpg"));
    EXPECT_TRUE(Printed("->Screenshot taken!"));
}

TEST_F(EngineTest, ConsoleKeysStepTheModesAndOnlyModeTwoTakesText) {
    Start();
    ASSERT_EQ(m_init, 0);
    struct Step { uint32_t character; int32_t mode; const char* input; };
    const Step steps[] = {
        {'`', 2, ""}, {'a', 2, "a"}, {0x4E60, 2, "a"}, {0xE9, 2, "a"}, {'~', 1, "a"}, {'b', 1, "a"}, {'`', 0, "a"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.character);
        m_engine->OnChar(&m_engine->InputListener(), s.character);
        EXPECT_EQ(m_engine->ConsoleMode(), s.mode);
        EXPECT_STREQ(m_engine->Console().InputLine(), s.input);
    }
}

TEST_F(EngineTest, TheFreeCameraIsEnteredOnceAndLeftByAnyOtherMode) {
    Start();
    ASSERT_EQ(m_init, 0);
    Matrix4 world(true);
    world.MakeTranslationXYZ(10.0f, 20.0f, 30.0f);
    m_engine->Camera().SetWorldMatrix(world);
    m_engine->SetFreeCamera(1);
    EXPECT_EQ(m_engine->FreeCameraMode(), 1);
    EXPECT_FLOAT_EQ(m_engine->FreeCameraPosition().y, 20.0f);
    m_engine->SetFreeCamera(1);
    EXPECT_EQ(m_engine->FreeCameraMode(), 1);
    m_engine->TurnFreeCamera(0.1f, 0.2f, 0.0f);
    EXPECT_FLOAT_EQ(m_engine->FreeCameraMatrix().m[3][2], 30.0f);
    m_engine->SetFreeCamera(2);
    EXPECT_EQ(m_engine->FreeCameraMode(), 0);
}

TEST_F(EngineTest, ViewDistanceFollowsTheShownScenesKind) {
    Start();
    ASSERT_EQ(m_init, 0);
    struct Case { const char* what; int32_t kind; float asked; float kept; };
    const Case cases[] = {
        {"no scene, above the top", -1, 60000.0f, 50000.0f},
        {"no scene, below the bottom", -1, 1000.0f, 15000.0f},
        {"kind 2 keeps 25500", 2, 10000.0f, 25500.0f},
        {"kind 0 keeps 15000", 0, 10000.0f, 15000.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.kind >= 0) {
            const std::vector<uint8_t> file = datagen::SceneFileBytes(12, c.kind, {});
            ASSERT_EQ(m_engine->LoadScene("scene.zsc", file.data(), static_cast<uint32_t>(file.size())), 0);
        }
        Take();
        m_engine->SetViewDistance(c.asked);
        EXPECT_FLOAT_EQ(m_engine->ViewDistance(), c.kept);
        if (c.kind >= 0) {
            const std::string name = c.kind == 0 ? "landscape" : "portal";
            const std::vector<std::string> calls = Take();
            EXPECT_NE(std::find(calls.begin(), calls.end(),
                                name + ".SetViewDistance " + std::to_string(static_cast<int>(c.kept))),
                      calls.end());
        }
    }
}

TEST_F(EngineTest, WireframeClearsBothBuffersUntilSwitchedOff) {
    Start();
    ASSERT_EQ(m_init, 0);
    const std::vector<uint8_t> file = datagen::SceneFileBytes(12, 1, {});
    ASSERT_EQ(m_engine->LoadScene("rooms.zsc", file.data(), static_cast<uint32_t>(file.size())), 0);
    CZPH_EngineEvent wire;
    wire.type = 12;
    wire.arg1 = CZPH_EventArg::FromU32(1);
    m_engine->ExecuteEvent(&wire, kEventModeSet, nullptr);
    ASSERT_EQ(m_engine->RenderFrame(nullptr, nullptr), 0);
    CZPH_PassTable& passes = m_engine->RendererObject().PassTable();
    EXPECT_EQ(passes.Block(4).fill, plat::D3DFILL_WIREFRAME);
    wire.arg1 = CZPH_EventArg::FromU32(0);
    m_engine->ExecuteEvent(&wire, kEventModeSet, nullptr);
    EXPECT_EQ(passes.Block(4).fill, plat::D3DFILL_SOLID);
    EXPECT_EQ(passes.Block(0).cull, plat::D3DCULL_CCW);
}

TEST_F(EngineTest, ASceneLoadedByNameIsFreedAndItsHistoriesSavedAfterTwoMinutes) {
    Start();
    ASSERT_EQ(m_init, 0);
    EXPECT_EQ(m_engine->LoadScene("missing.zsc", nullptr, 0), plat::E_FAIL);
    EXPECT_TRUE(Logged("->\tERROR::Cannot open missing.zsc"));

    m_folder.Write("rooms.zsc", datagen::SceneFileBytes(12, 1, {}));
    ASSERT_EQ(m_engine->LoadScene("rooms.zsc", nullptr, 0), 0);
    EXPECT_FALSE(m_folder.Exists("sound.bhv"));
    m_clock.Advance(121000);
    m_engine->RemoveScene();
    for (const char* history : {"sound.bhv", "vfx.bhv", "npc.bhv"}) {
        SCOPED_TRACE(history);
        EXPECT_TRUE(m_folder.Exists(history));
    }
    EXPECT_TRUE(Logged("->Removing Scene Done! ("));
    EXPECT_EQ(m_engine->ActiveScene(), nullptr);
}

namespace {

// The effect list's one effect ("sprite.vfx"): a one-shot of a second with one unfilled entry, so it shows
// nothing; a looping one when told.
void WriteListedEffect(WorkFolder& folder, uint32_t flags) {
    datagen::VfxFile f;
    f.flags = flags;
    f.duration = 1.0f;
    f.count = 1;
    folder.Write("sprite.vfx", datagen::WriteVfxFile(f));
}

struct EffectCounts {
    int32_t attached = 0, oneShot = 0, cached = 0;
    bool operator==(const EffectCounts&) const = default;
};

EffectCounts CountsOf(CZPH_VFXManager& effects) {
    EffectCounts c;
    effects.GetCounts(c.attached, c.oneShot, c.cached);
    return c;
}

CZPH_EngineEvent EffectEvent(uint32_t arg1, const void* arg3) {
    CZPH_EngineEvent event;
    event.type = 256;
    event.arg1 = CZPH_EventArg::FromU32(arg1);
    event.arg3 = CZPH_EventArg::FromPtr(arg3);
    return event;
}

} // namespace

TEST_F(EngineTest, EffectEventsPlaceAWorldEffectThatExpiresAfterAPresentedFrame) {
    Start();
    ASSERT_EQ(m_init, 0);
    WriteListedEffect(m_folder, 0);
    const std::vector<uint8_t> file = datagen::SceneFileBytes(12, 1, {});
    ASSERT_EQ(m_engine->LoadScene("rooms.zsc", file.data(), static_cast<uint32_t>(file.size())), 0);
    CZPH_VFXManager& effects = m_engine->Effects();
    Take();

    Matrix4 at(true);
    at.m[3][0] = 100.0f;
    struct Case { const char* what; uint32_t arg1; const void* arg3; uintptr_t object; bool played; };
    int other = 0;
    const Case cases[] = {
        {"no matrix", 0, nullptr, 0, false},
        {"object bit with another object", 0x10000, &at, reinterpret_cast<uintptr_t>(&other), false},
        {"an id outside the list", 1, &at, 0, false},
        {"at the event's matrix", 0x20000, &at, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CZPH_EngineEvent event = EffectEvent(c.arg1, c.arg3);
        m_engine->ExecuteEvent(&event, kEventModeSet, reinterpret_cast<void*>(c.object));
        EXPECT_EQ(CountsOf(effects).oneShot, c.played ? 1 : 0);
    }
    EXPECT_TRUE(Logged("->ERROR: VFX ID out of range (1) "));
    EXPECT_EQ(Take(), (std::vector<std::string>{"portal.Insert kind 3"}));

    RunFrames(500);
    EXPECT_EQ(CountsOf(effects), (EffectCounts{0, 1, 0})) << "half its second gone";
    RunFrames(600);
    EXPECT_EQ(CountsOf(effects), (EffectCounts{0, 0, 1})) << "expired once the frame was presented";
    const std::vector<std::string> frame = Take();
    EXPECT_EQ(std::count(frame.begin(), frame.end(), "portal.Remove kind 3"), 1);

    m_engine->ExecuteEvent(nullptr, kEventModeSet, nullptr);
    CZPH_EngineEvent report;
    report.type = 35;
    m_engine->ExecuteEvent(&report, kEventModeSet, nullptr);
    EXPECT_TRUE(Printed("......VFX Cache = 1"));
    EXPECT_TRUE(Printed("......VFX Duration = 0"));
}

TEST_F(EngineTest, SceneEffectsAndLoopingEffectsEndWithTheScene) {
    Start();
    ASSERT_EQ(m_init, 0);
    WriteListedEffect(m_folder, CZPH_VFX::kLoops);
    const std::vector<uint8_t> file = datagen::SceneFileBytes(12, 1, {});
    ASSERT_EQ(m_engine->LoadScene("rooms.zsc", file.data(), static_cast<uint32_t>(file.size())), 0);
    CZPH_VFXManager& effects = m_engine->Effects();

    plat::D3DMATRIX placed{};
    for (int i = 0; i < 4; ++i) placed.m[i][i] = 1.0f;
    const int32_t handle = m_engine->World().CreateByName("sprite.vfx", placed, 0.0f);
    EXPECT_GE(handle, 0) << "a scene file's effect is made by the effect manager";
    m_engine->World().SetEffectFlags(handle, 4);
    EXPECT_EQ(m_engine->World().CreateByName("missing.vfx", placed, 0.0f), -1);
    const Matrix4 at(true);
    CZPH_EngineEvent event = EffectEvent(0, &at);
    m_engine->ExecuteEvent(&event, kEventModeSet, nullptr);
    EXPECT_EQ(CountsOf(effects), (EffectCounts{2, 0, 0}));

    RunFrames(2000);
    EXPECT_EQ(CountsOf(effects), (EffectCounts{2, 0, 0})) << "looping effects never expire";
    Take();
    m_engine->RemoveScene();
    EXPECT_EQ(CountsOf(effects), (EffectCounts{0, 0, 2}));
    const std::vector<std::string> removal = Take();
    EXPECT_EQ(std::count(removal.begin(), removal.end(), "portal.Remove kind 3"), 2);
    EXPECT_LT(std::find(removal.begin(), removal.end(), "portal.Remove kind 3"),
              std::find(removal.begin(), removal.end(), "portal.Unload"))
        << "released before the scene is cleared";
}

TEST_F(EngineTest, TheNextLoadOfASceneCachesTheEffectsItsHistoryRemembers) {
    Start();
    ASSERT_EQ(m_init, 0);
    WriteListedEffect(m_folder, 0);
    const std::vector<uint8_t> file = datagen::SceneFileBytes(12, 1, {});
    ASSERT_EQ(m_engine->LoadScene("rooms.zsc", file.data(), static_cast<uint32_t>(file.size())), 0);
    EXPECT_TRUE(Logged("->***Finish Precaching VFX (0)..."));
    const Matrix4 at(true);
    CZPH_EngineEvent event = EffectEvent(0, &at);
    m_engine->ExecuteEvent(&event, kEventModeSet, nullptr);
    m_clock.Advance(121000);
    m_engine->RemoveScene();
    m_engine->Effects().ClearCache();

    ASSERT_EQ(m_engine->LoadScene("rooms.zsc", file.data(), static_cast<uint32_t>(file.size())), 0);
    EXPECT_TRUE(Logged("->***Finish Precaching VFX (1)..."));
    EXPECT_EQ(CountsOf(m_engine->Effects()), (EffectCounts{0, 0, 1})) << "played and released: it waits in the cache";
}

TEST_F(EngineTest, AnEffectEventOnACharacterIsTimedByTheCharacter) {
    Start();
    ASSERT_EQ(m_init, 0);
    WriteListedEffect(m_folder, 0);
    auto* npc = static_cast<CHandleNPC*>(m_engine->Characters().LoadNPC(0, Matrix4(true), 0));
    ASSERT_NE(npc, nullptr);
    CZPH_VFXManager& effects = m_engine->Effects();
    npc->Update(m_engine->EngineTime(), 0);

    CZPH_EngineEvent event = EffectEvent(0x10000, static_cast<CZPH_CharBase*>(npc));
    m_engine->ExecuteEvent(&event, kEventModeSet, reinterpret_cast<void*>(uintptr_t{1}));
    EXPECT_EQ(CountsOf(effects), (EffectCounts{1, 0, 0}));
    EXPECT_EQ(npc->VFXList.GetCount(), 1);

    RunFrames(1500);
    EXPECT_EQ(CountsOf(effects), (EffectCounts{1, 0, 0})) << "the manager leaves a character's effect alone";
    npc->Update(m_engine->EngineTime(), 0);
    EXPECT_EQ(CountsOf(effects), (EffectCounts{0, 0, 1})) << "its second passed on the character's clock";
    EXPECT_EQ(npc->VFXList.GetCount(), 0);
}

// Whatever the object argument holds (null as the console passes, a character, a sender's flags), what only
// the console may send runs only when the event states the console sent it; the game's range goes to the
// game with its sender.
TEST_F(EngineTest, OnlyEventsTheConsoleSentRunWhatOnlyTheConsoleSends) {
    Start();
    ASSERT_EQ(m_init, 0);
    struct Case { uint32_t type; bool dropped; };
    const Case cases[] = {{3, true}, {5, true}, {100, true}, {101, true}, {127, true}, {640, false},
                          {1535, false}, {2, false}, {89, false}, {1536, false}};
    int character = 0;
    const CZPH_EventSender senders[] = {CZPH_EventSender::Program, CZPH_EventSender::Effect,
                                        CZPH_EventSender::Animation};
    void* const objects[] = {nullptr, &character, reinterpret_cast<void*>(uintptr_t{2})};
    for (const Case& c : cases) {
        for (size_t s = 0; s < 3; ++s) {
            SCOPED_TRACE(std::to_string(c.type) + " sender " + std::to_string(s));
            CZPH_EngineEvent event;
            event.type = c.type;
            event.sender = senders[s];
            m_engine->ExecuteEvent(&event, kEventModeSet, objects[s]);
        }
        EXPECT_EQ(Logged("->WARNING:: Event " + std::to_string(c.type) + " not from the console dropped"), c.dropped);
    }
    EXPECT_EQ(m_owner.commands, (std::vector<uint32_t>{640, 640, 640, 1535, 1535, 1535}));
    EXPECT_EQ(m_owner.senders, (std::vector<CZPH_EventSender>{senders[0], senders[1], senders[2], senders[0],
                                                              senders[1], senders[2]}));
    EXPECT_FALSE(Printed("->Exitting Program!"));
    EXPECT_TRUE(Printed("->Zephine Engine Build 138"));

    CZPH_EngineEvent quit;
    quit.type = 127;
    quit.sender = CZPH_EventSender::Console;
    m_engine->ExecuteEvent(&quit, kEventModeSet, nullptr);
    EXPECT_TRUE(Printed("->Exitting Program!")) << "the console may quit";
    plat::MSG message{};
    bool quitPosted = false;
    for (int i = 0; i < 100 && plat::PeekMessage(&message, nullptr, 0, 0, plat::PM_REMOVE); ++i)
        quitPosted = quitPosted || message.message == plat::WM_QUIT;
    EXPECT_TRUE(quitPosted);
}

namespace {

// Key events as an effect or animation file holds them: what only the console may send, with words where
// the console passes a text's or a vector's address; a sound and an effect whose third word no sender
// overwrote would be read as an address; and a number of the game's range.
constexpr uint32_t kFileWord = 0xDEAD0000u;
const uint32_t kConsoleOnlyTypes[] = {3, 5, 100, 101, 127};

template <typename Event> std::vector<Event> FileKeyEvents(float time, uint32_t attach) {
    std::vector<Event> events;
    for (uint32_t type : kConsoleOnlyTypes) events.push_back({type, kFileWord, kFileWord, kFileWord, time});
    events.push_back({128, 0, attach, kFileWord, time});
    events.push_back({256, 0, attach, kFileWord, time});
    events.push_back({700, 1, 2, kFileWord, time});
    return events;
}

void ExpectSamePlace(const Matrix4& placed, const Matrix4& at) {
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(placed.m[3][k], at.m[3][k]) << "axis " << k;
}

void ExpectHeardAt(const CZPH_SoundInstance& sound, const Vector3& at) {
    EXPECT_EQ(sound.m_id, 0u);
    EXPECT_EQ(sound.m_object, nullptr) << "placed once, not following";
    EXPECT_FLOAT_EQ(sound.m_position.x, at.x);
    EXPECT_FLOAT_EQ(sound.m_position.y, at.y);
    EXPECT_FLOAT_EQ(sound.m_position.z, at.z);
}

} // namespace

class KeyEventsTest : public EngineTest {
protected:
    void SetUp() override {
        datagen::EngineSettingIni settings = Small();
        settings.disablePrecache = 1;
        Start(settings);
        ASSERT_EQ(m_init, 0);
        WriteListedEffect(m_folder, 0);
        datagen::WaveFormat wave;
        wave.sampleRate = 22050;
        m_folder.Write("click.wav", datagen::WaveBytes(wave, datagen::LittleEndianBytes(
                                                                 datagen::SineWave(22050, 1, 441.0, 0.5, 22050))));
        const std::vector<uint8_t> file = datagen::SceneFileBytes(12, 1, {});
        ASSERT_EQ(m_engine->LoadScene("rooms.zsc", file.data(), static_cast<uint32_t>(file.size())), 0);
        Take();
    }
    void ExpectNoConsoleEventRan() {
        for (uint32_t type : kConsoleOnlyTypes)
            EXPECT_TRUE(Logged("->WARNING:: Event " + std::to_string(type) + " not from the console dropped"));
        EXPECT_FALSE(Printed("->Exitting Program!"));
        EXPECT_FALSE(Printed("Console dump completed successfully!"));
        EXPECT_FALSE(Printed("Failed to dump console outputs!"));
        int32_t pcs = -1, pcCache = -1, npcs = -1, npcCache = -1;
        m_engine->Characters().CountCharacters(pcs, pcCache, npcs, npcCache);
        EXPECT_EQ(pcs + pcCache + npcCache, 0) << "no character shown";
    }
    // The sound a frame starts from the queue (sound 0 of the list), or null when it starts none.
    const CZPH_SoundInstance* SoundStartedByAFrame() {
        const CZPH_SoundInstance* before = m_engine->Audio().NewestOneShot();
        RunFrames(50);
        const CZPH_SoundInstance* started = m_engine->Audio().NewestOneShot();
        return started != before ? started : nullptr;
    }
};

// A world effect's key events, fired as the scene fires them, reach the engine as the effect's: nothing only
// the console may send runs, the nested effect plays at the effect's matrix, and the game hears 700 with
// the effect as its sender.
TEST_F(KeyEventsTest, AnEffectFilesEventsRunAsTheEffects) {
    datagen::VfxFile keys;
    keys.duration = 1.0f;
    keys.count = 1;
    keys.tracks = {FileKeyEvents<datagen::VfxEvent>(0.0f, 0)};
    m_folder.Write("keys.vfx", datagen::WriteVfxFile(keys));
    Matrix4 at(true);
    at.MakeTranslationXYZ(120.0f, 5.0f, -40.0f);
    ASSERT_NE(m_engine->Effects().CreateByName("keys.vfx", at, nullptr, m_engine->EngineTime()), nullptr);
    ASSERT_EQ(m_portal.inserted.size(), 1u);

    m_portal.inserted[0]->Update(m_engine->EngineTime() + 0.1f);
    ExpectNoConsoleEventRan();
    ASSERT_EQ(m_portal.inserted.size(), 2u) << "the nested effect is filed in the scene";
    ExpectSamePlace(m_portal.inserted[1]->world, at);
    const CZPH_SoundInstance* sound = SoundStartedByAFrame();
    ASSERT_NE(sound, nullptr);
    ExpectHeardAt(*sound, {at.m[3][0], at.m[3][1], at.m[3][2]});
    EXPECT_EQ(m_owner.commands, (std::vector<uint32_t>{700}));
    EXPECT_EQ(m_owner.senders, (std::vector<CZPH_EventSender>{CZPH_EventSender::Effect}));
}

// The same events in an animation of a character: sounds and effects go with the character or stay at its
// matrix as bit 0 of their second word says, and the game hears 700 with the animation as its sender.
TEST_F(KeyEventsTest, AnAnimationFilesEventsRunAsTheCharacters) {
    datagen::AnimFileDesc anim = datagen::MakeSkeleton(3, datagen::CharacterDataSet::kAnimations, 31);
    anim.events.assign(datagen::CharacterDataSet::kAnimations, {});
    anim.events[0] = FileKeyEvents<datagen::KeyEventDesc>(0.1f, 0);
    anim.events[0].push_back({256, 0x10000, 1, kFileWord, 0.1f});
    m_folder.Write("char.zpa", datagen::WriteAnimFile(anim));
    Matrix4 at(true);
    at.MakeTranslationXYZ(300.0f, 0.0f, 20.0f);
    auto* npc = static_cast<CHandleNPC*>(m_engine->Characters().LoadNPC(0, at, 0));
    ASSERT_NE(npc, nullptr);
    for (int frame = 0; frame < 6; ++frame) {
        RunFrames(50);
        npc->Update(m_engine->EngineTime(), 0);
    }
    ExpectNoConsoleEventRan();
    // Each pass of the animation over the events' time fires them.
    const size_t firings = m_owner.commands.size();
    ASSERT_GE(firings, 1u);
    EXPECT_EQ(m_owner.commands, std::vector<uint32_t>(firings, 700));
    EXPECT_EQ(m_owner.senders, std::vector<CZPH_EventSender>(firings, CZPH_EventSender::Animation));
    EXPECT_EQ(npc->VFXList.GetCount(), static_cast<int32_t>(firings)) << "the effect with bit 0 goes with the character";
    ASSERT_EQ(m_portal.inserted.size(), firings) << "the effect without stays where it was made";
    for (CZPH_SceneEntity* effect : m_portal.inserted) ExpectSamePlace(effect->world, at);
}

// Where event 128 places its sound, by what its sender hands over: the character itself (object bit and the
// marker that the third word is the object), an object's matrix (object bit and any other object: placed by
// the camera's world matrix) or a matrix (no object bit); a third word that is no address plays nothing.
TEST_F(KeyEventsTest, ASoundIsPlacedByTheObjectItBelongsTo) {
    Matrix4 effectAt(true), npcAt(true), camera(true);
    effectAt.MakeTranslationXYZ(120.0f, 5.0f, -40.0f);
    npcAt.MakeTranslationXYZ(300.0f, 0.0f, 20.0f);
    camera.MakeTranslationXYZ(1000.0f, 0.0f, 0.0f);
    auto* npc = static_cast<CHandleNPC*>(m_engine->Characters().LoadNPC(0, npcAt, 0));
    ASSERT_NE(npc, nullptr);
    ASSERT_NE(npc->Model, nullptr);

    enum class From { EffectFile, Animation };
    struct Case { const char* what; From from; uint32_t first, second; Vector3 heard; };
    const Case cases[] = {
        {"an effect's, no object bit: at the effect", From::EffectFile, 0, 0, {120.0f, 5.0f, -40.0f}},
        {"an effect's, object bit: the effect's matrix placed by the camera's", From::EffectFile, 0x10000, 0,
         {1120.0f, 5.0f, -40.0f}},
        {"an animation's, object bit, going with the character: at the character", From::Animation, 0x10000, 1,
         {300.0f, 0.0f, 20.0f}},
        {"an animation's, object bit, staying: the character's matrix placed by the camera's", From::Animation,
         0x10000, 0, {1300.0f, 0.0f, 20.0f}},
        {"an animation's, no object bit, staying: at the character's matrix", From::Animation, 0, 0,
         {300.0f, 0.0f, 20.0f}},
        {"an animation's, no object bit, going with the character: at the character", From::Animation, 0, 1,
         {300.0f, 0.0f, 20.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_engine->Camera().SetWorldMatrix(camera);
        if (c.from == From::EffectFile) {
            datagen::VfxFile file;
            file.duration = 1.0f;
            file.count = 1;
            file.tracks = {std::vector<datagen::VfxEvent>{{128, c.first, c.second, kFileWord, 0.0f}}};
            // A file of its own: the manager keeps the effects it loaded by name.
            const std::string name = "sound" + std::to_string(c.first) + ".vfx";
            m_folder.Write(name, datagen::WriteVfxFile(file));
            const size_t filed = m_portal.inserted.size();
            ASSERT_NE(m_engine->Effects().CreateByName(name.c_str(), effectAt, nullptr, m_engine->EngineTime()), nullptr);
            ASSERT_EQ(m_portal.inserted.size(), filed + 1);
            m_portal.inserted.back()->Update(m_engine->EngineTime() + 0.1f);
        } else {
            // As the animation hands the key event of its file to the character it plays for.
            CZPH_EngineEvent event;
            event.type = 128;
            event.arg1 = CZPH_EventArg::FromU32(c.first);
            event.arg2 = CZPH_EventArg::FromU32(c.second);
            event.arg3 = CZPH_EventArg::FromU32(kFileWord);
            npc->Model->OnEvent(&event, 0.0f, nullptr);
        }
        const CZPH_SoundInstance* sound = SoundStartedByAFrame();
        ASSERT_NE(sound, nullptr);
        ExpectHeardAt(*sound, c.heard);
    }

    for (CZPH_EventSender sender : {CZPH_EventSender::Program, CZPH_EventSender::Effect, CZPH_EventSender::Animation}) {
        for (uintptr_t object : {uintptr_t{0}, uintptr_t{1}, uintptr_t{2}}) {
            SCOPED_TRACE("a third word that is no address, object " + std::to_string(object));
            CZPH_EngineEvent event;
            event.type = 128;
            event.arg1 = CZPH_EventArg::FromU32(0x10000);
            event.arg3 = CZPH_EventArg::FromU32(kFileWord);
            event.sender = sender;
            m_engine->ExecuteEvent(&event, kEventModeSet, reinterpret_cast<void*>(object));
            EXPECT_EQ(SoundStartedByAFrame(), nullptr);
        }
    }
}

namespace {

CZPH_EngineEvent ConsoleEvent(uint32_t type, CZPH_EventArg a1 = {}, CZPH_EventArg a2 = {}, CZPH_EventArg a3 = {}) {
    CZPH_EngineEvent event;
    event.type = type;
    event.arg1 = a1;
    event.arg2 = a2;
    event.arg3 = a3;
    event.sender = CZPH_EventSender::Console;
    return event;
}

CZPH_EventArg F(float v) { return CZPH_EventArg::FromFloat(v); }
CZPH_EventArg U(uint32_t v) { return CZPH_EventArg::FromU32(v); }

} // namespace

// The event table as the console sends it: each event sets what it names, and its query prints it.
TEST_F(EngineTest, TheConsolesEventsSetAndPrintWhatTheyName) {
    Start();
    ASSERT_EQ(m_init, 0);
    auto send = [&](CZPH_EngineEvent event, float mode = kEventModeSet) { m_engine->ExecuteEvent(&event, mode, nullptr); };

    send(ConsoleEvent(10, U(1)));
    EXPECT_EQ(m_engine->CollisionDebug(), 1);
    EXPECT_EQ(m_engine->ViewValue(), 1) << "the cull's camera for the light selection";
    send(ConsoleEvent(11, U(2)));
    EXPECT_EQ(m_engine->StatisticsLevel(), 2);
    EXPECT_EQ(m_engine->DebugLevel(), 2);

    send(ConsoleEvent(31));
    for (const char* line : {"->No of Texture Loaded = ", "->Estimated Texture Memory Used = ",
                             "->Estimated Texture Memory Available return by D3D = "}) {
        SCOPED_TRACE(line);
        CZPH_ConsoleView& console = m_engine->Console();
        bool found = false;
        for (size_t i = 0; i < console.OutputCount(); ++i)
            found = found || std::string(console.OutputLine(i)).rfind(line, 0) == 0;
        EXPECT_TRUE(found);
    }
    send(ConsoleEvent(32));
    EXPECT_TRUE(Printed("->Memory Information is only available in DEBUG version!"));
    const size_t before33 = m_engine->Console().OutputCount();
    send(ConsoleEvent(33));
    EXPECT_EQ(m_engine->Console().OutputCount(), before33) << "33 has no entry";
    send(ConsoleEvent(34));
    EXPECT_TRUE(Printed("Memory Information..."));
    send(ConsoleEvent(35));
    for (const char* line : {"->Resource Information...", "...Low Level...", "...High Level...", "......PC = 0",
                             "......NPC Cache = 0", "......VFX = 0", "......Sound Cache = 0"})
        EXPECT_TRUE(Printed(line)) << line;

    send(ConsoleEvent(50, F(7.0f), F(2.0f)));
    EXPECT_EQ(m_engine->Camera().ShakeAmplitude(), 7);

    send(ConsoleEvent(58, F(6.0f)));
    EXPECT_NEAR(m_engine->TimeOfDay(), 6.0f * 3600.0f, 1.0f);
    EXPECT_EQ(m_engine->DayClock().NoonCounter(), 0u);

    send(ConsoleEvent(66, F(90.0f)));
    EXPECT_FLOAT_EQ(m_engine->EnvironmentRotation(), 90.0f * 0.0174533f);

    send(ConsoleEvent(80, F(3000.0f)));
    EXPECT_FLOAT_EQ(m_engine->LodList().CutOffDistance, 3000.0f);
    send(ConsoleEvent(80), kEventModeQuery);
    EXPECT_TRUE(Printed("->Character render cut-off distance = 3000.000000"));
    send(ConsoleEvent(82, U(2)));
    EXPECT_EQ(m_engine->LodList().AnimDetail, 2);
    send(ConsoleEvent(82), kEventModeQuery);
    EXPECT_TRUE(Printed("->Character animation detail = 2"));
}

// The sway events steer the factors: 61 and 63 for good, 62 and 64 for a while, 65 both for a while; the
// queries print the values as they stand.
TEST_F(EngineTest, TheSwayEventsSteerTheFactorsForGoodOrForAWhile) {
    Start();
    ASSERT_EQ(m_init, 0);
    auto send = [&](CZPH_EngineEvent event, float mode = kEventModeSet) { m_engine->ExecuteEvent(&event, mode, nullptr); };
    CZPH_WindSway& sway = m_engine->Sway();

    send(ConsoleEvent(61, F(3.0f)));
    send(ConsoleEvent(63, F(0.2f)));
    RunFrames(2000);
    EXPECT_GT(sway.Factor(), 1.5f);
    EXPECT_LT(sway.SpeedFactor(), 0.8f);
    send(ConsoleEvent(61), kEventModeQuery);
    EXPECT_TRUE(Printed("->Sway Factor = " + std::to_string(sway.Factor())));
    send(ConsoleEvent(63), kEventModeQuery);
    EXPECT_TRUE(Printed("->Sway Speed Factor = " + std::to_string(sway.SpeedFactor())));

    struct Case { const char* what; CZPH_EngineEvent event; bool factorHeld, speedHeld; };
    const Case cases[] = {
        {"62 holds the factor", ConsoleEvent(62, F(0.0f), F(1.0f)), true, false},
        {"64 holds the speed", ConsoleEvent(64, F(3.0f), F(1.0f)), false, true},
        {"65 holds both", ConsoleEvent(65, F(0.0f), F(3.0f), F(1.0f)), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunFrames(4000);
        const float factor = sway.Factor(), speed = sway.SpeedFactor();
        send(c.event);
        RunFrames(500);
        EXPECT_EQ(sway.Factor() < factor - 0.01f, c.factorHeld) << "towards 0 while held";
        EXPECT_EQ(sway.SpeedFactor() > speed + 0.01f, c.speedHeld) << "towards 3 while held";
        RunFrames(4000);
        EXPECT_GT(sway.Factor(), 1.5f) << "back towards its target 3";
        EXPECT_LT(sway.SpeedFactor(), 0.8f) << "back towards its target 0.2";
    }
}

// The console shows characters at the vector it parsed; 110 changes only the character passed as object.
TEST_F(EngineTest, TheConsoleShowsCharactersAndFlagsOnlyACharacter) {
    Start();
    ASSERT_EQ(m_init, 0);
    float at[3] = {10.0f, 0.0f, 20.0f};
    CZPH_EngineEvent pc = ConsoleEvent(100, U(0), CZPH_EventArg::FromPtr(at));
    m_engine->ExecuteEvent(&pc, kEventModeSet, nullptr);
    CZPH_EngineEvent npc = ConsoleEvent(101, U(0), CZPH_EventArg::FromPtr(at));
    m_engine->ExecuteEvent(&npc, kEventModeSet, nullptr);
    int32_t pcs = 0, pcCache = 0, npcs = 0, npcCache = 0;
    m_engine->Characters().CountCharacters(pcs, pcCache, npcs, npcCache);
    EXPECT_EQ(pcs, 1);
    EXPECT_EQ(npcs, 1);
    CHandle* shown = m_engine->Characters().FindActiveNPC(0);
    ASSERT_NE(shown, nullptr);
    EXPECT_FLOAT_EQ(shown->character->Matrix.m[3][0], 10.0f);
    EXPECT_FLOAT_EQ(shown->character->Matrix.m[3][2], 20.0f);

    CZPH_CharBase& character = *shown->character;
    for (void* object : {static_cast<void*>(nullptr), reinterpret_cast<void*>(uintptr_t{1}),
                         reinterpret_cast<void*>(uintptr_t{3}), static_cast<void*>(&character)}) {
        CZPH_EngineEvent flags = ConsoleEvent(110, U(3));
        flags.sender = CZPH_EventSender::Animation;
        m_engine->ExecuteEvent(&flags, kEventModeSet, object);
        const bool changed = object == &character;
        EXPECT_EQ(character.DontRenderChar, changed ? 1 : 0);
        EXPECT_EQ(character.MotionBlurOn != 0, changed);
    }
}

TEST_F(EngineTest, MouseMovesTurnTheCameraAndTheClockRefusesASpeedOfZero) {
    Start();
    ASSERT_EQ(m_init, 0);
    CZPH_InputListener* sender = &m_engine->InputListener();
    m_engine->OnMouseMove(sender, 0, 0);
    const float pitch = m_engine->Camera().Pitch();
    m_engine->OnMouseMove(sender, 0, 10);
    EXPECT_NEAR(m_engine->Camera().Pitch() - pitch, 0.1f, 1e-5f);
    m_engine->OnMouseDown(sender, CZPH_InputListener::kLeftButton);   // no scene: nothing to pick

    CZPH_EngineEvent speed;
    speed.type = 59;
    speed.arg1 = CZPH_EventArg::FromFloat(0.0f);
    m_engine->ExecuteEvent(&speed, kEventModeSet, nullptr);
    EXPECT_DOUBLE_EQ(m_engine->DayClock().TimeSpeed(), 2000.0);
    m_clock.Advance(1000);
    m_engine->UpdateDayClock();
    EXPECT_NEAR(m_engine->TimeOfDay(), 2000.0f, 1.0f);
}

TEST_F(EngineTest, StatisticsAndConsoleAreDrawnWhereTheyBelong) {
    datagen::EngineSettingIni settings;
    settings.width = 256;
    settings.height = 192;
    Start(settings);
    ASSERT_EQ(m_init, 0);
    // With a scene shown: the frame without one writes its rate line with alpha 0, which the text shader's
    // blending leaves unseen.
    const std::vector<uint8_t> file = datagen::SceneFileBytes(12, 1, {});
    ASSERT_EQ(m_engine->LoadScene("rooms.zsc", file.data(), static_cast<uint32_t>(file.size())), 0);

    // The console key opens the console with input; "cls" empties its output so its lines do not cover the
    // statistics, "fps" stays in the input line, and the second key leaves the console shown without input.
    CZPH_InputListener* keys = &m_engine->InputListener();
    for (char c : std::string("`cls\rfps~")) m_engine->OnChar(keys, static_cast<uint8_t>(c));
    ASSERT_EQ(m_engine->ConsoleMode(), 1);
    ASSERT_EQ(m_engine->Console().OutputCount(), 0u);
    CZPH_EngineEvent statistics;
    statistics.type = 11;
    statistics.arg1 = CZPH_EventArg::FromU32(1);
    m_engine->ExecuteEvent(&statistics, kEventModeSet, nullptr);
    m_clock.Advance(20);
    m_engine->Update();

    // The panel is the top half less what its whole lines leave: 6 rows of 16 pixels and 3 more.
    const int panelBottom = 99;
    const Rgb clear = {0x20, 0x40, 0x60};
    const Rgb border = {0x00, 0xC5, 0xFF};
    // The mode-1 background (0x6E blue at alpha 0x30) over the scene's clear colour.
    const auto underPanel = [](Rgb below) {
        return Rgb{below.r * 207 / 255, below.g * 207 / 255, (below.b * 207 + 0x6E * 48) / 255};
    };
    const FramePixels shown(m_engine->RendererObject());
    ASSERT_TRUE(shown.Ok());
    EXPECT_TRUE(Near(shown.At(200, 60), underPanel(clear)));
    EXPECT_TRUE(Near(shown.At(200, panelBottom + 5), clear));

    struct Case { const char* what; int left, top, right, bottom; Rgb colour; int wantLeft, wantTop; };
    const Case cases[] = {
        {"frame rate line", 0, 0, 255, 24, underPanel({0xFF, 0x00, 0xFF}), 10, 10},
        {"time of day", 0, 25, 255, 45, underPanel({0x0F, 0x00, 0xFF}), 20, 25},
        {"panel's top border", 1, 0, 254, 5, border, 1, 0},
        {"panel's left border", 0, 30, 5, 60, border, 0, 30},
        {"panel's right border", 250, 30, 255, 60, border, 255, 30},
        {"input separator", 1, 70, 254, 95, border, 1, 84},
        {"panel's bottom border", 1, 96, 254, 191, border, 1, panelBottom},
        // The separator covers the input line's top row.
        {"input line", 1, 70, 254, 98, {0xFF, 0xFF, 0xFF}, 5, 85},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PixelBox box = shown.Find(c.left, c.top, c.right, c.bottom, [&](Rgb p) { return Near(p, c.colour); });
        ASSERT_TRUE(box.Found());
        EXPECT_EQ(box.left, c.wantLeft);
        EXPECT_EQ(box.top, c.wantTop);
    }
    // Level 1 leaves out the render statistics below the time.
    EXPECT_FALSE(shown.Find(0, 60, 255, 191, [&](Rgb p) { return p.g > 150 && p.r < 60 && p.b < 150; }).Found());

    // Both switched off, the same area shows the scene's clear colour alone.
    statistics.arg1 = CZPH_EventArg::FromU32(0);
    m_engine->ExecuteEvent(&statistics, kEventModeSet, nullptr);
    m_engine->OnChar(keys, '`');
    ASSERT_EQ(m_engine->ConsoleMode(), 0);
    m_clock.Advance(20);
    m_engine->Update();
    const FramePixels hidden(m_engine->RendererObject());
    ASSERT_TRUE(hidden.Ok());
    EXPECT_FALSE(hidden.Find(0, 0, 255, 191, [&](Rgb p) { return !Near(p, clear); }).Found());
}
