#include "gui/GUIEventHandler.h"
#include "gui/GUIProject.h"
#include "gui/GUIRangeBar.h"
#include "gui/GUIWebPanel.h"
#include "gui/WebFormData.h"
#include "platform/window/VirtualKeys.h"
#include "tests/gui/device/HiddenRenderer.h"
#include "tests/platform/window/WindowTestSupport.h"
#include "tests/gui/web/ForumServer.h"
#include "tests/gui/web/WebTestSupport.h"
#include "tools/datagen/IconListWriters.h"
#include "tools/datagen/ProjectWriter.h"
#include "tools/datagen/SampleHelp.h"
#include "tools/datagen/UserShaderWriter.h"
#include "tools/datagen/WebPageWriters.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace plat;

namespace {

constexpr int kWidth = 800, kHeight = 600;
constexpr uint32_t kContentsBar = 1035, kPageBar = 1034, kForumBar = 1033;
constexpr uint16_t kContentsId = 1005, kPageId = 1006, kForumId = 1007;
constexpr uint32_t kForumBlue = 0x3060A0, kTopic = 0x806040, kForumGreen = 0x10C040;
constexpr uint32_t kCleared = 0x606060;   // the screen's own colour, apart from the windows' black frames

uint32_t HelpColour(size_t language) { return datagen::HelpLanguages()[language].colour; }

// The in-game project's three web scroll bars, bound as the UI controller binds them, a handler that draws
// the tree and the panels into frames of an 800 x 600 renderer, and the main window's messages handed to
// the handler's hook. The working folder holds the help folders.
class WebWindows : public HiddenRendererTest {
protected:
    void SetUp() override {
        StartRenderer(kWidth, kHeight, 1, 400);
        UseTexelShaders();
        m_folder.Write("Browse.ush", datagen::UserShaderWriter().NoBlend().Text());
        m_folder.Write("icons0.dds", datagen::IconTextureDds(0));
        ASSERT_TRUE(datagen::WriteHelpLinkFixture(m_folder.Path()));
        datagen::PrjHeader h;
        h.textures = {"icons0.dds"};
        datagen::PrjWriter w(h);
        w.Push();
        for (uint32_t id : {kForumBar, kPageBar, kContentsBar}) w.StyledOnly(4, datagen::PrjRect(0, 0, 15, 511, id));
        m_folder.Write("web.prj", w.Bytes());
        m_project = std::make_unique<CGUIProject>();
        m_project->SetCharSize(16);
        ASSERT_EQ(m_project->Load("web.prj", m_renderer.get(), nullptr, 0), 1);
        m_handler = std::make_unique<CGUIEventHandler>();
        m_handler->AttachProject(m_project.get());
        m_handler->SetWebScrollBar0(kContentsBar);
        m_handler->SetWebScrollBar1(kPageBar);
        m_handler->SetWebScrollBar2(kForumBar);
        m_window = std::make_unique<WebWindow>(m_host);
        m_host.hook = [this](UINT message, WPARAM wParam, LPARAM lParam) {
            return m_handler->OnWindowMessage(m_window->Handle(), message, wParam, lParam);
        };
    }
    void TearDown() override {
        m_host.hook = nullptr;
        m_handler.reset();
        m_project.reset();
        m_window.reset();
        HiddenRendererTest::TearDown();
    }
    void Frame() {
        m_renderer->BeginFrame(0xFF000000u | kCleared, D3DCLEAR_TARGET);
        m_handler->Render(0);
        m_renderer->EndFrame(0);
        m_renderer->Present(nullptr, nullptr, nullptr);
    }
    bool Until(const std::function<bool()>& done) { return PumpUntil(done, [this] { Frame(); }); }
    uint32_t Pixel(int x, int y) {
        uint32_t w = 0, h = 0;
        const auto shot = m_renderer->CaptureScreen(&w, &h);
        if (w != kWidth || shot.empty()) return 0xDEAD;
        const uint8_t* p = &shot[(static_cast<size_t>(y) * w + static_cast<size_t>(x)) * 4];
        return static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
    }
    CGUIWebPanel& Panel(int32_t i) { return *m_handler->GetWebPanel(i); }
    CGUIRangeBar& Bar(uint32_t id) { return *static_cast<CGUIRangeBar*>(m_handler->FindObject(id)); }
    // Both help panels loaded once more and showing the colours.
    void ShowHelp(int32_t language, uint32_t contents, uint32_t page) {
        const size_t before = m_host.Count(kContentsId, CGUIWebPanel::kLoaded) + m_host.Count(kPageId, CGUIWebPanel::kLoaded);
        m_handler->ShowHelpWindow(1, language, m_window->Handle());
        ASSERT_NE(m_handler->GetWebPanel(0), nullptr);
        ASSERT_NE(m_handler->GetWebPanel(1), nullptr);
        ASSERT_TRUE(Until([&] {
            return m_host.Count(kContentsId, CGUIWebPanel::kLoaded) + m_host.Count(kPageId, CGUIWebPanel::kLoaded) ==
                       before + 2 &&
                   Texel(Panel(0), 2, 2) == contents && Texel(Panel(1), 300, 500) == page;
        }));
    }

    WebHost m_host;
    std::unique_ptr<WebWindow> m_window;
    std::unique_ptr<CGUIProject> m_project;
    std::unique_ptr<CGUIEventHandler> m_handler;
};

TEST_F(WebWindows, HelpStandsInTheMiddleAndFollowsLinksInsideItsFolder) {
    ShowHelp(0, HelpColour(0), HelpColour(0));
    EXPECT_EQ(m_handler->IsHelpShown(), 1);
    // On 800 x 600 the contents stand at (68, 44), 128 x 512, and the page at (208, 44), 512 x 512.
    Frame();
    const struct {
        int x, y;
        bool contents, page;
    } pixels[] = {
        {68, 50, true, false},  {195, 555, true, false}, {67, 50, false, false}, {68, 43, false, false},
        {208, 50, false, true}, {719, 555, false, true}, {720, 50, false, false}, {208, 556, false, false},
    };
    for (const auto& p : pixels) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        EXPECT_EQ(Pixel(p.x, p.y) == HelpColour(0), p.contents || p.page);
    }
    // The frame behind both panels, 676 x 527 from (57, 34), and the screen around it.
    const struct {
        int x, y;
        uint32_t colour;
    } frame[] = {
        {58, 300, 0}, {60, 40, 0}, {202, 40, 0}, {731, 40, 0}, {400, 559, 0},
        {55, 300, kCleared}, {400, 32, kCleared}, {740, 300, kCleared}, {400, 563, kCleared},
    };
    for (const auto& p : frame) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        EXPECT_EQ(Pixel(p.x, p.y), p.colour);
    }
    EXPECT_EQ(m_renderer->SaveScreenshot("web_panel.bmp"), 0);
    EXPECT_TRUE(m_folder.Exists("web_panel.bmp"));
    // The bars beside the panels, shown and enabled.
    EXPECT_EQ(Bar(kContentsBar).GetRect().x, 80 + 116);
    EXPECT_EQ(Bar(kPageBar).GetRect().x, 80 + 640);
    EXPECT_EQ(Bar(kPageBar).GetRect().y, 44);
    EXPECT_EQ(Bar(kContentsBar).IsShown(), 1);
    EXPECT_EQ(Bar(kPageBar).IsEnabled(), 1);
    EXPECT_EQ(Bar(kForumBar).IsShown(), 0);

    // A contents link opens in the page panel; a remote page and a page outside the help do not open.
    auto contentsLink = [&](int i) { m_window->Click(68 + 60, 44 + 10 + 50 * i + 20); };
    // Each page is there once its own load has said so: its first texels can come before.
    const size_t pageLoads = m_host.Count(kPageId, CGUIWebPanel::kLoaded);
    contentsLink(3);
    ASSERT_TRUE(Until([&] {
        return m_host.Count(kPageId, CGUIWebPanel::kLoaded) == pageLoads + 1 && Texel(Panel(1), 300, 500) == HelpColour(3);
    }));
    contentsLink(4);
    contentsLink(5);
    contentsLink(1);
    ASSERT_TRUE(Until([&] {
        return m_host.Count(kPageId, CGUIWebPanel::kLoaded) == pageLoads + 2 && Texel(Panel(1), 300, 500) == HelpColour(1);
    }));
    EXPECT_EQ(m_host.Count(kContentsId, CGUIWebPanel::kIntercepted), 4u);
    EXPECT_EQ(m_host.Count(kPageId, CGUIWebPanel::kLoaded), pageLoads + 2);
    EXPECT_EQ(Texel(Panel(0), 2, 2), HelpColour(0));   // the contents stay

    // A link of the page opens in the page.
    m_window->Click(208 + 100, 44 + 60 + 50 * 2 + 20);
    ASSERT_TRUE(Until([&] {
        return m_host.Count(kPageId, CGUIWebPanel::kLoaded) == pageLoads + 3 && Texel(Panel(1), 300, 500) == HelpColour(2);
    }));

    // Shown again in another language: the same panels, both pages loaded again.
    CGUIWebPanel* contents = &Panel(0);
    CGUIWebPanel* page = &Panel(1);
    ShowHelp(3, HelpColour(3), HelpColour(3));
    EXPECT_EQ(&Panel(0), contents);
    EXPECT_EQ(&Panel(1), page);

    // Hidden: the bars go and clicks reach the game again.
    m_handler->ShowHelpWindow(0, 0, m_window->Handle());
    EXPECT_EQ(m_handler->IsHelpShown(), 0);
    EXPECT_EQ(Bar(kContentsBar).IsShown(), 0);
    EXPECT_EQ(Bar(kPageBar).IsEnabled(), 0);
    m_host.passed.clear();
    contentsLink(0);
    ASSERT_TRUE(Until([&] { return m_host.Passed(WM_LBUTTONUP) == 1; }));
    EXPECT_EQ(m_host.Passed(WM_LBUTTONDOWN), 1u);
}

// Every page of the sample set's help fits the panel it opens in, in every language, so that nothing on it
// waits below the panel's edge or beside it: the contents in their column, each other page where a link chosen
// in the contents opens it.
TEST_F(WebWindows, TheSampleHelpPagesFitTheirPanels) {
    ASSERT_TRUE(datagen::WriteSampleHelp(m_folder.Path()));
    for (size_t language = 0; language < datagen::HelpLanguages().size(); ++language) {
        const datagen::HelpLanguage& lang = datagen::HelpLanguages()[language];
        SCOPED_TRACE(lang.folder);
        const size_t shown = m_host.Count(kContentsId, CGUIWebPanel::kLoaded) + m_host.Count(kPageId, CGUIWebPanel::kLoaded);
        m_handler->ShowHelpWindow(1, static_cast<int32_t>(language), m_window->Handle());
        int32_t width = 0, height = 0;
        ASSERT_TRUE(Until([&] {
            Panel(0).GetScrollSize(width, height);
            return m_host.Count(kContentsId, CGUIWebPanel::kLoaded) + m_host.Count(kPageId, CGUIWebPanel::kLoaded) ==
                       shown + 2 && height > 0;
        }));
        EXPECT_LE(width, 128) << lang.contents;
        EXPECT_LE(height, 512) << lang.contents;
        const std::string folder = m_folder.Unix(std::string("help/") + lang.folder);
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name == lang.contents) continue;
            const size_t loads = m_host.Count(kPageId, CGUIWebPanel::kLoaded);
            Panel(1).Go(("file://" + entry.path().string()).c_str());
            ASSERT_TRUE(Until([&] {
                Panel(1).GetScrollSize(width, height);
                return m_host.Count(kPageId, CGUIWebPanel::kLoaded) == loads + 1 && height > 0;
            })) << name;
            EXPECT_LE(width, 512) << name;
            EXPECT_LE(height, 512) << name;
        }
    }
}

// Links with an anchor or a query open their page of the help folder with the anchor and the query kept:
// the page stands at its anchor, or takes its colour from its query; an anchor of the shown page too.
TEST_F(WebWindows, HelpLinksWithAnAnchorOrAQueryOpenTheirPage) {
    constexpr uint32_t kTop = 0xF0F0F0, kPart = 0x20A060, kQueried = 0x80C020;
    const datagen::HelpLanguage& english = datagen::HelpLanguages()[0];
    const std::string folder = std::string("help/") + english.folder + "/";
    const auto link = [](int32_t i, const char* target) {
        return datagen::PageBlock{4, 10 + 50 * i, 120, 40, datagen::kHelpLinkColour, target, false, ""};
    };
    m_folder.Write(folder + english.contents,
                   datagen::BlockPage(HelpColour(0), {link(0, "anchor.htm#part"), link(1, "query.htm?colour=80c020"),
                                                      link(2, "anchor.htm")}));
    m_folder.Write(folder + "anchor.htm",
                   datagen::BlockPage(kTop, {{10, 10, 200, 40, datagen::kHelpLinkColour, "#part", false, ""},
                                             {0, 1000, 512, 1000, kPart, "", false, ""}},
                                      2000, "<div id=\"part\" style=\"position:absolute;left:0;top:1000px\"></div>\n"));
    m_folder.Write(folder + "query.htm",
                   datagen::BlockPage(kTop, {}, 0,
                                      "<script>document.body.style.background = '#' + "
                                      "new URLSearchParams(location.search).get('colour');</script>\n"));
    ShowHelp(0, HelpColour(0), HelpColour(0));
    const auto contentsLink = [&](int i) { m_window->Click(68 + 60, 44 + 10 + 50 * i + 20); };
    const auto shows = [&](uint32_t colour) {
        return Until([&] { return Texel(Panel(1), 300, 10) == colour && Texel(Panel(1), 300, 500) == colour; });
    };

    contentsLink(0);
    ASSERT_TRUE(shows(kPart)) << "the page at its anchor";
    contentsLink(1);
    ASSERT_TRUE(shows(kQueried)) << "the page of its query";
    EXPECT_TRUE(std::string(Panel(0).GetUrl()).ends_with("/eng/query.htm?colour=80c020")) << Panel(0).GetUrl();
    contentsLink(2);
    ASSERT_TRUE(shows(kTop));
    m_window->Click(208 + 100, 44 + 20);
    ASSERT_TRUE(shows(kPart)) << "the anchor of the shown page";
    EXPECT_EQ(m_host.Count(kContentsId, CGUIWebPanel::kIntercepted), 3u);
    EXPECT_EQ(m_host.Count(kPageId, CGUIWebPanel::kIntercepted), 1u);
}

TEST_F(WebWindows, HelpBarsTakeTheRangesOfEachLoadedPage) {
    // English pages taller than the panels: contents 900 and main page 1400 high.
    const datagen::HelpLanguage& english = datagen::HelpLanguages()[0];
    const std::string folder = std::string("help/") + english.folder + "/";
    m_folder.Write(folder + english.contents, datagen::BlockPage(HelpColour(0), {}, 900));
    m_folder.Write(folder + english.main, datagen::BlockPage(HelpColour(0), {}, 1400));
    const struct {
        int32_t language, contentsMax, pageMax;
    } loads[] = {{0, 900 - 512, 1400 - 512}, {1, 0, 0}, {0, 900 - 512, 1400 - 512}};
    for (const auto& load : loads) {
        SCOPED_TRACE(load.language);
        ShowHelp(load.language, HelpColour(static_cast<size_t>(load.language)), HelpColour(static_cast<size_t>(load.language)));
        ASSERT_TRUE(Until([&] {
            return Bar(kContentsBar).GetMax() == load.contentsMax && Bar(kPageBar).GetMax() == load.pageMax;
        })) << "maxima " << Bar(kContentsBar).GetMax() << " and " << Bar(kPageBar).GetMax();
        for (uint32_t bar : {kContentsBar, kPageBar}) {
            EXPECT_EQ(Bar(bar).GetMin(), 0);
            EXPECT_EQ(Bar(bar).GetPos(), 0);
        }
        // Scrolled down before the next load, which starts its bars at the top again.
        if (load.pageMax > 0) {
            Bar(kPageBar).SetPos(load.pageMax, 0);
            Bar(kPageBar).Refresh(1);
            EXPECT_EQ(Bar(kPageBar).GetPos(), load.pageMax);
        }
    }
}

TEST_F(WebWindows, ForumAsksItsHostForThePlayersPageAndScrollsWithItsBar) {
    ForumServer server("127.0.0.55");
    ASSERT_GT(server.Port(), 0);
    const std::string host = "127.0.0.55:" + std::to_string(server.Port());
    m_handler->ShowForumWindow(1, "a&b=c#d", host.c_str(), 4242, "W\xe4rld #1", 2, m_window->Handle());
    ASSERT_NE(m_handler->GetWebPanel(2), nullptr);
    ASSERT_TRUE(Until([&] { return m_host.Count(kForumId, CGUIWebPanel::kLoaded) == 1 && Texel(Panel(2), 450, 450) == kForumBlue; }));

    std::istringstream requests(server.Requests());
    std::string first;
    std::getline(requests, first);
    ASSERT_EQ(first.rfind("/ingameforum/index.php?", 0), 0u) << first;
    const WebFormData query = DecodeFormData(first.c_str());
    EXPECT_EQ(query, (WebFormData{{"Username", "a&b=c#d"}, {"CharID", "4242"}, {"Lang", "CSIMP"}, {"WorldID", "W\xe4rld #1"}}));

    // (144, 44) on 800 x 600, the bar at its right.
    Frame();
    EXPECT_EQ(Pixel(144, 200), kForumBlue);
    EXPECT_EQ(Pixel(655, 555), kForumBlue);
    EXPECT_EQ(Pixel(140, 200), 0u) << "the frame";
    EXPECT_EQ(Pixel(130, 200), kCleared);
    EXPECT_EQ(Bar(kForumBar).GetRect().x, 144 + 512);
    EXPECT_EQ(Bar(kForumBar).IsShown(), 1);

    // The bar's range follows the page's height (1500 - 512); moving it scrolls the page.
    ASSERT_TRUE(Until([&] { return Bar(kForumBar).GetMax() == 1500 - 512; }));
    EXPECT_EQ(Bar(kForumBar).GetMin(), 0);
    EXPECT_EQ(Bar(kForumBar).GetPos(), 0);
    Bar(kForumBar).SetPos(600, 0);
    Bar(kForumBar).Refresh(1);
    ASSERT_TRUE(Until([&] { return Texel(Panel(2), 10, 450) == kForumGreen; }));
    Bar(kForumBar).SetPos(0, 0);
    Bar(kForumBar).Refresh(1);
    ASSERT_TRUE(Until([&] { return Texel(Panel(2), 15, 15) == 0xE02010u; }));

    // Links beside the forum folder do not open; a topic does.
    m_window->Click(144 + 150, 44 + 30);
    m_window->Click(144 + 260, 44 + 30);
    m_window->Click(144 + 50, 44 + 30);
    ASSERT_TRUE(Until([&] { return Texel(Panel(2), 450, 450) == kTopic; }));
    EXPECT_EQ(m_host.Count(kForumId, CGUIWebPanel::kIntercepted), 3u);
    std::vector<std::string> paths;
    std::istringstream all(server.Requests());
    for (std::string line; std::getline(all, line);) paths.push_back(line);
    EXPECT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths.back(), "/ingameforum/topic.php?t=1");

    m_handler->ShowForumWindow(0, nullptr, nullptr, 0, nullptr, 0, m_window->Handle());
    EXPECT_EQ(m_handler->IsForumShown(), 0);
    EXPECT_EQ(Bar(kForumBar).IsShown(), 0);
}

// A server's redirect of a page the forum asked for is no click: it is followed, inside the forum folder
// or beside it, and reported to no one.
TEST_F(WebWindows, ForumRedirectsAreFollowedAndNeverReported) {
    constexpr uint32_t kWelcome = 0xC0A030;
    ForumServer server("127.0.0.56");
    ASSERT_GT(server.Port(), 0);
    const std::string host = "127.0.0.56:" + std::to_string(server.Port());
    const auto requests = [&] {
        std::vector<std::string> paths;
        std::istringstream all(server.Requests());
        for (std::string line; std::getline(all, line);) paths.push_back(line.substr(0, line.find('?')));
        return paths;
    };

    // The start page moved beside the forum.
    m_handler->ShowForumWindow(1, "moved", host.c_str(), 7, "W", 0, m_window->Handle());
    ASSERT_TRUE(Until([&] { return m_host.Count(kForumId, CGUIWebPanel::kLoaded) == 1 && Texel(Panel(2), 450, 450) == kWelcome; }));
    EXPECT_EQ(m_host.Count(kForumId, CGUIWebPanel::kIntercepted), 0u);
    EXPECT_EQ(requests(), (std::vector<std::string>{"/ingameforum/index.php", "/elsewhere/welcome.php"}));

    // A link the server sends on to a topic: one click, reported once, and the topic.
    m_handler->ShowForumWindow(1, "hero", host.c_str(), 7, "W", 0, m_window->Handle());
    ASSERT_TRUE(Until([&] { return m_host.Count(kForumId, CGUIWebPanel::kLoaded) == 2 && Texel(Panel(2), 450, 450) == kForumBlue; }));
    m_window->Click(144 + 390, 44 + 30);
    ASSERT_TRUE(Until([&] { return m_host.Count(kForumId, CGUIWebPanel::kLoaded) == 3 && Texel(Panel(2), 450, 450) == kTopic; }));
    EXPECT_EQ(m_host.Count(kForumId, CGUIWebPanel::kIntercepted), 1u);
    EXPECT_EQ(requests(), (std::vector<std::string>{"/ingameforum/index.php", "/elsewhere/welcome.php", "/ingameforum/index.php",
                                                    "/ingameforum/go.php", "/ingameforum/topic.php"}));
}

// While the forum is open, keys go to its page, with the modifiers held, and none reaches the game: typed
// units, Shift with the arrows to select, Control with letters for the page's commands (select all, copy,
// paste). Each change of the field's value comes back as a link beside the forum, which does not open.
TEST_F(WebWindows, KeysWhileTheForumIsOpenGoToItsPageWithTheirModifiers) {
    ForumServer server("127.0.0.57");
    ASSERT_GT(server.Port(), 0);
    const std::string host = "127.0.0.57:" + std::to_string(server.Port());
    m_handler->ShowForumWindow(1, "typist", host.c_str(), 7, "W", 0, m_window->Handle());
    ASSERT_TRUE(Until([&] { return m_host.Count(kForumId, CGUIWebPanel::kLoaded) == 1 && Texel(Panel(2), 450, 450) == kForumBlue; }));
    // Keys as the video driver reports them to the main window, so the keyboard state holds the modifiers.
    const uint32_t sdlWindow = SDL_GetWindowID(SdlWindowOf(m_window->Handle()));
    const auto key = [&](SDL_Scancode code, SDL_Keycode sym, bool down) {
        SDL_Event e = Key(sdlWindow, down, code, sym);
        SDL_PushEvent(&e);
    };
    const auto stroke = [&](SDL_Scancode code, SDL_Keycode sym) {
        key(code, sym, true);
        key(code, sym, false);
    };
    const auto value = [&](size_t reports, const char* expected) {
        // Each step's report comes within a second or so; the bound leaves a step that sent nothing early.
        EXPECT_TRUE(PumpUntil([&] { return m_host.Count(kForumId, CGUIWebPanel::kIntercepted) == reports; },
                              [this] { Frame(); }, 1500))
            << m_host.Count(kForumId, CGUIWebPanel::kIntercepted);
        const char* v = Panel(2).FindFormValue("v");
        EXPECT_STREQ(v ? v : "(none)", expected);
    };

    m_window->Click(144 + 100, 44 + 115);
    m_host.passed.clear();
    m_window->Type(u"abc");
    value(3, "abc");
    PostMessageA(m_window->Handle(), WM_KEYDOWN, 'W', 1);
    m_window->Type(u"w");
    PostMessageA(m_window->Handle(), WM_KEYUP, 'W', 1);
    value(4, "abcw");
    key(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, true);
    stroke(SDL_SCANCODE_LEFT, SDLK_LEFT);
    stroke(SDL_SCANCODE_LEFT, SDLK_LEFT);
    key(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, false);
    // The driver's keys are taken from the queue after the messages posted to it: they go first.
    PumpUntil([] { return false; }, [this] { Frame(); }, 5);
    m_window->Type(u"x");
    value(5, "abx");
    key(SDL_SCANCODE_LCTRL, SDLK_LCTRL, true);
    stroke(SDL_SCANCODE_A, SDLK_a);
    stroke(SDL_SCANCODE_C, SDLK_c);
    key(SDL_SCANCODE_LCTRL, SDLK_LCTRL, false);
    stroke(SDL_SCANCODE_END, SDLK_END);
    key(SDL_SCANCODE_LCTRL, SDLK_LCTRL, true);
    stroke(SDL_SCANCODE_V, SDLK_v);
    key(SDL_SCANCODE_LCTRL, SDLK_LCTRL, false);
    value(6, "abxabx");
    for (UINT message : {WM_KEYDOWN, WM_KEYUP, WM_CHAR}) EXPECT_EQ(m_host.Passed(message), 0u) << message;
    EXPECT_EQ(m_host.Count(kForumId, CGUIWebPanel::kLoaded), 1u) << "the reports beside the forum do not open";
}

} // namespace
