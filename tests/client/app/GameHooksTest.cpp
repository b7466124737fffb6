// The engine's hooks into the game: the client's console commands and the load progress.
#include "FrameRig.h"

#include "platform/core/Clock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Only the console sender makes the game run a command, as KeyEventsRunNoCommand shows for the
// other senders, so every case built here is console-sent with n as its integer argument.
CZPH_EngineEvent Command(uint32_t type, uint32_t n)
{
    CZPH_EngineEvent event;
    event.type = type;
    event.arg1 = CZPH_EventArg::FromU32(n);
    event.sender = CZPH_EventSender::Console;
    return event;
}

TEST(GameHooks, ConsoleCommands)
{
    struct Case { const char* what; uint32_t type; uint32_t n; uint32_t uiState; bool ownModel; Lines out; };
    // Receive log takes 2 but not 3, and send log takes 1 but not 5. For the UDP ports, 56544
    // (65535 - 8991) is the largest n taken, 56545 is reported as past 65535, and n 0 gets the
    // before-login warning even on the title screen. Type 1032 and the engine's 1035 print nothing
    // here.
    const Case cases[] = {
        {"receive log 2", 1024, 2, 0x1000, true, {"console: CLIENT:: RECV LOG output set to 2 "}},
        {"receive log 3", 1024, 3, 0x1000, true, {"console: Invalid parameter! "}},
        {"send log 1", 1025, 1, 0x1000, true, {"console: CLIENT:: SEND LOG output set to 1 "}},
        {"send log 5", 1025, 5, 0x1000, true, {"console: Invalid parameter! "}},
        {"position", 1026, 0, 0x2000, true, {"console: CLIENT:: X=10.50 Y=-2.25 Z=300.00 "}},
        {"position without a model", 1026, 0, 0x2000, false,
         {"console: CLIENT:: No avatar model currently loaded! "}},
        {"version", 1028, 0, 0x1000, true, {"console: CLIENT:: MorvaIen ( ) 1.0.7 "}},
        {"id filter", 1029, 77, 0x2000, true, {"console: CLIENT:: ID filter set to 77 "}},
        {"hide interface", 1030, 5, 0x2000, true, {"console: CLIENT:: Hide interface flag is now 1 "}},
        {"show interface", 1030, 0, 0x2000, true, {"console: CLIENT:: Hide interface flag is now 0 "}},
        {"echo", 1031, 0, 0x2000, true, {"console: CLIENT:: Sending echo ", "sent: A00C class 7, 0 bytes"}},
        {"nothing", 1032, 9, 0x2000, true, {}},
        {"udp ports on the title", 1034, 1, 0x1000, true, {}},
        {"the highest udp ports", 1034, 65535 - 8991, 0x1000, true, {}},
        {"udp ports past 65535", 1034, 65535 - 8990, 0x1000, true, {"console: Invalid parameter! "}},
        {"udp ports 0", 1034, 0, 0x1000, true, {"console: Warning: can only set UDP ports before login "}},
        {"udp ports after login", 1034, 1, 0x1001, true,
         {"console: Warning: can only set UDP ports before login "}},
        {"a command of the engine", 1035, 1, 0x1000, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case builds its own clock and rig, so flags or lines left by one command cannot
        // reach the next case.
        plat::DrivenClock clock(1000);
        FrameRig rig;
        std::strcpy(rig.game->m_versionText, "1.0.7");
        // The frame port's state chooses between title (0x1000), after login (0x1001) and world
        // (0x2000), and ownModel decides whether the position command finds a model.
        rig.frame.uiState = c.uiState;
        rig.frame.ownModel = c.ownModel;
        CZPH_EngineEvent event = Command(c.type, c.n);
        rig.game->OnConsoleCommand(&event, kEventModeSet, nullptr);
        EXPECT_EQ(rig.Take(), c.out);
    }

    // After the table, one rig checks the game's state rather than its output: the hide flag set
    // by n 1, and the receive level left at 0 by the rejected 3.
    plat::DrivenClock clock(1000);
    FrameRig rig;
    CMVL_Game& game = *rig.game;
    CZPH_EngineEvent hide = Command(1030, 1);
    game.OnConsoleCommand(&hide, kEventModeSet, nullptr);
    EXPECT_TRUE(game.m_hideInterface);
    CZPH_EngineEvent level = Command(1024, 3);
    game.OnConsoleCommand(&level, kEventModeSet, nullptr);
    EXPECT_EQ(game.GetRecvLogLevel(), 0u) << "an invalid level changes nothing";
    CZPH_EngineEvent teleport;
    teleport.type = 1027;
    teleport.sender = CZPH_EventSender::Console;
    teleport.arg1 = CZPH_EventArg::FromFloat(1.5f);
    teleport.arg2 = CZPH_EventArg::FromFloat(-20.0f);
    teleport.arg3 = CZPH_EventArg::FromFloat(300.0f);
    // Clears the lines the two earlier commands left, so only the teleport's own answer is
    // compared.
    rig.Take();
    game.OnConsoleCommand(&teleport, kEventModeSet, nullptr);
    EXPECT_EQ(rig.Take(), Lines{"console: CLIENT:: No avatar model currently loaded! "}) << "the teleport has none to move";
}

// The game's range reaches the game from effects and animations too, with its words from a file: none of
// its commands runs unless the console sent it.
TEST(GameHooks, KeyEventsRunNoCommand)
{
    // Every type from 1024 to 1034 is sent with n 1 from each of the other senders; none may
    // print, send, set the hide flag or change the send level.
    for (CZPH_EventSender sender : {CZPH_EventSender::Program, CZPH_EventSender::Effect, CZPH_EventSender::Animation}) {
        plat::DrivenClock clock(1000);
        FrameRig rig;
        CMVL_Game& game = *rig.game;
        for (uint32_t type = 1024; type <= 1034; ++type) {
            SCOPED_TRACE(type);
            CZPH_EngineEvent event = Command(type, 1);
            event.sender = sender;
            game.OnConsoleCommand(&event, kEventModeSet, nullptr);
        }
        EXPECT_TRUE(rig.Take().empty());
        EXPECT_FALSE(game.m_hideInterface);
        EXPECT_EQ(game.GetSendLogLevel(), 0u);
    }
}

// The login server command: the first name replaced, cut to 23 characters; an empty list gets one entry.
// Without a UI port the UDP ports follow the game's own controller: only on the title screen.
TEST(GameHooks, UdpPortsFollowTheControllersScreen)
{
    for (uint32_t state : {0x1000u, 0x1001u}) {
        SCOPED_TRACE(state);
        plat::DrivenClock clock(1000);
        FrameRig rig;
        // A null first port takes away the UI port, so the game reads the state of its own
        // m_uiEvent, which the next line sets.
        rig.game->AttachFramePorts(nullptr, &rig.frame);
        rig.game->m_uiEvent.State().uiState = state;
        CZPH_EngineEvent event = Command(1034, 1);
        rig.game->OnConsoleCommand(&event, kEventModeSet, nullptr);
        EXPECT_EQ(rig.Take(), state == 0x1000 ? Lines{} : Lines{"console: Warning: can only set UDP ports before login "});
    }
}

TEST(GameHooks, LoginServerCommand)
{
    struct Case { const char* what; std::vector<std::string> before; const char* name; std::vector<std::string> after; };
    // An empty name leaves the list as it was, and the 26-letter name keeps only its first 23
    // letters.
    const Case cases[] = {
        {"replaces the first", {"alpha", "beta"}, "gamma", {"gamma", "beta"}},
        {"into an empty list", {}, "gamma", {"gamma"}},
        {"an empty name", {"alpha"}, "", {"alpha"}},
        {"cut to 23", {"alpha"}, "abcdefghijklmnopqrstuvwxyz", {"abcdefghijklmnopqrstuvw"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plat::DrivenClock clock(1000);
        FrameRig rig;
        CMVL_Game& game = *rig.game;
        // Each name is copied into a fresh MVL_ServerName and appended in order, so the first
        // entry is the one the command replaces.
        for (const std::string& name : c.before) {
            auto* entry = new MVL_ServerName;
            std::strcpy(entry->text, name.c_str());
            game.m_loginServers.PushBack(entry);
        }
        CZPH_EngineEvent event;
        event.type = 1033;
        event.sender = CZPH_EventSender::Console;
        event.arg1 = CZPH_EventArg::FromPtr(c.name);
        game.OnConsoleCommand(&event, kEventModeSet, nullptr);
        std::vector<std::string> after;
        // Reads the list with 0 for the first name and 1 for each next one, stopping at a name
        // whose first character is '\0'.
        for (const char* name = GetServerListName(game.m_loginServers, 0); name[0] != '\0';
             name = GetServerListName(game.m_loginServers, 1))
            after.push_back(name);
        EXPECT_EQ(after, c.after);
        // The command neither prints nor sends anything.
        EXPECT_TRUE(rig.Take().empty());
    }
}

// The active loading screen and the progress bar's 200-wide rect let Bar() read the right edge
// (vertex 2's x) as a fraction of the bar's width.
struct LoadRig : FrameRig {
    LoadRig() {
        game->m_loadingScreen.active = 1;
        game->m_loadingScreen.progressBar.SetRectXYWH(0, 0, 200, 10);
    }
    // The bar's right edge, as a fraction of its width.
    float Bar() const { return game->m_loadingScreen.progressBar.Vertices()[2].x / 200.0f; }
    // The percentages LOAD_PROGRESS told the zone (one byte, quick delivery), taken.
    std::vector<uint32_t> Progress() {
        // Each message sent must be 0xA027 with delivery class 1 and a single byte, and that byte
        // is collected as the percent; the sent list is cleared, so each call returns only what is
        // new.
        std::vector<uint32_t> sent;
        for (const ScriptedMessages::Sent& s : net.sent) {
            EXPECT_EQ(s.id, 0xA027);
            EXPECT_EQ(s.deliveryClass, 1);
            EXPECT_EQ(s.payload.size(), 1u);
            if (s.id == 0xA027 && s.payload.size() == 1) sent.push_back(s.payload[0]);
        }
        net.sent.clear();
        return sent;
    }
};

// A load reported in 10 steps, one call a second and one half-way through each: the server hears 0, then
// the progress at most every 3000 ms and only on a new step, then 100.
TEST(GameHooks, LoadProgressReachesTheServerSparingly)
{
    // Traced from 70000: 0 is sent at the start. Step 3.5 at 73500 is the first point more than
    // 3000 ms later, so 35 goes out there. At 76500 only 3000 ms have passed, so 70 waits for step
    // 7 at 77000.
    plat::DrivenClock clock(70000);
    LoadRig rig;
    CMVL_Game& game = *rig.game;
    game.OnLoadProgress(nullptr, 0, 0, 0.0f);
    EXPECT_FLOAT_EQ(rig.Bar(), 0.0f);
    for (int32_t step = 1; step < 10; ++step) {
        clock.Set(70000 + 1000 * step);
        game.OnLoadProgress("", step, 10, 0.0f);
        EXPECT_NEAR(rig.Bar(), step / 10.0f, 1e-5f);
        clock.Advance(500);
        game.OnLoadProgress("", step, 10, 50.0f);
        EXPECT_NEAR(rig.Bar(), (step + 0.5f) / 10.0f, 1e-5f);
    }
    clock.Advance(500);
    // Step -1 ends the load: the bar is full and 100 is sent, though only 3000 ms have passed
    // since 70 was sent.
    game.OnLoadProgress(nullptr, -1, 0, 0.0f);
    EXPECT_FLOAT_EQ(rig.Bar(), 1.0f);
    EXPECT_EQ(rig.Progress(), (std::vector<uint32_t>{0, 35, 70, 100}));
}

TEST(GameHooks, LoadProgressFraction)
{
    struct Case { const char* what; int32_t step; int32_t count; float percent; float bar; uint32_t sent; };
    // The bar is (step + percent / 100) / count, held to 0..1, and the sent byte is that times
    // 100, cut down: (2 + 0.5) / 4 = 0.625 gives 62. A zero or negative count gives 0, and (1 - 5)
    // / 10 is held to 0.
    const Case cases[] = {
        {"half of step 2 of 4", 2, 4, 50.0f, 0.625f, 62},
        {"no steps", 3, 0, 10.0f, 0.0f, 0},
        {"past the last step", 12, 10, 0.0f, 1.0f, 100},
        {"a negative step counts as a large one", -5, 10, 0.0f, 1.0f, 100},
        {"a negative count as a large one", 1, -1, 0.0f, 0.0f, 0},
        {"a negative percent", 0 + 1, 10, -500.0f, 0.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plat::DrivenClock clock(1000);
        LoadRig rig;
        // Moving the clock past 3000 ms lets each case's single call send exactly one value.
        clock.Advance(3001);
        rig.game->OnLoadProgress("", c.step, c.count, c.percent);
        EXPECT_NEAR(rig.Bar(), c.bar, 1e-5f);
        EXPECT_EQ(rig.Progress(), std::vector<uint32_t>{c.sent});
    }
}

TEST(GameHooks, NoProgressWithoutTheLoadingScreen)
{
    plat::DrivenClock clock(1000);
    FrameRig rig;
    // Without the active loading screen, no step moves the bar or reaches the server, not even the
    // ending step -1.
    for (int32_t step : {0, 3, -1}) {
        clock.Advance(5000);
        rig.game->OnLoadProgress(nullptr, step, 10, 0.0f);
    }
    EXPECT_TRUE(rig.Take().empty());
}

} // namespace
