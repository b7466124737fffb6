/*
 * Checks how the options window's pages answer clicks and slider moves in the HUD fixture. Each
 * case opens the window on a page with ShowOptionsWindow, sends an event to a control id and
 * compares the calls the host recorded, in order. A page answers only its own controls, and a
 * handled click ends with BlockWorldClick.
 */
#include "client/frontend/UIEvent.h"

#include "gui/GUIObject.h"
#include "UIEventGameFixture.h"

#include <gtest/gtest.h>

namespace {

using U = CMVL_UIEvent;

// Builds the setup step for CheckControls: the options window shown on the given page, with the
// other arguments fixed at 1 and 0.
std::function<void(U&)> OnPage(int32_t page) {
    return [page](U& u) { u.ShowOptionsWindow(1, page, 0); };
}

} // namespace

TEST_F(UIEventHudTest, OptionsPageControls) {
    CheckControls({
        {"graphics preset 2", OnPage(0), 208, U::kEvClick, {"SetGraphicsPreset 2", "BlockWorldClick"}},
        {"graphics defaults", OnPage(0), 201, U::kEvClick, {"SetDefaultGraphics", "BlockWorldClick"}},
        {"a slider click only blocks", OnPage(0), 198, U::kEvClick, {"BlockWorldClick"}},
        {"sound defaults", OnPage(1), 241, U::kEvClick, {"SetDefaultSoundOptions", "BlockWorldClick"}},
        {"repeat music off", OnPage(1), 247, U::kEvClick, {"SetRepeatMusic 0", "BlockWorldClick"}},
        {"feedback mode of 224", OnPage(2), 224, U::kEvClick, {"SetFeedbackMode 0", "BlockWorldClick"}},
        {"tooltips on", OnPage(2), 225, U::kEvClick, {"SetToolTipsEnabled 1", "BlockWorldClick"}},
        {"interface defaults", OnPage(2), 216, U::kEvClick, {"SetDefaultInterfaceOptions", "BlockWorldClick"}},
        {"message filter bit 4 off", OnPage(3), 1137, U::kEvClick, {"SetMessageFilterBit4 0", "BlockWorldClick"}},
        {"motion blur on", OnPage(3), 1144, U::kEvClick, {"SetShowMotionBlur 1", "BlockWorldClick"}},
        {"effect defaults", OnPage(3), 1125, U::kEvClick, {"SetDefaultEffectOptions", "BlockWorldClick"}},
        {"another page's control is not this page's", OnPage(1), 1144, U::kEvClick, {}},
        {"sound page's own tab", OnPage(1), 239, U::kEvClick, {"BlockWorldClick"}},
        {"to the interface page", OnPage(1), 240, U::kEvClick, {"ShowInterfaceOptions", "BlockWorldClick"}},
        {"to the chat page", OnPage(0), 210, U::kEvClick, {"ShowEffectOptions", "BlockWorldClick"}},
    });
}

// Each slider passes its position cut to the width its setter takes: 0x1FF gives 255 (low byte),
// 0x12345 gives 0x2345 = 9029 (low 16 bits), and the view range passes 70000 whole.
TEST_F(UIEventHudTest, OptionsSlidersPassTheirPositionAsTheSetterTakesIt) {
    const struct {
        const char* what;
        int32_t page;
        uint32_t id;
        int32_t position;
        const char* call;
    } cases[] = {
        {"gamma: low byte", 0, 198, 0x1FF, "SetGamma 255"},
        {"view range: whole", 0, 205, 70000, "SetViewRange 70000"},
        {"music volume: low byte", 1, 243, 0x180, "SetMusicVolume 128"},
        {"sound volume", 1, 244, 40, "SetSoundVolume 40"},
        {"mouse speed: low byte", 2, 230, 0x305, "SetMouseSpeed 5"},
        {"tooltip speed: low 16 bits", 2, 231, 0x12345, "SetToolTipSpeed 9029"},
        {"camera turn speed: low 16 bits", 2, 232, 0x10010, "SetCameraTurnSpeed 16"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_ui.ShowOptionsWindow(1, c.page, 0);
        // Take empties the host's record, so only the slider's own call is compared.
        m_host.Take();
        Event(c.id, U::kEvSliderMoved, c.position);
        EXPECT_EQ(m_host.Take(), Calls{c.call});
    }
}

TEST_F(UIEventHudTest, OptionsTabsSwitchThePageAndTheHandler) {
    m_ui.ShowOptionsWindow(1, 1, 0);
    // Tab 240 on the sound page (window 233) moves to page 2, showing window 211 and hiding 233.
    Click(240);
    EXPECT_EQ(m_ui.State().optionsPage, 2);
    EXPECT_EQ(Object<CGUIObject>(211).IsShown(), 1);
    EXPECT_EQ(Object<CGUIObject>(233).IsShown(), 0);
    m_host.Take();
    // The handler moves with the page, so 247, a sound page control, now yields no call, and 215
    // on the new page closes the window.
    Click(247);
    EXPECT_TRUE(m_host.Take().empty()) << "the sound page's buttons are no longer asked";
    Click(215);
    EXPECT_EQ(m_ui.State().windows[kWinOptions], 0) << "close toggles the window shut";
}
