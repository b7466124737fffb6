#pragma once
#include "client/app/MVL_WindowPorts.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

class CGUIObject;
class CMVL_Game;

// The client word "--report": after each frame, a UI state the client has newly entered is printed with the
// windows shown at the top of the GUI tree ("ui state 0x1000 windows 3"), and the frame drawn next is saved
// into a picture named after the state ("picture title_screen.bmp", or "... not written"). What a player
// sees change is printed as it changes, so that a driven run can wait on it:
//   "window 136 at 200 120" / "window 136 hidden"   a top window shown or moved, and hidden
//   "checked 151 1"                                a check box of a shown window
//   "text 68 Leaving the world in 20 seconds."     each line a text box of a shown window gains
// and in the world:
//   "character 268435458 state 0 at 412 260"       a character's state and where its middle is drawn
//                                                  (printed again once it moved 3 pixels)
//   "target 1073741825 health 60"                  the selected target and its health bar's percent
//   "slot 28 item 2 count 2"                       an item location's item and count
// A picture taken in the world is followed by the characters in view on it: "figures N", then one
// "figure ID X Y" line each, its id in hexadecimal and the screen point the projection gives its box's centre,
// as the frame in the picture drew them (where the update before that frame left them).
class MVL_RunReport final : public CMVL_FrameObserver {
public:
    MVL_RunReport(CMVL_Game& game, std::FILE* out);

    void OnFrame() override;

    // "title_screen.bmp", "login_screen.bmp", "world_list_screen.bmp", "character_screen.bmp",
    // "creation_screen.bmp", "lineup_screen.bmp", "looks_screen.bmp", "world_screen.bmp", else
    // "ui_state_XXXX.bmp" with the state in hexadecimal.
    static std::string PictureName(uint32_t state);

private:
    struct Place {
        int32_t x = 0, y = 0;
    };
    struct CharacterSeen {
        uint8_t state = 0;
        Place at;
    };
    struct Figure {
        uint32_t id;
        Place at;
    };
    static constexpr uint32_t kLocations = 230;

    void ReportState(uint32_t state);
    void ReportWindows();
    void ReportBoxes(CGUIObject& object);
    void ReportWorld();
    std::vector<Figure> FiguresInView();
    void Print(const std::string& line);

    CMVL_Game& m_game;
    std::FILE* m_out;
    uint32_t m_reported = 0;                 // 0: no screen yet
    bool m_pictureDue = false;
    // What was printed last, by event id; a new screen's UI project prints afresh.
    std::map<uint32_t, Place> m_windows;
    std::map<uint32_t, int32_t> m_checks;
    std::map<uint32_t, std::u16string> m_texts;
    std::map<uint32_t, CharacterSeen> m_characters;
    // The characters in view as the next frame draws them: the engine draws before it runs the game's update,
    // so a picture taken after a frame shows them where the update before it left them.
    std::vector<Figure> m_drawnNext;
    uint32_t m_target = 0;
    int32_t m_targetHealth = -1;
    std::array<std::pair<uint32_t, uint32_t>, kLocations> m_slots{};
};
