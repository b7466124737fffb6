#include "client/app/MVL_Game.h"
#include "client/app/ProgramEntry.h"
#include "gui/GUIButton.h"
#include "platform/core/Profile.h"
#include "platform/window/MessageQueue.h"
#include "tests/support/TempFolder.h"
#include "tools/datagen/SampleClientData.h"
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

// The objects whose rectangles cover the screen by design: the title's backdrop and the character screen's
// see-through frame around the preview.
bool FillsTheScreen(uint32_t id) { return id == 3 || id == 48; }

bool ShownWithItsParents(const CGUIObject* o) {
    for (; o; o = o->GetParent())
        if (!o->IsShown()) return false;
    return true;
}

bool Overlap(const GUIRect& a, const GUIRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

struct Caption {
    uint32_t id;
    uint32_t textId;
    GUIRect rect;
};

// One drawn screen: its pixels, the captions and the windows shown on it.
struct Shot {
    std::string name;
    std::vector<uint8_t> pixels;   // B, G, R, A from the top
    uint32_t width = 0, height = 0;
    std::vector<Caption> captions;
    std::vector<std::pair<uint32_t, GUIRect>> windows;

    bool Ink(int32_t x, int32_t y) const {
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + static_cast<size_t>(x)) * 4];
        const int32_t ink[3] = {static_cast<int32_t>(datagen::kThemeInk & 0xFF), static_cast<int32_t>(datagen::kThemeInk >> 8 & 0xFF),
                                static_cast<int32_t>(datagen::kThemeInk >> 16 & 0xFF)};
        return std::abs(p[0] - ink[0]) + std::abs(p[1] - ink[1]) + std::abs(p[2] - ink[2]) <= 60;
    }
};

// Walks the menu screens in the client's own main loop: after each drawn frame the frame is taken and the
// next screen opened, until the last has been drawn.
class ScreenWalk final : public CMVL_FrameObserver {
public:
    ScreenWalk(const std::string& suffix, const std::vector<datagen::ThemeCaption>& captions)
        : m_suffix(suffix), m_captions(captions) {}
    void Attach(CMVL_Game* game) { m_game = game; }
    void OnFrame() override {
        if (m_next > std::size(kMenuScreens)) return;
        if (m_next > 0) Take(kMenuScreens[m_next - 1].name);
        if (m_next == std::size(kMenuScreens)) {
            plat::PostQuitMessage(0);
        } else if (kMenuScreens[m_next].open) {
            kMenuScreens[m_next].open(m_game->m_uiEvent);
        }
        ++m_next;
    }
    std::vector<Shot> shots;

private:
    void Take(const char* name) {
        Shot shot;
        shot.name = name;
        CZPH_Renderer* renderer = m_game->Engine()->Renderer();
        shot.pixels = renderer->CaptureScreen(&shot.width, &shot.height);
        const auto path = std::filesystem::read_symlink("/proc/self/exe").parent_path() / ("theme_" + shot.name + m_suffix + ".bmp");
        renderer->SaveScreenshot(path.string().c_str());
        for (const datagen::ThemeCaption& c : m_captions) {
            CGUIObject* o = m_game->m_uiEvent.FindObject(c.objectId);
            if (o && ShownWithItsParents(o)) shot.captions.push_back({c.objectId, c.textId, o->GetRect()});
        }
        m_game->m_guiProject.GetRoot()->GetChildList().ForEach([&](CGUIObject* o) {
            if (o->IsShown() && !FillsTheScreen(o->GetEventId())) shot.windows.push_back({o->GetEventId(), o->GetRect()});
        });
        shots.push_back(std::move(shot));
    }

    CMVL_Game* m_game = nullptr;
    std::string m_suffix;
    std::vector<datagen::ThemeCaption> m_captions;
    size_t m_next = 0;
};

struct ThemeRun {
    int32_t width;
    uint32_t language;
    const char* suffix;
};

class SampleThemeTest : public ::testing::TestWithParam<ThemeRun> {
protected:
    void SetUp() override { ASSERT_TRUE(datagen::WriteSampleSet(m_folder.Path())); }

    // The client on the sample set at the screen width and in the language, walking the menu screens.
    std::vector<Shot> Walk(std::map<uint32_t, std::u16string>& tableTexts) {
        const ThemeRun& s = GetParam();
        plat::WritePrivateProfileStringA("Init", "width", std::to_string(s.width).c_str(), "setting.ini");
        plat::WritePrivateProfileStringA("Init", "height", std::to_string(s.width * 3 / 4).c_str(), "setting.ini");
        plat::WritePrivateProfileStringA("System", "Language", std::to_string(s.language).c_str(), "MVConfig.ini");
        auto game = std::make_unique<CMVL_Game>();
        g_application = game.get();
        ScreenWalk walk(s.suffix, datagen::SampleMenuCaptions());
        walk.Attach(game.get());
        game->AttachFrameObserver(&walk);
        EXPECT_EQ(game->Run(), 0);
        for (const datagen::ThemeCaption& c : datagen::SampleMenuCaptions()) {
            char16_t text[256] = {};
            const int32_t n = game->m_textTable.Format(c.textId, text, 256, 0);
            tableTexts[c.textId] = std::u16string(text, static_cast<size_t>(std::max(n, 0)));
        }
        m_buttons.clear();
        if (CGUIObject* root = game->m_guiProject.GetRoot()) CollectButtons(root);
        game.reset();
        g_application = nullptr;
        return walk.shots;
    }
    void CollectButtons(CGUIObject* o) {
        if (dynamic_cast<CGUIButton*>(o)) m_buttons.push_back(o->GetEventId());
        o->GetChildList().ForEach([&](CGUIObject* child) { CollectButtons(child); });
    }

    WorkFolder m_folder;
    std::vector<uint32_t> m_buttons;   // every button, check box and radio button of the menu project
};

// Every button and check box of the menu project shows a caption, and every caption and title comes from
// the client's text table in the language set.
TEST_P(SampleThemeTest, EveryControlHasACaptionFromTheTextTable) {
    std::map<uint32_t, std::u16string> tableTexts;
    Walk(tableTexts);
    const std::vector<datagen::ThemeCaption> captions = datagen::SampleMenuCaptions();
    ASSERT_FALSE(m_buttons.empty());
    for (uint32_t id : m_buttons) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(std::any_of(captions.begin(), captions.end(), [&](const auto& c) { return c.objectId == id; }));
    }
    for (const datagen::ThemeCaption& c : captions) {
        SCOPED_TRACE(c.textId);
        EXPECT_FALSE(tableTexts[c.textId].empty());
        EXPECT_EQ(tableTexts[c.textId], datagen::SampleTextOf(c.textId, GetParam().language));
    }
}

// On each screen every caption shown leaves ink inside its object and none on the object's edge (a caption
// cut by its cell would reach it), and the windows shown together do not overlap.
TEST_P(SampleThemeTest, CaptionsFitTheirObjectsAndWindowsDoNotOverlap) {
    std::map<uint32_t, std::u16string> tableTexts;
    const std::vector<Shot> shots = Walk(tableTexts);
    ASSERT_EQ(shots.size(), std::size(kMenuScreens));
    for (const Shot& shot : shots) {
        SCOPED_TRACE(shot.name);
        ASSERT_EQ(shot.width, static_cast<uint32_t>(GetParam().width));
        EXPECT_FALSE(shot.captions.empty());
        for (const Caption& c : shot.captions) {
            SCOPED_TRACE(c.id);
            const GUIRect r = c.rect;
            ASSERT_GE(r.x, 0);
            ASSERT_GE(r.y, 0);
            ASSERT_LE(r.x + r.width, static_cast<int32_t>(shot.width));
            ASSERT_LE(r.y + r.height, static_cast<int32_t>(shot.height));
            int32_t inside = 0, edge = 0;
            for (int32_t y = r.y; y < r.y + r.height; ++y)
                for (int32_t x = r.x; x < r.x + r.width; ++x) {
                    if (!shot.Ink(x, y)) continue;
                    const bool onEdge = x == r.x || y == r.y || x == r.x + r.width - 1 || y == r.y + r.height - 1;
                    ++(onEdge ? edge : inside);
                }
            EXPECT_GE(inside, 6) << "no caption drawn";
            EXPECT_EQ(edge, 0) << "the caption reaches the object's edge";
        }
        for (size_t i = 0; i < shot.windows.size(); ++i)
            for (size_t j = i + 1; j < shot.windows.size(); ++j)
                EXPECT_FALSE(Overlap(shot.windows[i].second, shot.windows[j].second))
                    << shot.windows[i].first << " and " << shot.windows[j].first;
    }
}

INSTANTIATE_TEST_SUITE_P(WidthsAndLanguages, SampleThemeTest,
                         ::testing::Values(ThemeRun{1024, datagen::kSampleEnglish, "_1024_en"},
                                           ThemeRun{800, datagen::kSampleEnglish, "_800_en"},
                                           ThemeRun{1024, datagen::kSampleChinese, "_1024_sc"},
                                           ThemeRun{800, datagen::kSampleChinese, "_800_sc"}),
                         [](const auto& info) { return std::string(info.param.suffix + 1); });

} // namespace
