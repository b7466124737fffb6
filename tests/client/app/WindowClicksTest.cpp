/*
 * Sends double clicks and wheel turns straight to the main window and checks two things: which
 * input-port calls were recorded, and the game's double-click flag. Each double-click case resets
 * the target and the flag first. A later plain release then tests how that flag is consumed.
 */
#include "InputFixture.h"

using namespace plat;

namespace {

using Calls = std::vector<std::string>;
// Builds one expected recorded line from a call name and its arguments, in the same form the
// recording ports write.
constexpr auto L = [](const char* name, auto... args) { return RecordingInputPorts::Line(name, args...); };

// Double clicks and the wheel sent to the main window of a running game in the made-up world; the
// following releases come through the engine's input listener as in the game.
using WindowClicks = WindowInputTest;

// One double-click case: the label shown in the trace, the keys held, the calls expected, and the
// double-click flag expected afterwards.
struct DoubleClickCase {
    const char* what;
    WPARAM keys;
    Calls calls;
    int32_t flag;
};

TEST_F(WindowClicks, DoubleClickOnACharacterFollowsToAttackAndSwallowsItsRelease) {
    const uint32_t id = 0x10000044;
    world.underCursor = Character(id, CZPH_RegistryEntry::kPlayerCharacter, Vector3(1000.0f, 0.0f, 0.0f));
    const Calls attack = {L("OnLeftUp", 300, 200), L("SelectTarget", id, 0), L("FollowTarget", 1), L("AttackTarget", 1)};
    Calls approach = attack;
    // The plain click adds a second follow after the attack; the Shift case stops at the attack.
    approach.push_back(L("FollowTarget", 2));
    const DoubleClickCase cases[] = {
        {"the left button: attack, then approach the far character", MK_LBUTTON, approach, 1},
        {"with Shift: attack without the approach", MK_LBUTTON | MK_SHIFT, attack, 1},
        {"without the left button held: nothing", MK_SHIFT, {}, 0},
    };
    for (const DoubleClickCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared on every pass so no case inherits the previous case's selected target or flag.
        game->m_data.m_stateWords[CMVL_Data::kSelectedTarget] = 0;
        game->m_input.doubleClick = 0;
        SendMessageA(window, WM_LBUTTONDBLCLK, c.keys, MAKELPARAM(300, 200));
        EXPECT_EQ(ports.Take(), c.calls);
        EXPECT_EQ(game->m_input.doubleClick, c.flag);
    }
    // Set as a double click leaves it; the next release is swallowed and clears it back to zero.
    game->m_input.doubleClick = 1;
    SendMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(300, 200));
    EXPECT_EQ(ports.Take(), Calls{}) << "the double click's own release is no click";
    EXPECT_EQ(game->m_input.doubleClick, 0);
}

TEST_F(WindowClicks, TheWheelTurnsTheCameraOrScrollsTheBoxUnderThePointer) {
    // Cast so the high word carries one notch toward the user, which tilts the camera target by
    // -0.18.
    const WORD down = static_cast<WORD>(-120);
    SendMessageA(window, WM_MOUSEWHEEL, MAKELPARAM(0, down), MAKELPARAM(10, 10));
    EXPECT_EQ(ports.Take(), Calls{});
    EXPECT_FLOAT_EQ(Engine().Camera().TargetTilt(), -0.18f) << "the camera tilts up";
    // Once the ports report a wheel target, the wheel scrolls box 77 instead of moving the camera.
    ports.wheelTarget = true;
    ports.wheelBox = 77;
    SendMessageA(window, WM_MOUSEWHEEL, MAKELPARAM(0, down), MAKELPARAM(10, 10));
    // The scroll is one line against the wheel's sign, whatever the size: -120 gives 1, and 240
    // with Shift gives -1.
    SendMessageA(window, WM_MOUSEWHEEL, MAKELPARAM(MK_SHIFT, 240), MAKELPARAM(10, 10));
    EXPECT_EQ(ports.Take(), (Calls{L("ScrollTextBox", 77, 1), L("ScrollTextBox", 77, -1)}));
}

}  // namespace
