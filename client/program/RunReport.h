#pragma once
#include "client/app/MVL_WindowPorts.h"

#include <cstdint>
#include <cstdio>
#include <string>

class CMVL_MenuScene;
class CMVL_UIEvent;
class CZPH_Engine;

// The client word "--report": after each frame, a UI state the client has newly entered is printed with the
// windows shown at the top of the GUI tree ("ui state 0x1000 windows 3"), and the frame drawn next is saved
// into a picture named after the state ("picture title_screen.bmp", or "... not written").
class MVL_RunReport final : public CMVL_FrameObserver {
public:
    MVL_RunReport(const CMVL_UIEvent& ui, CMVL_MenuScene& menu, CZPH_Engine& engine, std::FILE* out);

    void OnFrame() override;

    // "title_screen.bmp", "login_screen.bmp", "world_list_screen.bmp", "character_screen.bmp",
    // "creation_screen.bmp", "lineup_screen.bmp", "looks_screen.bmp", "world_screen.bmp", else
    // "ui_state_XXXX.bmp" with the state in hexadecimal.
    static std::string PictureName(uint32_t state);

private:
    void ReportState(uint32_t state);

    const CMVL_UIEvent& m_ui;
    CMVL_MenuScene& m_menu;
    CZPH_Engine& m_engine;
    std::FILE* m_out;
    uint32_t m_reported = 0;                 // 0: no screen yet
    bool m_pictureDue = false;
};
