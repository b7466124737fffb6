/*
 * Routes the engine's keyboard, character and mouse callbacks to the console, the GUI port, the
 * key bindings, the camera and the world port. Each handler checks its gates in turn: a running
 * camera command, the console, focused text entry, being in the world and the world being ready.
 * Mouse handling shares m_input between calls. OnMouseDown marks a button held, OnMouseMove turns
 * held movement into a drag, a camera change or edge state, and OnMouseUp passes the release to
 * OnClick, where the GUI, a drag or a pick decides between entity and ground. m_control holds the
 * camera modes and any pending power or skill targeting.
 */
#include "client/app/MVL_Game.h"

#include "diag/MVL_PerfMonitor.h"
#include "Engine/engine/Engine.h"
#include "Engine/scene/SceneCollision.h"
#include "platform/core/Clock.h"
#include "platform/window/Input.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/Window.h"

#include <cmath>
#include <cstdlib>

namespace {

using UI = CMVL_InputUIPort;
using Control = MVL_PlayerControl;

constexpr float kPi = 3.14159265f;
constexpr uint32_t kHighlightMs = 5000;
constexpr uint32_t kSlashScanCode = 0x35;
constexpr uint32_t kEnter = 13;
constexpr uint32_t kEscape = 27;
constexpr uint32_t kSpawnPointKind = 5;
// Keeps the low 28 bits of an entry id before it is sent with a spawn-point request.
constexpr uint32_t kEntityIdBits = 0x0FFFFFFFu;

// The world keys' actions, as `WorldKey` takes them.
enum WorldKeyAction : int32_t {
    kFollowTargetKey, kImeKey, kSlashKey, kMouseLookKey, kMouseViewKey, kRunToggleKey, kPartyKey,
    kBrotherhoodKey, kClanKey, kLastAttackerKey, kNearestObjectKey, kAutoRunKey, kFaceTargetKey, kSitKey,
    kCombatModeKey
};
constexpr uint32_t kPartyScreenFlag = 0x10;
constexpr const char* kBroadcastPrefix = "/gm broadcast ";

bool IsCharacterKind(uint32_t kind) {
    return kind == CZPH_RegistryEntry::kPlayerCharacter || kind == CZPH_RegistryEntry::kNonPlayerCharacter;
}

} // namespace

void CMVL_Game::AttachInputPorts(CMVL_InputUIPort* ui) { m_inputUi = ui; }

// A key-state hook, when set, replaces the system call; either way, only the high bit counts,
// meaning the key is held now.
bool CMVL_Game::KeyHeld(int32_t virtualKey) const {
    const int16_t state = m_keyState ? m_keyState(virtualKey) : plat::GetAsyncKeyState(virtualKey);
    return (static_cast<uint16_t>(state) & 0x8000u) != 0;
}

// The game's own hide flag (console command, screenshots): the GUI is not drawn, so it takes no input either.
bool CMVL_Game::InterfaceShown() const { return m_inputUi && !m_hideInterface; }

// Differs from InterfaceShown: this asks the GUI port whether it hides its own interface, while
// InterfaceShown reads the game's hide flag.
bool CMVL_Game::ReducedInterface() const { return m_inputUi && m_inputUi->IsInterfaceHidden(); }

// Needs the console enabled in the settings and the engine's console mode above 1.
bool CMVL_Game::ConsoleOpen() const {
    return m_data.m_settings.Console != 0 && Engine() && Engine()->ConsoleMode() > 1;
}

bool CMVL_Game::TextEntryActive() {
    return InterfaceShown() && !ReducedInterface() && m_inputUi->IsTextEntryFocused();
}

// True only with no button held, no drag under way and the double-click flag clear.
bool CMVL_Game::ButtonsIdle() const {
    return !m_input.leftHeld && !m_input.rightHeld && !m_input.dragged && !m_input.doubleClick;
}

void CMVL_Game::ShowInputText(uint32_t textId, uint32_t colour) {
    if (m_world) m_world->ShowSystemString(textId, colour);
}

void CMVL_Game::RefuseUntilWorldReady() {
    if (m_inputUi) m_inputUi->HighlightObject(0, 1, kHighlightMs, 0);
    ShowInputText(kWorldNotReadyText, kSystemColour);
}

// The argument is unused; the local block flag is set only when the event post returns a
// non-negative result.
int32_t CMVL_Game::BlockWorldClick(int32_t) {
    const int32_t result = m_events.Post(kEventWorldClickBlock, 0, 0, 0);
    if (result >= 0) m_input.worldClickBlock = 1;
    return result;
}

int32_t CMVL_Game::BlockGameKeys() {
    // Follows the same rule as BlockWorldClick, for game keys; OnKeyUp posts the same event with 0
    // on each release.
    const int32_t result = m_events.Post(kEventGameKeyBlock, 1, 0, 0);
    if (result >= 0) m_input.keyBlock = 1;
    return result;
}

void CMVL_Game::CancelImeComposition() {
    if (m_inputUi) m_inputUi->CancelComposition();
}

// Counts only while the main window has focus, so keys held in other windows read as up.
int32_t CMVL_Game::IsKeyDown(int32_t virtualKey) const {
    return m_mainWindow && plat::GetFocus() == m_mainWindow && KeyHeld(virtualKey) ? 1 : 0;
}

// ---- keys --------------------------------------------------------------------------------------------

void CMVL_Game::OnKeyUp(CZPH_InputListener*, uint32_t key) {
    // A running camera command swallows every key release before the block event is even posted.
    if (m_control.cameraCommand) return;
    m_events.Post(kEventGameKeyBlock, 0, 0, 0);
    if (ConsoleOpen() || m_input.keyBlock) return;
    const int32_t ime = m_data.m_keys.ToggleIME;
    if (TextEntryActive()) {
        // Editing keys stay with the text box, and the IME toggle only cancels composition.
        if (key == plat::VK_BACK || key == plat::VK_TAB || key == plat::VK_RETURN || key == plat::VK_ESCAPE) return;
        if (static_cast<int32_t>(key) == ime) {
            CancelImeComposition();
            return;
        }
        // A control key that the GUI takes goes no further.
        if (m_inputUi->OnControlKey(key, 0) != 0) return;
    }
    // Outside the world, only the IME toggle does anything, and only on a menu screen.
    if (!m_inWorld) {
        if (m_inputUi && CMVL_UIEvent::StateFamily(m_inputUi->GetUIState()) == CMVL_UIEvent::kMenuFamily &&
            static_cast<int32_t>(key) == ime)
            CancelImeComposition();
        return;
    }
    if (!m_worldReady) {
        RefuseUntilWorldReady();
        return;
    }
    // The binding table is chosen by whether Shift is held at release time.
    RunKeyBinding(key, KeyHeld(plat::VK_SHIFT));
}

// Each table is searched from the top, and the first row whose key matches decides. A row with no
// action still claims its key, so the arrow keys never reach a binding with the same code. With
// two bindings on one key, only the earlier row runs. Shift selects the shifted table alone, so
// plain bindings do not fire while Shift is held.
void CMVL_Game::RunKeyBinding(uint32_t key, bool shift) {
    using Action = void (*)(CMVL_Game&, int32_t);
    struct Row {
        int32_t key;
        Action action;   // none: the key does nothing
        int32_t argument;
    };
    const MVL_KeyBindings& k = m_data.m_keys;
    // Captureless lambdas convert to the plain function pointer Action, so each row can carry one
    // together with its argument.
    const Action toggleWindow = [](CMVL_Game& g, int32_t w) { g.ToggleWindowKey(static_cast<UI::Window>(w)); };
    const Action screenshot = [](CMVL_Game& g, int32_t hide) {
        g.m_events.Post(kEventScreenshot, static_cast<uint32_t>(hide), 0, 1);
    };
    const Action attack = [](CMVL_Game& g, int32_t shifted) { g.AttackKey(shifted != 0); };
    const Action world = [](CMVL_Game& g, int32_t what) { g.WorldKey(what); };
    const Action screen = [](CMVL_Game& g, int32_t s) {
        if (g.m_inputUi) g.m_inputUi->ToggleScreen(static_cast<UI::Screen>(s));
    };
    const Action cycle = [](CMVL_Game& g, int32_t kind) {
        if (g.m_world) g.m_world->CycleTarget(kind);
    };
    const Action slot = [](CMVL_Game& g, int32_t n) {
        if (g.m_world) g.m_world->UseActionSlot(n);
    };
    const Action page = [](CMVL_Game& g, int32_t n) {
        if (g.m_inputUi) g.m_inputUi->ShowHotbarPage(n);
        if (g.m_world) g.m_world->RefreshActionBar();
    };

    const Row shifted[] = {
        {plat::VK_LEFT, nullptr, 0}, {plat::VK_UP, nullptr, 0}, {plat::VK_RIGHT, nullptr, 0}, {plat::VK_DOWN, nullptr, 0},
        {plat::VK_F1, toggleWindow, UI::kStubSaved}, {plat::VK_F2, toggleWindow, UI::kHotbar},
        {plat::VK_F3, toggleWindow, UI::kPingIndicator}, {plat::VK_F4, toggleWindow, UI::kMiniMap},
        {plat::VK_F5, toggleWindow, UI::kMessageWindow}, {plat::VK_F6, toggleWindow, UI::kChatWindow},
        {k.FaceTarget, world, kFollowTargetKey}, {k.ScreenShot, screenshot, 1}, {k.Attack, attack, 1},
    };
    // The slash key is looked up from its scan code, so it follows the keyboard layout in use.
    const int32_t slash = static_cast<int32_t>(plat::MapVirtualKeyA(kSlashScanCode, plat::MAPVK_VSC_TO_VK));
    const Row plain[] = {
        {plat::VK_LEFT, nullptr, 0}, {plat::VK_UP, nullptr, 0}, {plat::VK_RIGHT, nullptr, 0}, {plat::VK_DOWN, nullptr, 0},
        {k.ToggleIME, world, kImeKey}, {slash, world, kSlashKey}, {k.MLook, world, kMouseLookKey},
        {k.MView, world, kMouseViewKey}, {k.GameMap, toggleWindow, UI::kLargeMap}, {k.Attack, attack, 0},
        {k.RunToggle, world, kRunToggleKey}, {k.CharacterScreen, screen, UI::kCharacterScreen},
        {k.InventoryScreen, screen, UI::kInventoryScreen}, {k.SkillScreen, screen, UI::kSkillScreen},
        {k.Stance, screen, UI::kStanceScreen}, {k.Power, screen, UI::kPowerScreen}, {k.Party, world, kPartyKey},
        {k.Brotherhood, world, kBrotherhoodKey}, {k.Clan, world, kClanKey}, {k.Settings, screen, UI::kOptionsScreen},
        {k.QuestJournal, screen, UI::kQuestScreen}, {k.ScreenShot, screenshot, 0},
        {k.TargetLastAttacker, world, kLastAttackerKey}, {k.TargetNearestPC, cycle, 1}, {k.TargetNearestNPC, cycle, 2},
        {k.TargetNearestObject, world, kNearestObjectKey}, {k.TargetNearestFriendly, cycle, 4},
        {k.TargetNearestHostile, cycle, 5}, {k.AutoRunToggle, world, kAutoRunKey}, {k.FaceTarget, world, kFaceTargetKey},
        {k.ActivateSlot1, slot, 0}, {k.ActivateSlot2, slot, 1}, {k.ActivateSlot3, slot, 2}, {k.ActivateSlot4, slot, 3},
        {k.ActivateSlot5, slot, 4}, {k.ActivateSlot6, slot, 5}, {k.ActivateSlot7, slot, 6}, {k.ActivateSlot8, slot, 7},
        {k.ActivateSlot9, slot, 8}, {k.ActivateSlot10, slot, 9}, {k.SlotGroup1, page, 0}, {k.SlotGroup2, page, 1},
        {k.SlotGroup3, page, 2}, {k.SlotGroup4, page, 3}, {k.ToggleSit, world, kSitKey},
        {k.ToggleCombatMode, world, kCombatModeKey},
    };
    auto run = [&](const auto& rows) {
        for (const Row& row : rows) {
            if (row.key != static_cast<int32_t>(key)) continue;
            if (row.action) row.action(*this, row.argument);
            return;
        }
    };
    if (shift)
        run(shifted);
    else
        run(plain);
}

void CMVL_Game::ToggleWindowKey(CMVL_InputUIPort::Window window) {
    if (!m_inputUi) return;
    // Read before the toggle: open means this call closes the window.
    const bool open = m_inputUi->IsWindowOpen(window) != 0;
    m_inputUi->ShowWindow(window, open ? 0 : 1);
    if (!m_world) return;
    if (window == UI::kHotbar) m_world->RefreshActionBar();
    // The selected chat tab is shown again only when the chat window is being opened.
    if (window == UI::kChatWindow && !open) m_world->ShowChatTab(static_cast<int32_t>(m_world->GetSelectedChatTab()));
}

// Attacking the target: with shifted the follow camera's way and the free camera's are swapped over.
void CMVL_Game::AttackKey(bool shifted) {
    CMVL_WorldPort* world = m_world;
    if (!world) return;
    const bool follow = m_control.followCamera && !m_control.mouseLook;
    if (!follow) {
        world->AttackTarget(shifted ? 1 : 0);
        return;
    }
    // In follow mode with no target, the key attacks as if unshifted; with a target, it first asks
    // to follow and attacks only if that succeeds.
    if (SelectedTarget() == 0)
        world->AttackTarget(0);
    else if (world->FollowTarget(1))
        world->AttackTarget(1);
}

// The flag and the engine's orbit mode are turned off together so that they stay in step.
void CMVL_Game::SwitchFollowCameraOff() {
    m_control.followCamera = 0;
    if (Engine()) Engine()->SetCameraOrbitMode(0);
}

void CMVL_Game::WorldKey(int32_t what) {
    CMVL_WorldPort* world = m_world;
    CMVL_InputUIPort* ui = m_inputUi;
    const bool reduced = ReducedInterface();
    switch (what) {
    case kFollowTargetKey:
        if (world) world->FollowTarget(0);
        return;
    case kImeKey:
        if (!reduced) CancelImeComposition();
        return;
    case kSlashKey:
        if (reduced || !ui) return;
        // The line starts at the "/": a prompt the box shows goes first, as a click on the box takes it.
        if (world && world->IsChatInputActive()) world->ActivateChatInput(0);
        ui->TypeCharacter(kChatInputBox, u'/', 0);
        ui->SetFocus(kChatInputBox);
        return;
    case kMouseLookKey:
        // Ignored while a button is held, a drag is under way or the double-click flag is set, so
        // the camera mode cannot flip mid-drag. With text entry focused, the key only leaves
        // follow mode.
        if (!ButtonsIdle()) return;
        if (TextEntryActive())
            SwitchFollowCameraOff();
        else
            ToggleCameraMode(m_control.followCamera ? 0 : 1);
        return;
    case kMouseViewKey:
        // Does nothing in follow mode without mouse look; otherwise it flips follow mode, tells
        // the engine and turns mouse look on.
        if ((m_control.followCamera && !m_control.mouseLook) || !ButtonsIdle()) return;
        if (TextEntryActive()) {
            SwitchFollowCameraOff();
            return;
        }
        m_control.followCamera = m_control.followCamera ? 0 : 1;
        if (Engine()) Engine()->SetCameraOrbitMode(m_control.followCamera);
        m_control.mouseLook = 1;
        return;
    case kRunToggleKey:
        ToggleRunWalk();
        return;
    case kPartyKey:
        // Bit 0x10 of the own character's flags picks the argument passed to the party screen.
        if (ui) ui->TogglePartyScreen((m_data.m_own.characterFlags & kPartyScreenFlag) ? 1 : 0);
        return;
    case kBrotherhoodKey:
        if (ui && ui->IsWindowOpen(UI::kBrotherWindow))
            ui->ShowWindow(UI::kBrotherWindow, 0);
        else
            RequestBrotherList(0, 1);
        return;
    case kClanKey: {
        bool any = false;
        // Every open window of the four is closed; the guild list is requested only when none was
        // open.
        for (UI::Window w : {UI::kClanWindow, UI::kGuildList, UI::kGuildMember, UI::kClanInfo}) {
            if (!ui || !ui->IsWindowOpen(w)) continue;
            ui->ShowWindow(w, 0);
            any = true;
        }
        if (!any) RequestGuildList(0, 1);
        return;
    }
    case kLastAttackerKey:
        if (world) world->ReselectLastTarget();
        return;
    case kNearestObjectKey:
        if (!world) return;
        // With a container open whose contents can be taken, the key takes everything; otherwise
        // it cycles targets of kind 3.
        if (ui && ui->IsWindowOpen(UI::kContainer) && world->CanTakeAllFromContainer())
            world->TakeAllFromContainer();
        else
            world->CycleTarget(3);
        return;
    case kAutoRunKey:
        ToggleAutoRun();
        return;
    case kFaceTargetKey:
        if (world) world->FaceTarget();
        return;
    case kSitKey:
        // State 0 requests action 1 and state 2 requests action 2; any other state ignores the
        // key.
        if (m_data.m_own.record.state == 0)
            RequestAction(1);
        else if (m_data.m_own.record.state == 2)
            RequestAction(2);
        return;
    case kCombatModeKey:
        RequestNextStance();
        return;
    default:
        return;
    }
}

// ---- typed characters ------------------------------------------------------------------------------------

void CMVL_Game::OnChar(CZPH_InputListener* source, uint32_t character) {
    if (m_control.cameraCommand) return;
    // With the console enabled, backtick and tilde always go to the engine's console, as does
    // every character while the console is open.
    if (m_data.m_settings.Console != 0 && Engine()) {
        if (character == '`' || character == '~' || Engine()->ConsoleMode() > 1) {
            Engine()->OnChar(source, character);
            return;
        }
    }
    if (InterfaceShown()) {
        // Characters below 0x20 go to the GUI as control keys, all others as typed characters; one
        // the GUI takes goes no further.
        const int32_t taken = character < 0x20 ? m_inputUi->OnControlKey(character, 1)
                                               : m_inputUi->OnCharacter(character, 1);
        if (taken != 0) return;
    }
    if (!m_inWorld || !m_worldReady) return;
    // Enter starts a chat line unless game keys are blocked; Escape closes a window only on a
    // game-family screen.
    if (character == kEnter) {
        if (!m_input.keyBlock) StartChatLine();
        return;
    }
    if (character == kEscape && m_inputUi &&
        CMVL_UIEvent::StateFamily(m_inputUi->GetUIState()) == CMVL_UIEvent::kGameFamily)
        CloseTopWindow();
}

void CMVL_Game::StartChatLine() {
    CMVL_WorldPort* world = m_world;
    // The prompt ("Press Enter to chat.") goes, so that what is typed next is the line, not added to it.
    if (world && world->IsChatInputActive()) world->ActivateChatInput(0);
    // A tell to the selected name, when it starts, takes the place of the broadcast prefix.
    const bool typed = world && world->StartTellToSelectedName();
    if (!m_inputUi) return;
    // The broadcast line replaces what the box holds (the prompt), as a tell line does.
    if (!typed && world && world->IsBroadcastMode())
        for (const char* c = kBroadcastPrefix; *c; ++c)
            m_inputUi->TypeCharacter(kChatInputBox, static_cast<char16_t>(*c), c == kBroadcastPrefix ? 1 : 0);
    m_inputUi->SetFocus(kChatInputBox);
}

// Esc closes the first open window of this order; with none open a game screen goes back to the world view.
void CMVL_Game::CloseTopWindow() {
    // Earlier windows are closed first: for example, with both the popup menu and the large map
    // open, Esc closes only the popup menu.
    static constexpr UI::Window kOrder[] = {
        UI::kPopupMenu,    UI::kQuantityDialog, UI::kAmountDialog, UI::kLargeMap,   UI::kTipWindow,
        UI::kInformationWindow, UI::kContainer, UI::kBrotherWindow, UI::kFriendWindow, UI::kClanWindow,
        UI::kGuildList,    UI::kGuildMember,    UI::kClanInfo,     UI::kGuildInfo,  UI::kWhoWindow,
        UI::kIgnoreWindow, UI::kClanBanWindow,  UI::kChainPower,   UI::kMerchant,   UI::kShop,
        UI::kClanUpgrade,  UI::kAuction,        UI::kSidePocket,   UI::kOptions,    UI::kBugReport,
        UI::kPartyWindow,  UI::kFilterWindow,
    };
    for (UI::Window w : kOrder) {
        if (!m_inputUi->IsWindowOpen(w)) continue;
        // The loot container and the filter window close through the world port's loot and filter
        // calls instead of ShowWindow.
        if (w == UI::kContainer) {
            if (m_world) m_world->CloseLootWindow();
        } else if (w == UI::kFilterWindow) {
            if (m_world) m_world->CancelFilterSettings();
        } else {
            m_inputUi->ShowWindow(w, 0);
        }
        return;
    }
    // With no listed window open, any screen other than the world view is closed.
    if (m_inputUi->GetUIState() != CMVL_UIEvent::kStateWorld) m_inputUi->CloseScreen();
}

// ---- mouse buttons -----------------------------------------------------------------------------------------

void CMVL_Game::ReadCursor(CZPH_InputListener* source, int32_t& x, int32_t& y) const {
    x = m_input.lastX;
    y = m_input.lastY;
    // Without a source, the last stored cursor position stands.
    if (source) source->GetCursorPos(x, y);
}

uint32_t CMVL_Game::ClickModifiers() const {
    return (KeyHeld(plat::VK_SHIFT) ? kShiftModifier : 0) | (KeyHeld(plat::VK_MENU) ? kAltModifier : 0);
}

void CMVL_Game::OnMouseDown(CZPH_InputListener* source, uint32_t button) {
    if (!m_worldReady) return;
    int32_t x = 0, y = 0;
    ReadCursor(source, x, y);
    if (button == kLeftButton || button == kRightButton) {
        // Held is recorded before the GUI sees the press, so a press the GUI takes still counts as
        // held for OnMouseMove and ButtonsIdle.
        const bool left = button == kLeftButton;
        (left ? m_input.leftHeld : m_input.rightHeld) = 1;
        m_input.dragged = 0;
        // In follow mode with mouse look on, presses go neither to the GUI nor to the engine.
        if (m_control.followCamera && m_control.mouseLook) return;
        if (InterfaceShown() && (left ? m_inputUi->OnLeftDown(x, y) : m_inputUi->OnRightDown(x, y)) != 0) {
            m_input.guiTookPress = 1;
            return;
        }
    }
    // Other buttons, and presses the GUI leaves, reach the engine only while in the world.
    if (m_inWorld && Engine()) Engine()->OnMouseDown(source, button);
}

void CMVL_Game::OnMouseUp(CZPH_InputListener* source, uint32_t button) {
    if (m_control.cameraCommand) {
        // A running camera command drops the release and clears the held, GUI and double-click
        // flags, so no drag state survives it.
        m_input.leftHeld = m_input.rightHeld = m_input.guiTookPress = 0;
        m_input.doubleClick = 0;
        return;
    }
    // The release after a double click is swallowed once, and the flag is cleared.
    if (m_input.doubleClick && button == kLeftButton) {
        m_input.doubleClick = 0;
        return;
    }
    int32_t x = 0, y = 0;
    ReadCursor(source, x, y);
    // The Shift and Alt state at release time travels with the click.
    OnClick(x, y, button, ClickModifiers());
}

// ---- mouse movement ----------------------------------------------------------------------------------------

void CMVL_Game::ChangeCameraDistance(int32_t dy) {
    if (!Engine()) return;
    CZPH_Camera& camera = Engine()->Camera();
    // Example: a distance of 10 with dy = 3 becomes 13, then it is clamped into
    // kMinCameraDistance..kMaxCameraDistance.
    float distance = camera.FollowDistance() + static_cast<float>(dy);
    if (distance < kMinCameraDistance) distance = kMinCameraDistance;
    if (distance > kMaxCameraDistance) distance = kMaxCameraDistance;
    camera.SetFollowDistance(distance);
}

// The edges are checked in the order left, top, right, bottom, so a corner takes the first match:
// (1, 1) is edge 1 and (width - 1, 1) is edge 2.
int32_t CMVL_Game::EdgeAt(int32_t x, int32_t y, int32_t width, int32_t height) {
    if (x <= 2) return 1;
    if (y <= 2) return 2;
    if (x >= width - 2) return 3;
    if (y >= height - 2) return 4;
    return 0;
}

void CMVL_Game::OnMouseMove(CZPH_InputListener*, int32_t x, int32_t y) {
    int32_t width = 0, height = 0;
    GetScreenSize(width, height);
    // Clamped into 0..width and 0..height inclusive before any handler sees the position.
    x = x < 0 ? 0 : (x > width ? width : x);
    y = y < 0 ? 0 : (y > height ? height : y);
    if (InterfaceShown()) m_inputUi->OnPointerMove(x, y);
    if (m_control.cameraCommand) {
        m_input.edge = 0;
        return;
    }
    // Until the world is ready, only the last position is tracked, and the edge state is cleared
    // while in the world.
    if (!m_inWorld || !m_worldReady) {
        if (m_inWorld) m_input.edge = 0;
        m_input.lastX = x;
        m_input.lastY = y;
        return;
    }
    const int32_t dx = x - m_input.lastX, dy = y - m_input.lastY;
    // Measured from the previous event's position, which is updated at the end of every move, so a
    // drag starts on a single step of at least the drag distance; once dragged, every later move
    // counts as moved.
    const bool far = dx * dx + dy * dy >= kDragDistanceSquared;
    const bool moved = m_input.dragged || far;
    const bool held = m_input.leftHeld || m_input.rightHeld;
    // The first such step while a button is held stops the camera's turning.
    if (!m_input.dragged && far && held) m_control.cameraTurn = 0;
    // A press that the GUI took moves nothing in the scene.
    if (m_input.guiTookPress)
        m_input.edge = 0;
    else if (!m_control.followCamera)
        FreeCameraDrag(dx, dy, moved, width, height);
    else
        FollowCameraMove(x, y, dx, dy, moved, width, height);
    m_input.lastX = x;
    m_input.lastY = y;
}

void CMVL_Game::FreeCameraDrag(int32_t dx, int32_t dy, bool moved, int32_t width, int32_t height) {
    if (!moved) return;
    CMVL_WorldPort* world = m_world;
    if (m_input.leftHeld) {
        m_input.dragged = 1;
        m_input.edge = 0;
        // A drag across the whole screen width turns the avatar one full turn, so dx = width / 4
        // turns it by pi / 2. Pitch uses the height in the same way, with the sign reversed.
        if (world && world->IsActiveState())
            world->TurnAvatar(static_cast<float>(dx) * 2.0f * kPi / static_cast<float>(width));
        AdjustCameraPitch(static_cast<float>(dy) * -2.0f * kPi / static_cast<float>(height));
        // Turning by hand ends any follow.
        if (world && world->IsFollowing()) world->StopFollowing(kStopFollowingText);
    } else if (m_input.rightHeld) {
        m_input.dragged = 1;
        m_input.edge = 0;
        // The right button zooms by the vertical movement, one distance unit per pixel before
        // clamping.
        ChangeCameraDistance(dy);
    }
}

void CMVL_Game::FollowCameraMove(int32_t x, int32_t y, int32_t dx, int32_t dy, bool moved, int32_t width,
                                 int32_t height) {
    CZPH_Camera* camera = Engine() ? &Engine()->Camera() : nullptr;
    // A mouse-look value of 1 turns the camera on every move, at pi / 900 of pitch and -pi / 360
    // of yaw per pixel; for example, 360 pixels to the right changes yaw by -pi.
    if (m_control.mouseLook == 1) {
        m_input.edge = 0;
        if (!camera) return;
        camera->AddPitch(static_cast<float>(dy) * kPi / 900.0f);
        camera->AddYaw(static_cast<float>(dx) * -kPi / 360.0f);
        return;
    }
    // Any other non-zero mouse-look value leaves the camera still.
    if (m_control.mouseLook != 0) {
        m_input.edge = 0;
        return;
    }
    // Small steps with no button held set the screen-edge state, and with a button held they only
    // clear it; reaching an edge while the avatar moves stops the camera turn.
    if (!moved) {
        if (m_input.leftHeld || m_input.rightHeld) {
            m_input.edge = 0;
            return;
        }
        m_input.edge = EdgeAt(x, y, width, height);
        if (m_input.edge != 0 && m_control.moving) m_control.cameraTurn = 0;
        return;
    }
    if (m_input.leftHeld) {
        m_input.dragged = 1;
        m_input.edge = 0;
        if (!camera) return;
        // A left drag uses half the mouse-look rates and keeps the pitch inside
        // kMinFollowPitch..kMaxFollowPitch.
        camera->AddPitch(static_cast<float>(dy) * kPi / 1800.0f);
        camera->AddYaw(static_cast<float>(dx) * -kPi / 720.0f);
        if (camera->Pitch() < kMinFollowPitch) camera->SetPitch(kMinFollowPitch);
        if (camera->Pitch() > kMaxFollowPitch) camera->SetPitch(kMaxFollowPitch);
    } else if (m_input.rightHeld) {
        m_input.dragged = 1;
        m_input.edge = 0;
        ChangeCameraDistance(dy);
    } else {
        m_input.edge = 0;
    }
}

void CMVL_Game::OnMouseWheel(uint32_t, int32_t delta, int32_t, int32_t) {
    if (!m_inWorld || !m_worldReady || m_control.cameraCommand) return;
    if (m_control.followCamera && m_control.mouseLook) return;
    uint32_t box = 0;
    // A GUI text box under the wheel scrolls by one step against the wheel's sign; the zero check
    // keeps the division defined.
    if (m_inputUi && m_inputUi->GetWheelTarget(box) && delta != 0) {
        m_inputUi->ScrollTextBox(box, -(delta / std::abs(delta)));
        return;
    }
    // Otherwise the wheel pitches the camera: a delta of 120 gives 0.18.
    AdjustCameraPitch(static_cast<float>(delta) * 0.0015f);
}

// ---- clicks ------------------------------------------------------------------------------------------------

void CMVL_Game::OnClick(int32_t x, int32_t y, uint32_t button, uint32_t modifiers) {
    if (m_control.cameraCommand) return;
    // Until the world is ready, a release only flashes the refusal.
    if (!m_worldReady) {
        RefuseUntilWorldReady();
        return;
    }
    if (button == kLeftButton || button == kRightButton) {
        const bool left = button == kLeftButton;
        (left ? m_input.leftHeld : m_input.rightHeld) = 0;
        // Each left or right release clears the GUI's claim on the press.
        m_input.guiTookPress = 0;
        if (m_control.followCamera && m_control.mouseLook) return;
        // The GUI's focus poll has no effect, so a release the GUI takes ends here.
        if (InterfaceShown() && (left ? m_inputUi->OnLeftUp(x, y) : m_inputUi->OnRightUp(x, y)) != 0) return;
        // A world-click block stops the release here, after the GUI has had its turn.
        if (m_input.worldClickBlock) return;
        // A left release outside the GUI closes an open popup menu on a game screen.
        if (left && PopupMenuOpen() && CMVL_UIEvent::StateFamily(m_inputUi->GetUIState()) == CMVL_UIEvent::kGameFamily)
            m_inputUi->ShowWindow(UI::kPopupMenu, 0);
    }
    // The release that ends a drag is not a click.
    if (m_input.dragged) {
        m_input.dragged = 0;
        return;
    }
    if (!m_inWorld) return;
    if (PopupMenuOpen()) m_inputUi->ShowWindow(UI::kPopupMenu, 0);
    // Cursor modes 2 to 5 mean something rides on the cursor, and a left click drops it instead of
    // picking.
    if (button == kLeftButton && m_control.cursorMode >= 2 && m_control.cursorMode <= 5) {
        DropCursorThing();
        return;
    }
    CZPH_RegistryEntry* entry = nullptr;
    if (Registry()) {
        // The pick is timed under the world-pick counter.
        g_PerfMonitor.Begin(CMVL_PerfMonitor::kWorldPick);
        Registry()->PickAtCursor(entry);
        g_PerfMonitor.End(CMVL_PerfMonitor::kWorldPick, 0);
    }
    if (entry)
        ClickEntity(*entry, button, modifiers);
    else
        ClickGround(x, y, button, modifiers);
}

bool CMVL_Game::PopupMenuOpen() { return m_inputUi && m_inputUi->IsWindowOpen(UI::kPopupMenu); }

void CMVL_Game::DropCursorThing() {
    const int32_t mode = m_control.targetingMode;
    // Power or skill targeting keeps the cursor in mode 3 and clears the carried item; otherwise
    // the world port resets the cursor.
    if (mode == Control::kTargetPower || mode == Control::kTargetSkill) {
        m_control.cursorMode = 3;
        m_mouseSlot = ItemPlace{};
        if (m_inputUi) m_inputUi->SetCursorIcon(3);
    } else if (m_world) {
        m_world->ResetCursorMode();
    }
}

void CMVL_Game::EndTargeting() {
    m_control.targetingMode = Control::kTargetNormal;
    m_control.pendingPower = 0;
    m_control.pendingSkill = 0;
    if (m_world) m_world->ResetCursorMode();
}

void CMVL_Game::MakeTarget(CZPH_RegistryEntry& entry) {
    // Clicking the current target sends no new target request.
    if (SelectedTarget() == entry.id) return;
    RequestTarget(entry.id);
    if (m_world) m_world->SelectTarget(&entry, 0);
}

void CMVL_Game::ClickEntity(CZPH_RegistryEntry& entry, uint32_t button, uint32_t modifiers) {
    const bool character = IsCharacterKind(entry.kind);
    MVL_EntityRecord* record = nullptr;
    if (character)
        record = m_data.FindCharacter(entry.id);
    else if (entry.kind == CZPH_RegistryEntry::kGameObject)
        record = m_data.FindGameObject(entry.id);
    if (!record) return;
    // A character that is being removed takes no clicks.
    if (character && static_cast<MVL_CharacterRecord*>(record)->removing) return;
    // Spawn points skip the range check: their detail is requested and they are selected.
    if (!character && record->kind == kSpawnPointKind) {
        SendAdminSpawnDetail(entry.id & kEntityIdBits);
        MakeTarget(entry);
        return;
    }
    const float d = GetDistanceToEntity(&entry, 1);
    // Compares squared distance with squared range, since GetDistanceToEntity is asked for the
    // squared value.
    if (d >= kClickRangeSquared) return;
    CMVL_WorldPort* world = m_world;
    // A right click selects the entry, opens the context menu for its kind and flags, and clears
    // any move target.
    if (button & kRightButton) {
        MakeTarget(entry);
        OpenContextMenuFor(entry.kind, record->flags);
        m_control.moveTarget = Vector3(0.0f, 0.0f, 0.0f);
        return;
    }
    if (m_control.targetingMode == Control::kTargetPower) {
        if (character) {
            float range = 0.0f;
            // The range check applies only when the world port reports a range for the power; a
            // click on a non-character ends targeting without using the power.
            if (world && world->GetPowerRange(m_control.pendingPower, range) && d > range * range)
                ShowInputText(kOutOfRangeText, kRangeTextColour);
            else
                RequestActivatePower(m_control.pendingPower, entry.id, MVL_Vec3{}, 0, 0);
        }
        EndTargeting();
        return;
    }
    if (m_control.targetingMode == Control::kTargetSkill) {
        if (character) RequestSkillByNumber(m_control.pendingSkill, entry.id);
        EndTargeting();
        return;
    }
    MakeTarget(entry);
    if (!world) return;
    // A double click on an attackable record also follows and attacks, provided following
    // succeeds.
    if ((modifiers & kDoubleClickModifier) && world->CanAttack(*record) && world->FollowTarget(1))
        world->AttackTarget(1);
    const bool usable = !character && record->label != 0;
    // With Shift, the object is used only within use range, and a follow camera with mouse look
    // faces the target; no approach is made.
    if (modifiers & kShiftModifier) {
        if (usable && d <= kUseRangeSquared) RequestUseObject(entry.id, record->label);
        if (m_control.followCamera && m_control.mouseLook) world->FaceTarget();
        return;
    }
    // Plain clicks in follow mode without mouse look walk towards entries beyond use range.
    const bool approach = m_control.followCamera && !m_control.mouseLook && d > kUseRangeSquared;
    if (approach) world->FollowTarget(2);
    if (character) return;
    // An object is used unless the follow camera is on and the object lies beyond use range.
    if (usable && !(m_control.followCamera && d > kUseRangeSquared)) RequestUseObject(entry.id, record->label);
}

void CMVL_Game::ClickGround(int32_t x, int32_t y, uint32_t button, uint32_t modifiers) {
    if (button & kRightButton) return;
    CMVL_WorldPort* world = m_world;
    // Click-to-move needs follow mode without mouse look, with the double-click, drag, block and
    // GUI flags all clear.
    if (m_control.followCamera && !m_control.mouseLook && !m_input.doubleClick && !m_input.dragged &&
        !m_input.worldClickBlock && !m_input.guiTookPress)
        ClickToMove(x, y, (modifiers & kShiftModifier) != 0);
    // A ground click during power or skill targeting cancels it; otherwise it clears the current
    // target.
    if (m_control.targetingMode == Control::kTargetPower || m_control.targetingMode == Control::kTargetSkill) {
        EndTargeting();
    } else if (SelectedTarget() != 0) {
        RequestTarget(0);
        if (world) world->SelectTarget(nullptr, 0);
    }
}

void CMVL_Game::ClickToMove(int32_t x, int32_t y, bool shift) {
    CZPH_SceneCollision* collision = Engine() ? Engine()->Camera().SceneContainer() : nullptr;
    Vector3 origin, direction;
    ScreenToWorldRay(x, y, origin, direction);
    int32_t kind = 0;
    // Without scene collision t is -1, which counts as a miss, like any hit outside (0,
    // kMoveRayLength].
    const float t = collision ? collision->RayDistance(origin, direction, kMoveRayLength, &kind, 0, 0) : -1.0f;
    if (!(t > 0.0f && t <= kMoveRayLength)) {
        m_control.moving = 0;
        return;
    }
    const Vector3 point(origin.x + direction.x * t, origin.y + direction.y * t, origin.z + direction.z * t);
    CMVL_WorldPort* world = m_world;
    // The avatar turns to the point in either case; with Shift the method stops here, so Shift
    // only turns.
    FaceAvatarTowards(point, 1);
    if (shift) return;
    // A move first stops follow and auto-run, then sets the target and the moving flags and swings
    // the camera behind the avatar.
    if (world && world->IsFollowing()) world->StopFollowing(kStopFollowingText);
    if (world) world->StopAutoRun();
    m_control.moveTarget = point;
    m_control.moving = 1;
    m_control.movingSecond = 1;
    m_control.cameraTurn = 0;
    TurnCameraBehindAvatar(0);
}
