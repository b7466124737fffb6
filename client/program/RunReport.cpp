#include "client/program/RunReport.h"

#include "client/app/MVL_Game.h"
#include "gui/GUIObject.h"

#include <vector>

MVL_RunReport::MVL_RunReport(CMVL_Game& game, std::FILE* out) : m_game(game), m_out(out) {}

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
        CZPH_Renderer* renderer = m_game.m_engineObject.Renderer();
        const bool written = renderer && renderer->SaveScreenshot(name.c_str()) >= 0;
        std::fprintf(m_out, "picture %s%s\n", name.c_str(), written ? "" : " not written");
        if (m_game.m_inWorld) ReportFigures();
        std::fflush(m_out);
    }
    const uint32_t state = m_game.m_uiEvent.State().uiState;
    if (state != m_reported && state != 0) ReportState(state);
}

void MVL_RunReport::ReportState(uint32_t state) {
    m_reported = state;
    std::string windows;
    if (CGUIObject* root = m_game.m_uiEvent.GetRoot()) {
        root->GetChildList().ForEach([&](const CGUIObject* window) {
            if (window->IsShown()) windows += " " + std::to_string(window->GetEventId());
        });
    }
    std::fprintf(m_out, "ui state 0x%04X windows%s\n", state, windows.c_str());
    std::fflush(m_out);
    // The menus draw at their own pace: the next frame is drawn whatever the time, so it shows this state.
    m_game.m_menuScene.ForceRedraw();
    m_pictureDue = true;
}

void MVL_RunReport::ReportFigures() {
    struct Figure {
        uint32_t id;
        int32_t x, y;
    };
    std::vector<Figure> figures;
    const auto add = [&](const MVL_CharacterRecord& record) {
        Vector3 half;
        Matrix4 box(true);
        if (!record.engineHandle || !m_game.IsEntityInView(record.engineHandle) ||
            !m_game.GetEntityBox(record.engineHandle, half, box))
            return;
        Figure f{record.id, 0, 0};
        m_game.WorldToScreen(Vector3(box.m[3][0], box.m[3][1], box.m[3][2]), f.x, f.y);
        figures.push_back(f);
    };
    add(m_game.m_data.m_own.record);
    m_game.m_data.FirstCharacter();
    while (const MVL_CharacterRecord* record = m_game.m_data.NextCharacter())
        if (record->id != m_game.m_data.m_own.record.id) add(*record);
    std::fprintf(m_out, "figures %zu\n", figures.size());
    for (const Figure& f : figures) std::fprintf(m_out, "figure 0x%08X %d %d\n", f.id, f.x, f.y);
}
