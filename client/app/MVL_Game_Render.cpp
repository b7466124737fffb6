#include "client/app/MVL_Game.h"

#include "Engine/engine/Engine.h"

#include <cmath>

namespace {

constexpr uint32_t kTextWorldMapPosition = 797;
constexpr uint32_t kWorldMapPositionBox = 894;

}  // namespace

void CMVL_Game::Render(int32_t layer)
{
    CZPH_Engine* engine = Engine();
    if (!engine)
        return;
    // The renderer holds every layer to its last pass.
    CZPH_Renderer& renderer = engine->RendererObject();
    renderer.SetDrawLayer(layer);

    // A scene the engine is still loading is no scene yet: its progress frames show the loading screen.
    if (!engine->ActiveScene() || engine->Loading()) {
        if (m_loadingScreen.active) {
            m_loadingScreen.background.Draw(0);
            m_loadingScreen.picture.Draw(0);
            m_loadingScreen.barFrame.Draw(0);
            m_loadingScreen.progressBar.Draw(0);
        } else if (m_inWorld) {
            if (!m_hideInterface)
                m_frameUi->DrawGUI();
        } else {
            m_menuScene.ForceRedraw();
            m_menuScene.Render();
        }
        return;
    }

    // The frame's camera, for the labels, floating texts, picks and view tests until the next frame.
    ScreenView view = m_screenView;
    view.view = renderer.ViewMatrix();
    view.projection = FromD3D(renderer.StateCache().Projection(0));
    SetScreenView(view);

    const bool mapsBlocked = m_frameUi->IsInterfaceHidden();
    if (!m_hideInterface) {
        if (m_frameUi->IsSmallMapShown() && !mapsBlocked)
            m_miniMap.Draw(0);
        m_frameUi->DrawGUI();
    }
    if (!mapsBlocked && m_frameUi->IsWorldMapShown()) {
        MVL_Vec3 own;
        float heading = 0.0f;
        if (m_world && m_world->GetOwnModelPose(own, heading)) {
            char16_t text[CMVL_TextTable::kTextCapacity];
            const int32_t length = m_textTable.Format(kTextWorldMapPosition, text, CMVL_TextTable::kTextCapacity, 2,
                                                      static_cast<uint32_t>(static_cast<int32_t>(own.x)),
                                                      static_cast<uint32_t>(static_cast<int32_t>(own.z)));
            m_frameUi->PutObjectText(kWorldMapPositionBox, text, length > 0 ? length : 0);
        }
        renderer.SetDrawLayer(layer + 1);
        // The map window's GUI object draws the map itself.
        m_worldMap.Draw(CMVL_MapView::kNoMapQuad);
    }

    renderer.SetDrawLayer(layer - 1);
    if (m_world)
        m_world->DrawTargetMarkers();
    m_frameUi->DrawLabels(&renderer, renderer.ViewMatrix());
    if (m_world)
        m_world->DrawFloatingTexts();
}
