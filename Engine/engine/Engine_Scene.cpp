/*
 * Loads and removes scenes. LoadScene first removes the current scene and clears objects,
 * characters, effects and both scenes. It then gets the file, either from the caller or through
 * the locator, and has the owner check it. Next it reads the header through the landscape scene to
 * choose the active scene, hooks that scene's collision container into the camera, shadows and
 * objects, and loads the scene. Progress is shown by notifying the owner and rendering a frame
 * between steps. RemoveScene undoes the hookup and saves the histories; it does nothing when no
 * scene is active.
 */
#include "Engine/engine/Engine.h"

#include "Engine/scene/Scene.h"
#include "Engine/scene/SceneCollision.h"
#include "platform/core/Clock.h"
#include "platform/core/SystemInfo.h"

namespace {

// Data the engine loaded itself goes back to the locator on every path; the caller's data is never freed.
class SceneData {
public:
    // A non-null given buffer is used as is, with the caller's size, and Load then reads nothing.
    SceneData(CZPH_FileLocator& locator, const uint8_t* given, uint32_t size)
        : m_locator(locator), m_data(given), m_size(size) {}
    ~SceneData() {
        if (m_owned) m_locator.ReleaseBuffer(m_owned);
    }
    SceneData(const SceneData&) = delete;
    SceneData& operator=(const SceneData&) = delete;

    bool Load(const char* name) {
        if (m_data) return true;
        // On failure m_owned stays null, so the destructor releases nothing.
        if (m_locator.LoadFile(name, m_owned, m_size, 0) < 0) return false;
        m_data = m_owned;
        return true;
    }
    const uint8_t* Data() const { return m_data; }
    uint32_t Size() const { return m_size; }

private:
    CZPH_FileLocator& m_locator;
    const uint8_t* m_data;
    uint8_t* m_owned = nullptr;
    uint32_t m_size;
};

} // namespace

void CZPH_Engine::ReportLoadProgress(const char* text, int32_t step, int32_t steps, float percent) {
    // A frame is rendered after each report so the progress shows during the load.
    if (m_owner) m_owner->OnLoadProgress(text, step, steps, percent);
    RenderFrame(nullptr, nullptr);
}

plat::HRESULT CZPH_Engine::LoadScene(const char* name, const uint8_t* data, uint32_t size) {
    m_loading = 1;
    // RemoveScene returns at once when no scene is active, so the clears below do the same work on
    // every load either way.
    RemoveScene();
    m_camera.StopShake();
    if (m_owner) m_owner->OnLoadProgress(nullptr, 0, 0, 0.0f);
    RenderFrame(nullptr, nullptr);

    m_stats.ResetRates();
    const uint32_t start = plat::GetTickCount();
    m_timer.Start();
    m_timer.Update();
    m_timed.Clear();
    m_environment.Weather().Clear();
    m_objects.RemoveAll();
    m_worldObjects.Forget();
    m_characters.RemoveAll();
    m_vfx.ReleaseAll();
    // Both scenes are unloaded, whichever one was active.
    for (CZPH_EngineScene* scene : m_scenes) scene->Scene().Unload();
    m_vfx.LoadShaders();
    m_sway.ResetUpdateTimes();

    m_log.WriteLine("\n");
    m_log.WriteLine("Loading scene file (%s)\n", name);
    // file lives to the end of the function, so a buffer loaded through the locator is released on
    // each early return as well as on success.
    SceneData file(m_locator, data, size);
    if (!file.Load(name)) {
        m_log.WriteLine("\tERROR::Cannot open %s\n", name);
        return plat::E_FAIL;
    }
    if (m_owner && m_owner->CheckSceneFile(file.Data(), file.Size()) < 0) {
        m_log.WriteLine("\tERROR::Failed to load %s as the file failed preloading check\n", name);
        return plat::E_FAIL;
    }
    CZPH_Scene& landscape = m_scenes[0]->Scene();
    landscape.SetEngine(this);
    int32_t kind = 0;
    // The header is always read through the landscape scene. A kind of 0 keeps that scene active,
    // and any other kind selects the portal scene.
    if (landscape.ReadHeader(file.Data(), file.Size(), kind) < 0) {
        m_log.WriteLine("\tERROR::Failed Reading %s\n", name);
        return plat::E_FAIL;
    }

    m_activeScene = m_scenes[kind == 0 ? 0 : 1];
    m_activeKind = static_cast<uint32_t>(kind);
    CZPH_Scene& scene = m_activeScene->Scene();
    // The active scene's collision container reaches the camera, shadows and objects before Load,
    // so it is in place while the scene loads.
    m_container = &m_activeScene->Collision();
    m_container->SetScene(&scene);
    m_camera.SetSceneContainer(m_container);
    m_shadows.SetCollision(m_container);
    m_objects.SetScene(&scene, m_container);
    scene.SetEngine(this);
    if (scene.Load(name, file.Data(), file.Size()) < 0) {
        m_log.WriteLine("\tERROR::Failed loading %s\n", name);
        return plat::E_FAIL;
    }

    m_objects.PlaceAll();
    m_environment.Water().SetReflectionMode(1);
    m_log.WriteLine("Done Loading Scene File!\n");
    m_log.WriteLine("\nScene loading time = %f seconds \n", SecondsSince(start));
    SetViewDistance(m_viewDistance);

    if (!m_config.Read().disablePrecache) {
        const uint32_t cacheStart = plat::GetTickCount();
        m_histories.Load(m_locator, name, 0);
        // The caching phase reports step n-1 of n, with a percent of 0, 33, 66 and 100 as each
        // stage finishes.
        const int32_t n = m_activeScene->ProgressSteps();
        ReportLoadProgress("", n - 1, n, 0.0f);
        m_characters.PrecacheNPC();
        ReportLoadProgress("", n - 1, n, 33.0f);
        m_vfx.Precache();
        ReportLoadProgress("", n - 1, n, 66.0f);
        m_audio.PrecacheSounds();
        ReportLoadProgress("", n - 1, n, 100.0f);
        m_log.WriteLine("\nCaching time = %f seconds \n", SecondsSince(cacheStart));
    }

    plat::MEMORYSTATUS memory;
    plat::GlobalMemoryStatus(&memory);
    m_log.WriteLine("Memory Report...\n");
    m_log.WriteLine("...Physical Memory = %u/%u\n", memory.dwAvailPhys, memory.dwTotalPhys);
    m_log.WriteLine("...Virtual Memory = %u/%u\n", memory.dwAvailVirtual, memory.dwTotalVirtual);
    m_log.WriteLine("...Memory Load = %u\n\n", memory.dwMemoryLoad);

    if (m_owner) m_owner->OnLoadProgress(nullptr, -1, 0, 0.0f);
    RenderFrame(nullptr, nullptr);
    m_timer.Update();
    m_loading = 0;
    m_stats.ResetRange();
    m_shadows.RestoreTargets();
    m_environment.Water().RestoreRenderTargets();
    return 0;
}

void CZPH_Engine::RemoveScene() {
    // Without an active scene nothing is torn down, and the histories are not saved.
    if (!m_activeScene) return;
    const uint32_t start = plat::GetTickCount();
    m_camera.StopShake();
    m_log.WriteLine("Removing Scene...\n");
    m_environment.Decals().Clear();
    m_log.WriteLine("...Clearing Sound...\n");
    m_audio.StopAllSounds();
    m_environment.Weather().Clear();
    m_log.WriteLine("...Clearing Waters\n");
    m_environment.Water().Clear();
    m_log.WriteLine("...Clearing Events\n");
    m_timed.Clear();
    m_log.WriteLine("...Clearing Mesh Objects\n");
    m_objects.RemoveAll();
    m_worldObjects.Forget();
    m_log.WriteLine("...Clearing Characters\n");
    m_characters.RemoveAll();
    m_log.WriteLine("...Clearing VFX\n");
    m_vfx.ReleaseAll();
    m_log.WriteLine("...Clearing Scene\n");
    m_scenes[1]->Scene().Unload();
    m_scenes[0]->Scene().Unload();
    // Nulling the active scene and container, and detaching them from the camera and objects,
    // leaves no pointer into the unloaded scenes.
    m_activeScene = nullptr;
    m_container = nullptr;
    m_camera.SetSceneContainer(nullptr);
    m_objects.SetScene(nullptr, nullptr);
    m_histories.Save(m_locator, m_config.Read().disablePrecache);
    m_log.WriteLine("Removing Scene Done! (%f)\n", SecondsSince(start));
}
