/*
 * Tests CMVL_UILink, the input port that forwards window, focus, screen and wheel requests to the
 * UI controller and reads their state back. Each window the port names is opened and closed
 * through the link and checked through IsWindowOpen. Either of two container windows counts as the
 * container. A second fixture opens the login screen on the menu project and checks when the
 * stored password is wiped.
 */
#include "client/frontend/UILink.h"

#include "client/app/ServerNameList.h"
#include "RecordingUIHost.h"
#include "UIEventFixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using UI = CMVL_InputUIPort;

// The input port over the controller on the game project after a world entry.
class UILinkTest : public UIEventTest {
protected:
    void SetUp() override {
        UIEventTest::SetUp();
        // ResetGameUI builds the world windows the link's requests reach.
        m_ui.SetHost(&m_host);
        m_ui.ResetGameUI();
    }
    RecordingUIHost m_host;
    CMVL_UILink m_link{m_ui};
};

TEST_F(UILinkTest, EachWindowTheKeysNameOpensAndClosesThroughTheController) {
    const UI::Window windows[] = {
        UI::kStubSaved,   UI::kHotbar,      UI::kPingIndicator, UI::kMiniMap,     UI::kMessageWindow, UI::kChatWindow,
        UI::kLargeMap,    UI::kQuantityDialog, UI::kAmountDialog, UI::kTipWindow, UI::kInformationWindow,
        UI::kBrotherWindow, UI::kFriendWindow, UI::kClanWindow, UI::kGuildList,   UI::kGuildMember, UI::kClanInfo,
        UI::kGuildInfo,   UI::kWhoWindow,   UI::kIgnoreWindow,  UI::kClanBanWindow, UI::kChainPower, UI::kMerchant,
        UI::kShop,        UI::kClanUpgrade, UI::kAuction,       UI::kSidePocket,  UI::kOptions,     UI::kBugReport,
        UI::kPartyWindow, UI::kFilterWindow,
    };
    // Each window is closed again before the next, so one left open cannot affect another's
    // result.
    for (UI::Window w : windows) {
        SCOPED_TRACE(static_cast<int>(w));
        m_link.ShowWindow(w, 1);
        EXPECT_EQ(m_link.IsWindowOpen(w), 1);
        m_link.ShowWindow(w, 0);
        EXPECT_EQ(m_link.IsWindowOpen(w), 0);
    }
    // The popup menu is opened through the controller, but closed through the link.
    m_ui.ShowPopupMenu(1, 3, 10, 10);
    EXPECT_EQ(m_link.IsWindowOpen(UI::kPopupMenu), 1);
    m_link.ShowWindow(UI::kPopupMenu, 0);
    EXPECT_EQ(m_link.IsWindowOpen(UI::kPopupMenu), 0);
}

TEST_F(UILinkTest, EitherContainerWindowIsTheOpenContainer) {
    EXPECT_EQ(m_link.IsWindowOpen(UI::kContainer), 0);
    m_ui.ShowStashWindow(1, 0, 1);
    EXPECT_EQ(m_ui.IsContainerOpen(), 1);
    EXPECT_EQ(m_link.IsWindowOpen(UI::kContainer), 1);
    m_ui.ShowLootWindow(1, 1);               // closes the container window
    EXPECT_EQ(m_ui.IsContainerOpen(), 1);
    // Closing the container through the link closes the loot window that replaced the stash.
    m_link.ShowWindow(UI::kContainer, 0);
    EXPECT_EQ(m_ui.IsContainerOpen(), 0);
}

TEST_F(UILinkTest, TheFocusScreensAndWheel) {
    // This is the state right after ResetGameUI, before any screen is toggled.
    EXPECT_EQ(m_link.GetUIState(), 0x2000u);
    m_link.SetFocus(946);
    EXPECT_EQ(m_link.IsTextEntryFocused(), 1) << "the chat entry box";
    // The typed character reaches the focused box's text, which is read back here.
    m_link.TypeCharacter(946, u'/', 0);
    char line[8] = {};
    m_ui.GetObjectTextA(946, 0, line, sizeof line);
    EXPECT_STREQ(line, "/");
    m_ui.KillFocus(0);
    EXPECT_EQ(m_link.IsTextEntryFocused(), 0);

    m_link.ToggleScreen(UI::kCharacterScreen);
    EXPECT_EQ(m_link.GetUIState(), CMVL_UIEvent::kStateCharacter);
    m_link.CloseScreen();
    EXPECT_EQ(m_link.GetUIState(), CMVL_UIEvent::kStateWorld);
    m_link.ToggleScreen(UI::kOptionsScreen);
    EXPECT_EQ(m_link.IsWindowOpen(UI::kOptions), 1);

    uint32_t box = 0;
    // No target is reported until the controller's state has wheel scrolling set.
    EXPECT_FALSE(m_link.GetWheelTarget(box));
    m_ui.State().wheelScroll = 1;
    m_ui.State().wheelScrollBox = 78;
    EXPECT_TRUE(m_link.GetWheelTarget(box));
    EXPECT_EQ(box, 78u);
}

// The password typed on the login screen is wiped when the screen is left, not when it opens again; the user
// name stays.
class LoginScreenExit : public UIEventTest {
protected:
    void SetUp() override {
        // This is set before the base SetUp, which reads it when building the fixture.
        m_menu = true;
        UIEventTest::SetUp();
        auto* entry = new MVL_ServerName;
        std::strncpy(entry->text, "127.0.0.250", sizeof entry->text - 1);   // nothing listens there
        m_game.m_loginServers.PushBack(entry);
        m_ui.ResetMenuUI();
        m_ui.OpenLoginScreen();
        // The login stores the credentials that the tests below watch.
        m_game.Login("player", "secret", 0);
        ASSERT_STREQ(m_game.Credentials().Password(), "secret");
    }
};

TEST_F(LoginScreenExit, TheWorldListWipesThePassword) {
    m_ui.OpenLoginScreen();
    EXPECT_STREQ(m_game.Credentials().Password(), "secret") << "a retry on the login screen finds it";
    m_ui.OpenWorldListScreen();
    EXPECT_STREQ(m_game.Credentials().Password(), "");
    EXPECT_STREQ(m_game.Credentials().User(), "player") << "the forum and the bug report name the player";
}

TEST_F(LoginScreenExit, TheTitleWipesThePassword) {
    m_ui.ReturnToTitle();
    EXPECT_STREQ(m_game.Credentials().Password(), "");
}

} // namespace
