#include "client/program/RunReport.h"

#include "client/frontend/MenuScene.h"
#include "client/frontend/UIEvent.h"
#include "Engine/engine/Engine.h"
#include "gui/GUIObject.h"

MVL_RunReport::MVL_RunReport(const CMVL_UIEvent& ui, CMVL_MenuScene& menu, CZPH_Engine& engine, std::FILE* out)
    : m_ui(ui), m_menu(menu), m_engine(engine), m_out(out) {}

std::string MVL_RunReport::PictureName(uint32_t state) {
    switch (state) {
    case CMVL_UIEvent::kStateTitle: return "title_screen.bmp";
    case CMVL_UIEvent::kStateLogin: return "login_screen.bmp";
    case CMVL_UIEvent::kStateWorldList: return "world_list_screen.bmp";
    case CMVL_UIEvent::kStateCharacterList: return "character_screen.bmp";
    case CMVL_UIEvent::kStateCreation: return "creation_screen.bmp";
    case CMVL_UIEvent::kStateLineup: return "lineup_screen.bmp";
    case CMVL_UIEvent::kStateLooks: return "looks_screen.bmp";
    case CMVL_UIEvent::kStateWorld: return "world_screen.bmp";
    default: break;
    }
    char name[32];
    std::snprintf(name, sizeof name, "ui_state_%04x.bmp", state);
    return name;
}

void MVL_RunReport::OnFrame() {
    if (m_pictureDue) {
        m_pictureDue = false;
        const std::string name = PictureName(m_reported);
        CZPH_Renderer* renderer = m_engine.Renderer();
        const bool written = renderer && renderer->SaveScreenshot(name.c_str()) >= 0;
        std::fprintf(m_out, "picture %s%s\n", name.c_str(), written ? "" : " not written");
        std::fflush(m_out);
    }
    const uint32_t state = m_ui.State().uiState;
    if (state != m_reported && state != 0) ReportState(state);
}

void MVL_RunReport::ReportState(uint32_t state) {
    m_reported = state;
    std::string windows;
    if (CGUIObject* root = m_ui.GetRoot()) {
        root->GetChildList().ForEach([&](const CGUIObject* window) {
            if (window->IsShown()) windows += " " + std::to_string(window->GetEventId());
        });
    }
    std::fprintf(m_out, "ui state 0x%04X windows%s\n", state, windows.c_str());
    std::fflush(m_out);
    // The menus draw at their own pace: the next frame is drawn whatever the time, so it shows this state.
    m_menu.ForceRedraw();
    m_pictureDue = true;
}
