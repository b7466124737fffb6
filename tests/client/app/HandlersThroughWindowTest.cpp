#include "client/app/MVL_Game.h"
#include "client/app/ProgramEntry.h"
#include "Engine/core/EngineEvent.h"
#include "gui/GUIButton.h"
#include "gui/GUIProject.h"
#include "gui/GUITextBox.h"
#include "PeerSession.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/SdlWindow.h"
#include "platform/window/VirtualKeys.h"
#include "RunMarkers.h"
#include "tests/platform/window/WindowTestSupport.h"
#include "tests/support/TempFolder.h"
#include "tools/datagen/ProjectWriter.h"
#include "tools/datagen/UIProjectWriters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace plat;

namespace {

using U = CMVL_UIEvent;

constexpr int kSubnet = 59;                  // 127.0.59.N: no other test binary uses it
constexpr uint16_t kTradeAgree = 0x700A;
constexpr uint16_t kDoAction = 0x801F;
constexpr uint32_t kTradeWindow = 136, kTradeAgreeBox = 151, kTradeAgreeButton = 155;
constexpr uint32_t kChatEntry = 946;
constexpr uint32_t kHideInterfaceCommand = 1030;

// The application object in a zone of tools/peer, as the program wires it: its main window with the real
// window procedure, its own UI controller on the datagen game project after a world entry, no in-world side
// attached. Pointer input comes as the video driver's events, keys and characters as posted window messages;
// each frame pumps the window's messages as the main loop does and steps the servers, polling the network
// client.
class HandlersThroughWindow : public testing::Test {
protected:
    void SetUp() override {
        folder.Write("FontList.dat", datagen::FontListText({{0, "DejaVu Sans"}}));
        folder.Write("game.prj", datagen::GameUIProject(800));
        ASSERT_TRUE(session.EnterZone());
        g_application = game.get();
        window = game->CreateMainWindow(MainWndProc);
        ASSERT_NE(window, nullptr);
        windowId = SDL_GetWindowID(SdlWindowOf(window));
        game->m_engineObject.InputListener().SetWindow(window);
        CMVL_Game::ScreenView view;
        view.backBufferWidth = view.screenWidth = 800;
        view.backBufferHeight = view.screenHeight = 600;
        game->SetScreenView(view);
        Ui().SetOwner(game.get());
        ASSERT_EQ(project.Load("game.prj", nullptr, nullptr, 2), 1);
        Ui().AttachProject(&project);
        Ui().ResetGameUI();
        game->m_running = true;
        game->m_inWorld = true;
        Frames(10);   // the window's start-up messages
    }
    void TearDown() override {
        g_application = nullptr;
        DestroyWindow(window);
        UnregisterClassA(kMainWindowClass);
        Ui().AttachProject(nullptr);
    }

    U& Ui() { return game->m_uiEvent; }

    // Pumps the window's messages as the main loop does, then steps the servers.
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            MSG message;
            for (int n = 0; n < 256 && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE); ++n) {
                TranslateMessage(&message);
                DispatchMessageA(&message);
            }
            session.Step();
        }
    }
    // The middle of an object, which must be what the pointer finds there. Its window comes to the front, as
    // its title bar's press brings it.
    void Middle(uint32_t id, int& x, int& y) {
        CGUIObject* object = Ui().FindObject(id);
        ASSERT_NE(object, nullptr) << id;
        if (CGUIObject* window = Window(*object)) Ui().SetWindowOrder(window->GetEventId(), 1);
        const GUIQuad& quad = object->GetVertices();
        x = static_cast<int>((quad[0].x + quad[3].x) / 2);
        y = static_cast<int>((quad[0].y + quad[3].y) / 2);
        const CGUIObject* hit = Ui().GetRoot()->HitTest(x, y);
        ASSERT_EQ(hit, object) << id << " at " << x << "," << y << " is covered by "
                               << (hit ? int64_t(hit->GetEventId()) : -1);
    }
    CGUIObject* Window(CGUIObject& object) {
        CGUIObject* window = &object;
        while (window->GetParent() && window->GetParent() != Ui().GetRoot()) window = window->GetParent();
        return window == &object ? nullptr : window;
    }
    void ClickAt(int x, int y) {
        Push({Motion(windowId, x, y), Button(windowId, true, SDL_BUTTON_LEFT, x, y),
              Button(windowId, false, SDL_BUTTON_LEFT, x, y)});
        Frames(1);
    }
    // The datagen windows are 160 by 120 pixels and list their tabs and boxes one to a row, some down past
    // their lower edge where no pointer reaches them: such an object is clicked at the window's top right
    // corner, then put back.
    void Click(uint32_t id) {
        CGUIObject* object = Ui().FindObject(id);
        ASSERT_NE(object, nullptr) << id;
        CGUIObject* window = Window(*object);
        const GUIRect o = object->GetRect();
        const GUIRect w = window ? window->GetRect() : o;
        const bool outside = o.y + o.height > w.y + w.height;
        if (outside) object->MoveTo(w.x + w.width - o.width - 2, w.y + 2);
        int x = 0, y = 0;
        Middle(id, x, y);
        ClickAt(x, y);
        if (outside) object->MoveTo(o.x, o.y);
    }
    // A place on the screen where no shown object lies.
    void EmptyPlace(int& x, int& y) {
        for (y = 599; y > 0; y -= 7)
            for (x = 799; x > 0; x -= 7)
                if (!Ui().GetRoot()->HitTest(x, y)) return;
        FAIL() << "no empty place on the screen";
    }
    int32_t Checked(uint32_t id) { return Ui().GetCheckBox(id); }
    bool Shown(uint32_t id) {
        const CGUIObject* object = Ui().FindObject(id);
        return object && object->IsShown();
    }
    // The zone messages the client sent since `from`, once every guaranteed packet up to the run's markers is in.
    std::vector<peer::MessageRecord> SentSince(size_t from) {
        EXPECT_TRUE(SendMarkersAndWait(session, from, trail)) << "the markers or a packet before them did not arrive";
        std::vector<peer::MessageRecord> out;
        const auto all = session.servers->Received().Messages();
        for (size_t i = from; i < all.size(); ++i)
            if (all[i].id != kRunMarker) out.push_back(all[i]);
        return out;
    }
    size_t MessageCount() { return session.servers->Received().MessageCount(); }
    void Command(uint32_t type, uint32_t value) {
        CZPH_EngineEvent event;
        event.type = type;
        event.arg1 = CZPH_EventArg::FromU32(value);
        event.sender = CZPH_EventSender::Console;    // typed on the console, as the player does
        game->OnConsoleCommand(&event, kEventModeSet, nullptr);
    }

    WorkFolder folder;
    std::unique_ptr<CMVL_Game> game = std::make_unique<CMVL_Game>();
    PeerSession session{kSubnet, true, &game->m_comms};
    MarkerTrail trail;
    CGUIProject project;
    HWND window = nullptr;
    uint32_t windowId = 0;
};

// The trade agree box ticks on the player's click, and the agree button sends its state.
TEST_F(HandlersThroughWindow, TheTradeAgreeBoxTicksAndTheAgreeSendsItsState) {
    Ui().ShowTradeWindow(1, 0, 0);
    ASSERT_TRUE(Shown(kTradeWindow));
    for (uint8_t expected : {1, 0}) {
        SCOPED_TRACE(expected);
        Click(kTradeAgreeBox);
        EXPECT_EQ(Checked(kTradeAgreeBox), expected);
        const size_t from = MessageCount();
        Click(kTradeAgreeButton);
        const auto sent = SentSince(from);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].id, kTradeAgree);
        ASSERT_GE(sent[0].payload.size(), 5u);
        EXPECT_EQ(sent[0].payload[4], expected) << "the flag after the own id";
    }
}

// Every check box of the game windows, clicked by the pointer: a tab group keeps the clicked tab checked
// (and its page shown), a box of its own turns once per click.
TEST_F(HandlersThroughWindow, EveryCheckBoxTakesThePlayersClick) {
    struct Group {
        const char* what;
        std::function<void()> open;
        std::vector<uint32_t> boxes;
        bool tabs;                           // one checked at a time, kept by the controller
    };
    const auto options = [this](int32_t page) { return [this, page] { Ui().ShowOptionsWindow(1, page, 0); }; };
    const auto chat = [this](int32_t layout) {
        return [this, layout] {
            Ui().ShowChatWindow(0, 0, 0);
            Ui().SetChatLayout(layout, 0);
            Ui().ShowChatWindow(1, 0, 1);
        };
    };
    const Group groups[] = {
        {"hotbar pages", [this] { Ui().ShowHotbar(1, 0, 0); }, {8, 9, 10, 11}, true},
        {"chat tabs of layout 0", chat(0), {74, 72, 73, 79, 81, 82}, true},
        {"chat tabs of layout 1", chat(1), {1041, 1043, 1042, 1044, 1045, 1046}, true},
        {"chat tabs of layout 2", chat(2), {1060, 1062, 1061, 1063, 1064, 1065}, true},
        {"inventory groups", [this] { Ui().OpenInventoryScreen(0); }, {336, 337, 338}, true},
        {"quest pages", [this] { Ui().OpenQuestScreen(); }, {625, 624, 631}, true},
        {"stash groups", [this] { Ui().ShowStashWindow(1, 0, 0); }, {133, 134, 135}, false},
        {"graphics options' own tab", options(0), {195}, true},
        {"sound options' own tab", options(1), {239}, true},
        {"interface options' own tab", options(2), {219}, true},
        {"chat options' own tab", options(3), {1123}, true},
        {"the tips' box", [this] { Ui().ShowTipWindow(1); }, {1179}, false},
    };
    for (const Group& g : groups) {
        SCOPED_TRACE(g.what);
        for (uint32_t box : g.boxes) {
            SCOPED_TRACE(box);
            g.open();
            const int32_t before = Checked(box);
            Click(box);
            EXPECT_EQ(Checked(box), g.tabs ? 1 : (before ? 0 : 1));
            if (!g.tabs) continue;
            for (uint32_t other : g.boxes) {
                if (other != box) {
                    EXPECT_EQ(Checked(other), 0) << other;
                }
            }
        }
    }
}

// A tab of another options page shows that page with its own tab checked.
TEST_F(HandlersThroughWindow, AnOptionsTabShowsItsPage) {
    const struct {
        uint32_t tab;
        int32_t page;
        uint32_t window, ownTab;
    } cases[] = {{194, 1, 233, 239}, {196, 2, 211, 219}, {210, 3, 1116, 1123}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tab);
        Ui().ShowOptionsWindow(1, 0, 0);
        Click(c.tab);
        EXPECT_EQ(Ui().State().optionsPage, c.page);
        EXPECT_TRUE(Shown(c.window));
        EXPECT_EQ(Checked(c.ownTab), 1);
        EXPECT_FALSE(Shown(189));
    }
}

// One control of each window group, and the click on empty space after it runs nothing.
TEST_F(HandlersThroughWindow, ARowRunsOnceAndAClickBesideItRunsNothing) {
    const struct {
        const char* what;
        std::function<void()> open;
        uint32_t control;
        std::function<bool()> ran;
        std::function<void()> undo;
    } cases[] = {
        {"item windows: the trade window's end", [this] { Ui().ShowTradeWindow(1, 0, 0); }, 140,
         [this] { return !Shown(kTradeWindow); }, [this] { Ui().ShowTradeWindow(1, 0, 0); }},
        {"social windows: the friend list's close", [this] { Ui().ShowFriendWindow(1, 0); }, 655,
         [this] { return !Shown(654); }, [this] { Ui().ShowFriendWindow(1, 0); }},
        {"options: the close", [this] { Ui().ShowOptionsWindow(1, 0, 0); }, 193, [this] { return !Shown(189); },
         [this] { Ui().ShowOptionsWindow(1, 0, 0); }},
        {"HUD: a chat tab", [this] { Ui().ShowChatWindow(1, 0, 1); }, 72,
         [this] { return Ui().State().chatChannel == 1; }, [this] { Ui().SelectChatChannel(0, 0); }},
        {"hotbar: a page", [this] { Ui().ShowHotbar(1, 0, 0); }, 10, [this] { return Ui().State().hotbarPage == 2; },
         [this] { Ui().ShowHotbar(1, 0, 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.open();
        Click(c.control);
        EXPECT_TRUE(c.ran());
        c.undo();
        ASSERT_FALSE(c.ran());
        int x = 0, y = 0;
        EmptyPlace(x, y);
        ClickAt(x, y);
        EXPECT_FALSE(c.ran()) << "the click beside the window repeated the control";
    }
}

// With the game's hide flag on the GUI is not drawn and takes neither clicks nor keys; the world keys work.
TEST_F(HandlersThroughWindow, AHiddenInterfaceTakesNoInputAndTheWorldKeysStillWork) {
    Ui().ShowOptionsWindow(1, 0, 0);
    Ui().SetFocus(kChatEntry);
    Command(kHideInterfaceCommand, 1);
    Click(193);
    EXPECT_TRUE(Shown(189)) << "the options' close did not run";
    PostMessageA(window, WM_CHAR, 'q', 1);
    Frames(1);
    auto* entry = dynamic_cast<CGUITextBox*>(Ui().FindObject(kChatEntry));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetText(), u"") << "the focused entry box took no character";

    game->m_data.m_own.record.state = 0;
    const size_t from = MessageCount();
    PostMessageA(window, WM_KEYDOWN, 'Z', 1);
    PostMessageA(window, WM_KEYUP, 'Z', static_cast<LPARAM>(0xC0000001u));
    Frames(2);
    const auto sent = SentSince(from);
    ASSERT_EQ(sent.size(), 1u) << "the sit key";
    EXPECT_EQ(sent[0].id, kDoAction);

    Command(kHideInterfaceCommand, 0);
    Click(193);
    EXPECT_FALSE(Shown(189)) << "shown again, the interface takes the click";
}

} // namespace
