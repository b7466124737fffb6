#pragma once
// The renderer the device benchmarks queue into: a 64 x 64 offscreen window, its files in one temporary
// folder. The folder is made first, so a benchmark writes its own files into it before opening the renderer.
#include "Engine/core/FileLocator.h"
#include "platform/gfx/StandaloneWindow.h"
#include "renderer/Renderer.h"
#include "tools/datagen/StageShaderWriter.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

struct OffscreenRenderer {
    std::string folder;
    CZPH_FileLocator locator;
    std::unique_ptr<plat::gfx::StandaloneWindow> window;
    std::unique_ptr<CZPH_Renderer> renderer;

    // A fresh folder named after the pattern's stem, e.g. "/tmp/vfx_bench_XXXXXX".
    bool MakeFolder(const char* pattern) {
        std::string name = pattern;
        if (!mkdtemp(name.data())) return false;
        folder = name;
        return true;
    }

    // One pass and one stage shader that shows the texture as it is.
    static CZPH_EngineSettings PlainSettings() {
        CZPH_EngineSettings settings;
        settings.passCount = 1;
        return settings;
    }

    void WritePlainStageShader() const {
        std::ofstream(folder + "/plain.shs") << datagen::StageShaderWriter().Name("plain")
            .Stage({{"colorop", "SELECTARG1"}, {"colorarg1", "TEXTURE"}}).Text();
        WriteStageShaderList({"plain.shs"});
    }

    void WriteStageShaderList(const std::vector<std::string>& files) const {
        std::ofstream(folder + "/shader.shd") << datagen::StageShaderListText(files);
    }

    // The window and renderer over the folder's files, with the folder's "shader.shd" loaded. The settings'
    // window, size and far plane are this stage's.
    bool OpenRenderer(CZPH_EngineSettings settings = PlainSettings()) {
        locator.AddSearchDir(folder.c_str());
        window = std::make_unique<plat::gfx::StandaloneWindow>(64, 64, false);
        renderer = std::make_unique<CZPH_Renderer>();
        renderer->SetFileLocator(&locator);
        renderer->UserShaders().SetFileLocator(&locator);
        settings.windowed = 1;
        settings.width = settings.height = 64;
        settings.viewportFar = 1;
        settings.window = window->Handle();
        if (!window->Ok() || renderer->Init(settings, (folder + "/ZPHLog.txt").c_str()) != 0) return false;
        return renderer->LoadStageShaders((folder + "/shader.shd").c_str(), 0, nullptr) == 0;
    }
};
