/*
 * Tests the engine fixture through start-up, frames, device loss, console events, scene loads and
 * the device capability check. The fixture records the calls made to the owner and to the two
 * scene doubles, landscape and portal. Take hands back what has been recorded, and Logged and
 * Printed search the log and the console. Start writes a generated data folder and runs Init,
 * leaving the result in m_init, which each test asserts before going on. RefusingDeviceTest builds
 * its engine by hand with a Direct3D factory that refuses one texture format, so the
 * texture-format part of start-up can fail.
 */
#include "platform/core/DebugOutput.h"
#include "tests/Engine/engine/device/EngineFixture.h"
#include "tools/datagen/SceneFileWriter.h"

TEST_F(EngineTest, StartsFromAGeneratedFolderAndLogsEachStep) {
    Start();
    ASSERT_EQ(m_init, 0);
    // These are prefixes, so lines that carry timings or dates still match.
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
    // Both kinds receive pass base 2.
    EXPECT_FLOAT_EQ(m_engine->Gamma().Value(), 0.5f);
    EXPECT_EQ(m_landscape.PassBase(), 2);
    EXPECT_EQ(m_portal.PassBase(), 2);
    // The generated folder holds one VFX name and one game object type.
    EXPECT_EQ(m_engine->VfxNames().Count(), 1u);
    EXPECT_EQ(m_engine->GameObjTypes().Count(), 1u);
}

TEST_F(EngineTest, AMissingListStopsStartUpOnlyWhenItIsFatal) {
    struct Case { const char* file; plat::HRESULT result; const char* line; };
    // A missing VFX, PC, NPC or game object list makes Init return E_FAIL. Any other missing file
    // only logs an error or warning, and start-up still finishes. A missing NPCItemL.txt still
    // logs "Item type lists loaded!", so start-up does not need that file.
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
        // Each case builds a fresh engine; Start's second argument names the file left out of the
        // generated folder.
        m_engine.reset();
        Start(Small(), {c.file});
        EXPECT_EQ(m_init, c.result);
        EXPECT_TRUE(Logged(c.line));
        // The final timing line appears exactly when Init succeeded, so a fatal list stops
        // start-up before it is written.
        EXPECT_EQ(Logged("->Initialization time = "), c.result == 0);
    }
}

TEST_F(EngineTest, FramesCallTheOwnerAndSurviveADeviceLoss) {
    Start();
    ASSERT_EQ(m_init, 0);
    Take();
    // The clock advances by milliseconds: 20 here becomes a 0.020-second timer step, checked
    // below.
    m_clock.Advance(20);
    m_engine->Update();
    // A drawn frame calls the owner's Render before its Update, and Update is passed 1.
    EXPECT_EQ(Take(), (std::vector<std::string>{"owner.Render 10", "owner.Update 1"}));
    EXPECT_NEAR(m_engine->Timer().Step(), 0.020f, 1e-6f);

    // While the device is lost the frame fails, and Update still reaches the owner, with 0 and no
    // Render before it.
    plat::gfx::LoseDevice(m_engine->RendererObject().Device());
    EXPECT_EQ(m_engine->RenderFrame(nullptr, nullptr), plat::E_FAIL);
    m_engine->Update();
    EXPECT_EQ(Take(), (std::vector<std::string>{"owner.Update 0"}));

    plat::gfx::RestoreDevice(m_engine->RendererObject().Device());
    // The first frame after the restore still returns E_FAIL: it resets the device and tells the
    // owner, but draws nothing. Only the next frame draws.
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
    // The view distance set asks for more than the top of the range, and the query after it
    // reports 50000. Cases with no printed line are checked after the loop. Quitting with an
    // object present must not print the exit line.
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
        // The address of object is passed only for withObject cases, to stand for the object that
        // sent the event.
        int object = 0;
        m_engine->ExecuteEvent(&event, c.mode, c.withObject ? &object : nullptr);
        if (c.printed) {
            EXPECT_TRUE(Printed(c.printed));
        }
    }
    EXPECT_FALSE(Printed("->Exitting Program!"));
    EXPECT_FLOAT_EQ(m_engine->ViewDistance(), 50000.0f);

    // Detail 7 is out of range. The engine clamps it to 2 and writes the clamped value back into
    // the event's arg1, so the event works as an out-parameter too.
    CZPH_EngineEvent detail;
    detail.type = 89;
    detail.arg1 = CZPH_EventArg::FromU32(7);
    m_engine->ExecuteEvent(&detail, kEventModeSet, nullptr);
    EXPECT_EQ(detail.arg1.U32(), 2u);
    EXPECT_EQ(m_engine->SceneDetail(), 2u);

    // Of the two game event types, only 700 is passed on to the owner's commands; 1536 never
    // reaches them.
    for (uint32_t type : {700u, 1536u}) {
        CZPH_EngineEvent game;
        game.type = type;
        m_engine->ExecuteEvent(&game, kEventModeSet, nullptr);
    }
    EXPECT_EQ(m_owner.commands, (std::vector<uint32_t>{700}));
}

// A load is opened and closed by null-message progress reports, "0/0 0" and "-1/0 0". Between them
// the portal's Load runs, followed by its four precache reports at step 3/4. Six owner renders
// happen during the load, but the world is never culled.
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

    // The first frame after the load calls the portal's passes, cull, update and render, and only
    // then the owner.
    m_clock.Advance(20);
    m_engine->Update();
    EXPECT_EQ(Take(), (std::vector<std::string>{"portal.GetPasses", "portal.Cull 0", "portal.Update", "portal.Render",
                                                "owner.Render 10", "owner.Update 1"}));

    // With sceneCheck at -1 the owner's preload check rejects the file. The load fails, no scene
    // stays active, and Loading stays at 1.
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
    // Kind 0 makes this a landscape scene, so the landscape double becomes the active scene.
    const std::vector<uint8_t> file = datagen::SceneFileBytes(12, 0, {});
    Take();
    ASSERT_EQ(m_engine->LoadScene("land.zsc", file.data(), static_cast<uint32_t>(file.size())), 0);
    std::vector<std::string> progress;
    for (const std::string& call : Take())
        if (call.rfind("owner.Progress", 0) == 0) progress.push_back(call);
    // With precache off, only the two bracketing reports remain and there are no step reports.
    EXPECT_EQ(progress, (std::vector<std::string>{"owner.Progress null 0/0 0", "owner.Progress null -1/0 0"}));
    EXPECT_EQ(m_engine->ActiveScene(), &m_landscape);
}

// The generated character set holds five player characters that load: the four of type 0 and the one of
// type 1 whose body has a setup; they share five models through fourteen instances.
TEST_F(EngineTest, StartUpPrecachesThePlayerCharactersUnlessToldNotTo) {
    // With precache on, five characters are cached, sharing 5 models through 14 instances. With it
    // off, all three counts are zero and neither precache line is printed.
    struct Case { int32_t disablePrecache; int32_t cached, models, instances; bool printed; };
    const Case cases[] = {{0, 5, 5, 14, true}, {1, 0, 0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.disablePrecache);
        m_engine.reset();
        datagen::EngineSettingIni settings = Small();
        settings.disablePrecache = c.disablePrecache;
        Start(settings);
        ASSERT_EQ(m_init, 0);
        // The out-parameters start at -1, so one that CountCharacters leaves unwritten fails its
        // check.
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

// Wraps a real Direct3D object and forwards every call to it unchanged, except CheckDeviceFormat,
// which answers D3DERR_NOTAVAILABLE for g_refusedFormat. The wrapper releases the real object in
// its destructor. With D3DFMT_UNKNOWN, the default, it refuses only queries for that format.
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

// If the real object cannot be created, the factory returns null just as an unwrapped factory
// would.
plat::IDirect3D9* RefusingDirect3D(plat::UINT version) {
    plat::IDirect3D9* real = plat::Direct3DCreate9(version);
    return real ? new RefusingFormat(real) : nullptr;
}

// An engine whose Direct3D object comes from RefusingDirect3D.
class RefusingDeviceTest : public EngineTest {
protected:
    // Follows Start's steps by hand so the factory can be set between reading the settings and
    // Init. The global is set first because the format check happens inside Init.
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
    // Refusing D3DFMT_UNKNOWN is the control case: start-up finishes and no message box is shown.
    const Case cases[] = {
        {plat::D3DFMT_A8R8G8B8, plat::E_FAIL, "->ERROR: 3D Device, Does not support D3DFMT_A8R8G8B8 texture format"},
        {plat::D3DFMT_X8R8G8B8, plat::E_FAIL, "->ERROR: 3D Device, Does not support D3DFMT_X8R8G8B8 texture format"},
        {plat::D3DFMT_UNKNOWN, 0, "->VFX list loaded!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        m_engine.reset();
        // The capture is created inside the loop, so Shown lists only the boxes from this case's
        // start-up.
        plat::MessageBoxCapture boxes;
        StartRefusing(c.refused);
        EXPECT_EQ(m_init, c.result);
        EXPECT_TRUE(Logged(c.line));
        const std::vector<plat::MessageBoxRecord> shown = boxes.Shown();
        // A failed start-up shows exactly one box; a successful one shows none.
        ASSERT_EQ(shown.size(), c.result < 0 ? 1u : 0u);
        if (!shown.empty()) {
            EXPECT_EQ(shown[0].caption, "MorvaIen");
            EXPECT_EQ(shown[0].text.rfind("Your Graphics card does not meet the minimum requirement", 0), 0u);
            EXPECT_TRUE(Logged("->ERROR:: The selected Graphics Device does not support the required features"));
        }
    }
}

// Each case changes one capability in a copy of the real caps. The check fails and adds exactly
// one console line, except for the single-texture case, which fails without printing anything.
// Width 1023 fails and 1024 passes.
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
        // The console count before the check is kept so the assertion can demand exactly one new
        // line, not merely a matching one.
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
    // Gamma 0.5 gives a ramp from 0 to 65535. 4.0 saturates both ends at 65535, and -3.0 drives
    // both ends to 0. The console still prints 4.0 as it was asked.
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

    // scr000 to scr004 already exist, so the screenshot has to take the next free number, scr005.
    // A frame is rendered first, before the event.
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
    // '`' from mode 0 opens mode 2, which takes printable ASCII. 0x4E60 and 0xE9 are not added to
    // the input. '~' moves to mode 1, where 'b' is not taken, and '`' from mode 1 goes back to
    // mode 0. The input line survives every change of mode.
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
    // Entering the free camera copies the camera's position, so its y is 20.
    m_engine->SetFreeCamera(1);
    EXPECT_EQ(m_engine->FreeCameraMode(), 1);
    EXPECT_FLOAT_EQ(m_engine->FreeCameraPosition().y, 20.0f);
    // Asking for mode 1 again leaves the mode unchanged.
    m_engine->SetFreeCamera(1);
    EXPECT_EQ(m_engine->FreeCameraMode(), 1);
    // Turning the camera leaves its position alone: the translation row keeps z at 30.
    m_engine->TurnFreeCamera(0.1f, 0.2f, 0.0f);
    EXPECT_FLOAT_EQ(m_engine->FreeCameraMatrix().m[3][2], 30.0f);
    // Any other mode, 2 here, leaves the free camera and sets the mode to 0.
    m_engine->SetFreeCamera(2);
    EXPECT_EQ(m_engine->FreeCameraMode(), 0);
}

TEST_F(EngineTest, ViewDistanceFollowsTheShownScenesKind) {
    Start();
    ASSERT_EQ(m_init, 0);
    struct Case { const char* what; int32_t kind; float asked; float kept; };
    // With no scene, the distance is clamped to 15000..50000. Kind 2 raises the lowest value it
    // keeps to 25500, and kind 0 to 15000. The cases run on one engine in order, so each later
    // load replaces the previous scene.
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
            // The kept value, not the asked one, is passed as an integer to the shown kind's scene
            // double.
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
    // Event 12 with 1 turns wireframe on; block 4's fill is checked after one frame has been
    // rendered.
    m_engine->ExecuteEvent(&wire, kEventModeSet, nullptr);
    ASSERT_EQ(m_engine->RenderFrame(nullptr, nullptr), 0);
    CZPH_PassTable& passes = m_engine->RendererObject().PassTable();
    EXPECT_EQ(passes.Block(4).fill, plat::D3DFILL_WIREFRAME);
    wire.arg1 = CZPH_EventArg::FromU32(0);
    m_engine->ExecuteEvent(&wire, kEventModeSet, nullptr);
    // Turning wireframe off restores solid fill at once, without another frame, and block 0 keeps
    // counter-clockwise culling.
    EXPECT_EQ(passes.Block(4).fill, plat::D3DFILL_SOLID);
    EXPECT_EQ(passes.Block(0).cull, plat::D3DCULL_CCW);
}

TEST_F(EngineTest, ASceneLoadedByNameIsFreedAndItsHistoriesSavedAfterTwoMinutes) {
    Start();
    ASSERT_EQ(m_init, 0);
    // A null buffer with size 0 makes LoadScene open the file by name from the folder.
    EXPECT_EQ(m_engine->LoadScene("missing.zsc", nullptr, 0), plat::E_FAIL);
    EXPECT_TRUE(Logged("->\tERROR::Cannot open missing.zsc"));

    m_folder.Write("rooms.zsc", datagen::SceneFileBytes(12, 1, {}));
    ASSERT_EQ(m_engine->LoadScene("rooms.zsc", nullptr, 0), 0);
    // The history files are not written when the scene loads.
    EXPECT_FALSE(m_folder.Exists("sound.bhv"));
    // 121000 milliseconds is just over two minutes, so RemoveScene frees the scene and writes the
    // three history files.
    m_clock.Advance(121000);
    m_engine->RemoveScene();
    for (const char* history : {"sound.bhv", "vfx.bhv", "npc.bhv"}) {
        SCOPED_TRACE(history);
        EXPECT_TRUE(m_folder.Exists(history));
    }
    EXPECT_TRUE(Logged("->Removing Scene Done! ("));
    EXPECT_EQ(m_engine->ActiveScene(), nullptr);
}

