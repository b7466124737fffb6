#include "client/app/MVL_Game.h"

#include "Engine/engine/Engine.h"

namespace {

constexpr uint32_t kStatisticsLevelEvent = 11;

} // namespace

// The engine keeps the level: a level the console set is switched off, not stacked.
void CMVL_Game::ToggleEngineStatistics() {
    const CZPH_Engine* engine = Engine();
    if (!engine || !m_engineEvents) return;
    CZPH_EngineEvent event;
    event.type = kStatisticsLevelEvent;
    event.arg1 = CZPH_EventArg::FromI32(engine->StatisticsLevel() != 0 ? 0 : 1);
    m_engineEvents->OnEvent(&event, 0.0f, nullptr);
}

MVL_PlayerSession CMVL_Game::CurrentPlayerSession() const {
    return {static_cast<uint32_t>(m_uiEvent.State().hotbarPage), static_cast<uint32_t>(m_uiEvent.State().chatChannel),
            m_data.m_auction.set};
}

void CMVL_Game::SavePlayerFiles(uint32_t characterId) {
    const MVL_PlayerSession session = CurrentPlayerSession();
    m_data.SavePlayerData(characterId, &session);
    m_macroList.SaveMacroFile(characterId);
}

// Closing the filter window drops what it changed: only its apply button sends a mask.
void CMVL_Game::CloseWorldWindows() {
    CancelFilterSettings();
    if (m_uiEvent.IsForumShown()) m_uiEvent.ShowForumWindow(0, nullptr, nullptr, 0, nullptr, 0, m_mainWindow);
    if (m_uiEvent.IsHelpShown()) ToggleHelpWindow(0);
}
