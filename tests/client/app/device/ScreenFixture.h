#pragma once
#include "platform/window/MessageQueue.h"
#include "platform/window/Window.h"
#include "tests/renderer/device/TextureFixture.h"
#include "tools/datagen/ShaderFileWriter.h"
#include "tools/datagen/StageShaderWriter.h"

// A 64 x 48 device in a window of the layer's own (it takes posted messages, has a client area and can be
// moved), whose stage shader 0 shows texture stage 0, point sampled and clamped, in pass 0 drawn without
// culling, lighting or depth: screen-space pictures land on the pixels their vertices name.
class ScreenTest : public TextureTest {
protected:
    void SetUp() override {
        TextureTest::SetUp();
        plat::WNDCLASSA windowClass;
        windowClass.lpfnWndProc = [](plat::HWND w, plat::UINT m, plat::WPARAM wp, plat::LPARAM lp) { return plat::DefWindowProcA(w, m, wp, lp); };
        windowClass.lpszClassName = kClass;
        plat::RegisterClassA(&windowClass);
        m_owner = plat::CreateWindowExA(0, kClass, "screen", plat::WS_POPUP, 0, 0, m_width, m_height);
        ASSERT_NE(m_owner, nullptr);
        CZPH_EngineSettings settings = WindowedSettings(m_owner, m_width, m_height);
        settings.passCount = 1;
        m_renderer->SetFileLocator(&m_locator);
        ASSERT_EQ(m_renderer->Init(settings, m_data.Unix("ZPHLog.txt").c_str()), 0);
        m_data.Write("texture.shs", datagen::StageShaderWriter().Name("texture").Stage({{"colorop", "SELECTARG1"},
                         {"colorarg1", "TEXTURE"}, {"magfilter", "POINT"}, {"minfilter", "POINT"}, {"mipfilter", "NONE"},
                         {"addressu", "CLAMP"}, {"addressv", "CLAMP"}}).Text());
        m_data.Write("shader.shd", datagen::StageShaderListText({"texture.shs"}));
        ASSERT_EQ(m_renderer->LoadStageShaders(m_data.Unix("shader.shd").c_str(), 0, nullptr), 0);
        PassStateBlock& block = m_renderer->PassTable().Block(0);
        block.cullMode = PassStateBlock::kSet;
        block.cull = plat::D3DCULL_NONE;
        block.lightingMode = PassStateBlock::kOff;
        block.zMode = PassStateBlock::kOff;
    }

    void TearDown() override {
        TextureTest::TearDown();
        plat::DestroyWindow(m_owner);
        plat::UnregisterClassA(kClass);
    }

    static constexpr const char* kClass = "ScreenTest";
    plat::HWND m_owner = nullptr;
};
