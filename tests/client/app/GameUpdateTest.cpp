// The per-frame update on the driven clock, with recording ports and a scripted network link: the client
// events, the removal queue, the in-world receive loop and timers, and the menu screens' replies.
#include "FrameRig.h"

#include "platform/core/ByteIO.h"
#include "platform/core/Clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Ids the dispatcher takes silently (a group that carries nothing to the client) and one it refuses.
constexpr uint16_t kQuiet1 = 0x3001;
constexpr uint16_t kQuiet2 = 0x3002;
constexpr uint16_t kQuiet3 = 0x3003;
constexpr uint16_t kRefused = 0xC020;
const std::string kMagenta = std::to_string(CMVL_Game::kSystemColour);
// What leaving a world asks of the in-world side, the own character being FrameRig::kOwnId.
const Lines kLeaveWorld = {"CloseWorldWindows", "ClearMovementQueues", "SavePlayerFiles 268435489",
                           "ClearChatLog",      "ReleaseWorldCamera"};

Lines Then(Lines first, const Lines& more) {
    first.insert(first.end(), more.begin(), more.end());
    return first;
}

// ---- the network error and the receive record -----------------------------------------------------

TEST(GameUpdate, NetworkErrorIsPrintedEveryFrameWhileSet)
{
    plat::DrivenClock clock(1000);
    FrameRig rig;
    rig.game->Update(1);
    EXPECT_TRUE(rig.Take().empty());
    rig.net.error = 0x2746;
    rig.game->Update(1);
    rig.game->Update(0);
    EXPECT_EQ(rig.Take(), (Lines{"console: COMMS:: Error! Code= 00002746 ", "console: COMMS:: Error! Code= 00002746 "}));
}

// ---- client events ------------------------------------------------------------------------------------

// Each kind posted before frame N: what frame N shows of it (the preview), what frame N+1 does (the action).
TEST(GameUpdate, EachEventIsPreviewedInItsFrameAndActedOnInTheNext)
{
    struct Case {
        const char* what;
        bool inWorld;
        ClientEvent event;
        Lines preview;
        Lines action;
    };
    const std::string box = "shell: ShowMessage 1,";
    const Case cases[] = {
        {"leave the world with a message", true, {1, 57, 0}, {"line: Connection lost"},
         Then(kLeaveWorld, {box + "57,0,0,1"})},
        {"leave the menus without one", false, {1, 0, 0}, {}, {}},
        // The scene load's own tests show what it does; here the scene has no file, so from the world it
        // goes back to the menus.
        {"enter the world from the world", true, {2, 0, 0}, {"ShowSystemString 102," + kMagenta}, kLeaveWorld},
        {"enter the world from the menus", false, {2, 0, 0}, {box + "61,0,0,0"}, {}},
        {"dialog accept on the menus", false, {6, 0, 3}, {},
         {box + "60,0,0,0", "console: CLIENT:: Sent dialog response, MESSAGE_ID=1234 SIZE=2 ",
          "sent: 1234 class 3, 2 bytes"}},
        {"dialog decline in the world", true, {6, 1, 7}, {},
         {"console: CLIENT:: Sent dialog response, MESSAGE_ID=1235 SIZE=0 ", "sent: 1235 class 7, 0 bytes"}},
        {"a dialog button without a reply", true, {6, 2, 3}, {}, {}},
        {"amount slot 1", true, {8, 1, 1}, {},
         {"console: CLIENT:: Sent gold entry response, MESSAGE_ID=4321 SIZE=4 ", "sent: 4321 class 1, 4 bytes"}},
        {"amount slot without a reply", false, {8, 3, 1}, {}, {}},
        {"screenshot", true, {7, 0, 0}, {"ShowSystemString 142," + kMagenta}, {}},
        {"bug report", true, {10, 0, 0}, {"ShowSystemString 142," + kMagenta}, {"RunBugReport 1"}},
        {"window closed", true, {9, 665, 0}, {}, {}},
        {"key block", true, {5, 1, 0}, {}, {}},
        {"unknown kind", true, {12, 1, 1}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plat::DrivenClock clock(1000);
        FrameRig rig(c.inWorld);
        rig.LogoutOnTheClock(clock);
        const uint8_t two[2] = {1, 2};
        rig.game->m_dialogReplies.SetReply(CMVL_DialogReplies::kAccept, 0x1234, 2, two);
        rig.game->m_dialogReplies.SetReply(CMVL_DialogReplies::kDecline, 0x1235, 0, nullptr);
        rig.game->m_goldEntryReplies.SetReply(1, 0x4321, 4, nullptr);
        rig.game->SetSendLogLevel(1);
        rig.Take();
        rig.game->m_events.Post(c.event.kind, c.event.a, c.event.b, 0);
        rig.game->Update(1);
        EXPECT_EQ(rig.Take(), c.preview);
        rig.game->Update(1);
        EXPECT_EQ(rig.Take(), c.action);
        rig.game->Update(1);
        EXPECT_TRUE(rig.Take().empty());
    }
}

// On the menus the entry's preview and a dialog reply's action have the front end drawn at once.
TEST(GameUpdate, MenuEventsForceAFrontEndRedraw)
{
    struct Case { const char* what; bool inWorld; uint32_t kind; int frame; bool redraw; };
    const Case cases[] = {
        {"entry previewed on the menus", false, 2, 1, true},
        {"entry previewed in the world", true, 2, 1, false},
        {"dialog reply on the menus", false, 6, 2, true},
        {"dialog reply in the world", true, 6, 2, false},
        {"leaving", false, 1, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plat::DrivenClock clock(1000);
        FrameRig rig(c.inWorld);
        rig.LogoutOnTheClock(clock);
        rig.game->m_events.Post(c.kind, 0, 0, 0);
        for (int frame = 1; frame <= 2; ++frame) {
            rig.game->Update(1);
            // Without a device the scene never draws, so a forced redraw stays asked for.
            EXPECT_EQ(rig.game->m_menuScene.RedrawCount(), c.redraw && frame >= c.frame ? 1 : 0) << frame;
        }
    }
}

TEST(GameUpdate, LeavingAndEnteringTheWorldEndTheUpdate)
{
    for (uint32_t kind : {1u, 2u}) {
        SCOPED_TRACE(kind);
        plat::DrivenClock clock(1000);
        FrameRig rig;
        rig.LogoutOnTheClock(clock);
        rig.frame.recordEveryFrame = true;
        rig.net.Add(kQuiet1);
        rig.game->m_events.Post(kind, 0, 0, 0);
        rig.game->Update(1);
        EXPECT_TRUE(rig.net.waiting.empty());
        const Lines preview = rig.Take();
        EXPECT_NE(std::find(preview.begin(), preview.end(), "UpdateCooldowns"), preview.end())
            << "the preview frame runs in full";
        rig.net.Add(kQuiet2);
        rig.game->Update(1);
        // The entry's scene has no file here: the scene load leaves the world as the return to the menus does.
        EXPECT_EQ(rig.Take(), kLeaveWorld);
        EXPECT_EQ(rig.net.waiting.size(), 1u) << "nothing received after the action";
    }
}

// The screenshot hides the interface (bit 0) and marks the own character (bit 1) in its preview frame and
// gives both back in the next, when the picture is taken.
TEST(GameUpdate, ScreenshotFlagsLastOneFrame)
{
    struct Case { uint32_t a; bool hidden; uint32_t ownFlags; };
    const Case cases[] = {{0, false, 0x11}, {1, true, 0x11}, {2, false, 0x15}, {3, true, 0x15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a);
        plat::DrivenClock clock(1000);
        FrameRig rig;
        rig.game->m_data.m_own.record.flags = 0x11;
        rig.game->m_events.Post(7, c.a, 0, 0);
        rig.game->Update(1);
        EXPECT_EQ(rig.game->m_hideInterface, c.hidden);
        EXPECT_EQ(rig.game->m_data.m_own.record.flags, c.ownFlags);
        rig.game->Update(1);
        EXPECT_FALSE(rig.game->m_hideInterface);
        EXPECT_EQ(rig.game->m_data.m_own.record.flags, 0x11u);
    }
}

TEST(GameUpdate, FlagEvents)
{
    plat::DrivenClock clock(1000);
    FrameRig rig;
    // Key block: bit 0 of a, one frame after the preview.
    rig.game->m_events.Post(5, 3, 0, 0);
    rig.game->Update(1);
    EXPECT_FALSE(rig.game->m_input.keyBlock);
    rig.game->Update(1);
    EXPECT_TRUE(rig.game->m_input.keyBlock);
    rig.game->m_events.Post(5, 2, 0, 0);
    rig.game->Update(1);
    rig.game->Update(1);
    EXPECT_FALSE(rig.game->m_input.keyBlock);

    // Only the information window's closing ends the dialogue.
    rig.game->m_dialogueShown = true;
    rig.game->m_events.Post(9, 664, 0, 0);
    rig.game->Update(1);
    EXPECT_TRUE(rig.game->m_dialogueShown);
    rig.game->m_events.Post(9, 665, 0, 0);
    rig.game->Update(1);
    EXPECT_FALSE(rig.game->m_dialogueShown);
}

// A world click blocked in a frame stays blocked while another block event reaches the head of the queue.
TEST(GameUpdate, WorldClickBlockClearsOneFrameAfterTheLastBlock)
{
    plat::DrivenClock clock(1000);
    FrameRig rig;
    auto block = [&] {
        rig.game->m_events.Post(4, 0, 0, 0);
        rig.game->m_input.worldClickBlock = 1;
    };
    block();
    rig.game->Update(1);
    EXPECT_TRUE(rig.game->m_input.worldClickBlock);
    rig.game->Update(1);
    EXPECT_FALSE(rig.game->m_input.worldClickBlock);

    block();
    rig.game->Update(1);
    block();                                   // the next click, before the first block's action
    rig.game->Update(1);
    EXPECT_TRUE(rig.game->m_input.worldClickBlock) << "the second block was at the head";
    rig.game->Update(1);
    EXPECT_FALSE(rig.game->m_input.worldClickBlock);
}

// ---- the removal queue --------------------------------------------------------------------------------

TEST(GameUpdate, QueuedCharactersLeaveAtTheNextDrawnFrame)
{
    plat::DrivenClock clock(1000);
    FrameRig rig;
    CMVL_Game& game = *rig.game;
    MVL_CharacterRecord* target = game.m_data.CreateCharacter(0x20000001);
    target->labelSlot = 4;
    target->secondLabelSlot = 9;
    MVL_CharacterRecord* other = game.m_data.CreateCharacter(0x20000002);
    other->labelSlot = -1;
    other->secondLabelSlot = 2;
    MVL_EntityRecord* owners[] = {target, other, &game.m_data.m_own.record};
    for (MVL_EntityRecord* owner : owners)
        game.m_data.CreateFloatingText()->entity = owner;
    game.m_data.m_stateWords[CMVL_Data::kSelectedTarget] = 0x20000001;
    for (uint32_t id : {0x20000001u, 0x20000009u, 0x20000002u})
        game.m_removalQueue.PushBack()->entityId = id;

    game.Update(0);
    EXPECT_TRUE(rig.Take().empty()) << "an undrawn frame keeps the queue";
    EXPECT_EQ(game.m_removalQueue.Count(), 3);

    game.Update(1);
    EXPECT_EQ(rig.Take(), (Lines{"SelectTarget 0,0", "FreeLabel 4", "FreeLabel 9", "FreeLabel -1", "FreeLabel 2",
                                 "sent: 1000 class 3, 12 bytes"}));
    EXPECT_EQ(game.m_removalQueue.Count(), 0);
    EXPECT_EQ(game.m_data.FindCharacter(0x20000001), nullptr);
    EXPECT_EQ(game.m_data.FindCharacter(0x20000002), nullptr);
    EXPECT_EQ(game.m_data.CountFloatingTexts(0), 1) << "the own character's text stays";
}

// ---- in the world: receive loop, time-out, timers -----------------------------------------------------

TEST(GameUpdate, InTheWorldEveryMessageIsDispatchedUntilOneIsRefused)
{
    plat::DrivenClock clock(5000);
    FrameRig rig;
    CMVL_Game& game = *rig.game;
    game.SetRecvLogLevel(1);
    rig.Take();
    rig.net.Add(kQuiet1, {1, 2});
    rig.net.Add(kQuiet2);
    rig.net.Add(kRefused, {9, 9, 9});
    rig.net.Add(kQuiet3);
    game.Update(1);
    EXPECT_EQ(rig.Take(), Lines{"console: CLIENT:: Unknown message 0xC020, LEN=3 "});
    EXPECT_EQ(rig.net.WaitingIds(), std::vector<uint16_t>{kQuiet3});
    EXPECT_EQ(game.m_lastReceiveTick, 5000u);
    EXPECT_EQ(game.ReceiveRecord().id, 0);
    EXPECT_EQ(game.ReceiveRecord().length, 0);

    // The next frame drains the rest; a world that is not ready keeps its last-receive tick.
    game.m_worldReady = false;
    clock.Set(6000);
    game.Update(1);
    EXPECT_TRUE(rig.net.waiting.empty());
    EXPECT_EQ(game.m_lastReceiveTick, 5000u);
}

TEST(GameUpdate, MessagesOfUndrawnFramesAreReplayedFirstAtTheNextDrawnFrame)
{
    plat::DrivenClock clock(1000);
    FrameRig rig;
    CMVL_Game& game = *rig.game;
    game.SetRecvLogLevel(1);
    rig.Take();
    // Two undrawn frames hold everything that arrives, refused ids too, in arrival order.
    rig.net.Add(kQuiet1);
    rig.net.Add(kRefused, {1});
    game.Update(0);
    rig.net.Add(kQuiet2);
    rig.net.Add(kRefused, {1, 2});
    game.Update(0);
    EXPECT_TRUE(rig.Take().empty());
    EXPECT_EQ(game.m_bufferedMessages.Count(), 4);

    // The drawn frame replays up to the first refused message (taken out of the list) and stops there:
    // the newer message waits in the network client.
    rig.net.Add(kQuiet3);
    game.Update(1);
    EXPECT_EQ(rig.Take(), Lines{"console: CLIENT:: Unknown message 0xC020, LEN=1 "});
    EXPECT_EQ(game.m_bufferedMessages.Count(), 2);
    EXPECT_EQ(rig.net.WaitingIds(), std::vector<uint16_t>{kQuiet3});
    game.Update(1);
    EXPECT_EQ(rig.Take(), Lines{"console: CLIENT:: Unknown message 0xC020, LEN=2 "});
    EXPECT_EQ(game.m_bufferedMessages.Count(), 0);
    game.Update(1);
    EXPECT_TRUE(rig.net.waiting.empty());
    EXPECT_TRUE(rig.Take().empty());
}

// A position report counts from the tick its message is dispatched at: received in a drawn frame, or
// replayed from an undrawn one, however long it was held.
TEST(GameUpdate, PositionReportsAreTimedWhenDispatched)
{
    constexpr uint32_t kWalker = 0x10000400;
    const auto movement = [](uint32_t time) {
        plat::ByteWriter w;
        w.U32(kWalker);
        w.U32(time);
        w.F32(10.0f);
        w.F32(0.0f);
        w.F32(10.0f);
        w.Zeros(4);
        return w.Data();
    };
    plat::DrivenClock clock(1000);
    FrameRig rig;
    CMVL_Game& game = *rig.game;
    MVL_CharacterRecord* walker = game.m_data.CreateCharacter(kWalker);
    ASSERT_NE(walker, nullptr);
    walker->kind = 1;

    rig.net.Add(0x4000, movement(100));
    game.Update(0);
    EXPECT_EQ(walker->lastUpdateTick, 0u) << "held by the undrawn frame";
    clock.Set(9500);
    game.Update(1);
    EXPECT_EQ(walker->lastUpdateTick, 9500u);

    clock.Set(12000);
    rig.net.Add(0x4000, movement(200));
    game.Update(1);
    EXPECT_EQ(walker->lastUpdateTick, 12000u);
}

// The zone's silence against NetTimeOutValue, as elapsed ticks: right across the wrap of the tick count.
TEST(GameUpdate, ZoneTimeOut)
{
    struct Case { const char* what; uint32_t lastReceive; uint32_t silence; int32_t rendered; bool timedOut; };
    const Case cases[] = {
        {"20000 ms", 1000, 20000, 1, false},
        {"20001 ms", 1000, 20001, 1, true},
        {"20001 ms in an undrawn frame", 1000, 20001, 0, false},
        {"10000 ms across the wrap", 0xFFFFF000u, 10000, 1, false},
        {"20001 ms across the wrap", 0xFFFFF000u, 20001, 1, true},
        {"now shortly before the last receive", 5000, 0xFFFFFC18u, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plat::DrivenClock clock(c.lastReceive + c.silence);
        FrameRig rig;
        rig.LogoutOnTheClock(clock);
        CMVL_Game& game = *rig.game;
        game.m_lastReceiveTick = c.lastReceive;
        game.m_shortTimer.Start(500);
        game.Update(c.rendered);
        if (!c.timedOut) {
            EXPECT_TRUE(rig.Take().empty());
            EXPECT_EQ(game.m_events.Count(), 0u);
            continue;
        }
        EXPECT_EQ(rig.Take(), Lines{"line: Timed out"}) << "and the rest of the update is skipped";
        EXPECT_EQ(game.m_lastReceiveTick, clock.Now());
        uint32_t kind = 0, a = 0, b = 0;
        ASSERT_EQ(game.m_events.Peek(kind, a, b), 0);
        EXPECT_EQ(kind, 1u);
        EXPECT_EQ(a, 57u);
        // The text shows once; the event's preview and action follow.
        game.Update(1);
        EXPECT_EQ(rig.Take(), Lines{"line: Connection lost"});
        game.Update(1);
        EXPECT_EQ(rig.Take(), Then(kLeaveWorld, {"shell: ShowMessage 1,57,0,0,1"}));
    }
}

// The countdown's texts, one per tick of its timer (every 1000 ms here); half a second rounds up.
TEST(GameUpdate, ExitCountdownTexts)
{
    struct Case { const char* what; uint32_t startedBefore; Lines texts; };
    const Case cases[] = {
        {"on the second", 0, {"Leaving in 19 seconds", "Leaving in 18 seconds", "Leaving in 17 seconds"}},
        {"400 ms before", 400, {"Leaving in 19 seconds", "Leaving in 18 seconds", "Leaving in 17 seconds"}},
        {"500 ms before", 500, {"Leaving in 19 seconds", "Leaving in 18 seconds", "Leaving in 17 seconds"}},
        {"600 ms before", 600, {"Leaving in 18 seconds", "Leaving in 17 seconds", "Leaving in 16 seconds"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plat::DrivenClock clock(50000);
        FrameRig rig;
        CMVL_Game& game = *rig.game;
        game.m_noticeTimer.Start(1000);
        game.m_noticeStartTick = clock.Now() - c.startedBefore;
        game.m_noticeParameter = 7;
        Lines texts;
        for (int tick = 0; tick < 3; ++tick) {
            clock.Advance(1000);
            game.m_lastReceiveTick = clock.Now();
            game.Update(1);
            game.Update(1);                    // between ticks nothing shows
            for (const std::string& line : rig.Take()) texts.push_back(line.substr(6));
        }
        EXPECT_EQ(texts, c.texts);
    }

    // At the end the exit event is posted with the stored parameter and the countdown stops.
    plat::DrivenClock clock(50000);
    FrameRig rig;
    CMVL_Game& game = *rig.game;
    game.m_noticeTimer.Start(1000);
    game.m_noticeStartTick = clock.Now();
    game.m_noticeParameter = 7;
    Lines last;
    for (int tick = 0; tick < 21; ++tick) {
        clock.Advance(1000);
        game.m_lastReceiveTick = clock.Now();
        game.Update(1);
        last = rig.Take();
        if (tick == 19) {
            EXPECT_EQ(last, Lines{"line: Leaving in 0 seconds"});
        }
    }
    EXPECT_TRUE(last.empty()) << "the 21st tick posts the event";
    EXPECT_FALSE(game.m_noticeTimer.IsOn());
    EXPECT_EQ(game.m_noticeStartTick, 0u);
    EXPECT_EQ(game.m_noticeParameter, 0u);
    uint32_t kind = 0, a = 0, b = 0;
    ASSERT_EQ(game.m_events.Peek(kind, a, b), 0);
    EXPECT_EQ(kind, 1u);
    EXPECT_EQ(a, 0u);
    EXPECT_EQ(b, 7u);
}

// Three world objects get their models per 500 ms tick; a failed creation leaves the queue all the same.
TEST(GameUpdate, ThreeWorldObjectsAreCreatedPerTick)
{
    struct Case { const char* what; uint32_t objects; int32_t successes; std::vector<Lines> ticks; };
    const Case cases[] = {
        {"all succeed", 7, -1,
         {{"CreateWorldObject 1", "CreateWorldObject 2", "CreateWorldObject 3"},
          {"CreateWorldObject 4", "CreateWorldObject 5", "CreateWorldObject 6"},
          {"CreateWorldObject 7"},
          {}}},
        {"ten in passes of 3, 3, 3, 1", 10, -1,
         {{"CreateWorldObject 1", "CreateWorldObject 2", "CreateWorldObject 3"},
          {"CreateWorldObject 4", "CreateWorldObject 5", "CreateWorldObject 6"},
          {"CreateWorldObject 7", "CreateWorldObject 8", "CreateWorldObject 9"},
          {"CreateWorldObject 10"},
          {}}},
        {"only the first succeeds", 7, 1,
         {{"CreateWorldObject 1", "CreateWorldObject 2", "CreateWorldObject 3", "CreateWorldObject 4",
           "CreateWorldObject 5", "CreateWorldObject 6", "CreateWorldObject 7"},
          {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plat::DrivenClock clock(1000);
        FrameRig rig;
        CMVL_Game& game = *rig.game;
        rig.frame.createdObjects = c.successes;
        for (uint32_t id = 1; id <= c.objects; ++id)
            game.m_objectModelQueue.PushBack()->id = id;
        game.m_shortTimer.Start(500);
        for (const Lines& expected : c.ticks) {
            clock.Advance(500);
            game.m_lastReceiveTick = clock.Now();
            game.Update(1);
            Lines created;
            for (const std::string& line : rig.Take())
                if (line.rfind("CreateWorldObject", 0) == 0) created.push_back(line);
            EXPECT_EQ(created, expected);
        }
        EXPECT_EQ(game.m_objectModelQueue.Count(), 0);
    }
}

TEST(GameUpdate, TimersOfTheWorld)
{
    plat::DrivenClock clock(1000);
    FrameRig rig;
    CMVL_Game& game = *rig.game;
    game.m_shortTimer.Start(500);
    game.m_scanTimer.Start(6000);
    game.m_musicTimer.Start(5000);
    std::vector<Lines> ticks;
    for (int step = 0; step < 12; ++step) {
        clock.Advance(500);
        game.m_lastReceiveTick = clock.Now();
        game.Update(1);
        ticks.push_back(rig.Take());
    }
    const Lines shortTick = {"SetObjectActive 3,1", "SetObjectActive 5,0", "SetObjectActive 4,0",
                             "PutObjectText 37", "UpdateHighlights"};
    EXPECT_EQ(ticks[0], shortTick);
    EXPECT_EQ(ticks[9], shortTick) << "the music pass shows nothing here";
    EXPECT_EQ(ticks[11], shortTick) << "nor does the scan of an empty world";
}

TEST(GameUpdate, EveryFrameInTheWorld)
{
    struct Case { const char* what; bool ready; int32_t rendered; };
    const Case cases[] = {{"ready", true, 1}, {"not ready", false, 1}, {"undrawn frame", true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plat::DrivenClock clock(1000);
        FrameRig rig;
        rig.game->m_worldReady = c.ready;
        rig.frame.recordEveryFrame = true;
        rig.game->Update(c.rendered);
        Lines expected = {"UpdateObjectLabels", "UpdateHUDGauges 1"};
        if (c.ready)
            expected.push_back("UpdateCooldowns");
        EXPECT_EQ(rig.Take(), expected);
    }
}

// A selected target more than 3000 units from the own model is dropped at a 500 ms tick.
TEST(GameUpdate, DistantTargetIsDropped)
{
    struct Case { const char* what; float dz; bool ownModel; bool dropped; };
    const Case cases[] = {
        {"3000 units", 3000.0f, true, false},
        {"3000.5 units", 3000.5f, true, true},
        {"no own model", 5000.0f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plat::DrivenClock clock(1000);
        FrameRig rig;
        CMVL_Game& game = *rig.game;
        rig.frame.ownModel = c.ownModel;
        MVL_EntityRecord* target = game.m_data.CreateGameObject(0x30000005);
        target->x = rig.frame.position.x;
        target->y = rig.frame.position.y;
        target->z = rig.frame.position.z + c.dz;
        game.m_data.m_stateWords[CMVL_Data::kSelectedTarget] = 0x30000005;
        game.m_shortTimer.Start(500);
        clock.Advance(500);
        game.m_lastReceiveTick = clock.Now();
        game.Update(1);
        Lines expected = {"SetObjectActive 3,1", "SetObjectActive 5,0", "SetObjectActive 4,0",
                          "PutObjectText 37"};
        if (c.dropped)
            expected.push_back("SelectTarget 0,0");
        expected.push_back("UpdateHighlights");
        if (c.dropped)
            expected.push_back("sent: 1000 class 3, 12 bytes");
        EXPECT_EQ(rig.Take(), expected);
    }
}

// ---- the menu screens ---------------------------------------------------------------------------------

TEST(GameUpdate, TenWaitingRepliesTakeTenFrames)
{
    plat::DrivenClock clock(1000);
    FrameRig rig(false);
    const uint16_t ids[] = {0xA000, 0xA005, 0x7777, 0xA001, 0x203A, 0x2033, 0xA00F, 0xA003, 0x800B, 0xA035};
    for (uint16_t id : ids)
        rig.net.Add(id);
    std::vector<Lines> frames;
    for (int i = 0; i < 10; ++i) {
        rig.game->Update(1);
        frames.push_back(rig.Take());
        EXPECT_EQ(rig.net.waiting.size(), 9u - i);
    }
    const std::vector<Lines> expected = {{"OnLoggedIn"},      {"OnWorldList"},      {} /* no handler: dropped */,
                                         {"OnWorldAccepted"}, {"OnCharacterList"},  {"OnNewCharacterData"},
                                         {"OnCommsError"},    {"OnOkToPlay"},       {"OnGeneralFailure"},
                                         {"OnBillingIssue"}};
    EXPECT_EQ(frames, expected);
}

TEST(GameUpdate, EveryMenuReplyReachesItsHandler)
{
    struct Case { uint16_t id; const char* handler; };
    const Case cases[] = {
        {0x2033, "OnNewCharacterData"}, {0x2035, "OnTemplateData"}, {0x203A, "OnCharacterList"},
        {0x203B, "OnCharGenOK"},        {0x203C, "OnCharGenFail"},  {0x800B, "OnGeneralFailure"},
        {0xA000, "OnLoggedIn"},         {0xA001, "OnWorldAccepted"}, {0xA003, "OnOkToPlay"},
        {0xA005, "OnWorldList"},        {0xA009, "OnCommsZoneFail"}, {0xA00A, "OnDisconnected"},
        {0xA00E, "OnCommsError"},       {0xA00F, "OnCommsError"},   {0xA022, "OnCharDisabled"},
        {0xA025, "OnCommsInUse"},       {0xA026, "OnCommsDisabled"}, {0xA029, "OnZoneRefused"},
        {0xA034, "OnNoCredit"},         {0xA035, "OnBillingIssue"},
    };
    plat::DrivenClock clock(1000);
    FrameRig rig(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handler);
        rig.net.Add(c.id, {1, 2, 3});
        rig.game->Update(1);
        EXPECT_EQ(rig.Take(), Lines{c.handler});
    }
}

// Outside the menu states (a game screen while the in-world flag is clear, or no screen yet) no reply is
// taken from the network client.
TEST(GameUpdate, RepliesWaitOutsideTheMenuStates)
{
    for (uint32_t state : {0u, 0x2000u, 0x2FFFu}) {
        SCOPED_TRACE(state);
        plat::DrivenClock clock(1000);
        FrameRig rig(false);
        rig.frame.uiState = state;
        rig.net.Add(0xA000);
        rig.game->Update(1);
        EXPECT_TRUE(rig.Take().empty());
        EXPECT_EQ(rig.net.polls, 0);
    }
}

// Without a reply the response countdown decides: the login screen logs in again while the wait box shows
// (the automatic retry), every other case is a response time-out.
TEST(GameUpdate, ResponseCountdown)
{
    struct Case { const char* what; uint32_t state; bool retry; int32_t loginRetry; bool expired; Lines calls; };
    const Case cases[] = {
        {"running", 0x1001, true, 1, false, {}},
        {"login screen, retry on", 0x1001, true, 1, true, {"console: CLIENT:: Logging in as hero "}},
        {"login screen, retry on, first login", 0x1001, true, 0, true, {"console: CLIENT:: Logging in as hero "}},
        {"login screen, retry off", 0x1001, false, 1, true, {"OnResponseTimeout"}},
        {"world list, retry on", 0x1002, true, 1, true, {"OnResponseTimeout"}},
        {"title", 0x1000, false, 1, true, {"OnResponseTimeout"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plat::DrivenClock clock(1000);
        FrameRig rig(false);
        CMVL_Game& game = *rig.game;
        auto* server = new MVL_ServerName;
        std::strcpy(server->text, "refused..first");
        game.m_loginServers.PushBack(server);
        game.Login("hero", "Secret!9", 0);    // the typed login, refused by the name
        rig.Take();
        game.m_loginRetry = c.loginRetry;
        rig.frame.uiState = c.state;
        rig.frame.loginRetry = c.retry;
        game.m_responseCountdown.Start(5000);
        clock.Advance(c.expired ? 5000 : 4999);
        game.Update(1);
        EXPECT_EQ(rig.Take(), c.calls);
        EXPECT_STREQ(game.Credentials().User(), "hero");
        EXPECT_STREQ(game.Credentials().Password(), "Secret!9");
    }
}

// Without a UI port the game reads its own UI controller: the login retry runs while its wait box shows.
TEST(GameUpdate, TheControllersWaitBoxIsTheLoginRetry)
{
    for (bool waitBox : {true, false}) {
        SCOPED_TRACE(waitBox);
        plat::DrivenClock clock(1000);
        FrameRig rig(false);
        CMVL_Game& game = *rig.game;
        game.AttachFramePorts(nullptr, &rig.frame);
        auto* server = new MVL_ServerName;
        std::strcpy(server->text, "refused..first");
        game.m_loginServers.PushBack(server);
        game.Login("hero", "Secret!9", 0);
        rig.Take();
        game.m_uiEvent.State().uiState = 0x1001;
        game.m_uiEvent.State().windows[kWinMenuWaitBox] = waitBox;
        game.m_responseCountdown.Start(5000);
        clock.Advance(5000);
        game.Update(1);
        EXPECT_EQ(rig.Take(), Lines{waitBox ? "console: CLIENT:: Logging in as hero " : "OnResponseTimeout"});
    }
}

} // namespace
