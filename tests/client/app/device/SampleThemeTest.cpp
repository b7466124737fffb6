#include "client/app/MVL_Game.h"
#include "client/app/ProgramEntry.h"
#include "gui/GUITextBox.h"
#include "platform/core/Profile.h"
#include "platform/window/MessageQueue.h"
#include "tests/client/app/device/ThemeShot.h"
#include "tests/platform/window/WindowTestSupport.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WrittenOnce.h"
#include "tools/datagen/SampleClientData.h"
#include "tools/datagen/SampleGameTheme.h"
#include "tools/datagen/SampleMenuTheme.h"
#include "tools/datagen/SampleTexts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// The menu screens a player passes, each opened by the controller's own operation; the title is the
// screen the client starts on.
struct MenuScreen {
    const char* name;
    void (*open)(CMVL_UIEvent&);
};
const MenuScreen kMenuScreens[] = {
    {"title", nullptr},
    {"login", [](CMVL_UIEvent& ui) { ui.OpenLoginScreen(); }},
    {"worlds", [](CMVL_UIEvent& ui) { ui.OpenWorldListScreen(); }},
    {"characters", [](CMVL_UIEvent& ui) { ui.OpenCharacterListScreen(); }},
    {"news", [](CMVL_UIEvent& ui) { ui.OpenNoticeScreen(); }},
    {"lineup", [](CMVL_UIEvent& ui) { ui.OpenLineupScreen(); }},
    {"looks", [](CMVL_UIEvent& ui) { ui.OpenLooksScreen(); }},
};

// The objects whose rectangles cover the screen by design: the title's backdrop, the world list on its
// landscape, the character screen with the landscape around the preview, and the game's window sent to the
// back, a container that draws nothing.
bool FillsTheScreen(uint32_t id) { return id == 3 || id == 20 || id == 48 || id == 805; }

// The HUD's buttons that open a menu, with the caption each shows in English and in Chinese and the text ids
// of its menu's rows: the caption names what the menu holds.
struct HudMenu {
    uint32_t button;
    const char16_t* caption[2];
    std::vector<uint32_t> rows;
};
const HudMenu kHudMenus[] = {
    {44, {u"Menu", u"菜单"}, {594, 552, 554, 553, 551, 555, 596, 556, 508, 557}},
    {49, {u"Windows", u"窗口"}, {558, 559, 560, 561, 562}},
    {50, {u"Self", u"自身"}, {18, 19, 20, 21, 22, 140, 46, 938}},
    {51, {u"Social", u"社交"}, {23, 24, 936, 2649, 2662}},
    {52, {u"System", u"系统"}, {26, 2467, 126}},
    {53, {u"Actions", u"动作"}, {174, 47}},
};
// The HUD's health gauge: a click on it closes an open menu.
constexpr uint32_t kHealthGauge = 56;
// The popup menu's row boxes: row i is 673 + 2i.
constexpr uint32_t kFirstMenuRow = 673, kMenuRows = 10;

// Walks the menu screens in the client's own main loop: after each drawn frame the frame is taken and the
// next screen opened, until the last has been drawn. Then the game project is loaded as a world entry loads
// it: the world's start is taken with the windows shown together, then each window it hides, shown alone;
// last the HUD's menu buttons are clicked through the window, each menu's rows read as it shows them.
class ScreenWalk final : public CMVL_FrameObserver {
public:
    ScreenWalk(const std::string& suffix, int32_t width)
        : m_suffix(suffix), m_gameCaptions(datagen::SampleGameCaptions(width)) {}
    void Attach(CMVL_Game* game) { m_game = game; }
    void OnFrame() override {
        if (m_done) return;
        if (m_next < std::size(kMenuScreens)) {
            if (m_next > 0) Take(kMenuScreens[m_next - 1].name, m_menuCaptions, ShownWindows());
            if (kMenuScreens[m_next].open) kMenuScreens[m_next].open(m_game->m_uiEvent);
        } else if (m_next == std::size(kMenuScreens)) {
            Take(kMenuScreens[m_next - 1].name, m_menuCaptions, ShownWindows());
            CollectButtons(m_game->m_guiProject.GetRoot(), menuButtons);
            EnterGameProject();
        } else if (m_next == std::size(kMenuScreens) + 1) {
            Take("world", m_gameCaptions, ShownWindows());
            CollectButtons(m_game->m_guiProject.GetRoot(), gameButtons);
            m_game->m_guiProject.GetRoot()->GetChildList().ForEach([&](CGUIObject* o) {
                if (!o->IsShown() && HoldsACaption(o)) m_hidden.push_back(o);
            });
            ShowNextHidden();
        } else if (m_shown == m_hidden.size()) {
            ClickHudButtons();
        } else {
            CGUIObject* shown = m_hidden[m_shown];
            // Only the window's own captions: it may stand over a window of the start.
            std::vector<datagen::ThemeCaption> inside;
            for (const datagen::ThemeCaption& c : m_gameCaptions)
                if (Holds(shown, c)) inside.push_back(c);
            Take(("window" + std::to_string(shown->GetEventId())).c_str(), inside, {{shown->GetEventId(), shown->GetRect()}});
            shown->Show(0);
            shown->SetEnabled(0);
            ++m_shown;
            ShowNextHidden();
        }
        ++m_next;
    }
    std::vector<ThemeShot> shots;
    std::vector<uint32_t> menuButtons, gameButtons;
    // The rows each HUD button's menu showed, by button.
    std::map<uint32_t, std::vector<std::u16string>> hudMenuRows;
    size_t HiddenWindows() const { return m_hidden.size(); }

private:
    std::vector<std::pair<uint32_t, GUIRect>> ShownWindows() const {
        std::vector<std::pair<uint32_t, GUIRect>> windows;
        m_game->m_guiProject.GetRoot()->GetChildList().ForEach([&](CGUIObject* o) {
            if (o->IsShown() && !FillsTheScreen(o->GetEventId())) windows.push_back({o->GetEventId(), o->GetRect()});
        });
        return windows;
    }
    void Take(const char* name, const std::vector<datagen::ThemeCaption>& captions,
              std::vector<std::pair<uint32_t, GUIRect>> windows) {
        ThemeShot shot;
        shot.name = name + m_suffix;
        shot.Take(*m_game, captions);
        shot.windows = std::move(windows);
        shots.push_back(std::move(shot));
    }
    void EnterGameProject() {
        char project[256] = {};
        ASSERT_TRUE(m_game->GetUIProjectFile(CMVL_UIEvent::kStateWorld, project, sizeof project));
        m_game->LoadUIProject(project, CMVL_UIEvent::kStateWorld);
        m_game->m_uiEvent.SetChatLayout(0, 0);
        m_game->m_uiEvent.ResetGameUI();
    }
    bool Holds(const CGUIObject* window, const datagen::ThemeCaption& c) const {
        for (const CGUIObject* o = m_game->m_uiEvent.FindObject(c.objectId); o; o = o->GetParent())
            if (o == window) return true;
        return false;
    }
    bool HoldsACaption(const CGUIObject* window) const {
        return std::any_of(m_gameCaptions.begin(), m_gameCaptions.end(), [&](const auto& c) { return Holds(window, c); });
    }
    void ShowNextHidden() {
        if (m_shown == m_hidden.size()) return;
        // As the show operations open a window: enabled, else it draws dimmed.
        m_hidden[m_shown]->SetEnabled(1);
        m_hidden[m_shown]->Show(1);
    }

    // A left click at the middle of the object, as the video driver gives it to the client's window.
    void ClickAt(uint32_t id) {
        const GUIRect r = m_game->m_uiEvent.FindObject(id)->GetRect();
        const int x = r.x + r.width / 2, y = r.y + r.height / 2;
        const uint32_t window = SDL_GetWindowID(plat::SdlWindowOf(m_game->MainWindow()));
        Push({Motion(window, x, y), Button(window, true, SDL_BUTTON_LEFT, x, y), Button(window, false, SDL_BUTTON_LEFT, x, y)});
    }
    // A HUD button clicked on one frame; on the next, the rows of the menu it opened are read and the health
    // gauge's click closes it.
    void ClickHudButtons() {
        const size_t i = m_hudStep / 2;
        if (i == std::size(kHudMenus)) {
            m_done = true;
            plat::PostQuitMessage(0);
            return;
        }
        if (m_hudStep++ % 2 == 0) {
            ClickAt(kHudMenus[i].button);
            return;
        }
        std::vector<std::u16string>& rows = hudMenuRows[kHudMenus[i].button];
        for (uint32_t k = 0; k < kMenuRows; ++k) {
            auto* row = dynamic_cast<CGUITextBox*>(m_game->m_uiEvent.FindObject(kFirstMenuRow + 2 * k));
            if (row && ShownWithItsParents(row)) rows.push_back(row->GetText());
        }
        ClickAt(kHealthGauge);
    }

    CMVL_Game* m_game = nullptr;
    std::string m_suffix;
    const std::vector<datagen::ThemeCaption> m_menuCaptions = datagen::SampleMenuCaptions();
    const std::vector<datagen::ThemeCaption> m_gameCaptions;
    size_t m_next = 0;
    std::vector<CGUIObject*> m_hidden;   // the game project's windows hidden at the world's start
    size_t m_shown = 0;
    size_t m_hudStep = 0;
    bool m_done = false;
};

struct ThemeRun {
    int32_t width;
    uint32_t language;
    const char* suffix;
};

class SampleThemeTest : public ::testing::TestWithParam<ThemeRun> {
protected:
    void SetUp() override { ASSERT_TRUE(CopyWrittenOnce<datagen::WriteSampleSet>(m_folder.Path())); }

    // The client on the sample set at the screen width and in the language, walking the screens; the texts
    // of the captions as the client's text table gives them.
    ScreenWalk Walk() {
        const ThemeRun& s = GetParam();
        plat::WritePrivateProfileStringA("Init", "width", std::to_string(s.width).c_str(), "setting.ini");
        plat::WritePrivateProfileStringA("Init", "height", std::to_string(s.width * 3 / 4).c_str(), "setting.ini");
        plat::WritePrivateProfileStringA("System", "Language", std::to_string(s.language).c_str(), "MVConfig.ini");
        auto game = std::make_unique<CMVL_Game>();
        g_application = game.get();
        ScreenWalk walk(s.suffix, s.width);
        walk.Attach(game.get());
        game->AttachFrameObserver(&walk);
        EXPECT_EQ(game->Run(), 0);
        for (const auto& captions : {datagen::SampleMenuCaptions(), datagen::SampleGameCaptions(s.width)})
            for (const datagen::ThemeCaption& c : captions) {
                char16_t text[256] = {};
                const int32_t n = game->m_textTable.Format(c.textId, text, 256, 0);
                m_tableTexts[c.textId] = std::u16string(text, static_cast<size_t>(std::max(n, 0)));
            }
        game.reset();
        g_application = nullptr;
        return walk;
    }

    WorkFolder m_folder;
    std::map<uint32_t, std::u16string> m_tableTexts;
};

// One walk per screen size and language (the walk is the slow part): every button, check box and tab of the
// menu and game projects shows a caption, and every caption and title comes from the client's text table in
// the language set; on each screen every caption shown leaves ink inside its object that fits it, and the
// windows shown together do not overlap: the menu screens, the world's start, and each game window the start
// hides. Each HUD button's caption names the menu its click opens.
TEST_P(SampleThemeTest, CaptionsComeFromTheTableFitTheirObjectsAndNameTheHudsMenusAndWindowsDoNotOverlap) {
    const ScreenWalk walk = Walk();
    const uint32_t language = GetParam().language;
    const std::vector<datagen::ThemeCaption> gameCaptions = datagen::SampleGameCaptions(GetParam().width);
    for (const HudMenu& hud : kHudMenus) {
        SCOPED_TRACE(hud.button);
        const auto caption = std::find_if(gameCaptions.begin(), gameCaptions.end(),
                                          [&](const auto& c) { return c.objectId == hud.button; });
        ASSERT_NE(caption, gameCaptions.end());
        EXPECT_EQ(m_tableTexts[caption->textId], hud.caption[language == datagen::kSampleChinese ? 1 : 0]);
        std::vector<std::u16string> rows;
        for (uint32_t id : hud.rows) rows.push_back(datagen::SampleTextOf(id, language));
        const auto shown = walk.hudMenuRows.find(hud.button);
        ASSERT_NE(shown, walk.hudMenuRows.end()) << "no menu read";
        EXPECT_EQ(shown->second, rows);
    }

    const struct {
        const std::vector<uint32_t>& buttons;
        std::vector<datagen::ThemeCaption> captions;
    } projects[] = {{walk.menuButtons, datagen::SampleMenuCaptions()}, {walk.gameButtons, datagen::SampleGameCaptions(GetParam().width)}};
    for (const auto& p : projects) {
        ASSERT_FALSE(p.buttons.empty());
        for (uint32_t id : p.buttons) {
            SCOPED_TRACE(id);
            EXPECT_TRUE(std::any_of(p.captions.begin(), p.captions.end(), [&](const auto& c) { return c.objectId == id; }));
        }
        for (const datagen::ThemeCaption& c : p.captions) {
            SCOPED_TRACE(c.textId);
            EXPECT_FALSE(m_tableTexts[c.textId].empty());
            EXPECT_EQ(m_tableTexts[c.textId], datagen::SampleTextOf(c.textId, GetParam().language));
        }
    }

    ASSERT_GT(walk.HiddenWindows(), 40u);
    ASSERT_EQ(walk.shots.size(), std::size(kMenuScreens) + 1 + walk.HiddenWindows());
    for (const ThemeShot& shot : walk.shots) {
        ASSERT_EQ(shot.width, static_cast<uint32_t>(GetParam().width));
        shot.Check();
    }
    const ThemeShot& world = walk.shots[std::size(kMenuScreens)];
    // The HUD's bar, the action bar, chat, messages, the mini map and the connection window, with the chat
    // entry, the status panel and the effect strip.
    EXPECT_GE(world.windows.size(), 9u);
}

INSTANTIATE_TEST_SUITE_P(WidthsAndLanguages, SampleThemeTest,
                         ::testing::Values(ThemeRun{1024, datagen::kSampleEnglish, "_1024_en"},
                                           ThemeRun{800, datagen::kSampleEnglish, "_800_en"},
                                           ThemeRun{1024, datagen::kSampleChinese, "_1024_sc"},
                                           ThemeRun{800, datagen::kSampleChinese, "_800_sc"}),
                         [](const auto& info) { return std::string(info.param.suffix + 1); });

} // namespace
