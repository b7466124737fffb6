#include "gui/GUIWebPanel.h"
#include "platform/core/DebugOutput.h"
#include "platform/core/Files.h"
#include "platform/core/Utf16.h"
#include "platform/web/PageFolder.h"
#include "platform/web/WebAddress.h"
#include "platform/window/VirtualKeys.h"
#include "tests/gui/device/HiddenRenderer.h"
#include "tests/gui/web/WebTestSupport.h"
#include "tools/datagen/WebPageWriters.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

using namespace plat;

namespace {

constexpr uint16_t kId = 1005;
constexpr uint32_t kBlue = 0x2040C0, kRed = 0xE02010, kGreen = 0x10C040, kYellow = 0xF0E020;

// A panel of the main window, its messages handed to it as the GUI's hook does, drawn into frames of a
// hidden renderer.
class WebPanel : public HiddenRendererTest {
protected:
    void SetUp() override {
        StartRenderer(512, 512, 1, 100);
        UseTexelShaders();
        m_window = std::make_unique<WebWindow>(m_host);
        m_panel = CreateWebPanel(m_window->Handle(), kId, m_renderer.get());
        ASSERT_NE(m_panel, nullptr);
        m_host.hook = [this](UINT message, WPARAM wParam, LPARAM lParam) {
            return m_panel ? m_panel->OnMouseMessage(message, wParam, lParam) : 0;
        };
    }
    void TearDown() override {
        DestroyWebPanel(m_panel);
        m_window.reset();
        HiddenRendererTest::TearDown();
    }
    void Frame() {
        m_renderer->BeginFrame(0xFF000000u, D3DCLEAR_TARGET);
        m_panel->Render(nullptr);
        m_renderer->EndFrame(0);
        m_renderer->Present(nullptr, nullptr, nullptr);
    }
    bool Until(const std::function<bool()>& done) { return PumpUntil(done, [this] { Frame(); }); }
    // A page of the folder, loaded by Go and drawn once its texels show the colour at (x, y).
    void Show(const std::string& name, const std::string& html, int32_t x, int32_t y, uint32_t colour) {
        m_folder.Write(name, html);
        const size_t loaded = m_host.Count(kId, CGUIWebPanel::kLoaded);
        m_panel->Go(m_folder.Unix(name).c_str());
        ASSERT_TRUE(Until([&] { return m_host.Count(kId, CGUIWebPanel::kLoaded) > loaded && Texel(*m_panel, x, y) == colour; }));
    }
    size_t Intercepted() const { return m_host.Count(kId, CGUIWebPanel::kIntercepted); }

    WebHost m_host;
    std::unique_ptr<WebWindow> m_window;
    CGUIWebPanel* m_panel = nullptr;
};

// Blocks as the texels must show them, read by hand from the page: background, two blocks, and the
// texture outside the page untouched.
TEST_F(WebPanel, PageBlocksBecomeTexels) {
    m_panel->SetRect(0, 0, 256, 256);
    Show("blocks.htm",
         datagen::BlockPage(kBlue, {{16, 16, 64, 32, kRed, "", false, ""}, {100, 120, 50, 40, kGreen, "", false, ""}}), 20, 20,
         kRed);
    const struct {
        int32_t x, y;
        uint32_t colour;
    } texels[] = {
        {16, 16, kRed}, {79, 47, kRed}, {80, 47, kBlue}, {79, 48, kBlue}, {100, 120, kGreen}, {149, 159, kGreen},
        {150, 159, kBlue}, {0, 0, kBlue}, {255, 255, kBlue}, {256, 10, 0}, {10, 256, 0}, {511, 511, 0},
    };
    for (const auto& t : texels) {
        SCOPED_TRACE(std::to_string(t.x) + "," + std::to_string(t.y));
        EXPECT_EQ(Texel(*m_panel, t.x, t.y), t.colour);
    }
    EXPECT_EQ(m_panel->IsReady(), 1);
    EXPECT_EQ(Intercepted(), 0u);
}

TEST_F(WebPanel, ContentsPanelIs128By512) {
    m_panel->SetRect(68, 44, 128, 512);
    Show("tall.htm", datagen::BlockPage(kYellow, {{0, 480, 128, 32, kGreen, "", false, ""}}), 127, 511, kGreen);
    EXPECT_EQ(Texel(*m_panel, 0, 0), kYellow);
    EXPECT_EQ(Texel(*m_panel, 0, 479), kYellow);
    EXPECT_EQ(Texel(*m_panel, 128, 0), 0u);
}

// The scroll size is the shown page's, never less than the panel (a page of positioned blocks has an empty
// body), and a measure of the page before a load never counts for the next one.
TEST_F(WebPanel, ScrollSizeIsTheShownPages) {
    m_panel->SetRect(0, 0, 512, 512);
    int32_t width = 0, height = 0;
    auto measured = [&](int32_t w, int32_t h) {
        return Until([&] {
            m_panel->GetScrollSize(width, height);
            return width == w && height == h;
        });
    };
    Show("long.htm", datagen::BlockPage(kBlue, {{0, 1300, 64, 32, kRed, "", false, ""}}, 1400), 10, 10, kBlue);
    ASSERT_TRUE(measured(512, 1400)) << width << " x " << height;

    m_panel->GetScrollSize(width, height);   // a measure of the long page still under way
    Show("short.htm", datagen::BlockPage(kGreen, {{0, 10, 64, 32, kRed, "", false, ""}}), 10, 5, kGreen);
    m_panel->GetScrollSize(width, height);
    EXPECT_NE(height, 1400);
    ASSERT_TRUE(measured(512, 512)) << width << " x " << height;
}

// Links, forms, new windows and menus: the page never goes anywhere by itself.
TEST_F(WebPanel, ClicksAreInterceptedAndReported) {
    m_panel->SetRect(40, 30, 256, 256);
    Show("links.htm",
         datagen::BlockPage(kBlue, {{0, 0, 50, 50, kRed, "next.htm?a=1+2&b=%41", false, ""},
                                    {60, 0, 50, 50, kGreen, "popup.htm", true, ""}}),
         10, 10, kRed);
    m_window->Click(40 + 20, 30 + 20);
    ASSERT_TRUE(Until([&] { return Intercepted() == 1; }));
    EXPECT_EQ(m_host.commands.back(), std::make_pair(kId, CGUIWebPanel::kIntercepted));
    EXPECT_EQ(std::string(m_panel->GetUrl()), web::FileAddress(m_folder.Unix("next.htm")) + "?a=1+2&b=%41");
    EXPECT_EQ(plat::Utf16ToUtf8(m_panel->GetUrlW()), m_panel->GetUrl());
    ASSERT_NE(m_panel->FindFormValue("A"), nullptr);
    EXPECT_STREQ(m_panel->FindFormValue("A"), "1 2");
    EXPECT_STREQ(m_panel->FindFormValue("b"), "A");
    EXPECT_EQ(m_panel->FindFormValue("c"), nullptr);

    // A new window, a right click and double clicks come to nothing; the link after them is the next report.
    m_window->Click(40 + 80, 30 + 20);
    m_window->Click(40 + 120, 30 + 100, true);
    m_window->Post(WM_LBUTTONDBLCLK, 40 + 20, 30 + 20, 1);
    m_window->Post(WM_RBUTTONDBLCLK, 40 + 20, 30 + 20, 2);
    m_window->Click(40 + 20, 30 + 20);
    ASSERT_TRUE(Until([&] { return Intercepted() == 2; }));
    EXPECT_EQ(m_host.Count(kId, CGUIWebPanel::kLoaded), 1u);
    EXPECT_EQ(m_host.Passed(WM_LBUTTONDBLCLK), 1u);
    EXPECT_EQ(m_host.Passed(WM_RBUTTONDBLCLK), 1u);
    EXPECT_EQ(m_host.Passed(WM_RBUTTONDOWN), 0u);
    EXPECT_EQ(Texel(*m_panel, 10, 10), kRed);   // still the first page

    // The edges belong to the panel; a click outside is not taken and gives the focus back.
    EXPECT_EQ(m_panel->HasFocus(), 1);
    m_host.passed.clear();
    m_window->Click(40 + 256, 30 + 256);
    m_window->Click(39, 30);
    ASSERT_TRUE(Until([&] { return m_host.Passed(WM_LBUTTONUP) == 1; }));
    EXPECT_EQ(m_host.Passed(WM_LBUTTONDOWN), 1u);
    EXPECT_EQ(m_panel->HasFocus(), 0);
    EXPECT_EQ(GetFocus(), m_window->Handle());
}

// Reports that come together are each answered with a Go before the engine decides on the first load:
// none of the panel's own loads is reported, and a link clicked after them is, once.
TEST_F(WebPanel, GoesInARowAreNeverReported) {
    m_panel->SetRect(0, 0, 256, 256);
    m_folder.Write("first.htm", datagen::BlockPage(kYellow, {}));
    m_folder.Write("last.htm", datagen::BlockPage(kBlue, {{0, 0, 50, 50, kRed, "next.htm", false, ""}}));
    m_panel->Go(m_folder.Unix("first.htm").c_str());
    m_panel->Go(m_folder.Unix("first.htm").c_str());
    m_panel->Go(m_folder.Unix("last.htm").c_str());
    ASSERT_TRUE(Until([&] {
        return Intercepted() > 0 || (Texel(*m_panel, 10, 10) == kRed && Texel(*m_panel, 100, 100) == kBlue);
    }));
    ASSERT_EQ(Intercepted(), 0u);

    m_window->Click(20, 20);
    ASSERT_TRUE(Until([&] { return Intercepted() > 0; }));
    EXPECT_EQ(Intercepted(), 1u);
    EXPECT_EQ(std::string(m_panel->GetUrl()), web::FileAddress(m_folder.Unix("next.htm")));
    EXPECT_EQ(Texel(*m_panel, 10, 10), kRed);
}

// Typing reaches the focused text field; Backspace deletes there and never takes the page back. Keys
// reach the page on a path of their own, so the page reports each step (its field's value on every
// change, its blur, and keys pressed outside the field) before the test takes the next.
TEST_F(WebPanel, TypingAndBackspace) {
    m_panel->SetRect(0, 0, 256, 256);
    Show("first.htm", datagen::BlockPage(kGreen, {}), 10, 10, kGreen);
    const std::string field =
        "<input id=\"t\" autofocus style=\"position:absolute;left:0;top:100px;width:200px;height:30px\" "
        "oninput=\"location.href='typed.htm?v='+encodeURIComponent(this.value)\" "
        "onblur=\"location.href='blurred.htm'\">\n"
        "<script>document.addEventListener('keydown', function (e) {\n"
        "  if (document.activeElement !== document.getElementById('t')) location.href = 'key.htm?code=' + e.keyCode;\n"
        "});</script>\n";
    Show("form.htm", datagen::BlockPage(kBlue, {{0, 0, 50, 50, kRed, "link.htm", false, ""}}, 0, field), 10, 10, kRed);

    m_window->Click(50, 115);
    m_window->Type(u"abc");
    m_window->Key(VK_BACK);
    ASSERT_TRUE(Until([&] { return Intercepted() == 4; })) << Intercepted();
    EXPECT_STREQ(m_panel->FindFormValue("v"), "ab");

    m_window->Click(220, 220);
    ASSERT_TRUE(Until([&] { return Intercepted() == 5; }));
    EXPECT_EQ(std::string(m_panel->GetUrl()), web::FileAddress(m_folder.Unix("blurred.htm")));
    m_window->Key(VK_BACK);
    ASSERT_TRUE(Until([&] { return Intercepted() == 6; }));
    EXPECT_STREQ(m_panel->FindFormValue("code"), "8");
    m_window->Click(20, 20);
    ASSERT_TRUE(Until([&] { return Intercepted() == 7; }));
    EXPECT_EQ(std::string(m_panel->GetUrl()), web::FileAddress(m_folder.Unix("link.htm")));
    EXPECT_EQ(m_host.Count(kId, CGUIWebPanel::kLoaded), 2u);
    EXPECT_EQ(Texel(*m_panel, 10, 10), kRed);
}

// A page that cannot be had (nothing listens at its address) ends its load as a page does (the engine's
// own error page, which it shows then, ends one more), with no report of a navigation of the page's own,
// and the panel loads the next page as usual.
TEST_F(WebPanel, APageThatFailsToLoadEndsItsLoad) {
    m_panel->SetRect(0, 0, 256, 256);
    Show("before.htm", datagen::BlockPage(kYellow, {}), 10, 10, kYellow);
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(0x7F00003A);   // 127.0.0.58
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    close(listener);   // the port is free again: a connection to it is refused
    const std::string nowhere = "http://127.0.0.58:" + std::to_string(ntohs(address.sin_port)) + "/page.htm";
    m_panel->Go(nowhere.c_str());
    ASSERT_TRUE(Until([&] { return m_host.Count(kId, CGUIWebPanel::kLoaded) >= 2; }));
    Show("after.htm", datagen::BlockPage(kGreen, {}), 10, 10, kGreen);
    EXPECT_EQ(Intercepted(), 0u);
}

// Written pages: each in a new file of the user's own folder, gone once shown; Go out of turn loads nothing.
TEST_F(WebPanel, WrittenPagesAndGoOutOfTurn) {
    CGUIWebPanel* second = CreateWebPanel(m_window->Handle(), kId + 1, m_renderer.get());
    ASSERT_NE(second, nullptr);
    m_panel->SetRect(0, 0, 128, 128);
    second->SetRect(0, 0, 128, 128);
    HANDLE a = m_panel->Ready();
    HANDLE b = second->Ready();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(m_panel->Ready(), nullptr);   // one at a time

    const std::string& folder = web::PageFolder();
    struct stat info {};
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
        ASSERT_EQ(stat(entry.path().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
    ASSERT_EQ(names.size(), 2u);
    EXPECT_NE(names[0], names[1]);
    for (const std::string& name : names) EXPECT_EQ(name.rfind("wbf", 0), 0u) << name;

    {
        DebugOutputCapture debugger;
        m_panel->Go("file:///nowhere.htm");
        EXPECT_EQ(debugger.Text(), "Webform error: tried to Go() to a url, but something was Ready().");
    }
    const std::string pageA = datagen::BlockPage(kRed, {}), pageB = datagen::BlockPage(kGreen, {});
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(a, pageA.data(), static_cast<DWORD>(pageA.size()), &written, nullptr));
    ASSERT_TRUE(WriteFile(b, pageB.data(), static_cast<DWORD>(pageB.size()), &written, nullptr));
    m_panel->Go(static_cast<const char*>(nullptr));
    second->Go(static_cast<const char16_t*>(nullptr));
    auto frame = [&] {
        m_renderer->BeginFrame(0xFF000000u, D3DCLEAR_TARGET);
        m_panel->Render(nullptr);
        second->Render(nullptr);
        m_renderer->EndFrame(0);
    };
    ASSERT_TRUE(PumpUntil([&] { return Texel(*m_panel, 5, 5) == kRed && Texel(*second, 5, 5) == kGreen; }, frame));
    ASSERT_TRUE(PumpUntil([&] { return m_host.Count(kId + 1, CGUIWebPanel::kLoaded) == 1; }, frame));
    EXPECT_TRUE(std::filesystem::is_empty(folder));   // shown pages are deleted

    {
        DebugOutputCapture debugger;
        m_panel->Go(static_cast<const char*>(nullptr));
        EXPECT_EQ(debugger.Text(), "Webform error: tried to Go(), but nothing was Ready().");
    }
    // A page written and never shown goes with its panel.
    ASSERT_NE(second->Ready(), nullptr);
    DestroyWebPanel(second);
    EXPECT_EQ(second, nullptr);
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

} // namespace
