#pragma once
#include "Engine/core/FileLocator.h"
#include "platform/gfx/StandaloneWindow.h"
#include "renderer/Renderer.h"
#include "tests/support/TempFolder.h"
#include "tools/datagen/StageShaderWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// A renderer on a hidden window of the given size, reading its files from a data folder that is also the
// working folder while the test runs.
class HiddenRendererTest : public ::testing::Test {
protected:
    // Frames need passes and a streaming buffer; tests that only lay out and upload need neither.
    void StartRenderer(int width, int height, int passCount = 0, int dynamicVertexCount = 0) {
        m_window = std::make_unique<plat::gfx::StandaloneWindow>(width, height, false);
        ASSERT_TRUE(m_window->Ok());
        CZPH_EngineSettings settings;
        settings.windowed = 1;
        settings.width = width;
        settings.height = height;
        settings.viewportFar = 1.0f;
        settings.passCount = passCount;
        settings.dynamicVertexCount = dynamicVertexCount;
        settings.dynamicIndexCount = dynamicVertexCount * 2;
        settings.window = m_window->Handle();
        m_renderer = std::make_unique<CZPH_Renderer>();
        m_locator.AddSearchDir(m_folder.Path().c_str());
        m_renderer->SetFileLocator(&m_locator);
        ASSERT_EQ(m_renderer->Init(settings, m_folder.Unix("ZPHLog.txt").c_str()), 0);
    }

    // Stage shaders 0 to 7 that show the texels as they are (no blending), or with source "DIFFUSE" the vertex
    // colours, and pass 0 without culling, lighting or depth: GUI frames are checked through them.
    void UseTexelShaders(const char* source = "TEXTURE") {
        std::vector<std::string> names;
        for (int i = 0; i < 8; ++i) {
            const std::string name = "g" + std::to_string(i) + ".shs";
            m_folder.Write(name, datagen::StageShaderWriter()
                                     .Name(name)
                                     .Stage({{"colorop", "SELECTARG1"}, {"colorarg1", source},
                                             {"alphaop", "SELECTARG1"}, {"alphaarg1", source}})
                                     .Text());
            names.push_back(name);
        }
        m_folder.Write("shader.shd", datagen::StageShaderListText(names));
        ASSERT_EQ(m_renderer->LoadStageShaders(m_folder.Unix("shader.shd").c_str(), 0, nullptr), 0);
        PassStateBlock& block = m_renderer->PassTable().Block(0);
        block.cullMode = PassStateBlock::kSet;
        block.cull = plat::D3DCULL_NONE;
        block.lightingMode = PassStateBlock::kOff;
        block.zMode = PassStateBlock::kOff;
    }

    void TearDown() override { m_renderer.reset(); }

    WorkFolder m_folder;
    CZPH_FileLocator m_locator;
    std::unique_ptr<plat::gfx::StandaloneWindow> m_window;
    std::unique_ptr<CZPH_Renderer> m_renderer;
};
