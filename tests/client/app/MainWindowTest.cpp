/*
 * Tests the main window's procedure and the main loop by posting or sending window messages and
 * pumping them as the loop does. ProbeGame records each input slot call and each frame update into
 * one ordered list, and a frame can run a test action after its entry is recorded. RecordingExit
 * records exit requests in the same way. MainWindowFixture::Start writes "setting.ini", makes the
 * game and its window, and drains the start-up messages, so every test calls Start before touching
 * game or window. SocketNoticeFixture adds a local peer server so that socket notices can be
 * pumped through the same queue.
 */
#include "HeldKey.h"

#include "client/app/MVL_Game.h"
#include "client/app/ProgramEntry.h"
#include "platform/core/Clock.h"
#include "platform/window/Input.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/VirtualKeys.h"
#include "tests/platform/window/WindowTestSupport.h"
#include "tests/support/TempFolder.h"
#include "tools/datagen/SettingIniWriter.h"
#include "tools/peer/Peer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace plat;

namespace {

using Calls = std::vector<std::string>;

// The application object with its input slots and per-frame update written down; a frame can act.
class ProbeGame : public CMVL_Game {
public:
    // Tests compare this whole list, so both the order of entries and their exact wording matter.
    Calls calls;
    std::function<void(ProbeGame&)> onFrame;

    // The update is recorded before onFrame runs, so anything the frame posts shows up after that
    // frame's "Update" entry.
    void Update(int32_t rendered) override {
        calls.push_back("Update " + std::to_string(rendered));
        if (onFrame) onFrame(*this);
    }
    // A sender other than the game's own input listener adds " ?", so a wrong sender breaks the
    // equality check on the list.
    void OnKeyUp(CZPH_InputListener* sender, uint32_t key) override {
        calls.push_back(std::string("KeyUp ") + std::to_string(key) + (sender == &m_engineObject.InputListener() ? "" : " ?"));
    }
    void OnKeyDown(CZPH_InputListener*, uint32_t key) override { calls.push_back("KeyDown " + std::to_string(key)); }
    void OnChar(CZPH_InputListener*, uint32_t character) override { calls.push_back("Char " + std::to_string(character)); }
};

// Holds a reference to the list, so the list must outlive this object; the fixture declares
// exitCalls before exit for this reason.
class RecordingExit final : public CMVL_ExitPort {
public:
    Calls& calls;
    explicit RecordingExit(Calls& c) : calls(c) {}
    void RequestExit(int32_t code, int32_t mode) override {
        calls.push_back("RequestExit " + std::to_string(code) + "," + std::to_string(mode));
    }
};

// The application object made in a working folder with its "setting.ini", and its main window made as
// Run's start-up makes it. The clock is driven: a logout's wait for the disconnection takes no time.
class MainWindowFixture : public ::testing::Test {
protected:
    // The settings file is written before the window is made, because the window's size and mode
    // follow it. The logout pause only advances the driven clock and counts the call, so a
    // logout's wait takes no real time.
    void Start(const datagen::EngineSettingIni& settings = {}) {
        ASSERT_TRUE(datagen::SettingIni(settings).Save(folder.Unix("setting.ini")));
        game = std::make_unique<ProbeGame>();
        game->AttachExitPort(&exit);
        game->m_logoutPause = [this](uint32_t ms) {
            clock.Advance(ms);
            ++logoutPauses;
        };
        g_application = game.get();
        window = game->CreateMainWindow(MainWndProc);
        ASSERT_NE(window, nullptr);
        // Clears the start-up messages so each test sees only the messages it posts itself.
        Drain();
    }
    // The close cases call this between their cases and gtest calls it again at the end, so it
    // must work twice. The IsWindow check skips a window that a close already destroyed, and
    // unregistering only succeeds once the window is gone.
    void TearDown() override {
        if (IsWindow(window)) DestroyWindow(window);
        UnregisterClassA(kMainWindowClass);
        Drain();
        g_application = nullptr;
        game.reset();
    }

    // Dispatches what waits, as the main loop does; the messages taken, in order (WM_QUIT included).
    Calls Drain() {
        Calls taken;
        MSG message;
        // The cap of 1000 keeps a message that reposts itself from hanging the test. WM_QUIT is
        // recorded with its exit code and then dispatched like any other message.
        for (int i = 0; i < 1000 && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE); ++i) {
            if (message.message == WM_QUIT) taken.push_back("quit " + std::to_string(message.wParam));
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        return taken;
    }
    // Peeks without removing the event; the tests read kind 0 as nothing queued.
    ClientEvent NextEvent() const {
        ClientEvent e;
        game->m_events.Peek(e.kind, e.a, e.b);
        return e;
    }

    WorkFolder folder;
    // The driven clock starts at 5000 ms and only moves when a logout pause advances it.
    DrivenClock clock{5000};
    Calls exitCalls;
    RecordingExit exit{exitCalls};
    std::unique_ptr<ProbeGame> game;
    HWND window = nullptr;
    int logoutPauses = 0;
};

TEST_F(MainWindowFixture, MadeAsTheSettingsSay) {
    datagen::EngineSettingIni settings;
    settings.width = 800;
    settings.height = 600;
    Start(settings);
    EXPECT_EQ(FindWindowA(kMainWindowClass, nullptr), window);
    char caption[64] = {};
    GetWindowTextA(window, caption, sizeof caption);
    EXPECT_STREQ(caption, "MorvaIen");
    RECT client{}, placed{};
    GetClientRect(window, &client);
    GetWindowRect(window, &placed);
    EXPECT_EQ(client.right, 800);
    EXPECT_EQ(client.bottom, 600);
    EXPECT_EQ(placed.left, 100);
    EXPECT_EQ(placed.top, 100);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(GetForegroundWindow(), window);
    // Unregistering a class fails while a window of that class still exists.
    EXPECT_EQ(UnregisterClassA(kMainWindowClass), FALSE) << "the class stays while its window lives";
}

// A window value of 0 asks for full screen; the client area still equals the configured 1024x768.
TEST_F(MainWindowFixture, FullScreenKeepsTheScreenSize) {
    datagen::EngineSettingIni settings;
    settings.window = 0;
    settings.width = 1024;
    settings.height = 768;
    Start(settings);
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 1024);
    EXPECT_EQ(client.bottom, 768);
}

struct ActivationCase {
    const char* what;
    bool running;
    WPARAM state;
    bool posted;
};

// The click case puts 1 in the high word, which is the minimized flag. The state is read from the
// low word, so this case still counts as an activation.
TEST_F(MainWindowFixture, ActivationPostsTheSoundRefreshWhileRunning) {
    Start();
    const ActivationCase cases[] = {
        {"activated while running", true, WA_ACTIVE, true},
        {"activated by a click while running", true, static_cast<WPARAM>(MAKELPARAM(WA_CLICKACTIVE, 1)), true},
        {"deactivated", true, WA_INACTIVE, false},
        {"activated during start-up", false, WA_ACTIVE, false},
    };
    for (const ActivationCase& c : cases) {
        SCOPED_TRACE(c.what);
        game->m_running = c.running;
        PostMessageA(window, WM_ACTIVATE, c.state, 0);
        Drain();
        const ClientEvent e = NextEvent();
        EXPECT_EQ(e.kind, c.posted ? 11u : 0u);
        if (c.posted) {
            EXPECT_EQ(e.a, 20u);
            EXPECT_EQ(e.b, 0u);
        }
        // Empties the queue so the next case's peek sees only the event that case produced.
        uint32_t kind, a, b;
        while (game->m_events.Count() != 0) game->m_events.Pop(kind, a, b);
    }
}

struct CloseCase {
    const char* what;
    bool inWorld;
    bool worldReady;
    bool exitPort;
    Calls calls;
    bool closed;
};

// Each case starts a fresh game and window, because a close that succeeds destroys the window. The
// exit request goes through the exit port only when the game is in the world, the world is ready
// and a port is attached. With no port, nothing happens and the window stays open.
TEST_F(MainWindowFixture, CloseStartsTheExitInTheWorldAndEndsTheProgramElsewhere) {
    const CloseCase cases[] = {
        {"in the world, ready", true, true, true, {"RequestExit 0,3"}, false},
        {"in the world, no exit routine yet", true, true, false, {}, false},
        {"while the world loads", true, false, true, {}, true},
        {"on the menus", false, true, true, {}, true},
    };
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        exitCalls.clear();
        logoutPauses = 0;
        Start();
        game->m_inWorld = c.inWorld;
        game->m_worldReady = c.worldReady;
        game->AttachExitPort(c.exitPort ? &exit : nullptr);
        PostMessageA(window, WM_CLOSE, 0, 0);
        const Calls taken = Drain();
        EXPECT_EQ(exitCalls, c.calls);
        EXPECT_EQ(IsWindow(window) == FALSE, c.closed);
        if (c.closed) {
            EXPECT_EQ(taken, Calls{"quit 0"}) << "destroyed: logged out, then the quit";
            EXPECT_EQ(logoutPauses, 6) << "the logout waited its 3000 ms for the disconnection";
        } else {
            EXPECT_EQ(taken, Calls{});
            EXPECT_EQ(logoutPauses, 0);
        }
    }
}

// While f10 is in scope the key counts as held, so only the SC_KEYMENU command yields KeyUp 121,
// the value of VK_F10.
TEST_F(MainWindowFixture, F10ReachesTheKeyUpHandlerThroughTheMenuCommand) {
    Start();
    {
        HeldKey f10(window, SDL_SCANCODE_F10, SDLK_F10);
        PostMessageA(window, WM_SYSCOMMAND, SC_KEYMENU, 0);
        PostMessageA(window, WM_SYSCOMMAND, 0xF020, 0);          // another command: not the menu key
        Drain();
        EXPECT_EQ(game->calls, Calls{"KeyUp 121"});
    }
    game->calls.clear();
    // GetAsyncKeyState clears the key's pressed-since-last-query bit, so the next menu command no
    // longer sees an F10 press.
    GetAsyncKeyState(VK_F10);                                     // forgets the press
    PostMessageA(window, WM_SYSCOMMAND, SC_KEYMENU, 0);
    Drain();
    EXPECT_EQ(game->calls, Calls{}) << "the menu key without F10 (Alt alone)";

    // The real path: F10 pressed and released becomes a system key-up, whose default handling sends the menu
    // command; the release was seen since the last query, so the handler hears it.
    const uint32_t id = SDL_GetWindowID(SdlWindowOf(window));
    for (bool down : {true, false}) {
        SDL_Event e = Key(id, down, SDL_SCANCODE_F10, SDLK_F10);
        SDL_PushEvent(&e);
    }
    Drain();
    EXPECT_EQ(game->calls, Calls{"KeyUp 121"});
}

struct ModifierCase {
    const char* what;
    WPARAM keys;
    bool alt;
    uint32_t modifiers;
};

// The result is 4 for the button, plus 1 for Shift taken from the message, plus 2 for Alt held
// now. For example, Shift with Alt gives 4+1+2=7, while Control adds nothing.
TEST_F(MainWindowFixture, DoubleClickModifiersFromShiftInTheMessageAndAltHeldNow) {
    Start();
    const ModifierCase cases[] = {
        {"the left button", MK_LBUTTON, false, 4},
        {"with Shift", MK_LBUTTON | MK_SHIFT, false, 5},
        {"with Alt", MK_LBUTTON, true, 6},
        {"with both", MK_LBUTTON | MK_SHIFT, true, 7},
        {"Control is no modifier", MK_LBUTTON | MK_CONTROL, false, 4},
    };
    for (const ModifierCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Alt is released when the optional goes out of scope at the end of each case, so it never
        // carries into the next case.
        std::optional<HeldKey> alt;
        if (c.alt) alt.emplace(window, SDL_SCANCODE_LALT, SDLK_LALT);
        EXPECT_EQ(CMVL_Game::DoubleClickModifiers(c.keys), c.modifiers);
    }
}

TEST_F(MainWindowFixture, PowerQueriesAreRefusedAndResumesAccepted) {
    Start();
    // A suspend query is denied, a resume returns 1, and any other event (0x000A here) gets the
    // default result of 0.
    EXPECT_EQ(SendMessageA(window, WM_POWERBROADCAST, PBT_APMQUERYSUSPEND, 0), BROADCAST_QUERY_DENY);
    EXPECT_EQ(SendMessageA(window, WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, 0), 1);
    EXPECT_EQ(SendMessageA(window, WM_POWERBROADCAST, 0x000A, 0), 0) << "other events: the default handling";
}

// Input only reaches the game once m_running is set. WM_IME_CHAR never shows up as a Char call,
// but WM_CHAR 'y' does, as 121.
TEST_F(MainWindowFixture, InputReachesTheGameOnlyWhileRunning) {
    Start();
    PostMessageA(window, WM_KEYDOWN, 'A', 0x001E0001);
    Drain();
    EXPECT_EQ(game->calls, Calls{}) << "during start-up";
    game->m_running = true;
    PostMessageA(window, WM_KEYDOWN, 'A', 0x001E0001);
    Drain();
    EXPECT_EQ(game->calls, Calls{"KeyDown 65"});
    game->calls.clear();
    PostMessageA(window, WM_IME_CHAR, 'x', 0);
    PostMessageA(window, WM_CHAR, 'y', 0);
    Drain();
    EXPECT_EQ(game->calls, Calls{"Char 121"}) << "the GUI's hook takes the composition's characters first";
}

TEST_F(MainWindowFixture, ButtonsTakeAndGiveBackTheCapture) {
    Start();
    // Each button-up message is one above its button-down message, so down + 1 releases the same
    // button.
    for (UINT down : {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN}) {
        SCOPED_TRACE(down);
        SendMessageA(window, down, 0, MAKELPARAM(10, 10));
        EXPECT_EQ(GetCapture(), window);
        SendMessageA(window, down + 1, 0, MAKELPARAM(10, 10));
        EXPECT_EQ(GetCapture(), nullptr);
    }
}

// Trace: the 'A' posted before the loop gives KeyDown 65, then frame 1 records Update 1 and posts
// B, C and D. All three are handled before frame 2's Update 1, which sets m_inWorld. Frame 3 is
// the engine frame (Update 0) and posts quit 7, which MainLoop returns.
TEST_F(MainWindowFixture, NoFrameWhileMessagesWait) {
    Start();
    game->m_running = true;
    int frames = 0;
    game->onFrame = [&](ProbeGame& g) {
        ++frames;
        if (frames == 1) {
            // A burst arrives during the first frame: all of it is handled before the next.
            for (WPARAM key : {'B', 'C', 'D'}) PostMessageA(window, WM_KEYDOWN, key, 0);
        } else if (frames == 2) {
            g.m_inWorld = true;
        } else {
            PostQuitMessage(7);
        }
    };
    PostMessageA(window, WM_KEYDOWN, 'A', 0);
    EXPECT_EQ(game->MainLoop(), 7u);
    // The menus' frame is the game's update with 1; the world's is the engine frame, which calls the update
    // itself (0 here: the engine has no device).
    EXPECT_EQ(game->calls, (Calls{"KeyDown 65", "Update 1", "KeyDown 66", "KeyDown 67", "KeyDown 68", "Update 1",
                                 "Update 0"}));
}

// The socket notices of a log-in request to the servers, pumped the way the main loop pumps them.
class SocketNoticeFixture : public MainWindowFixture {
protected:
    static constexpr const char* kAddress = "127.0.36.1";

    // The peer starts before Start makes the window and stops after TearDown, so it lasts across
    // the test's restarts.
    SocketNoticeFixture() {
        peer::PeerConfig config;
        config.address = kAddress;
        servers = std::make_unique<peer::Peer>(config);
        servers->Start();
    }
    ~SocketNoticeFixture() override { servers->Stop(); }
    // Pumps until the servers hold a whole request or the bound runs out.
    bool RequestArrives(int bound) {
        for (int i = 0; i < bound; ++i) {
            Drain();
            for (const peer::RequestRecord& r : servers->Received().Requests())
                if (r.complete) return true;
            Sleep(1);
        }
        return false;
    }
    std::unique_ptr<peer::Peer> servers;
};

// The case that is not running only waits 300 rounds, because it expects no request; each case
// stops the network client before the next restart.
TEST_F(SocketNoticeFixture, ReachTheNetworkClientOnlyWhileRunning) {
    for (bool running : {false, true}) {
        SCOPED_TRACE(running ? "running" : "during start-up");
        TearDown();
        Start();
        game->m_running = running;
        game->m_comms.SetLocalAddress(kAddress);
        game->m_comms.Init(window);
        ASSERT_GE(game->m_comms.Login(kAddress, "hero", "hash"), 0);
        // The request leaves only once the connection's notice reached the network client.
        EXPECT_EQ(RequestArrives(running ? 4000 : 300), running);
        game->m_comms.Stop();
    }
}

}  // namespace
