/*
 * Tests the exit countdown through the game's frame update on a driven clock. Asking to leave
 * while standing only sends a request and waits for the seated state. Seated, the game announces
 * 20 seconds, then the rounded seconds left at each 5000 ms step, and finally posts a leave event
 * carrying the exit code. Any action but sitting cancels the countdown, and code 255 quits at
 * once. ExitRig loads the three countdown texts, and its Frame marks the zone as heard from at the
 * clock's time before each update.
 */
#include "tests/client/app/FrameRig.h"
#include "tools/peer/RequestDecoder.h"

#include "platform/core/Clock.h"
#include "platform/window/MessageQueue.h"

#include <gtest/gtest.h>

#include <iterator>

namespace {

using Lines = std::vector<std::string>;

// The tests write this state straight into the own record rather than sending a state message.
constexpr uint8_t kSeated = 2;

// The update of a world the player asks to leave, with the countdown's texts.
struct ExitRig : FrameRig {
    ExitRig() {
        LoadTexts(*game, folder,
                  {{611, u"(Leaving in %u seconds) VAL"}, {612, u"Leaving cancelled"},
                   {613, u"(Leaving the world in %u seconds) VAL"}});
    }
    // One frame at the clock's time, the zone heard from just now.
    Lines Frame(plat::DrivenClock& clock) {
        game->m_lastReceiveTick = clock.Now();
        game->Update(1);
        return Take();
    }
};

TEST(ExitCountdown, StandingOnlyAsksToSit) {
    plat::DrivenClock clock(50000);
    ExitRig rig;
    rig.game->RequestExit(1);
    EXPECT_EQ(rig.Take(), Lines{"sent: 801F class 7, 1 bytes"});
    EXPECT_TRUE(rig.game->IsExitCountdownRunning()) << "the code waits for the seated state";
    clock.Advance(30000);
    EXPECT_EQ(rig.Frame(clock), Lines{}) << "no countdown runs before the seated state";
}

// Seated, the server hears LEAVE_WORLD and the player sees 20 at once, then the rounded seconds left at each
// 5000 ms step, and the first step past 20 s leaves with the code; the same across the tick count's wrap.
TEST(ExitCountdown, AnnouncesTwentySecondsThenEveryFiveAndLeaves) {
    // 0xFFFFF000 lies 4096 ms before the 32-bit tick count wraps, so the 20 s countdown crosses
    // the wrap with the same expectations.
    for (uint32_t start : {50000u, 0xFFFFF000u}) {
        SCOPED_TRACE(start);
        plat::DrivenClock clock(start);
        ExitRig rig;
        rig.game->m_data.m_own.record.state = kSeated;
        rig.game->RequestExit(2);
        EXPECT_EQ(rig.Take(), (Lines{"line: Leaving the world in 20 seconds", "sent: A023 class 3, 0 bytes"}));
        // The extra 1 ms puts each check at 5001, 10001 and 15001 ms, just past a step; the final
        // check at 20001 ms is the first past 20 s.
        clock.Advance(1);
        for (const char* seconds : {"15", "10", "5"}) {
            clock.Advance(2500);
            EXPECT_EQ(rig.Frame(clock), Lines{}) << "nothing between steps";
            clock.Advance(2500);
            // At 5001 ms, 20000 - 5001 = 14999 ms are left, shown rounded as 15.
            EXPECT_EQ(rig.Frame(clock), Lines{std::string("line: Leaving in ") + seconds + " seconds"});
        }
        clock.Advance(5000);
        EXPECT_EQ(rig.Frame(clock), Lines{});
        EXPECT_FALSE(rig.game->IsExitCountdownRunning());
        uint32_t kind = 0, a = 0, b = 0;
        // Here a return of 0 means an event was there; the second test uses nonzero to mean none.
        ASSERT_EQ(rig.game->m_events.Peek(kind, a, b), 0);
        EXPECT_EQ(kind, static_cast<uint32_t>(kEventLeaveWorld));
        EXPECT_EQ(a, 0u);
        EXPECT_EQ(b, 2u) << "the exit code goes with the leave event";
    }
}

TEST(ExitCountdown, AnyActionButSittingCancelsIt) {
    plat::DrivenClock clock(50000);
    ExitRig rig;
    rig.game->m_data.m_own.record.state = kSeated;
    rig.game->RequestExit(1);
    rig.Take();
    // The countdown has passed its first step before the actions arrive.
    clock.Advance(5001);
    rig.Frame(clock);
    rig.game->RequestAction(1);
    EXPECT_EQ(rig.Take(), Lines{"sent: 801F class 7, 1 bytes"}) << "sitting keeps the countdown";
    rig.game->RequestAction(2);
    // The cancel line comes before the REQ_ACTION send, and CANCEL_LEAVE follows it.
    EXPECT_EQ(rig.Take(), (Lines{"line: Leaving cancelled", "sent: 801F class 7, 1 bytes", "sent: A024 class 3, 0 bytes"}));
    EXPECT_FALSE(rig.game->IsExitCountdownRunning());
    clock.Advance(30000);
    EXPECT_EQ(rig.Frame(clock), Lines{});
    uint32_t kind = 0, a = 0, b = 0;
    EXPECT_NE(rig.game->m_events.Peek(kind, a, b), 0) << "no leave event";
}

TEST(ExitCountdown, CodeTwoFiftyFiveQuitsAtOnce) {
    plat::DrivenClock clock(50000);
    ExitRig rig;
    rig.game->m_data.m_own.record.state = kSeated;
    // The logout pause advances the driven clock instead of waiting in real time.
    rig.game->m_logoutPause = [&](uint32_t ms) { clock.Advance(ms); };
    rig.game->RequestExit(255);
    EXPECT_EQ(rig.Take(), Lines{}) << "no countdown, nothing asked of the zone";
    EXPECT_FALSE(rig.game->IsExitCountdownRunning());
    plat::MSG message;
    bool quit = false;
    // Scans at most 100 queued messages, so the loop ends even if messages keep arriving.
    for (int i = 0; i < 100 && plat::PeekMessageA(&message, nullptr, 0, 0, plat::PM_REMOVE); ++i)
        quit = quit || message.message == plat::WM_QUIT;
    EXPECT_TRUE(quit);
}

// Each request as the zone reads it with its own decoder: its form, size, delivery class and fields.
TEST(ExitCountdown, TheRequestsReachTheZoneInTheirForms) {
    plat::DrivenClock clock(50000);
    ExitRig rig;
    rig.game->m_data.m_own.record.state = kSeated;
    rig.game->RequestExit(1);
    rig.game->RequestAction(2);
    rig.game->SendLoadProgress(42);
    rig.game->SendEcho();
    // These are in send order; RequestAction(2) sends REQ_ACTION and then CANCEL_LEAVE because the
    // countdown was running.
    const char* names[] = {"LEAVE_WORLD", "REQ_ACTION", "CANCEL_LEAVE", "LOAD_PROGRESS", "ECHO"};
    ASSERT_EQ(rig.net.sent.size(), std::size(names));
    for (size_t i = 0; i < std::size(names); ++i) {
        SCOPED_TRACE(names[i]);
        const ScriptedMessages::Sent& sent = rig.net.sent[i];
        const peer::DecodedRequest request = peer::DecodeZoneRequest(sent.id, sent.payload);
        ASSERT_EQ(request.check, peer::RequestCheck::Ok);
        EXPECT_STREQ(request.form->name, names[i]);
        EXPECT_EQ(request.form->cls, sent.deliveryClass);
    }
    // Index 3 is LOAD_PROGRESS.
    EXPECT_EQ(peer::DecodeZoneRequest(rig.net.sent[3].id, rig.net.sent[3].payload).Value("PERCENT"), 42u);
}

} // namespace
