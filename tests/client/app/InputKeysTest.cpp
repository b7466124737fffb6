/*
 * Drives the game's key-release handler (OnKeyUp) and character handler (OnChar) through the input
 * fixture and compares three outputs per case: the calls recorded on the input ports, the send
 * traces on the console, and the client events in the queue. Most tests are tables of KeyCase rows
 * run through Check. Check holds Shift in the fixture's key state only for the one release, then
 * drains all three outputs, so each row sees only its own effects. The game object is shared by
 * every row of a test, so state one row leaves (a window shown, the camera switched) is what the
 * next row starts from, and the order of rows is part of what is tested.
 */
#include "InputFixture.h"

#include "client/app/ProgramEntry.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/Window.h"

using namespace plat;

namespace {

using Calls = std::vector<std::string>;
// Forwards to the recorder's own formatter so that expected lines are built exactly as recorded
// lines are, with the same argument formatting.
template <class... Args>
std::string L(const char* name, Args... args) {
    return RecordingInputPorts::Line(name, args...);
}
// Takes the first list by value and appends to that copy, so callers can pass a literal;
// Then({"5,0,0"}, {"7,0,0"}) gives {"5,0,0", "7,0,0"}.
Calls Then(Calls first, const Calls& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// One table row: the key released, whether Shift is down for it, and the three expected outputs,
// each empty when the key should produce nothing there.
struct KeyCase {
    const char* what;
    int32_t key;
    bool shift;
    Calls calls;                         // on the ports
    Calls sent;                          // requests, by their send traces
    Calls events;                        // client events posted beside {5, 0, 0}
};

class InputKeys : public InputTest {
protected:
    // The key-state reader returns 0x8000 only for keys in the held set, so inserting VK_SHIFT
    // makes Shift read as down during OnKeyUp; it is erased afterwards in every case, so no Shift
    // state leaks into the next row.
    void Release(int32_t key, bool shift = false) {
        if (shift) held.insert(VK_SHIFT);
        game->OnKeyUp(&Engine().InputListener(), static_cast<uint32_t>(key));
        held.erase(VK_SHIFT);
    }
    // Sent() and Events() both empty what they read, so running rows back to back keeps their
    // outputs apart.
    void Check(const KeyCase& c) {
        SCOPED_TRACE(c.what);
        Release(c.key, c.shift);
        EXPECT_EQ(ports.Take(), c.calls);
        EXPECT_EQ(Sent(), c.sent);
        // Every release that reaches the handler's normal path posts {5, 0, 0} before anything the
        // key itself posts, which is why it leads each expected list.
        EXPECT_EQ(Events(), Then({"5,0,0"}, c.events));
    }
};

TEST_F(InputKeys, EachDefaultBindingWithoutShift) {
    // A nonzero selected target is set before the rows, so the Ctrl row has a target to follow and
    // attack.
    game->m_data.m_stateWords[CMVL_Data::kSelectedTarget] = 0x30000005;
    // Rows depend on one another: the second M row expects no calls because it only undoes the
    // first, and the digit rows show 1 to 9 going to slots 0 to 8 and 0 going to slot 9.
    const KeyCase cases[] = {
        {"arrow keys are polled by the movement", VK_LEFT, false, {}, {}, {}},
        {"Insert cancels the composition", VK_INSERT, false, {L("CancelComposition")}, {}, {}},
        {"the slash key starts the chat line", VK_OEM_2, false, {L("TypeCharacter", 946, 47, 0), L("SetFocus", 946)}, {}, {}},
        {"M switches the camera mode", 'M', false, {}, {}, {}},
        {"M again switches it back", 'M', false, {}, {}, {}},
        {"Tab needs the free camera or mouse-look", VK_TAB, false, {}, {}, {}},
        {"G: the large map", 'G', false, {L("ShowWindow", UI::kLargeMap, 1)}, {}, {}},
        {"Ctrl with a target follows to attack", VK_CONTROL, false, {L("FollowTarget", 1), L("AttackTarget", 1)}, {}, {}},
        {"V: run or walk", 'V', false, {}, {"CLIENT:: Sent new movement speed, MODE=1"}, {}},
        {"C: character screen", 'C', false, {L("ToggleScreen", UI::kCharacterScreen)}, {}, {}},
        {"I: inventory", 'I', false, {L("ToggleScreen", UI::kInventoryScreen)}, {}, {}},
        {"K: skills", 'K', false, {L("ToggleScreen", UI::kSkillScreen)}, {}, {}},
        {"T: stances", 'T', false, {L("ToggleScreen", UI::kStanceScreen)}, {}, {}},
        {"P: powers", 'P', false, {L("ToggleScreen", UI::kPowerScreen)}, {}, {}},
        {"N: the small party window without the flag", 'N', false, {L("TogglePartyScreen", 0)}, {}, {}},
        {"B asks for the brother list", 'B', false, {}, {"CLIENT:: Sent request for brother list"}, {}},
        {"L asks for the guild list", 'L', false, {}, {"CLIENT:: Sent request guild/ally list, IDX=0"}, {}},
        {"O: options", 'O', false, {L("ToggleScreen", UI::kOptionsScreen)}, {}, {}},
        {"Q: quest journal", 'Q', false, {L("ToggleScreen", UI::kQuestScreen)}, {}, {}},
        {"F12: screenshot with the interface", VK_F12, false, {}, {}, {"7,0,0"}},
        {"F5: last attacker", VK_F5, false, {L("ReselectLastTarget")}, {}, {}},
        {"F6: nearest player", VK_F6, false, {L("CycleTarget", 1)}, {}, {}},
        {"F7: nearest non-player", VK_F7, false, {L("CycleTarget", 2)}, {}, {}},
        {"F8: nearest object without a container", VK_F8, false, {L("CycleTarget", 3)}, {}, {}},
        {"F9: nearest friendly", VK_F9, false, {L("CycleTarget", 4)}, {}, {}},
        {"F10: nearest hostile", VK_F10, false, {L("CycleTarget", 5)}, {}, {}},
        {"R: automatic run", 'R', false, {}, {}, {}},
        {"F: face the target", 'F', false, {L("FaceTarget")}, {}, {}},
        {"1: first slot", '1', false, {L("UseActionSlot", 0)}, {}, {}},
        {"9: ninth slot", '9', false, {L("UseActionSlot", 8)}, {}, {}},
        {"0: tenth slot", '0', false, {L("UseActionSlot", 9)}, {}, {}},
        {"F1: hotbar page 0", VK_F1, false, {L("ShowHotbarPage", 0), L("RefreshActionBar")}, {}, {}},
        {"F4: hotbar page 3", VK_F4, false, {L("ShowHotbarPage", 3), L("RefreshActionBar")}, {}, {}},
        {"Z: sit down while standing", 'Z', false, {}, {"CLIENT:: Sent request to do action, ID=1"}, {}},
        {"E: next stance", 'E', false, {}, {"CLIENT:: Sent request for next stance"}, {}},
        {"an unbound key", 'X', false, {}, {}, {}},
    };
    // Rows run in table order on one game, never reset between them.
    for (const KeyCase& c : cases) Check(c);
}

// The F2 and F6 rows each appear twice; the second press finds the window the first one showed and
// hides it, so moving either row would change what is expected.
TEST_F(InputKeys, EachShiftRowAndTheKeysShiftLeavesAlone) {
    const KeyCase cases[] = {
        {"arrow keys", VK_UP, true, {}, {}, {}},
        {"F1: the saved stub window", VK_F1, true, {L("ShowWindow", UI::kStubSaved, 1)}, {}, {}},
        {"F2: the hotbar, then its icons", VK_F2, true, {L("ShowWindow", UI::kHotbar, 1), L("RefreshActionBar")}, {}, {}},
        {"F2 again hides it", VK_F2, true, {L("ShowWindow", UI::kHotbar, 0), L("RefreshActionBar")}, {}, {}},
        {"F3: the connection indicator", VK_F3, true, {L("ShowWindow", UI::kPingIndicator, 1)}, {}, {}},
        {"F4: the mini-map", VK_F4, true, {L("ShowWindow", UI::kMiniMap, 1)}, {}, {}},
        {"F5: the message window", VK_F5, true, {L("ShowWindow", UI::kMessageWindow, 1)}, {}, {}},
        {"F6: the chat window on its tab", VK_F6, true, {L("ShowWindow", UI::kChatWindow, 1), L("ShowChatTab", 0)}, {}, {}},
        {"F6 again hides it", VK_F6, true, {L("ShowWindow", UI::kChatWindow, 0)}, {}, {}},
        {"F: follow the target", 'F', true, {L("FollowTarget", 0)}, {}, {}},
        {"F12: screenshot without the interface", VK_F12, true, {}, {}, {"7,1,0"}},
        {"Ctrl without a target", VK_CONTROL, true, {L("AttackTarget", 0)}, {}, {}},
        {"G is a plain binding only", 'G', true, {}, {}, {}},
        {"F7 is a plain binding only", VK_F7, true, {}, {}, {}},
    };
    for (const KeyCase& c : cases) Check(c);
}

// Each row sets the camera mode, mouse-look, the selected target and whether following starts,
// then checks which of follow and attack the release calls.
TEST_F(InputKeys, TheCameraDecidesHowAttackAndTheViewKeysAct) {
    struct Case {
        const char* what;
        int32_t follow, mouseLook;
        uint32_t target;
        bool followStarts;
        int32_t key;
        bool shift;
        Calls calls;
    };
    // Traced examples: with the follow camera and a target but following refused, only
    // FollowTarget is called and no attack follows; with the free camera and Shift, only
    // AttackTarget(1) is called. The last row leaves state that the checks after the loop read.
    const Case cases[] = {
        {"follow camera, no target", 1, 0, 0, true, VK_CONTROL, false, {L("AttackTarget", 0)}},
        {"follow camera, following refused", 1, 0, 7, false, VK_CONTROL, false, {L("FollowTarget", 1)}},
        {"free camera", 0, 0, 7, true, VK_CONTROL, false, {L("AttackTarget", 0)}},
        {"mouse-look", 1, 1, 7, true, VK_CONTROL, false, {L("AttackTarget", 0)}},
        {"Shift, free camera", 0, 0, 7, true, VK_CONTROL, true, {L("AttackTarget", 1)}},
        {"Shift, follow camera with a target", 1, 0, 7, true, VK_CONTROL, true, {L("FollowTarget", 1), L("AttackTarget", 1)}},
        {"Tab with the free camera", 0, 0, 0, true, VK_TAB, false, {}},
    };
    // Every field of the row is written before the release, so no row depends on the camera state
    // left by the row before it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game->m_control.followCamera = c.follow;
        game->m_control.mouseLook = c.mouseLook;
        game->m_data.m_stateWords[CMVL_Data::kSelectedTarget] = c.target;
        ports.followStarts = c.followStarts;
        Release(c.key, c.shift);
        EXPECT_EQ(ports.Take(), c.calls);
    }
    // Tab with the free camera: the follow camera comes back on, the orbit with it, and mouse-look is set.
    EXPECT_EQ(game->m_control.followCamera, 1);
    // Mouse-look is now on, which is what lets the next Tab switch the follow camera off again.
    EXPECT_EQ(game->m_control.mouseLook, 1);
    EXPECT_EQ(Engine().Camera().Flags() & CZPH_Camera::kOrbit, CZPH_Camera::kOrbit);
    // The second Tab, under mouse-look, turns the follow camera back off.
    Release(VK_TAB);
    EXPECT_EQ(game->m_control.followCamera, 0) << "mouse-look lets Tab switch it back";

    // With a button held, a drag or a pending double click M and Tab do nothing.
    game->m_input.leftHeld = 1;
    // With the left button held, neither key produces a port call and the follow camera stays off.
    Release('M');
    Release(VK_TAB);
    EXPECT_EQ(ports.Take(), Calls{});
    EXPECT_EQ(game->m_control.followCamera, 0);
    // The button is released again so the text-entry checks below are not blocked by it.
    game->m_input.leftHeld = 0;

    // A text entry with the focus: M and Tab switch the follow camera off (the GUI does not take them).
    game->m_control.followCamera = 1;
    // The focused entry first gets M as a control key, then the follow camera goes off and the
    // orbit flag on the camera is cleared with it.
    ports.textEntryFocused = 1;
    Release('M');
    EXPECT_EQ(ports.Take(), Calls{L("OnControlKey", 'M', 0)});
    EXPECT_EQ(game->m_control.followCamera, 0);
    EXPECT_EQ(Engine().Camera().Flags() & CZPH_Camera::kOrbit, 0u);
}

// Rebinding keys so two actions share one key shows that the handler checks actions in a fixed
// order and stops at the first match.
TEST_F(InputKeys, WhenTwoActionsShareAKeyOnlyTheFirstRuns) {
    // The key bindings are fields the handler reads on each release, so writing them here takes
    // effect at once.
    game->m_data.m_keys.GameMap = 'C';            // before CharacterScreen
    game->m_data.m_keys.ScreenShot = VK_F5;       // before TargetLastAttacker
    game->m_data.m_keys.ActivateSlot1 = 'R';      // after AutoRunToggle
    Check({"GameMap over CharacterScreen", 'C', false, {L("ShowWindow", UI::kLargeMap, 1)}, {}, {}});
    Check({"ScreenShot over TargetLastAttacker", VK_F5, false, {}, {}, {"7,0,0"}});
    Check({"AutoRunToggle over ActivateSlot1", 'R', false, {}, {}, {}});
    // The run flag, together with the lack of a UseActionSlot call, shows that R went to the
    // auto-run action and not to the slot.
    EXPECT_TRUE(game->m_worldEntry.autoRun);
    game->m_data.m_keys.FaceTarget = VK_F2;       // Shift's F2 row comes before FaceTarget's
    // Shift's fixed F-key rows are checked before the configurable bindings, so Shift+F2 shows the
    // hotbar and FaceTarget is not called.
    Check({"Shift's fixed rows first", VK_F2, true, {L("ShowWindow", UI::kHotbar, 1), L("RefreshActionBar")}, {}, {}});
}

// The same key gives a different result depending on which windows are open, the own character's
// flags and state, and the chat prompt.
TEST_F(InputKeys, ARowsKeyDependsOnTheWorldAroundIt) {
    // Each assignment replaces the whole set of open windows, so only the windows listed are open
    // for the row that follows.
    ports.openWindows = {UI::kContainer};
    Check({"F8 with a container whose take-all is not allowed", VK_F8, false, {L("CycleTarget", 3)}, {}, {}});
    // With the container open, F8 changes from cycling targets to taking everything only once
    // take-all is allowed.
    ports.takeAllAllowed = true;
    Check({"F8 takes all from the open container", VK_F8, false, {L("TakeAllFromContainer")}, {}, {}});

    ports.openWindows = {UI::kBrotherWindow};
    Check({"B hides the open brother window", 'B', false, {L("ShowWindow", UI::kBrotherWindow, 0)}, {}, {}});
    ports.openWindows = {UI::kClanWindow, UI::kGuildMember};
    Check({"L hides the clan pages shown", 'L', false,
           {L("ShowWindow", UI::kClanWindow, 0), L("ShowWindow", UI::kGuildMember, 0)}, {}, {}});
    ports.openWindows = {UI::kClanInfo};
    Check({"L hides the clan information", 'L', false, {L("ShowWindow", UI::kClanInfo, 0)}, {}, {}});

    // With this bit set in the character flags, N passes 1 to the party screen instead of 0.
    game->m_data.m_own.characterFlags = 0x10;
    Check({"N opens the party screen with the flag", 'N', false, {L("TogglePartyScreen", 1)}, {}, {}});
    // The own record's state picks Z's request: 2 sends action 2, while state 1 below sends
    // nothing at all.
    game->m_data.m_own.record.state = 2;
    Check({"Z stands up when seated", 'Z', false, {}, {"CLIENT:: Sent request to do action, ID=2"}, {}});
    game->m_data.m_own.record.state = 1;
    Check({"Z does nothing when dead", 'Z', false, {}, {}, {}});

    // With the chat prompt active, the slash key first deactivates it, then types the slash into
    // the same field as before.
    ports.chatInputActive = true;
    Check({"the slash key takes the prompt away first", VK_OEM_2, false,
           {L("ActivateChatInput", 0), L("TypeCharacter", 946, 47, 0), L("SetFocus", 946)}, {}, {}});
    // Once the interface is hidden, neither the slash key nor Insert produces any call.
    ports.interfaceHidden = 1;
    Check({"the slash key with the interface hidden", VK_OEM_2, false, {}, {}, {}});
    Check({"Insert with the interface hidden", VK_INSERT, false, {}, {}, {}});
}

// A focused text entry swallows Backspace, Tab, Enter and Escape entirely, yet Insert still
// cancels the composition.
TEST_F(InputKeys, AnActiveTextEntryTakesTheKeysFirst) {
    ports.textEntryFocused = 1;
    for (int32_t key : {VK_BACK, VK_TAB, VK_RETURN, VK_ESCAPE})
        Check({"an editing key stops", key, false, {}, {}, {}});
    Check({"Insert cancels the composition", VK_INSERT, false, {L("CancelComposition")}, {}, {}});
    // guiTakes decides whether the GUI consumes the control key; when it does not, G carries on to
    // the large map after OnControlKey.
    ports.guiTakes = 1;
    Check({"the entry box takes G", 'G', false, {L("OnControlKey", 'G', 0)}, {}, {}});
    ports.guiTakes = 0;
    Check({"G the box leaves goes on to the map", 'G', false,
           {L("OnControlKey", 'G', 0), L("ShowWindow", UI::kLargeMap, 1)}, {}, {}});
    // With the interface hidden the GUI is skipped, but V still changes the movement speed.
    ports.interfaceHidden = 1;
    Check({"with the interface hidden the GUI is not asked", 'V', false, {},
           {"CLIENT:: Sent new movement speed, MODE=1"}, {}});
}

TEST_F(InputKeys, BlockedKeysTheConsoleAndTheCameraCommandStopEarly) {
    // BlockGameKeys returns 0 and sets the block flag, which stays set until the test clears it
    // below.
    EXPECT_EQ(game->BlockGameKeys(), 0);
    EXPECT_EQ(game->m_input.keyBlock, 1);
    // A release while keys are blocked makes no port call; the block's own event comes first, then
    // the release's clearing one.
    Release('V');
    EXPECT_EQ(ports.Take(), Calls{});
    EXPECT_EQ(Events(), (Calls{"5,1,0", "5,0,0"})) << "the block, then the release's clearing one frame later";
    game->m_input.keyBlock = 0;

    // With the Console setting on, the accent character opens the console in mode 2, and in that
    // mode a released key is swallowed.
    game->m_data.m_settings.Console = 1;
    game->OnChar(&Engine().InputListener(), '`');
    EXPECT_EQ(Engine().ConsoleMode(), 2);
    Check({"the open console takes every key", 'V', false, {}, {}, {}});
    // The console mode is left at 2 here; clearing the setting alone is enough to let V run again.
    game->m_data.m_settings.Console = 0;
    Check({"without the Console setting the keys run", 'V', false, {}, {"CLIENT:: Sent new movement speed, MODE=1"}, {}});

    // With a camera command in progress the release stops before posting even {5, 0, 0}, so Check,
    // which always expects that event, cannot be used here.
    game->m_control.cameraCommand = 1;
    Release('V');
    EXPECT_EQ(ports.Take(), Calls{});
    EXPECT_EQ(Events(), Calls{}) << "nothing is posted either";
}

// Outside the ready world a key only highlights and shows a system string; off-world, only Insert
// does anything, and only once a menu screen is up.
TEST_F(InputKeys, OutsideTheReadyWorld) {
    game->m_worldReady = false;
    Check({"world not ready", 'V', false,
           {L("HighlightObject", 0, 1, 5000, 0), L("ShowSystemString", 130, CMVL_Game::kSystemColour)}, {}, {}});
    game->m_inWorld = false;
    ports.uiState = 0x1001;
    Check({"a menu screen: Insert cancels the composition", VK_INSERT, false, {L("CancelComposition")}, {}, {}});
    Check({"a menu screen: nothing else", 'V', false, {}, {}, {}});
    ports.uiState = 0;
    Check({"before the first screen", VK_INSERT, false, {}, {}, {}});
}

// IsKeyDown reports a key as down only when the key-state reader says so and the game's main
// window has the focus.
TEST_F(InputKeys, AKeyIsDownOnlyWhileTheMainWindowHasTheFocus) {
    held.insert('W');
    EXPECT_EQ(game->IsKeyDown('W'), 0) << "no main window yet";
    WNDCLASSA wc;
    // A window procedure that only defers to the default one, so the windows made here handle no
    // game messages.
    wc.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT { return DefWindowProcA(w, m, wp, lp); };
    wc.lpszClassName = "input focus test";
    RegisterClassA(&wc);
    HWND main = game->CreateMainWindow(wc.lpfnWndProc);
    HWND other = CreateWindowExA(0, "input focus test", "other", WS_POPUP, 0, 0, 100, 100);
    ASSERT_NE(main, nullptr);
    ASSERT_NE(other, nullptr);
    // Moving the focus between the two windows is all that changes between the checks below; the
    // held set stays the same.
    SetFocus(other);
    EXPECT_EQ(game->IsKeyDown('W'), 0) << "another window has the focus";
    SetFocus(main);
    EXPECT_EQ(game->IsKeyDown('W'), 1);
    // S was never put in the held set, so it reads as up even while the main window has the focus.
    EXPECT_EQ(game->IsKeyDown('S'), 0);
    DestroyWindow(other);
    DestroyWindow(main);
    UnregisterClassA("input focus test");
    UnregisterClassA(kMainWindowClass);
    MSG msg;
    // Drains up to 100 leftover messages from the destroyed windows so later tests do not receive
    // them.
    for (int i = 0; i < 100 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {}
}

// ---- typed characters ------------------------------------------------------------------------------------

class InputChars : public InputKeys {
protected:
    // Sends one character through OnChar and returns only the port calls made since the last take.
    Calls Type(uint32_t character) {
        game->OnChar(&Engine().InputListener(), character);
        return ports.Take();
    }
};

// The table tracks the console mode after each character: backtick opens and closes it, tilde
// steps it to mode 1, where letters reach the GUI again.
TEST_F(InputChars, TheConsoleKeysCycleTheConsoleAndSwallowWhatItTakes) {
    game->m_data.m_settings.Console = 1;
    struct Case {
        const char* what;
        uint32_t character;
        int32_t mode;
        Calls calls;
    };
    const Case cases[] = {
        {"` opens the console", '`', 2, {}},
        {"a letter goes to the console line", 'a', 2, {}},
        {"~ steps it to the faint console", '~', 1, {}},
        {"in mode 1 a letter is the GUI's", 'b', 1, {L("OnCharacter", 'b', 1)}},
        {"` closes it", '`', 0, {}},
        {"a letter with the console closed", 'c', 0, {L("OnCharacter", 'c', 1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Type(c.character), c.calls);
        EXPECT_EQ(Engine().ConsoleMode(), c.mode);
    }
    game->m_data.m_settings.Console = 0;
    // With the setting off, the accent is passed to the GUI as ordinary text and the mode stays at
    // 0.
    EXPECT_EQ(Type('`'), Calls{L("OnCharacter", '`', 1)}) << "without the setting the accent is text";
    EXPECT_EQ(Engine().ConsoleMode(), 0);
}

// Every Enter first reaches the GUI as control key 13; only when the GUI leaves it and keys and
// world allow does it start a tell.
TEST_F(InputChars, TheGuiFirstThenEnterStartsTheChatLine) {
    EXPECT_EQ(Type(8), (Calls{L("OnControlKey", 8, 1)}));
    ports.guiTakes = 1;
    EXPECT_EQ(Type(13), (Calls{L("OnControlKey", 13, 1)})) << "taken by the GUI";
    ports.guiTakes = 0;
    EXPECT_EQ(Type(13), (Calls{L("OnControlKey", 13, 1), L("StartTellToSelectedName"), L("SetFocus", 946)}))
        << "no prompt shown: the line as it stands";
    ports.chatInputActive = true;
    EXPECT_EQ(Type(13), (Calls{L("OnControlKey", 13, 1), L("ActivateChatInput", 0), L("StartTellToSelectedName"),
                               L("SetFocus", 946)}))
        << "the prompt goes";
    ports.broadcast = true;
    Calls broadcast{L("OnControlKey", 13, 1), L("ActivateChatInput", 0), L("StartTellToSelectedName")};
    // The list already holds three lines before the loop, so only the first pushed character, the
    // slash, is typed with the flag 1 and every later character with 0.
    for (char c : std::string("/gm broadcast ")) broadcast.push_back(L("TypeCharacter", 946, c, broadcast.size() == 3 ? 1 : 0));
    broadcast.push_back(L("SetFocus", 946));
    EXPECT_EQ(Type(13), broadcast) << "a game master's broadcast line";
    // Once a tell has been typed, Enter no longer types the broadcast line; it goes back to the
    // plain tell sequence.
    ports.tellTyped = true;
    EXPECT_EQ(Type(13), (Calls{L("OnControlKey", 13, 1), L("ActivateChatInput", 0), L("StartTellToSelectedName"),
                               L("SetFocus", 946)}));

    // Blocked keys and a world that is not ready both stop Enter right after the GUI has seen it.
    game->m_input.keyBlock = 1;
    EXPECT_EQ(Type(13), (Calls{L("OnControlKey", 13, 1)})) << "blocked keys";
    game->m_input.keyBlock = 0;
    game->m_worldReady = false;
    EXPECT_EQ(Type(13), (Calls{L("OnControlKey", 13, 1)})) << "world not ready";
    ports.interfaceHidden = 1;
    EXPECT_EQ(Type('x'), (Calls{L("OnCharacter", 'x', 1)})) << "the reduced interface still takes characters";
    // Hiding the whole interface removes even the GUI's character call, unlike the reduced
    // interface above.
    game->m_hideInterface = true;
    EXPECT_EQ(Type('x'), Calls{}) << "a hidden interface is not asked";
}

// Escape closes at most one window, the first open one in the handler's order; with nothing open
// it closes the screen only on a game screen and does nothing in the world view or on a menu
// screen.
TEST_F(InputChars, EscClosesTheFirstOpenWindowInItsOrder) {
    struct Case {
        const char* what;
        std::set<int32_t> open;
        uint32_t state;
        Calls calls;
    };
    const Case cases[] = {
        {"the auction before the options", {UI::kOptions, UI::kAuction}, 0x2000, {L("ShowWindow", UI::kAuction, 0)}},
        {"the popup menu first", {UI::kPopupMenu, UI::kQuantityDialog}, 0x2000, {L("ShowWindow", UI::kPopupMenu, 0)}},
        {"an open container through the loot window's close", {UI::kContainer, UI::kBrotherWindow}, 0x2000,
         {L("CloseLootWindow")}},
        {"the party window before the filter", {UI::kPartyWindow, UI::kFilterWindow}, 0x2000,
         {L("ShowWindow", UI::kPartyWindow, 0)}},
        {"the filter window cancels its settings", {UI::kFilterWindow}, 0x2000, {L("CancelFilterSettings")}},
        {"nothing open on a game screen", {}, 0x2003, {L("CloseScreen")}},
        {"nothing open in the world view", {}, 0x2000, {}},
        {"windows the key does not close", {UI::kHotbar, UI::kChatWindow}, 0x2000, {}},
        {"a menu screen", {UI::kAuction}, 0x1001, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ports.openWindows = c.open;
        ports.uiState = c.state;
        // Every Escape reaches the GUI as control key 27 first, and the row's expected calls
        // follow it.
        EXPECT_EQ(Type(27), Then({L("OnControlKey", 27, 1)}, c.calls));
    }
}

} // namespace
