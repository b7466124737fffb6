// The sample set's game project as the controller opens its windows, at both screen sizes the sample set
// writes it for: a screen and a window that opens beside it stand apart, whichever screen closed last and
// left its place to the others.
#include "RecordingUIHost.h"
#include "UIEventFixture.h"

#include "gui/GUIObject.h"
#include "tools/datagen/SampleGameTheme.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using U = CMVL_UIEvent;

// Pairs a label used only in failure messages with the id of the GUI object whose rectangle is
// measured and a call that opens that object through the UI event object.
struct Opener {
    const char* what;
    uint32_t window;
    std::function<void(U&)> open;
};

// The screens, as their toggles open them.
const std::vector<Opener>& Screens() {
    // Built once on the first call and shared by every pass; the order matters, because the outer
    // loop makes each of these seven screens in turn the one closed last.
    static const std::vector<Opener> screens = {
        {"character", 249, [](U& ui) { ui.OpenCharacterScreen(); }},
        {"bag", 286, [](U& ui) { ui.OpenInventoryScreen(0); }},
        {"skills", 428, [](U& ui) { ui.OpenSkillScreen(); }},
        {"stances", 381, [](U& ui) { ui.OpenStanceScreen(); }},
        {"powers", 475, [](U& ui) { ui.OpenPowerScreen(); }},
        {"party", 522, [](U& ui) { ui.OpenPartyScreen(); }},
        {"quests", 618, [](U& ui) { ui.OpenQuestScreen(); }},
    };
    return screens;
}

// The windows the server's messages open beside a screen, as their handlers open them.
const std::vector<Opener>& BesideTheScreens() {
    // Inside one screen these windows are opened one after another with no closing between them,
    // so each is measured while the earlier ones are still open.
    static const std::vector<Opener> windows = {
        {"trade", 136, [](U& ui) { ui.ShowTradeWindow(1, 1, 165); }},
        {"loot", 163, [](U& ui) { ui.ShowLootWindow(1, 1); }},
        {"stash", 107, [](U& ui) { ui.ShowStashWindow(1, 0, 1); }},
        {"merchant", 339, [](U& ui) { ui.ShowMerchantWindow(1, 1); }},
        {"hero merchant", 994, [](U& ui) { ui.ShowShopWindow(1, 1); }},
        {"clan upgrades", 1074, [](U& ui) { ui.ShowClanUpgradeWindow(1, 1, 1); }},
        {"side pockets", 176, [](U& ui) { ui.ShowSidePocketWindow(1, 1, 567); }},
    };
    return windows;
}

class SampleWindowPlaces : public UIEventTest {
protected:
    // Writes the sample project for this width and loads it, expecting 1. It then attaches the UI
    // and the host and sizes the screen at three quarters of the width in height (800 gives 600,
    // 1024 gives 768). The ASSERT only leaves Load, which is why the test wraps the call in
    // ASSERT_NO_FATAL_FAILURE.
    void Load(int32_t width) {
        m_folder.Write("sample.prj", datagen::SampleGameProject(width));
        ASSERT_EQ(m_project.Load("sample.prj", nullptr, nullptr, 2), 1);
        m_ui.AttachProject(&m_project);
        m_host.AttachTo(m_ui);
        m_host.screenWidth = width;
        m_host.screenHeight = width * 3 / 4;
        // Each width starts from a default-constructed layout, whatever the previous width left in
        // it, before the UI is reset.
        m_game.m_data.m_windowLayout = MVL_WindowLayout{};
        m_ui.ResetGameUI();
    }
    // The id must name an object in the loaded project, since FindById's result is used without a
    // check.
    GUIRect Rect(uint32_t id) { return m_project.GetRoot()->FindById(id)->GetRect(); }

    RecordingUIHost m_host;
};

// Edges are half-open, so rectangles that only touch do not overlap. For example, with a.x 0,
// a.width 100 and b.x 100, the test 100 < 100 fails and the result is false.
bool Overlap(const GUIRect& a, const GUIRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST_F(SampleWindowPlaces, ScreensAndTheWindowsBesideThemStandApartWhicheverScreenClosedLast) {
    for (const int32_t width : {800, 1024}) {
        SCOPED_TRACE(width);
        ASSERT_NO_FATAL_FAILURE(Load(width));
        for (const Opener& last : Screens()) {
            SCOPED_TRACE(std::string("closed last: ") + last.what);
            // Opening and closing this screen first makes it the last one closed before the full
            // pass.
            last.open(m_ui);
            m_ui.CloseScreen();
            for (const Opener& screen : Screens()) {
                screen.open(m_ui);
                for (const Opener& beside : BesideTheScreens()) {
                    beside.open(m_ui);
                    const GUIRect s = Rect(screen.window), b = Rect(beside.window);
                    EXPECT_FALSE(Overlap(s, b)) << beside.what << " at " << b.x << "," << b.y << " over the " << screen.what
                                                << " at " << s.x << "," << s.y;
                    // Both rectangles must lie wholly on the screen, for example right edge at
                    // most 1024 and bottom at most 768.
                    for (const GUIRect& r : {s, b})
                        EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= width && r.y + r.height <= width * 3 / 4)
                            << "off the screen: " << r.x << "," << r.y;
                }
                // Runs once per screen after all seven windows were checked, before the next
                // screen opens. Where the opening calls passed 1 as the first argument, these Show
                // calls pass 0.
                m_ui.ShowTradeWindow(0, 1, 0);
                m_ui.CloseContainerWindows(1);
                m_ui.ShowMerchantWindow(0, 1);
                m_ui.ShowShopWindow(0, 1);
                m_ui.ShowClanUpgradeWindow(0, 0, 1);
                m_ui.ShowSidePocketWindow(0, 1, 0);
            }
            m_ui.CloseScreen();
        }
    }
}

} // namespace
