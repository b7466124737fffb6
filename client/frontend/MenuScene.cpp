#include "client/frontend/MenuScene.h"

#include "client/app/MVL_Game.h"
#include "gui/GUIEventHandler.h"
#include "renderer/RenderMatrices.h"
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
    // The GUI goes on the layer after the screens' pictures and figures, the console on one more.
    const int32_t layersUsed = DrawLayers();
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

namespace {

D3DLIGHT9 MenuLight() {
    D3DLIGHT9 light;
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    light.Specular = {1.0f, 1.0f, 1.0f, 1.0f};
    light.Ambient = {0.35f, 0.35f, 0.35f, 0.35f};
    light.Position = {0.0f, 0.0f, 0.0f};
    light.Direction = {5.0f, -2.0f, -5.0f};
    return light;
}

// The frame's draws are queued and flushed pass after pass, each pass setting its own lights first: the light
// goes into the pass record of the layer the figures are drawn on, the only light of that pass, with its
// ambient share as the pass's ambient colour (a skinned figure takes its ambient from there).
void SetMenuLight(CZPH_Renderer& renderer, int32_t layer) {
    CZPH_PassTable& passes = renderer.PassTable();
    if (layer < 0 || static_cast<uint32_t>(layer) >= passes.PassCount()) return;
    PassStateBlock& pass = passes.Block(static_cast<uint32_t>(layer));
    const D3DLIGHT9 light = MenuLight();
    pass.lightingMode = PassStateBlock::kSet;
    pass.lights[0] = light;
    for (int32_t& mode : pass.lightModes) mode = PassStateBlock::kOff;
    pass.lightModes[0] = PassStateBlock::kSet;
    const uint32_t share = static_cast<uint32_t>(light.Ambient.r * 255.0f + 0.5f);
    pass.ambientMode = PassStateBlock::kSet;
    pass.ambient = 0xFF000000u | share << 16 | share << 8 | share;
}

} // namespace

int32_t CMVL_MenuScene::DrawLayers() {
    if (!m_game) return 0;
    const uint32_t state = m_game->m_uiEvent.State().uiState;
    const float now = static_cast<float>(timeGetTime()) * 0.001f;
    int32_t layer = 0;
    if (state == CMVL_UIEvent::kStateCharacterList) {
        // The preview stands on the layer after the picture's, loaded or not: its light goes there, never
        // left to what the picture's pass set on the device.
        SetMenuLight(*m_renderer, layer + 1);
        m_renderer->SetDrawLayer(layer);
        m_game->m_menuBackground.Draw(0);
        if (CZPH_CharWithAttachments* preview = m_game->m_listPreview.get()) {
            m_renderer->SetDrawLayer(++layer);
            preview->Update(now, 1);
            preview->Render(0);
        }
        return layer + 1;
    }
    MVL_CreationRecord* creation = m_game->m_creation.get();
    if (!creation) return 0;
    // The line-up's figures and the creation preview stand on the layer after their picture's.
    SetMenuLight(*m_renderer, 1);
    if (state == CMVL_UIEvent::kStateLineup) {
        DrawLineUp(layer);
        return layer;
    }
    if ((state == CMVL_UIEvent::kStateCreation || state == CMVL_UIEvent::kStateLooks) && creation->preview) {
        m_renderer->SetDrawLayer(0);
        creation->picture.Draw(0);
        m_renderer->SetDrawLayer(1);
        creation->preview->Update(now, 1);
        creation->preview->Render(0);
        return 2;
    }
    return 0;
}

void CMVL_MenuScene::DrawLineUp(int32_t& layer) {
    MVL_CreationRecord& r = *m_game->m_creation;
    const MVL_PCGenView& layout = m_game->m_data.m_pcGenView;
    const Vector3 eye{layout.cameraPos.x, layout.cameraPos.y, layout.cameraPos.z};
    const Vector3 target{layout.cameraTarget.x, layout.cameraTarget.y, layout.cameraTarget.z};
    const Vector3 up{layout.viewDirection.x, layout.viewDirection.y, layout.viewDirection.z};
    Matrix4 view(true);
    BuildLookAtMatrix(view, eye, target, up);
    m_renderer->SetViewMatrix(view);
    m_renderer->SetDrawLayer(layer);
    m_game->m_menuBackground.Draw(0);
    m_renderer->SetDrawLayer(++layer);
    const float now = static_cast<float>(timeGetTime()) * 0.001f;
    const float x0 = static_cast<float>(layout.charMinX), x5 = static_cast<float>(layout.charMaxX);
    constexpr int32_t kFigures = static_cast<int32_t>(MVL_CreationRecord::kFigures);
    for (int32_t i = 0; i < CMVL_Game::kLineUpPlaces; ++i) {
        const int32_t b = (r.firstShownFigure + i) % kFigures;
        CZPH_CharBase* figure = r.figures[b].get();
        if (!figure) continue;
        const bool selected = b == r.selectedFigure;
        if (selected && figure->CurrentAction < 3) figure->PlayAction(4, now, 0);
        figure->Alpha = selected ? 1.0f : 0.5f;
        const CZPH_CharBox& box = figure->GetBoundingBox();
        const Vector3 at{x0 + (x5 - x0) * static_cast<float>(i) / 5.0f, box.size[1] - box.centre[1],
                         eye.z - layout.models[b].charDistance};
        Vector3 forward{layout.charFace.x - at.x, 0.0f, layout.charFace.z - at.z};
        forward.Normalize();
        // The figure turned about the vertical only: its forward row faces the point, its side row across it.
        Matrix4 world(true);
        world.m[0][0] = forward.z;
        world.m[0][2] = -forward.x;
        world.m[2][0] = forward.x;
        world.m[2][2] = forward.z;
        world.m[3][0] = at.x;
        world.m[3][1] = at.y;
        world.m[3][2] = at.z;
        figure->SetWorldMatrix(world);
        figure->Update(now, 1);
        figure->Render(0);
    }
    ++layer;
}
