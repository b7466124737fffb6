#include "ControlWalk.h"
#include "GameWindowRig.h"
#include "client/frontend/UIEvent.h"
#include "gui/GUIObject.h"
#include "tools/datagen/SampleGameTheme.h"
#include "tools/datagen/SampleMenuTheme.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using U = CMVL_UIEvent;

constexpr int kSubnet = 83;   // 127.0.83.N: no other test binary uses it

// A screen size the client lays its windows out for, and the sample set's projects for it under the names the
// client loads them by.
struct ScreenSize {
    int32_t width, height;
    const char* gameProject;
    const char* menuProject;
};

// The ids a handler of the controller acts on that the walk leaves out, with the reason.
const std::vector<LeftOutControl>& GameLeftOut() {
    static const std::vector<LeftOutControl> left = {
        {34, "the mini map window: its name label 36, which the walk clicks, lies over the whole map and takes the "
             "pointer there, as the label's tooltip names what lies under the pointer; the handler answers both "
             "alike, and the theme's frame covers the rest of the window"},
        {35, "the mini map's picture, under its name label 36 (the world entry also makes it see-through)"},
        {4, "the connection indicator's bad light: the client shows one light for the ping and hides the others, "
            "without disabling them (a click on a hidden light is blocked as on the window around it); the "
            "loopback's ping is good"},
        {5, "the connection indicator's slow light, hidden as the bad one"},
        {150, "the trade's partner gold: the trade window holds no 150, nor does the game project"},
    };
    return left;
}

const std::vector<LeftOutControl>& MenuLeftOut() {
    static const std::vector<LeftOutControl> left = {};
    return left;
}

// The application object on the sample set's own game and menu projects for each screen size, with its real
// main window: every control from the reset a world entry or the menu screens run, its window shown as the
// client shows it, and a click at the control's middle going to the window as the video driver reports the
// pointer.
class EveryControlThroughWindow : public ControlWalk<GameWindowRig>, public testing::WithParamInterface<ScreenSize> {
protected:
    EveryControlThroughWindow() : ControlWalk<GameWindowRig>(kSubnet) {
        screenWidth = GetParam().width;
        screenHeight = GetParam().height;
    }

    void InstallServers() override {
        folder.Write(GetParam().gameProject, datagen::SampleGameProject(screenWidth));
        folder.Write(GetParam().menuProject, datagen::SampleMenuProject(screenWidth));
        session.InstallWorld();
    }
    const char* ProjectFile() const override { return GetParam().gameProject; }
    const char* GameProject() const { return GetParam().gameProject; }
    const char* MenuProject() const { return GetParam().menuProject; }
    void TearDown() override {
        if (CGUIObject* root = Ui().GetRoot()) root->SetHandler(&Ui());
        GameWindowRig::TearDown();
    }

    // Loads the project afresh and attaches it, as a world entry or the return to the menus loads it, but for
    // the relayout: that centres the login window by the renderer's back buffer, which the rig has none of,
    // and the theme writes it centred for this screen already. Empty, or why it failed.
    std::string Load(const char* file, bool world) {
        Ui().ResetInput();
        if (project.Load(file, nullptr, nullptr, world ? 2 : 1) != 1) return std::string("the project did not load: ") + file;
        Ui().AttachProject(&project);
        Ui().GetRoot()->SetHandler(&recorder);
        return "";
    }
    // The reset a world entry or the menu screens run.
    void Reset(bool world) {
        if (world) {
            if (Ui().IsHelpShown()) game->ToggleHelpWindow(0);
            Ui().ResetGameUI();
        } else {
            Ui().ResetMenuUI();
        }
    }

    // Walks the groups, each window from a fresh load and each control from the reset.
    std::vector<std::string> WalkFromResets(const char* file, bool world, const std::vector<ControlGroup>& groups,
                                            size_t& walked) {
        return Walk(groups, walked, [&](const ControlGroup&) { return Load(file, world); },
                    [&](const ControlGroup&) { Reset(world); });
    }

    // Every id that a handler of the controller acts on: each id below the bound and each of the project's,
    // in every kind of event the handlers take, asked of the controller's dispatch. In the world with every
    // window's flag set, so that each window's handler is asked, then in each page's state, whose handler
    // comes last; in the menu family on each screen, then in each of the boxes, which take every event while
    // they are open. The flags and states are set by hand only to find the ids: the walks show each window as
    // the client does.
    std::set<uint32_t> HandledIds(const char* file, bool world) {
        constexpr uint32_t kBound = 2048;
        constexpr int32_t kKinds[] = {U::kEvLeftDown, U::kEvClick,  U::kEvRightClick,  U::kEvRightDown, U::kEvChar,
                                      U::kEvHover,    U::kEvLeave,  U::kEvSliderMoved, U::kEvTaggedLine, U::kEvKey};
        std::vector<std::pair<uint32_t, std::vector<MVL_UIWindow>>> states;
        if (world) {
            std::vector<MVL_UIWindow> every;
            for (int32_t w = 0; w < kWinCount; ++w) every.push_back(static_cast<MVL_UIWindow>(w));
            states.push_back({U::kStateWorld, every});
            for (uint32_t state : {U::kStateCharacter, U::kStateInventory, U::kStateSkills, U::kStateStances,
                                   U::kStatePowers, U::kStateParty, U::kStateQuests})
                states.push_back({state, {}});
        } else {
            for (uint32_t state : {0x1000u, 0x1001u, 0x1002u, 0x1003u, 0x1005u, 0x1006u, 0x1008u, 0x1009u})
                states.push_back({state, {}});
            for (MVL_UIWindow box : {kWinMenuMessageBox, kWinQuestionBox, kWinMenuWaitBox})
                states.push_back({U::kStateTitle, {box}});
        }
        EXPECT_EQ(Load(file, world), "");
        std::set<uint32_t> ids;
        for (uint32_t id = 0; id < kBound; ++id) ids.insert(id);
        const auto collect = [&](auto& self, CGUIObject& o) -> void {
            ids.insert(o.GetEventId());
            o.GetChildList().ForEach([&](CGUIObject* c) { self(self, *c); });
        };
        collect(collect, *Ui().GetRoot());
        std::set<uint32_t> handled;
        const CGUIObject* root = Ui().GetRoot();
        for (const auto& [state, open] : states) {
            bool changed = true;
            for (uint32_t id : ids) {
                if (changed) Reset(world);
                MVL_UIState& s = Ui().State();
                s.uiState = state;
                s.windows.fill(0);
                for (MVL_UIWindow w : open) s.windows[static_cast<size_t>(w)] = 1;
                for (int32_t kind : kKinds) {
                    int32_t data[2] = {0, 0};
                    if (Ui().DispatchEvent(id, kind, data)) {
                        handled.insert(id);
                        break;
                    }
                }
                // What an action leaves that the next id's answer depends on: the hidden interface, the help
                // window, another project.
                changed = s.interfaceHidden || Ui().IsHelpShown() || Ui().GetRoot() != root;
            }
        }
        return handled;
    }

    // The ids a handler acts on that neither a group walks nor the list leaves out with a reason.
    std::vector<uint32_t> Unwalked(const std::set<uint32_t>& handled, const std::vector<ControlGroup>& groups,
                                   const std::vector<LeftOutControl>& leftOut) {
        std::set<uint32_t> covered;
        for (const ControlGroup& g : groups) covered.insert(g.ids.begin(), g.ids.end());
        for (const LeftOutControl& l : leftOut) covered.insert(l.id);
        std::vector<uint32_t> missing;
        for (uint32_t id : handled)
            if (!covered.count(id)) missing.push_back(id);
        return missing;
    }
};

// Every control of the game project that a handler acts on takes the player's click once its window is
// shown: none lies under another object, inside a see-through object, disabled or outside its window.
TEST_P(EveryControlThroughWindow, EveryGameControlTakesItsClick) {
    size_t walked = 0;
    const std::vector<std::string> failures = WalkFromResets(GameProject(), true, GameControlGroups(), walked);
    EXPECT_TRUE(failures.empty()) << failures.size() << " of " << walked << " controls took no click:" << Listed(failures);
}

// The same for the menu project's screens and boxes.
TEST_P(EveryControlThroughWindow, EveryMenuControlTakesItsClick) {
    game->m_inWorld = false;
    size_t walked = 0;
    const std::vector<std::string> failures = WalkFromResets(MenuProject(), false, MenuControlGroups(), walked);
    EXPECT_TRUE(failures.empty()) << failures.size() << " of " << walked << " controls took no click:" << Listed(failures);
}

// The walks leave out no id that a handler acts on, but for the few listed with their reason: a control a new
// handler row adds is walked, or named here.
TEST_P(EveryControlThroughWindow, TheWalksHoldEveryIdAHandlerActsOn) {
    EXPECT_EQ(Unwalked(HandledIds(GameProject(), true), GameControlGroups(), GameLeftOut()), std::vector<uint32_t>{})
        << "game ids no walk clicks";
    game->m_inWorld = false;
    EXPECT_EQ(Unwalked(HandledIds(MenuProject(), false), MenuControlGroups(), MenuLeftOut()), std::vector<uint32_t>{})
        << "menu ids no walk clicks";
}

// Hide and the button that brings the interface back, clicked through the window, leave shown the windows
// shown before: the restore shows every object at the top of the tree and the world entry's reset hides
// again what it hides, so a window the reset does not hide must not stand at the top hidden.
TEST_P(EveryControlThroughWindow, HideAndRestoreShowTheWindowsShownBefore) {
    constexpr uint32_t kHideButton = 48, kRestoreWindow = 63, kRestoreButton = 65;
    game->m_data.ClearWhisperPartners();   // as the program's start does: no tell partner yet
    ASSERT_EQ(Load(GameProject(), true), "");
    Ui().ResetGameUI();
    // The windows drawn on the screen: the objects under the root's containers, shown with every parent.
    const auto shown = [&] {
        std::set<uint32_t> ids;
        const auto walk = [&](auto& self, CGUIObject* parent) -> void {
            parent->GetChildList().ForEach([&](CGUIObject* o) {
                const GUIRect r = o->GetRect();
                if (!o->IsShown()) return;
                if (o->IsContainer())
                    self(self, o);
                else if (r.x < screenWidth && r.y < screenHeight && r.x + r.width > 0 && r.y + r.height > 0)
                    ids.insert(o->GetEventId());
            });
        };
        walk(walk, Ui().GetRoot());
        return ids;
    };
    const std::set<uint32_t> before = shown();
    ASSERT_EQ(Reach(kHideButton), "");
    EXPECT_EQ(shown(), std::set<uint32_t>{kRestoreWindow});
    ASSERT_EQ(Reach(kRestoreButton), "");
    EXPECT_EQ(shown(), before);
}

INSTANTIATE_TEST_SUITE_P(ScreenSizes, EveryControlThroughWindow,
                         ::testing::Values(ScreenSize{1024, 768, "uigame1024.prj", "uimenu1024.prj"},
                                           ScreenSize{800, 600, "uigame800.prj", "uimenu800.prj"}),
                         [](const auto& info) { return std::to_string(info.param.width); });

} // namespace
