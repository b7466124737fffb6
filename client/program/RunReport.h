#pragma once
#include "client/app/MVL_WindowPorts.h"

#include <cstdint>
#include <cstdio>
#include <string>

class CMVL_Game;

// The client word "--report": after each frame, a UI state the client has newly entered is printed with the
// windows shown at the top of the GUI tree ("ui state 0x1000 windows 3"), and the frame drawn next is saved
// into a picture named after the state ("picture title_screen.bmp", or "... not written"). A picture taken in
// the world is followed by the characters in view on it: "figures N", then one "figure ID X Y" line each, its
// id in hexadecimal and the screen point the client's projection gives the centre of its box.
class MVL_RunReport final : public CMVL_FrameObserver {
public:
    MVL_RunReport(CMVL_Game& game, std::FILE* out);

    void OnFrame() override;

    // "title_screen.bmp", "login_screen.bmp", "world_list_screen.bmp", "character_screen.bmp",
    // "creation_screen.bmp", "lineup_screen.bmp", "looks_screen.bmp", "world_screen.bmp", else
    // "ui_state_XXXX.bmp" with the state in hexadecimal.
    static std::string PictureName(uint32_t state);

private:
    void ReportState(uint32_t state);
    void ReportFigures();

    CMVL_Game& m_game;
    std::FILE* m_out;
    uint32_t m_reported = 0;                 // 0: no screen yet
    bool m_pictureDue = false;
};
