/*
 * Brings the engine up and tears it down. The constructor wires the subsystems to each other and
 * to the renderer and file locator, grows the shared list-node pool and raises the system timer
 * resolution. The destructor lowers that resolution again and then shuts the subsystems down in a
 * fixed order. Settings are read from the path given to SetSettingsPath. Init copies the read
 * values into the device settings, then starts the renderer, checks the device, loads the shaders
 * and brings up the console, sound, font and definition lists; any fatal step returns E_FAIL at
 * once.
 */
#include "Engine/engine/Engine.h"

#include "Engine/core/ListNodePool.h"
#include "Engine/model/Skinning.h"
#include "Engine/scene/Scene.h"
#include "platform/core/Clock.h"
#include "platform/core/DebugOutput.h"
#include "platform/core/ShowCommands.h"
#include "platform/window/Window.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

constexpr float kPi = 3.14159265f;
constexpr int32_t kListNodeBlocks = 10;                        // room for 47,000 nodes in blocks of 5000
constexpr plat::UINT kSystemModal = 0x1000;                   // MB_SYSTEMMODAL

} // namespace

// Unsigned subtraction keeps the span right across a tick-counter wrap: a start of 4,294,967,000
// read at 704 gives 1000 ms, so 1.0 seconds.
float CZPH_Engine::SecondsSince(uint32_t startMs) {
    return static_cast<float>(plat::GetTickCount() - startMs) / 1000.0f;
}

// Only wiring and pool growth happen here; no window or device exists yet, so everything that
// needs one waits for Init. Input goes to the engine until SetOwner hands it to the owner.
CZPH_Engine::CZPH_Engine(CZPH_EngineScene& landscape, CZPH_EngineScene& portal)
    : m_device(CZPH_EngineConfig::DefaultDeviceSettings()),
      m_log(&m_console),
      m_direct3D(plat::Direct3DCreate9),
      m_models(&m_locator, &m_renderer),
      m_scenes{&landscape, &portal} {
    m_renderer.SetFileLocator(&m_locator);
    m_characters.SetEngine(this);
    m_vfx.SetEngine(&m_vfxLink);
    m_audio.SetLog(&m_log);
    m_audio.SetSoundHistory(&m_histories.Sound());
    m_font.SetRenderer(&m_renderer);
    m_environment.Attach(&m_renderer, &m_locator);
    m_frustum.Setup(70.0f, 0.0f, 30000.0f);
    m_input.SetTarget(this);
    m_objects.SetServices(&m_worldLink, &m_models, &m_library, this);
    m_timed.SetServices(&m_worldLink, &m_vfx, &m_objects);
    m_sceneEntities.SetServices(&m_worldLink, &m_timed);
    // Ten blocks are grown up front; ReserveListNodes can add more on top of them later.
    for (int32_t i = 0; i < kListNodeBlocks; ++i) ListNodePool::Shared().Grow();
    m_log.Start();
    // The 1 ms timer resolution lasts for the engine's lifetime and is ended by the matching
    // timeEndPeriod in the destructor.
    plat::timeBeginPeriod(1);
    InitSkinningFunctions();
}

// Teardown clears the registry and the scene before the objects, environment pieces, characters
// and effects; audio and the font go last.
CZPH_Engine::~CZPH_Engine() {
    plat::timeEndPeriod(1);
    m_registry.Clear();
    // RemoveScene does nothing when no scene is active, so this step also runs cleanly when no
    // scene was ever loaded.
    RemoveScene();
    m_timed.Clear();
    m_objects.RemoveAll();
    m_environment.Decals().Release();
    m_environment.Weather().Release();
    m_environment.Water().Shutdown();
    m_log.WriteLine("Removing Sky...\n");
    m_environment.Sky().Release();
    m_log.WriteLine("Removing Characters...\n");
    m_characters.DestroyAll(1);
    m_vfx.ClearCache();
    // The scenes outlive the engine in the game object: they forget it once emptied. Their billboard batches
    // hold the renderer's textures, so they go while the renderer is there.
    for (CZPH_EngineScene* scene : m_scenes) {
        scene->Scene().Unload();
        scene->Scene().ClearBatchCache();
        scene->Scene().SetEngine(nullptr);
    }
    m_log.WriteLine("Clearing Audio...\n");
    m_audio.Shutdown();
    m_log.WriteLine("Engine Destructor Completed!\n");
    m_font.Release();
}

// The "%s" copy cuts a path longer than the buffer and always ends it with a terminator, so an
// overlong path is truncated without any error.
void CZPH_Engine::SetSettingsPath(const char* path) { std::snprintf(m_settingsPath, sizeof m_settingsPath, "%s", path); }

// Always returns 0. The read values go to the renderer's flags and the audio toggles right away,
// and Init later takes its device settings from the same values.
plat::HRESULT CZPH_Engine::ReadSettings() {
    m_config.ReadSettings(m_settingsPath, m_device, m_locator, m_log);
    m_renderer.SetRenderFlags(m_config.RenderFlags());
    m_audio.SetSoundDisabled(m_config.Read().disableSound);
    m_audio.SetMusicDisabled(m_config.Read().disableMusic);
    return 0;
}

plat::HRESULT CZPH_Engine::WriteSettings() const { return m_config.WriteSettings(m_settingsPath); }

// owner must be non-null, because it is dereferenced here. From this call on, input events go to
// the owner instead of the engine.
void CZPH_Engine::SetOwner(CZPH_Application* owner) {
    m_owner = owner;
    owner->SetEngineLinks(this, &m_registry);
    m_input.SetTarget(owner);
}

// The same factory serves the renderer's device creation and the format checks in CheckDevice.
void CZPH_Engine::SetDirect3DFactory(CZPH_Renderer::Direct3DFactory factory) {
    m_direct3D = factory;
    m_renderer.SetDirect3DFactory(factory);
}

// One pool block is grown for each started 5000 of count: 12,000 gives ceil(2.4) = 3 blocks, and 0
// grows nothing. These blocks add to the ones grown in the constructor.
void CZPH_Engine::ReserveListNodes(uint32_t count) {
    const int32_t blocks = static_cast<int32_t>(std::ceil(static_cast<double>(count) * 0.0002));
    for (int32_t i = 0; i < blocks; ++i) ListNodePool::Shared().Grow();
}

plat::HRESULT CZPH_Engine::Init(plat::HWND window) {
    const CZPH_EngineConfig::Values& read = m_config.Read();
    m_device.window = window;
    m_device.immediatePresentation = read.disableVsync;
    m_device.adapter = read.adapter;
    m_device.height = read.height;
    m_device.width = read.width;
    // A tnl of 0 asks for software vertex processing; any other value turns it off.
    m_device.softwareVertexProcessing = read.tnl == 0;
    m_device.windowed = read.window;
    m_device.multisampleType = read.multisample;
    // Only a windowed device hands the window to input.
    if (read.window) m_input.SetWindow(window);

    const uint32_t start = plat::GetTickCount();
    const std::time_t now = std::time(nullptr);
    m_log.WriteLine("Zephine Engine Build %u, Started: %s \n", kBuild, std::asctime(std::localtime(&now)));
    m_log.WriteLine("Initializing...\n");
    m_log.WriteLine("Initializing Subsystem...\n");

    const uint32_t rendererStart = plat::GetTickCount();
    m_log.WriteLine("\tInitializing Renderer...");
    if (m_renderer.Init(m_device, "ZPHLog.txt") < 0) {
        m_log.WriteLine("FAILURE!\n");
        return plat::E_FAIL;
    }
    // A device that fails the capability check hides the window, shows a system-modal message box
    // and stops start-up.
    if (CheckDevice() < 0) {
        plat::ShowWindow(window, plat::SW_HIDE);
        m_log.WriteLine("ERROR:: The selected Graphics Device does not support the required features for this "
                        "program to run!\n");
        plat::MessageBoxA(nullptr,
                          "Your Graphics card does not meet the minimum requirement to run this game. This card "
                          "required a minimum of Geforce 1 or a Radeon 7000.",
                          "MorvaIen", kSystemModal);
        return plat::E_FAIL;
    }
    if (m_renderer.LoadStageShaders("./Shaders/shader.shd", 0, nullptr) < 0) {
        plat::ShowWindow(window, plat::SW_HIDE);
        m_log.WriteLine("Failed to initialize shader!\n");
        return plat::E_FAIL;
    }
    m_log.WriteLine("DONE!\n");
    m_log.WriteLine("\tRenderer Initialization time = %f seconds \n", SecondsSince(rendererStart));
    const uint32_t soundStart = plat::GetTickCount();

    if (m_config.WindowTitle()[0] != '\0') plat::SetWindowTextA(window, m_config.WindowTitle());
    if (m_console.Init(&m_renderer, "iarial.fnt", "iarial.tga", "text.ush") < 0) {
        m_log.WriteLine("ERROR:: Cannot initialize console system!\n");
        return plat::E_FAIL;
    }
    m_console.SetColours(0xFFFFFFFFu, 0xFF00C5FFu, 0x9000006Eu);
    m_console.LoadCommandList("cmdlist.txt", m_locator);
    m_console.SetSink(this);

    m_log.WriteLine("\tInitializing Sound System...");
    // A sound failure is only logged: start-up goes on, and DONE! is still written.
    if (m_audio.Init(window, read.eax, read.sound3D, &m_locator) < 0)
        m_log.WriteLine("\n\t\tERROR:: Failed to Initialize Sound System!\n");
    m_log.WriteLine("DONE!\n");
    m_log.WriteLine("\tSound System Initialization time = %f seconds \n", SecondsSince(soundStart));
    m_log.WriteLine("Subsystem Initialization Completed!\n\n");

    m_font.Load("iarial.fnt", "iarial.tga", "Text.ush");
    // Start-up time is taken here, so the logged figure leaves out the definition lists loaded
    // next.
    const float startUpTime = SecondsSince(start);

    if (LoadDefinitionLists() < 0) return plat::E_FAIL;

    m_log.WriteLine("\n");
    m_log.WriteLine("Initialization time = %f seconds \n", startUpTime);

    // Both scenes get the same first render pass before any scene is loaded.
    for (CZPH_EngineScene* scene : m_scenes)
        if (scene) scene->Scene().SetPassBase(kFirstScenePass);
    ApplyProjection();
    // The two bodies start half a turn apart, at angles 0 and pi on the same radius. Update(0)
    // places them before the first frame.
    m_orbits[0] = {0.0f, kOrbitRadius};
    m_orbits[1] = {kPi, kOrbitRadius};
    for (CZPH_Orbit& orbit : m_orbits) orbit.Update(0.0f);
    m_dayClock.SetTimeSpeed(m_config.TimeSpeed());
    m_dayClock.Start(m_config.StartTime());
    ResetGamma();
    m_timer.Start();
    if (!read.disablePrecache) m_characters.PrecachePC();
    return 0;
}

// The sound list and the definition lists of start-up, then the shadows, the water, the effects' shaders,
// the decals and the weather set up on the renderer. A missing effect, character or game-object list is
// fatal; the others are logged and start-up goes on.
plat::HRESULT CZPH_Engine::LoadDefinitionLists() {
    // "<what> loaded!", or the error line naming the file; only the sound list may fail and start-up go on.
    const auto loaded = [this](plat::HRESULT result, const char* what, const char* file) {
        if (result < 0) {
            m_log.WriteLine("ERROR:: Cannot load %s! (%s)\n", what, file);
            return false;
        }
        m_log.WriteLine("%s loaded!\n", what);
        return true;
    };
    loaded(m_audio.LoadSoundList("SndList.txt"), "Sound list", "SndList.txt");
    // The || chain stops at the first failing list, so a missing VFX list skips both character
    // lists and their log lines.
    if (!loaded(m_vfx.LoadNames("VFXList.txt", m_locator), "VFX list", "VFXList.txt") ||
        !loaded(m_characters.Load("PCList.txt", m_locator), "PC type list", "PCList.txt") ||
        !loaded(m_characters.NPCTypes().Load("NPCList.txt", m_locator), "NPC type list", "NPCList.txt"))
        return plat::E_FAIL;
    if (m_characters.LoadItemLists("NPCItemL.txt", m_locator) < 0)
        m_log.WriteLine("ERROR:: Cannot load item list!\n");
    else
        m_log.WriteLine("Item type lists loaded!\n");
    if (!loaded(m_objects.TypeList().Load("GameObjL.txt", m_locator), "Game Obj type list", "GameObjL.txt"))
        return plat::E_FAIL;
    if (m_environment.Decals().Load("Decal.txt", m_locator) < 0)
        m_log.WriteLine("ERROR:: Failed to read decal list!\n");
    else
        m_log.WriteLine("Decal type list loaded!\n");
    if (m_environment.Fog().Load("FogList.txt", m_locator) < 0)
        m_log.WriteLine("WARNING:: Failed to read fog list!\n");
    else
        m_log.WriteLine("Fog type list loaded!\n");
    // These set-up steps run whatever the non-fatal lists above returned.
    m_shadows.Init(&m_worldLink, &m_renderer);
    m_environment.Water().Init(&m_renderer);
    m_vfx.LoadShaders();
    m_environment.Decals().Init(&m_renderer);
    if (m_environment.Weather().Init(&m_renderer, &m_audio) < 0)
        m_log.WriteLine("ERROR:: Failed to initialize weather system!");
    return 0;
}

// The checks run in order, and the first one that fails logs and returns E_FAIL. Passing all of
// them still needs a Direct3D object for the format tests below.
plat::HRESULT CZPH_Engine::CheckDevice(const plat::D3DCAPS9& caps) {
    if (caps.MaxTextureWidth < 1024) {
        m_log.WriteLine("ERROR: 3D Device, Texture Width supported is only = %d \n", static_cast<int>(caps.MaxTextureWidth));
        return plat::E_FAIL;
    }
    if (caps.MaxTextureHeight < 1024) {
        m_log.WriteLine("ERROR: 3D Device, Texture Height supported is only = %d \n",
                        static_cast<int>(caps.MaxTextureHeight));
        return plat::E_FAIL;
    }
    if (caps.PrimitiveMiscCaps & plat::D3DPMISCCAPS_NULLREFERENCE) {
        m_log.WriteLine("ERROR: 3D Device is a NULLREFERENCE\n");
        return plat::E_FAIL;
    }
    if (caps.TextureCaps & plat::D3DPTEXTURECAPS_SQUAREONLY) {
        m_log.WriteLine("ERROR: 3D Device, Support only square texture\n");
        return plat::E_FAIL;
    }
    if (!(caps.TextureCaps & plat::D3DPTEXTURECAPS_ALPHA)) {
        m_log.WriteLine("ERROR: 3D Device, Does not support Texture with Alpha\n");
        return plat::E_FAIL;
    }
    if (!(caps.TextureCaps & plat::D3DPTEXTURECAPS_MIPMAP)) {
        m_log.WriteLine("ERROR: 3D Device, Does not support MipMap Texture\n");
        return plat::E_FAIL;
    }
    // The Direct3D object comes from the current factory and is released on every path past this
    // point.
    plat::IDirect3D9* d3d = m_direct3D(plat::D3D_SDK_VERSION);
    if (!d3d) return plat::E_FAIL;
    plat::D3DDISPLAYMODE mode;
    d3d->GetAdapterDisplayMode(static_cast<plat::UINT>(m_device.adapter), &mode);
    // Formats are tested as textures against the adapter's current display-mode format; a
    // non-negative HRESULT counts as support.
    const auto supports = [&](plat::D3DFORMAT format) {
        return d3d->CheckDeviceFormat(static_cast<plat::UINT>(m_device.adapter),
                                      static_cast<plat::D3DDEVTYPE>(m_device.deviceType), mode.Format, 0,
                                      plat::D3DRTYPE_TEXTURE, format) >= 0;
    };
    plat::HRESULT result = 0;
    if (!supports(plat::D3DFMT_A8R8G8B8)) {
        m_log.WriteLine("ERROR: 3D Device, Does not support D3DFMT_A8R8G8B8 texture format\n");
        result = plat::E_FAIL;
    } else if (!supports(plat::D3DFMT_X8R8G8B8)) {
        m_log.WriteLine("ERROR: 3D Device, Does not support D3DFMT_X8R8G8B8 texture format\n");
        result = plat::E_FAIL;
    } else if (caps.MaxSimultaneousTextures < 2) {
        result = plat::E_FAIL;
    }
    d3d->Release();
    return result;
}
