/*
 * Bakes a landscape's shadow file. BakeSceneShadows sets up a file locator over the data folder, a
 * small window and a renderer, then loads the scene through a BakeHost and hands it to
 * ShadowFileBaker. The steps run in order: search folders first, then renderer Init, stage shaders
 * and the pass table, and only then the scene load. The host and the scene live in an inner block,
 * so the scene is unloaded and destroyed before the scene image is released and while the renderer
 * still exists.
 */
#include "tools/terrainbake/FolderBake.h"

#include "Engine/core/FileLocator.h"
#include "Engine/scene/LandscapeScene.h"
#include "platform/gfx/StandaloneWindow.h"
#include "renderer/Renderer.h"
#include "tools/terrainbake/BakeHost.h"
#include "tools/terrainbake/ShadowFileBaker.h"

#include <algorithm>
#include <filesystem>
#include <memory>

namespace {

// The same pass count goes to the engine settings and to PassTable().Build.
constexpr int32_t kPasses = 8;
// Used for both the window size and the device's width and height.
constexpr int32_t kWindowSide = 64;

// The file locator may join folders with '\\'; the written path is this system's.
std::string WithShadowExtension(std::string path) {
    // For example, "a\\Scenes\\b.zsc" becomes "a/Scenes/b.SHA".
    std::replace(path.begin(), path.end(), '\\', '/');
    return std::filesystem::path(path).replace_extension("SHA").string();
}

} // namespace

plat::HRESULT BakeSceneShadows(const std::string& folder, const std::string& sceneName, bool proxies,
                               std::string& written, std::string& error) {
    CZPH_FileLocator locator;
    locator.AddSearchDir(folder.c_str());
    // The folder itself is searched first. Each subfolder is added only when it exists.
    for (const char* sub : {"Scenes", "Textures", "Shaders", "Models"})
        if (std::filesystem::is_directory(folder + "/" + sub)) locator.AddSearchDir((folder + "/" + sub).c_str());
    plat::gfx::StandaloneWindow window(kWindowSide, kWindowSide, false);
    if (!window.Ok()) {
        error = "no window for the device";
        return plat::E_FAIL;
    }
    auto renderer = std::make_unique<CZPH_Renderer>();
    renderer->SetFileLocator(&locator);
    renderer->UserShaders().SetFileLocator(&locator);
    CZPH_EngineSettings settings;
    settings.windowed = 1;
    settings.width = settings.height = kWindowSide;
    settings.viewportFar = 1.0f;
    settings.passCount = kPasses;
    settings.dynamicVertexCount = 4096;
    settings.dynamicIndexCount = 8192;
    settings.window = window.Handle();
    std::string shaders;
    uint32_t size = 0;
    // A failure in any of the three steps gives the same error. Short-circuit evaluation skips the
    // later steps once one fails.
    if (renderer->Init(settings, (folder + "/ZPHLog.txt").c_str()) != 0 ||
        plat::FAILED(locator.FindFile("shader.shd", shaders, size)) ||
        renderer->LoadStageShaders(shaders.c_str(), 0, nullptr) != 0) {
        error = "the device or its stage shaders (shader.shd) do not start";
        return plat::E_FAIL;
    }
    // The pass table is built from the stage shaders, so it needs them loaded first.
    renderer->PassTable().Build(kPasses, renderer->StageShaders());

    std::string scenePath;
    uint8_t* image = nullptr;
    uint32_t imageSize = 0;
    // The image buffer belongs to the locator, and every path after this point releases it at the
    // end.
    if (plat::FAILED(locator.LoadFileWithPath(sceneName.c_str(), scenePath, image, imageSize, 0))) {
        error = "cannot find " + sceneName;
        return plat::E_FAIL;
    }
    plat::HRESULT hr = plat::E_FAIL;
    {
        BakeHost host(*renderer);
        CZPH_LandscapeScene scene;
        host.SetScene(&scene);
        scene.SetEngine(&host);
        if (scene.Load(scenePath.c_str(), image, imageSize) != plat::S_OK) {
            error = sceneName + " does not load as a landscape";
            // The console lines the scene printed while loading are added to the error as its
            // reasons.
            for (const std::string& line : host.Lines()) error += "\n" + line;
        } else {
            written = WithShadowExtension(scenePath);
            hr = ShadowFileBaker::BakeToFile(scene, written, proxies);
            if (hr != plat::S_OK) error = "cannot bake or write " + written;
        }
        // The scene is unloaded whether or not it loaded or baked.
        scene.Unload();
    }
    locator.ReleaseBuffer(image);
    return hr;
}
