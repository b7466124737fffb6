#include "client/frontend/MenuScene.h"

#include "gui/GUIEventHandler.h"
#include "platform/core/Clock.h"
#include "renderer/ConsoleView.h"
#include "renderer/Renderer.h"

using namespace plat;

CMVL_MenuScene::~CMVL_MenuScene() {
    if (m_font.Renderer()) m_font.Release();
}

HRESULT CMVL_MenuScene::LoadFont() {
    m_font.SetRenderer(m_renderer);
    return m_font.Load("iarial.fnt", "iarial.tga", "TEXT.USH");
}

int32_t CMVL_MenuScene::GetTextWidth(const char* text, int32_t* width, int32_t* height) const {
    if (!text) return 0;
    uint32_t sum = 0;
    for (const char* p = text; *p; ++p) sum += m_font.Rect(static_cast<uint8_t>(*p)).width;
    *width = static_cast<int32_t>(sum);
    *height = static_cast<int32_t>(m_font.LineHeight());
    return 1;
}

void CMVL_MenuScene::Update() {
    if (m_owner) Render();
}

void CMVL_MenuScene::Render() {
    if (!m_renderer || !m_renderer->Device()) return;
    const uint32_t now = timeGetTime();
    if (m_redrawCount != 0) --m_redrawCount;
    else if (now - m_lastDrawTime < kFrameInterval) return;

    const HRESULT level = m_renderer->Device()->TestCooperativeLevel();
    if (level == D3DERR_DEVICENOTRESET) {
        if (m_owner) m_owner->OnDeviceLost();
        m_renderer->Reset();
        if (m_owner) m_owner->OnDeviceRestored();
        return;
    }
    if (FAILED(level)) return;

    m_renderer->SetViewMatrix(m_view);
    m_renderer->BeginFrame(0xFF000000u, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
    // The GUI goes on the layer after the screens' pictures and figures (none drawn here), the console on one more.
    const int32_t layersUsed = 0;
    m_renderer->SetDrawLayer(layersUsed);
    if (m_gui) m_gui->Render(0);
    if (CZPH_ConsoleView* console = m_owner ? m_owner->OpenConsoleView() : nullptr) {
        m_renderer->SetDrawLayer(layersUsed + 1);
        console->Draw();
    }
    m_renderer->EndFrame(static_cast<float>(now) * 0.001f);
    m_renderer->Present(nullptr, nullptr, nullptr);
    m_lastDrawTime = now;
}
