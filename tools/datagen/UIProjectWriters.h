#pragma once
#include <cstdint>
#include <vector>

// The UI projects the UI controller is tested with, each object in a colour of its own. The game project:
// every game window with the boxes, lists and tabs its show operations address and the buttons, title bars,
// item slots, rows, gauges and sliders its handler and the world entry name, and every object the server's UI
// commands light; the HUD's buttons, gauges and
// action-bar slots; every object of the default tooltip table; the six text entry boxes; and one control of
// each kind. The menu project: the
// title frame with its three buttons over the whole screen, the login window centred by its layout flags (user
// name box 15, password box 17, both taking 20 characters), the world list with its six rows of name and status
// boxes, the character screen with the creation pages' boxes (name box 114 taking 19), the notice, line-up and
// looks screens, the hint line and the three boxes.
namespace datagen {

struct GameUIIds {
    static constexpr uint32_t kOneLineBox = 2001;     // type 8, one line of 60 pixels
    static constexpr uint32_t kScrollBox = 2002;      // type 10, ten visible lines
    static constexpr uint32_t kScrollBar = 2003;      // type 4
    static constexpr uint32_t kHScrollBar = 2004;     // type 5
    static constexpr uint32_t kGauge = 2005;          // type 6
    static constexpr uint32_t kHGauge = 2006;         // type 7
    static constexpr uint32_t kCheckBox = 2007;       // type 2
    static constexpr uint32_t kIconSlot = 2008;       // type 13 with a count box
    static constexpr uint32_t kSeeThrough = 2009;     // type 0, see-through, 40 by 20 from (300, 300)
    static constexpr uint32_t kMultiLineBox = 2010;   // type 8, several lines
};

// The horizontal gauges and sliders (type 7 and 5) that a world entry resets.
inline constexpr uint32_t kGameUIResetGauges[] = {56,  57,  58,  328,  885,  529,  546,  563,  580,
                                                  597, 530, 547, 564,  581,  598,  1156, 1195, 1199,
                                                  1203, 1207, 1211, 1215, 1219, 1223, 1227};
inline constexpr uint32_t kGameUIResetSliders[] = {243, 244, 198, 202, 203, 204, 205, 231, 232, 230};

// The text entry boxes (type 8, editable, one line).
inline constexpr uint32_t kGameUIEntryBoxes[] = {106, 772, 821, 824, 912, 946};

// The objects of the game's default tooltips, by the text id each is given, in the order they are given.
struct GameUITooltip {
    uint32_t textId;
    std::vector<uint32_t> objects;
};
const std::vector<GameUITooltip>& GameUITooltips();

// The game windows as the handlers address them: each window's boxes, lists and tabs, and the controls its
// handler and the world entry name (buttons, title bars, item slots, rows, gauges, sliders), by kind.
enum class GameUIPart { Image, CheckBox, Entry, Password, Text, List, Button, Slot, Slider, Gauge };
struct GameUIChild {
    uint32_t id;
    GameUIPart part;
    int32_t limit = 64;   // characters an entry box takes
};
// Without a size the window is placed by its project's writer.
struct GameUIWindow {
    uint32_t id;
    std::vector<GameUIChild> children;
    std::vector<GameUIChild> controls = {};
    float left = 0, top = 0, width = 0, height = 0;
    uint32_t layout = 0;   // the project's layout flags: placed against the screen when the tree is laid out
};
const std::vector<GameUIWindow>& GameUIWindows();
// The HUD's own objects on the root.
const std::vector<GameUIChild>& GameUIHud();

// The ".prj" bytes of the game project (kind 2) for a screen of that width.
std::vector<uint8_t> GameUIProject(int32_t screenWidth);

// The ".prj" bytes of the menu project (kind 1) for a screen of that width (800 x 600, else 4:3).
std::vector<uint8_t> MenuUIProject(int32_t screenWidth);

// The colour the project gives an object: distinct for every id, opaque.
uint32_t GameUIColour(uint32_t id);

} // namespace datagen
