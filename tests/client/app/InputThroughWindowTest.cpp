/*
 * Replays player input as window messages and video-driver key and focus events on the game's main
 * window, pumps them through the window procedure and the engine listener, then checks the
 * recorded port calls, send traces and client events. InputThroughWindow keeps the pointer in
 * client coordinates and moves the real cursor there before any button message; a click is a press
 * and a lift whose first two logged calls must be the GUI's offers. Bindings run from key-up
 * messages, and Shift or held keys come from HeldKey objects that stay down while they live. Table
 * rows run in order over shared state such as the camera, the selected target and the console
 * mode, on a 640 by 480 client area with the cursor starting at its centre.
 */
#include "HeldKey.h"
#include "InputFixture.h"
#include "tests/Engine/core/MathTestSupport.h"

#include "platform/window/Input.h"
#include "platform/window/VirtualKeys.h"

#include <algorithm>
#include <cstddef>
#include <optional>

using namespace plat;

namespace {

using Calls = std::vector<std::string>;
using UI = CMVL_InputUIPort;
// The ports' own line format, so expectations compare as strings.
constexpr auto L = [](const char* name, auto... args) { return RecordingInputPorts::Line(name, args...); };
// Returns first followed by second; first is taken by value so braced lists can be passed
// directly.
Calls Then(Calls first, const Calls& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

constexpr float kPi = 3.14159265f;
// WM_KEYDOWN lParam with a repeat count of 1 and the previous-state and transition bits clear.
constexpr LPARAM kKeyDownBits = 0x00000001;              // one press
// WM_KEYUP lParam: repeat count 1 with bit 30 (previous state down) and bit 31 (transition) set.
constexpr LPARAM kKeyUpBits = static_cast<LPARAM>(0xC0000001u);   // one release of a key that was down

// Input as the player gives it to the running game's main window: messages posted to the window pass the
// pump, the window procedure and the engine's input listener before they reach the handlers. The pointer is
// moved where the platform keeps the cursor (SetCursorPos queues the WM_MOUSEMOVE of the new place, as the
// system does for a moved mouse), because the button handlers read the cursor, not the message. Shift and
// held keys are the keyboard state the video driver reports, not a stand-in.
class InputThroughWindow : public WindowInputTest {
protected:
    void SetUp() override {
        WindowInputTest::SetUp();
        game->SetKeyStateReader(nullptr);
        // Starts at the centre of the 640 by 480 client area; Clear then drains what setup logged.
        PointAt(320, 240);
        Clear();
    }
    // Drains the three logs: port calls, send traces and client events.
    void Clear() {
        ports.Take();
        Sent();
        Events();
    }

    void Post(UINT message, WPARAM wParam, LPARAM lParam) {
        // Posting only queues the message; Pump delivers it through the window procedure before
        // returning.
        PostMessageA(window, message, wParam, lParam);
        Pump();
    }
    // A key let go. F10 never arrives as a key-up (it is a system key): it is pressed and released on the
    // keyboard, whose system key-up the window procedure turns into the handler's call.
    void Release(int32_t key) {
        if (key == VK_F10) {
            const uint32_t id = SDL_GetWindowID(SdlWindowOf(window));
            // A press and a release pushed together, addressed to the main window by its SDL id.
            Push({Key(id, true, SDL_SCANCODE_F10, SDLK_F10), Key(id, false, SDL_SCANCODE_F10, SDLK_F10)});
            Pump();
            return;
        }
        Post(WM_KEYUP, static_cast<WPARAM>(key), kKeyUpBits);
    }
    // A whole keystroke: the key goes down, the character it types (the pump's translation adds those of
    // Esc, Enter, Tab and Backspace itself), the key comes up.
    void Keystroke(int32_t key, uint32_t character) {
        // All three messages are queued before a single Pump, so the handlers see down, character
        // and up in order in one pass.
        PostMessageA(window, WM_KEYDOWN, static_cast<WPARAM>(key), kKeyDownBits);
        if (character != 0) PostMessageA(window, WM_CHAR, character, 1);
        PostMessageA(window, WM_KEYUP, static_cast<WPARAM>(key), kKeyUpBits);
        Pump();
    }
    void PointAt(int32_t x, int32_t y) {
        // SetCursorPos takes screen coordinates, so the client point is converted first; the pump
        // delivers the queued move, and pointer keeps the client point for the button messages.
        POINT p{x, y};
        ClientToScreen(window, &p);
        SetCursorPos(p.x, p.y);
        Pump();
        pointer = {x, y};
    }
    // MAKELPARAM puts x in the low word and y in the high word, as button messages carry them.
    LPARAM AtPointer() const { return MAKELPARAM(pointer.x, pointer.y); }
    void Press(uint32_t button) {
        // Any button other than the left is sent as the right.
        if (button == CMVL_Game::kLeftButton)
            Post(WM_LBUTTONDOWN, MK_LBUTTON, AtPointer());
        else
            Post(WM_RBUTTONDOWN, MK_RBUTTON, AtPointer());
    }
    void Lift(uint32_t button) { Post(button == CMVL_Game::kLeftButton ? WM_LBUTTONUP : WM_RBUTTONUP, 0, AtPointer()); }
    // A click where the pointer is: the GUI is offered the press and the release at the cursor's place in the
    // window; what followed them is returned.
    Calls Click(uint32_t button) {
        Press(button);
        Lift(button);
        Calls calls = ports.Take();
        for (const std::string& menu : MenusShown()) calls.push_back(menu);
        const bool left = button == CMVL_Game::kLeftButton;
        const Calls offers = {L(left ? "OnLeftDown" : "OnRightDown", pointer.x, pointer.y),
                              L(left ? "OnLeftUp" : "OnRightUp", pointer.x, pointer.y)};
        // Compares only as many entries as were logged, so a click with fewer than two fails on
        // the shorter prefix instead of reading past the end; what follows the offers is returned.
        const size_t n = std::min(calls.size(), offers.size());
        EXPECT_EQ(Calls(calls.begin(), calls.begin() + static_cast<std::ptrdiff_t>(n)), offers);
        return Calls(calls.begin() + static_cast<std::ptrdiff_t>(n), calls.end());
    }
    // Shift down on the keyboard while the slot holds it.
    void HoldShift(std::optional<HeldKey>& slot, bool held) {
        // With held false the slot stays empty and no key goes down.
        if (held) slot.emplace(window, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT);
    }

    // Client coordinates of the cursor as last placed by PointAt.
    POINT pointer{};
};

// ---- keys ------------------------------------------------------------------------------------------------

struct BindingRow {
    const char* what;
    int32_t key;
    Calls calls;                         // on the ports
    Calls sent;                          // requests, by their send traces
    Calls events;                        // client events posted beside the {5, 0, 0} of every release
};

TEST_F(InputThroughWindow, EveryBindingAndEveryShiftRowFromItsKeyUp) {
    // Rows read the bound keys from the game's key bindings, so they follow whatever the data
    // holds.
    const MVL_KeyBindings& k = game->m_data.m_keys;
    // A selected target, so Attack and FaceTarget have one.
    game->m_data.m_stateWords[CMVL_Data::kSelectedTarget] = 0x30000005;
    // Each row sends only the key-up, which is what runs a binding. Rows share state in order:
    // MLook twice leaves mouse-look off for MView, and the target set above stays selected
    // throughout.
    const BindingRow plain[] = {
        {"Left is polled by the movement", VK_LEFT, {}, {}, {}},
        {"Up", VK_UP, {}, {}, {}},
        {"Right", VK_RIGHT, {}, {}, {}},
        {"Down", VK_DOWN, {}, {}, {}},
        {"ToggleIME", k.ToggleIME, {L("CancelComposition")}, {}, {}},
        {"the slash key", VK_OEM_2, {L("TypeCharacter", 946, '/', 0), L("SetFocus", 946)}, {}, {}},
        {"MLook", k.MLook, {}, {}, {}},
        {"MLook again", k.MLook, {}, {}, {}},
        {"MView, with the follow camera and no mouse-look", k.MView, {}, {}, {}},
        {"GameMap", k.GameMap, {L("ShowWindow", UI::kLargeMap, 1)}, {}, {}},
        {"Attack, with a target", k.Attack, {L("FollowTarget", 1), L("AttackTarget", 1)}, {}, {}},
        {"RunToggle", k.RunToggle, {}, {"CLIENT:: Sent new movement speed, MODE=1"}, {}},
        {"CharacterScreen", k.CharacterScreen, {L("ToggleScreen", UI::kCharacterScreen)}, {}, {}},
        {"InventoryScreen", k.InventoryScreen, {L("ToggleScreen", UI::kInventoryScreen)}, {}, {}},
        {"SkillScreen", k.SkillScreen, {L("ToggleScreen", UI::kSkillScreen)}, {}, {}},
        {"Stance", k.Stance, {L("ToggleScreen", UI::kStanceScreen)}, {}, {}},
        {"Power", k.Power, {L("ToggleScreen", UI::kPowerScreen)}, {}, {}},
        {"Party", k.Party, {L("TogglePartyScreen", 0)}, {}, {}},
        {"Brotherhood", k.Brotherhood, {}, {"CLIENT:: Sent request for brother list"}, {}},
        {"Clan", k.Clan, {}, {"CLIENT:: Sent request guild/ally list, IDX=0"}, {}},
        {"Settings", k.Settings, {L("ToggleScreen", UI::kOptionsScreen)}, {}, {}},
        {"QuestJournal", k.QuestJournal, {L("ToggleScreen", UI::kQuestScreen)}, {}, {}},
        {"ScreenShot, with the interface", k.ScreenShot, {}, {}, {"7,0,0"}},
        {"TargetLastAttacker", k.TargetLastAttacker, {L("ReselectLastTarget")}, {}, {}},
        {"TargetNearestPC", k.TargetNearestPC, {L("CycleTarget", 1)}, {}, {}},
        {"TargetNearestNPC", k.TargetNearestNPC, {L("CycleTarget", 2)}, {}, {}},
        {"TargetNearestObject, no container open", k.TargetNearestObject, {L("CycleTarget", 3)}, {}, {}},
        {"TargetNearestFriendly", k.TargetNearestFriendly, {L("CycleTarget", 4)}, {}, {}},
        {"TargetNearestHostile, on the system key F10", k.TargetNearestHostile, {L("CycleTarget", 5)}, {}, {}},
        {"AutoRunToggle", k.AutoRunToggle, {}, {}, {}},
        {"FaceTarget", k.FaceTarget, {L("FaceTarget")}, {}, {}},
        {"ActivateSlot1", k.ActivateSlot1, {L("UseActionSlot", 0)}, {}, {}},
        {"ActivateSlot2", k.ActivateSlot2, {L("UseActionSlot", 1)}, {}, {}},
        {"ActivateSlot3", k.ActivateSlot3, {L("UseActionSlot", 2)}, {}, {}},
        {"ActivateSlot4", k.ActivateSlot4, {L("UseActionSlot", 3)}, {}, {}},
        {"ActivateSlot5", k.ActivateSlot5, {L("UseActionSlot", 4)}, {}, {}},
        {"ActivateSlot6", k.ActivateSlot6, {L("UseActionSlot", 5)}, {}, {}},
        {"ActivateSlot7", k.ActivateSlot7, {L("UseActionSlot", 6)}, {}, {}},
        {"ActivateSlot8", k.ActivateSlot8, {L("UseActionSlot", 7)}, {}, {}},
        {"ActivateSlot9", k.ActivateSlot9, {L("UseActionSlot", 8)}, {}, {}},
        {"ActivateSlot10", k.ActivateSlot10, {L("UseActionSlot", 9)}, {}, {}},
        {"SlotGroup1", k.SlotGroup1, {L("ShowHotbarPage", 0), L("RefreshActionBar")}, {}, {}},
        {"SlotGroup2", k.SlotGroup2, {L("ShowHotbarPage", 1), L("RefreshActionBar")}, {}, {}},
        {"SlotGroup3", k.SlotGroup3, {L("ShowHotbarPage", 2), L("RefreshActionBar")}, {}, {}},
        {"SlotGroup4", k.SlotGroup4, {L("ShowHotbarPage", 3), L("RefreshActionBar")}, {}, {}},
        {"ToggleSit, standing", k.ToggleSit, {}, {"CLIENT:: Sent request to do action, ID=1"}, {}},
        {"ToggleCombatMode", k.ToggleCombatMode, {}, {"CLIENT:: Sent request for next stance"}, {}},
        {"a key bound to nothing", 'X', {}, {}, {}},
    };
    // Run with Shift held from HoldShift to the end of the test: F1 to F6 show their windows,
    // FaceTarget follows instead, ScreenShot posts 7,1,0 rather than 7,0,0, and GameMap and F10 do
    // nothing.
    const BindingRow shifted[] = {
        {"Shift-Left", VK_LEFT, {}, {}, {}},
        {"Shift-F1: the saved stub window", VK_F1, {L("ShowWindow", UI::kStubSaved, 1)}, {}, {}},
        {"Shift-F2: the hotbar", VK_F2, {L("ShowWindow", UI::kHotbar, 1), L("RefreshActionBar")}, {}, {}},
        {"Shift-F3: the connection indicator", VK_F3, {L("ShowWindow", UI::kPingIndicator, 1)}, {}, {}},
        {"Shift-F4: the mini-map", VK_F4, {L("ShowWindow", UI::kMiniMap, 1)}, {}, {}},
        {"Shift-F5: the message window", VK_F5, {L("ShowWindow", UI::kMessageWindow, 1)}, {}, {}},
        {"Shift-F6: the chat window on its tab", VK_F6, {L("ShowWindow", UI::kChatWindow, 1), L("ShowChatTab", 0)}, {}, {}},
        {"Shift-FaceTarget: follow", k.FaceTarget, {L("FollowTarget", 0)}, {}, {}},
        {"Shift-ScreenShot: without the interface", k.ScreenShot, {}, {}, {"7,1,0"}},
        {"Shift-Attack, with a target", k.Attack, {L("FollowTarget", 1), L("AttackTarget", 1)}, {}, {}},
        {"Shift-GameMap: a plain binding only", k.GameMap, {}, {}, {}},
        {"Shift-F10: no Shift row", VK_F10, {}, {}, {}},
    };
    auto check = [&](const BindingRow& row) {
        SCOPED_TRACE(row.what);
        // Every key-up posts 5,0,0 to the client events, ahead of the row's own events.
        Release(row.key);
        EXPECT_EQ(ports.Take(), row.calls);
        EXPECT_EQ(Sent(), row.sent);
        EXPECT_EQ(Events(), Then({"5,0,0"}, row.events));
    };
    for (const BindingRow& row : plain) check(row);
    // Declared outside the loop so Shift stays down for every shifted row.
    std::optional<HeldKey> shift;
    HoldShift(shift, true);
    for (const BindingRow& row : shifted) check(row);
}

struct KeystrokeRow {
    const char* what;
    int32_t textEntry, guiTakes, console;
    bool worldReady;
    std::set<int32_t> open;
    int32_t key;
    uint32_t character;                  // typed between the key's down and up; 0: none or the translation's
    Calls calls;
    // The engine's console mode expected after the keystroke.
    int32_t consoleMode;
};

TEST_F(InputThroughWindow, KeystrokesTheBindingsNeverSee) {
    // Console rows form one sequence: the accent key opens it to mode 2, the open console swallows
    // V, ~ steps back to 1, where the GUI gets f and its binding faces the target, and the accent
    // closes it to 0. A letter the text entry does not take still runs its binding, here the large
    // map.
    const KeystrokeRow rows[] = {
        {"a text entry takes the letter and its key", 1, 1, 0, true, {}, 'G', 'g',
         {L("OnCharacter", 'g', 1), L("OnControlKey", 'G', 0)}, 0},
        {"a text entry's Enter: no chat line and no key", 1, 1, 0, true, {}, VK_RETURN, 0, {L("OnControlKey", 13, 1)}, 0},
        {"a key the text entry leaves goes on to its binding", 1, 0, 0, true, {}, 'G', 'g',
         {L("OnCharacter", 'g', 1), L("OnControlKey", 'G', 0), L("ShowWindow", UI::kLargeMap, 1)}, 0},
        {"world not ready: the GUI has the letter, the key shows why", 0, 0, 0, false, {}, 'V', 'v',
         {L("OnCharacter", 'v', 1), L("HighlightObject", 0, 1, 5000, 0),
          L("ShowSystemString", 130, CMVL_Game::kSystemColour)}, 0},
        {"Esc closes the auction before the options", 0, 0, 0, true, {UI::kOptions, UI::kAuction}, VK_ESCAPE, 0,
         {L("OnControlKey", 27, 1), L("ShowWindow", UI::kAuction, 0)}, 0},
        {"the next Esc the options", 0, 0, 0, true, {UI::kOptions}, VK_ESCAPE, 0,
         {L("OnControlKey", 27, 1), L("ShowWindow", UI::kOptions, 0)}, 0},
        {"the console key opens the console and is typed nowhere", 0, 0, 1, true, {}, VK_OEM_3, '`', {}, 2},
        {"the open console has the whole keystroke", 0, 0, 1, true, {}, 'V', 'v', {}, 2},
        {"~ steps it back to the faint console", 0, 0, 1, true, {}, VK_OEM_3, '~', {}, 1},
        {"then the letter is the GUI's and the key runs", 0, 0, 1, true, {}, 'F', 'f',
         {L("OnCharacter", 'f', 1), L("FaceTarget")}, 1},
        {"the console key closes it", 0, 0, 1, true, {}, VK_OEM_3, '`', {}, 0},
        {"without the Console setting the accent is text", 0, 0, 0, true, {}, VK_OEM_3, '`', {L("OnCharacter", '`', 1)}, 0},
    };
    for (const KeystrokeRow& row : rows) {
        SCOPED_TRACE(row.what);
        ports.textEntryFocused = row.textEntry;
        ports.guiTakes = row.guiTakes;
        // The Console setting decides whether the accent key opens the console or is typed as
        // text.
        game->m_data.m_settings.Console = row.console;
        game->m_worldReady = row.worldReady;
        ports.openWindows = row.open;
        Keystroke(row.key, row.character);
        EXPECT_EQ(ports.Take(), row.calls);
        EXPECT_EQ(Engine().ConsoleMode(), row.consoleMode);
        EXPECT_EQ(Sent(), Calls{});
        EXPECT_EQ(Events(), Calls{"5,0,0"}) << "every release clears the key block a frame later";
    }
}

TEST_F(InputThroughWindow, AKeyIsDownOnlyWhileTheMainWindowHasTheFocus) {
    // A second window to move the focus to; W is held on the keyboard for the whole test.
    TestWindow other("input focus elsewhere", 300, 300);
    const HeldKey w(window, SDL_SCANCODE_W, SDLK_w);
    struct Row {
        const char* what;
        HWND focused;
        int32_t key;
        int32_t down;
    };
    // The focus moves as the video driver reports it: the window that gains it is activated and takes it.
    const Row rows[] = {
        {"the main window has it", window, 'W', 1},
        {"a key not held", window, 'S', 0},
        {"another window has it", other.Handle(), 'W', 0},
        {"back to the main window", window, 'W', 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A focus-gained event for the row's window; the assertion confirms the focus moved before
        // the key is read.
        Push({WindowEvent(SDL_GetWindowID(SdlWindowOf(row.focused)), SDL_WINDOWEVENT_FOCUS_GAINED)});
        Pump();
        ASSERT_EQ(GetFocus(), row.focused);
        // The held W reads down only while the main window has the focus; S, never pressed, is up.
        EXPECT_EQ(game->IsKeyDown(row.key), row.down);
    }
}

// ---- the pointer -----------------------------------------------------------------------------------------

TEST_F(InputThroughWindow, TwoPixelsAreAClickThreeADrag) {
    struct Row {
        const char* what;
        int32_t dx, dy;
        bool click;
    };
    // The squared distance decides: 2 and 2 give 8 and stay a click, 3 along one axis gives 9 and
    // drags.
    const Row rows[] = {
        {"2 right", 2, 0, true},
        {"2 right, 2 down (8 squared)", 2, 2, true},
        {"3 left", -3, 0, false},
        {"3 up", 0, -3, false},
    };
    // The follow camera: a left drag turns the camera by dx pi / 720 to the other side.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Read per row, so only this row's drag counts: 3 left turns the yaw by +3 pi/720.
        const float yaw = Engine().Camera().Yaw();
        const int32_t picks = world.picks;
        PointAt(320, 240);
        Press(CMVL_Game::kLeftButton);
        // The press captures the mouse to the window and the lift releases the capture.
        EXPECT_EQ(GetCapture(), window);
        PointAt(320 + row.dx, 240 + row.dy);
        Lift(CMVL_Game::kLeftButton);
        EXPECT_EQ(GetCapture(), nullptr);
        EXPECT_EQ(world.picks, picks + (row.click ? 1 : 0));
        const float turned = row.click ? 0.0f : static_cast<float>(-row.dx) * kPi / 720.0f;
        EXPECT_NEAR(Engine().Camera().Yaw() - yaw, turned, 1e-5f);
        // Each offer carries the cursor's place at its message, so the release's place shows the
        // move.
        Calls offers = {L("OnLeftDown", 320, 240), L("OnLeftUp", 320 + row.dx, 240 + row.dy)};
        EXPECT_EQ(ports.Take(), offers) << "the GUI sees the press and the release where the cursor was";
        EXPECT_EQ(game->m_input.dragged, 0);
    }
}

TEST_F(InputThroughWindow, ADoubleClickIsOneMoreClickAndItsReleaseNone) {
    const uint32_t id = 0x30000002;
    CZPH_RegistryEntry* npc = Character(id, CZPH_RegistryEntry::kNonPlayerCharacter, {0, 0, 100});
    struct Row {
        const char* what;
        CZPH_RegistryEntry* entry;
        uint32_t target;                 // selected before the first press
        Calls afterFirst;                // what the first click does, after the GUI's offers
        Calls afterSecond;               // what the double click does, after the GUI's release offer
        int32_t picks, rays;
    };
    // The character row picks on both clicks and casts no ground ray; the ground row drops the
    // target on its first click and casts one ray, and its double click adds nothing. Each row
    // ends with 2 picks.
    const Row rows[] = {
        {"a character: targeted, then followed to attack", npc, 0, {L("SelectTarget", id, 0)},
         {L("FollowTarget", 1), L("AttackTarget", 1)}, 2, 0},
        {"the ground: only the first click casts the move's ray and drops the target", nullptr, id,
         {L("SelectTarget", 0, 0)}, {}, 2, 1},
    };
    // Down, up, the double click that takes the second press's place, up.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        world.underCursor = row.entry;
        // Counters reset so each row counts only its own clicks.
        world.picks = world.groundRays = 0;
        game->m_data.m_stateWords[CMVL_Data::kSelectedTarget] = row.target;
        Press(CMVL_Game::kLeftButton);
        Lift(CMVL_Game::kLeftButton);
        Post(WM_LBUTTONDBLCLK, MK_LBUTTON, AtPointer());
        Lift(CMVL_Game::kLeftButton);
        EXPECT_EQ(ports.Take(), Then(Then({L("OnLeftDown", 320, 240), L("OnLeftUp", 320, 240)}, row.afterFirst),
                                     Then({L("OnLeftUp", 320, 240)}, row.afterSecond)));
        EXPECT_EQ(world.picks, row.picks) << "the double click's release is no click";
        EXPECT_EQ(world.groundRays, row.rays);
        EXPECT_EQ(game->m_input.doubleClick, 0);
        EXPECT_EQ(GetCapture(), nullptr);
        // Drains sends and events so the next row starts empty.
        Clear();
    }
}

TEST_F(InputThroughWindow, TheFollowCameraByHandWithinItsLimits) {
    CZPH_Camera& camera = Engine().Camera();
    struct Row {
        const char* what;
        uint32_t button;
        POINT from, to;
        float pitch, yaw, distance;
    };
    // Left: pitch += dy pi / 1800 held to -0.25..0.5, yaw -= dx pi / 720; right: distance += dy held to 1..400.
    const float yaw = -40 * kPi / 720;
    // Rows accumulate: pitch 60 pi/1800 is about 0.105, +400 pi/1800 (about 0.698) gives 0.803
    // held to 0.5, -440 pi/1800 (about -0.768) gives -0.268 held to -0.25; distance 200 + 100 =
    // 300, +300 = 600 held to 400, -450 = -50 held to 1. Only the first row moves sideways, so the
    // yaw stays at -40 pi/720.
    const Row rows[] = {
        {"left, 60 down and 40 right", CMVL_Game::kLeftButton, {300, 200}, {340, 260}, 60 * kPi / 1800, yaw, 200},
        {"left, 400 down: held at 0.5", CMVL_Game::kLeftButton, {320, 40}, {320, 440}, 0.5f, yaw, 200},
        {"left, 440 up: held at -0.25", CMVL_Game::kLeftButton, {320, 460}, {320, 20}, -0.25f, yaw, 200},
        {"right, 100 down", CMVL_Game::kRightButton, {320, 200}, {320, 300}, -0.25f, yaw, 300},
        {"right, 300 down: held at 400", CMVL_Game::kRightButton, {320, 100}, {320, 400}, -0.25f, yaw, 400},
        {"right, 450 up: held at 1", CMVL_Game::kRightButton, {320, 470}, {320, 20}, -0.25f, yaw, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Pointing first makes the start the last stored position, so the drag's delta runs from
        // from to to.
        PointAt(row.from.x, row.from.y);
        Press(row.button);
        PointAt(row.to.x, row.to.y);
        Lift(row.button);
        EXPECT_NEAR(camera.Pitch(), row.pitch, 1e-5f);
        EXPECT_NEAR(camera.Yaw(), row.yaw, 1e-5f);
        EXPECT_FLOAT_EQ(camera.FollowDistance(), row.distance);
    }
    EXPECT_EQ(world.picks, 0) << "every one was a drag";
}

TEST_F(InputThroughWindow, TheEdgeUnderARestingPointer) {
    struct Row {
        const char* what;
        int32_t x, y;
        int32_t edge;
    };
    // The window's client area is the screen: 640 by 480.
    const Row rows[] = {
        {"left", 2, 240, 1},   {"one pixel further in", 3, 240, 0}, {"top", 320, 2, 2},
        {"right", 638, 240, 3}, {"bottom", 320, 478, 4},            {"the top-left corner is left", 0, 0, 1},
        {"the middle", 320, 240, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Except for the one-pixel step to 3, the first placement moves 3 pixels or more and
        // leaves no edge; the second, to the same place, is a resting pointer and is judged.
        PointAt(row.x, row.y);
        EXPECT_EQ(game->m_input.edge, 0) << "a pointer that moved 3 pixels or more is on no edge";
        PointAt(row.x, row.y);
        EXPECT_EQ(game->m_input.edge, row.edge);
    }
}

// ---- clicks in the world -----------------------------------------------------------------------------------

TEST_F(InputThroughWindow, ClicksOnEntitiesByDistanceButtonShiftAndTargeting) {
    // The same distances as the direct click test: 150, 200 and 3000 units.
    CZPH_RegistryEntry* near = Character(0x30000010, CZPH_RegistryEntry::kNonPlayerCharacter, {0, 0, 150});
    CZPH_RegistryEntry* mid = Character(0x10000020, CZPH_RegistryEntry::kPlayerCharacter, {200, 0, 0});
    CZPH_RegistryEntry* far = Character(0x30000030, CZPH_RegistryEntry::kNonPlayerCharacter, {0, 3000, 0});
    CZPH_RegistryEntry spawn;
    spawn.kind = CZPH_RegistryEntry::kGameObject;
    spawn.id = 0x20000040;
    // A record of kind 5 makes this entry a spawn point, which asks for its detail and is then
    // targeted.
    game->m_data.CreateGameObject(spawn.id)->kind = 5;
    using Control = MVL_PlayerControl;
    const uint32_t left = CMVL_Game::kLeftButton, right = CMVL_Game::kRightButton;
    struct Row {
        const char* what;
        CZPH_RegistryEntry* entry;
        uint32_t button;
        bool shift;
        int32_t targeting;
        Calls calls;
        Calls sent;
    };
    const Row rows[] = {
        {"150 units: targeted only", near, left, false, Control::kTargetNormal, {L("SelectTarget", 0x30000010, 0)},
         {"CLIENT:: Sent request to target entity, ID=805306384"}},
        {"200 units: targeted and approached", mid, left, false, Control::kTargetNormal,
         {L("SelectTarget", 0x10000020, 0), L("FollowTarget", 2)}, {"CLIENT:: Sent request to target entity, ID=268435488"}},
        {"200 units with Shift: not approached", mid, left, true, Control::kTargetNormal, {L("SelectTarget", 0x10000020, 0)},
         {"CLIENT:: Sent request to target entity, ID=268435488"}},
        {"3000 units: out of reach", far, left, false, Control::kTargetNormal, {}, {}},
        {"the right button: its menu", near, right, false, Control::kTargetNormal,
         {L("SelectTarget", 0x30000010, 0), L("ShowPopupMenu", 1, 4, 320, 240)},
         {"CLIENT:: Sent request to target entity, ID=805306384"}},
        {"a spawn point asks the server", &spawn, left, false, Control::kTargetNormal, {L("SelectTarget", 0x20000040, 0)},
         {"CLIENT:: Sent ADMIN SPAWN DETAIL, ID=64", "CLIENT:: Sent request to target entity, ID=536870976"}},
        {"choosing a power's target", near, left, false, Control::kTargetPower, {L("ClearActionFlags"), L("ResetCursorMode")},
         {"CLIENT:: Sent request to activate power, POWER=9 TARGET=805306384 OR POS=( 0.00,  0.00,  0.00)"}},
        {"choosing a skill's target", near, left, false, Control::kTargetSkill, {L("ResetCursorMode")},
         {"CLIENT:: Sent request to activate skill, SKILL=4 TARGET=805306384"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        world.underCursor = row.entry;
        // Cleared every row, so each successful click logs its own SelectTarget.
        game->m_data.m_stateWords[CMVL_Data::kSelectedTarget] = 0;
        game->m_control.targetingMode = row.targeting;
        game->m_control.pendingPower = 9;
        game->m_control.pendingSkill = 4;
        // Local to the iteration: Shift is held only for this row's click and goes up when the
        // iteration ends.
        std::optional<HeldKey> shift;
        HoldShift(shift, row.shift);
        EXPECT_EQ(Click(row.button), row.calls);
        EXPECT_EQ(Sent(), row.sent);
        // Every row, whatever its outcome, leaves targeting normal.
        EXPECT_EQ(game->m_control.targetingMode, Control::kTargetNormal);
    }
}

TEST_F(InputThroughWindow, ClickToMoveGoesWhereTheRayThroughTheCursorMeetsTheGround) {
    // The camera at the origin looks along +z; the ground is the plane 100 below it. A pixel h rows below
    // the centre of the 480-row screen looks down by h / 240, so the ground is 100 x 240 / h ahead. Exact
    // square roots keep the recorded places the same on every processor.
    const ExactRoutines exact;
    // The ground plane 100 below the camera, which the world's ray test hits.
    world.groundHeight = -100.0f;
    struct Row {
        const char* what;
        int32_t x, y;
        bool shift;
        Calls calls;
        int32_t moving;
        Vector3 target;                  // where it goes
    };
    // Unlike the direct click-to-move test, which sets ports.following, these rows expect only the
    // auto-run stop.
    const Calls runs = {L("StopAutoRun")};
    // 120 rows down looks down by 0.5, so the ground is 100 x 240 / 120 = 200 ahead; 60 rows gives
    // 400 and 4 rows 6000, past the ray. 160 columns right lands 100 to the side at 200 ahead. Row
    // 100 is above the centre and never meets the ground.
    const Row rows[] = {
        {"120 rows down: 200 ahead", 320, 360, false, runs, 1, {0.0f, -100.0f, 200.0f}},
        {"and 160 columns right: 100 to the right", 480, 360, false, runs, 1, {100.0f, -100.0f, 200.0f}},
        {"with Shift it only turns towards it", 480, 360, true, {}, 0, {}},
        {"60 rows down: 400 ahead", 320, 300, false, runs, 1, {0.0f, -100.0f, 400.0f}},
        {"4 rows down: 6000 ahead, beyond the ray", 320, 244, false, {}, 0, {}},
        {"above the horizon: no ground", 320, 100, false, {}, 0, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Cleared each row so moving reflects this click alone.
        game->m_control.moving = 0;
        PointAt(row.x, row.y);
        std::optional<HeldKey> shift;
        HoldShift(shift, row.shift);
        EXPECT_EQ(Click(CMVL_Game::kLeftButton), row.calls);
        EXPECT_EQ(game->m_control.moving, row.moving);
        // Every click casts its ray with the same fixed length.
        EXPECT_EQ(world.rayLength, CMVL_Game::kMoveRayLength);
        // Only a move sets a target worth checking.
        if (!row.moving) continue;
        EXPECT_NEAR(game->m_control.moveTarget.x, row.target.x, 0.01f);
        EXPECT_NEAR(game->m_control.moveTarget.y, row.target.y, 0.01f);
        EXPECT_NEAR(game->m_control.moveTarget.z, row.target.z, 0.01f);
    }
    EXPECT_NEAR(game->m_control.moveTarget.z, 400.0f, 0.01f) << "the last point the character went for";
}

TEST_F(InputThroughWindow, BeforeTheWorldIsReadyAClickOnlyShowsWhy) {
    game->m_worldReady = false;
    world.underCursor = Character(0x30000003, CZPH_RegistryEntry::kNonPlayerCharacter, {0, 0, 100});
    Press(CMVL_Game::kLeftButton);
    EXPECT_EQ(ports.Take(), Calls{}) << "the press is not offered to the GUI";
    // The lift alone reports why, with the highlight and system string 130, and picks nothing.
    Lift(CMVL_Game::kLeftButton);
    EXPECT_EQ(ports.Take(),
              (Calls{L("HighlightObject", 0, 1, 5000, 0), L("ShowSystemString", 130, CMVL_Game::kSystemColour)}));
    EXPECT_EQ(world.picks, 0);
}

} // namespace
