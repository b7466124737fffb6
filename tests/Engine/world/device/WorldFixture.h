#pragma once
#include "renderer/Renderer.h"
#include "tests/renderer/device/TextureFixture.h"
#include "tools/datagen/ShaderFileWriter.h"
#include "tools/datagen/StageShaderWriter.h"
#include "tools/datagen/UserShaderWriter.h"

#include <vector>

// A renderer on the offscreen device with one stage shader and two passes, and in its data folder the
// textures "a.tga" (4 x 4) and "b.tga", the user shader "add.ush" and the renderer's own vertex shaders.
class WorldDeviceTest : public TextureTest {
protected:
    void SetUp() override {
        TextureTest::SetUp();
        m_data.Write("a.tga", Tga(4, 4));
        m_data.Write("b.tga", Tga(4, 4));
        m_data.Write("add.ush", datagen::UserShaderWriter().Blend("ONE", "ONE").Text());
        m_data.Write("plain.shs", datagen::StageShaderWriter().Name("plain")
                                      .Stage({{"colorop", "SELECTARG1"}, {"colorarg1", "TEXTURE"}}).Text());
        m_data.Write("shader.shd", datagen::StageShaderListText({"plain.shs"}));
        std::string error;
        ASSERT_TRUE(datagen::WriteOwnShaderFiles(m_data.Path(), &error)) << error;   // "bboard.vso" among them
        Start(true, 2, m_dynamicVertexCount);
        m_renderer->UserShaders().SetFileLocator(&m_locator);
        ASSERT_EQ(m_renderer->LoadStageShaders(m_data.Unix("shader.shd").c_str(), 0, nullptr), 0);
        m_renderer->BeginFrame(0xFF000000, 0);
    }
    void TearDown() override {
        m_renderer->PassTable().ReleaseOwnedArrays();
        TextureTest::TearDown();
    }

    int32_t m_dynamicVertexCount = 100;      // set before SetUp

    // Every item queued to pass 0 since the frame began.
    std::vector<const ScreenItem*> Queued() {
        std::vector<const ScreenItem*> items;
        for (const ScreenItem* i : m_renderer->PassTable().Opaque(0)) items.push_back(i);
        for (const ScreenItem* i : m_renderer->PassTable().Sorted(0)) items.push_back(i);
        return items;
    }
};
