/*
 * Drives the game's mouse handlers directly through the engine's input listener and checks
 * presses, moves, releases, clicks and wheel turns against the calls recorded on the ports and the
 * world's pick counters. InputMouse puts the pointer at 400,300 on an 800 by 600 screen before
 * each test and empties the log, so a test's first Move measures its delta from there. Press and
 * Release place the platform cursor first, because the button handlers read the cursor and not
 * their arguments. InputClick adds a Click helper that calls OnClick at the centre with a chosen
 * entry under the cursor and strips the GUI's release offer, leaving only what the click itself
 * did. Rows in a case table share state in order (camera angles, follow distance, the selected
 * target), so their order is part of each expectation.
 */
#include "InputFixture.h"
#include "tests/Engine/core/MathTestSupport.h"

#include "platform/window/Input.h"
#include "platform/window/VirtualKeys.h"

#include <algorithm>
#include <cmath>

namespace {

using Calls = std::vector<std::string>;
// Builds the string the recording ports log for a call of that name and arguments, so expected
// sequences compare as plain string vectors.
template <class... Args>
std::string L(const char* name, Args... args) {
    return RecordingInputPorts::Line(name, args...);
}

// Pi as a float for the expected angles; the angle checks allow 1e-5 for rounding.
constexpr float kPi = 3.14159265f;
// Button codes as the handlers take them; the character test also passes 2 for the middle button.
constexpr uint32_t kLeft = 1, kRight = 4;

class InputMouse : public InputTest {
protected:
    // Moving to the centre first stores 400,300 as the last pointer position, so later deltas
    // start from there; Take then discards whatever that move logged.
    void SetUp() override {
        InputTest::SetUp();
        Move(400, 300);
        ports.Take();
    }
    CZPH_InputListener* Listener() { return &world.InputListener(); }
    // Feeds a pointer move through the listener; the handler compares it with the last stored
    // position to decide drags, turns and edges.
    void Move(int32_t x, int32_t y) { game->OnMouseMove(Listener(), x, y); }
    // The cursor where the listener reads it (no window: the screen is the client area).
    void Press(uint32_t button, int32_t x, int32_t y) {
        plat::SetCursorPos(x, y);
        game->OnMouseDown(Listener(), button);
    }
    void Release(uint32_t button, int32_t x, int32_t y) {
        plat::SetCursorPos(x, y);
        game->OnMouseUp(Listener(), button);
    }
};

TEST_F(InputMouse, ThreePixelsMakeADragAndADragIsNoClick) {
    struct Case {
        const char* what;
        int32_t dx, dy;
        bool click;
    };
    // The squared distance decides: 2 and 2 give 8, under 9, and stay a click, while 3 pixels
    // along either axis give 9 and become a drag.
    const Case cases[] = {
        {"2 pixels", 2, 0, true},
        {"2 and 2 (8 squared)", 2, 2, true},
        {"3 pixels", 3, 0, false},
        {"3 pixels up", 0, -3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game->m_control.followCamera = 0;    // the free camera: a left drag turns the character
        // Resetting the last position each round means the press starts with no movement behind
        // it.
        Move(400, 300);
        Press(kLeft, 400, 300);
        Move(400 + c.dx, 300 + c.dy);
        // Counted after the move and before the release, so only the release can add a pick.
        const int32_t picks = world.picks;
        Release(kLeft, 400 + c.dx, 300 + c.dy);
        EXPECT_EQ(world.picks, picks + (c.click ? 1 : 0));
        EXPECT_EQ(game->m_input.dragged, 0) << "the release clears the drag";
        EXPECT_EQ(game->m_input.leftHeld, 0);
        // Discards what the drag logged so it does not leak into the next case.
        ports.Take();
    }
}

TEST_F(InputMouse, TheGuiTakesPressesAndReleasesFirst) {
    // With guiTakes set the ports report that the GUI consumed the press; the handler keeps this
    // in guiTookPress until the release.
    ports.guiTakes = 1;
    Press(kLeft, 100, 200);
    EXPECT_EQ(game->m_input.guiTookPress, 1);
    Move(150, 260);
    EXPECT_EQ(game->m_input.dragged, 0) << "a move after a press the GUI took drags nothing";
    Release(kLeft, 150, 260);
    // The release is still offered to the GUI at the cursor's new place, but no pick follows a
    // press the GUI took.
    EXPECT_EQ(ports.Take(), (Calls{L("OnLeftDown", 100, 200), L("OnLeftUp", 150, 260)}));
    EXPECT_EQ(world.picks, 0);
    EXPECT_EQ(game->m_input.guiTookPress, 0);

    ports.guiTakes = 0;
    // interfaceHidden is the ports' reduced-interface flag, separate from the game's own
    // m_hideInterface set further down.
    ports.interfaceHidden = 1;
    Press(kRight, 10, 20);
    Release(kRight, 10, 20);
    EXPECT_EQ(ports.Take(), (Calls{L("OnRightDown", 10, 20), L("OnRightUp", 10, 20)}))
        << "the reduced interface still takes the pointer";
    // A right press and release that the GUI did not take counts as a world pick.
    EXPECT_EQ(world.picks, 1);

    // With the game hiding its interface the GUI is skipped entirely, yet the click still picks.
    game->m_hideInterface = true;
    Press(kRight, 10, 20);
    Release(kRight, 10, 20);
    EXPECT_EQ(ports.Take(), Calls{}) << "a hidden interface is not asked";
    EXPECT_EQ(world.picks, 2);
    game->m_hideInterface = false;

    game->m_control.mouseLook = 1;           // with the follow camera
    Press(kLeft, 10, 20);
    Release(kLeft, 10, 20);
    EXPECT_EQ(world.picks, 2) << "mouse-look: no GUI and no click";
}

TEST_F(InputMouse, ADoubleClickIsOneClickAndItsReleaseNone) {
    // A character 100 units ahead, so the first plain click only targets it.
    CZPH_RegistryEntry* npc = Character(0x30000002, CZPH_RegistryEntry::kNonPlayerCharacter, {0, 0, 100});
    world.underCursor = npc;
    Press(kLeft, 400, 300);
    Release(kLeft, 400, 300);
    // The window procedure's double click: the flag set, then the click with modifier 4.
    game->m_input.doubleClick = 1;
    game->OnClick(400, 300, kLeft, CMVL_Game::kDoubleClickModifier);
    // The first release picked once and OnClick with the double-click modifier picks again, giving
    // 2.
    EXPECT_EQ(world.picks, 2);
    // This release only ends the double click: it clears the flag without picking, and the follow
    // and attack requests appear in the log after its GUI offer.
    Release(kLeft, 400, 300);
    EXPECT_EQ(world.picks, 2) << "the release that ends the double click";
    EXPECT_EQ(game->m_input.doubleClick, 0);
    EXPECT_EQ(ports.Take(), (Calls{L("OnLeftDown", 400, 300), L("OnLeftUp", 400, 300), L("SelectTarget", 0x30000002, 0),
                                   L("OnLeftUp", 400, 300), L("FollowTarget", 1), L("AttackTarget", 1)}));

    // With the flag cleared, a release is an ordinary click again.
    Release(kLeft, 400, 300);
    EXPECT_EQ(world.picks, 3) << "the next release clicks again";
}

TEST_F(InputMouse, TheFollowCameraTurnsAndZoomsWithinItsLimits) {
    CZPH_Camera& camera = Engine().Camera();
    struct Case {
        const char* what;
        uint32_t button;
        int32_t x0, y0, x1, y1;
        float pitch, yaw, distance;
    };
    // Left: pitch += dy pi / 1800 held to -0.25 .. 0.5, yaw -= dx pi / 720; right: distance += dy in 1 .. 400.
    const float yaw = -36 * kPi / 720;
    // Cases accumulate: pitch 90 pi/1800 is about 0.157, then +290 pi/1800 (about 0.506) gives
    // 0.663, held to 0.5, then -599 pi/1800 (about -1.045) gives -0.545, held to -0.25. The
    // distance goes 200 + 150 = 350, +290 = 640 held to 400, -299 = 101, -299 = -198 held to 1.
    const Case cases[] = {
        {"left 90 down, 36 right", kLeft, 400, 300, 436, 390, 90 * kPi / 1800, yaw, 200},
        {"left far down: pitch 0.5", kLeft, 400, 300, 400, 590, 0.5f, yaw, 200},
        {"left far up: pitch -0.25", kLeft, 400, 599, 400, 0, -0.25f, yaw, 200},
        {"right 150 down", kRight, 400, 300, 400, 450, -0.25f, yaw, 350},
        {"right 290 down: 400", kRight, 400, 300, 400, 590, -0.25f, yaw, 400},
        {"right 299 up: 101", kRight, 400, 299, 400, 0, -0.25f, yaw, 101},
        {"right 299 up again: 1", kRight, 400, 299, 400, 0, -0.25f, yaw, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Making the start the last stored position keeps the drag's delta exactly x1 - x0, y1 -
        // y0.
        Move(c.x0, c.y0);
        Press(c.button, c.x0, c.y0);
        Move(c.x1, c.y1);
        Release(c.button, c.x1, c.y1);
        EXPECT_NEAR(camera.Pitch(), c.pitch, 1e-5f);
        EXPECT_NEAR(camera.Yaw(), c.yaw, 1e-5f);
        EXPECT_FLOAT_EQ(camera.FollowDistance(), c.distance);
        // While a button is held the pointer is on no screen edge.
        EXPECT_EQ(game->m_input.edge, 0);
    }
    EXPECT_EQ(world.picks, 0) << "every one was a drag";
}

TEST_F(InputMouse, MouseLookTurnsOnEveryMoveAndAServerCameraCommandFreezesInput) {
    CZPH_Camera& camera = Engine().Camera();
    game->m_control.mouseLook = 1;
    Move(390, 310);                          // 10 left, 10 down, no button
    // Mouse-look turns at twice the drag rates: pitch gains dy pi/900 and yaw loses dx pi/360, so
    // 10 down and 10 left give 10 pi/900 and +10 pi/360.
    EXPECT_NEAR(camera.Pitch(), 10 * kPi / 900, 1e-5f);
    EXPECT_NEAR(camera.Yaw(), 10 * kPi / 360, 1e-5f);

    // A camera command from the server freezes pointer input: the move is neither applied nor
    // stored.
    game->m_control.cameraCommand = 1;
    Move(300, 200);
    EXPECT_NEAR(camera.Pitch(), 10 * kPi / 900, 1e-5f);
    EXPECT_EQ(game->m_input.lastX, 390) << "the position is not taken";
    // The wheel is ignored as well; nothing is logged for it.
    game->OnMouseWheel(0, 120, 0, 0);
    // Both flags are set by hand to show the release clears them even while frozen, with no click
    // and no GUI offer.
    game->m_input.leftHeld = game->m_input.doubleClick = 1;
    Release(kLeft, 300, 200);
    EXPECT_EQ(game->m_input.leftHeld, 0);
    EXPECT_EQ(game->m_input.doubleClick, 0);
    EXPECT_EQ(ports.Take(), Calls{});
    EXPECT_EQ(world.picks, 0);
}

TEST_F(InputMouse, TheFreeCameraTurnsTheCharacterAndItsPitch) {
    // The free camera with an avatar that is following something, so turning it also stops the
    // follow.
    game->m_control.followCamera = 0;
    ports.following = true;
    Press(kLeft, 400, 300);
    // 80 right and 30 down: the avatar turns by dx 2 pi/800 (about 0.628), a full turn across 800
    // pixels, and the tilt target becomes dy -2 pi/600 (about -0.314).
    Move(480, 330);
    EXPECT_EQ(ports.Take(), (Calls{L("OnLeftDown", 400, 300), L("TurnAvatar", 80 * 2 * kPi / 800),
                                   L("StopFollowing", 2096)}));
    EXPECT_NEAR(Engine().Camera().TargetTilt(), 30 * -2 * kPi / 600, 0.0001f);
    // With the avatar unable to act and no longer following, neither the turn nor the stop is
    // sent.
    ports.activeState = false;
    ports.following = false;
    Move(490, 340);                          // dragging: every move counts
    EXPECT_EQ(ports.Take(), Calls{}) << "a character that cannot act stays";
    // The tilt target is replaced from this move's 10 pixels down alone (about -0.105), not added
    // to the earlier -0.314.
    EXPECT_NEAR(Engine().Camera().TargetTilt(), 10 * -2 * kPi / 600, 0.0001f) << "the tilt has not moved yet";
    Release(kLeft, 490, 340);
    ports.Take();

    // In the free camera a right drag changes the follow distance, 50 up taking 200 to 150, and
    // the only log entry is the GUI's offer of the press.
    Move(400, 300);
    Press(kRight, 400, 300);
    Move(400, 250);
    EXPECT_FLOAT_EQ(Engine().Camera().FollowDistance(), 150.0f);
    EXPECT_EQ(ports.Take(), (Calls{L("OnRightDown", 400, 300)}));
}

TEST_F(InputMouse, TheEdgesOfTheScreen) {
    struct Case {
        const char* what;
        int32_t x, y;
        int32_t edge;
    };
    // Codes are 1 left, 2 top, 3 right, 4 bottom, 0 none. A point within 2 pixels of a side is on
    // its edge, so 798 counts as right; the corner 0,0 reports left, so left wins over top, and
    // 900 is held to the right edge.
    const Case cases[] = {
        {"left", 2, 300, 1}, {"top", 400, 2, 2}, {"right", 798, 300, 3}, {"bottom", 400, 598, 4},
        {"top-left corner is left", 0, 0, 1}, {"inside", 400, 300, 0}, {"past the right edge held to it", 900, 300, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The clamp keeps the stored position equal to the 800 the handler holds 900 to, so every
        // case is a zero-pixel move.
        game->m_input.lastX = std::min(c.x, 800);   // no move: the edge follows the pointer
        game->m_input.lastY = c.y;
        Move(c.x, c.y);
        EXPECT_EQ(game->m_input.edge, c.edge);
    }
    game->m_input.lastX = 2;
    game->m_input.lastY = 300;
    // Any held button suppresses the edge.
    game->m_input.rightHeld = 1;
    Move(2, 300);
    EXPECT_EQ(game->m_input.edge, 0) << "a button held";
    game->m_input.rightHeld = 0;

    // A click-to-move in progress with its camera turn: reaching an edge cancels the turn.
    game->m_control.moving = 1;
    game->m_control.cameraTurn = 1;
    Move(2, 300);
    EXPECT_EQ(game->m_control.cameraTurn, 0) << "an edge ends click-to-move's camera turn";
    // Before the world is ready no edge is reported; Move(2, 301) is one pixel from the stored
    // 300, still a resting pointer.
    game->m_worldReady = false;
    Move(2, 301);
    EXPECT_EQ(game->m_input.edge, 0);
}

TEST_F(InputMouse, TheWheelScrollsTheBoxUnderThePointerOrPitchesTheCamera) {
    struct Case {
        const char* what;
        bool box;
        int32_t delta;
        Calls calls;
        float tilt;                          // the camera's tilt target after it
    };
    // Only the delta's sign reaches the box: +120 scrolls by -1 and -240 by +1, and 0 scrolls
    // nothing. Without a box the tilt target gains delta times 0.0015, so 120 gives 0.18.
    const Case cases[] = {
        {"a box, away from the user", true, 120, {L("ScrollTextBox", 70, -1)}, 0.0f},
        {"a box, towards the user", true, -240, {L("ScrollTextBox", 70, 1)}, 0.0f},
        {"a box, no turn", true, 0, {}, 0.0f},
        {"no box", false, 120, {}, 120 * 0.0015f},
    };
    // The id of the box the ports report under the pointer; wheelTarget decides per case whether
    // there is one.
    ports.wheelBox = 70;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ports.wheelTarget = c.box;
        // Reset so each case's tilt is the effect of its single wheel turn.
        Engine().Camera().SetTargetTilt(0.0f);
        game->OnMouseWheel(0, c.delta, 0, 0);
        EXPECT_EQ(ports.Take(), c.calls);
        EXPECT_FLOAT_EQ(Engine().Camera().TargetTilt(), c.tilt);
    }
    // In the follow camera with mouse-look, and again before the world is ready, the wheel does
    // nothing.
    game->m_control.mouseLook = 1;
    game->OnMouseWheel(0, 120, 0, 0);
    EXPECT_EQ(ports.Take(), Calls{}) << "the follow camera in mouse-look";
    game->m_control.mouseLook = 0;
    game->m_worldReady = false;
    game->OnMouseWheel(0, 120, 0, 0);
    EXPECT_EQ(ports.Take(), Calls{});
}

// ---- picking -------------------------------------------------------------------------------------------

class InputClick : public InputMouse {
protected:
    void SetUp() override {
        InputMouse::SetUp();
        // Every click test starts from this UI state; only the blocked-click test changes it.
        ports.uiState = 0x2000;
    }
    // Picks with entry under the cursor at the centre, gathers the log and any menus shown, then
    // drops a leading release offer for this button, so only the click's own effects remain; a log
    // that is empty or starts otherwise is returned whole.
    Calls Click(CZPH_RegistryEntry* entry, uint32_t button = kLeft, uint32_t modifiers = 0) {
        world.underCursor = entry;
        game->OnClick(400, 300, button, modifiers);
        Calls calls = ports.Take();
        for (const std::string& menu : MenusShown()) calls.push_back(menu);
        const std::string release = button == kLeft ? L("OnLeftUp", 400, 300) : L("OnRightUp", 400, 300);
        if (!calls.empty() && calls.front() == release) calls.erase(calls.begin());
        return calls;
    }
};

TEST_F(InputClick, ACharacterByDistanceCameraAndButton) {
    // Distances from the own character are 150, 200 and 3000 units. Send traces print ids in
    // decimal: 0x30000010 is 805306384 and 0x10000020 is 268435488.
    CZPH_RegistryEntry* near = Character(0x30000010, CZPH_RegistryEntry::kNonPlayerCharacter, {0, 0, 150});
    CZPH_RegistryEntry* mid = Character(0x10000020, CZPH_RegistryEntry::kPlayerCharacter, {200, 0, 0});
    CZPH_RegistryEntry* far = Character(0x30000030, CZPH_RegistryEntry::kNonPlayerCharacter, {0, 3000, 0});
    game->m_data.FindCharacter(0x10000020)->flags = 0x44;
    struct Case {
        const char* what;
        CZPH_RegistryEntry* entry;
        uint32_t button, modifiers;
        int32_t follow, mouseLook;
        Calls calls;
        Calls sent;
    };
    // Rows run in order and the selected target carries over, which is why the repeat click on
    // near sends nothing. With the follow camera 150 units only targets, 200 also approaches with
    // FollowTarget 2, and 3000 does nothing; the right button adds the popup menu, whose second
    // argument is 4 for the non-player and 9 for the player with flags 0x44.
    const Case cases[] = {
        {"150 units, follow camera: only targeted", near, kLeft, 0, 1, 0, {L("SelectTarget", 0x30000010, 0)},
         {"CLIENT:: Sent request to target entity, ID=805306384"}},
        {"again: already the target", near, kLeft, 0, 1, 0, {}, {}},
        {"200 units, follow camera: approached", mid, kLeft, 0, 1, 0,
         {L("SelectTarget", 0x10000020, 0), L("FollowTarget", 2)}, {"CLIENT:: Sent request to target entity, ID=268435488"}},
        {"200 units, free camera", mid, kLeft, 0, 0, 0, {}, {}},
        {"3000 units: too far", far, kLeft, 0, 1, 0, {}, {}},
        {"right button: the context menu", near, kRight, 0, 1, 0,
         {L("SelectTarget", 0x30000010, 0), L("ShowPopupMenu", 1, 4, 400, 300)}, {"CLIENT:: Sent request to target entity, ID=805306384"}},
        {"right on a player", mid, kRight, 0, 1, 0,
         {L("SelectTarget", 0x10000020, 0), L("ShowPopupMenu", 1, 9, 400, 300)}, {"CLIENT:: Sent request to target entity, ID=268435488"}},
        {"Shift with mouse-look: the middle button faces it", mid, 2, CMVL_Game::kShiftModifier, 1, 1, {L("FaceTarget")}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game->m_control.followCamera = c.follow;
        game->m_control.mouseLook = c.mouseLook;
        // Seeded before each click and checked after the loop: x still 1 shows no click here
        // started a move.
        game->m_control.moveTarget = Vector3(1, 2, 3);
        EXPECT_EQ(Click(c.entry, c.button, c.modifiers), c.calls);
        EXPECT_EQ(Sent(), c.sent);
    }
    // Passing 1 gives the squared distance: 3000 squared is 9,000,000.
    EXPECT_EQ(game->GetDistanceToEntity(far, 1), 9000000.0f);
    EXPECT_FLOAT_EQ(game->m_control.moveTarget.x, 1.0f);

    // A character being removed is ignored; the target is cleared first so a working click would
    // have to log SelectTarget.
    game->m_data.FindCharacter(0x30000010)->removing = 1;
    game->m_data.m_stateWords[CMVL_Data::kSelectedTarget] = 0;
    EXPECT_EQ(Click(near), Calls{}) << "a character fading out";
    // With the data record gone, a click on the remaining registry entry selects nothing.
    game->m_data.RemoveCharacterById(0x10000020);
    EXPECT_EQ(Click(mid), Calls{}) << "no record";
    EXPECT_EQ(Sent(), Calls{});
}

TEST_F(InputClick, GameObjectsUsedNearbyAndSpawnPointsAskTheServer) {
    // The registry has no game objects yet: a made-up entry of kind 0, read like any other kind (at the
    // origin), with the own character placed to give the distance.
    CZPH_RegistryEntry object;
    object.kind = CZPH_RegistryEntry::kGameObject;
    object.id = 0x20000040;
    // The data-side record supplies the use label, which appears as 77 in the send trace.
    MVL_EntityRecord* record = game->m_data.CreateGameObject(object.id);
    record->label = 77;
    struct Case {
        const char* what;
        float distance;
        int32_t follow;
        uint32_t modifiers;
        Calls sent;
        Calls calls;
    };
    // The object sits at the origin and the own character at x = distance. With the follow camera
    // 150 is close enough to use and 200 only approaches; the free camera uses it at 200 at once.
    // Shift never approaches, so at 151 nothing happens. The id 0x20000040 prints as 536870976.
    const Case cases[] = {
        {"200 units, follow camera: approached, not used", 200, 1, 0, {}, {L("FollowTarget", 2)}},
        {"200 units, free camera: used at once", 200, 0, 0, {"CLIENT:: Sent request to use object, ID=536870976 LABEL=77"}, {}},
        {"150 units, follow camera: used", 150, 1, 0, {"CLIENT:: Sent request to use object, ID=536870976 LABEL=77"}, {}},
        {"Shift, 150 units: used", 150, 1, CMVL_Game::kShiftModifier,
         {"CLIENT:: Sent request to use object, ID=536870976 LABEL=77"}, {}},
        {"Shift, 151 units: not used, not approached", 151, 1, CMVL_Game::kShiftModifier, {}, {}},
    };
    // Already the selected target, so none of these clicks logs SelectTarget.
    game->m_data.m_stateWords[CMVL_Data::kSelectedTarget] = object.id;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game->m_control.followCamera = c.follow;
        game->m_data.m_own.record.x = c.distance;
        EXPECT_EQ(Click(&object, kLeft, c.modifiers), c.calls);
        EXPECT_EQ(Sent(), c.sent);
    }

    // With label 0 the click neither uses nor approaches.
    record->label = 0;
    game->m_data.m_own.record.x = 100;
    EXPECT_EQ(Click(&object), Calls{}) << "no use label";

    // Record kind 5 makes a spawn point: its detail request goes out even at 5000 units.
    record->kind = 5;
    game->m_data.m_own.record.x = 5000;
    EXPECT_EQ(Click(&object), Calls{}) << "a spawn point at any distance";
    EXPECT_EQ(Sent(), (Calls{"CLIENT:: Sent ADMIN SPAWN DETAIL, ID=64"}));
    // Once the target is cleared the same click also selects it, sending both requests.
    game->m_data.m_stateWords[CMVL_Data::kSelectedTarget] = 0;
    EXPECT_EQ(Click(&object), Calls{L("SelectTarget", 0x20000040, 0)});
    EXPECT_EQ(Sent(), (Calls{"CLIENT:: Sent ADMIN SPAWN DETAIL, ID=64", "CLIENT:: Sent request to target entity, ID=536870976"}));
}

TEST_F(InputClick, TargetingModesSpendTheClickOnTheirPowerOrSkill) {
    // 500 units ahead, so a power range of 499 fails and 500 passes: the range check is inclusive.
    CZPH_RegistryEntry* npc = Character(0x30000050, CZPH_RegistryEntry::kNonPlayerCharacter, {0, 0, 500});
    using Control = MVL_PlayerControl;
    struct Case {
        const char* what;
        int32_t mode;
        bool rangeCheck;
        float range;
        Calls calls;
        Calls sent;
    };
    // Out of range shows a system string in the range colour and sends nothing; in range or
    // unchecked, the power goes out with its target and the action flags are cleared; a skill goes
    // out without clearing them. 0x30000050 prints as 805306448.
    const Case cases[] = {
        {"a power out of range", Control::kTargetPower, true, 499,
         {L("ShowSystemString", 1059, CMVL_Game::kRangeTextColour), L("ResetCursorMode")}, {}},
        {"a power in range", Control::kTargetPower, true, 500, {L("ClearActionFlags"), L("ResetCursorMode")},
         {"CLIENT:: Sent request to activate power, POWER=9 TARGET=805306448 OR POS=( 0.00,  0.00,  0.00)"}},
        {"a power without a range check", Control::kTargetPower, false, 0, {L("ClearActionFlags"), L("ResetCursorMode")},
         {"CLIENT:: Sent request to activate power, POWER=9 TARGET=805306448 OR POS=( 0.00,  0.00,  0.00)"}},
        {"a skill", Control::kTargetSkill, false, 0, {L("ResetCursorMode")},
         {"CLIENT:: Sent request to activate skill, SKILL=4 TARGET=805306448"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game->m_control.targetingMode = c.mode;
        game->m_control.pendingPower = 9;
        game->m_control.pendingSkill = 4;
        ports.powerRangeCheck = c.rangeCheck;
        ports.powerRange = c.range;
        EXPECT_EQ(Click(npc), c.calls);
        EXPECT_EQ(Sent(), c.sent);
        // Every outcome, success or refusal, returns to normal targeting and clears both pending
        // ids.
        EXPECT_EQ(game->m_control.targetingMode, Control::kTargetNormal);
        EXPECT_EQ(game->m_control.pendingPower, 0u);
        EXPECT_EQ(game->m_control.pendingSkill, 0u);
    }
}

TEST_F(InputClick, WhatTheCursorCarriesIsDroppedFirst) {
    CZPH_RegistryEntry* npc = Character(0x30000060, CZPH_RegistryEntry::kNonPlayerCharacter, {0, 0, 50});
    // With cursor mode 2 the click only resets the cursor and selects nothing.
    game->m_control.cursorMode = 2;
    EXPECT_EQ(Click(npc), Calls{L("ResetCursorMode")});
    game->m_control.targetingMode = MVL_PlayerControl::kTargetPower;
    // A carried item comes before the power's targeting: the click sets cursor mode 3 with its
    // icon and empties the slot.
    game->m_control.cursorMode = 5;
    game->m_mouseSlot.item = 1234;
    EXPECT_EQ(Click(npc), Calls{L("SetCursorIcon", 3)});
    EXPECT_EQ(game->m_control.cursorMode, 3);
    EXPECT_EQ(game->m_mouseSlot.item, 0u);
    EXPECT_EQ(world.picks, 0);
    EXPECT_EQ(Click(npc, kRight), (Calls{L("SelectTarget", 0x30000060, 0), L("ShowPopupMenu", 1, 4, 400, 300)}))
        << "the right button picks";
}

TEST_F(InputClick, ClickToMoveOnTheGround) {
    // The camera at the origin looks along +z: the centre ray meets the ground 800 units ahead. Exact square
    // roots keep the ray's unit direction, and so the recorded places, the same on every processor.
    const ExactRoutines exact;
    struct Case {
        const char* what;
        float ground;
        uint32_t modifiers;
        Calls calls;
        int32_t moving;
    };
    // A ground hit within the 5000-unit ray moves the character there, stopping any follow and the
    // auto-run; 5001 is past the ray, -1 means no hit, and Shift only turns.
    const Case cases[] = {
        {"the ground 800 ahead", 800, 0, {L("StopFollowing", 2096), L("StopAutoRun")}, 1},
        {"Shift only turns towards it", 800, CMVL_Game::kShiftModifier, {}, 0},
        {"the ground at 5000", 5000, 0, {L("StopFollowing", 2096), L("StopAutoRun")}, 1},
        {"beyond 5000", 5001, 0, {}, 0},
        {"no ground", -1, 0, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reset every case: following is set so the stop is logged, and the camera turn is raised
        // to show which outcomes clear it.
        ports.following = true;
        game->m_control.moving = 0;
        game->m_control.cameraTurn = 1;
        world.groundDistance = c.ground;
        EXPECT_EQ(Click(nullptr, kLeft, c.modifiers), c.calls);
        EXPECT_EQ(game->m_control.moving, c.moving);
        EXPECT_EQ(world.rayLength, 5000.0f);
    }
    // The last successful move, 5000 straight ahead along +z.
    EXPECT_FLOAT_EQ(game->m_control.moveTarget.z, 5000.0f);
    EXPECT_EQ(game->m_control.cameraTurn, 1) << "left as it was by the last two";

    // Counted so the free-camera click below can be shown to cast no ground ray.
    const int32_t rays = world.groundRays;
    // A selected target, so that deselecting it shows in the log.
    game->m_data.m_stateWords[CMVL_Data::kSelectedTarget] = 0x30000001;
    game->m_control.mouseLook = 1;
    EXPECT_EQ(Click(nullptr), Calls{}) << "mouse-look: the release is not a click";
    game->m_control.mouseLook = 0;
    game->m_control.followCamera = 0;
    EXPECT_EQ(Click(nullptr), Calls{L("SelectTarget", 0, 0)}) << "the free camera deselects and does not move";
    EXPECT_EQ(Sent(), Calls{"CLIENT:: Sent request to target entity, ID=0"});
    EXPECT_EQ(world.groundRays, rays);
    EXPECT_EQ(Click(nullptr, kRight), Calls{}) << "a right click on nothing";
    game->m_control.targetingMode = MVL_PlayerControl::kTargetSkill;
    EXPECT_EQ(Click(nullptr), Calls{L("ResetCursorMode")}) << "targeting is cancelled";
}

TEST_F(InputClick, BlockedAndUnreadyClicksAndThePopupMenu) {
    // Blocking returns 0 and posts a client event; while m_input.worldClickBlock is set a click
    // logs nothing and picks nothing.
    EXPECT_EQ(game->BlockWorldClick(0), 0);
    EXPECT_EQ(Events(), Calls{"4,0,0"});
    EXPECT_EQ(Click(nullptr), Calls{});
    EXPECT_EQ(world.picks, 0);
    game->m_input.worldClickBlock = 0;

    // An open popup menu is closed by the next click, left or right, before anything else.
    ports.openWindows = {CMVL_InputUIPort::kPopupMenu};
    EXPECT_EQ(Click(nullptr), Calls{L("ShowWindow", CMVL_InputUIPort::kPopupMenu, 0)});
    ports.openWindows = {CMVL_InputUIPort::kPopupMenu};
    EXPECT_EQ(Click(nullptr, kRight), Calls{L("ShowWindow", CMVL_InputUIPort::kPopupMenu, 0)}) << "in the world";

    // Out of the world with this UI state, the click logs nothing even though the popup is listed
    // open.
    game->m_inWorld = false;
    ports.openWindows = {CMVL_InputUIPort::kPopupMenu};
    ports.uiState = 0x1001;
    EXPECT_EQ(Click(nullptr), Calls{});
    // Before the world is ready the click only highlights and shows system string 130 in the
    // system colour.
    game->m_worldReady = false;
    EXPECT_EQ(Click(nullptr),
              (Calls{L("HighlightObject", 0, 1, 5000, 0), L("ShowSystemString", 130, CMVL_Game::kSystemColour)}));
    EXPECT_EQ(world.picks, 2);
}

TEST_F(InputClick, EntityPositionsAndTheView) {
    CZPH_RegistryEntry* npc = Character(0x30000070, CZPH_RegistryEntry::kNonPlayerCharacter, {30, 40, 0});
    // The own character at the origin, so the 30,40 offset gives 50, a 3-4-5 triangle, or 2500
    // squared.
    game->m_data.m_own.record.x = 0;
    EXPECT_FLOAT_EQ(game->GetDistanceToEntity(npc, 0), 50.0f);
    EXPECT_FLOAT_EQ(game->GetDistanceToEntity(npc, 1), 2500.0f);
    // A null entry yields 0 in either form.
    EXPECT_EQ(game->GetDistanceToEntity(nullptr, 0), 0.0f);
    EXPECT_EQ(game->GetDistanceToEntity(nullptr, 1), 0.0f);
    Vector3 p(9, 9, 9);
    EXPECT_FLOAT_EQ(game->GetEntityPosition(p, npc).y, 40.0f);
    // A null entry zeroes the output; an entry of kind 1 leaves it untouched.
    game->GetEntityPosition(p, nullptr);
    EXPECT_EQ(p.x + p.y + p.z, 0.0f);
    CZPH_RegistryEntry other;
    other.kind = 1;
    p = Vector3(9, 9, 9);
    game->GetEntityPosition(p, &other);
    EXPECT_EQ(p.x, 9.0f) << "another kind leaves it";
    // Identity to start; GetEntityMatrix writes the position into the translation row m[3] and
    // also returns it in at.
    Matrix4 m(true);
    Vector3 at;
    game->GetEntityMatrix(npc, at, m);
    EXPECT_EQ(m.m[3][0], 30.0f) << "the position once in the translation";
    EXPECT_EQ(at.y, 40.0f);
}

TEST_F(InputClick, AnEntityIsInViewWhileItsSphereTouchesTheFrustum) {
    // The camera at the origin looks along +z with a 90-degree view, near 1 and far 10000: at depth z the
    // view reaches |x| <= z. The sphere's radius is the largest extent of the character's box.
    CMVL_Game::ScreenView view = game->GetScreenView();
    // A left-handed perspective with a 90-degree view: the identity's 1s scale x and y, m[2][2] =
    // far/(far - near) = 10000/9999, m[3][2] = -near far/(far - near), and m[2][3] = 1 copies
    // depth into w.
    view.projection.SetIdentity();
    view.projection.m[2][2] = 10000.0f / 9999.0f;
    view.projection.m[2][3] = 1.0f;
    view.projection.m[3][2] = -10000.0f / 9999.0f;
    view.projection.m[3][3] = 0.0f;
    game->SetScreenView(view);
    struct Case {
        const char* what;
        Vector3 at, box;
        int32_t inView;
    };
    // At depth 500 the right side is x = 500, so a centre at x = 530 is 30/sqrt(2), about 21.2,
    // from that plane: a radius of 20 misses and 25 reaches in. At 10100 the sphere lies 100 past
    // the far plane.
    const Case cases[] = {
        {"straight ahead", {0, 0, 500}, {10, 20, 10}, 1},
        {"behind the camera", {0, 0, -500}, {10, 20, 10}, 0},
        {"outside to the right", {530, 0, 500}, {10, 20, 10}, 0},
        {"its box's tallest extent reaches in", {530, 0, 500}, {10, 25, 10}, 1},
        {"beyond the far plane", {0, 0, 10100}, {10, 20, 10}, 0},
    };
    // Incremented before use, so each case gets a fresh character with its own id.
    uint32_t id = 0x30000100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CZPH_RegistryEntry* npc = Character(++id, CZPH_RegistryEntry::kNonPlayerCharacter, c.at);
        // The box lives on the character behind the entry's handle; its sizes set the sphere's
        // radius.
        CZPH_CharBase* character = static_cast<CHandle*>(npc->object)->character;
        character->BBox.size[0] = c.box.x;
        character->BBox.size[1] = c.box.y;
        character->BBox.size[2] = c.box.z;
        EXPECT_EQ(game->IsEntityInView(npc), c.inView);
    }
    CZPH_RegistryEntry object;
    EXPECT_EQ(game->IsEntityInView(&object), 0) << "a game object's entry without its object";
    EXPECT_EQ(game->IsEntityInView(nullptr), 0);
}

} // namespace
