// The sample theme as a new player sees it, drawn by the client's own main loop: the world list and the
// character screen stand on the title's landscape; the windows the game opens together stand side by side,
// or, where the screen is too small for that, the one in front hides the other whole; no image of the game's
// windows shows a symbol that stands for nothing, and the bag's empty slots show no count; the new character's
// figures stand on their backdrop.
#include "client/app/MVL_Game.h"
#include "client/app/ProgramEntry.h"
#include "gui/GUIIconSlot.h"
#include "gui/GUITextBox.h"
#include "platform/core/Profile.h"
#include "platform/window/MessageQueue.h"
#include "tests/client/app/ScriptedMessages.h"
#include "tests/client/app/device/FrameScript.h"
#include "tests/client/app/device/ThemeShot.h"
#include "tests/platform/window/WindowTestSupport.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WrittenOnce.h"
#include "tools/datagen/SampleClientData.h"
#include "tools/datagen/ThemeProjectBuilder.h"
#include "tools/peer/PeerLobby.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Windows the demo's session opens together: the bag and a trade, the bag and a loot, the target and the
// world map; the information window the world entry opens with the loot and the tips, and those two.
constexpr uint32_t kBag = 286, kLoot = 163, kInformation = 665, kTips = 1160;
constexpr uint32_t kPairs[][2] = {{kBag, 136}, {kBag, kLoot},        {880, 891},
                                  {kInformation, kLoot}, {kInformation, kTips}, {kLoot, kTips}};
// The status panel's boxes of the health, chi and experience values.
constexpr uint32_t kStatusValues[] = {60, 61, 62};
// The bag's slots: the worn ones, the shown group's and the one for what the pointer holds.
constexpr uint32_t kBagSlots[] = {293, 295, 297, 299, 301, 303, 305, 307, 309, 311, 312, 313, 314,
                                  315, 316, 317, 318, 319, 320, 321, 322, 323, 324, 325, 326, 333};

struct Frame {
    std::string name;
    std::vector<uint8_t> pixels;   // B, G, R, A from the top
    uint32_t width = 0, height = 0;

    uint32_t At(int32_t x, int32_t y) const {
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + static_cast<size_t>(x)) * 4];
        return static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
    }
};

bool Near(uint32_t a, uint32_t b, int within) {
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF)) > within) return false;
    return true;
}

// Readies each frame the client draws by a step and keeps the frame under the step's name (beside the test
// program as "look_<name>.bmp"); after the last the main loop ends.
class Walk final : public CMVL_FrameObserver {
public:
    struct Step {
        std::string name;
        std::function<void(CMVL_Game&)> ready;
    };
    Walk(CMVL_Game& game, std::vector<Step> steps) : m_game(game), m_steps(std::move(steps)) {}
    void OnFrame() override {
        if (m_next > 0 && m_next <= m_steps.size()) Keep(m_steps[m_next - 1].name);
        if (m_next < m_steps.size()) m_steps[m_next].ready(m_game);
        if (m_next == m_steps.size()) plat::PostQuitMessage(0);
        ++m_next;
    }
    std::vector<Frame> frames;

private:
    void Keep(const std::string& name) {
        CZPH_Renderer* renderer = m_game.Engine()->Renderer();
        Frame f;
        f.name = name;
        f.pixels = renderer->CaptureScreen(&f.width, &f.height);
        const auto path = std::filesystem::read_symlink("/proc/self/exe").parent_path() / ("look_" + name + ".bmp");
        renderer->SaveScreenshot(path.string().c_str());
        frames.push_back(std::move(f));
    }

    CMVL_Game& m_game;
    std::vector<Step> m_steps;
    size_t m_next = 0;
};

void Shown(CMVL_Game& game, uint32_t id, int32_t on) {
    // The bag opens as its key opens it, filled from the own character's (empty) bag; the loot, the
    // information window and the tips by their show operations, which put them in their places.
    if (id == kBag && on) {
        game.m_uiEvent.OpenInventoryScreen(0);
        game.RefreshInventoryWindow();
        return;
    }
    switch (id) {
    case kLoot: game.m_uiEvent.ShowLootWindow(on, 0); return;
    case kInformation: game.m_uiEvent.ShowInfoWindow(on, 0, 0); return;
    case kTips: game.m_uiEvent.ShowTipWindow(on); return;
    default: break;
    }
    if (CGUIObject* o = game.m_uiEvent.FindObject(id)) {
        o->SetEnabled(on);
        o->Show(on);
    }
}

GUIRect RectOf(CMVL_Game& game, uint32_t id) {
    const CGUIObject* o = game.m_uiEvent.FindObject(id);
    return o ? o->GetRect() : GUIRect{};
}

class SampleLook : public ::testing::TestWithParam<int32_t> {
protected:
    void SetUp() override { ASSERT_TRUE(CopyWrittenOnce<datagen::WriteSampleSet>(m_folder.Path())); }

    int32_t Width() const { return GetParam(); }
    int32_t Height() const { return GetParam() * 3 / 4; }

    // The title, the world list and the characters, then the game project as a world entry loads it: its
    // start, each window of the pairs shown alone, each pair shown together.
    std::vector<Frame> Run() {
        plat::WritePrivateProfileStringA("Init", "width", std::to_string(Width()).c_str(), "setting.ini");
        plat::WritePrivateProfileStringA("Init", "height", std::to_string(Height()).c_str(), "setting.ini");
        std::vector<std::vector<uint32_t>> sets;
        for (const auto& pair : kPairs) sets.insert(sets.end(), {{pair[0]}, {pair[1]}, {pair[0], pair[1]}});
        std::vector<Walk::Step> steps = {
            {"title", [](CMVL_Game&) {}},
            {"worlds", [](CMVL_Game& g) { g.m_uiEvent.OpenWorldListScreen(); }},
            {"characters", [](CMVL_Game& g) { g.m_uiEvent.OpenCharacterListScreen(); }},
            {"start", [this](CMVL_Game& g) {
                 char project[256] = {};
                 ASSERT_TRUE(g.GetUIProjectFile(CMVL_UIEvent::kStateWorld, project, sizeof project));
                 g.LoadUIProject(project, CMVL_UIEvent::kStateWorld);
                 g.m_uiEvent.SetChatLayout(0, 0);
                 g.m_uiEvent.ResetGameUI();
                 // The status panel's values as the game writes them for the demo's hero: 60 of 100 health,
                 // 40 of 40 chi, a fifth of the way to the next level.
                 MVL_OwnData& own = g.m_data.m_own.data;
                 own.hitPoints = 60;
                 own.maxHitPoints = 100;
                 own.chiPoints = own.maxChiPoints = 40;
                 own.levelGauge = 20;
                 g.UpdateHUDGauges(0);
                 for (uint32_t id : kStatusValues)
                     if (auto* box = dynamic_cast<CGUITextBox*>(g.m_uiEvent.FindObject(id)))
                         m_statusValues[id] = {box->GetText(), box->IsTruncated() != 0};
             }},
        };
        // Each set shown as the show operations open a window, over the start; the set before hidden again.
        for (size_t i = 0; i < sets.size(); ++i) {
            std::string name;
            for (uint32_t id : sets[i]) name += (name.empty() ? "" : "_") + std::to_string(id);
            steps.push_back({name, [this, &sets, i](CMVL_Game& g) {
                                 if (i > 0)
                                     for (uint32_t id : sets[i - 1]) Shown(g, id, 0);
                                 for (uint32_t id : sets[i]) Shown(g, id, 1);
                                 // Where the window stands once shown: a show operation may place it.
                                 for (uint32_t id : sets[i]) m_gameRects[id] = RectOf(g, id);
                                 for (uint32_t id : kBagSlots) m_slotRects[id] = RectOf(g, id);
                             }});
        }
        auto game = std::make_unique<CMVL_Game>();
        g_application = game.get();
        Walk walk(*game, steps);
        game->AttachFrameObserver(&walk);
        EXPECT_EQ(game->Run(), 0);
        game.reset();
        g_application = nullptr;
        return walk.frames;
    }

    const Frame& Named(const std::vector<Frame>& frames, const std::string& name) {
        for (const Frame& f : frames)
            if (f.name == name) return f;
        ADD_FAILURE() << "no frame " << name;
        return frames.front();
    }

    WorkFolder m_folder;
    std::map<uint32_t, GUIRect> m_gameRects;
    std::map<uint32_t, GUIRect> m_slotRects;
    // The status panel's value boxes: the text each holds and whether it is cut short.
    std::map<uint32_t, std::pair<std::u16string, bool>> m_statusValues;
};

// Where no window of the screens stands: the corners and the middles of the left and right edges.
std::vector<std::pair<int32_t, int32_t>> Margins(int32_t w, int32_t h) {
    return {{4, 4}, {w - 5, 4}, {4, h - 5}, {w - 5, h - 5}, {4, h / 2}, {w - 5, h / 2}};
}

// A small sun of the theme's border colours: a light disc inside a dark ring, its middle at (x, y).
bool SunAt(const Frame& f, int32_t x, int32_t y) {
    constexpr uint32_t light = datagen::ThemeColour::kBorderLight & 0xFFFFFF, dark = datagen::ThemeColour::kBorderDark & 0xFFFFFF;
    if (x < 6 || y < 6 || x + 6 >= static_cast<int32_t>(f.width) || y + 6 >= static_cast<int32_t>(f.height)) return false;
    return Near(f.At(x, y), light, 12) && Near(f.At(x - 6, y), dark, 12) && Near(f.At(x + 6, y), dark, 12) &&
           Near(f.At(x, y - 6), dark, 12) && Near(f.At(x, y + 6), dark, 12);
}

TEST_P(SampleLook, MenusStandOnTheLandscapeWindowsSideBySideAndNoSymbolStandsForNothing) {
    const std::vector<Frame> frames = Run();
    ASSERT_GT(frames.size(), 4u);
    const Frame& title = Named(frames, "title");
    ASSERT_EQ(title.width, static_cast<uint32_t>(Width()));

    // The title's landscape shows around the windows of the world list and the character screen.
    for (const char* screen : {"worlds", "characters"}) {
        SCOPED_TRACE(screen);
        const Frame& f = Named(frames, screen);
        for (const auto& [x, y] : Margins(Width(), Height())) {
            EXPECT_TRUE(Near(f.At(x, y), title.At(x, y), 8)) << x << "," << y << ": " << std::hex << f.At(x, y)
                                                               << " where the title shows " << title.At(x, y);
            EXPECT_FALSE(Near(f.At(x, y), 0, 8)) << x << "," << y << ": black";
        }
    }

    // Each pair: at 1024 by 768 side by side; wherever they overlap, the one in front shows alone there.
    for (const auto& pair : kPairs) {
        const std::string a = std::to_string(pair[0]), b = std::to_string(pair[1]);
        SCOPED_TRACE(a + " and " + b);
        const GUIRect ra = m_gameRects[pair[0]], rb = m_gameRects[pair[1]];
        ASSERT_GT(ra.width, 0);
        ASSERT_GT(rb.width, 0);
        if (Width() == 1024) {
            EXPECT_FALSE(Overlap(ra, rb));
        }
        const Frame &both = Named(frames, a + "_" + b), &first = Named(frames, a), &second = Named(frames, b);
        // A window's rectangle counts its right and bottom edges' pixels, which its quads leave undrawn.
        const int32_t left = std::max(ra.x, rb.x), right = std::min(ra.x + ra.width, rb.x + rb.width) - 1;
        const int32_t top = std::max(ra.y, rb.y), bottom = std::min(ra.y + ra.height, rb.y + rb.height) - 1;
        int32_t asFirst = 0, asSecond = 0, area = 0;
        for (int32_t y = top; y < bottom; ++y)
            for (int32_t x = left; x < right; ++x) {
                ++area;
                asFirst += Near(both.At(x, y), first.At(x, y), 2);
                asSecond += Near(both.At(x, y), second.At(x, y), 2);
            }
        EXPECT_TRUE(asFirst == area || asSecond == area) << area << " pixels overlap: " << asFirst << " show " << a
                                                         << " alone, " << asSecond << " show " << b << " alone";
    }

    // The status panel reads its values whole: "Chi: 100%" fits its box.
    const struct {
        uint32_t id;
        const char16_t* text;
    } values[] = {{60, u"HP: 60%"}, {61, u"Chi: 100%"}, {62, u"Exp: 20%"}};
    for (const auto& v : values) {
        SCOPED_TRACE(v.id);
        EXPECT_EQ(m_statusValues[v.id].first, v.text);
        EXPECT_FALSE(m_statusValues[v.id].second) << "cut short";
    }

    // The bag's empty slots show their frame alone: where a count stands, the bottom-left corner, looks as
    // the bottom-right corner does.
    {
        const Frame& bag = Named(frames, std::to_string(kBag));
        for (uint32_t id : kBagSlots) {
            const GUIRect r = m_slotRects[id];
            ASSERT_GT(r.width, 24) << id;
            const int32_t bottom = r.y + r.height - 1, right = r.x + r.width - 1;
            int32_t unlike = 0;
            for (int32_t y = bottom - 8; y <= bottom - 3; ++y)
                for (int32_t dx = 3; dx <= 8; ++dx) unlike += !Near(bag.At(r.x + dx, y), bag.At(right - dx, y), 8);
            EXPECT_EQ(unlike, 0) << id << ": the empty slot shows a count box";
        }
    }

    // Neither the world's start (the status panel with its effect strip, the map, the connection window, the
    // action bar) nor a window of the pairs shows a sun.
    std::vector<std::string> looked = {"start"};
    for (const auto& pair : kPairs)
        for (uint32_t id : pair) looked.push_back(std::to_string(id));
    for (const std::string& name : looked) {
        SCOPED_TRACE(name);
        const Frame& f = Named(frames, name);
        int32_t suns = 0;
        for (int32_t y = 0; y < static_cast<int32_t>(f.height); ++y)
            for (int32_t x = 0; x < static_cast<int32_t>(f.width); ++x) suns += SunAt(f, x, y);
        EXPECT_EQ(suns, 0);
    }
}

// The backdrop of the new character's pages: a square of 512 pixels in the screen's middle, in the sample set's
// colour of the creation backdrop; black around it.
constexpr int32_t kBackdrop = 512;
constexpr uint32_t kBackdropColour = 0x382838;
constexpr uint16_t kNewCharacterData = 0x2033;
constexpr uint32_t kLineupRight = 142, kLineupTake = 139;

// What a new character's page shows of its figures, read from the frame: the pixels outside the backdrop's
// square that are not black, and the figures inside it, each a run of columns where something other than the
// backdrop shows. What the GUI shows over the frame (its windows and the pointer) is left out.
struct FiguresSeen {
    int32_t outside = 0;
    int32_t figures = 0;
};
FiguresSeen ReadFigures(const Frame& f, const std::vector<GUIRect>& gui) {
    const int32_t w = static_cast<int32_t>(f.width), h = static_cast<int32_t>(f.height);
    const GUIRect square{(w - kBackdrop) / 2, (h - kBackdrop) / 2, kBackdrop, kBackdrop};
    const auto covered = [&](int32_t x, int32_t y) {
        return std::any_of(gui.begin(), gui.end(), [&](const GUIRect& r) { return Overlap(r, {x, y, 1, 1}); });
    };
    FiguresSeen seen;
    bool inRun = false;
    for (int32_t x = 0; x < w; ++x) {
        bool figure = false;
        for (int32_t y = 0; y < h; ++y) {
            if (covered(x, y)) continue;
            if (!Overlap(square, {x, y, 1, 1})) seen.outside += !Near(f.At(x, y), 0, 8);
            else figure = figure || !Near(f.At(x, y), kBackdropColour, 8);
        }
        seen.figures += figure && !inRun;
        inRun = figure;
    }
    return seen;
}

// The new character's line-up as the server's creation data opens it, then the first figure chosen and taken with
// the line-up's buttons, clicked through the window, which opens the looks page: each frame shows all its figures
// standing on the backdrop, none of them on the black around it.
TEST_P(SampleLook, TheNewCharactersFiguresStandOnTheBackdrop) {
    plat::WritePrivateProfileStringA("Init", "width", std::to_string(Width()).c_str(), "setting.ini");
    plat::WritePrivateProfileStringA("Init", "height", std::to_string(Height()).c_str(), "setting.ini");
    ScriptedMessages server;
    struct Page {
        const char* name;
        Frame frame;
        std::vector<GUIRect> gui;
        int32_t figures;
    };
    std::vector<Page> pages;
    // The frame the client draws next, kept with what its GUI shows.
    const auto keep = [&](CMVL_Game& g, const char* name, int32_t figures) {
        Page page{name, {}, {}, figures};
        page.frame.pixels = g.Engine()->Renderer()->CaptureScreen(&page.frame.width, &page.frame.height);
        const auto path = std::filesystem::read_symlink("/proc/self/exe").parent_path() /
                          ("look_" + std::string(name) + "_" + std::to_string(Width()) + ".bmp");
        g.Engine()->Renderer()->SaveScreenshot(path.string().c_str());
        g.m_guiProject.GetRoot()->GetChildList().ForEach([&](CGUIObject* o) {
            if (o->IsShown() && !o->IsContainer()) page.gui.push_back(o->GetRect());
        });
        if (const CGUIObject* cursor = g.m_uiEvent.GetCursorObject(); cursor && cursor->IsShown())
            page.gui.push_back(cursor->GetRect());
        pages.push_back(std::move(page));
    };
    const auto click = [](CMVL_Game& g, uint32_t id) {
        const GUIRect r = RectOf(g, id);
        const int x = r.x + r.width / 2, y = r.y + r.height / 2;
        const uint32_t window = SDL_GetWindowID(plat::SdlWindowOf(g.MainWindow()));
        Push({Motion(window, x, y), Button(window, true, SDL_BUTTON_LEFT, x, y), Button(window, false, SDL_BUTTON_LEFT, x, y)});
    };
    // A step that waits for the page, then has the next frame drawn whatever the menu scene's pace.
    const auto until = [](std::function<bool(CMVL_Game&)> shown) {
        return [shown](CMVL_Game& g) {
            if (!shown(g)) return false;
            g.m_menuScene.ForceRedraw();
            return true;
        };
    };
    const auto state = [](CMVL_Game& g) { return g.m_uiEvent.State().uiState; };
    const std::vector<FrameScript::Step> steps = {
        [&](CMVL_Game& g) {
            g.AttachNetLink(&server);
            g.m_uiEvent.OpenCharacterListScreen();
            server.Add(kNewCharacterData, peer::EncodeCreationOptions({}));
            return true;
        },
        until([&](CMVL_Game& g) { return state(g) == CMVL_UIEvent::kStateLineup && g.m_creation; }),
        [&](CMVL_Game& g) {
            keep(g, "lineup", CMVL_Game::kLineUpPlaces);
            click(g, kLineupRight);
            return true;
        },
        until([](CMVL_Game& g) { return g.m_creation && g.m_creation->selectedFigure == 0; }),
        [&](CMVL_Game& g) {
            keep(g, "lineup_chosen", CMVL_Game::kLineUpPlaces);
            click(g, kLineupTake);
            return true;
        },
        until([&](CMVL_Game& g) { return state(g) == CMVL_UIEvent::kStateLooks && g.m_creation->preview; }),
        [&](CMVL_Game& g) {
            keep(g, "looks", 1);
            return true;
        },
    };
    auto game = std::make_unique<CMVL_Game>();
    g_application = game.get();
    FrameScript script(*game, steps);
    game->AttachFrameObserver(&script);
    EXPECT_EQ(game->Run(), 0);
    game.reset();
    g_application = nullptr;
    ASSERT_EQ(script.StepsDone(), steps.size());

    for (const Page& page : pages) {
        SCOPED_TRACE(page.name);
        ASSERT_EQ(page.frame.width, static_cast<uint32_t>(Width()));
        const FiguresSeen seen = ReadFigures(page.frame, page.gui);
        EXPECT_EQ(seen.outside, 0) << "figure pixels on the black around the backdrop";
        EXPECT_EQ(seen.figures, page.figures) << "figures standing apart on the backdrop";
    }
}

INSTANTIATE_TEST_SUITE_P(Widths, SampleLook, ::testing::Values(1024, 800),
                         [](const auto& info) { return std::to_string(info.param); });

} // namespace
